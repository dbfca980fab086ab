// The tile window: commands, clicks and zoom notices, borders and no-video
// texts as painted, settings, and live pictures from devsim through the pump.
#include "livewnd/devsim_process.h"
#include "livewnd/pipeline/LiveNotices.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "platform/periodic_timer.h"
#include "platform/settings.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Notice {
    unsigned message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
};

// The host window: records the notices its tiles post.
class HostWindow : public QWidget {
public:
    bool event(QEvent* e) override {
        if (platform::NoticeEvent* n = platform::AsNotice(e); n != nullptr) {
            // The lock is held just for the push, and notices of other kinds of event go on to
            // QWidget.
            std::lock_guard lock(m_lock);
            notices.push_back({n->Message(), n->WParam(), n->LParam()});
            return true;
        }
        return QWidget::event(e);
    }
    std::vector<Notice> Take() {
        // Delivers what the tiles have posted before the lock is taken. With the order reversed,
        // event() would try to lock the same mutex on this thread and hang. The exchange leaves
        // the list empty, so a test sees the notices since its last Take.
        QCoreApplication::processEvents();
        std::lock_guard lock(m_lock);
        return std::exchange(notices, {});
    }
    std::mutex m_lock;
    std::vector<Notice> notices;
};

// Gives each test its own folder, settings file, host window and one tile of 352 x 240 that is set
// up but not connected.
class TileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion leaves SetUp before the tile exists, and the test body is then not
        // run.
        ASSERT_TRUE(dir.isValid());
        iniPath = dir.filePath("kestrin.ini");
        host.resize(800, 600);
        tile = MakeTile();
    }

    // Further tiles made here share the host and the settings file with the first, and sit at the
    // same place until SetShowRect moves them.
    std::unique_ptr<CKVXLiveWnd> MakeTile() {
        auto t = std::make_unique<CKVXLiveWnd>(dir.path() + "/", &host, iniPath);
        t->CHPlaceIndex(0);
        // Base port 0: the stream goes to a port where nothing listens, never
        // to another test's devsim.
        t->CHInfo(0, 1, 3, "Gate", 0, 3, "Lobby", false, QString(), 0, 0x4001);
        // An expectation and not an assertion, because the ASSERT macros need a function that
        // returns void.
        EXPECT_TRUE(t->InitView(0, 0, 352, 240, 352, 240));
        // The last argument 0 leaves zoom by double click on; 1 turns it off.
        t->SetShowRect(10, 10, 352, 240, 0);
        return t;
    }

    // Showing the host and running the events first lets pending size changes settle before the
    // tile is painted into the image. RGB32 fills the alpha byte, so the tests mask pixels with
    // 0xFFFFFF.
    QImage Grab() {
        host.show();
        QCoreApplication::processEvents();
        return tile->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir dir;
    QString iniPath;
    HostWindow host;
    // Declared last and so destroyed first, while the host and the folder it was built with still
    // exist.
    std::unique_ptr<CKVXLiveWnd> tile;
};

