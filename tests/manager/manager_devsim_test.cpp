// The manager's information connection against devsim's control role: the
// main window selects a server, logs in for its details and stores them;
// a device with another MAC changes nothing; a refused account opens the
// server dialog. Run inside scripts/in-netns.sh.
#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/CLoginPwCipher.h"
#include "common/db/CUiStringTable.h"
#include "db/db_test_util.h"
#include "livewnd/devsim_process.h"
#include "manager/devices/CDeviceStore.h"
#include "manager/devices/CManagerLists.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/main/CManagerDlg.h"
#include "outside/Servoc/CInfoServer.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using streamtest::DevsimProcess;

// Runs the event loop until done() or ms have passed; returns done().
bool Spin(int ms, const std::function<bool()>& done = nullptr) {
    streamtest::Spin(ms, done);
    // The condition is asked once more after the wait, so a timeout gives its latest value. With
    // no condition the result is false and the call is a plain wait of ms.
    return done && done();
}

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Each test gets its own temporary program folder and a started window over it. Message boxes are
// answered Ok and their texts collected in m_messages, so no box waits for a user.
class ManagerDevsimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CLoginPwCipher::SetKeyFilePath(m_dir.filePath("keys/loginpw.key"));
        m_previous = SetManagerMessageRunner(
            [this](QWidget*, const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
                m_messages.push_back(text);
                return QMessageBox::Ok;
            });
        CManagerDlg::Options o;
        o.programFolder = m_dir.path() + "/";
        o.settingsFile = m_dir.filePath("Kestrin.ini");
        o.viewerCall = true;
        o.autoStart = false;
        m_dlg = std::make_unique<CManagerDlg>(o);
        m_dlg->show();
        m_dlg->OnStartTimer();
    }
    void TearDown() override {
        // The window goes first: a message it gives while closing still reaches the collector, and
        // only then does the earlier runner return.
        m_dlg.reset();
        SetManagerMessageRunner(m_previous);
    }

    // A server row as the server dialog leaves it: no model, no right, the
    // MAC unknown unless given.
    CInfoServer* AddServer(const DevsimProcess& device, const char* name,
                           const char* mac = "00:00:00:00:00:00", const char* password = "s3cret") {
        auto s = std::make_unique<CInfoServer>();
        s->m_strName = name;
        s->m_strIP = "127.0.0.1";
        s->m_nPort = device.BasePort();
        s->m_strMAC = mac;
        s->m_strLoginID = "admin";
        s->m_strLoginPW = password;
        // A fresh folder already holds one group, so index 0 exists. The server carries both the
        // pointer and the group's m_nIndex, which must agree.
        CGroupInfo* group = m_dlg->Lists().GroupList()[0];
        s->m_pGroup = group;
        s->m_nGroupIndex = group->m_nIndex;
        // Ownership passes to the lists here. The raw pointer returned is what the tests keep, and
        // it lasts as long as the lists hold the server.
        CInfoServer* server = m_dlg->Lists().AddServer(std::move(s));
        EXPECT_EQ(m_dlg->SaveServer(true, server, false, false), 0);
        return server;
    }

    // Reads the data file and not the object in memory, so it shows what was really written. The
    // quotes are needed because Index and Right are SQL keywords.
    QVariant Row(const CInfoServer* s, const char* column) const {
        return kxtest::Raw(m_dir.path() + "/Manzor.mdb",
                           QStringLiteral("SELECT \"%1\" FROM ServerList WHERE \"Index\" = %2")
                               .arg(QLatin1String(column))
                               .arg(s->m_nIndex));
    }
    // n counts from zero while the channels are numbered from one: channel 10 is asked for as 9.
    QString ChannelRow(const CInfoServer* s, int n) const {
        return kxtest::Raw(m_dir.path() + "/Manzor.mdb",
                           QStringLiteral("SELECT Name FROM Channel WHERE ServerIndex = %1 AND "
                                          "CHIndex = %2")
                               .arg(s->m_nIndex)
                               .arg(n))
            .toString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CManagerDlg> m_dlg;
    ManagerMessageRunner m_previous;
    QStringList m_messages;
};

