/*
 * Turns a tree of PaneMenuItem into CMenuXP menus: Make creates and styles the top menu, and Fill
 * walks the items in order, calling itself for each sub-menu.
 */
#include "viewer/channels/CPaneMenu.h"

#include "uictrl/CMenuXP.h"
#include "uictrl/CMenuXPText.h"

#include <QIcon>

void CPaneMenu::Style(CMenuXP& menu) {
    menu.SetBackColor(kBackColour);
    menu.SetSelectedBarColor(kSelectedBarColour);
    menu.SetMenuStyle(CMenuXP::STYLE_XP);
}

std::unique_ptr<CMenuXP> CPaneMenu::Make(const std::vector<PaneMenuItem>& items, QWidget* parent) {
    auto menu = std::make_unique<CMenuXP>(parent);
    menu->setObjectName(QStringLiteral("pane_menu"));
    Style(*menu);
    Fill(*menu, items, parent);
    return menu;
}

void CPaneMenu::Fill(CMenuXP& menu, const std::vector<PaneMenuItem>& items, QWidget* parent) {
    for (const PaneMenuItem& item : items) {
        if (item.separator) {
            menu.AppendSeparator();
            continue;
        }
        // Number 449 loads :/bmp/449.png; 0 gives an empty icon.
        const QIcon icon =
            item.icon != 0 ? QIcon(QStringLiteral(":/bmp/%1.png").arg(item.icon)) : QIcon();
        unsigned flags = 0;
        if (item.checked) {
            flags |= CMenuXP::MF_CHECKED;
        }
        if (!item.enabled) {
            flags |= CMenuXP::MF_GRAYED | CMenuXP::MF_DISABLED;
        }
        // Tested by the children, not the id, so a sub-menu's own id is not used and its entry
        // carries 0.
        if (item.IsSubMenu()) {
            auto* sub = new CMenuXP(parent);
            // Style acts on a single menu, so each sub-menu needs its own call to match its
            // parent.
            Style(*sub);
            Fill(*sub, item.children, parent);
            menu.AppendODPopup(flags, sub, new CMenuXPText(0, item.text, icon));
        } else {
            menu.AppendODMenu(
                flags, new CMenuXPText(static_cast<std::uint32_t>(item.id), item.text, icon));
        }
    }
}
