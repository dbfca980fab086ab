// Remote setup in the manager's main window against devsim (run inside
// scripts/in-netns.sh): the setup button, the page buttons, typing in the
// pages, a bad value stopped at Exit, then the save chain, the wait and the
// window back as it was.
#include "setup_screens.h"

#include "common/CGroupInfo.h"
#include "common/db/CLoginPwCipher.h"
#include "livewnd/devsim_process.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/main/CManagerDlg.h"
#include "manager/main/CManagerTree.h"
#include "manager/setup/CManagerSetup.h"
#include "manager/setup/CSetupPage.h"
#include "outside/Servoc/CInfoServer.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>

namespace {

using setuptest::Screenshot;
using streamtest::DevsimProcess;

// Tests the condition once more after the wait, so the result tells a met condition from a
// timeout. The condition may therefore run again after it has come true and must not change
// anything.
bool Spin(int ms, const std::function<bool()>& done) {
    streamtest::Spin(ms, done);
    return done();
}

// A file that cannot be opened gives an empty array, so a missing save fails the size or content
// check of the caller.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the real main window from a temporary folder that holds its settings, its key file and the
// device's page files, so tests share no files with each other or with an installed manager.
class SetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CLoginPwCipher::SetKeyFilePath(m_dir.filePath("keys/loginpw.key"));
        // A real message box would wait for a click and hang the test. This runner notes the text
        // and answers at once: Yes where Yes is offered, which includes the question at Exit,
        // otherwise OK.
        m_previous =
            SetManagerMessageRunner([this](QWidget*, const QString& text, QMessageBox::Icon,
                                           QMessageBox::StandardButtons buttons) {
                m_messages.push_back(text);
                if (buttons & QMessageBox::Yes) {
                    return QMessageBox::Yes;
                }
                return QMessageBox::Ok;
            });
        QDir(m_dir.path()).mkpath("pages");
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
        // The window goes first, so a message raised while it is being destroyed still reaches the
        // test's runner rather than a real box.
        m_dlg.reset();
        SetManagerMessageRunner(m_previous);
    }

    // Writes the page the simulated device will serve and returns the same bytes for comparison.
    // The page number seeds the generator, so the content is the same in each run, yet varied
    // enough that a shifted or overwritten byte shows.
    QByteArray Page(int page, int size) {
        std::mt19937 rng(static_cast<unsigned>(page));
        QByteArray b(size, '\0');
        for (char& c : b) {
            c = static_cast<char>(rng() & 0xFF);
        }
        QFile f(m_dir.filePath(QStringLiteral("pages/page%1.bin").arg(page)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        return b;
    }

    // Adds the device the way a user's entry would look, without a model or a right. The list
    // takes ownership; the returned pointer is borrowed and is valid only as long as the window's
    // lists keep the server.
    CInfoServer* AddServer(const DevsimProcess& device) {
        auto s = std::make_unique<CInfoServer>();
        s->m_strName = "Lobby DVR";
        s->m_strIP = "127.0.0.1";
        s->m_nPort = device.BasePort();
        s->m_strMAC = "00:00:00:00:00:00";
        s->m_strLoginID = "admin";
        s->m_strLoginPW = "s3cret";
        CGroupInfo* group = m_dlg->Lists().GroupList()[0];
        s->m_pGroup = group;
        s->m_nGroupIndex = group->m_nIndex;
        CInfoServer* server = m_dlg->Lists().AddServer(std::move(s));
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(m_dlg->SaveServer(true, server, false, false), 0);
        return server;
    }

    template <class T = QWidget>
    T* Ctl(int page, int id) {
        // Controls are found by object name, such as ctl_1132 on page 5. findChild gives null when
        // the name or the type T does not match, so T must be the control's real class or a base
        // of it.
        return m_dlg->Setup()->Page(page)->findChild<T*>(QStringLiteral("ctl_%1").arg(id));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CManagerDlg> m_dlg;
    ManagerMessageRunner m_previous;
    QStringList m_messages;
};

TEST_F(SetupWindowTest, DvrSetupThroughTheWindow) {
    Page(1, 877);
    Page(2, 559);
    const QByteArray event = Page(3, 1661);
    const QByteArray comm = Page(4, 334);
    Page(5, 142);
    DevsimProcess device;
    ASSERT_TRUE(
        device.Start({"--model", "8002", "--account", "admin:s3cret:1", "--mac",
                      "00:1A:2B:3C:4D:5E", "--setup-dir", m_dir.filePath("pages").toStdString()}));
    CInfoServer* server = AddServer(device);
    // The information connection learns the model and the right first.
    m_dlg->SelectServer(server);
    // Both parts are needed: right 1 shows that the login was answered, and mode 0 that the
    // information connection is over, so that setup can open its own.
    ASSERT_TRUE(
        Spin(30000, [&] { return server->m_byRight == 1 && server->m_byConnectMode == 0; }));
    ASSERT_TRUE(m_dlg->Button(1007)->isEnabled());

    QTest::mouseClick(m_dlg->Button(1007), Qt::LeftButton);
    ASSERT_TRUE(m_dlg->IsSetupMode());
    SetupBlocks& blocks = m_dlg->Setup()->Blocks();
    // The login requests the first two pages together, so both must have arrived before the test
    // goes on.
    ASSERT_TRUE(Spin(30000, [&] { return blocks.screenLoaded && blocks.record.FirstLoaded(); }));
    EXPECT_FALSE(m_dlg->Button(1007)->isVisible());
    EXPECT_EQ(m_dlg->Button(1001)->text(), "Screen");
    EXPECT_EQ(m_dlg->Button(2)->text(), "Exit");
    EXPECT_TRUE(m_dlg->Button(1003)->isEnabled());
    EXPECT_FALSE(m_dlg->Tree()->isEnabled());
    EXPECT_EQ(m_dlg->CurrentPage(), CManagerDlg::kScreenPage);
    Screenshot(m_dlg.get(), "dlg_102-setup");

    QTest::mouseClick(m_dlg->Button(1003), Qt::LeftButton);
    ASSERT_TRUE(Spin(30000, [&] { return blocks.eventLoaded; }));
    const bool buzzer = (static_cast<unsigned char>(event[452])) == 1;
    // Picks the radio button opposite to the value in byte 452, so the click is a real change
    // whatever the generated page holds.
    QTest::mouseClick(Ctl(4, buzzer ? 1108 : 1107), Qt::LeftButton);
    QTest::mouseClick(m_dlg->Button(1010), Qt::LeftButton);
    ASSERT_TRUE(Spin(30000, [&] { return blocks.commLoaded; }));
    auto* port = Ctl<QLineEdit>(5, 1132);
    // Typing replaces selected text; without the selection the digits would be added to the port
    // that was loaded.
    port->selectAll();
    QTest::keyClicks(port, "70000");
    QTest::mouseClick(m_dlg->Button(1004), Qt::LeftButton);
    ASSERT_TRUE(Spin(30000, [&] { return blocks.systemLoaded; }));
    auto* alias = Ctl<QLineEdit>(6, 1325);
    alias->selectAll();
    QTest::keyClicks(alias, "Lobby 2");

    // Exit, Yes: the port stops everything, its page shown and the field focused.
    m_messages.clear();
    QTest::mouseClick(m_dlg->Button(2), Qt::LeftButton);
    // Two messages: the question at Exit, answered Yes by the runner, and then the refusal.
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages[1].toStdString(),
              "Communication setup: PORT takes 1 to 65535 (70000 given). Nothing has been sent.");
    EXPECT_EQ(m_dlg->CurrentPage(), CManagerDlg::kCommPage);
    EXPECT_EQ(QApplication::focusWidget(), port);
    EXPECT_TRUE(m_dlg->IsSetupMode());
    EXPECT_EQ(device.CountTrace("SETUP_SAVE"), 0);
    {
        // The runner swallowed the real message, so a box with the same text is built for the
        // picture. It is opened with show, which does not block as exec would.
        QMessageBox box(QMessageBox::Warning, m_dlg->windowTitle(), m_messages[1], QMessageBox::Ok);
        box.show();
        Screenshot(&box, "bad-field-message");
    }

    port->selectAll();
    QTest::keyClicks(port, "7000");
    m_messages.clear();
    QTest::mouseClick(m_dlg->Button(2), Qt::LeftButton);
    ASSERT_TRUE(Spin(30000, [&] { return device.CountTrace("SETUP_END") == 1; }));
    // The device closed the session: input waits five seconds for it to restart.
    ASSERT_TRUE(Spin(30000, [&] { return m_dlg->Setup()->Waiting(); }));
    EXPECT_FALSE(m_dlg->isEnabled());
    // The five-second wait ends by itself, well within the 30 seconds allowed, and input comes
    // back together with the normal look.
    ASSERT_TRUE(Spin(30000, [&] { return !m_dlg->IsSetupMode(); }));
    EXPECT_TRUE(m_dlg->isEnabled());
    EXPECT_TRUE(m_dlg->Tree()->isEnabled());
    EXPECT_TRUE(m_dlg->Button(1007)->isVisible());
    EXPECT_NE(m_dlg->Button(1001)->text(), "Screen");
    EXPECT_NE(m_dlg->Button(2)->text(), "Exit");

    // Page 2 is missing on purpose: the Record page was loaded but is never saved.
    const std::vector<std::string> saves = {"page=1 len=877", "page=3 len=1661", "page=4 len=334",
                                            "page=5 len=142"};
    std::vector<std::string> seen;
    for (const std::string& line : device.TraceLines()) {
        if (line.rfind("ctl SETUP_SAVE", 0) == 0) {
            const auto at = line.find("page=");
            // Cuts the part from "page=" up to the checksum, which leaves for example "page=1
            // len=877" and keeps the comparison free of the hash.
            seen.push_back(line.substr(at, line.find(" sha256") - at));
        }
    }
    EXPECT_EQ(seen, saves);
    const QByteArray saved4 = ReadFile(m_dir.filePath("pages/page4.saved.bin"));
    ASSERT_EQ(saved4.size(), 334);
    for (int i = 0; i < 334; ++i) {
        // Bytes 64 to 67 hold the port, the one field edited on this page. All others must return
        // exactly as the device sent them, including those the page does not show.
        if (i < 64 || i > 67) {
            EXPECT_EQ(saved4[i], comm[i]) << i;
        }
    }
    // 7000 is 0x1B58, stored with the low byte first: 58 1B 00 00.
    EXPECT_EQ(saved4.mid(64, 4), QByteArray("\x58\x1b\0\0", 4));  // 7000
    // Seven letters and the closing zero make 8 bytes. The zero matters because the alias is
    // written over random bytes.
    EXPECT_EQ(ReadFile(m_dir.filePath("pages/page5.saved.bin")).mid(122, 8),
              QByteArray("Lobby 2\0", 8));
}

}  // namespace

