// The viewer's main window with a gateway device (model 9001) in its list,
// against devsim's gateway role: connecting the server logs in all 16
// channels, renames the tab when they are up and shows channel 1's
// pictures; a wrong password shows nothing; the tab closes cleanly.
#include "gateway/gateway_device.h"
#include "gateway/gateway_fixture.h"
#include "gateway/sha256_hex.h"

#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoGroupSet.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/CUiStringTable.h"
#include "common/dialogs/CNoticeDlg.h"
#include "gatewnd/CKVXGateWnd.h"
#include "main/viewer_steps.h"
#include "outside/Servoc/CInfoServer.h"
#include "support/manual_tick_timer.h"
#include "uictrl/CMenuXP.h"
#include "uictrl/CxSkinButton.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using gatewaytest::Bytes;
using streamtest::Spin;

// Runs the whole viewer against one device. SetUp writes two servers into a new database before
// the window is shown, one with the right password and one with a wrong one; the tests then drive
// the connections and read the device's trace for the outcome.
class KestrinGateway : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Started before the servers are added, because AddServer stores the device's port.
        ASSERT_TRUE(device.Start({"--gateway-account", "molva:57193846"}));
        CTrayLock::SetTrayAllowed(false);
        // The observer gives each notice a hand-driven step timer, so no test waits for real time
        // to pass. The tick is posted, which makes it run from the event loop after this callback
        // has returned.
        CNoticeDlg::SetObserver([this](CNoticeDlg& n) {
            ++notices;
            n.SetStepTimer(&noticeTimer);
            QTimer::singleShot(0, [this] { noticeTimer.Tick(100); });
        });
        // Both paths point into the temporary folder before the viewer starts, which keeps the
        // tests off the user's own settings and key.
        qputenv("KX_LOGINPW_KEY_FILE", dir.filePath(QStringLiteral("keys/loginpw.key")).toUtf8());
        qputenv("KX_SETTINGS_FILE", dir.filePath(QStringLiteral("Kestrin.ini")).toUtf8());
        CDaoDatabase db;
        db.Open(CDaoDatabase::DefaultPath(dir.path() + QLatin1Char('/')));
        ASSERT_TRUE(db.IsOpen());
        CDaoGroupSet g(&db);
        g.Open();
        g.AddNew();
        g.m_Name = QStringLiteral("Gates");
        g.Update();
        g.Close();
        good = AddServer(db, QStringLiteral("Gate East"), QStringLiteral("57193846"));
        wrong = AddServer(db, QStringLiteral("Gate West"), QStringLiteral("wrong"));
        db.Close();

        ASSERT_TRUE(kxtest::ShowViewer(&dlg, dir.path(), true));
        QTest::qWait(150);
    }
    void TearDown() override {
        // The window goes first, while noticeTimer, the observer and the two variables are still
        // in force.
        dlg.reset();
        CNoticeDlg::SetObserver({});
        qunsetenv("KX_SETTINGS_FILE");
        qunsetenv("KX_LOGINPW_KEY_FILE");
    }

    // Adds one gateway row and returns its index, which FindServer takes later. Group 1 is the one
    // SetUp has just added to the empty database, so that has to happen first.
    int AddServer(CDaoDatabase& db, const QString& name, const QString& password) {
        CDaoServerListSet rs(&db);
        rs.Open();
        rs.AddNew();
        rs.m_GroupIndex = 1;
        rs.m_Name = name;
        rs.m_IP = QStringLiteral("127.0.0.1");
        rs.m_Port = device.Port();
        rs.m_Model = QStringLiteral("9001");
        rs.m_LoginID = QStringLiteral("molva");
        rs.m_LoginPW = password;
        rs.m_Right = 3;
        rs.Update();
        const int index = static_cast<int>(rs.GetLastAddedIndex());
        rs.Close();
        return index;
    }
    CInfoServer* Server(int index) { return dlg->Lists()->FindServer(index); }
    CKVXGateWnd* Gate(int tab, int channel) {
        return dlg->findChild<CKVXGateWnd*>(QStringLiteral("gate_%1_%2").arg(tab).arg(channel));
    }
    QString TabText(int tab) {
        // Tab buttons are numbered from 1361, so tab 2 is ctl_1363. With no such button the caller
        // gets an empty text and no null access.
        auto* b = dlg->findChild<CxSkinButton*>(QStringLiteral("ctl_%1").arg(1361 + tab));
        return b != nullptr ? b->text() : QString();
    }

    QTemporaryDir dir;
    gatewaytest::GatewayDevice device;
    std::unique_ptr<CViewerDlg> dlg;
    platform::ManualTickTimer noticeTimer;
    int notices = 0;
    int good = 0;
    int wrong = 0;
};

