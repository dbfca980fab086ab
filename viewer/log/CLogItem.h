// One entry of the viewer's event log.
#pragma once

#include <QString>

class CLogItem {
public:
    CLogItem() = default;
    CLogItem(int nNumber, const QString& strTime, const QString& strSource, const QString& strBody)
        : m_nNumber(nNumber), m_strTime(strTime), m_strSource(strSource), m_strBody(strBody) {}
    virtual ~CLogItem() = default;

    // The row's Index when loaded; for later entries the previous number + 1.
    int m_nNumber = -1;
    QString m_strTime;    // local time, "%m/%d %H:%M:%S"
    QString m_strSource;  // LogType: a server name or the program's own source text
    QString m_strBody;    // LogBody
};
