/*
 * Checks a popup menu that is filled with item objects and driven by Win32-style flags,
 * accelerators and mnemonic results. An appended item gets a QAction that is found again by its
 * command id, and leaves a record with its final flags in Entries(). The tests read a menu back
 * through those actions, those records or a grabbed picture. The menu takes over the items and
 * sub-menus handed to it, so they are allocated with new and not deleted here. Colours are
 * integers with red in the low byte, while expected pixels are built with qRgb.
 */
#include "uictrl/CMenuXP.h"
#include "uictrl/CMenuXPButton.h"
#include "uictrl/CMenuXPSeparator.h"
#include "uictrl/CMenuXPSideBar.h"
#include "uictrl/CMenuXPText.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPointer>

namespace {

TEST(CMenuXPTest, ShortcutTexts) {
    struct Case {
        std::uint8_t fVirt;
        std::uint16_t key;
        const char* text;
    };
    using M = CMenuXP;
    // With FVIRTKEY the key is a virtual-key code, so 0x74 becomes F5. Without it the key is a
    // character and keeps its case, as in Ctrl+x. Code 27 therefore gives Esc as a virtual key but
    // an empty text as a character.
    const Case cases[] = {
        {M::FCONTROL | M::FSHIFT | M::FVIRTKEY, 0x74, "Ctrl+Shift+F5"},
        {M::FALT | M::FVIRTKEY, 0x2E, "Alt+Delete"},
        {M::FCONTROL | M::FSHIFT | M::FALT | M::FVIRTKEY, 'P', "Ctrl+Shift+Alt+P"},
        {M::FVIRTKEY, 0x7B, "F12"},
        {M::FCONTROL, 'x', "Ctrl+x"},
        {0, 27, ""},
        {M::FVIRTKEY, 0x1B, "Esc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMenuXP::AccelText(CMenuXP::ACCEL{c.fVirt, c.key, 0}), c.text) << c.text;
    }
    CMenuXP menu;
    const CMenuXP::ACCEL f5{M::FCONTROL | M::FSHIFT | M::FVIRTKEY, 0x74, 7};
    menu.AppendODMenu(0, new CMenuXPText(7, "&Refresh"), &f5);
    const CMenuXP::ACCEL esc{0, 27, 8};
    menu.AppendODMenu(0, new CMenuXPText(8, "&Close"), &esc);
    EXPECT_EQ(menu.ActionOf(7)->text(), "&Refresh\tCtrl+Shift+F5");
    EXPECT_EQ(menu.ActionOf(8)->text(), "&Close");  // no tab, no text
}

TEST(CMenuXPTest, ItemClassesAndStates) {
    const CMenuXPItem plain;
    EXPECT_TRUE(plain.IsMyData());
    EXPECT_EQ(plain.m_nSize, 20);
    CMenuXPItem foreign;
    // A default item already carries the expected magic number, so replacing it is enough to make
    // IsMyData() fail.
    foreign.m_dwMagicNum = 1;
    EXPECT_FALSE(foreign.IsMyData());
    const CMenuXPSideBar bar(40, "Kestrin");
    EXPECT_TRUE(bar.m_bSideBar);
    EXPECT_EQ(bar.m_nSize, 40);
    EXPECT_EQ(bar.m_strText, "Kestrin");
    EXPECT_TRUE(CMenuXPButton(3, QIcon()).m_bButton);
    EXPECT_TRUE(CMenuXPSeparator().m_bSeparator);

    struct Case {
        unsigned flags;
        bool enabled;
        bool checked;
    };
    // Grayed and disabled each clear the enabled state, and checked is independent of both: the
    // last row is disabled and still checked.
    const Case cases[] = {{0, true, false},
                          {CMenuXP::MF_GRAYED, false, false},
                          {CMenuXP::MF_DISABLED, false, false},
                          {CMenuXP::MF_CHECKED, true, true},
                          {CMenuXP::MF_CHECKED | CMenuXP::MF_GRAYED, false, true}};
    CMenuXP menu;
    std::uint32_t id = 100;
    for (const Case& c : cases) {
        menu.AppendODMenu(c.flags, new CMenuXPText(id, "item"));
        QAction* a = menu.ActionOf(id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->isEnabled(), c.enabled) << c.flags;
        EXPECT_EQ(a->isChecked(), c.checked) << c.flags;
        // The first row passes flags 0, so the owner-draw bit must come from AppendODMenu itself.
        EXPECT_NE(menu.Entries().back().flags & CMenuXP::MF_OWNERDRAW, 0u);
        ++id;
    }
}

TEST(CMenuXPTest, BreakFlagsApplyToTheNextAppendOnly) {
    CMenuXP menu;
    menu.AddSideBar(new CMenuXPSideBar(32, "Kestrin"));
    menu.AppendODMenu(0, new CMenuXPText(1, "first"));
    menu.AppendODMenu(0, new CMenuXPText(2, "second"));
    menu.BreakBar();
    menu.AppendODMenu(0, new CMenuXPText(3, "third"));
    const auto& e = menu.Entries();
    ASSERT_EQ(e.size(), 4u);
    // The side bar is entry 0. It leaves a pending break that the first append uses up, which is
    // why entry 2 carries neither break flag.
    EXPECT_NE(e[1].flags & CMenuXP::MF_MENUBREAK, 0u);  // beside the bar
    EXPECT_EQ(e[2].flags & (CMenuXP::MF_MENUBREAK | CMenuXP::MF_MENUBARBREAK), 0u);
    EXPECT_NE(e[3].flags & CMenuXP::MF_MENUBARBREAK, 0u);
    // The left margin equals the side bar's width, which keeps the items clear of it.
    EXPECT_EQ(menu.contentsMargins().left(), 32);
}

TEST(CMenuXPTest, MnemonicsSelectNextAndWrap) {
    CMenuXP menu;
    menu.AppendODMenu(0, new CMenuXPText(1, "&Open"));
    menu.AppendSeparator();
    menu.AppendODMenu(0, new CMenuXPText(2, "&options"));
    menu.AppendODMenu(0, new CMenuXPText(3, "&Close"));
    // The result holds the action code in the high 16 bits and the item position in the low 16
    // bits.
    const auto select = [](int pos) {
        return (static_cast<std::intptr_t>(CMenuXP::MNC_SELECT) << 16) | pos;
    };
    // With no active action the search starts at the top. Two items answer to o, so the result
    // selects instead of executing, and case is ignored.
    EXPECT_EQ(CMenuXP::OnMenuChar('o', 0, &menu), select(0));
    menu.setActiveAction(menu.actions().at(0));
    // Positions count the separator, so "&options" is at 2, not 1.
    EXPECT_EQ(CMenuXP::OnMenuChar('O', 0, &menu), select(2));
    menu.setActiveAction(menu.actions().at(2));
    EXPECT_EQ(CMenuXP::OnMenuChar('o', 0, &menu), select(0));  // wraps to the first
    // A mnemonic that a single item has executes that item at once, here the one at position 3.
    EXPECT_EQ(CMenuXP::OnMenuChar('c', 0, &menu),
              (static_cast<std::intptr_t>(CMenuXP::MNC_EXECUTE) << 16) | 3);
    EXPECT_EQ(CMenuXP::OnMenuChar('z', 0, &menu), 0);
}

class CountedItem : public CMenuXPText {
public:
    // The counter is borrowed through a pointer and written by the destructor, so it must outlive
    // the item.
    CountedItem(std::uint32_t id, int* deaths) : CMenuXPText(id, "x"), m_deaths(deaths) {}
    ~CountedItem() override { ++*m_deaths; }

private:
    int* m_deaths;
};

TEST(CMenuXPTest, OwnsItemsAndSubMenusAndFindsDepthFirst) {
    // Declared outside the inner block because the items write to it while the menu is being
    // destroyed.
    int deaths = 0;
    // A QPointer turns null when its object is deleted, which lets the end of the test see that
    // the sub-menus are gone.
    QPointer<CMenuXP> inner;
    QPointer<CMenuXP> sub;
    {
        CMenuXP menu;
        menu.AppendODMenu(0, new CountedItem(1, &deaths));
        sub = new CMenuXP;
        sub->AppendODMenu(0, new CountedItem(10, &deaths));
        inner = new CMenuXP;
        inner->AppendODMenu(0, new CountedItem(20, &deaths));
        // Id 20 exists twice: here two levels down, and in the second sub-menu one level down. A
        // breadth-first search would return the second one.
        sub->AppendODPopup(0, inner, new CountedItem(11, &deaths));
        auto* second = new CMenuXP;
        second->AppendODMenu(0, new CountedItem(20, &deaths));
        menu.AppendODPopup(0, sub, new CountedItem(2, &deaths));
        menu.AppendODPopup(0, second, new CountedItem(3, &deaths));
        EXPECT_EQ(menu.FindSubMenuFromID(1), &menu);
        EXPECT_EQ(menu.FindSubMenuFromID(10), sub.data());
        EXPECT_EQ(menu.FindSubMenuFromID(20), inner.data());  // depth first, in item order
        EXPECT_EQ(menu.FindSubMenuFromID(99), nullptr);
        // Chosen actions name their command, also in a sub-menu.
        EXPECT_EQ(CMenuXP::CommandOf(inner->ActionOf(20)), 20u);
        EXPECT_EQ(CMenuXP::CommandOf(menu.ActionOf(1)), 1u);
        // An action that no menu created has no command, and gives 0 just as a null pointer does.
        QAction foreignAction("foreign");
        EXPECT_EQ(CMenuXP::CommandOf(&foreignAction), 0u);
        EXPECT_EQ(CMenuXP::CommandOf(nullptr), 0u);
    }
    // The seven items have the ids 1, 10, 20, 11, 20, 2 and 3. A smaller count would mean a leak.
    EXPECT_EQ(deaths, 7);
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(inner.isNull());
}

TEST(CMenuXPTest, GradientSteps) {
    // Kind 0: rows from the bottom; 256 steps from black to red.
    const QImage rows = CMenuXP::CreateGradientBMP(0x000000, 0x0000FF, 4, 256, 0, 256);
    EXPECT_EQ(rows.pixel(0, 255), qRgb(0, 0, 0));
    EXPECT_EQ(rows.pixel(0, 0), qRgb(255, 0, 0));
    // Row 128 is 255 - 128 = 127 steps above the bottom row, and one step adds one level of red.
    EXPECT_EQ(rows.pixel(3, 128), qRgb(127, 0, 0));
    // Kind 2: columns; steps capped at 256; two steps give the two colours.
    const QImage cols = CMenuXP::CreateGradientBMP(0xFF0000, 0x00FF00, 10, 2, 2, 2);
    EXPECT_EQ(cols.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(cols.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(cols.pixel(3, 0), qRgb(0, 255, 0));
    EXPECT_EQ(CMenuXP::CreateGradientBMP(0, 0xFFFFFF, 3, 3, 0, 1000).pixel(0, 0),
              CMenuXP::CreateGradientBMP(0, 0xFFFFFF, 3, 3, 0, 256).pixel(0, 0));
}

TEST(CMenuXPTest, ClassicCheckedBoxAndDisabledTextCopy) {
    CMenuXP menu;
    menu.SetBackColor(0xF0F0F0);
    menu.SetSelectedTextColor(0xFFFFFF);
    menu.SetDisabledTextColor(0x808080);
    menu.SetTextColor(0x000000);
    menu.AppendODMenu(CMenuXP::MF_CHECKED, new CMenuXPText(1, "Checked"));
    menu.AppendODMenu(CMenuXP::MF_GRAYED, new CMenuXPText(2, "Disabled item"));
    // Gives the menu its final size before the picture is taken and the item rectangles are read.
    menu.adjustSize();
    const QImage img = menu.grab().toImage();
    const QRect checked = menu.actionGeometry(menu.ActionOf(1));
    // Inside the sunken box, off the check mark: the back colour + 0x020202.
    EXPECT_EQ(img.pixel(checked.left() + 2, checked.top() + 3), qRgb(0xF2, 0xF2, 0xF2));
    const QRect disabled = menu.actionGeometry(menu.ActionOf(2));
    int white = 0;
    int grey = 0;
    for (int y = disabled.top(); y <= disabled.bottom(); ++y) {
        // Skips a square at the left, as wide as the row is high, so that the count covers the
        // text area.
        for (int x = disabled.left() + disabled.height(); x < disabled.right(); ++x) {
            white += img.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
            grey += img.pixel(x, y) == qRgb(128, 128, 128) ? 1 : 0;
        }
    }
    // The glyph shapes depend on the font and blended edge pixels do not match exactly, so a small
    // minimum is asked for instead of a fixed count.
    EXPECT_GT(white, 5);  // the highlight copy one pixel lower right
    EXPECT_GT(grey, 5);
}

}  // namespace
