/*
 * Checks a pane that shows picture files, animates a connection attempt, reports clicks and draws
 * a selection frame and a caption. The fixture writes solid-coloured files to a temporary folder,
 * so one pixel is enough to tell which picture is shown. Two hand-driven timers replace the pane's
 * own, one for the animation and one for the return to the default picture, and they advance only
 * when a test calls Tick. SetConnectStatus chooses between them: 1 starts the animation, 4 stops
 * it on the failure picture, and 0 hides the pane and starts the other timer.
 */
#include "uictrl/CImageView.h"

#include "NoticeSink.h"
#include "platform/settings.h"
#include "support/manual_tick_timer.h"

#include <gtest/gtest.h>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// PNG is lossless, so exact colours survive even in the files named .jpg, where JPEG compression
// could shift them. A failed ASSERT_TRUE leaves only this helper; the caller carries on.
void WriteSolid(const QString& path, QColor color, QSize size = QSize(64, 48)) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(path, "PNG"));  // the reader goes by content, not by name
}

class ImageViewFixture : public ::testing::Test {
protected:
    // This is not done in a constructor because ASSERT_TRUE returns from the function it stands
    // in, which a constructor does not allow.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The slash at the end matters, since file names are simply appended to this string.
        folder = dir.path() + "/";
        for (int i = 1; i <= 4; ++i) {
            // The red value is ten times the frame number, so a painted red of 30 means frame 3.
            WriteSolid(folder + QString("kvx_connect_%1.jpg").arg(i), QColor(10 * i, 0, 0));
        }
        WriteSolid(folder + "kvx_notconnect.jpg", Qt::gray);
        WriteSolid(folder + "logo.png", Qt::blue);
        profile = std::make_unique<platform::Settings>(dir.path() + "/profile.ini");
        profile->SetColorSelect(0x00FF00);  // green frame
        sink.resize(800, 600);
        view = new CImageView(folder, folder + "logo.png", &sink, profile.get());
        view->SetTimers(&defaultTimer, &animationTimer);
        view->SetShowRect(10, 10, 352, 240);
        view->show();
    }
    // The timers outlive the pane, which the sink owns.
    platform::ManualTickTimer defaultTimer;
    platform::ManualTickTimer animationTimer;
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<platform::Settings> profile;
    // Must stay below the timers and the profile. Members are destroyed in reverse order, so the
    // sink goes first and deletes the pane while everything the pane was given still exists.
    NoticeSink sink;
    CImageView* view = nullptr;
};

TEST_F(ImageViewFixture, ClickNoticesOncePerSelection) {
    // The pane identifies itself by its address in wParam; the last field is 0 for a left click
    // and 1 for a context menu.
    const auto self = reinterpret_cast<platform::WPARAM>(view);
    QTest::mouseClick(view, Qt::LeftButton);
    EXPECT_EQ(sink.Take(), (std::vector<RecordedNotice>{{WM_IMAGEVIEW_CLICK, self, 0}}));
    EXPECT_TRUE(view->IsSelected());
    QTest::mouseClick(view, Qt::LeftButton);
    EXPECT_TRUE(sink.Take().empty());
    // Two rounds, because unlike the left click the context menu sends its notice even when the
    // pane is already selected.
    for (int i = 0; i < 2; ++i) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                               view->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(view, &menu);
        EXPECT_EQ(sink.Take(), (std::vector<RecordedNotice>{{WM_IMAGEVIEW_CLICK, self, 1}}));
    }
    // Clearing the selection makes the next left click count as a new one.
    view->NotSelectImage();
    QTest::mouseClick(view, Qt::LeftButton);
    EXPECT_EQ(sink.Take().size(), 1u);
}

