// The viewer's links to its devices when something happens to one of them
// while its tab is live: a device of a virtual server that drops its link
// and comes back, and a device the manager deletes from the list. Against
// the device simulator on loopback; every wait is for the pictures or the
// trace lines it is about.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "common/db/CDaoChannelSet.h"
#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoServerListSet.h"
#include "common/dialogs/CNoticeDlg.h"
#include "db/db_test_util.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "main/DevsimProcess.h"
#include "main/viewer_steps.h"
#include "support/manual_tick_timer.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"

namespace {

using kxtest::WaitFor;

// The account a virtual server's places log in with (the settings' default).
constexpr char kPlaceAccount[] = "molva:57193846:1";

class KestrinLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CTrayLock::SetTrayAllowed(false);
        CNoticeDlg::SetObserver([this](CNoticeDlg& n) {
            texts << n.Title() + QLatin1Char('|') + n.Line(0) + QLatin1Char('|') + n.Line(1);
            n.SetStepTimer(&noticeTimer);
            QTimer::singleShot(0, [this] { noticeTimer.Tick(100); });
        });
        dbPath = CDaoDatabase::DefaultPath(dir.path() + QLatin1Char('/'));
    }
    void TearDown() override {
        dlg.reset();
        CNoticeDlg::SetObserver({});
    }

    QString TracePath(const char* name) const { return dir.filePath(QLatin1String(name)); }
    static QStringList DeviceArgs(const QString& trace) {
        return {QStringLiteral("--channels"), QStringLiteral("16"),
                QStringLiteral("--model"),    QStringLiteral("8001"),
                QStringLiteral("--rate"),     QStringLiteral("10"),
                QStringLiteral("--trace"),    trace};
    }

    void StartAndLogIn() {
        ASSERT_TRUE(kxtest::ShowViewerLoggedIn(&dlg, dir.path()));
        ASSERT_TRUE(dlg->isVisible()) << "the password was taken";
    }

    CServerSession* Session(int tab) { return dlg->Connections()->Session(tab); }
    CKVXLiveWnd* Tile(int tab, int place) {
        return dlg->findChild<CKVXLiveWnd*>(QStringLiteral("live_%1_%2").arg(tab).arg(place));
    }
    // Pictures each tile of the tab has shown so far.
    std::array<int, 16> Shown(int tab) {
        std::array<int, 16> n{};
        for (int p = 0; p < 16; ++p) {
            CKVXLiveWnd* tile = Tile(tab, p);
            n[static_cast<std::size_t>(p)] =
                tile != nullptr ? tile->Pipeline().PicturesShown() : -1;
        }
        return n;
    }
    // Places of the tab that showed no picture since `since`.
    QList<int> Still(int tab, const std::array<int, 16>& since) {
        QList<int> still;
        const std::array<int, 16> now = Shown(tab);
        for (int p = 0; p < 16; ++p) {
            if (now[static_cast<std::size_t>(p)] <= since[static_cast<std::size_t>(p)]) {
                still << p;
            }
        }
        return still;
    }
    // Waits until every tile of the tab has shown a new picture.
    bool AllTilesMove(int tab, int ms, QList<int>* still) {
        const std::array<int, 16> before = Shown(tab);
        const bool moved = WaitFor([&] { return Still(tab, before).isEmpty(); }, ms);
        *still = Still(tab, before);
        return moved;
    }
    static std::string Places(const QList<int>& places) {
        QStringList out;
        for (int p : places) {
            out << QString::number(p);
        }
        return out.join(QLatin1Char(' ')).toStdString();
    }

    QTemporaryDir dir;
    QString dbPath;
    std::unique_ptr<CViewerDlg> dlg;
    platform::ManualTickTimer noticeTimer;
    QStringList texts;
};

