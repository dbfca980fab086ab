/*
 * Opens a colour picker's popup with synthetic input and checks the final colour and the order of
 * the notices its parent gets. A test sets a colour, calls Open, moves through the cells with
 * Hover or arrow keys, and ends with a release, Return, Space or Escape. CLOSEUP comes before the
 * closing notice, which is SELENDOK for a choice and SELENDCANCEL for a cancel. The grid has eight
 * cells to a row, with the "Automatic" cell above it and the custom cell below. The colour dialog
 * is replaced through a static hook that the fixture clears after each test.
 */
#include "uictrl/CColourPicker.h"

#include "NoticeSink.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

using namespace utrix;

// A COLORREF keeps red in its low byte, so these values read the other way round from the usual
// RGB notation.
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kRed = 0x0000FF;
constexpr int kD = kCellDefault;
constexpr int kC = kCellCustom;

struct PickerFixture : ::testing::Test {
    NoticeSink dlg;
    CColourPicker* picker = new CColourPicker(&dlg);

    PickerFixture() {
        SetControlId(picker, 1070);
        picker->setGeometry(10, 10, 80, 20);
        dlg.resize(200, 100);
        dlg.show();
    }
    // The hook is static and outlives the fixture. The custom cell test installs a lambda that
    // refers to its own locals, which must not be called once that test has returned.
    ~PickerFixture() override { CColourPopup::SetColourDialog({}); }

    // The colour travels in wParam and the control id in the last field.
    RecordedNotice N(unsigned m, COLORREF c) { return {m, c, 1070}; }

    // The popup deletes itself some time after closing, so a test that needs it again calls Open
    // again and does not reuse the old pointer.
    CColourPopup* Open() {
        QTest::mouseClick(picker, Qt::LeftButton);
        return picker->Popup();
    }

    // The event is built by hand and sent straight to the popup, so the result does not depend on
    // where the real pointer is. sendEvent returns only after the popup has handled it.
    void Hover(CColourPopup* popup, int cell) {
        const QPointF at = popup->CellRect(cell).center();
        QMouseEvent move(QEvent::MouseMove, at, popup->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         {});
        QApplication::sendEvent(popup, &move);
    }

    // Takes a point and not a cell, so that a release outside the popup can be tested too.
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
    // GetIndex turns a row and column back into a cell number. The two special cells use their own
    // code as the row, and row 5, past the grid, gives kCellNone.
    EXPECT_EQ(popup->GetIndex(CColourPopup::GetRow(16), CColourPopup::GetColumn(16)), 16);
    EXPECT_EQ(popup->GetIndex(kD, kD), kD);
    EXPECT_EQ(popup->GetIndex(kC, 0), kC);
    EXPECT_EQ(popup->GetIndex(5, 0), kCellNone);
    Hover(popup, 16);
    Release(popup, popup->CellRect(16).center());
    EXPECT_FALSE(picker->IsPopupOpen());
    EXPECT_EQ(picker->GetColour(), kRed);
    // SELCHANGE comes twice: once while the popup is open, and once after SELENDOK because red
    // differs from the blue it opened with.
    EXPECT_EQ(dlg.Take(), (std::vector<RecordedNotice>{
                              N(WM_COLOUR_DROPDOWN, kBlue), N(WM_COLOUR_SELCHANGE, kRed),
                              N(WM_COLOUR_CLOSEUP, kRed), N(WM_COLOUR_SELENDOK, kRed),
                              N(WM_COLOUR_SELCHANGE, kRed)}));
}

TEST_F(PickerFixture, ChoosingTheSameColourSendsNoFinalChange) {
    picker->SetColour(kBlue);
    CColourPopup* popup = Open();
    // Return takes the current cell, which right after opening is the chosen one, so no SELCHANGE
    // appears at all.
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(dlg.Take(), (std::vector<RecordedNotice>{N(WM_COLOUR_DROPDOWN, kBlue),
                                                       N(WM_COLOUR_CLOSEUP, kBlue),
                                                       N(WM_COLOUR_SELENDOK, kBlue)}));
}

TEST_F(PickerFixture, EscapeUndoesTrackedColours) {
    picker->SetColour(kBlue);
    // With tracking on, an arrow key changes the picker's own colour at once. Escape must put the
    // old one back before CLOSEUP, which already carries blue.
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
    // An assertion that ends the test, because got[3] would read past the end of a shorter list.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3], N(WM_COLOUR_SELENDCANCEL, kRed));
}

TEST_F(PickerFixture, CustomCellAsksTheColourDialog) {
    std::optional<COLORREF> answer = 0x123456;
    COLORREF asked = 0;
    // Captures by reference: asked shows which colour the dialog was opened with, and resetting
    // answer later makes the same hook act as a cancelled dialog.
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

    // An empty answer means cancel, so the picker must keep 0x123456 and the last notice must be
    // SELENDCANCEL.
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
    // Deferred deletes wait for an event loop, which the test does not run, so they are carried
    // out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(picker->Popup(), nullptr);  // the popup deletes itself once closed

    // It draws as the button face and reopens on the "Automatic" cell.
    popup = Open();
    EXPECT_EQ(popup->ChosenCell(), kCellDefault);
    QTest::keyClick(popup, Qt::Key_Escape);

    // Once the host names a real colour, the same cell yields that colour, and none of the notices
    // may carry the sentinel.
    picker->SetAutomaticColour(0x00FF00);
    picker->SetColour(kRed);
    dlg.Take();
    popup = Open();
    QTest::keyClick(popup, Qt::Key_Left);  // 16 -> 15
    // From 15 the first Up leads to 7, in the top row, and the second leaves the grid for the
    // "Automatic" cell.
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
    // Called without a text, this removes the "Automatic" cell, so Up from black in the first row
    // wraps round to the custom cell.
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
    // QPointer turns null when its object is destroyed, which shows that the popup goes with its
    // picker. The delete is deferred and must be run first.
    QPointer<CColourPopup> popup = picker->Popup();
    ASSERT_TRUE(popup);
    delete picker;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popup);
}

TEST_F(PickerFixture, SelectionModeOneMeansTheTextColour) {
    // In mode 1 the plain colour calls work on the text colour and leave the background colour
    // alone.
    picker->SetSelectionMode(1);
    picker->SetColour(kRed);
    EXPECT_EQ(picker->GetTextColour(), kRed);
    EXPECT_NE(picker->GetBkColour(), kRed);
    EXPECT_EQ(picker->GetColour(), kRed);
}

}  // namespace
