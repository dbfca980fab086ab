#include "uictrl/CColourPicker.h"

#include "NoticeSink.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

using namespace utrix;

constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kRed = 0x0000FF;
constexpr int kD = kCellDefault;
constexpr int kC = kCellCustom;

TEST(ColourTable, ValuesAndNamesAsListed) {
    EXPECT_EQ(CColourPopup::GetColour(0), 0x000000U);
    EXPECT_EQ(CColourPopup::GetColourName(13), "Blue");
    EXPECT_EQ(CColourPopup::GetColour(13), kBlue);
    EXPECT_EQ(FromColorRef(CColourPopup::GetColour(16)), QColor(255, 0, 0));
    EXPECT_EQ(CColourPopup::GetColourName(16), "Red");
    EXPECT_EQ(CColourPopup::GetColourName(35), "Pale green ");
    EXPECT_EQ(CColourPopup::GetColour(35), 0x98FB98U);
    EXPECT_EQ(CColourPopup::GetColourName(39), "White");
}

TEST(ColourNavigation, FromEveryEdgeCell) {
    struct Case {
        int from;
        NavKey key;
        bool def, custom;
        int to;
    };
    const Case cases[] = {
        // Inside the grid: reading order and rows.
        {7, NavKey::Right, true, true, 8},
        {8, NavKey::Left, true, true, 7},
        {3, NavKey::Down, true, true, 11},
        {11, NavKey::Up, true, true, 3},
        // Before the first cell / above the first row.
        {0, NavKey::Left, true, true, kD},
        {0, NavKey::Left, false, true, kC},
        {0, NavKey::Left, false, false, 39},
        {5, NavKey::Up, true, true, kD},
        {5, NavKey::Up, false, true, kC},
        {5, NavKey::Up, false, false, 39},
        // After the last cell / below the last row.
        {39, NavKey::Right, true, true, kC},
        {39, NavKey::Right, true, false, kD},
        {39, NavKey::Right, false, false, 0},
        {34, NavKey::Down, true, true, kC},
        {34, NavKey::Down, true, false, kD},
        {34, NavKey::Down, false, false, 0},
        // From the text cells.
        {kD, NavKey::Right, true, true, 0},
        {kD, NavKey::Down, true, false, 0},
        {kD, NavKey::Left, true, true, kC},
        {kD, NavKey::Up, true, false, 39},
        {kC, NavKey::Left, true, true, 39},
        {kC, NavKey::Up, false, true, 39},
        {kC, NavKey::Right, true, true, kD},
        {kC, NavKey::Down, false, true, 0},
        // No current cell.
        {kCellNone, NavKey::Right, true, true, 0},
        {kCellNone, NavKey::Up, true, true, 39},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColourNavigate(c.from, c.key, c.def, c.custom), c.to)
            << "from " << c.from << " key " << int(c.key) << " def " << c.def << " custom "
            << c.custom;
    }
}

TEST(ColourNavigation, ChosenCellAndGridIndex) {
    EXPECT_EQ(ColourCellFor(kColorAuto, true, true), kD);
    EXPECT_EQ(ColourCellFor(kColorAuto, false, true), kC);
    EXPECT_EQ(ColourCellFor(kColorAuto, false, false), kCellNone);
    EXPECT_EQ(ColourCellFor(kRed, true, true), 16);
    EXPECT_EQ(ColourCellFor(0x123456, true, true), kC);
    EXPECT_EQ(ColourCellFor(0x123456, true, false), kCellNone);
    EXPECT_EQ(ColourGridIndex(0, 0), 0);
    EXPECT_EQ(ColourGridIndex(4, 7), 39);
    EXPECT_EQ(ColourGridIndex(5, 0), kCellNone);
    EXPECT_EQ(ColourGridIndex(0, 8), kCellNone);
    EXPECT_EQ(ColourGridIndex(-2, 1), kCellNone);
}