// A virtual server shows channels 1-8 of device A in places 1-8 and
// channels 1-8 of device B in places 9-16. B drops its control link 2 s
// after its login; Servoc brings it back. A never lost anything, so its
// places play on throughout, and B's come back once it has logged in again.
TEST_F(KestrinLinksTest, AVirtualTabKeepsItsOtherDeviceLiveWhileOneReconnects) {
    const QString script = dir.filePath(QStringLiteral("drop.script"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2000 drop\n");
    }
    kxtest::DevsimProcess a;
    kxtest::DevsimProcess b;
    ASSERT_TRUE(a.Start(DeviceArgs(TracePath("a.trace")) +
                        QStringList{QStringLiteral("--account"), QLatin1String(kPlaceAccount)}));
    ASSERT_TRUE(b.Start(DeviceArgs(TracePath("b.trace")) +
                        QStringList{QStringLiteral("--account"), QLatin1String(kPlaceAccount),
                                    QStringLiteral("--script"), script}));
    {
        CDaoDatabase db;
        db.Open(dbPath);
        db.Execute(QStringLiteral("INSERT INTO \"Group\" (\"Name\") VALUES ('Site')"));
        CDaoServerListSet servers(&db);
        servers.Open();
        std::array<int, 2> real{};
        const std::array<int, 2> ports{a.Port(), b.Port()};
        for (std::size_t i = 0; i < 2; ++i) {
            real[i] = kxtest::AddKnownDvr(
                servers, i == 0 ? QStringLiteral("DEV-A") : QStringLiteral("DEV-B"), ports[i]);
        }
        servers.AddNew();
        servers.m_GroupIndex = 1;
        servers.m_Name = QStringLiteral("VIRT");
        servers.m_Type = 1;
        servers.m_Model = QStringLiteral("FF00");
        servers.m_Right = 1;
        servers.Update();
        const int virt = static_cast<int>(servers.GetLastAddedIndex());
        servers.Close();
        CDaoChannelSet channels(&db);
        channels.Open();
        for (int place = 0; place < 16; ++place) {
            channels.AddNew();
            channels.m_ServerIndex = virt;
            channels.m_CHIndex = static_cast<uint8_t>(place);
            channels.m_Name = QStringLiteral("V%1").arg(place + 1);
            channels.m_Real_Server = real[place < 8 ? 0 : 1];
            channels.m_Real_CHIndex = static_cast<uint8_t>(place % 8);
            channels.m_UseChannel = 1;
            channels.Update();
        }
        channels.Close();
    }
    StartAndLogIn();
    ASSERT_TRUE(kxtest::DoubleClickServer(*dlg, QStringLiteral("VIRT")));

    // B's link drops and Servoc logs in again.
    const auto logins = [&](const char* trace) {
        return kxtest::TraceLines(TracePath(trace), QStringLiteral("ctl LOGIN account=molva"))
            .filter(QStringLiteral(" ok "))
            .size();
    };
    ASSERT_TRUE(WaitFor([&] { return logins("b.trace") >= 2; }, 60000))
        << "B logged in " << logins("b.trace") << " times; notices "
        << texts.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(logins("a.trace"), 1);

    // Both devices' places play: A's went on, B's are back.
    QList<int> still;
    EXPECT_TRUE(AllTilesMove(0, 30000, &still))
        << "places without new pictures: " << Places(still) << "; pump " << Session(0)->IsPumping();
    EXPECT_TRUE(Session(0)->IsPumping());
    EXPECT_EQ(Session(0)->m_byState.load(), CServerSession::kLive);
}

// The manager deletes the connected DVR: the viewer takes it out of its
// tree, but the tab keeps using it. Twenty seconds on (well past the link's
// keep-alive limit) all sixteen tiles still get pictures, and the connect
// button still disconnects the tab.
TEST_F(KestrinLinksTest, ADeletedDeviceStaysLiveInItsTabUntilItIsDisconnected) {
    kxtest::DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start(DeviceArgs(TracePath("dvr.trace"))));
    QString error;
    ASSERT_TRUE(devsim.AddToDatabase(dbPath, &error)) << error.toStdString();
    const int index =
        kxtest::Raw(dbPath,
                    QStringLiteral("SELECT \"Index\" FROM ServerList WHERE Name = 'DEVSIM'"))
            .toInt();
    ASSERT_GT(index, 0);
    StartAndLogIn();
    ASSERT_TRUE(kxtest::DoubleClickServer(*dlg, QStringLiteral("DEVSIM")));
    QList<int> still;
    ASSERT_TRUE(WaitFor([&] { return Session(0)->m_bEstablished == 1; }, 60000));
    ASSERT_TRUE(AllTilesMove(0, 60000, &still)) << "no pictures: " << Places(still);

    // The manager's notice, as kx_notify sends it to the window "Kestrin".
    QProcess notify;
    notify.start(kxtest::Bin("kx_notify"),
                 {QStringLiteral("--db"), dbPath, QStringLiteral("--kind"), QStringLiteral("1"),
                  QStringLiteral("--action"), QStringLiteral("2"), QStringLiteral("--index"),
                  QString::number(index)});
    ASSERT_TRUE(WaitFor([&] { return notify.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(notify.exitCode(), 0) << notify.readAllStandardOutput().toStdString();
    QElapsedTimer since;
    since.start();
    auto* tree = dlg->findChild<QTreeWidget*>(QStringLiteral("ctl_1056"));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(
        tree->findItems(QStringLiteral("DEVSIM"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());

    // Still live twenty seconds after the delete.
    ASSERT_TRUE(WaitFor([&] { return since.elapsed() >= 20000; }, 30000));
    EXPECT_TRUE(AllTilesMove(0, 30000, &still))
        << "places without new pictures: " << Places(still) << "; notices "
        << texts.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(Session(0)->m_bDisconnected, 0);
    EXPECT_EQ(Session(0)->m_byState.load(), CServerSession::kLive);
    EXPECT_EQ(kxtest::TraceLines(TracePath("dvr.trace"), QStringLiteral("ctl LOGIN ")).size(), 1);

    // The connect button still reaches the tab's server and disconnects it.
    QTest::mouseClick(dlg->findChild<QWidget*>(QStringLiteral("ctl_1010")), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return Session(0)->m_pServer == nullptr; }, 30000));
    EXPECT_TRUE(WaitFor(
        [&] {
            return !kxtest::TraceLines(TracePath("dvr.trace"), QStringLiteral("ctl CH_CLOSE"))
                        .isEmpty();
        },
        30000));
}

}  // namespace
