// Plavio Player's window offscreen, on a fake clock and a timer ticked by
// hand: a folder of a .kvx with audio, a .kvx and a .kve played through,
// checked, at 1x and 8x, backward and into the next file; the labels, the
// slider and the row images on the way; zoom, invert and snapshot (checked
// with ImageMagick's identify); the keys it swallows, its smallest size;
// faults shown as one line while the rest still plays. Screenshots of the
// window playing are written to KX_SCREEN_DIR (or the build's screens/player).
#include "audio/FakeAudioSink.h"
#include "player/main/CPlayerDlg.h"
#include "player_fixture.h"
#include "support/fake_clock.h"
#include "support/manual_tick_timer.h"
#include "support/oracle_tools.h"
#include "uictrl/CBitmapSlider.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CXSBrowseFolder.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

namespace {

// Builds a folder of three recordings and a window on it for each test. Time moves only when Ticks
// advances the clock and fires the timer, so playback is repeatable, while scans are real work
// that Make and Scan wait for.
class PlayerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The labels show local time, so the zone is fixed before the window exists; otherwise the
        // expected times would depend on the machine.
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(m_program.isValid());
        playertest::ClipSpec a;
        a.audio = true;
        a.name = "Gate";
        a.baseTime = 1700000000;
        playertest::WriteKvx(m_folder.filePath("a_gate.kvx"), playertest::Clip(a), 1, "Gate");
        playertest::ClipSpec b;
        b.name = "Yard";
        b.baseTime = 1700000600;
        b.firstSequence = 5000;
        playertest::WriteKvx(m_folder.filePath("b_yard.kvx"), playertest::Clip(b), 1, "Yard");
        playertest::ClipSpec c;
        c.name = "Door";
        // Door starts before Yard (1700000100 against 1700000600) yet the tests expect it as the
        // third row, so the rows are not in order of start time.
        c.baseTime = 1700000100;
        playertest::WriteKvxe(m_folder.filePath("c_door.kve"), playertest::Clip(c), 2, "Door");
        Make();
    }

    // Replaces the window, so a test can call it again for another audio status or program folder.
    // m_timer and m_sink then point into the new window's parts, and copies of the old pointers
    // must not be used.
    void Make(platform::AudioStatus audio = platform::AudioStatus::Ok,
              QString programFolder = QString()) {
        m_dlg.reset();
        CPlayerDlg::Options o;
        o.programFolder = programFolder.isEmpty() ? m_program.path() : programFolder;
        o.startFolder = m_folder.path();
        auto timer = std::make_unique<platform::ManualTickTimer>();
        // The plain pointers to timer and sink are taken before the objects move into the options;
        // afterwards the local owners are empty.
        m_timer = timer.get();
        o.timer = std::move(timer);
        auto sink = std::make_unique<FakeAudioSink>(audio);
        m_sink = sink.get();
        o.audioSink = std::move(sink);
        o.clock = &m_clock;
        o.manualThreads = true;
        m_dlg = std::make_unique<CPlayerDlg>(std::move(o));
        // The spy has to be listening before the window is shown, or a quick first scan could
        // finish unseen and the wait would time out.
        QSignalSpy scanned(m_dlg.get(), &CPlayerDlg::scanFinished);
        m_dlg->show();
        // The first scan follows the window's start.
        ASSERT_TRUE(scanned.wait(30000));
    }

    // Scans a folder and waits for its rows.
    void Scan(const QString& folder) {
        QSignalSpy scanned(m_dlg.get(), &CPlayerDlg::scanFinished);
        m_dlg->ScanFolder(folder);
        ASSERT_TRUE(scanned.wait(30000));
    }

    // 4 ms ticks; the sink plays its buffers out as real time passes.
    void Ticks(int n) {
        // Every 128th tick plays one audio buffer out: 128 * 4 ms = 512 ms, just the time that
        // 4,096 samples last at 8,000 Hz. The count starts again on each call, so a call of fewer
        // than 128 ticks frees no buffer.
        for (int i = 0; i < n; ++i) {
            m_clock.AdvanceMs(4);
            m_timer->Tick();
            if (i % 128 == 127) {
                m_sink->PlayOut(1);
            }
            // Posted events run every 16 ticks, 64 ms of fake time, and once more after the loop,
            // so the widgets have caught up when a test looks at them.
            if (i % 16 == 15) {
                QApplication::processEvents();
            }
        }
        QApplication::processEvents();
    }

    // Ticks until the player stops advancing (no current row playing).
    int PlayOut(int limit) {
        // Goes in steps of 16 ticks and stops when no row is current or the current row is marked
        // played. A result below the limit means play ended by itself; 40000 ticks allow 160 s of
        // fake time.
        int ticks = 0;
        while (ticks < limit && m_dlg->Rows().Current() >= 0 &&
               m_dlg->Rows().At(m_dlg->Rows().Current()).image != player::kRowPlayed) {
            Ticks(16);
            ticks += 16;
        }
        return ticks;
    }

    CSkinButton* Button(int id) {
        // Controls are found by object name, "ctl_" and the id, so a wrong id gives null here.
        return m_dlg->findChild<CSkinButton*>(QStringLiteral("ctl_%1").arg(id));
    }
    QString Label(int id) {
        // The id must belong to an existing QLabel, because the result of the lookup is used at
        // once.
        return m_dlg->findChild<QLabel*>(QStringLiteral("ctl_%1").arg(id))->text();
    }
    // Gives one digit per row, top to bottom, so a whole list compares as one string: "122" is
    // image 1 on the first row and image 2 on the other two. It works for image numbers 0 to 9.
    std::string Images() {
        std::string s;
        for (int r = 0; r < m_dlg->Rows().Count(); ++r) {
            s += static_cast<char>('0' + m_dlg->Rows().At(r).image);
        }
        return s;
    }
    void Shot(const char* name) {
        // KX_SCREEN_DIR wins when it is set; KX_BIN_DIR is read only without it. The picture is a
        // record to look at: the test checks that it was saved, not what it shows.
        const char* env = std::getenv("KX_SCREEN_DIR");
        const QString dir = env != nullptr
                                ? QString::fromLocal8Bit(env)
                                : QStringLiteral("%1/../screens/player")
                                      .arg(QString::fromLocal8Bit(std::getenv("KX_BIN_DIR")));
        QDir().mkpath(dir);
        QApplication::processEvents();
        const QString path = QStringLiteral("%1/%2.png").arg(dir, QString::fromLatin1(name));
        ASSERT_TRUE(m_dlg->grab().save(path)) << path.toStdString();
        std::cout << "[ screen ] " << path.toStdString() << "\n";
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_program;
    platform::FakeClock m_clock{5000};
    platform::ManualTickTimer* m_timer = nullptr;
    FakeAudioSink* m_sink = nullptr;
    // Declared last and so destroyed first, while the clock it was lent and the two folders still
    // exist.
    std::unique_ptr<CPlayerDlg> m_dlg;
};

