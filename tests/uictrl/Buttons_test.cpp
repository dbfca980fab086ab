/*
 * Drives the custom buttons with synthetic mouse, key and enter or leave events, then reads their
 * state and the pixels of a grabbed image. Each skin state gets its own flat colour, so one pixel
 * tells which bitmap was painted. The tests cover colour and kind tables, skins and masks, radio
 * groups, check boxes, hover and the placing of text. Colours given as plain numbers hold red in
 * the low byte, unlike the qRgb values they are compared with.
 */
#include "uictrl/CButtonCol.h"
#include "uictrl/CImageTextButton.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CxSkinButton.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QTest>

namespace {

QImage Solid(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

TEST(CButtonCol, StatusColoursAndDefaults) {
    // Status 0 has no colour, so no frame is drawn; this differs from an unlisted status such as
    // 7, which gives black.
    EXPECT_FALSE(CButtonCol::StatusColour(0, false).has_value());
    EXPECT_EQ(CButtonCol::StatusColour(1, false), 0x0000FFU);
    EXPECT_EQ(CButtonCol::StatusColour(1, true), 0x00FF00U);
    EXPECT_EQ(CButtonCol::StatusColour(2, false), 0x9CFF9CU);
    EXPECT_EQ(CButtonCol::StatusColour(3, true), 0x7D7DFFU);
    EXPECT_EQ(CButtonCol::StatusColour(7, false), 0x000000U);
    CButtonCol b;
    EXPECT_EQ(b.GetDBIndex(), -1);
    EXPECT_EQ(b.GetStatus(), 0);
    b.SetTime("12:30");
    EXPECT_EQ(b.GetTime(), "12:30");
}

TEST(CButtonCol, PaintsFillOutlineAndStatusFrame) {
    CButtonCol b;
    b.resize(40, 20);
    b.SetColBkg(0x204060);
    b.SetStatus(0);
    QImage shot = b.grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0));
    // The bytes swap places: 0x204060 is red 0x60, green 0x40, blue 0x20.
    EXPECT_EQ(shot.pixel(1, 1), qRgb(0x60, 0x40, 0x20));
    b.SetStatus(2);
    shot = b.grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0));
    // The status frame is one pixel wide and lies just inside the black outline, so the fill
    // starts at (2, 2). In the 40 by 20 button, (38, 18) is the opposite corner of that frame.
    EXPECT_EQ(shot.pixel(1, 1), qRgb(0x9C, 0xFF, 0x9C));
    EXPECT_EQ(shot.pixel(2, 2), qRgb(0x60, 0x40, 0x20));
    b.SetStatus(1);
    EXPECT_EQ(b.grab().toImage().pixel(38, 18), qRgb(255, 0, 0));
    CButtonCol::SetBackupColours(true);
    EXPECT_EQ(b.grab().toImage().pixel(38, 18), qRgb(0, 255, 0));
    // The backup setting is static and shared by all CButtonCol objects, so it is put back before
    // later tests paint.
    CButtonCol::SetBackupColours(false);
}

TEST(CxSkinButton, KindFromStyleTable) {
    struct Case {
        unsigned style;
        int kind;
    };
    // In this table a style with both low bits set is a check box, whatever the bits above them,
    // and 0x9 is a radio button with or without 0x10000. The rest are push buttons.
    const Case cases[] = {
        {0x0, CxSkinButton::kPush},      {0x1, CxSkinButton::kPush},  {0x2, CxSkinButton::kPush},
        {0x3, CxSkinButton::kCheck},     {0x4, CxSkinButton::kPush},  {0x6, CxSkinButton::kPush},
        {0x7, CxSkinButton::kCheck},     {0x9, CxSkinButton::kRadio}, {0xB, CxSkinButton::kCheck},
        {0x10009, CxSkinButton::kRadio},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CxSkinButton::KindFromStyle(c.style), c.kind) << std::hex << c.style;
    }
}