TEST_F(KestrinGateway, ConnectShowsChannelOneAndRenamesTheTabThenCloses) {
    ASSERT_NE(Server(good), nullptr);
    CViewerConnections* connections = dlg->Connections();
    ASSERT_TRUE(connections->Connect(Server(good)));
    EXPECT_EQ(connections->Session(0)->m_byState, CServerSession::kGateway);
    CKVXGateWnd* first = Gate(0, 0);
    ASSERT_NE(first, nullptr);
    // Connect returns before the logins are done. Picture, START lines and tab text come in their
    // own time, so the wait covers all three.
    Spin(30000, [&] {
        return first->Picture().HasPicture() && device.CountTrace("gw START") == 16 &&
               TabText(0) == QStringLiteral("Gate East");
    });
    EXPECT_EQ(device.CountTrace("gw LOGIN ch=1 account=molva ok"), 16);
    EXPECT_EQ(device.CountTrace("gw START ch=1 kind=2 rate=10 "), 1);
    EXPECT_EQ(TabText(0), QStringLiteral("Gate East"));
    ASSERT_TRUE(first->Picture().HasPicture());
    Bytes rows(gatewaytest::kPictureBytes);
    first->CopyFrameImage(rows.data());
    // The rows come as blue-green-red and the hashes are of red-green-blue, so the outer two bytes
    // of each pixel change places.
    for (std::size_t i = 0; i < rows.size(); i += 3) {
        std::swap(rows[i], rows[i + 2]);
    }
    const std::string sha = gatewaytest::Sha256Hex(rows.data(), rows.size());
    EXPECT_TRUE(sha == gatewaytest::kFirstPictureSha256 || sha == gatewaytest::kSecondPictureSha256)
        << sha;

    // A 2 x 2 page shows the first four channels.
    dlg->SetSplit(2, 1);
    dlg->ApplyLayout();
    Spin(30000, [&] {
        for (int k = 0; k < 4; ++k) {
            if (!Gate(0, k)->isVisible()) {
                return false;
            }
        }
        return true;
    });
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(Gate(0, k)->isVisible()) << k;
    }
    // Optional picture of the page for a look by eye; without the variable the step is skipped,
    // and its result decides nothing.
    if (const char* shots = std::getenv("KX_GATEWAY_SHOT_DIR"); shots != nullptr) {
        dlg->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/gateway_2x2.png"));
    }

    connections->Disconnect(Server(good));
    // The sixteen BYE lines may reach the trace after Disconnect has returned, so they are awaited
    // before they are counted.
    Spin(30000, [&] { return device.CountTrace("gw BYE") == 16; });
    EXPECT_EQ(device.CountTrace("gw BYE"), 16);
    EXPECT_EQ(connections->Session(0)->m_byState, CServerSession::kIdle);
    EXPECT_EQ(TabText(0), QStringLiteral("Server 1"));
    for (int k = 0; k < 16; ++k) {
        EXPECT_FALSE(Gate(0, k)->isVisible()) << k;
    }
}

TEST_F(KestrinGateway, AWrongPasswordShowsNothing) {
    CViewerConnections* connections = dlg->Connections();
    // True says that the tab was taken, not that the login worked; the device judges the password
    // later, once per channel.
    ASSERT_TRUE(connections->Connect(Server(wrong)));
    Spin(30000, [&] { return device.CountTrace("gw LOGIN ch=1 account=molva fail=1") == 16; });
    EXPECT_EQ(device.CountTrace("gw LOGIN ch=1 account=molva fail=1"), 16);
    // The trace must stay free of START, so the test gives a late one 300 ms to turn up.
    Spin(300);
    EXPECT_EQ(device.CountTrace("gw START"), 0);
    // The rename comes with a login that succeeded, so the tab must not carry this server's name.
    EXPECT_NE(TabText(0), QStringLiteral("Gate West"));
    for (int k = 0; k < 16; ++k) {
        EXPECT_FALSE(Gate(0, k)->Picture().HasPicture()) << k;
    }
    connections->Disconnect(Server(wrong));
}

TEST_F(KestrinGateway, ConnectAndCloseCyclesLeaveNoDecoderOrConnectionBehind) {
    CViewerConnections* connections = dlg->Connections();
    // KX_GATEWAY_CYCLES sets a longer run (a sanitizer build runs 100).
    const int cycles = qEnvironmentVariableIntValue("KX_GATEWAY_CYCLES") > 0
                           ? qEnvironmentVariableIntValue("KX_GATEWAY_CYCLES")
                           : 5;
    for (int i = 0; i < cycles; ++i) {
        ASSERT_TRUE(connections->Connect(Server(good)));
        // The trace is not cleared between rounds, so the targets grow: 16 after the first round,
        // 32 after the second.
        Spin(30000, [&] { return device.CountTrace("gw START") == 16 * (i + 1); });
        // ASSERT stops at the first bad round, as the totals of later rounds build on this one.
        ASSERT_EQ(device.CountTrace("gw START"), 16 * (i + 1)) << "round " << i;
        connections->Disconnect(Server(good));
        Spin(30000, [&] { return device.CountTrace("gw BYE") == 16 * (i + 1); });
        ASSERT_EQ(device.CountTrace("gw BYE"), 16 * (i + 1)) << "round " << i;
        ASSERT_EQ(connections->Session(0)->m_byState, CServerSession::kIdle) << "round " << i;
    }
    // After the first round each control logs in with its own channel.
    EXPECT_EQ(device.CountTrace("account=molva ok"), cycles * 16);
    EXPECT_EQ(device.CountTrace("gw BYE"), cycles * 16);
}

