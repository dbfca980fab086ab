// One recording of the player's list: where it is, whose camera, when it
// starts and ends, and which of the two formats it has.
#pragma once

#include <QString>

#include <cstdint>

class CFileEntry {
public:
    static constexpr int kKindKvxr = 0;
    static constexpr int kKindKvxe = 1;

    CFileEntry() = default;
    virtual ~CFileEntry();

    QString m_strPath;
    QString m_strName;
    // Seconds since 1970 as the files hold them; 0 when the file gives none.
    std::uint32_t m_tStart = 0;
    std::uint32_t m_tEnd = 0;
    int m_nKind = kKindKvxr;
};
