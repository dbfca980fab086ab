/*
 * Tests a renderer that copies YUY2 pictures onto its own surface, blends a caption into it and
 * paints the result through QPainter. The tests call Init first, then Draw or DrawBands, and then
 * read either the surface bytes or the painted RGB pixels. Several reach the same picture by two
 * routes, such as changed bands against a full draw, and demand equal results. The last test runs
 * draws on a second thread and counts the events and paints that arrive on the GUI thread, so it
 * needs a QApplication.
 */
#include "livewnd/picture/CDDrawRenderer.h"

#include "platform/repaint_batch.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace livewnd {
namespace {

// A YUY2 picture whose even rows are dark and odd rows bright (combing),
// with a distinct last row so flips can be seen.
std::vector<uint8_t> CombedPicture(int w, int h) {
    // YUY2 takes two bytes per pixel: luma at even offsets, chroma at odd ones. Chroma stays at
    // the neutral 128, so the rows differ in brightness alone.
    std::vector<uint8_t> p(static_cast<size_t>(w * 2 * h));
    for (int r = 0; r < h; ++r) {
        const uint8_t y = r == h - 1 ? 16 : (r % 2 == 0 ? 60 : 200);
        for (int i = 0; i < w * 2; i += 2) {
            p[static_cast<size_t>(r * w * 2 + i)] = y;
            p[static_cast<size_t>(r * w * 2 + i + 1)] = 128;
        }
    }
    return p;
}

// The pitch must be the one SurfaceCopy reports, not twice the width, or each further row is read
// from a wrong place.
uint8_t SurfaceLuma(const std::vector<uint8_t>& s, int pitch, int x, int y) {
    return s[static_cast<size_t>(y * pitch + 2 * x)];
}

TEST(Renderer, InitRefusesWhatCannotBeShown) {
    CDDrawRenderer r;
    EXPECT_EQ(r.Init(nullptr, 0, 0, 0, 240, 352, 240, false), -1);
    EXPECT_EQ(r.Init(nullptr, 0, 0, 351, 240, 352, 240, false), -1);
    EXPECT_EQ(r.Init(nullptr, 0, 0, 1920, 1080, 352, 240, false), -1);
    // The forced failure lasts for one Init only: the same arguments succeed a few lines below.
    r.FailNextInit();
    EXPECT_EQ(r.Init(nullptr, 0, 0, 352, 240, 352, 240, false), -1);
    EXPECT_FALSE(r.IsReady());
    r.Draw(nullptr, QString());  // not ready: nothing happens
    EXPECT_EQ(r.Init(nullptr, 0, 0, 352, 240, 352, 240, false), 0);
    EXPECT_TRUE(r.IsReady());
}

TEST(Renderer, DeinterlacesOnlyFullHeightPicturesWhenAsked) {
    struct Case {
        int w, h;
        bool flag;
        bool averaged;
    };
    // Height decides, not width: 480 and 576 rows are averaged when the flag is set, while 704x288
    // is left alone even with it.
    const Case cases[] = {
        {352, 240, true, false}, {704, 480, true, true},  {704, 480, false, false},
        {704, 576, true, true},  {704, 288, true, false},
    };
    for (const Case& c : cases) {
        CDDrawRenderer r;
        ASSERT_EQ(r.Init(nullptr, 0, 0, c.w, c.h, c.w, c.h, false), 0);
        // The flag is set after Init and before Draw, which is when it has to be in place to
        // affect the picture.
        r.m_bDeinterlace = c.flag;
        const auto pic = CombedPicture(c.w, c.h);
        r.Draw(pic.data(), QString());
        int pitch = 0;
        const auto s = r.SurfaceCopy(&pitch);
        EXPECT_NE(pitch, c.w * 2) << "the surface has its own pitch";
        // Row 101 is odd and far from the caption.
        EXPECT_EQ(SurfaceLuma(s, pitch, c.w - 1, 101), c.averaged ? 60 : 200)
            << c.w << "x" << c.h << " flag " << c.flag;
        // Even rows are kept as they are. Row 101 lies between rows 100 and 102, both 60, so
        // averaging turns its 200 into 60; had row 100 been averaged instead, it would read 200.
        EXPECT_EQ(SurfaceLuma(s, pitch, c.w - 1, 100), 60);
    }
}

TEST(Renderer, FlipShowsTheLastRowOnTopWithTheCaptionUpright) {
    CDDrawRenderer r;
    ASSERT_EQ(r.Init(nullptr, 0, 0, 352, 240, 352, 240, true), 0);
    const auto pic = CombedPicture(352, 240);
    r.Draw(pic.data(), QStringLiteral("CAM"));
    int pitch = 0;
    const auto s = r.SurfaceCopy(&pitch);
    EXPECT_EQ(SurfaceLuma(s, pitch, 300, 0), 16) << "last picture row at the top";
    // Picture row 0, with luma 60, ends up at the bottom.
    EXPECT_EQ(SurfaceLuma(s, pitch, 300, 239), 60);
    // The caption stays in the top-left corner: cyan luma appears there.
    bool captionTop = false;
    // The picture holds only the lumas 16, 60 and 200, so a 178 can come from nothing but the
    // caption. A caption flipped along with the picture would miss this corner.
    for (int y = 3; y < 23 && !captionTop; ++y) {
        for (int x = 5; x < 60; ++x) {
            captionTop = captionTop || SurfaceLuma(s, pitch, x, y) == 178;
        }
    }
    EXPECT_TRUE(captionTop);
}

TEST(Renderer, CaptionRendersOnceAndEmptyCaptionBlendsNothing) {
    CCaptionOverlay o;
    // The last argument picks the font: 1042 gives 굴림 here, and 0x409 gives Verdana below.
    o.Init(5, 3, 352, 240, 18, 0xFFFF00, 0x0A000A, 0xFF00FF, 1042);
    EXPECT_EQ(o.BitmapWidth(), 200);
    EXPECT_EQ(o.BitmapHeight(), 20);
    EXPECT_EQ(o.FontFace(), QStringLiteral("굴림"));
    EXPECT_TRUE(o.SetText(false, QStringLiteral("카메라 1")));
    EXPECT_FALSE(o.SetText(false, QStringLiteral("카메라 1")));
    EXPECT_TRUE(o.SetText(true, QStringLiteral("카메라 1"))) << "size flag changed";
    // Three SetText calls but two renders: the call that repeats both text and flag returns false
    // and keeps the bitmap.
    EXPECT_EQ(o.RenderCount(), 2);

    CCaptionOverlay empty;
    empty.Init(5, 3, 352, 240, 18, 0xFFFF00, 0x0A000A, 0xFF00FF, 0x409);
    EXPECT_EQ(empty.FontFace(), QStringLiteral("Verdana"));
    empty.SetText(false, QString());
    // The even fill of 0x33 makes a stray write anywhere on the surface visible.
    std::vector<uint8_t> surface(352 * 2 * 240, 0x33);
    empty.Blend(surface.data(), 352 * 2, 352, 240);
    for (uint8_t b : surface) {
        ASSERT_EQ(b, 0x33);
    }
}

// The two Init calls differ only in picture size, so the doubling follows from that alone.
TEST(Renderer, CaptionOfAWidePictureIsTwiceAsLarge) {
    CCaptionOverlay small;
    small.Init(5, 3, 352, 240, 18, 0xFFFF00, 0x0A000A, 0xFF00FF, 0x409);
    CCaptionOverlay large;
    large.Init(5, 3, 704, 480, 18, 0xFFFF00, 0x0A000A, 0xFF00FF, 0x409);
    EXPECT_EQ(large.BitmapWidth(), 2 * small.BitmapWidth());
    EXPECT_EQ(large.BitmapHeight(), 2 * small.BitmapHeight());
    EXPECT_EQ(large.FontHeight(), 2 * small.FontHeight());
}

QImage Painted(const CDDrawRenderer& r, int w, int h) {
    QImage window(w, h, QImage::Format_RGB32);
    // Red marks whatever Paint leaves untouched, so two results are equal only if they also cover
    // the same area.
    window.fill(Qt::red);
    QPainter p(&window);
    r.Paint(p);
    // The painter is ended here because it would otherwise be destroyed only after the return
    // value has been made from the image it draws on.
    p.end();
    return window;
}

// Drawing only the changed bands leaves the surface and the painted picture
// exactly as a full draw into a fresh renderer makes them: plain, flipped,
// deinterlaced, scaled down into a smaller view, across a caption change and
// a cleared picture.
TEST(Renderer, ChangedBandsGiveWhatAFullDrawGives) {
    struct Case {
        int w, h, viewW, viewH;
        bool flip, deinterlace;
    };
    const Case cases[] = {{352, 240, 352, 240, false, false},
                          {352, 240, 352, 240, true, false},
                          {704, 480, 352, 240, false, true},
                          {704, 576, 704, 576, true, true},
                          {704, 240, 500, 300, false, false}};
    // A fixed seed gives the same pictures and bands on every run, so a failing step can be
    // repeated.
    std::mt19937 rng(2106);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::vector<uint8_t> pic(static_cast<size_t>(c.w * 2 * c.h));
        for (uint8_t& b : pic) {
            b = static_cast<uint8_t>(rng());
        }
        CDDrawRenderer kept;
        ASSERT_EQ(kept.Init(nullptr, 0, 0, c.w, c.h, c.viewW, c.viewH, c.flip), 0);
        kept.m_bDeinterlace = c.deinterlace;
        kept.Draw(pic.data(), QStringLiteral("CAM 1"));
        // Rounds up so that a partial band at the bottom would count too. The heights used give
        // 15, 30 and 36 bands, which fit the 64-bit mask.
        const int bands = (c.h + 15) / 16;
        for (int step = 0; step < 8; ++step) {
            uint64_t changed = 0;
            for (int n = 0; n < 3; ++n) {
                const int band = static_cast<int>(rng() % static_cast<unsigned>(bands));
                // Bit n stands for rows n * 16 to n * 16 + 15, so band 2 is rows 32 to 47. The
                // 64-bit one is needed because bands go up to 35, and shifting a 32-bit value that
                // far is undefined. The same band may be drawn twice; its bit is then simply set
                // again.
                changed |= uint64_t{1} << band;
                const int first = band * 16;
                const int last = std::min(c.h, first + 16);
                for (size_t i = static_cast<size_t>(first * c.w * 2);
                     i < static_cast<size_t>(last * c.w * 2); ++i) {
                    // Only bytes inside marked bands change. That is the contract of DrawBands:
                    // rows outside the mask must equal those of the picture drawn before.
                    pic[i] = static_cast<uint8_t>(rng());
                }
            }
            // The caption changes at step 4 without any band being marked for it, so the renderer
            // has to notice this itself and restore the picture under the old text.
            const QString caption = step < 4 ? QStringLiteral("CAM 1") : QStringLiteral("DOOR");
            if (step == 6) {
                // Clearing wipes the surface, yet the next call still marks at most three bands.
                // DrawBands must then bring back the whole picture, as the surface no longer holds
                // the other rows.
                kept.Draw(nullptr, caption);
            }
            kept.DrawBands(pic.data(), caption, changed);
            // A new renderer for each step has no earlier picture or caption to reuse, which makes
            // its full draw the reference.
            CDDrawRenderer fresh;
            ASSERT_EQ(fresh.Init(nullptr, 0, 0, c.w, c.h, c.viewW, c.viewH, c.flip), 0);
            fresh.m_bDeinterlace = c.deinterlace;
            fresh.Draw(pic.data(), caption);
            int pitchA = 0;
            int pitchB = 0;
            ASSERT_EQ(kept.SurfaceCopy(&pitchA), fresh.SurfaceCopy(&pitchB)) << "step " << step;
            ASSERT_EQ(Painted(kept, c.viewW, c.viewH), Painted(fresh, c.viewW, c.viewH))
                << "step " << step;
        }
    }
}