TEST_F(ImageViewFixture, ConnectionAnimationFramesWithAFakeTimer) {
    view->SetCHConnecting("CH01");
    // Frame 1 is loaded at once, without a tick, so the first tick below already leads to frame 2.
    view->SetConnectStatus(1);
    EXPECT_TRUE(view->LastLoadedPath().endsWith("kvx_connect_1.jpg"));
    ASSERT_TRUE(animationTimer.IsRunning());
    EXPECT_EQ(animationTimer.PeriodMs(), 1000u);
    EXPECT_EQ(view->CaptionPart2(), "연결중...");
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(animationTimer.Tick());
        frames.push_back(view->AnimationFrame());
        EXPECT_TRUE(
            view->LastLoadedPath().endsWith(QString("kvx_connect_%1.jpg").arg(frames.back())));
        // The path shows only what was loaded; this pixel shows that the frame was painted too.
        EXPECT_EQ(qRed(view->grab().toImage().pixel(100, 20)), 10 * frames.back());
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 1, 2}));
    view->SetConnectStatus(2);
    EXPECT_EQ(view->CaptionPart2(), "DNS 확인중");
    view->SetConnectStatus(3);
    EXPECT_EQ(view->CaptionPart2(), "사용자 확인중");
    view->SetConnectStatus(4);
    EXPECT_FALSE(animationTimer.IsRunning());
    // Tick returns false on a stopped timer, so no further frame can be loaded.
    EXPECT_FALSE(animationTimer.Tick());
    EXPECT_TRUE(view->LastLoadedPath().endsWith("kvx_notconnect.jpg"));
    EXPECT_EQ(view->CaptionPart2(), "연결 실패.");
    // Status 0 ends the attempt: the caption is cleared, the pane hidden, and the default picture
    // loaded only when the other timer ticks.
    view->SetConnectStatus(0);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(view->CaptionPart1().isEmpty());
    ASSERT_TRUE(defaultTimer.IsRunning());
    EXPECT_EQ(defaultTimer.PeriodMs(), 1u);
    // Tick returns how many of the requested ticks ran: the first stops the timer, so the other
    // four do not.
    EXPECT_EQ(defaultTimer.Tick(5), 1);  // the default picture timer stops itself
    EXPECT_TRUE(view->LastLoadedPath().endsWith("logo.png"));
    EXPECT_TRUE(view->HasPicture());
}

TEST_F(ImageViewFixture, MissingFileReportedOnceWithoutABox) {
    QFile::remove(folder + "kvx_connect_3.jpg");
    QSignalSpy spy(view, &CImageView::PictureLoadFailed);
    // The counter is static and other tests may have raised it, so only the difference is
    // compared.
    const int before = CImageView::ReportedLoadErrors();
    view->SetConnectStatus(1);
    // After k ticks the frame is 1 + k mod 4, so ticks 2, 6 and 10 land on the missing file. The
    // failure must be reported on the first of them only.
    EXPECT_EQ(animationTimer.Tick(12), 12);  // frame 3 comes round three times
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(CImageView::ReportedLoadErrors(), before + 1);
    // The pane simply has no picture for that frame.
    animationTimer.Tick(2);
    // 14 ticks in all, and 14 mod 4 = 2 gives frame 3 again.
    EXPECT_EQ(view->AnimationFrame(), 3);
    EXPECT_FALSE(view->HasPicture());
}