TEST_F(PlayerWindow, ControlsByIdWithTheirTooltips) {
    EXPECT_EQ(m_dlg->objectName(), "dlg_102");
    EXPECT_EQ(m_dlg->windowTitle(), "Plavio Player");
    EXPECT_TRUE(m_dlg->windowFlags() & Qt::FramelessWindowHint);
    const std::pair<int, const char*> tips[] = {{1101, "Program Minimize"},
                                                {1102, "Program Maxmize"},
                                                {1103, "Program Exit"},
                                                {1004, "Select Folder"},
                                                {1104, "All list check or not check"},
                                                {1105, "Selected list check"},
                                                {1106, "Selected list not check"},
                                                {1107, ""},
                                                {1108, ""},
                                                {1109, "Play 1X speed"},
                                                {1110, "Play 2X speed"},
                                                {1111, "Play 4X speed"},
                                                {1112, "Play 8X speed"},
                                                {1113, "Goto Previous Frame"},
                                                {1114, "Play Backward"},
                                                {1115, "Pause"},
                                                {1116, "Play Forward"},
                                                {1117, "Goto Next Frame"},
                                                {1031, "1X Zoom"},
                                                {1033, "2X Zoom"},
                                                {1032, "Fit"},
                                                {1035, "Save JPEG"},
                                                {1036, "Invert"},
                                                {1155, "Audio ON/OFF"}};
    for (const auto& [id, tip] : tips) {
        SCOPED_TRACE(id);
        CSkinButton* b = Button(id);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(tip));
    }
    EXPECT_EQ(Button(1116)->geometry(), QRect(655, 89, 32, 32));
    // The left edge is 1083 - 38 = 1045, counted back from the right side of a window 1083 pixels
    // wide.
    EXPECT_EQ(Button(1103)->geometry(), QRect(1083 - 38, 10, 22, 23));
    for (int id : {1049, 1050, 1006, 1007, 1009, 1010, 1011, 1019}) {
        EXPECT_NE(m_dlg->findChild<QLabel*>(QStringLiteral("ctl_%1").arg(id)), nullptr) << id;
    }
    EXPECT_NE(m_dlg->findChild<CBitmapSlider*>("ctl_1051"), nullptr);
    EXPECT_NE(m_dlg->findChild<QWidget*>("ctl_1014"), nullptr);
    EXPECT_EQ(Label(1009), m_folder.path());
    QTreeWidget* list = m_dlg->List();
    EXPECT_EQ(list->objectName(), "ctl_1002");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->headerItem()->text(2), "Channel");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "1) Gate");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "1) Yard");
    EXPECT_EQ(list->topLevelItem(2)->text(2), "2) Door");
    EXPECT_EQ(list->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_GE(list->columnWidth(3), 112);
}