// A view well below the picture's size leaves out rows and pixels, one a
// little narrower a few columns; what it shows is still the whole surface's
// picture, sampled at the nearest pixel.
// (No caption: its size follows the view.)
TEST(Renderer, ASmallViewShowsTheNearestPixelsOfTheWholePicture) {
    struct Case {
        int w, h, viewW, viewH;
        bool flip, deinterlace;
    };
    const Case cases[] = {{704, 480, 352, 240, false, true},  {704, 480, 352, 240, true, false},
                          {704, 576, 236, 196, false, true},  {352, 240, 120, 100, false, false},
                          {352, 240, 352, 240, false, false}, {704, 480, 704, 480, false, true}};
    std::mt19937 rng(4101);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " +
                     std::to_string(c.viewW) + "x" + std::to_string(c.viewH));
        std::vector<uint8_t> pic = CombedPicture(c.w, c.h);
        // Rows of the combed picture are uniform, so a wrong column would go unseen. Changing
        // every seventh byte makes neighbours differ, and as 7 is odd it reaches both luma and
        // chroma.
        for (size_t i = 0; i < pic.size(); i += 7) {
            pic[i] = static_cast<uint8_t>(rng());
        }
        // This view is 4 pixels larger each way because the border makes the destination smaller
        // than the view; a view of the picture's exact size would already be scaled down and could
        // not serve as the reference.
        CDDrawRenderer whole;
        ASSERT_EQ(whole.Init(nullptr, 0, 0, c.w, c.h, c.w + 4, c.h + 4, c.flip), 0);
        whole.m_bDeinterlace = c.deinterlace;
        whole.Draw(pic.data(), QString());
        const QImage full = whole.PresentedImage();
        CDDrawRenderer small;
        ASSERT_EQ(small.Init(nullptr, 0, 0, c.w, c.h, c.viewW, c.viewH, c.flip), 0);
        small.m_bDeinterlace = c.deinterlace;
        small.Draw(pic.data(), QString());
        const QImage shown = Painted(small, c.viewW, c.viewH);
        const ViewRect d = small.Destination();
        // The right and bottom edges are exclusive, so plain differences give the size.
        const int dw = d.right - d.left;
        const int dh = d.bottom - d.top;
        for (int y = 0; y < dh; ++y) {
            for (int x = 0; x < dw; ++x) {
                // Screen pixels are offset by the destination's corner, while the full image is
                // indexed in picture coordinates. Columns and rows are mapped separately, each
                // from destination size to picture size.
                ASSERT_EQ(shown.pixel(d.left + x, d.top + y),
                          full.pixel(NearestSource(x, dw, c.w), NearestSource(y, dh, c.h)))
                    << "at " << x << ", " << y;
            }
        }
    }
}