TEST_F(ImageViewFixture, PanesShowingOneFileShareOnePictureAndSeeItChange) {
    // As the viewer's idle cells all show the logo.
    std::vector<std::unique_ptr<CImageView>> panes;
    for (int i = 0; i < 3; ++i) {
        panes.push_back(
            std::make_unique<CImageView>(folder, folder + "logo.png", &sink, profile.get()));
        panes.back()->LoadImageA(folder + "logo.png");
        ASSERT_TRUE(panes.back()->HasPicture());
        EXPECT_EQ(panes.back()->Picture().pixel(0, 0), qRgb(0, 0, 255));
    }
    // Equal addresses mean that the pixels are shared, not merely alike. constBits is used because
    // bits would detach the image and give it a copy of its own.
    EXPECT_EQ(panes[0]->Picture().constBits(), panes[1]->Picture().constBits());
    EXPECT_EQ(panes[0]->Picture().constBits(), panes[2]->Picture().constBits());

    // The same path with other content is that content.
    WriteSolid(folder + "logo.png", Qt::yellow);
    // The path alone cannot decide whether a picture is reused: this pane must get the yellow
    // content, while pane 0, which did not reload, keeps its blue one.
    panes[1]->LoadImageA(folder + "logo.png");
    EXPECT_EQ(panes[1]->Picture().pixel(0, 0), qRgb(255, 255, 0));
    EXPECT_EQ(panes[0]->Picture().pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(ImageViewFixture, ScaledPictureWithSelectionFrameAndCaption) {
    QImage big(704, 480, QImage::Format_RGB32);
    big.fill(Qt::red);
    // The temporary painter ends with this statement, so the drawing is complete before the image
    // is saved.
    QPainter(&big).fillRect(352, 0, 352, 480, Qt::green);
    ASSERT_TRUE(big.save(folder + "big.png"));
    view->LoadImageA(folder + "big.png");
    EXPECT_EQ(view->PictureSize(), QSize(704, 480));
    QImage shot = view->grab().toImage();
    // The picture is halved to 352 by 240, so both outer columns are visible: red at x = 0 and
    // green at x = 351.
    EXPECT_EQ(shot.pixel(0, 120), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(351, 120), qRgb(0, 255, 0));
    view->SelectImage();
    shot = view->grab().toImage();
    // The frame is two pixels wide: (1, 1) still belongs to it, while (2, 120) below shows the
    // picture again.
    for (QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(350, 120), QPoint(100, 239)}) {
        EXPECT_EQ(shot.pixel(p), qRgb(0, 255, 0)) << p.x() << "," << p.y();
    }
    EXPECT_EQ(shot.pixel(2, 120), qRgb(255, 0, 0));
    view->SetCHConnecting("CH01");
    shot = view->grab().toImage();
    int blue = 0;
    int white = 0;
    for (int y = 190; y < 240; ++y) {
        for (int x = 0; x < 352; ++x) {
            const QRgb px = shot.pixel(x, y);
            // Picture and frame hold only red and green, so blue and white must come from the
            // caption. Pixels are counted with loose limits because fonts and smoothed edges vary
            // between systems.
            blue += qBlue(px) > 200 && qRed(px) < 80 && qGreen(px) < 80 ? 1 : 0;
            white += px == qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    // The caption: blue text on the default white, in the bottom band.
    EXPECT_GT(blue, 10);
    EXPECT_GT(white, 10);
}

TEST(CImageViewTest, EmptyPathAndEmptyDefaultPaintNothing) {
    QTemporaryDir dir;
    platform::Settings profile(dir.path() + "/p.ini");
    QWidget parent;
    platform::ManualTickTimer defaultTimer;
    platform::ManualTickTimer animationTimer;
    // Declared after its parent and so destroyed first; it leaves the parent's child list before
    // the parent would try to delete an object on the stack.
    CImageView view(QString(), QString(), &parent, &profile);
    view.SetTimers(&defaultTimer, &animationTimer);
    // No colour was stored in this profile, so the fallback applies: 0x00FFFF, which is yellow in
    // COLORREF order.
    EXPECT_EQ(view.SelectionColor(), 0x00FFFFu);
    view.LoadImageA(QString());
    EXPECT_TRUE(defaultTimer.IsRunning());
    // The single tick finds no default file to load and still stops the timer, so an empty path
    // does not keep it running.
    EXPECT_EQ(defaultTimer.Tick(3), 1);
    EXPECT_FALSE(view.HasPicture());
    EXPECT_FALSE(defaultTimer.IsRunning());
    EXPECT_EQ(animationTimer.StartCount(), 0);
    view.SetTimers(nullptr, nullptr);  // back to its own timers before these go
}

}  // namespace