TEST(CxSkinButton, SkinNormalisesModeAndMarginAndTakesMaskShape) {
    CxSkinButton b;
    b.resize(50, 50);
    // Out-of-range numbers are pulled into range instead of being refused: mode 5 becomes 2, mode
    // -4 becomes 0 and a negative margin becomes 0.
    b.SetSkinImages(Solid(10, 10, qRgb(1, 1, 1)), {}, {}, {}, {}, {}, 5, 1, -3);
    EXPECT_EQ(b.GetDrawMode(), 2);
    EXPECT_EQ(b.GetFocusMargin(), 0);
    b.SetSkinImages(Solid(10, 10, qRgb(1, 1, 1)), {}, {}, {}, {}, {}, -4, 1, 3);
    EXPECT_EQ(b.GetDrawMode(), 0);
    EXPECT_EQ(b.GetFocusMargin(), 3);

    // White in the mask cuts a pixel out of the button and black keeps it, so just the one corner
    // pixel is lost.
    QImage mask = Solid(30, 20, qRgb(0, 0, 0));
    mask.setPixel(0, 0, qRgb(255, 255, 255));
    b.SetSkinImages(Solid(30, 20, qRgb(9, 9, 9)), {}, {}, {}, {}, mask, 0, 0, 0);
    EXPECT_EQ(b.size(), QSize(30, 20));  // draw mode 0: the mask's size
    EXPECT_FALSE(b.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(b.mask().contains(QPoint(1, 0)));
}

TEST(CxSkinButton, DisabledWithoutItsOwnBitmapShowsTheNormalOne) {
    CxSkinButton b;
    b.resize(20, 20);
    // The pressed image is red so that a wrong fallback to it would show.
    b.SetSkinImages(Solid(20, 20, qRgb(0, 0, 200)), Solid(20, 20, qRgb(200, 0, 0)), {}, {}, {}, {},
                    1, 0, 0);
    b.setEnabled(false);
    EXPECT_EQ(b.grab().toImage().pixel(10, 10), qRgb(0, 0, 200));
}

// Four radio buttons in a row that form one group until a test marks group starts. dlg owns them
// as their parent; the vector holds plain pointers. Normal is blue, pressed green and hover red.
struct RadioFixture : ::testing::Test {
    QWidget dlg;
    std::vector<CxSkinButton*> buttons;

    RadioFixture() {
        for (int i = 0; i < 4; ++i) {
            auto* b = new CxSkinButton(&dlg);
            b->SetKind(CxSkinButton::kRadio);
            b->setGeometry(10 + 40 * i, 10, 30, 20);
            b->SetSkinImages(Solid(30, 20, qRgb(0, 0, 100)), Solid(30, 20, qRgb(0, 100, 0)),
                             Solid(30, 20, qRgb(100, 0, 0)), {}, {}, {}, 1, 0, 0);
            buttons.push_back(b);
        }
        dlg.resize(200, 40);
        dlg.show();
    }

    std::vector<bool> Checks() {
        // Posted events are delivered before reading, so a change that a button makes through one
        // is counted too.
        QCoreApplication::sendPostedEvents();
        std::vector<bool> out;
        for (auto* b : buttons) {
            out.push_back(b->GetCheck());
        }
        return out;
    }
};

TEST_F(RadioFixture, ClickChecksOneAndUnchecksTheRestOfTheGroup) {
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false, false}));
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true, false}));
    QTest::mouseClick(buttons[2], Qt::LeftButton);  // clicked again: stays checked
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true, false}));
    // The space key checks a radio button just as a click does.
    QTest::keyClick(buttons[3], Qt::Key_Space);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(RadioFixture, GroupsEndAtTheNextGroupStart) {
    // This splits the row into buttons 0 and 1, and buttons 2 and 3. Checking one clears its
    // neighbour in the same pair and leaves the other pair as it was.
    CxSkinButton::SetGroupStart(buttons[0]);
    CxSkinButton::SetGroupStart(buttons[2]);
    buttons[0]->SetCheck(true);
    buttons[2]->SetCheck(true);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, true, false}));
    buttons[3]->SetCheck(true);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false, true}));
    buttons[1]->SetCheck(true);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false, true}));
}