// The caption's writes, worked out once, are the blend's own.
TEST(Renderer, CachedCaptionBlendEqualsTheBlend) {
    for (int w : {352, 704}) {
        const int h = w == 352 ? 240 : 480;
        CCaptionOverlay o;
        o.Init(5, 3, w, h, 18, 0xFFFF00, 0x0A000A, 0xFF00FF, 0x409);
        for (const QString& text : {QStringLiteral("CAM 12"), QStringLiteral("W")}) {
            o.SetText(w > 400, text);
            // Six spare bytes per row make the pitch differ from the row length, 710 against 704
            // for the narrow case, so code that mixes up the two writes to different places.
            const int pitch = w * 2 + 6;
            std::vector<uint8_t> a(static_cast<size_t>(pitch * h), 0x33);
            std::vector<uint8_t> b = a;
            o.Blend(a.data(), pitch, w, h);
            // The last three values are the bytes of the 0xFF00FF given to Init, so both routes
            // work with the same colour.
            const CaptionBitmap bitmap{
                o.Pixels().data(), o.BitmapWidth(), o.BitmapHeight(), 0xFF, 0x00, 0xFF};
            BlendCaption(bitmap, b.data(), pitch, w, h, 5, 3);
            ASSERT_EQ(a, b) << w << " " << text.toStdString();
            // Without this check, two blends that write nothing would also count as equal.
            EXPECT_NE(a, std::vector<uint8_t>(a.size(), 0x33));
        }
    }
}