// Looks for an exact match, edges of the area included, so it finds text by its fully covered
// pixels and not by blended edges. The area has to lie inside the image.
bool HasColour(const QImage& img, QRect area, QRgb colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

TEST_F(TileTest, ConnectIsRefusedWhileOpenAndCloseAllowsItAgain) {
    // Succeeds with no server there: the call opens the pipeline and does not wait for a
    // connection.
    EXPECT_TRUE(tile->CHConnect("127.0.0.1", 1, true, true, 5));
    EXPECT_TRUE(tile->Pipeline().IsOpen());
    // The refused call asks for live off, and m_bLive stays 1 below: a refusal leaves the running
    // connection's settings alone.
    EXPECT_FALSE(tile->CHConnect("127.0.0.1", 1, false, false, 6));
    EXPECT_EQ(tile->m_bLive, 1);
    EXPECT_TRUE(tile->CHClose());
    EXPECT_FALSE(tile->Pipeline().IsOpen());
    EXPECT_TRUE(tile->CHConnect("127.0.0.1", 1, true, false, 6));
    EXPECT_EQ(tile->m_bLive, 0);
    // No stream has arrived, so rate and bitrate are reported as -1, not as 0.
    EXPECT_EQ(tile->GetFrameRate(), -1);
    EXPECT_EQ(tile->GetBitrate(), -1);
    EXPECT_EQ(tile->GetResolution(), 2);
    EXPECT_EQ(tile->GetVideoMode(), 0);
    EXPECT_EQ(tile->GetCHName(), "Lobby");
}

TEST_F(TileTest, CommandTable) {
    EXPECT_TRUE(tile->CHConnect("127.0.0.1", 1, true, true, 5));
    // The state that commands can change: pause, frame state, open pipeline, key frames only, line
    // off and visibility. Comparing it whole also catches a side effect on a field the command has
    // nothing to do with.
    auto snapshot = [&] {
        return std::vector<int>{tile->m_bPause,      tile->m_nFrameState, tile->Pipeline().IsOpen(),
                                tile->m_bIFrameOnly, tile->m_bLineOff,    tile->isVisible()};
    };
    host.show();
    tile->show();
    // Selected and shown first, so that an unwanted reset of the border or a hidden tile would be
    // noticed.
    tile->SelectChannel();
    const auto before = snapshot();
    // These codes must leave the snapshot as it was, even with the other two arguments set.
    for (int code : {0, 11, 12, 13, 15, 16, 22, 255}) {
        tile->SetCHCmd(static_cast<std::uint8_t>(code), true, 3);
        EXPECT_EQ(snapshot(), before) << "code " << code;
    }
    // The commands come in pairs that switch a flag on and off: 2 and 1, 4 and 3, 14 and 5. The on
    // command runs first, so the off command has something to undo.
    tile->SetCHCmd(2, false, 0);
    EXPECT_EQ(tile->m_bIFrameOnly, 1);
    tile->SetCHCmd(1, false, 0);
    EXPECT_EQ(tile->m_bIFrameOnly, 0);
    tile->SetCHCmd(4, false, 0);
    EXPECT_EQ(tile->m_bLineOff, 1);
    tile->SetCHCmd(3, false, 0);
    EXPECT_EQ(tile->m_bLineOff, 0);
    tile->SetCHCmd(14, true, 0);
    EXPECT_EQ(tile->m_bPause, 1);
    tile->SetCHCmd(5, false, 0);
    EXPECT_EQ(tile->m_bPause, 0);
    // Play and step on a tile without a file: only the pause changes.
    tile->SetCHCmd(14, true, 0);
    tile->SetCHCmd(20, false, 0);
    EXPECT_EQ(tile->m_bPause, 0);
    tile->SetCHCmd(21, true, 0);
    EXPECT_EQ(tile->m_bPause, 1);
    EXPECT_EQ(tile->m_bStepMode, 0);
    for (int code : {18, 19}) {
        // Resumes before each code, so 18 and 19 both have to set the pause themselves and the
        // second does not pass on the first one's result.
        tile->SetCHCmd(5, false, 0);
        tile->SetCHCmd(static_cast<std::uint8_t>(code), false, 0);
        EXPECT_EQ(tile->m_bPause, 1) << code;
    }
    // Code 10 closes the pipeline and resets the frame state but leaves the tile in view; code 9
    // below closes, pauses and hides it.
    tile->SetCHCmd(10, false, 0);
    EXPECT_FALSE(tile->Pipeline().IsOpen());
    EXPECT_EQ(tile->m_nFrameState, 0);
    EXPECT_TRUE(tile->isVisible());
    // Opened again because code 10 closed it; otherwise the check after code 9 would hold without
    // the command doing anything.
    EXPECT_TRUE(tile->CHConnect("127.0.0.1", 1, true, true, 5));
    tile->SetCHCmd(9, false, 0);
    EXPECT_FALSE(tile->Pipeline().IsOpen());
    EXPECT_EQ(tile->m_bPause, 1);
    EXPECT_FALSE(tile->isVisible());
}

TEST_F(TileTest, ClicksSelectAndNotifyTheParent) {
    host.show();
    tile->show();
    // Press and release together must yield a single notice. Its wParam is the tile's address, by
    // which the host tells its tiles apart, and lParam is 0 for the left button and 1 for the
    // context menu.
    QTest::mouseClick(tile.get(), Qt::LeftButton, {}, QPoint(50, 50));
    auto n = host.Take();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].message, WM_LIVE_CLICK);
    EXPECT_EQ(n[0].wParam, reinterpret_cast<platform::WPARAM>(tile.get()));
    EXPECT_EQ(n[0].lParam, 0);
    EXPECT_EQ(tile->m_nFrameState, CKVXLiveWnd::kFrameSelected);

    // Takes the selection off again, so the last check of this part proves that the context menu
    // selects too.
    tile->DeselectChannel();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), tile->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(tile.get(), &menu);
    n = host.Take();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].message, WM_LIVE_CLICK);
    EXPECT_EQ(n[0].lParam, 1);
    EXPECT_EQ(tile->m_nFrameState, CKVXLiveWnd::kFrameSelected);

    // A release without a press on the tile is not a click.
    QTest::mouseRelease(tile.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(host.Take().empty());
}