TEST_F(RadioFixture, PressFollowsThePointerOutAndBackIn) {
    CxSkinButton* b = buttons[1];
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->grab().toImage().pixel(15, 10), qRgb(0, 100, 0));
    // Built by hand so the left button is reported as held during the move, as in a real drag. The
    // event lives on the stack and is sent twice; sendEvent doesn't take ownership.
    QMouseEvent move(QEvent::MouseMove, QPointF(-30, 5), b->mapToGlobal(QPointF(-30, 5)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(b, &move);
    EXPECT_FALSE(b->isDown());
    EXPECT_EQ(b->grab().toImage().pixel(15, 10), qRgb(0, 0, 100));
    // A release outside the button cancels the press, so the check state doesn't change.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-30, 5));
    EXPECT_FALSE(b->GetCheck());

    // Out and back in again: pressed once more, and the release checks it.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::sendEvent(b, &move);
    QMouseEvent back(QEvent::MouseMove, QPointF(6, 6), b->mapToGlobal(QPointF(6, 6)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(b, &back);
    EXPECT_TRUE(b->isDown());
    EXPECT_EQ(b->grab().toImage().pixel(15, 10), qRgb(0, 100, 0));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(b->GetCheck());
}

TEST(CxSkinButton, CheckBoxTogglesAndDoubleClickTogglesTwice) {
    QWidget dlg;
    auto* b = new CxSkinButton(&dlg);
    b->SetKind(CxSkinButton::kCheck);
    b->resize(30, 20);
    dlg.show();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(b->GetCheck());
    // A double click arrives as down, up, double-click, up: the double-click
    // counts as a second press, so the box toggles twice.
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(b->GetCheck());
    QTest::mouseDClick(b, Qt::LeftButton);
    // mouseDClick is followed by its own release here, and that completes the second press. The
    // box was off before it and is on afterwards.
    QTest::mouseRelease(b, Qt::LeftButton);
    EXPECT_TRUE(b->GetCheck());
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_FALSE(b->GetCheck());

    CxSkinButton push;
    push.SetCheck(true);
    // A push button has no check state to hold, so SetCheck leaves it off.
    EXPECT_FALSE(push.GetCheck());
}

TEST(CxSkinButton, HoverShowsOverBitmapAndPressClearsIt) {
    QWidget dlg;
    auto* b = new CxSkinButton(&dlg);
    b->resize(20, 20);
    b->SetSkinImages(Solid(20, 20, qRgb(0, 0, 100)), Solid(20, 20, qRgb(0, 100, 0)),
                     Solid(20, 20, qRgb(100, 0, 0)), {}, {}, {}, 1, 0, 0);
    dlg.show();
    // The enter event is sent directly, so the test doesn't depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(b->IsHover());
    EXPECT_EQ(b->grab().toImage().pixel(10, 10), qRgb(100, 0, 0));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(b->IsHover());
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    // The press has already cleared the hover flag; the leave event then settles the button on its
    // normal image.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->grab().toImage().pixel(10, 10), qRgb(0, 0, 100));
}

TEST(CxSkinButton, SelectedTabLiftsItsTextAndPressMovesItDownRight) {
    CxSkinButton b;
    b.resize(100, 40);
    // Normal and pressed images are the same, with no red in them, so the red text can be found in
    // either state.
    b.SetSkinImages(Solid(100, 40, qRgb(0, 0, 90)), Solid(100, 40, qRgb(0, 0, 90)), {}, {}, {}, {},
                    1, 0, 0);
    b.SetTextColor(0x0000FF);
    b.setText("Server 1");
    // Bounding box of the clearly red pixels, or an empty one if no text was painted. Uniting with
    // a null QRect yields the other rectangle, so the first hit needs no special case. The
    // half-way threshold ignores faint edge pixels.
    const auto textBox = [&] {
        const QImage img = b.grab().toImage();
        QRect box;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                if (qRed(img.pixel(x, y)) > 128) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    };
    const QRect plain = textBox();
    ASSERT_FALSE(plain.isEmpty());
    b.BtnSelect(true);
    EXPECT_EQ(textBox(), plain.translated(0, -3));  // centred in a rectangle 6 pixels shorter
    // The selection is taken back first, so that the two shifts don't add up.
    b.BtnSelect(false);
    b.setDown(true);
    EXPECT_EQ(textBox(), plain.translated(1, 1));
}

TEST(CSkinButton, RollOverWhileThePointerIsOver) {
    QWidget dlg;
    auto* b = new CSkinButton(&dlg);
    b->resize(16, 16);
    b->SetImages(Solid(16, 16, qRgb(0, 0, 90)), Solid(16, 16, qRgb(0, 90, 0)), {},
                 Solid(16, 16, qRgb(50, 50, 50)));
    dlg.show();
    EXPECT_EQ(b->grab().toImage().pixel(8, 8), qRgb(0, 0, 90));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(b, &enter);
    EXPECT_FALSE(b->IsShowingRollOver());  // no roll-over bitmap set yet
    b->SetRollOverImage(Solid(16, 16, qRgb(90, 0, 0)));
    // Setting the image alone isn't enough here: the earlier enter was ignored for want of an
    // image, so a second one is sent to start the roll-over.
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->grab().toImage().pixel(8, 8), qRgb(90, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->grab().toImage().pixel(8, 8), qRgb(0, 0, 90));
    b->setEnabled(false);
    EXPECT_EQ(b->grab().toImage().pixel(8, 8), qRgb(50, 50, 50));
}

TEST(CImageTextButton, ImageChoiceAndTextAlignment) {
    struct Case {
        int count;
        bool enabled, pressed;
        int index;
    };
    // A lone image serves every state. With two, a disabled button falls back to the normal image;
    // with three, disabled has its own at index 2 and wins over pressed.
    const Case cases[] = {{1, false, true, 0}, {2, false, false, 0}, {2, true, true, 1},
                          {3, false, true, 2}, {3, true, false, 0},  {3, true, true, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(CImageTextButton::ImageIndex(c.count, c.enabled, c.pressed), c.index);
    }
    EXPECT_EQ(CImageTextButton::AlignmentFor(37), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(CImageTextButton::AlignmentFor(0x2 | 0x8), Qt::AlignRight | Qt::AlignBottom);
    CImageTextButton b;
    b.SetButtonImages({Solid(24, 18, qRgb(1, 2, 3))});
    // Paints the button once before its size is read; the size then follows the 24 by 18 image.
    b.grab();
    EXPECT_EQ(b.size(), QSize(24, 18));
}

}  // namespace
