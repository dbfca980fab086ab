// Recordset of table [LogData]: the viewer's event log, oldest first by Index.
#pragma once

#include <QString>

#include <cstdint>

#include "common/db/CDaoRecordset.h"

class CDaoLogSet : public CDaoRecordset {
public:
    explicit CDaoLogSet(CDaoDatabase* pDatabase);
    ~CDaoLogSet() override;

    int32_t m_Index = 0;
    QString m_LogBody;
    QString m_LogTime;
    QString m_LogType;

    QString GetDefaultDBName() override;
    QString GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;
};
