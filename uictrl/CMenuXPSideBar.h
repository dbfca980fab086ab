// The gradient bar with a vertical title at the left of a CMenuXP.
#pragma once

#include "uictrl/CMenuXPItem.h"

class UTRIX_API CMenuXPSideBar : public CMenuXPItem {
public:
    explicit CMenuXPSideBar(int width = 32, const QString& title = QString(),
                            const QIcon& icon = QIcon(), std::uint32_t id = 0) {
        m_bSideBar = true;
        m_nSize = width;
        m_strText = title;
        m_hIcon = icon;
        m_dwID = id;
    }
};