// A right click on a gateway tile shows the gateway menu: the tile's own
// block without the live-only items, the tab's close item; its pause item
// pauses that tile, and the next menu marks it.
TEST_F(KestrinGateway, TheGatewayMenuPausesTheRightClickedTile) {
    CViewerConnections* connections = dlg->Connections();
    ASSERT_TRUE(connections->Connect(Server(good)));
    Spin(30000, [&] { return TabText(0) == QStringLiteral("Gate East"); });
    dlg->SetSplit(2, 1);
    dlg->ApplyLayout();
    // Tile 3 is the last of the four on a 2 x 2 page, so its showing means the page has been laid
    // out that far.
    Spin(30000, [&] { return Gate(0, 3)->isVisible(); });
    CKVXGateWnd* tile = Gate(0, 3);
    ASSERT_TRUE(tile->isVisible());
    QStringList ids;
    QStringList channelItems;
    bool pauseMarked = false;
    // The first pass picks the pause item; the second just reads the menu and closes it.
    bool choose = true;
    // Looks for the open menu every 20 ms and tries again up to triesLeft times, so 400 allows
    // about 8 seconds. It calls itself through the std::function, and triesLeft is copied because
    // the parameter is gone when the timer fires.
    std::function<void(int)> answer = [&](int triesLeft) {
        QTimer::singleShot(20, [&, triesLeft] {
            auto* menu = qobject_cast<CMenuXP*>(QApplication::activePopupWidget());
            // Item 1079 identifies the gateway menu, so another popup that happens to be open is
            // passed over.
            if (menu == nullptr || menu->ActionOf(1079) == nullptr) {
                if (triesLeft > 0) {
                    answer(triesLeft - 1);
                }
                return;
            }
            ids.clear();
            channelItems.clear();
            CMenuXP* channel = nullptr;
            QAction* channelAction = nullptr;
            for (const CMenuXP::Entry& e : menu->Entries()) {
                // Sub-menus are kept out of ids; the one holding item 1203 is the channel block,
                // and its action is needed later to open it.
                auto* sub = e.action ? qobject_cast<CMenuXP*>(e.action->menu()) : nullptr;
                if (e.item != nullptr && !e.item->m_bSeparator && sub == nullptr) {
                    ids.append(QString::number(e.item->m_dwID));
                }
                if (sub != nullptr && sub->ActionOf(1203) != nullptr) {
                    channel = sub;
                    channelAction = e.action;
                }
            }
            ASSERT_NE(channel, nullptr);
            for (const CMenuXP::Entry& e : channel->Entries()) {
                if (e.item != nullptr && !e.item->m_bSeparator) {
                    channelItems.append(QString::number(e.item->m_dwID));
                }
            }
            pauseMarked = channel->ActionOf(1201)->isChecked();
            // The close item also goes in by its text, as that carries the server's name.
            ids.append(menu->ActionOf(1079)->text());
            if (!choose) {
                menu->close();
                return;
            }
            // Through the keyboard: into the channel sub-menu, then pause.
            menu->setActiveAction(channelAction);
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(menu, &right);
            // The sub-menu gets 200 ms to open before the Return key is sent to it. channel is
            // copied, since this lambda runs after the outer one has ended.
            QTimer::singleShot(200, [channel] {
                channel->setActiveAction(channel->ActionOf(1201));
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(channel, &enter);
            });
        });
    };
    // The poll is queued before the click, so it runs even if showing the menu holds up sendEvent.
    answer(400);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10),
                            tile->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(tile, &click);
    Spin(30000, [&] { return tile->GetPause(); });
    EXPECT_EQ(connections->SelectedKind(), CViewerConnections::Selection::kGate);
    EXPECT_EQ(connections->SelectedPlace(), 3);
    EXPECT_EQ(tile->FrameState(), CKVXGateWnd::kFrameSelected);
    EXPECT_EQ(ids.mid(0, 1), QStringList{"1025"});
    EXPECT_TRUE(ids.contains(UiText(82).replace(QStringLiteral("%s"), "Gate East")));
    // The order counts too: pause, 1201, comes last in the block although its id is the lowest.
    EXPECT_EQ(channelItems, (QStringList{"1202", "1203", "1204", "1205", "1201"}));
    EXPECT_FALSE(pauseMarked);
    EXPECT_TRUE(tile->GetPause());

    choose = false;
    answer(400);
    QApplication::sendEvent(tile, &click);
    // pauseMarked was false after the first menu, so true can come only from the second.
    Spin(30000, [&] { return pauseMarked; });
    EXPECT_TRUE(pauseMarked);
    connections->Disconnect(Server(good));
    Spin(30000, [&] { return device.CountTrace("gw BYE") == 16; });
}

}  // namespace
