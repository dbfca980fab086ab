/*
 * Checks a balloon tooltip: its settings, where it opens, what hides it and what it paints.
 * ShowHelpTooltip takes a point and a markup text, lays the text out, picks a direction and shows
 * the window. After that a timer, a key, a click or a mouse move can hide it, depending on the
 * action bits. The fixture replaces the screen size, the font and the pointer position with fixed
 * values, so placement and hiding do not depend on the machine. Colours are integers with red in
 * the low byte.
 */
#include "uictrl/CToolTipWnd.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

namespace {

// Gives each test a fresh owner and a tip attached to it. The tip reads the pointer through a
// callback on the cursor member, so a test moves the pointer by assigning to that member.
class ToolTipFixture : public ::testing::Test {
protected:
    void SetUp() override {
        owner.setGeometry(0, 0, 1024, 768);
        tip.Create(&owner, 1);
        tip.SetScreenSize(QSize(1024, 768));
        tip.SetFont(QFont("NanumGothic", 9));
        tip.SetCursorSource([this] { return cursor; });
    }
    // Must stay declared before the tip. Members are destroyed in reverse order, so the tip is
    // gone before its parent, which would otherwise try to delete a child that is not on the heap.
    QWidget owner;
    CToolTipWnd tip{&owner};
    // Lies off the screen, so the pointer is not over the tip unless a test puts it there.
    QPoint cursor{-100, -100};
};

TEST_F(ToolTipFixture, DefaultsMatchTheBalloon) {
    EXPECT_EQ(tip.GetStyles(), 0x27u);
    EXPECT_EQ(tip.GetDirection(), 3u);
    const unsigned sizes[11] = {16, 16, 12, 12, 4, 4, 12, 16, 16, 1, 1};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(tip.GetSize(i), sizes[i]) << i;
    }
    EXPECT_EQ(tip.GetColor(11), 0x0000FFu);
    EXPECT_EQ(tip.GetColor(8), 0xFF0000u);
    tip.SetColor(21, 0x123456);  // out of range: ignored
    tip.SetSize(11, 5);
    // Sizes have the indexes 0 to 10. An index beyond them reads as 0, and the 5 was not stored.
    EXPECT_EQ(tip.GetSize(11), 0u);
    // An invalid direction leaves the current one in place.
    tip.SetDirection(4);
    EXPECT_EQ(tip.GetDirection(), 3u);
    // The first argument is added and the second removed: 0x27 without 0x02 is 0x25, and 0x100 on
    // top makes 0x125.
    tip.ModifyStyles(0x100, 0x02);
    EXPECT_EQ(tip.GetStyles(), 0x125u);
    tip.SetStyles(0x01);
    EXPECT_EQ(tip.GetStyles(), 0x01u);
}

TEST_F(ToolTipFixture, NothingShownForAnEmptyTip) {
    tip.ShowHelpTooltip(QPoint(100, 100), QString());
    EXPECT_FALSE(tip.IsVisible());
    EXPECT_FALSE(tip.IsTimerActive(CToolTipWnd::kHideTimerId));
}

TEST_F(ToolTipFixture, OpensLeftAtTheRightEdgeAndStaysLeft) {
    // Only 24 pixels are left to the right of x 1000, so the tip turns from direction 3 to 2.
    tip.ShowHelpTooltip(QPoint(1000, 100), "<b>CH01</b>\tCamera");
    ASSERT_TRUE(tip.IsVisible());
    EXPECT_EQ(tip.GetDirection(), 2u);
    EXPECT_LE(tip.geometry().right(), 1024 + 4 + 2);
    EXPECT_LT(tip.geometry().left(), 1000);
    // The turn is stored, so the tip opens to the left even here, where there is room, until
    // SetDirection(3) resets it.
    tip.ShowHelpTooltip(QPoint(500, 100), "again");
    EXPECT_EQ(tip.GetDirection(), 2u);
    EXPECT_LT(tip.geometry().left(), 500);
    tip.SetDirection(3);
    tip.ShowHelpTooltip(QPoint(500, 100), "again");
    EXPECT_EQ(tip.geometry().left(), 500 - 16);
}