// The scan runs off the window's thread: the call returns with the list
// emptied, and the rows come when the scan is done.
TEST_F(PlayerWindow, ScanningAFolderLeavesTheWindowFree) {
    QTreeWidget* list = m_dlg->List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    m_dlg->ScanFolder(m_folder.path());
    // No events have run since the call, so the list must have been emptied inside ScanFolder
    // itself.
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // The macro keeps running the event loop while it polls, which lets the scan's result reach
    // the list; a plain sleep would block it.
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 3, 30000);
    EXPECT_EQ(list->topLevelItem(2)->text(2), "2) Door");
}

// The start and end times are never cut short: each column is at least as
// wide as the style needs for its text (the text plus a margin each side).
TEST_F(PlayerWindow, TheStartAndEndColumnsShowTheirWholeText) {
    QTreeWidget* list = m_dlg->List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const QFontMetrics fm(list->font());
    // Qt's common style puts this metric plus one pixel on either side of an item's text, so the
    // width needed is the text plus twice the margin.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (int c : {3, 4}) {
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            const QString text = list->topLevelItem(r)->text(c);
            EXPECT_LE(fm.horizontalAdvance(text) + 2 * margin, list->columnWidth(c))
                << text.toStdString() << " in column " << c;
        }
    }
}

TEST_F(PlayerWindow, KeysAreSwallowedAndTheWindowKeepsItsSmallestSize) {
    // Each key goes to the window and to its list, since either may hold the focus and handle it
    // differently. The window must still be visible after the posted events have run.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space, Qt::Key_F4}) {
        QTest::keyClick(m_dlg.get(), static_cast<Qt::Key>(key));
        QTest::keyClick(m_dlg->List(), static_cast<Qt::Key>(key));
    }
    QApplication::processEvents();
    EXPECT_TRUE(m_dlg->isVisible());
    // The request lies below the minimum in both directions, so the window has to hold at 1083 x
    // 750 or more.
    m_dlg->resize(600, 400);
    EXPECT_GE(m_dlg->width(), 1083);
    EXPECT_GE(m_dlg->height(), 750);
    // An empty mask would mean a plain rectangle. The corner pixel (0, 0) must be cut away, while
    // (540, 375), near the middle of 1083 x 750, must stay.
    EXPECT_FALSE(m_dlg->mask().isEmpty()) << "rounded corners";
    EXPECT_FALSE(m_dlg->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(m_dlg->mask().contains(QPoint(540, 375)));
}

