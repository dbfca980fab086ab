// The manager's device search against devsim's LAN responder, in a network
// namespace of its own (lan-netns.sh): a DVR and a camera answer from their
// own addresses on 192.0.2.0/24, become rows, channel rows and tree items;
// faulty answers and a second search add nothing; a discovered camera's
// settings go back by broadcast and end setup mode when the device takes
// them. With KX_SCREENSHOT_DIR set it leaves pictures of the search notice,
// the window after it and a refusal message.
#include "common/db/CLoginPwCipher.h"
#include "common/db/CUiStringTable.h"
#include "common/dialogs/CNoticeDlg.h"
#include "db/db_test_util.h"
#include "livewnd/devsim_process.h"
#include "manager/devices/CManagerLists.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/discovery/CLanDiscovery.h"
#include "manager/main/CManagerDlg.h"
#include "manager/main/CManagerTree.h"
#include "manager/setup/CManagerSetup.h"
#include "manager/setup/CSetupSession.h"
#include "outside/Servoc/CInfoServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using streamtest::DevsimProcess;

// Asks the condition once more after the waiting, so the result says whether it holds now and not
// just that time passed. The condition is called repeatedly and must have no side effects.
bool Spin(int ms, const std::function<bool()>& done) {
    streamtest::Spin(ms, done);
    return done();
}

// Does nothing without the folder variable or a widget. The result of saving is not looked at, so
// a picture that can't be written does not fail a test.
void Screenshot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
    if (!dir.isEmpty() && widget != nullptr) {
        QDir().mkpath(dir);
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

const char* kDvr = "model=8001,mac=00:1A:2B:3C:4D:10,ip=192.0.2.10,port=4000,swr=1";
const char* kCamera = "model=2001,mac=00:1A:2B:3C:4D:11,ip=192.0.2.11,port=4000,swr=0";
// The MAC is in small letters here, but the tests look for 00:1A:2B:3C:4D:12, so it has to be in
// capitals by the time it is listed.
const char* kGateway = "MXL-2710,00:1a:2b:3c:4d:12,192.0.2.12,8404";

// Runs the whole manager window with its database, settings and key in a temporary folder.
// Messages and the search notice are diverted so that no test waits for a click, and the tests
// compare the rows in the file with devsim's trace of what reached it.
class DiscoveryLanTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("KX_LAN_NETNS") != QLatin1String("1")) {
            GTEST_SKIP() << "runs only inside tests/discovery/lan-netns.sh";
        }
        ASSERT_TRUE(m_dir.isValid());
        // Set before the window exists, so that passwords are sealed with a key in the temporary
        // folder from the first one on.
        CLoginPwCipher::SetKeyFilePath(m_dir.filePath("keys/loginpw.key"));
        // Takes the place of the modal message: the text is recorded and the question answered at
        // once. The earlier runner is kept for TearDown to put back.
        m_previous =
            SetManagerMessageRunner([this](QWidget* parent, const QString& text, QMessageBox::Icon,
                                           QMessageBox::StandardButtons buttons) {
                m_messages.push_back(text);
                // Works once: the name is cleared after the picture, so the messages that follow
                // do not overwrite it. The box is shown without waiting for an answer and
                // disappears at the end of the block.
                if (m_shootMessage) {
                    QMessageBox box(QMessageBox::Warning, QStringLiteral("Manzor"), text,
                                    QMessageBox::Ok, parent);
                    box.setObjectName(QStringLiteral("message"));
                    box.show();
                    Screenshot(&box, m_shootMessage);
                    m_shootMessage = nullptr;
                }
                // A message that offers Yes is a question and gets Yes; the others get Ok.
                return (buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
            });
        // The search's notice is shortened; it is photographed once shown.
        CNoticeDlg::SetObserver([this](CNoticeDlg& dlg) {
            dlg.SetDuration(m_noticeMs);
            ++m_notices;
            // Logins that fail while the search runs show no message.
            m_reportDuringNotice = m_dlg->m_bReportLoginFail;
            // The timer belongs to the notice, so it is dropped if the window goes before 300 ms
            // are over and never uses a dead reference. A second search takes no picture.
            QTimer::singleShot(300, &dlg, [&dlg, this] {
                if (m_notices == 1) {
                    Screenshot(&dlg, QStringLiteral("dlg_167"));
                }
            });
        });
        CManagerDlg::Options o;
        o.programFolder = m_dir.path() + "/";
        o.settingsFile = m_dir.filePath("Kestrin.ini");
        o.viewerCall = true;
        // The automatic start is off and OnStartTimer is called by hand, so that starting up is
        // over before the test body begins.
        o.autoStart = false;
        m_dlg = std::make_unique<CManagerDlg>(o);
        m_dlg->show();
        m_dlg->OnStartTimer();
        // Without the socket a search can find nothing, so the test stops here with the socket's
        // own error text and not later with missing rows.
        ASSERT_TRUE(m_dlg->Discovery().Socket().IsOpened())
            << m_dlg->Discovery().Socket().Error().toStdString();
    }
    void TearDown() override {
        // The window goes first, while the runner and the observer it may still call are in place.
        // Both hold a pointer to this fixture and must be removed before it is destroyed.
        m_dlg.reset();
        CNoticeDlg::SetObserver(nullptr);
        SetManagerMessageRunner(m_previous);
    }

    QVariant Sql(const QString& sql) const {
        return kxtest::Raw(m_dir.filePath("Manzor.mdb"), sql);
    }
    int Count(const QString& table, const QString& where = QString()) const {
        return static_cast<int>(kxtest::RawCount(m_dir.filePath("Manzor.mdb"), table, where));
    }
    // Finds the row by MAC and gives the value as text, which is why numbers are compared as
    // strings such as "8404".
    QString Col(const QString& mac, const char* column) const {
        return Sql(QStringLiteral("SELECT \"%1\" FROM ServerList WHERE MAC = '%2'")
                       .arg(QLatin1String(column), mac))
            .toString();
    }
    // Returns null for a MAC that is not listed, so tests check the pointer before they rely on
    // it. The server remains the list's.
    CInfoServer* ByMac(const QString& mac) const {
        for (CInfoServer* s : m_dlg->Lists().ServerList()) {
            if (s->m_strMAC == mac) {
                return s;
            }
        }
        return nullptr;
    }
    // Reads two levels, groups at the top and servers below them; the groups' own texts are left
    // out.
    QStringList TreeServers() const {
        QStringList out;
        QTreeWidget* t = m_dlg->Tree();
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            for (int j = 0; j < t->topLevelItem(i)->childCount(); ++j) {
                out << t->topLevelItem(i)->child(j)->text(0);
            }
        }
        return out;
    }

    // Declared before the window and so destroyed after it, because the window's database lies in
    // this folder.
    QTemporaryDir m_dir;
    std::unique_ptr<CManagerDlg> m_dlg;
    ManagerMessageRunner m_previous;
    std::vector<QString> m_messages;
    const char* m_shootMessage = nullptr;
    int m_noticeMs = 1500;
    int m_notices = 0;
    // Starts as true so that false after a search proves two things: the observer ran, and failure
    // reports were off at that moment.
    bool m_reportDuringNotice = true;
};