// The tile asks and the host decides: lParam is the wanted size, 2 for double and 1 for normal.
// The host here does not answer, yet the second double click asks for 1, so the tile keeps track
// of what it last asked for.
TEST_F(TileTest, DoubleClickAsksForZoomUnlessZoomIsOff) {
    host.show();
    tile->show();
    QTest::mouseDClick(tile.get(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseDClick(tile.get(), Qt::LeftButton, {}, QPoint(20, 20));
    std::vector<platform::LPARAM> zooms;
    // Picks out the zoom notices, as a double click is made of presses and releases that can bring
    // click notices as well.
    for (const Notice& n : host.Take()) {
        if (n.message == WM_LIVE_ZOOM) {
            zooms.push_back(n.lParam);
        }
    }
    EXPECT_EQ(zooms, (std::vector<platform::LPARAM>{2, 1}));

    tile->SetShowRect(10, 10, 352, 240, 1);
    QTest::mouseDClick(tile.get(), Qt::LeftButton, {}, QPoint(20, 20));
    for (const Notice& n : host.Take()) {
        EXPECT_NE(n.message, WM_LIVE_ZOOM);
    }
}

TEST_F(TileTest, ChangeSizeGrowsFromTheAnchor) {
    // The anchor names the corner that stays put: 0 top left, 1 top right, 2 bottom left, 3 bottom
    // right. For 3 the right edge is at 400 + 352 = 752 and the bottom at 300 + 240 = 540, so 704
    // x 480 starts at 48, 60.
    const struct {
        int anchor;
        QRect expected;
    } cases[] = {{0, QRect(400, 300, 704, 480)},
                 {1, QRect(400 - 352, 300, 704, 480)},
                 {2, QRect(400, 300 - 240, 704, 480)},
                 {3, QRect(400 - 352, 300 - 240, 704, 480)}};
    for (const auto& c : cases) {
        tile->SetShowRect(400, 300, 352, 240, 0);
        tile->SetChangeSizeCmd();
        tile->SetChangeSize(2, c.anchor);
        EXPECT_EQ(tile->geometry(), c.expected) << c.anchor;
        EXPECT_EQ(tile->m_bDoubleSize, 1);
        // Size 1 goes back to the rectangle from SetShowRect, whichever corner was the anchor.
        tile->SetChangeSize(1, c.anchor);
        EXPECT_EQ(tile->geometry(), QRect(400, 300, 352, 240));
        EXPECT_EQ(tile->m_bDoubleSize, 0);
    }
}

TEST_F(TileTest, BordersFollowStateAndSettings) {
    tile->SelectChannel();
    QImage img = Grab();
    // Settings hold a COLORREF with red in the lowest byte, the image has red in the highest:
    // 0xFFFF is red and green there, 0xFFFF00 in the pixel. Corner 0, 0 and the last pixel 351,
    // 239 show that the frame goes round the tile.
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFFFF00u);  // ColorSelect 0xFFFF
    EXPECT_EQ(img.pixel(351, 239) & 0xFFFFFF, 0xFFFF00u);

    tile->m_nFrameState = CKVXLiveWnd::kFrameRecording;
    // Selecting and deselecting must not replace the recording state, or a click would take away
    // the recording border.
    tile->SelectChannel();
    tile->DeselectChannel();
    EXPECT_EQ(tile->m_nFrameState, CKVXLiveWnd::kFrameRecording);
    img = Grab();
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0x00FF00u);  // ColorRecord 0xFF00

    // New colours count from the next ReadConfig.
    {
        // The inner scope ends the writer after Sync, so the new values are in the file before the
        // tile reads it.
        platform::Settings s(iniPath);
        s.SetColorRecord(0xFF0000);  // blue in COLORREF
        s.SetUseSelect(false);
        s.Sync();
    }
    img = Grab();
    // Still the old green: the tile paints with the colours it read earlier and does not look into
    // the file for each picture.
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
    // Code 8 makes the tile read its settings again; 0xFF0000 then comes out as blue, 0x0000FF in
    // the pixel.
    tile->SetCHCmd(8, false, 0);
    img = Grab();
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    tile->m_nFrameState = CKVXLiveWnd::kFramePlain;
    // With UseSelect off a selected tile gets a black border.
    tile->SelectChannel();
    img = Grab();
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0x000000u);

    // Event borders only when UseEvent is set.
    tile->SetEventDisplay(true);
    EXPECT_EQ(tile->BorderColor(), 0x000000u);
    {
        platform::Settings s(iniPath);
        s.SetUseEvent(true);
        s.Sync();
    }
    tile->ReadConfig();
    // Called again after ReadConfig, since the call above was made while UseEvent was off.
    tile->SetEventDisplay(true);
    img = Grab();
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);  // ColorEvent 0xFF
}

