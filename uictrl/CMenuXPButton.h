// A menu item made of an icon alone.
#pragma once

#include "uictrl/CMenuXPItem.h"

class UTRIX_API CMenuXPButton : public CMenuXPItem {
public:
    CMenuXPButton(std::uint32_t id, const QIcon& icon) {
        m_bButton = true;
        m_dwID = id;
        m_hIcon = icon;
    }
};
