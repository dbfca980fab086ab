// A menu item with text (with "&" before its mnemonic) and an optional icon.
#pragma once

#include "uictrl/CMenuXPItem.h"

class UTRIX_API CMenuXPText : public CMenuXPItem {
public:
    CMenuXPText(std::uint32_t id, const QString& text, const QIcon& icon = QIcon()) {
        m_dwID = id;
        m_strText = text;
        m_hIcon = icon;
    }
};