TEST_F(DiscoveryLanTest, ADvrAndACameraAreAddedOnceWithTheirChannelsAndTree) {
    DevsimProcess devsim;
    ASSERT_TRUE(
        devsim.Start({"--lan-device", kDvr, "--lan-device", kCamera, "--lan-gateway", kGateway}));
    m_dlg->FindDevices();
    EXPECT_EQ(m_notices, 1);
    EXPECT_GT(devsim.CountTrace("lan FIND from=192.0.2.1"), 0);
    EXPECT_GT(devsim.CountTrace("lan GATEWAY from=192.0.2.1"), 0);
    Screenshot(m_dlg.get(), QStringLiteral("dlg_102-found"));

    const QString dvr = QStringLiteral("00:1A:2B:3C:4D:10");
    const QString cam = QStringLiteral("00:1A:2B:3C:4D:11");
    const QString gw = QStringLiteral("00:1A:2B:3C:4D:12");
    EXPECT_EQ(Count(QStringLiteral("ServerList")), 3);
    EXPECT_EQ(Col(gw, "Name"), QStringLiteral("MXL-2710 - 12"));
    EXPECT_EQ(Col(gw, "Model"), QStringLiteral("9001"));
    EXPECT_EQ(Col(gw, "Port"), QStringLiteral("8404"));
    EXPECT_EQ(Col(gw, "Memo"), QStringLiteral("gateway MXL-2710\r\ndevsim"));
    EXPECT_EQ(Col(dvr, "Name"), QStringLiteral("MXL-2730 - 10"));
    EXPECT_EQ(Col(dvr, "Model"), QStringLiteral("8001"));
    EXPECT_EQ(Col(dvr, "SWRUse"), QStringLiteral("1"));
    EXPECT_EQ(Col(cam, "Name"), QStringLiteral("BHQ-110 - 11"));
    EXPECT_EQ(Col(cam, "Model"), QStringLiteral("2001"));
    for (const QString& mac : {dvr, cam, gw}) {
        // Channel rows refer to the server by its index, which the database assigned, so it is
        // looked up by MAC first.
        const QString index = Col(mac, "Index");
        EXPECT_EQ(Count(QStringLiteral("Channel"), QStringLiteral("ServerIndex = ") + index), 16);
        const QString sealed = Col(mac, "LoginPW");
        EXPECT_FALSE(sealed.isEmpty());
        EXPECT_NE(sealed, QStringLiteral("57193846"));
        EXPECT_NE(sealed, QStringLiteral("molva"));
        EXPECT_EQ(Col(mac, "LoginID"), QStringLiteral("molva"));
    }
    EXPECT_EQ(ByMac(dvr)->m_strLoginPW, QStringLiteral("57193846"));
    EXPECT_EQ(ByMac(cam)->m_bInfoRead, 1);
    QStringList tree = TreeServers();
    // Answers arrive in no fixed order, so the names are sorted before they are compared.
    tree.sort();
    EXPECT_EQ(tree, (QStringList{QStringLiteral("BHQ-110 - 11"), QStringLiteral("MXL-2710 - 12"),
                                 QStringLiteral("MXL-2730 - 10")}));
    EXPECT_FALSE(m_reportDuringNotice);
    // The search ends with login failures reported again.
    EXPECT_TRUE(m_dlg->m_bReportLoginFail);

    // The database as the search left it, for a look with sqlite3.
    if (const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        // VACUUM INTO refuses to write to a file that already has content, so the copy of an
        // earlier run is removed first.
        QFile::remove(dir + QStringLiteral("/lan-found.mdb"));
        Sql(QStringLiteral("VACUUM INTO '%1/lan-found.mdb'").arg(dir));
    }

    // A second search finds the same devices and adds nothing.
    m_dlg->FindDevices();
    // One request per search makes exactly two, so the unchanged counts below come from a search
    // that really ran: 3 servers with 16 channels each make 48.
    EXPECT_EQ(devsim.CountTrace("lan FIND from=192.0.2.1"), 2);
    EXPECT_EQ(Count(QStringLiteral("ServerList")), 3);
    EXPECT_EQ(Count(QStringLiteral("Channel")), 48);
    EXPECT_EQ(TreeServers().size(), 3);
}