TEST_F(PlayerWindow, PlaysTheCheckedFilesThroughAtOneAndEightTimes) {
    Button(1104)->click();  // check all
    EXPECT_EQ(Images(), "222");
    Button(1107)->click();  // play
    // Play takes the first checked row at once, within the click; the other two keep the checked
    // image until their turn.
    EXPECT_EQ(Images(), "122");
    EXPECT_EQ(Label(1006), "1 CH");
    EXPECT_EQ(Label(1007), "Gate");
    EXPECT_EQ(Label(1019), "352 X 240");
    // 1700000000 seconds after the epoch is 2023-11-14 22:13:20 in UTC, the base time given to the
    // first clip.
    EXPECT_EQ(Label(1010), "2023-11-14");
    EXPECT_EQ(Label(1011), "22:13:20");
    // 300 ticks are 1.2 s, long enough for pictures, slider movement and sound before the checks
    // below.
    Ticks(300);
    Shot("playing_zoom1");
    // The picture lands inside the window's one-pixel border: (1, 1) to
    // (353, 241) of a 354 x 242 window, with no caption.
    const livewnd::ViewRect d = m_dlg->PlayWnd()->Renderer().Destination();
    EXPECT_EQ(std::make_tuple(d.left, d.top, d.right, d.bottom), std::make_tuple(1, 1, 353, 241));
    const QImage wnd = m_dlg->PlayWnd()->grab().toImage();
    ASSERT_EQ(wnd.size(), QSize(354, 242));
    // Opposite corners belong to the black border. The picture starts at 1, so its last column is
    // 1 + 352 - 1 = 352 and its last row 1 + 240 - 1 = 240, the two places probed next.
    EXPECT_EQ(wnd.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(wnd.pixel(353, 241), qRgb(0, 0, 0));
    EXPECT_NE(wnd.pixel(352, 120), qRgb(0, 0, 0)) << "the last column shows the picture";
    EXPECT_NE(wnd.pixel(176, 240), qRgb(0, 0, 0)) << "the last row shows the picture";
    EXPECT_GT(m_dlg->findChild<CBitmapSlider*>("ctl_1051")->GetPos(), 10);
    EXPECT_GT(m_sink->written_.size(), 0u)
        << "audio of the first file heard at 1x; posted "
        << m_dlg->PlayWnd()->Engine().Stats().audio << ", played " << m_dlg->Audio().PlayedBlocks()
        << ", dropped " << m_dlg->Audio().DroppedBlocks();

    Button(1033)->click();  // zoom 2
    Ticks(50);
    // Twice the picture plus the border: 352 * 2 + 2 = 706 wide and 240 * 2 + 2 = 482 high.
    EXPECT_EQ(m_dlg->PlayWnd()->size(), QSize(706, 482));
    Shot("playing_zoom2");
    Button(1032)->click();  // fit
    Ticks(50);
    // Fit gives the picture window the same rectangle as control 1014, whatever the size of the
    // picture.
    EXPECT_EQ(m_dlg->PlayWnd()->geometry(), m_dlg->findChild<QWidget*>("ctl_1014")->geometry());
    Shot("playing_fit");
    Button(1036)->click();  // invert
    Ticks(50);
    EXPECT_TRUE(m_dlg->PlayWnd()->Invert());
    Shot("playing_inverted");
    Button(1036)->click();
    Button(1031)->click();

    // Snapshot of the shown picture, 352 x 240 at quality 75.
    const QString before = QDir(m_program.path()).entryList({"*.jpg"}).join(",");
    Button(1035)->click();
    // The program folder is a fresh temporary one, so a single .jpg must come from this click. Its
    // name starts with the channel in two digits and the camera's name.
    const QStringList jpegs = QDir(m_program.path()).entryList({"*.jpg"});
    ASSERT_EQ(jpegs.size(), 1) << before.toStdString();
    EXPECT_TRUE(jpegs[0].startsWith("CH01 Gate ")) << jpegs[0].toStdString();
    {
        KX_NEED_ORACLE("identify");
        QProcess id;
        id.start("identify", {"-format", "%w %h %Q", QDir(m_program.path()).filePath(jpegs[0])});
        ASSERT_TRUE(id.waitForFinished(10000));
        EXPECT_EQ(QString::fromLatin1(id.readAllStandardOutput()).trimmed(), "352 240 75");
    }

    // 8x into the next files.
    Button(1112)->click();
    // Staying under the limit shows that play ended by itself. "000" then means that the three
    // files were played, and the empty notice that none reported a fault.
    const int ticks = PlayOut(40000);
    EXPECT_LT(ticks, 40000);
    EXPECT_EQ(Images(), "000");
    EXPECT_EQ(m_dlg->NoticeLine(), QString());
}

TEST_F(PlayerWindow, BackwardReturnsThroughThePlayedFiles) {
    Button(1104)->click();
    Button(1112)->click();  // 8x
    Button(1107)->click();
    PlayOut(40000);
    ASSERT_EQ(Images(), "000");
    // The last file, the .kve, is current: it plays forward only, so turn on
    // a .kvx.
    m_dlg->Rows();
    QTreeWidget* list = m_dlg->List();
    // The signal is sent directly, so the test needs no screen position for the row; 2 is the
    // column clicked.
    emit list->itemDoubleClicked(list->topLevelItem(1), 2);
    QApplication::processEvents();
    EXPECT_EQ(m_dlg->Rows().Current(), 1);
    Button(1114)->click();  // backward
    EXPECT_EQ(m_dlg->Rows().State(), player::kPlayBackward);
    // Row 1 shows the backward image 4, row 0 waits as 2 for its turn, and row 2, which backward
    // play does not reach, stays played as 0.
    EXPECT_EQ(Images(), "240");
    Shot("playing_backward");
    PlayOut(40000);
    EXPECT_EQ(Images(), "000");
}

TEST_F(PlayerWindow, FaultsShowOneLineAndTheRestStillPlays) {
    // A checked file that goes away after the scan, one cut off and one
    // that lies in its index: each says so, and play moves on.
    Button(1104)->click();
    // The files are changed after the scan, so the list still holds their checked rows and the
    // faults can only show once play gets to them.
    QFile::remove(m_folder.filePath("a_gate.kvx"));
    playertest::Bytes kve = playertest::ReadBytes(m_folder.filePath("c_door.kve"));
    kve.resize(kve.size() / 2);
    playertest::WriteBytes(m_folder.filePath("c_door.kve"), kve);
    Button(1107)->click();
    QApplication::processEvents();
    EXPECT_TRUE(m_dlg->NoticeLine().startsWith("a_gate.kvx: "))
        << m_dlg->NoticeLine().toStdString();
    // The missing file is passed over within the same click: row 0 is already marked 0 and row 1
    // plays, giving "012".
    EXPECT_EQ(m_dlg->Rows().Current(), 1);
    EXPECT_EQ(Images(), "012");
    Button(1112)->click();
    PlayOut(40000);
    EXPECT_EQ(Images(), "000");
    // The notice holds one fault at a time, so the later file's line has replaced the one for
    // a_gate.kvx.
    EXPECT_TRUE(m_dlg->NoticeLine().startsWith("c_door.kve: "))
        << m_dlg->NoticeLine().toStdString();
    EXPECT_FALSE(m_dlg->NoticeLine().contains('\n'));
}

TEST_F(PlayerWindow, StopUnchecksEverythingAndClearsTheLabels) {
    Button(1104)->click();
    Button(1107)->click();
    Ticks(100);
    Button(1108)->click();
    // Stop puts image 5 on each row, including those still waiting, so nothing is left for a later
    // play to pick up.
    EXPECT_EQ(Images(), "555");
    EXPECT_EQ(m_dlg->Rows().Current(), -1);
    EXPECT_EQ(Label(1006), "");
    EXPECT_EQ(Label(1019), "");
    EXPECT_FALSE(m_dlg->PlayWnd()->isVisible());
}

TEST_F(PlayerWindow, AudioOffWritesNothing) {
    Button(1155)->click();
    EXPECT_FALSE(m_dlg->AudioOn());
    Button(1104)->click();
    Button(1107)->click();
    Ticks(550);  // 2.2 s of the 3 s of the first file
    // The engine still passes audio blocks on while the switch is off; only the output is held
    // back. That is why the count rises though the sink gets nothing.
    EXPECT_GT(m_dlg->PlayWnd()->Engine().Stats().audio.load(), 0);
    EXPECT_TRUE(m_sink->written_.empty());
    Button(1155)->click();
    // With these the total is 750 ticks, 3 s, the length of the first file, so the sound has to
    // come from what was left of it after the switch.
    Ticks(200);
    EXPECT_FALSE(m_sink->written_.empty()) << "audio on again";
}

TEST_F(PlayerWindow, WithoutAnAudioDeviceAOneLineNoteAndPlayGoesOn) {
    Make(platform::AudioStatus::NoDevice);
    EXPECT_TRUE(m_dlg->NoticeLine().startsWith("Audio off")) << m_dlg->NoticeLine().toStdString();
    Button(1104)->click();
    Button(1107)->click();
    // 1500 ticks are 6 s, twice the length of the first file, so play has to go on into the next
    // one without a device.
    Ticks(1500);
    EXPECT_GT(m_dlg->PlayWnd()->Engine().Stats().shown.load(), 30);
    EXPECT_TRUE(m_sink->written_.empty());
}

TEST_F(PlayerWindow, WithoutAnAudioDeviceTheAudioButtonShowsOff) {
    Make(platform::AudioStatus::NoDevice);
    EXPECT_FALSE(m_dlg->AudioOn());
    EXPECT_FALSE(Button(1155)->property("active").toBool());
    // Still no device: a click leaves it off and says why.
    Button(1155)->click();
    EXPECT_FALSE(m_dlg->AudioOn());
    EXPECT_FALSE(Button(1155)->property("active").toBool());
    EXPECT_TRUE(m_dlg->NoticeLine().startsWith("Audio off")) << m_dlg->NoticeLine().toStdString();
}

// A JPEG channel's recording (the player shows MPEG-4 only) and an MPEG-4
// one whose pictures are all damaged: a double click opens each at once,
// reading no further than its first frame, and the line says why nothing
// shows; the row plays on (its time moves) without a picture.
TEST_F(PlayerWindow, ARecordingWithNoPictureToShowOpensAtOnceAndSaysWhy) {
    QTemporaryDir folder;
    playertest::WriteKvx(folder.filePath("j.kvx"), playertest::JpegClip(12), 6, "Jpeg");
    playertest::ClipSpec c;
    c.repeat = 4;
    playertest::WriteKvx(folder.filePath("m.kvx"), playertest::Damaged(playertest::Clip(c)), 7,
                         "Broken");
    Scan(folder.path());
    QTreeWidget* list = m_dlg->List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const char* says[] = {"j.kvx: JPEG video", "m.kvx: a frame could not be decoded"};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        // The counters run on across both rows, so each pass compares with the values read just
        // before its double click.
        const CPlayEngine::Counters& stats = m_dlg->PlayWnd()->Engine().Stats();
        const int read = stats.read.load();
        const int shown = stats.shown.load();
        emit list->itemDoubleClicked(list->topLevelItem(row), 2);
        // Checked before any event runs: opening is done inside the signal, and it takes exactly
        // one frame, even when that frame cannot be shown.
        EXPECT_EQ(stats.read.load(), read + 1);
        QApplication::processEvents();
        EXPECT_TRUE(m_dlg->NoticeLine().startsWith(QString::fromLatin1(says[row])))
            << m_dlg->NoticeLine().toStdString();
        EXPECT_EQ(m_dlg->Rows().Current(), row);
        Ticks(100);
        // 100 ticks are 0.4 s, in which reading must go on by more than five frames while the
        // count of shown pictures stands still.
        EXPECT_GT(stats.read.load(), read + 5) << "plays on";
        EXPECT_EQ(stats.shown.load(), shown);
    }
}