TEST(ColourPopupPlacement, StaysOnScreen) {
    const QRect screen(0, 0, 1024, 768);
    const QSize size(148, 140);
    struct Case {
        QPoint anchor;
        int pickerTop;
        QPoint at;
    };
    const Case cases[] = {
        {{100, 200}, 180, {100, 200}},
        {{950, 200}, 180, {876, 200}},  // pulled back from the right edge
        {{-20, 200}, 180, {0, 200}},    // and from the left
        {{100, 700}, 680, {100, 540}},  // above the picker near the bottom
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceColourPopup(c.anchor, size, screen, c.pickerTop), c.at);
    }
}

struct PickerFixture : ::testing::Test {
    NoticeSink dlg;
    CColourPicker* picker = new CColourPicker(&dlg);

    PickerFixture() {
        SetControlId(picker, 1070);
        picker->setGeometry(10, 10, 80, 20);
        dlg.resize(200, 100);
        dlg.show();
    }
    ~PickerFixture() override { CColourPopup::SetColourDialog({}); }

    RecordedNotice N(unsigned m, COLORREF c) { return {m, c, 1070}; }

    CColourPopup* Open() {
        QTest::mouseClick(picker, Qt::LeftButton);
        return picker->Popup();
    }

    void Hover(CColourPopup* popup, int cell) {
        const QPointF at = popup->CellRect(cell).center();
        QMouseEvent move(QEvent::MouseMove, at, popup->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         {});
        QApplication::sendEvent(popup, &move);
    }

    void Release(CColourPopup* popup, QPointF at) {
        QMouseEvent up(QEvent::MouseButtonRelease, at, popup->mapToGlobal(at), Qt::LeftButton,
                       Qt::NoButton, {});
        QApplication::sendEvent(popup, &up);
    }
};

TEST_F(PickerFixture, ChoosingRedFromBlue) {
    picker->SetColour(kBlue);
    CColourPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(picker->IsPopupOpen());
    EXPECT_EQ(popup->ChosenCell(), 13);
    EXPECT_EQ(popup->GetIndex(CColourPopup::GetRow(16), CColourPopup::GetColumn(16)), 16);
    EXPECT_EQ(popup->GetIndex(kD, kD), kD);
    EXPECT_EQ(popup->GetIndex(kC, 0), kC);
    EXPECT_EQ(popup->GetIndex(5, 0), kCellNone);
    Hover(popup, 16);
    Release(popup, popup->CellRect(16).center());
    EXPECT_FALSE(picker->IsPopupOpen());
    EXPECT_EQ(picker->GetColour(), kRed);
    EXPECT_EQ(dlg.Take(), (std::vector<RecordedNotice>{
                              N(WM_COLOUR_DROPDOWN, kBlue), N(WM_COLOUR_SELCHANGE, kRed),
                              N(WM_COLOUR_CLOSEUP, kRed), N(WM_COLOUR_SELENDOK, kRed),
                              N(WM_COLOUR_SELCHANGE, kRed)}));
}

TEST_F(PickerFixture, ChoosingTheSameColourSendsNoFinalChange) {
    picker->SetColour(kBlue);
    CColourPopup* popup = Open();
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(dlg.Take(), (std::vector<RecordedNotice>{N(WM_COLOUR_DROPDOWN, kBlue),
                                                       N(WM_COLOUR_CLOSEUP, kBlue),
                                                       N(WM_COLOUR_SELENDOK, kBlue)}));
}

TEST_F(PickerFixture, EscapeUndoesTrackedColours) {
    picker->SetColour(kBlue);
    picker->SetTrackSelection(true);
    CColourPopup* popup = Open();
    QTest::keyClick(popup, Qt::Key_Right);  // 13 -> 14 "Blue-grey"
    EXPECT_EQ(picker->GetColour(), 0xC07B7BU);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_EQ(picker->GetColour(), kBlue);
    EXPECT_EQ(dlg.Take(), (std::vector<RecordedNotice>{
                              N(WM_COLOUR_DROPDOWN, kBlue), N(WM_COLOUR_SELCHANGE, 0xC07B7B),
                              N(WM_COLOUR_CLOSEUP, kBlue), N(WM_COLOUR_SELENDCANCEL, kBlue)}));
}