TEST_F(DiscoveryLanTest, FaultyAnswersAddNothing) {
    // One window and one database serve all the faults, so a row added under one of them would
    // also fail the rounds after it. devsim is started anew for each and ends with the round.
    for (const char* fault : {"short", "long", "marker", "spoof", "zero-mac", "ack"}) {
        DevsimProcess devsim;
        // "ack" goes together with "short", while another fault is simply named twice. The
        // std::string makes the comparison go by content; two plain char pointers would be
        // compared by address.
        ASSERT_TRUE(
            devsim.Start({"--lan-device", kDvr, "--lan-device", kCamera, "--lan-fault", fault,
                          "--lan-fault", fault == std::string("ack") ? "short" : fault}))
            << fault;
        m_noticeMs = 400;
        m_dlg->FindDevices();
        EXPECT_GT(devsim.CountTrace("lan FIND from=192.0.2.1"), 0) << fault;
        EXPECT_EQ(Count(QStringLiteral("ServerList")), 0) << fault;
        // Only the discovery control may speak (nobody answered it).
        for (const QString& m : m_messages) {
            // Messages are not cleared between the rounds, so this checks those of the earlier
            // faults again.
            EXPECT_TRUE(m.startsWith(QStringLiteral("TCP Discovery Failed"))) << fault;
        }
        // The search must leave the window outside setup mode whatever the answer was.
        EXPECT_FALSE(m_dlg->IsSetupMode()) << fault;
    }
}

TEST_F(DiscoveryLanTest, NoGatewayIsAFailureMessageAndASpoofedGatewayAddsNothing) {
    // At 4600 ms the notice outlasts the gathering by 600 ms, so the failure message has come
    // before FindDevices returns.
    m_noticeMs = 4600;  // the control gathers for four seconds
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--lan-gateway", kGateway, "--lan-fault", "spoof"}));
    m_shootMessage = "message-discovery-failed";
    m_dlg->FindDevices();
    // Shows that the gateway was asked, so the missing row is due to the spoofed answer being
    // dropped.
    EXPECT_GT(devsim.CountTrace("lan GATEWAY from=192.0.2.1"), 0);
    EXPECT_EQ(Count(QStringLiteral("ServerList")), 0);
    EXPECT_EQ(m_messages, std::vector<QString>{
                              QStringLiteral("TCP Discovery Failed \r\n FAIL_NOT_EXIST_SERVER")});
}

