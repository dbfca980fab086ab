// The channel panel against the device simulator through the viewer: a DVR
// of 16 channels at 25 pictures a second on loopback. A click on a tile
// selects it and the panel shows the tile's format; a frame rate chosen in
// the panel reaches the device; a snapshot lands under Image/; the print
// command opens the print dialog on the selected tile's picture.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "common/dialogs/CNoticeDlg.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "support/manual_tick_timer.h"
#include "uictrl/CTalvekStatic.h"
#include "viewer/channels/CChannelControls.h"
#include "viewer/channels/CChannelPanelDlg.h"
#include "viewer/db/CDaoDatabase.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/search/CPrintImageDlg.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"

namespace {

const char kAccount[] = "demo";
const char kPassword[] = "devsim16";

QString Bin(const char* name) {
    return qEnvironmentVariable("KX_BIN_DIR") + QLatin1Char('/') + QLatin1String(name);
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (done()) {
            return true;
        }
        QTest::qWait(20);
    }
    return done();
}

class KestrinPanelDevsimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CTrayLock::SetTrayAllowed(false);
        CNoticeDlg::SetObserver([this](CNoticeDlg& n) {
            n.SetStepTimer(&noticeTimer);
            QTimer::singleShot(0, [this] { noticeTimer.Tick(100); });
        });
        tracePath = dir.filePath(QStringLiteral("devsim.trace"));
        // A free range of loopback ports below the ephemeral range; a range
        // another test holds is tried again.
        for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
            const int base =
                21000 + static_cast<int>(QRandomGenerator::global()->bounded(580)) * 20;
            devsim.setProgram(Bin("devsim"));
            devsim.setArguments(
                {QStringLiteral("--address"), QStringLiteral("127.0.0.1"),
                 QStringLiteral("--base-port"), QString::number(base), QStringLiteral("--channels"),
                 QStringLiteral("16"), QStringLiteral("--model"), QStringLiteral("8001"),
                 QStringLiteral("--account"), QStringLiteral("%1:%2:1").arg(kAccount, kPassword),
                 QStringLiteral("--trace"), tracePath});
            devsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            devsim.start();
            ASSERT_TRUE(devsim.waitForStarted(5000));
            QByteArray out;
            for (int waited = 0; waited < 10000 && devsim.state() == QProcess::Running;
                 waited += 50) {
                devsim.waitForReadyRead(50);
                out += devsim.readAllStandardOutput();
                if (out.contains("devsim: ready")) {
                    port = base;
                    break;
                }
            }
            if (port == 0) {
                devsim.kill();
                devsim.waitForFinished(2000);
            }
        }
        ASSERT_NE(port, 0) << "devsim found no free port range";
        QProcess mkdb;
        mkdb.start(Bin("kx_mkdb"),
                   {QStringLiteral("--demo-server"),
                    QStringLiteral("DEVSIM,127.0.0.1,%1,%2,%3").arg(port).arg(kAccount, kPassword),
                    CDaoDatabase::DefaultPath(dir.path() + QLatin1Char('/'))});
        ASSERT_TRUE(mkdb.waitForFinished(10000));
        ASSERT_EQ(mkdb.exitCode(), 0);
    }
    void TearDown() override {
        if (dlg) {
            dlg->Connections()->SetClosing(true);
            dlg->Connections()->Close();
        }
        dlg.reset();
        CNoticeDlg::SetObserver({});
        devsim.terminate();
        devsim.waitForFinished(5000);
    }

    // Started by the manager: no password prompt.
    void StartLive() {
        CViewerDlg::Options o;
        o.programFolder = dir.path() + QLatin1Char('/');
        o.settingsFile = dir.filePath(QStringLiteral("Kestrin.ini"));
        o.managerCall = true;
        dlg = std::make_unique<CViewerDlg>(std::move(o));
        ASSERT_TRUE(dlg->OnInitDialog());
        dlg->show();
        auto* tree = dlg->findChild<QTreeWidget*>(QStringLiteral("ctl_1056"));
        QList<QTreeWidgetItem*> found;
        WaitFor(
            [&] {
                tree->expandAll();
                found = tree->findItems(QStringLiteral("DEVSIM"),
                                        Qt::MatchExactly | Qt::MatchRecursive);
                return found.size() == 1;
            },
            20000);
        ASSERT_EQ(found.size(), 1);
        tree->scrollToItem(found[0]);
        const QPoint at = tree->visualItemRect(found[0]).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(WaitFor(
            [this] {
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
    QString Trace() {
        QFile f(tracePath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString tracePath;
    QProcess devsim;
    int port = 0;
    std::unique_ptr<CViewerDlg> dlg;
    platform::ManualTickTimer noticeTimer;
};

TEST_F(KestrinPanelDevsimTest, ClickedTileShowsItsFormatAndTakesANewFrameRate) {
    StartLive();
    auto* panel = dlg->findChild<CChannelPanelDlg*>(QStringLiteral("dlg_394"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    QTest::mouseClick(Tile(3), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(WaitFor([this] { return dlg->Layout().SelectedLiveWnd() == Tile(3); }, 10000));
    auto* resolution = PanelCtl<CTalvekStatic>(1156);
    auto* rate = PanelCtl<QComboBox>(1016);
    ASSERT_TRUE(WaitFor(
        [&] {
            return resolution->text() == QStringLiteral("352 X 240(CIF)") &&
                   rate->currentText() == QStringLiteral("25 fps / 1 sec");
        },
        10000))
        << resolution->text().toStdString() << " / " << rate->currentText().toStdString();
    // The simulated DVR (8001): the frame rate is the one list shown.
    EXPECT_TRUE(rate->isVisible());
    EXPECT_TRUE(resolution->isVisible());
    EXPECT_FALSE(PanelCtl<QComboBox>(1015)->isVisible());

    // One step down the list: 26 pictures a second for channel 4.
    rate->setFocus();
    QTest::keyClick(rate, Qt::Key_Down);
    ASSERT_TRUE(WaitFor(
        [this] {
            return Trace().contains(QStringLiteral("VIDEO_CTRL")) &&
                   Trace().contains(QStringLiteral("rate=26"));
        },
        10000))
        << Trace().toStdString();
    const QString trace = Trace();
    const qsizetype at = trace.indexOf(QStringLiteral("VIDEO_CTRL"));
    const QString line = trace.mid(at, trace.indexOf(QLatin1Char('\n'), at) - at);
    // The codec stays the stream's (the simulator's pictures may be JPEG).
    const int codec = Tile(3)->m_bMpeg4.load() == 1 ? 1 : 2;
    EXPECT_TRUE(line.contains(QStringLiteral(" ch=4 codec=%1 resolution=2 rate=26 ").arg(codec)))
        << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("ignored"))) << line.toStdString();
    std::printf("devsim: %s\n", qPrintable(line));
}

TEST_F(KestrinPanelDevsimTest, SnapshotCommandWritesAJpegUnderImage) {
    StartLive();
    QTest::mouseClick(Tile(5), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(WaitFor([this] { return dlg->Layout().SelectedLiveWnd() == Tile(5); }, 10000));
    dlg->ChannelControls()->OnCommand(1203);
    const QDir images(dir.filePath(QStringLiteral("Image")));
    QStringList jpegs;
    ASSERT_TRUE(WaitFor(
        [&] {
            jpegs = images.entryList({QStringLiteral("*.jpg")}, QDir::Files);
            return jpegs.size() == 1;
        },
        10000))
        << jpegs.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(jpegs[0].startsWith(QStringLiteral("CH06 "))) << jpegs[0].toStdString();
    QFile jpeg(images.filePath(jpegs[0]));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    const QByteArray bytes = jpeg.readAll();
    ASSERT_GT(bytes.size(), 1000);
    EXPECT_EQ(bytes.left(3), QByteArray("\xFF\xD8\xFF"));
    EXPECT_TRUE(bytes.endsWith(QByteArray("\xFF\xD9")));
    std::printf("snapshot: Image/%s, %lld bytes\n", qPrintable(jpegs[0]),
                static_cast<long long>(bytes.size()));
}

TEST_F(KestrinPanelDevsimTest, PrintCommandOpensThePrintDialogOnTheSelectedTile) {
    StartLive();
    QTest::mouseClick(Tile(5), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(WaitFor([this] { return dlg->Layout().SelectedLiveWnd() == Tile(5); }, 10000));
    ASSERT_TRUE(WaitFor([this] { return Tile(5)->Pipeline().PicturesShown() > 0; }, 10000));
    int shown = 0;
    int width = -1;
    QString caption;
    // The dialog is modal: it is read and cancelled from a timer.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* print = dynamic_cast<CPrintImageDlg*>(QApplication::activeModalWidget());
        if (print != nullptr && print->isVisible()) {
            ++shown;
            width = print->PictureWidth();
            caption = print->m_strCaption;
            print->reject();
        }
    });
    poll.start();
    dlg->ChannelControls()->OnCommand(1204);
    poll.stop();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(width, 352);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("6 CH : "))) << caption.toStdString();
}

}  // namespace
