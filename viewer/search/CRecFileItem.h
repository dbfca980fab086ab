// One recording listed by the file search: where it lies and the times of
// its first and last indexed frames.
#pragma once

#include <QString>

#include <cstdint>

class CRecFileItem {
public:
    CRecFileItem() = default;
    CRecFileItem(QString fileName, QString fullPath, std::uint32_t start, std::uint32_t end)
        : m_strFileName(std::move(fileName)),
          m_strFullPath(std::move(fullPath)),
          m_tStart(start),
          m_tEnd(end) {}
    virtual ~CRecFileItem() = default;
    CRecFileItem(const CRecFileItem&) = default;
    CRecFileItem& operator=(const CRecFileItem&) = default;

    QString m_strFileName;  // without the folder
    QString m_strFullPath;
    // Frame times as the recording stores them: seconds since 1970, local
    // time applied only when shown.
    std::uint32_t m_tStart = 0;
    std::uint32_t m_tEnd = 0;
};