namespace {

// Uses no device at all: the page is filled from m_WebInfo, as m_bInfoRead says the block is
// already there.
TEST_F(SetupWindowTest, DiscoveredCameraOpensItsBasicPageWithoutConnection) {
    auto s = std::make_unique<CInfoServer>();
    s->m_strName = "Door cam";
    s->m_strIP = "127.0.0.1";
    s->m_nPort = 9;  // never connected
    s->m_strMAC = "00:1A:2B:3C:4D:60";
    s->m_strModel = "2002";
    s->m_bInfoRead = 1;
    s->m_WebInfo.byData[136] = 1;                       // MPEG4
    s->m_WebInfo.byData[157] = 255;                     // no bitrate
    std::memcpy(s->m_WebInfo.byData + 139, "Door", 4);  // channel 1's title
    // The second title lies 20 bytes after the first (139 + 20 = 159). It differs from the first,
    // so the check for "Door" below also shows that channel 1 is the one displayed.
    std::memcpy(s->m_WebInfo.byData + 159, "Hall", 4);  // channel 2's
    CGroupInfo* group = m_dlg->Lists().GroupList()[0];
    s->m_pGroup = group;
    s->m_nGroupIndex = group->m_nIndex;
    CInfoServer* camera = m_dlg->Lists().AddServer(std::move(s));
    ASSERT_EQ(m_dlg->SaveServer(true, camera, false, false), 0);
    m_dlg->SelectServer(camera);
    // The condition is never true, so this simply runs the event loop for 200 ms to let the
    // selection take effect.
    Spin(200, [] { return false; });
    camera->m_byConnectMode = 0;  // no information connection either

    QTest::mouseClick(m_dlg->Button(1007), Qt::LeftButton);
    ASSERT_TRUE(m_dlg->IsSetupMode());
    EXPECT_EQ(m_dlg->CurrentPage(), CManagerDlg::kBasicPage);
    // The mode was set to 0 just before the click, so a 0 here shows that setup opened no
    // connection of its own.
    EXPECT_EQ(camera->m_byConnectMode, 0);
    // A camera has only its basic page, so the whole row of buttons is hidden and just Exit,
    // button 2, remains in use.
    for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011}) {
        EXPECT_FALSE(m_dlg->Button(id)->isVisible()) << id;
    }
    EXPECT_EQ(m_dlg->Button(2)->text(), "Exit");
    EXPECT_EQ(Ctl<QLineEdit>(7, 1360)->text(), "Door");
    EXPECT_TRUE(Ctl<QRadioButton>(7, 1357)->isChecked());
    Screenshot(m_dlg.get(), "dlg_102-setup-camera");

    // Yes: the block goes to the discovery socket, which refuses a block
    // without the discovery marker (this one never came from a reply), so
    // setup mode ends at once and the typed ID is forgotten.
    QTest::keyClicks(Ctl<QLineEdit>(7, 1055), "admin");
    m_messages.clear();
    QTest::mouseClick(m_dlg->Button(2), Qt::LeftButton);
    // The single message is the question at Exit; the refused block brings up no second one.
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_FALSE(m_dlg->IsSetupMode());
    EXPECT_TRUE(m_dlg->Button(1007)->isVisible());
    EXPECT_TRUE(Ctl<QLineEdit>(7, 1055)->text().isEmpty());
}

}  // namespace