TEST_F(PlayerWindow, TheDoubledZoomOfAD1PictureLeavesTheWindowAsItIs) {
    playertest::ClipSpec d1;
    d1.fixture = "player/d1-704x480.m4v";
    d1.resolutionCode = 0;
    playertest::WriteKvx(m_folder.filePath("d_d1.kvx"), playertest::Clip(d1), 4, "Wide");
    // The file is added after the first scan, so the folder is scanned again; the new row comes
    // fourth, at index 3.
    Scan(m_folder.path());
    QTreeWidget* list = m_dlg->List();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    emit list->itemDoubleClicked(list->topLevelItem(3), 2);
    QApplication::processEvents();
    EXPECT_EQ(Label(1019), "704 X 480");
    Ticks(100);
    const QRect one = m_dlg->PlayWnd()->geometry();
    // At 1x the window is already 704 + 2 by 480 + 2, the size a 352 x 240 picture has at 2x. The
    // zoom below is recorded as 2, but the geometry must not move.
    EXPECT_EQ(one.size(), QSize(706, 482));
    Button(1033)->click();
    Ticks(20);
    EXPECT_EQ(m_dlg->PlayWnd()->geometry(), one);
    EXPECT_EQ(m_dlg->PlayWnd()->Zoom(), 2);
    Shot("playing_d1");
}