// An unconnected tile names the server and the channel, a connected one without pictures the
// channel alone. When a carrying server is given, its name stands in both texts.
TEST_F(TileTest, NoVideoTextsNameTheCarryingServer) {
    EXPECT_EQ(tile->NoVideoText(), "Gate:3 CH - Not connect");
    tile->CHConnect("127.0.0.1", 1, true, true, 5);
    EXPECT_EQ(tile->NoVideoText(), "3 CH - No video");
    tile->CHClose();
    // Channel numbers 9 and 4 differ on purpose of the check: the text must say 4, and Harbour in
    // place of Virtual.
    tile->CHInfo(0, 2, 9, "Virtual", 0, 4, "Dock", true, "Harbour", 5, 0x8002);
    EXPECT_EQ(tile->NoVideoText(), "Harbour:4 CH - Not connect");
    tile->CHConnect("127.0.0.1", 1, true, true, 5);
    EXPECT_EQ(tile->NoVideoText(), "Harbour:4 CH - No video");

    const QImage img = Grab();
    // The text is drawn in this colour in the band at the top, y 3 to 32. Below y 40 nothing of it
    // may show, and the centre stays black.
    EXPECT_TRUE(HasColour(img, QRect(5, 3, 200, 30), qRgb(0x32, 0xFF, 0xFF)));
    EXPECT_FALSE(HasColour(img, QRect(5, 40, 340, 190), qRgb(0x32, 0xFF, 0xFF)));
    EXPECT_EQ(img.pixel(176, 120) & 0xFFFFFF, 0u);
}

// The folder is new for each test, so Image and Record can have come only from the tile set up in
// SetUp.
TEST_F(TileTest, ReadConfigMakesMissingFoldersAndWritesThemBack) {
    EXPECT_EQ(tile->JpegFolder(), dir.path() + "/Image");
    EXPECT_EQ(tile->RecordFolder(), dir.path() + "/Record");
    EXPECT_TRUE(QDir(dir.path() + "/Image").exists());
    EXPECT_TRUE(QDir(dir.path() + "/Record").exists());
    // A second Settings object reads the paths from the file, which shows that the tile stored its
    // defaults and does not merely hold them in memory.
    platform::Settings s(iniPath);
    EXPECT_EQ(s.JpegFolder(), dir.path() + "/Image");
    EXPECT_EQ(s.RecordFolder(), dir.path() + "/Record");
    EXPECT_TRUE(s.Deinterace(platform::Settings::Reader::Livmor));
    EXPECT_TRUE(tile->Renderer().m_bDeinterlace);
}

