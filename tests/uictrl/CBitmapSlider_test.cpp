/*
 * Drives a bitmap slider with synthetic keys and mouse events and checks its position, the notices
 * its parent records and the pixels it paints. The fixture picks image sizes that make one pixel
 * of thumb travel equal one position, so mouse coordinates convert to positions by subtracting
 * half a thumb. Take empties the parent's record, which lets a test drop the notices of earlier
 * steps before the one it measures. The last two tests need no parent: one checks which pixels a
 * mask makes clear, the other how bitmaps load by resource id.
 */
#include "uictrl/CBitmapSlider.h"

#include "NoticeSink.h"

#include <gtest/gtest.h>
#include <QTest>

namespace {

// qRgb sets alpha to 255, so the pixels start opaque and an alpha of 0 in the mask test can only
// come from PrepareMask.
QImage Solid(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// A channel of 110 pixels less a thumb of 10 leaves 100 pixels of travel for positions 0 to 100.
// The thumb's centre therefore lies at position + 5, for example 55 at position 50.
struct SliderFixture : ::testing::Test {
    NoticeSink parent;
    // The sink is its Qt parent and deletes it, so no test does. parent must stay declared above,
    // since members are built in order and this one takes its address.
    CBitmapSlider* slider = new CBitmapSlider(&parent);

    SliderFixture() {
        utrix::SetControlId(slider, 1135);
        parent.resize(200, 40);
        EXPECT_TRUE(slider->SetChannelImages(Solid(110, 12, qRgb(0, 0, 200)),
                                             Solid(110, 12, qRgb(0, 200, 0)), false, 0, 0, 0));
        EXPECT_TRUE(
            slider->SetThumbImages(Solid(10, 12, qRgb(250, 250, 0)), QImage(), false, 0, 0, 0));
        parent.show();
    }

    // The notice that closes a move, sent after a key or when the mouse button is released.
    RecordedNotice Moved(int pos) { return {WM_SLIDER_MOVED, 1135, pos}; }
};

TEST_F(SliderFixture, TakesTheChannelSizeAndClampsSetPos) {
    EXPECT_EQ(slider->size(), QSize(110, 12));
    slider->SetPos(150);
    EXPECT_EQ(slider->GetPos(), 100);
    slider->SetPos(-3);
    EXPECT_EQ(slider->GetPos(), 0);
    EXPECT_TRUE(parent.Take().empty());  // SetPos itself tells nobody
}

// Arrows step by 1 and page keys by 20. The last three cases run into an end of the range and stop
// there; two of them change nothing, yet the notice is still expected.
TEST_F(SliderFixture, KeysStepAndAlwaysReportMoved) {
    struct Case {
        int start;
        Qt::Key key;
        int pos;
    };
    const Case cases[] = {
        {50, Qt::Key_Right, 51},   {50, Qt::Key_Down, 51},     {50, Qt::Key_Left, 49},
        {50, Qt::Key_Up, 49},      {50, Qt::Key_PageDown, 70}, {50, Qt::Key_PageUp, 30},
        {50, Qt::Key_Home, 0},     {50, Qt::Key_End, 100},     {95, Qt::Key_PageDown, 100},
        {100, Qt::Key_Right, 100}, {0, Qt::Key_Left, 0},
    };
    for (const Case& c : cases) {
        slider->SetPos(c.start);
        parent.Take();
        QTest::keyClick(slider, c.key);
        EXPECT_EQ(slider->GetPos(), c.pos) << c.start << " key " << c.key;
        EXPECT_EQ(parent.Take(), std::vector<RecordedNotice>{Moved(c.pos)})
            << c.start << " key " << c.key;
    }
    // The setter returns the old page size, 20, which the page keys used in the table above. With
    // 5, PageDown takes 50 to 55.
    EXPECT_EQ(slider->SetPageSize(5), 20);
    slider->SetPos(50);
    QTest::keyClick(slider, Qt::Key_PageDown);
    EXPECT_EQ(slider->GetPos(), 55);
}

// An enabled slider would go to 100 on End and to 95 on the click at x = 100, so a position still
// at 50 shows that both were ignored.
TEST_F(SliderFixture, DisabledSliderIgnoresKeysAndMouse) {
    slider->SetPos(50);
    slider->Enable(false);
    QTest::keyClick(slider, Qt::Key_End);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(100, 6));
    EXPECT_EQ(slider->GetPos(), 50);
    EXPECT_TRUE(parent.Take().empty());
}

// At position 0 the thumb covers pixels 0 to 9, so the press at 45 jumps to 45 - 5 = 40 and starts
// a drag. Were the drag still alive after disabling, the move to 90 would give 85.
TEST_F(SliderFixture, DisablingDuringADragEndsIt) {
    slider->SetPos(0);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(45, 6));
    EXPECT_TRUE(slider->IsDragging());
    slider->Enable(false);
    EXPECT_FALSE(slider->IsDragging());
    // Drops what was sent up to here, so the last check covers only the move and the release.
    parent.Take();
    QTest::mouseMove(slider, QPoint(90, 6));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(90, 6));
    EXPECT_EQ(slider->GetPos(), 40);
    EXPECT_TRUE(parent.Take().empty());
}