TEST_F(PlayerWindow, SnapshotsGoToThePicturesFolderWhenTheProgramFolderCannotTakeThem) {
    EXPECT_EQ(m_dlg->PlayWnd()->SnapshotFolder(), m_program.path());
    // Nothing creates "gone" inside the program folder, so snapshots cannot be stored there and
    // the user's pictures folder has to serve.
    Make(platform::AudioStatus::Ok, m_program.filePath("gone"));
    EXPECT_EQ(m_dlg->PlayWnd()->SnapshotFolder(),
              QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    EXPECT_TRUE(m_dlg->PlayWnd()->SnapshotFolder().startsWith(QDir::homePath()));
}

TEST_F(PlayerWindow, MaximiseDropsTheRoundedCornersAndRestoreBringsThemBack) {
    Button(1102)->click();
    EXPECT_TRUE(m_dlg->IsMaximised());
    EXPECT_TRUE(m_dlg->mask().isEmpty());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The list then ends 16
    // pixels above the lower edge of the maximised window.
    EXPECT_EQ(m_dlg->List()->geometry().bottom() + 1, m_dlg->height() - 16);
    Button(1102)->click();
    EXPECT_FALSE(m_dlg->IsMaximised());
    EXPECT_EQ(m_dlg->size(), QSize(1083, 750));
    EXPECT_FALSE(m_dlg->mask().isEmpty());
}

TEST_F(PlayerWindow, SelectFolderAsksWithItsTitleAndScansTheChosenFolder) {
    QTemporaryDir other;
    playertest::ClipSpec c;
    playertest::WriteKvx(other.filePath("only.kvx"), playertest::Clip(c), 9, "Only");
    QString askedTitle;
    QString askedStart;
    // The runner stands in for the folder dialog: it notes what it was asked and answers with the
    // other folder at once, so no dialog opens to block the test.
    CXSBrowseFolder::SetRunner(
        [&](QWidget*, const QString& title, const QString& start, std::uint32_t) {
            askedTitle = title;
            askedStart = start;
            return CXSBrowseFolder::Answer{true, other.path()};
        });
    QSignalSpy scanned(m_dlg.get(), &CPlayerDlg::scanFinished);
    Button(1004)->click();
    // The runner is shared by the whole program and refers to this test's local variables, so it
    // is removed before they go. The click has already used it by now.
    CXSBrowseFolder::SetRunner({});
    ASSERT_TRUE(scanned.wait(30000));
    EXPECT_EQ(askedTitle, "Folder select :");
    EXPECT_EQ(askedStart, m_folder.path());
    EXPECT_EQ(m_dlg->CurrentFolder(), other.path());
    EXPECT_EQ(Label(1009), other.path());
    ASSERT_EQ(m_dlg->List()->topLevelItemCount(), 1);
    EXPECT_EQ(m_dlg->List()->topLevelItem(0)->text(2), "9) Only");
}

TEST_F(PlayerWindow, ADoubleClickOnThePictureCyclesTheZoom) {
    Button(1104)->click();
    Button(1107)->click();
    Ticks(20);
    // Starting at 1, the zoom goes to 2, then 4, and then back to 1.
    for (int expected : {2, 4, 1}) {
        QTest::mouseDClick(m_dlg->PlayWnd(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(m_dlg->ZoomMode(), expected);
    }
}

TEST_F(PlayerWindow, ASnapshotOfACameraNamedLikeAPathStaysInItsFolder) {
    playertest::ClipSpec c;
    c.name = "../x";
    QTemporaryDir folder;
    playertest::WriteKvx(folder.filePath("odd.kvx"), playertest::Clip(c), 5, "../x");
    Scan(folder.path());
    // The parent folder is shared with other programs, so its .jpg files are listed before and
    // compared after, rather than expected to be none.
    const QStringList above = QDir(m_program.path() + "/..").entryList({"*.jpg"});
    emit m_dlg->List()->itemDoubleClicked(m_dlg->List()->topLevelItem(0), 2);
    QApplication::processEvents();
    Button(1035)->click();
    const QStringList jpegs = QDir(m_program.path()).entryList({"*.jpg"});
    ASSERT_EQ(jpegs.size(), 1);
    // The slash in "../x" becomes an underscore, giving ".._x". Kept as a slash, it would have
    // sent the file to another folder.
    EXPECT_TRUE(jpegs[0].startsWith("CH05 .._x ")) << jpegs[0].toStdString();
    EXPECT_EQ(QDir(m_program.path() + "/..").entryList({"*.jpg"}), above);
}

}  // namespace