TEST_F(DiscoveryLanTest, AFoundGatewayLogsInThroughTheMonitorControlWhenShown) {
    DevsimProcess devsim;
    // devsim serves the gateway at the very address and port it announces, with the account that
    // discovery stores for a gateway, so the login needs no further input.
    ASSERT_TRUE(devsim.Start({"--address", "192.0.2.12", "--lan-gateway", kGateway,
                              "--gateway-port", "8404", "--gateway-account", "molva:molva"}));
    m_dlg->FindDevices();
    CInfoServer* gw = ByMac(QStringLiteral("00:1A:2B:3C:4D:12"));
    ASSERT_NE(gw, nullptr);
    // Being found gives no right yet; the login has to bring it.
    EXPECT_EQ(gw->m_byRight, 0);
    // The click on the server's own tree item is what starts the login, just as for a user.
    m_dlg->OnTreeClicked(static_cast<QTreeWidgetItem*>(gw->m_hTreeItem));
    // The login runs over the network, so the event loop turns until the right is 3 or 30 seconds
    // have passed. The trace is put together just when the check fails.
    ASSERT_TRUE(Spin(30000, [&] { return gw->m_byRight == 3; })) << [&] {
        std::string t;
        for (const std::string& line : devsim.TraceLines()) {
            t += line + "\n";
        }
        return t;
    }();
    EXPECT_EQ(Col(QStringLiteral("00:1A:2B:3C:4D:12"), "Right"), QStringLiteral("3"));
}

TEST_F(DiscoveryLanTest, ACamerasSettingsEndSetupWhenTakenAndAWrongAccountIsRefused) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({"--lan-device", kCamera, "--lan-admin", "admin:secret"}));
    m_dlg->FindDevices();
    CInfoServer* cam = ByMac(QStringLiteral("00:1A:2B:3C:4D:11"));
    ASSERT_NE(cam, nullptr);
    // Setup works on the selected server, so the camera is chosen before the session starts.
    m_dlg->SelectServer(cam);

    struct Case {
        const char* password;
        bool taken;
        const char* trace;
    };
    // The refused password comes first because it leaves the session in setup mode, which the loop
    // has to end itself before the next case can start one.
    const Case cases[] = {
        {"wrong", false, "lan SETTINGS mac=00:1A:2B:3C:4D:11 refused"},
        {"secret", true, "lan SETTINGS mac=00:1A:2B:3C:4D:11 ok"},
    };
    for (const Case& c : cases) {
        // The refused case counts messages from here: the question on leaving is the first and the
        // refusal the second.
        m_messages.clear();
        CSetupSession& session = m_dlg->Setup()->Session();
        session.Start();
        ASSERT_TRUE(session.InSetupMode());
        EXPECT_EQ(m_dlg->CurrentPage(), CManagerDlg::kBasicPage);
        // The account goes into the block after Start and before Leave, because Leave is what
        // sends it.
        m_dlg->Setup()->Blocks().basic.SetAdmin(QStringLiteral("admin"),
                                                QString::fromLatin1(c.password));
        session.Leave();  // asks; the runner answers Yes
        // Set after Leave, whose question has been answered by then, so the picture shows the
        // refusal and not the question.
        if (!c.taken) {
            m_shootMessage = "message-197";
        }
        // Two waits follow one another: this one for the device to receive the settings, the next
        // for its answer to take effect in the window.
        ASSERT_TRUE(Spin(30000, [&] { return devsim.CountTrace(c.trace) > 0; })) << c.password;
        if (c.taken) {
            EXPECT_TRUE(Spin(30000, [&] { return !session.InSetupMode(); }));
        } else {
            EXPECT_TRUE(Spin(30000, [&] { return m_messages.size() >= 2; }));
            // back() on an empty list would be undefined, so the count is made certain first.
            ASSERT_GE(m_messages.size(), 2u);
            EXPECT_EQ(m_messages.back(), UiText(197));
            EXPECT_TRUE(session.InSetupMode());
            session.Leave();  // Exit again leaves without sending
            EXPECT_FALSE(session.InSetupMode());
        }
    }
    // The password never reaches the trace.
    for (const std::string& line : devsim.TraceLines()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

}  // namespace