TEST(Renderer, NullPictureClearsAndPaintFillsTheDestination) {
    CDDrawRenderer r;
    ASSERT_EQ(r.Init(nullptr, 0, 0, 352, 240, 352, 240, false), 0);
    const auto pic = CombedPicture(352, 240);
    r.Draw(pic.data(), QString());
    r.Draw(nullptr, QString());
    int pitch = 0;
    const auto s = r.SurfaceCopy(&pitch);
    // A step of 37 visits even and odd rows alike.
    for (int y = 0; y < 240; y += 37) {
        EXPECT_EQ(SurfaceLuma(s, pitch, 200, y), 0);
    }
    // The picture is drawn again so that Paint has something other than the cleared surface to
    // show.
    r.Draw(pic.data(), QString());
    QImage window(352, 240, QImage::Format_RGB32);
    window.fill(Qt::red);
    {
        // The inner block ends the painter before the window's pixels are read.
        QPainter p(&window);
        r.Paint(p);
    }
    EXPECT_EQ(window.pixel(0, 0), qRgb(255, 0, 0)) << "the border is left to the tile";
    // Column 350 is still red and 349 is painted: in a 352-wide view the destination ends two
    // columns before the view does.
    EXPECT_EQ(window.pixel(350, 120), qRgb(255, 0, 0));
    EXPECT_NE(window.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_NE(window.pixel(349, 237), qRgb(255, 0, 0));
    // A new view size moves the destination without another Init: 704 - 2 = 702.
    r.SetViewSize(704, 480);
    EXPECT_EQ(r.Destination().right, 702);
}

// Before its first picture, and after a clear, a renderer shows black:
// never the window's old contents, never the green of a zeroed surface.
TEST(Renderer, BlackUntilAPictureAndAfterAClear) {
    CDDrawRenderer r;
    ASSERT_EQ(r.Init(nullptr, 0, 0, 352, 240, 352, 240, false), 0);
    QImage window(352, 240, QImage::Format_RGB32);
    window.fill(Qt::red);
    {
        QPainter p(&window);
        r.Paint(p);
    }
    EXPECT_EQ(window.pixel(0, 0), qRgb(255, 0, 0)) << "the border is left to the tile";
    for (const QPoint at : {QPoint(1, 1), QPoint(176, 120), QPoint(349, 237)}) {
        EXPECT_EQ(window.pixel(at), qRgb(0, 0, 0)) << at.x() << "," << at.y();
    }
    // The presented image has to be black as well, without a Draw having filled it.
    EXPECT_EQ(r.PresentedImage().pixel(176, 120), qRgb(0, 0, 0));

    const auto pic = CombedPicture(352, 240);
    // A real picture goes first, so the black that follows can come only from the clear and not
    // from the initial state.
    r.Draw(pic.data(), QString());
    r.Draw(nullptr, QString());
    EXPECT_EQ(r.PresentedImage().pixel(176, 120), qRgb(0, 0, 0));
    window.fill(Qt::red);
    {
        QPainter p(&window);
        r.Paint(p);
    }
    EXPECT_EQ(window.pixel(176, 120), qRgb(0, 0, 0));
}

// A tile window that counts its paints.
class CountingWindow : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    // Qt calls this on the GUI thread, where the test also reads the count, so a plain int is
    // enough.
    void paintEvent(QPaintEvent* /*e*/) override { ++paints; }
};