TEST_F(ToolTipFixture, HideTimerKeepsTheTipOnlyUnderThePointer) {
    tip.SetDelayTime(20);
    tip.ShowHelpTooltip(QPoint(100, 100), "stay");
    ASSERT_TRUE(tip.IsTimerActive(CToolTipWnd::kHideTimerId));
    // A point well inside the tip, so that the timer finds the pointer over it.
    cursor = tip.geometry().topLeft() + QPoint(30, tip.height() / 2);
    // Several periods of 20 ms pass. On expiry the tip stays and the timer keeps running, ready to
    // look again.
    QTest::qWait(80);
    EXPECT_TRUE(tip.IsVisible());
    EXPECT_TRUE(tip.IsTimerActive(CToolTipWnd::kHideTimerId));
    cursor = QPoint(-100, -100);
    // Returns as soon as the tip is hidden; the long limit is there for slow machines.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip.IsVisible(); }, 30000));
    EXPECT_FALSE(tip.IsTimerActive(CToolTipWnd::kHideTimerId));

    // With this action no hide timer is started, so the tip outlasts the delay of 20 ms.
    tip.SetAction(0x10);
    tip.ShowHelpTooltip(QPoint(100, 100), "no timer");
    EXPECT_FALSE(tip.IsTimerActive(CToolTipWnd::kHideTimerId));
    QTest::qWait(60);
    EXPECT_TRUE(tip.IsVisible());
}

TEST_F(ToolTipFixture, ClicksAndKeysAnywhereHideIt) {
    QWidget other;
    tip.SetAction(0x10);
    tip.ShowHelpTooltip(QPoint(100, 100), "key");
    ASSERT_TRUE(tip.IsVisible());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The event goes to a widget unrelated to the tip, so the tip has to notice input that is not
    // addressed to it.
    QCoreApplication::sendEvent(&other, &key);
    EXPECT_FALSE(tip.IsVisible());

    tip.ShowHelpTooltip(QPoint(100, 100), "click");
    ASSERT_TRUE(tip.IsVisible());
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_FALSE(tip.IsVisible());
}

// Shows the tip from its press handler and leaves the press to its parent,
// as a tree item that explains itself on a click would.
class ShowOnPress : public QWidget {
public:
    // The tip is kept by reference and must outlive this widget.
    ShowOnPress(QWidget* parent, CToolTipWnd& tip) : QWidget(parent), m_tip(tip) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        m_tip.ShowHelpTooltip(QPoint(100, 100), "from a click");
        // An ignored press is passed on to the parent, so the same click arrives there after the
        // tip has become visible.
        event->ignore();
    }

private:
    CToolTipWnd& m_tip;
};

TEST_F(ToolTipFixture, ThePressThatShowsTheTipDoesNotHideItOnItsWayUp) {
    tip.SetAction(0x10);
    QWidget window;
    auto* item = new ShowOnPress(&window, tip);
    item->setGeometry(0, 0, 50, 50);
    window.show();
    QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(tip.IsVisible());
    // Finishes the first click, so that the next press is a new one.
    QTest::mouseRelease(item, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The point (70, 70) is outside the 50 by 50 item, so the press goes to the window and does
    // not show the tip again.
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(70, 70));
    EXPECT_FALSE(tip.IsVisible());  // the next click elsewhere hides it
}

TEST_F(ToolTipFixture, MouseMovesHideUnlessTheTipStaysUnderThePointer) {
    QWidget other;
    tip.ModifyStyles(0x100, 0);  // follow the mouse with no active window too
    // The local position is always (1, 1) and just the global one varies, so it is the global
    // position that counts as a move.
    auto moveTo = [&](QPoint global) {
        QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(global), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&other, &move);
    };
    // With 0x08 set the tip survives a move, though the point is not over it.
    tip.SetAction(0x08 | 0x10);
    tip.ShowHelpTooltip(QPoint(100, 100), "stays");
    moveTo(QPoint(5, 5));
    EXPECT_TRUE(tip.IsVisible());
    // The point from the last move was remembered even though it hid nothing, which is why
    // repeating it below has no effect.
    tip.SetAction(0x10);
    moveTo(QPoint(5, 5));  // the same point again: not a move
    EXPECT_TRUE(tip.IsVisible());
    moveTo(QPoint(6, 5));
    EXPECT_FALSE(tip.IsVisible());
}

TEST_F(ToolTipFixture, WindowFromPointSkipsDisabledChildren) {
    auto* child = new QWidget(&owner);
    child->setGeometry(10, 10, 50, 50);
    child->show();
    EXPECT_EQ(tip.GetWndFromPoint(QPoint(20, 20)), child);
    EXPECT_EQ(tip.GetWndFromPoint(QPoint(200, 200)), &owner);
    // A disabled child is passed over and its parent is found instead; the extra argument true
    // brings it back.
    child->setEnabled(false);
    EXPECT_EQ(tip.GetWndFromPoint(QPoint(20, 20)), &owner);
    EXPECT_EQ(tip.GetWndFromPoint(QPoint(20, 20), true), child);
}