TEST_F(PickerFixture, ReleaseOutsideCancels) {
    picker->SetColour(kRed);
    CColourPopup* popup = Open();
    Hover(popup, 0);
    Release(popup, QPointF(-5, -5));
    EXPECT_EQ(picker->GetColour(), kRed);
    const auto got = dlg.Take();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3], N(WM_COLOUR_SELENDCANCEL, kRed));
}

TEST_F(PickerFixture, CustomCellAsksTheColourDialog) {
    std::optional<COLORREF> answer = 0x123456;
    COLORREF asked = 0;
    CColourPopup::SetColourDialog([&](COLORREF initial, QWidget*) {
        asked = initial;
        return answer;
    });
    picker->SetColour(kRed);
    CColourPopup* popup = Open();
    QTest::keyClick(popup, Qt::Key_Down);  // 16 -> 24
    QTest::keyClick(popup, Qt::Key_Down);  // 32
    QTest::keyClick(popup, Qt::Key_Down);  // below the grid: custom
    EXPECT_EQ(popup->CurrentCell(), kCellCustom);
    QTest::keyClick(popup, Qt::Key_Space);
    EXPECT_EQ(asked, kRed);
    EXPECT_EQ(picker->GetColour(), 0x123456U);

    answer.reset();
    dlg.Take();
    popup = Open();
    QTest::keyClick(popup, Qt::Key_Up);     // 0x123456 opens on the custom cell; up: last colour
    QTest::keyClick(popup, Qt::Key_Right);  // custom again
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(picker->GetColour(), 0x123456U);
    EXPECT_EQ(dlg.Take().back(), N(WM_COLOUR_SELENDCANCEL, 0x123456));
}

TEST_F(PickerFixture, AutomaticIsTheSentinelUnlessTheHostNamesARealColour) {
    picker->SetColour(kRed);
    CColourPopup* popup = Open();
    QTest::keyClick(popup, Qt::Key_Up);  // row 2 -> 8
    QTest::keyClick(popup, Qt::Key_Up);  // 0
    QTest::keyClick(popup, Qt::Key_Up);  // the "Automatic" cell
    EXPECT_EQ(popup->CurrentCell(), kCellDefault);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(picker->GetColour(), kColorAuto);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(picker->Popup(), nullptr);  // the popup deletes itself once closed

    // It draws as the button face and reopens on the "Automatic" cell.
    popup = Open();
    EXPECT_EQ(popup->ChosenCell(), kCellDefault);
    QTest::keyClick(popup, Qt::Key_Escape);

    picker->SetAutomaticColour(0x00FF00);
    picker->SetColour(kRed);
    dlg.Take();
    popup = Open();
    QTest::keyClick(popup, Qt::Key_Left);  // 16 -> 15
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(popup, Qt::Key_Up);
    }
    EXPECT_EQ(popup->CurrentCell(), kCellDefault);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(picker->GetColour(), 0x00FF00U);
    for (const RecordedNotice& n : dlg.Take()) {
        EXPECT_NE(n.wParam, kColorAuto) << n.message;
    }
}

TEST_F(PickerFixture, NoDefaultTextMeansUpFromTheFirstRowGoesToCustom) {
    picker->SetDefaultText();
    picker->SetColour(0x000000);
    CColourPopup* popup = Open();
    QTest::keyClick(popup, Qt::Key_Up);
    EXPECT_EQ(popup->CurrentCell(), kCellCustom);
    QTest::keyClick(popup, Qt::Key_Escape);
}

TEST(ColourPicker, DestroyedWhileItsPopupIsOpen) {
    QWidget dlg;
    auto* picker = new CColourPicker(&dlg);
    dlg.show();
    QTest::mouseClick(picker, Qt::LeftButton);
    QPointer<CColourPopup> popup = picker->Popup();
    ASSERT_TRUE(popup);
    delete picker;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popup);
}

TEST_F(PickerFixture, SelectionModeOneMeansTheTextColour) {
    picker->SetSelectionMode(1);
    picker->SetColour(kRed);
    EXPECT_EQ(picker->GetTextColour(), kRed);
    EXPECT_NE(picker->GetBkColour(), kRed);
    EXPECT_EQ(picker->GetColour(), kRed);
}

}  // namespace