TEST_F(SliderFixture, EmptyRangeKeysAndDragStayFinite) {
    // Equal ends make the span zero, a divisor to avoid when pixels are turned into positions.
    // Whatever the input, the only valid position is 40.
    slider->SetRange(40, 40);
    slider->SetPos(0);
    EXPECT_EQ(slider->GetPos(), 40);
    QTest::keyClick(slider, Qt::Key_PageDown);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(90, 6));
    QTest::mouseMove(slider, QPoint(20, 6));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(20, 6));
    EXPECT_EQ(slider->GetPos(), 40);
}

// The press lands 2 pixels right of the centre and that offset lasts for the whole drag: 77 - 2 -
// 5 = 70. MOVING comes with each change while the button is down, MOVED once at the release.
TEST_F(SliderFixture, DragKeepsTheGripAndReportsEachPixel) {
    slider->SetPos(50);  // centre at 55
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(57, 6));
    EXPECT_TRUE(parent.Take().empty());  // the press on the thumb moves nothing
    QTest::mouseMove(slider, QPoint(77, 6));
    EXPECT_EQ(slider->GetPos(), 70);  // centre 75: moved 20 pixels, not 22
    EXPECT_EQ(parent.Take(), (std::vector<RecordedNotice>{{WM_SLIDER_MOVING, 1135, 70}}));
    QTest::mouseMove(slider, QPoint(77, 9));  // same pixel: no notice
    EXPECT_TRUE(parent.Take().empty());
    QTest::mouseMove(slider, QPoint(400, 6));  // clamped to the far end
    EXPECT_EQ(slider->GetPos(), 100);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(400, 6));
    EXPECT_EQ(parent.Take(),
              (std::vector<RecordedNotice>{{WM_SLIDER_MOVING, 1135, 100}, Moved(100)}));
}

// The press at 85 is off the thumb, so the thumb centres on it at 85 - 5 = 80. That jump already
// counts as MOVING; the release only adds MOVED.
TEST_F(SliderFixture, PressAwayFromTheThumbJumpsThere) {
    slider->SetPos(0);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(85, 6));
    EXPECT_EQ(slider->GetPos(), 80);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(85, 6));
    EXPECT_EQ(parent.Take(),
              (std::vector<RecordedNotice>{{WM_SLIDER_MOVING, 1135, 80}, Moved(80)}));
}

