// The channel panel against the device simulator through the viewer: a DVR
// of 16 channels at 25 pictures a second on loopback. A click on a tile
// selects it and the panel shows the tile's format; a frame rate chosen in
// the panel reaches the device; a snapshot lands under Image/; the print
// command opens the print dialog on the selected tile's picture.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "common/db/CDaoDatabase.h"
#include "common/dialogs/CNoticeDlg.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "main/DevsimProcess.h"
#include "main/viewer_steps.h"
#include "support/manual_tick_timer.h"
#include "uictrl/CTalvekStatic.h"
#include "viewer/channels/CChannelControls.h"
#include "viewer/channels/CChannelPanelDlg.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/search/CPrintImageDlg.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"

namespace {

using kxtest::WaitFor;
using kxtest::WhenModal;

// Drives the whole viewer window against a simulator process and judges the result from outside:
// widget texts, the simulator's trace and files on disk. SetUp starts the simulator and enters it
// in a database under a temporary directory; StartLive opens the viewer on that directory and
// waits for live video. The tile and panel helpers search the window by object name, so they work
// only after StartLive. Places count from 0 and channels from 1: Tile(3) is channel 4.
class KestrinPanelDevsimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CTrayLock::SetTrayAllowed(false);
        // Notices are stepped by hand instead of in real time. The zero timer puts the tick off
        // until the event loop runs, when the observer has returned and the notice has its timer.
        // The lambdas hold this, so TearDown has to clear the observer.
        CNoticeDlg::SetObserver([this](CNoticeDlg& n) {
            n.SetStepTimer(&noticeTimer);
            QTimer::singleShot(0, [this] { noticeTimer.Tick(100); });
        });
        tracePath = dir.filePath(QStringLiteral("devsim.trace"));
        ASSERT_TRUE(devsim.Start({QStringLiteral("--channels"), QStringLiteral("16"),
                                  QStringLiteral("--model"), QStringLiteral("8001"),
                                  QStringLiteral("--trace"), tracePath}))
            << "devsim found no free port range";
        QString error;
        ASSERT_TRUE(
            devsim.AddToDatabase(CDaoDatabase::DefaultPath(dir.path() + QLatin1Char('/')), &error))
            << error.toStdString();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there is no window yet. Otherwise the
        // connections close while the window still exists, and the simulator stops last, so the
        // viewer does not lose its device halfway through closing.
        if (dlg) {
            dlg->Connections()->SetClosing(true);
            dlg->Connections()->Close();
        }
        dlg.reset();
        CNoticeDlg::SetObserver({});
        devsim.Stop();
    }

    // Started by the manager: no password prompt.
    void StartLive() {
        ASSERT_TRUE(kxtest::ShowViewer(&dlg, dir.path(), true));
        ASSERT_TRUE(kxtest::DoubleClickServer(*dlg, QStringLiteral("DEVSIM")));
        ASSERT_TRUE(WaitFor(
            [this] {
                // The tile is looked up again on each poll, as it may not exist at first. Only
                // place 3 is waited for; a test that needs another tile's picture must wait for
                // that itself.
                CKVXLiveWnd* t = Tile(3);
                return t != nullptr && t->m_bHasVideo.load() != 0 && t->m_nFrameRate.load() > 0 &&
                       t->isVisible();
            },
            60000));
    }

    CKVXLiveWnd* Tile(int place) {
        return dlg->findChild<CKVXLiveWnd*>(QStringLiteral("live_0_%1").arg(place));
    }
    template <typename T>
    T* PanelCtl(int id) {
        return dlg->findChild<CChannelPanelDlg*>(QStringLiteral("dlg_394"))
            ->findChild<T*>(QStringLiteral("ctl_%1").arg(id));
    }
    QString Trace() { return kxtest::TraceText(tracePath); }

    QTemporaryDir dir;
    QString tracePath;
    kxtest::DevsimProcess devsim;
    std::unique_ptr<CViewerDlg> dlg;
    // Members are destroyed in reverse order, this timer before dlg. The reset in TearDown ends
    // the viewer while notices can still use the timer.
    platform::ManualTickTimer noticeTimer;
};

