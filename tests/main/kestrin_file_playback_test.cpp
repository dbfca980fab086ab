// Play on the search window's File page, in the viewer itself: the tile
// shows the recording's first picture at once, paused, with its time in
// the status labels; and every playback starts at 1x on the control bar,
// whatever speed the one before it ended at, so each speed button takes.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "livewnd/tile/CKVXLiveWnd.h"
#include "livewnd_record/rec_fixture.h"
#include "livewnd_wnd/tile_test_util.h"
#include "main/viewer_steps.h"
#include "uictrl/CSkinButton.h"
#include "viewer/channels/CControlBarDlg.h"
#include "viewer/channels/ControlBarGeometry.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CStatusLabels.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/search/CPlaybackControl.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"

namespace {

using kxtest::WaitFor;

// The MPEG-4 test pattern as a recording of channel 3: 75 pictures, 25 a
// second, key frames at 0, 25 and 50.
void WriteRecording(const QString& path) {
    const tiletest::Bytes es = tiletest::ReadFile(KX_STREAM_FIXTURES "/testsrc-352x240.m4v");
    std::vector<std::vector<std::uint8_t>> frames;
    std::uint32_t n = 0;
    for (const tiletest::M4vFrame& f : tiletest::SplitM4v(es)) {
        tiletest::FrameSpec spec;
        spec.flags = f.key ? 0x00 : 0x01;
        spec.sequence = n;
        spec.time = 1174557600 + n / 25;  // 2007-03-22 10:00:00 UTC
        spec.pts90k = 90000 + 3600ull * n;
        spec.name = "Yard";
        frames.push_back(tiletest::BuildFrame(spec, f.data));
        ++n;
    }
    rectest::WriteKvx(path, frames, 3, "Yard");
}

class KestrinFilePlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CTrayLock::SetTrayAllowed(false);
        recording = dir.filePath(QStringLiteral("yard.kvx"));
        WriteRecording(recording);
        ASSERT_TRUE(kxtest::ShowViewerLoggedIn(&dlg, dir.path()));
        ASSERT_TRUE(dlg->isVisible()) << "the password was taken";
        bar = dlg->findChild<CControlBarDlg*>(QStringLiteral("dlg_140"));
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override { dlg.reset(); }

    // Play on the File page with the recording in place 1 of tab 1.
    void Play() {
        CPlaybackControl::Choice files;
        files.session = 0;
        files.page = CPlaybackControl::kFilePage;
        files.slotPath[0] = recording;
        files.slotUsed[0] = true;
        files.slotMask = 0x0001;
        dlg->Playback()->StartPlayback(files);
        ASSERT_EQ(Session()->m_byState.load(), CServerSession::kFilePlayback);
    }
    CServerSession* Session() { return dlg->Connections()->Session(0); }
    CKVXLiveWnd* Tile() { return dlg->findChild<CKVXLiveWnd*>(QStringLiteral("live_0_0")); }
    void Press(int id) {
        auto* button = bar->findChild<CSkinButton*>(QStringLiteral("ctl_%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QTemporaryDir dir;
    QString recording;
    std::unique_ptr<CViewerDlg> dlg;
    CControlBarDlg* bar = nullptr;
};

TEST_F(KestrinFilePlaybackTest, PlayShowsTheFirstPictureWhilePausedWithItsTime) {
    Play();
    CKVXLiveWnd* tile = Tile();
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isVisible());
    EXPECT_EQ(tile->m_bPause, 1);
    EXPECT_EQ(tile->m_bStepMode, 1);
    ASSERT_TRUE(WaitFor([&] { return tile->Pipeline().PicturesShown() > 0; }, 10000));
    // The test pattern as the tile shows it: many colours, and not the
    // green of an empty YUY2 picture.
    const QImage shown = tile->grab().toImage();
    std::set<QRgb> colours;
    int green = 0;
    for (int y = 4; y < shown.height() - 4; y += 4) {
        for (int x = 4; x < shown.width() - 4; x += 4) {
            const QRgb c = shown.pixel(x, y);
            colours.insert(c);
            green += qRed(c) < 8 && qAbs(qGreen(c) - 135) < 8 && qBlue(c) < 8;
        }
    }
    EXPECT_GT(colours.size(), 8u);
    EXPECT_LT(green, 100);
    // Nothing plays until the bar says so.
    const int position = tile->GetPlayCurrentFrameNum();
    QTest::qWait(300);
    EXPECT_EQ(tile->GetPlayCurrentFrameNum(), position);
    // The status shows the channel and time of that picture.
    const QString now =
        QDateTime::fromSecsSinceEpoch(1174557601).toString(QStringLiteral("HH:mm:ss"));
    EXPECT_TRUE(WaitFor(
        [&] {
            return dlg->Layout().Status().Text(CStatusLabels::kNow) ==
                   QStringLiteral("3 CH, ") + now;
        },
        10000))
        << dlg->Layout().Status().Text(CStatusLabels::kNow).toStdString();
}

TEST_F(KestrinFilePlaybackTest, EveryPlayStartsAtOneTimesAndEachSpeedButtonTakes) {
    Play();
    EXPECT_EQ(bar->Model().Speed(), 1);
    Press(kxbar::kFirstSpeed + 3);  // 8x
    EXPECT_EQ(bar->Model().Speed(), 8);
    EXPECT_EQ(Session()->m_nSpeed, 8);

    // The playback closes; the next one starts at 1x, lit as such.
    dlg->OnCommand(1079);
    ASSERT_TRUE(
        WaitFor([&] { return Session()->m_byState.load() == CServerSession::kIdle; }, 10000));
    Play();
    EXPECT_EQ(bar->Model().Speed(), 1);
    EXPECT_EQ(bar->Model().At(kxbar::kFirstSpeed).look, kxbar::SpeedLook(kxbar::kFirstSpeed, true));
    EXPECT_EQ(bar->Model().At(kxbar::kFirstSpeed + 3).look,
              kxbar::SpeedLook(kxbar::kFirstSpeed + 3, false));
    // Getting ready to play leaves the tile paused.
    EXPECT_EQ(Tile()->m_bPause, 1);
    Press(kxbar::kFirstSpeed + 3);
    EXPECT_EQ(bar->Model().Speed(), 8);
    EXPECT_EQ(Session()->m_nSpeed, 8);
}

}  // namespace