TEST_F(ToolTipFixture, PaintsBodyShadowAndBorder) {
    tip.SetColor(17, 0x000000);
    tip.SetColor(18, 0xE1FFFF);
    tip.SetColor(19, 0x808080);
    tip.SetColor(20, 0x0000FF);
    tip.ShowHelpTooltip(QPoint(100, 100), "<b>Bold</b> text<br><hr=50%>");
    ASSERT_TRUE(tip.IsVisible());
    const QImage img = tip.grab().toImage();
    // Direction 3: the anchor takes the top 16 rows; the body starts below.
    const QRegion body = tip.BodyRegion();
    // Three rows below the body's top edge is past the border and still in the margin above the
    // text, so the pixel has the plain body colour.
    const QPoint inside(body.boundingRect().center().x(), 16 + 3);
    ASSERT_TRUE(body.contains(inside));
    EXPECT_EQ(img.pixel(inside), qRgb(0xFF, 0xFF, 0xE1));
    // The left border column of the body.
    EXPECT_EQ(img.pixel(0, body.boundingRect().center().y()), qRgb(0xFF, 0, 0));
    // The shadow sticks out at the bottom right.
    const QRect box = body.boundingRect();
    // Two pixels to the right of the body there is nothing but shadow.
    EXPECT_EQ(img.pixel(box.right() + 2, box.center().y()), qRgb(0x80, 0x80, 0x80));
    EXPECT_TRUE(tip.ShadowRegion().contains(QPoint(box.right() + 2, box.center().y())));
    // Two lines measured: the text and the rule.
    EXPECT_EQ(tip.Layout().Lines().size(), 2u);
}

}  // namespace

namespace {

// A 10 by 10 bitmap, magenta with a black centre.
QImage MagentaWithBlackCentre() {
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    // The black square covers 3 to 6 in both directions. Stretched to 20 pixels it covers about 6
    // to 13, so (10, 10) is still black.
    for (int y = 3; y < 7; ++y) {
        for (int x = 3; x < 7; ++x) {
            img.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return img;
}

TEST_F(ToolTipFixture, BitmapsOpaqueOrMaskedAndImageList) {
    // A white body makes the places where a mask lets the background through easy to tell from
    // magenta.
    tip.SetColor(18, 0xFFFFFF);
    tip.SetStyles(0);  // no anchor, no shadow, square: the text area starts at the margins
    tip.SetPictureLoader([](tipmarkup::TipPictureKind kind, unsigned id) {
        return kind == tipmarkup::TipPictureKind::Bitmap && id == 7 ? MagentaWithBlackCentre()
                                                                    : QImage();
    });
    // Two images of 16 by 16: number 0 is entirely the mask colour, number 1 is solid green.
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    for (int y = 0; y < 16; ++y) {
        for (int x = 16; x < 32; ++x) {
            strip.setPixel(x, y, qRgb(0, 128, 0));
        }
    }
    tip.SetImageList(strip, 16, 16, 2, 0xFF00FF);

    // Bitmaps sit on the line's bottom, image-list images hang from its top.
    auto pictureAt = [&](const QString& markup, int bottomAlignedHeight = 0) {
        tip.ShowHelpTooltip(QPoint(100, 100), markup);
        const QImage img = tip.grab().toImage();
        const int left = static_cast<int>(tip.GetSize(2));
        // The size at index 7 still counts with styles 0, so the text starts at row 12 + 16 = 28.
        int top = static_cast<int>(tip.GetSize(3) + tip.GetSize(7));  // below the anchor
        if (bottomAlignedHeight != 0) {
            // A picture of height 10 in a line of height h starts h - 10 rows further down.
            top += tip.Layout().Lines().at(0).height - bottomAlignedHeight;
        }
        return img.copy(left, top, 16, 16);
    };
    const QImage opaque = pictureAt("<bmp=7>", 10);
    EXPECT_EQ(opaque.pixel(0, 0), qRgb(255, 0, 255));
    EXPECT_EQ(opaque.pixel(5, 5), qRgb(0, 0, 0));
    const QImage masked = pictureAt("<bmp=7 mask>", 10);
    EXPECT_EQ(masked.pixel(0, 0), qRgb(255, 255, 255));  // background shows through
    EXPECT_EQ(masked.pixel(5, 5), qRgb(0, 0, 0));
    const QImage stretched = pictureAt("<bmp=7 cx=20 cy=20>", 20);
    EXPECT_EQ(stretched.pixel(10, 10), qRgb(0, 0, 0));
    const QImage second = pictureAt("<ilst=1>");
    EXPECT_EQ(second.pixel(8, 8), qRgb(0, 128, 0));
    const QImage first = pictureAt("<ilst=0>x");
    EXPECT_EQ(first.pixel(8, 8), qRgb(255, 255, 255));  // all mask colour
    // Past the list: nothing, not even space.
    tip.ShowHelpTooltip(QPoint(100, 100), "<ilst=2>");
    // The list has the images 0 and 1. Number 2 still produces a line, but one without width.
    EXPECT_EQ(tip.Layout().Lines().at(0).width, 0);
}

}  // namespace
