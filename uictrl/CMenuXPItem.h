// The item data of every owner-drawn item of a CMenuXP. The item classes
// (CMenuXPText, CMenuXPSeparator, CMenuXPSideBar, CMenuXPButton) differ only
// in their constructors.
#pragma once

#include "uictrl/UtrixExport.h"

#include <QIcon>
#include <QString>

#include <cstdint>

class UTRIX_API CMenuXPItem {
public:
    static constexpr std::uint32_t kMagic = 0x0505A0A0;

    CMenuXPItem() = default;
    CMenuXPItem(const CMenuXPItem&) = default;
    CMenuXPItem& operator=(const CMenuXPItem&) = default;
    virtual ~CMenuXPItem();

    // An item whose marker differs is not one of these.
    bool IsMyData() const { return m_dwMagicNum == kMagic; }

    std::uint32_t m_dwMagicNum = kMagic;
    std::uint32_t m_dwID = 0;
    bool m_bSeparator = false;
    bool m_bSideBar = false;
    bool m_bButton = false;
    QString m_strText;
    QIcon m_hIcon;
    int m_nSize = 20;
};