// Counts the queued calls that reach the application object and the tiles.
class MetaCallCounter : public QObject {
public:
    // The tile pointers are only compared with event receivers, never followed or owned.
    explicit MetaCallCounter(std::vector<QObject*> tiles) : m_tiles(std::move(tiles)) {}
    int toApp = 0;
    int toTiles = 0;

protected:
    // Installed on the application object, the filter sees events for every object of the GUI
    // thread, which is how one counter can tell the application from the tiles. Returning false
    // lets each event go on to its receiver; otherwise the repaints being counted would not
    // happen.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MetaCall) {
            if (watched == QCoreApplication::instance()) {
                ++toApp;
            } else if (std::find(m_tiles.begin(), m_tiles.end(), watched) != m_tiles.end()) {
                ++toTiles;
            }
        }
        return false;
    }

private:
    std::vector<QObject*> m_tiles;
};

// Spins the event loop until `done` or a generous deadline.
template <typename Done>
bool SpinUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Returning false lets the caller's ASSERT fail instead of hanging the run.
            return false;
        }
        // Must run on the GUI thread, since this is what delivers the queued calls and paints that
        // `done` waits for.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Pictures drawn on the pump's thread within one step of it (a batch) reach
// the GUI thread as one event when the step ends, which repaints each tile
// once; a picture drawn outside a step asks for its repaint at once.
TEST(Renderer, PicturesShownInOneStepAreRepaintedTogetherAfterIt) {
    // Declared before the tiles so that it is destroyed after them. Each tile then leaves its
    // parent when its unique_ptr deletes it; in the other order the parent would delete the tiles
    // first. The renderers come last and so go before the windows they were given.
    QWidget screen;
    screen.resize(3 * 120, 100);
    std::vector<std::unique_ptr<CountingWindow>> tiles;
    std::vector<std::unique_ptr<CDDrawRenderer>> renderers;
    for (int i = 0; i < 3; ++i) {
        tiles.push_back(std::make_unique<CountingWindow>(&screen));
        tiles.back()->setGeometry(i * 120, 0, 120, 100);
        renderers.push_back(std::make_unique<CDDrawRenderer>());
        ASSERT_EQ(renderers.back()->Init(tiles.back().get(), 0, 0, 352, 240, 120, 100, false), 0);
    }
    screen.show();
    // Showing the window causes paints of its own. They have to be over before the counts are
    // taken, or they would pass for repaints from the draws.
    ASSERT_TRUE(SpinUntil([&] {
        return std::all_of(tiles.begin(), tiles.end(), [](const auto& t) { return t->paints > 0; });
    }));
    QApplication::processEvents();
    const auto paints = [&] {
        std::vector<int> n;
        for (const auto& t : tiles) {
            n.push_back(t->paints);
        }
        return n;
    };
    const std::vector<int> before = paints();
    MetaCallCounter counter({tiles[0].get(), tiles[1].get(), tiles[2].get()});
    qApp->installEventFilter(&counter);

    const auto picture = CombedPicture(352, 240);
    std::mutex lock;
    std::condition_variable changed;
    bool drawn = false;
    bool release = false;
    std::thread pump([&] {
        {
            // The batch lives until the end of this block, so everything inside is one step. Tile
            // 0 is drawn twice to show that repeated pictures add no event.
            const platform::RepaintBatch step;
            for (int i : {0, 1, 2, 0}) {
                renderers[static_cast<size_t>(i)]->Draw(picture.data(), QString());
            }
            // Declared after the batch, the lock is released before the batch ends, so the repaint
            // event is sent without the mutex held.
            std::unique_lock l(lock);
            drawn = true;
            changed.notify_all();
            // The wait keeps the step open while the main thread checks that nothing has arrived.
            // The predicate covers spurious wakeups and a release that was set before the wait
            // began.
            changed.wait(l, [&] { return release; });
        }
    });
    {
        std::unique_lock l(lock);
        changed.wait(l, [&] { return drawn; });
    }
    // While the step is open nothing has been sent.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(counter.toApp, 0);
    EXPECT_EQ(counter.toTiles, 0);
    {
        std::lock_guard l(lock);
        release = true;
        changed.notify_all();
    }
    // After the join the step has certainly ended. The GUI thread is blocked here, so ending a
    // step must not wait for it to handle the event.
    pump.join();
    // Then one event for the whole step, which repaints every tile.
    ASSERT_TRUE(SpinUntil([&] {
        // Each tile must have been painted since the snapshot; one repainted tile is not enough.
        const std::vector<int> now = paints();
        for (size_t i = 0; i < now.size(); ++i) {
            if (now[i] == before[i]) {
                return false;
            }
        }
        return counter.toApp > 0;
    }));
    // Four draws on three tiles come to a single call on the application object, and none goes to
    // a tile directly.
    EXPECT_EQ(counter.toApp, 1);
    EXPECT_EQ(counter.toTiles, 0);

    // Outside a step: at once, to the window itself.
    const std::vector<int> again = paints();
    // No batch exists on this thread, so the draw sends its own call to tile 1. Joining at once is
    // fine, as the call waits in the GUI thread's queue until SpinUntil runs it.
    std::thread([&] { renderers[1]->Draw(picture.data(), QString()); }).join();
    ASSERT_TRUE(SpinUntil([&] { return counter.toTiles == 1 && tiles[1]->paints > again[1]; }));
    // Still the one event from the step: the single draw did not go through the application
    // object.
    EXPECT_EQ(counter.toApp, 1);
    qApp->removeEventFilter(&counter);
}

}  // namespace
}  // namespace livewnd