TEST_F(ManagerDevsimTest, SelectingADeviceStoresWhatItsLoginTells) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        const char* model;
        int right;
        const char* first;  // channel 1's name afterwards
        const char* tenth;  // channel 10's
        const char* sixteenth;
    };
    const Case cases[] = {
        {"DVR 8001, names of the first kind",
         {"--model", "8001", "--name-kind", "0", "--name", "1=Gate", "--name", "10=Hall", "--name",
          "16=Yard"},
         "8001",
         1,
         "Gate",
         "Hall",
         "Yard"},
        {"DVR 8003, nine channels",
         {"--model", "8003", "--name", "1=\xec\xa3\xbc\xec\xb0\xa8\xec\x9e\xa5", "--name",
          "10=Hall"},
         "8003",
         1,
         "주차장",
         "",
         ""},
        {"camera 4001 as a guest",
         {"--model", "4001", "--name", "1=Door"},
         "4001",
         2,
         "Door",
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both accounts exist on each device; the last field of an account is the right its login
        // gives, 1 or 2. The server row's MAC is all zeros, so the device's MAC does not stop the
        // details from being stored.
        std::vector<std::string> options = {"--account", "admin:s3cret:1",
                                            "--account", "guest:visitor:2",
                                            "--mac",     "00:1A:2B:3C:4D:5E"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        DevsimProcess device;
        ASSERT_TRUE(device.Start(options));
        // One window serves all three cases, so the servers pile up and need different names:
        // 8001, 8003 and, where the case text starts with c, cam.
        CInfoServer* s = AddServer(device, c.what[0] == 'c' ? "cam" : c.model, "00:00:00:00:00:00",
                                   c.right == 2 ? "visitor" : "s3cret");
        // Only the object changes here, after AddServer has saved the row with admin; the login
        // below goes by the object.
        if (c.right == 2) {
            s->m_strLoginID = "guest";
        }
        const std::int64_t before = QDateTime::currentSecsSinceEpoch();
        m_dlg->SelectServer(s);
        // Right starts at 0 and turns 1 or 2 when the details are stored, so it serves as the
        // signal. The other columns are read straight after it and must be there by then.
        ASSERT_TRUE(Spin(30000, [&] { return Row(s, "Right").toInt() != 0; }));
        EXPECT_EQ(Row(s, "Model").toString(), QString::fromLatin1(c.model));
        EXPECT_EQ(Row(s, "Right").toInt(), c.right);
        EXPECT_GE(Row(s, "LastDateTime").toLongLong(), before);
        EXPECT_EQ(Row(s, "MAC").toString(), "00:00:00:00:00:00");  // never written
        EXPECT_EQ(ChannelRow(s, 0), U(c.first));
        EXPECT_EQ(ChannelRow(s, 9), U(c.tenth));
        EXPECT_EQ(ChannelRow(s, 15), U(c.sixteenth));
        EXPECT_EQ(static_cast<CChannelInfo*>(s->m_pChannel[0])->m_strName, U(c.first));
        EXPECT_EQ(m_dlg->Button(1007)->isEnabled(), c.right == 1);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
        // The connection is closed once the details are in.
        Spin(30000, [&] { return s->m_byConnectMode == 0; });
        EXPECT_EQ(s->m_byConnectMode, 0);

        // Selected again within the minute: no second login.
        const int logins = device.CountTrace("ctl LOGIN ");
        m_dlg->SelectServer(s);
        // With no condition this waits the full half second, time for an unwanted login to show in
        // the device's trace.
        Spin(500);
        EXPECT_EQ(device.CountTrace("ctl LOGIN "), logins);
    }
}

TEST_F(ManagerDevsimTest, AnotherMacWritesNothingAndARefusedAccountOpensTheServerDialog) {
    DevsimProcess device;
    ASSERT_TRUE(device.Start({"--account", "admin:s3cret:1", "--model", "8002", "--mac",
                              "00:1A:2B:3C:4D:5E", "--name", "1=Gate"}));
    // The row's MAC ends in 99 and the device's in 5E, so the login succeeds but the answer counts
    // as another device's.
    CInfoServer* moved = AddServer(device, "moved", "00:1A:2B:3C:4D:99");
    m_dlg->SelectServer(moved);
    // Nothing is expected to change in the data file, so the wait goes by the device's own trace.
    // The half second after it gives a wrong write time to appear.
    ASSERT_TRUE(Spin(30000, [&] { return device.CountTrace("ok conn=") >= 1; }));
    Spin(500);
    EXPECT_EQ(Row(moved, "Right").toInt(), 0);
    EXPECT_EQ(Row(moved, "Model").toString(), "");
    EXPECT_EQ(Row(moved, "LastDateTime").toLongLong(), 0);
    EXPECT_EQ(ChannelRow(moved, 0), "1 CH");

    // Another device for it: a second row without a MAC at the same address
    // and port would be refused as a duplicate.
    DevsimProcess refusing;
    ASSERT_TRUE(refusing.Start({"--account", "admin:s3cret:1", "--model", "8002"}));
    CInfoServer* refused = AddServer(refusing, "refused", "00:00:00:00:00:00", "wrong");
    QStringList opened;
    QTimer watch;
    // The refusal opens a modal dialog that nobody is there to answer. The timer goes on firing
    // inside the dialog's own loop, notes the object name and closes it, so the wait below can
    // end.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened << modal->objectName();
            modal->close();
        }
    });
    watch.start(20);
    m_dlg->SelectServer(refused);
    ASSERT_TRUE(Spin(30000, [&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{"dlg_164"});
    // The messages were never cleared, so a size of 1 also shows that the device with the other
    // MAC raised none.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], QStringLiteral("refused : ") + UiText(191));
    EXPECT_EQ(refused->m_byConnectMode, 0);
    EXPECT_EQ(Row(refused, "Right").toInt(), 0);
}

}  // namespace
