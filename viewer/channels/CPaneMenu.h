// A pane menu model shown as the viewer's XP-style menu: every menu and
// sub-menu a CMenuXP in style 2 with back colour 0xF2F2F2 and selected bar
// colour 0xFF9966; marked items checked, disabled items greyed, icons from
// :/bmp/<number>.png.
#pragma once

#include "viewer/channels/CPaneMenuModel.h"

#include <memory>
#include <vector>

class CMenuXP;
class QWidget;

class CPaneMenu {
public:
    static constexpr unsigned kBackColour = 0xF2F2F2;
    static constexpr unsigned kSelectedBarColour = 0xFF9966;

    // The menu of a model; its sub-menus belong to it.
    static std::unique_ptr<CMenuXP> Make(const std::vector<PaneMenuItem>& items, QWidget* parent);

private:
    static void Fill(CMenuXP& menu, const std::vector<PaneMenuItem>& items, QWidget* parent);
    static void Style(CMenuXP& menu);
};