TEST_F(KestrinPanelDevsimTest, ClickedTileShowsItsFormatAndTakesANewFrameRate) {
    StartLive();
    auto* panel = dlg->findChild<CChannelPanelDlg*>(QStringLiteral("dlg_394"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    QTest::mouseClick(Tile(3), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(WaitFor([this] { return dlg->Layout().SelectedLiveWnd() == Tile(3); }, 30000));
    auto* resolution = PanelCtl<CTalvekStatic>(1156);
    auto* rate = PanelCtl<QComboBox>(1016);
    ASSERT_TRUE(WaitFor(
        [&] {
            return resolution->text() == QStringLiteral("352 X 240(CIF)") &&
                   rate->currentText() == QStringLiteral("25 fps / 1 sec");
        },
        30000))
        << resolution->text().toStdString() << " / " << rate->currentText().toStdString();
    // The simulated DVR (8001): the frame rate is the one list shown.
    EXPECT_TRUE(rate->isVisible());
    EXPECT_TRUE(resolution->isVisible());
    EXPECT_FALSE(PanelCtl<QComboBox>(1015)->isVisible());

    // One step down the list: 26 pictures a second for channel 4.
    rate->setFocus();
    // A key press makes the combo box report a choice by the user; setting the index from code
    // would not emit its activated signal.
    QTest::keyClick(rate, Qt::Key_Down);
    ASSERT_TRUE(WaitFor(
        [this] {
            return Trace().contains(QStringLiteral("VIDEO_CTRL")) &&
                   Trace().contains(QStringLiteral("rate=26"));
        },
        30000))
        << Trace().toStdString();
    const QString trace = Trace();
    const qsizetype at = trace.indexOf(QStringLiteral("VIDEO_CTRL"));
    // Cuts from the keyword to the end of its line: with at = 120 and the newline at 190, 70
    // characters.
    const QString line = trace.mid(at, trace.indexOf(QLatin1Char('\n'), at) - at);
    // The codec stays the stream's (the simulator's pictures may be JPEG).
    const int codec = Tile(3)->m_bMpeg4.load() == 1 ? 1 : 2;
    // The spaces at both ends make the numbers exact: ch=14 or rate=260 would not match.
    EXPECT_TRUE(line.contains(QStringLiteral(" ch=4 codec=%1 resolution=2 rate=26 ").arg(codec)))
        << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("ignored"))) << line.toStdString();
    std::printf("devsim: %s\n", qPrintable(line));
}

TEST_F(KestrinPanelDevsimTest, SnapshotCommandWritesAJpegUnderImage) {
    StartLive();
    QTest::mouseClick(Tile(5), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(WaitFor([this] { return dlg->Layout().SelectedLiveWnd() == Tile(5); }, 30000));
    dlg->ChannelControls()->OnCommand(1203);
    const QDir images(dir.filePath(QStringLiteral("Image")));
    QStringList jpegs;
    ASSERT_TRUE(WaitFor(
        [&] {
            jpegs = images.entryList({QStringLiteral("*.jpg")}, QDir::Files);
            // The listing is empty until the folder exists. Exactly one file is accepted, so a
            // command that wrote two would time out here.
            return jpegs.size() == 1;
        },
        30000))
        << jpegs.join(QLatin1Char(',')).toStdString();
    // Place 5 is channel 6, written with two digits.
    EXPECT_TRUE(jpegs[0].startsWith(QStringLiteral("CH06 "))) << jpegs[0].toStdString();
    QFile jpeg(images.filePath(jpegs[0]));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    const QByteArray bytes = jpeg.readAll();
    ASSERT_GT(bytes.size(), 1000);
    EXPECT_EQ(bytes.left(3), QByteArray("\xFF\xD8\xFF"));
    // The start marker above and this end marker together show that the JPEG is not cut short.
    EXPECT_TRUE(bytes.endsWith(QByteArray("\xFF\xD9")));
    std::printf("snapshot: Image/%s, %lld bytes\n", qPrintable(jpegs[0]),
                static_cast<long long>(bytes.size()));
}

TEST_F(KestrinPanelDevsimTest, PrintCommandOpensThePrintDialogOnTheSelectedTile) {
    StartLive();
    QTest::mouseClick(Tile(5), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(WaitFor([this] { return dlg->Layout().SelectedLiveWnd() == Tile(5); }, 30000));
    ASSERT_TRUE(WaitFor([this] { return Tile(5)->Pipeline().PicturesShown() > 0; }, 30000));
    int shown = 0;
    int width = -1;
    QString caption;
    // The dialog is modal: it is read and cancelled from a timer.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null when no modal window is up or it is another kind, and the next tick
        // looks again.
        auto* print = dynamic_cast<CPrintImageDlg*>(QApplication::activeModalWidget());
        if (print != nullptr && print->isVisible()) {
            // Rejecting hides the dialog, so later ticks do not count it again; 1 means it opened
            // once.
            ++shown;
            width = print->PictureWidth();
            caption = print->m_strCaption;
            print->reject();
        }
    });
    poll.start();
    // This call returns only after the dialog closes, so the poll must already be running; it
    // fires inside the dialog's own event loop. If no dialog opens, shown stays 0 and width -1,
    // and the checks below fail.
    dlg->ChannelControls()->OnCommand(1204);
    poll.stop();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(width, 352);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("6 CH : "))) << caption.toStdString();
}

}  // namespace