TEST_F(TileTest, LiveTilesShowPicturesFromDevsim) {
    streamtest::DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({}));
    // Replaces the channel set by MakeTile, whose port 0 leads nowhere, with the port devsim
    // listens on. Both tiles must have it before CHConnect.
    tile->CHInfo(0, 1, 0, "devsim", devsim.BasePort(), 1, "Front", false, QString(), 0, 0x8002);
    auto jpeg = MakeTile();
    jpeg->CHInfo(0, 2, 0, "devsim", devsim.BasePort(), 2, "Back", false, QString(), 0, 0x4001);
    jpeg->SetShowRect(370, 10, 352, 240, 0);
    host.show();
    tile->show();
    jpeg->show();
    platform::PeriodicTimer timer;
    // The pump works with the timer, so the timer is declared first and outlives it.
    livewnd::CLivePump pump(timer);
    pump.Add(&tile->Pipeline());
    pump.Add(&jpeg->Pipeline());
    ASSERT_TRUE(pump.Start());
    ASSERT_TRUE(tile->CHConnect("127.0.0.1", 1, true, true, 1));
    ASSERT_TRUE(jpeg->CHConnect("127.0.0.1", 1, true, true, 1));
    streamtest::Spin(30000, [&] {
        return tile->Pipeline().PicturesShown() > 3 && jpeg->Pipeline().PicturesShown() > 3;
    });
    // Checked again because Spin also comes back when its time is up.
    EXPECT_GT(tile->Pipeline().PicturesShown(), 3);
    EXPECT_GT(jpeg->Pipeline().PicturesShown(), 3);
    EXPECT_EQ(tile->GetVideoMode(), 0);
    // The tile in the connect test has the same 0x4001 and reports 0 while no stream has come, so
    // the 1 here does not follow from the channel data alone.
    EXPECT_EQ(jpeg->GetVideoMode(), 1);
    EXPECT_EQ(tile->GetCHName(), "Front");       // a DVR keeps its names
    EXPECT_EQ(jpeg->GetCHName(), "DEVSIM CH2");  // a camera shows its own

    for (CKVXLiveWnd* t : {tile.get(), jpeg.get()}) {
        const QImage img = t->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A grid of 28 rows and 48 columns gives 1344 samples, of which more than 200 must be
        // brighter than a channel sum of 90. The rows start at y 40, below the text band, so a
        // caption on black cannot pass for a picture.
        int coloured = 0;
        for (int y = 40; y < 230; y += 7) {
            for (int x = 10; x < 340; x += 7) {
                const QRgb p = img.pixel(x, y);
                coloured += (qRed(p) + qGreen(p) + qBlue(p)) > 90 ? 1 : 0;
            }
        }
        EXPECT_GT(coloured, 200) << t->GetCHName().toStdString();
    }

    // The host takes a tile out of the pump before it deletes it.
    pump.Remove(&jpeg->Pipeline());
    // The pump was given a plain pointer to the pipeline inside this tile, so deleting the tile
    // before Remove would leave it dangling. The wait after this lets the pump run on with the
    // other tile.
    jpeg.reset();
    streamtest::Spin(200);
    EXPECT_GT(tile->Pipeline().PicturesShown(), 3);
    pump.Stop();
    tile->CHClose();
}

TEST_F(TileTest, DroppedConnectionBringsBackTheNoVideoText) {
    streamtest::DevsimProcess devsim;
    // The simulator is told to cut the connection after a while, so the loss comes from the far
    // side and not from CHClose.
    ASSERT_TRUE(devsim.Start({"--drop-after", "50"}));
    tile->CHInfo(0, 1, 0, "devsim", devsim.BasePort(), 1, "Front", false, QString(), 0, 0x4001);
    host.show();
    tile->show();
    platform::PeriodicTimer timer;
    livewnd::CLivePump pump(timer);
    pump.Add(&tile->Pipeline());
    ASSERT_TRUE(pump.Start());
    ASSERT_TRUE(tile->CHConnect("127.0.0.1", 1, true, true, 1));
    streamtest::Spin(30000, [&] { return tile->Pipeline().PicturesShown() > 0; });
    // Has to hold before the next wait means anything: a tile that has shown no picture may have
    // m_bHasVideo at 0 from the start.
    ASSERT_GT(tile->Pipeline().PicturesShown(), 0);
    streamtest::Spin(30000, [&] { return tile->m_bHasVideo == 0; });
    // Lets further events run after the flag fell, so the check below also catches a late picture
    // that would raise it again.
    streamtest::Spin(50);
    EXPECT_EQ(tile->m_bHasVideo, 0);
    const QImage img = tile->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(HasColour(img, QRect(5, 3, 200, 30), qRgb(0x32, 0xFF, 0xFF)));
    // A point in the lower part of the tile: black means the last picture is not left standing
    // under the text.
    EXPECT_EQ(img.pixel(176, 200) & 0xFFFFFF, 0u);
    pump.Remove(&tile->Pipeline());
    // The tile still has a channel to close after the far side has gone, and closing it succeeds.
    EXPECT_TRUE(tile->CHClose());
}