TEST_F(SliderFixture, VerticalSliderUsesHeightAndTopMargin) {
    // Upright images: 110 high less a thumb of 10 again leaves 100 pixels, now measured along y
    // from the top, so y = 55 gives position 50.
    slider->SetChannelImages(Solid(12, 110, qRgb(0, 0, 200)), QImage(), false, 0, 0, 0);
    slider->SetThumbImages(Solid(12, 10, qRgb(250, 250, 0)), QImage(), false, 0, 0, 0);
    slider->SetVertical(true);
    slider->SetPos(0);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(6, 55));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(6, 55));
    EXPECT_EQ(slider->GetPos(), 50);
    QTest::keyClick(slider, Qt::Key_Down);
    EXPECT_EQ(slider->GetPos(), 51);
}

TEST_F(SliderFixture, PaintShowsActivePartThumbAndHidesThemWhenDisabled) {
    // The focus rectangle is turned off so that it cannot affect the sampled pixels.
    slider->DrawFocusRect(false);
    slider->SetPos(50);
    QImage shot = slider->grab().toImage();
    EXPECT_EQ(shot.pixel(20, 6), qRgb(0, 200, 0));    // active part before the thumb
    EXPECT_EQ(shot.pixel(55, 6), qRgb(250, 250, 0));  // the thumb, centred on 55
    EXPECT_EQ(shot.pixel(90, 6), qRgb(0, 0, 200));    // channel after it
    slider->Enable(false);
    shot = slider->grab().toImage();
    EXPECT_EQ(shot.pixel(20, 6), qRgb(0, 0, 200));
    EXPECT_EQ(shot.pixel(55, 6), qRgb(0, 0, 200));
}

TEST(SliderMask, AutomaticColourTakesThePixelAtXY) {
    // One odd pixel at (2, 1) in a field of magenta: naming (0, 0) clears the field and keeps that
    // pixel, naming (2, 1) does the opposite.
    QImage img = Solid(4, 3, qRgb(255, 0, 255));
    img.setPixel(2, 1, qRgb(10, 20, 30));
    const QImage byCorner = CBitmapSlider::PrepareMask(img, utrix::kColorAuto, 0, 0);
    EXPECT_EQ(qAlpha(byCorner.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(byCorner.pixel(3, 2)), 0);
    EXPECT_EQ(byCorner.pixel(2, 1), qRgb(10, 20, 30));
    const QImage byPixel = CBitmapSlider::PrepareMask(img, utrix::kColorAuto, 2, 1);
    EXPECT_EQ(qAlpha(byPixel.pixel(2, 1)), 0);
    EXPECT_EQ(qAlpha(byPixel.pixel(0, 0)), 255);
    // A given COLORREF is blue-green-red.
    const QImage byColour = CBitmapSlider::PrepareMask(img, utrix::Rgb(10, 20, 30), 0, 0);
    EXPECT_EQ(qAlpha(byColour.pixel(2, 1)), 0);
    // A pixel outside the bitmap names no colour: nothing becomes clear.
    const QImage outside = CBitmapSlider::PrepareMask(img, utrix::kColorAuto, 9, 9);
    EXPECT_EQ(qAlpha(outside.pixel(0, 0)), 255);
}

TEST(SliderResources, MissingBitmapFailsAndIdZeroClears) {
    CBitmapSlider s;
    EXPECT_FALSE(s.SetBitmapChannel(9999));
    EXPECT_TRUE(s.SetBitmapChannel(0));
    EXPECT_FALSE(s.SetBitmapThumb(9999));
    // A missing active bitmap drops the channel too.
    EXPECT_TRUE(s.SetBitmapChannel(462, 463));
    EXPECT_FALSE(s.SetBitmapChannel(462, 9999));
    // The failed call above must leave no channel, so the pixel at (20, 6), well away from a thumb
    // near the middle, must differ from bitmap 462.
    s.SetPos(50);
    s.DrawFocusRect(false);
    const QImage shot = s.grab().toImage();
    EXPECT_NE(shot.pixel(20, 6), utrix::LoadBitmapResource(462).pixel(20, 6));
}

}  // namespace
