// The remote setup session over the real Servoc against the devsim program
// (run inside scripts/in-netns.sh): the pages a DVR and a camera serve, the
// blocks the session saves back, and a second session that reads them.
#include "livewnd/devsim_process.h"

#include "manager/setup/CServocSetupLink.h"
#include "manager/setup/CSetupSession.h"

#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using streamtest::DevsimProcess;

// Runs the event loop until done() or ms have passed; returns done().
bool Spin(
    int ms, const std::function<bool()>& done = [] { return false; }) {
    // done() is asked again after the wait, so the result tells the state at the end and not why
    // the loop stopped. The default predicate is false, which makes Spin(300) a plain pause whose
    // result means nothing.
    streamtest::Spin(ms, done);
    return done();
}

// A file that can't be opened yields an empty array and no error, so a caller that must tell "not
// saved" from "saved" has to check the size or the content.
QByteArray ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QByteArray(s.data(), static_cast<int>(s.size()));
}

// A main window without widgets: the notices go to the session, the look
// is written down.
class Window final : public QObject, public ISetupHost {
public:
    // blocks is declared above the private members, so it is built before m_session is handed it
    // and destroyed after it. Moving it below m_session would break that; m_link has to stay ahead
    // of m_session for the same reason.
    explicit Window(CInfoServer* server)
        : m_server(server), m_link(this), m_session(m_link, *this, blocks) {}

    SetupBlocks blocks;
    // Replies for Ask(), used up from the front, one for each question. A test puts its reply here
    // before the call that asks.
    std::deque<Answer> answers;
    // Journal of logins, texts, messages, close waits and the final leave, in the order they came.
    // A test compares it whole, so an unexpected error text fails it as surely as a missing step.
    std::vector<std::string> seen;
    // Pages reported as loaded since the last clear(). Being a set, it counts a page that loads
    // twice once, and waits on size() mean distinct pages.
    std::set<int> loaded;
    CSetupSession& Session() { return m_session; }

    CInfoServer* SelectedServer() const override { return m_server; }
    void EnterSetupLook(bool) override {}
    void LeaveSetupLook() override { seen.push_back("leave"); }
    void EnablePageButtons(bool) override {}
    void ShowPage(int) override {}
    void PageLoaded(int page) override { loaded.insert(page); }
    void FocusControl(int, int) override {}
    void StartLiveCheckTimer() override {}
    void StopLiveCheckTimer() override {}
    void ShowText(int text) override { seen.push_back("text " + std::to_string(text)); }
    void ShowMessage(const QString& m) override { seen.push_back(m.toStdString()); }
    // The question's number is ignored: replies are matched to questions by order alone.
    Answer Ask(int) override {
        const Answer a = answers.empty() ? kCancel : answers.front();
        answers.pop_front();
        return a;
    }
    // The wait after the device closed the session is the window's timer;
    // kept short here.
    void BeginCloseWait(int) override {
        seen.push_back("wait");
        // The timer fires from the event loop, so CloseWaitOver() runs after BeginCloseWait() has
        // returned to the session, and the test must be spinning for it to come. With this as
        // context, the call is dropped if the window is gone first.
        QTimer::singleShot(20, this, [this] { m_session.CloseWaitOver(); });
    }
    void ShowServer() override {}
    bool SendDiscoverySettings(const QByteArray&) override { return false; }

protected:
    // Notices reach the window as Qt events and are passed straight to the session, which is why a
    // test makes progress only while Spin() runs. Returning true ends their handling here; other
    // events must go on to QObject::event().
    bool event(QEvent* e) override {
        if (platform::NoticeEvent* n = platform::AsNotice(e)) {
            if (n->Message() == WM_SERVER_LOGIN_OK) {
                // Written before the session gets the notice, so "login" stands ahead of anything
                // the session does in answer to it.
                seen.push_back("login");
            }
            m_session.OnNotice(n->Message(), n->WParam(), n->LParam(), {m_server});
            return true;
        }
        return QObject::event(e);
    }

private:
    CInfoServer* m_server;
    CServocSetupLink m_link;
    CSetupSession m_session;
};

// A temporary directory shared with the devsim process through --setup-dir: the test puts
// pageN.bin there and finds pageN.saved.bin after a save. Declare it before the DevsimProcess, so
// that it is destroyed after it.
class Folder {
public:
    Folder() {
        // mkdtemp() overwrites the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/setup-devsim-XXXXXX";
        if (::mkdtemp(dir) != nullptr) {
            m_path = dir;
        }
    }
    ~Folder() {
        // The overload with an error code reports a failed removal without throwing, which matters
        // in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Writes size bytes from a fixed seed and returns them as the reference for later comparison.
    // mt19937 gives the same sequence everywhere, so a failure repeats. Random content also puts
    // values into fields that no control would offer, so a save that normalises a byte it should
    // leave alone shows up.
    QByteArray WriteRandom(const std::string& name, int size, std::uint32_t seed) const {
        std::mt19937 rng(seed);
        QByteArray b(size, '\0');
        for (char& c : b) {
            c = static_cast<char>(rng() & 0xFF);
        }
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the device is started.
        std::ofstream(m_path + "/" + name, std::ios::binary).write(b.constData(), b.size());
        return b;
    }
    QByteArray Read(const std::string& name) const { return ReadFile(m_path + "/" + name); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Fills in what a login needs. The user and password have to match the --account argument the
// tests give devsim, and the tests call this after Start(), when the device's port is asked for.
void PointAt(CInfoServer& server, const DevsimProcess& device, const char* model) {
    server.m_strName = "devsim";
    server.m_strIP = QStringLiteral("127.0.0.1");
    server.m_nPort = device.BasePort();
    server.m_strLoginID = QStringLiteral("admin");
    server.m_strLoginPW = QStringLiteral("s3cret");
    server.m_strModel = QString::fromLatin1(model);
    server.m_byRight = 1;
    server.SetLinkTimings(3000, 200, 500);
}

// Offsets at which the two arrays differ, over their common length only. Against an empty array
// the result is an empty set, so it can't stand in for a size check.
std::set<int> Changed(const QByteArray& a, const QByteArray& b) {
    std::set<int> d;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            d.insert(i);
        }
    }
    return d;
}

// The SETUP_ lines of devsim's trace, without ids, digests and sessions.
std::vector<std::string> SetupTrace(const DevsimProcess& device) {
    std::vector<std::string> out;
    for (const std::string& line : device.TraceLines()) {
        // rfind(text, 0) can match at position 0 alone, so this is a test for the prefix; other
        // trace lines are skipped.
        if (line.rfind("ctl SETUP_", 0) != 0) {
            continue;
        }
        // The line is cut at spaces and put together again without the words that differ from run
        // to run: "ctl SETUP_LOAD id=7 page=1" becomes "ctl SETUP_LOAD page=1". What is left can
        // be compared as fixed text.
        std::string kept;
        std::size_t pos = 0;
        while (pos < line.size()) {
            std::size_t end = line.find(' ', pos);
            if (end == std::string::npos) {
                end = line.size();
            }
            const std::string word = line.substr(pos, end - pos);
            if (word.rfind("id=", 0) != 0 && word.rfind("sha256=", 0) != 0 &&
                word.rfind("sess=", 0) != 0) {
                kept += (kept.empty() ? "" : " ") + word;
            }
            // Steps over the space. After the last word end is line.size(), so pos goes past it
            // and the loop ends.
            pos = end + 1;
        }
        out.push_back(kept);
    }
    return out;
}

TEST(SetupDevsimTest, DvrPagesAreReadChangedAndSavedBackInOrder) {
    Folder folder;
    const QByteArray page1 = folder.WriteRandom("page1.bin", 877, 1);
    folder.WriteRandom("page2.bin", 559, 2);
    const QByteArray page3 = folder.WriteRandom("page3.bin", 1661, 3);
    const QByteArray page4 = folder.WriteRandom("page4.bin", 334, 4);
    const QByteArray page5 = folder.WriteRandom("page5.bin", 142, 5);
    DevsimProcess device;
    ASSERT_TRUE(device.Start(
        {"--model", "8002", "--account", "admin:s3cret:1", "--setup-dir", folder.Path()}));
    CInfoServer server;
    PointAt(server, device, "8002");
    Window window(&server);
    CSetupSession& session = window.Session();

    session.Start();
    ASSERT_TRUE(session.InSetupMode());
    // Pages 1 and 2 come without a button; page 2 is the later of them, so its arrival means both
    // loads are done.
    ASSERT_TRUE(Spin(30000, [&] { return window.loaded.count(2) == 1; }));
    // The three buttons are pressed without waiting in between. The trace below then shows that
    // the loads for pages 3, 4 and 5 still go out one after another in the order pressed.
    for (int button : {1003, 1010, 1004}) {
        session.OnPageButton(button);
    }
    ASSERT_TRUE(Spin(30000, [&] { return window.loaded.size() == 5; }));
    EXPECT_TRUE(window.blocks.screen.Wide());

    // The alias and one Event switch change; every other byte goes back.
    const int buzzer = static_cast<int>(page3[452]) & 0xFF;
    window.blocks.system.SetAlias("Lobby 2");
    // The random byte may hold anything, so the new value is picked to differ from it: 1 becomes
    // 0, and another value such as 77 becomes 1. Offset 452 therefore has to turn up in the
    // comparison below.
    window.blocks.event.Model().SetValue(EventSetupBlock::kBuzzer, buzzer == 1 ? 0 : 1);
    window.answers = {ISetupHost::kYes};
    // Leave() returns true with the saves still to be done. Setup mode ends later, after the
    // device has closed the session and the window's wait is over, hence the spin that follows.
    ASSERT_TRUE(session.Leave());
    ASSERT_TRUE(Spin(30000, [&] { return !session.InSetupMode(); }));

    // Pages 1 and 4 were not edited and are saved all the same, while page 2 is loaded but not
    // sent back. SETUP_END has to follow the last save.
    EXPECT_EQ(SetupTrace(device), (std::vector<std::string>{
                                      "ctl SETUP_LOAD page=1 length=877",
                                      "ctl SETUP_LOAD page=2 length=559",
                                      "ctl SETUP_LOAD page=3 length=1661",
                                      "ctl SETUP_LOAD page=4 length=334",
                                      "ctl SETUP_LOAD page=5 length=142",
                                      "ctl SETUP_SAVE page=1 len=877 saved",
                                      "ctl SETUP_SAVE page=3 len=1661 saved",
                                      "ctl SETUP_SAVE page=4 len=334 saved",
                                      "ctl SETUP_SAVE page=5 len=142 saved",
                                      "ctl SETUP_END closed",
                                  }));
    EXPECT_EQ(folder.Read("page1.saved.bin"), page1);
    EXPECT_EQ(folder.Read("page4.saved.bin"), page4);
    EXPECT_EQ(Changed(page3, folder.Read("page3.saved.bin")), std::set<int>{452});
    const QByteArray saved5 = folder.Read("page5.saved.bin");
    ASSERT_EQ(saved5.size(), 142);
    // The alias fills bytes 122 to 141. A random byte there may happen to equal the new one, so
    // the exact set of changes isn't known and the range is checked instead.
    for (int o : Changed(page5, saved5)) {
        EXPECT_TRUE(o >= 122 && o < 142) << o;
    }
    // The explicit length keeps the zeros in the comparison: 7 characters and 13 zeros make the
    // 20-byte field. Without it the array would end at the first zero.
    EXPECT_EQ(saved5.mid(122, 20), QByteArray("Lobby 2\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.Path() + "/page2.saved.bin")));
    EXPECT_EQ(window.seen, (std::vector<std::string>{"login", "wait", "leave"}));

    // A second session reads back what was saved, and leaving with No sends nothing.
    server.m_byLogin = 0;
    // The set still holds the five pages of the first session; left as it is, the next wait would
    // succeed before anything had arrived.
    window.loaded.clear();
    session.Start();
    ASSERT_TRUE(Spin(30000, [&] { return window.loaded.count(2) == 1; }));
    session.OnPageButton(1003);
    session.OnPageButton(1004);
    // Four pages this time: 1 and 2 from the start, 3 and 5 from the buttons. Page 4 is not asked
    // for.
    ASSERT_TRUE(Spin(30000, [&] { return window.loaded.size() == 4; }));
    EXPECT_EQ(window.blocks.system.Model().Text(SystemSetupBlock::kAlias), "Lobby 2");
    EXPECT_EQ(window.blocks.event.Model().Value(EventSetupBlock::kBuzzer), buzzer == 1 ? 0 : 1);
    window.answers = {ISetupHost::kNo};
    session.Leave();
    EXPECT_FALSE(session.InSetupMode());
    // Gives a save sent by mistake time to reach the trace. The four counted next are those of the
    // first session, pages 1, 3, 4 and 5.
    Spin(300);
    EXPECT_EQ(device.CountTrace("SETUP_SAVE"), 4);
}

TEST(SetupDevsimTest, CameraBasicPageIsSavedWithCodeTitleAndAdminFields) {
    Folder folder;
    QByteArray page9 = folder.WriteRandom("page9.bin", 224, 9);
    DevsimProcess device;
    ASSERT_TRUE(device.Start(
        {"--model", "2001", "--account", "admin:s3cret:1", "--setup-dir", folder.Path()}));
    CInfoServer server;
    PointAt(server, device, "2001");
    Window window(&server);
    CSetupSession& session = window.Session();

    session.Start();
    ASSERT_TRUE(Spin(30000, [&] { return window.loaded.count(9) == 1; }));
    // The loaded page also stands unchanged in the server's own buffer, so it is compared before
    // the edits below.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(server.m_WebInfo.byData), 224), page9);
    window.blocks.basic.Model().SetText(WebInfoBlock::kTitle, "Gate 1", 0);
    // The ID has 16 characters, the most its 17-byte field can hold with a terminating zero.
    window.blocks.basic.SetAdmin("ABCDEFGHIJKLMNOP", "pw123456");
    window.answers = {ISetupHost::kYes};
    session.Leave();
    ASSERT_TRUE(Spin(30000, [&] { return !session.InSetupMode(); }));

    EXPECT_EQ(SetupTrace(device), (std::vector<std::string>{
                                      "ctl SETUP_LOAD page=9 length=224",
                                      "ctl SETUP_SAVE page=9 len=224 saved",
                                      "ctl SETUP_END closed",
                                  }));
    const QByteArray saved = folder.Read("page9.saved.bin");
    ASSERT_EQ(saved.size(), 224);
    // Byte 8 has to be 2 in the saved block, whatever the random page held there.
    EXPECT_EQ(saved[8], 2);
    // The fields adjoin: the ID takes bytes 10 to 26 and the password 27 to 43. Together they are
    // the range 10 to 44 allowed in the loop below.
    EXPECT_EQ(saved.mid(10, 17), QByteArray("ABCDEFGHIJKLMNOP\0", 17));
    EXPECT_EQ(saved.mid(27, 17), QByteArray("pw123456\0\0\0\0\0\0\0\0\0", 17));
    EXPECT_EQ(saved.mid(139, 17), QByteArray("Gate 1\0\0\0\0\0\0\0\0\0\0\0", 17));
    // Beside those, only what the link leaves unused goes back, as zeros:
    // the addresses under DHCP, an xDSL account on Ethernet.
    const bool dhcp = page9[92] == 1;
    const bool ethernet = page9[91] != 1;
    // Seed 9 fixes bytes 91 and 92, so the same cases apply in each run. A changed byte passes if
    // it lies in an edited field, or if it belongs to the unused link settings and has become
    // zero; a change anywhere else fails with its offset.
    for (int o : Changed(page9, saved)) {
        const bool unused = (dhcp && o >= 69 && o < 85) || (ethernet && o >= 94 && o < 136);
        EXPECT_TRUE(o == 8 || (o >= 10 && o < 44) || (o >= 139 && o < 156) ||
                    (unused && saved[o] == 0))
            << o;
    }
    // Sent, the typed admin fields are gone from the manager.
    EXPECT_TRUE(window.blocks.basic.AdminPassword().isEmpty());
    // No password ever reaches the trace.
    for (const std::string& line : device.TraceLines()) {
        // Both secrets are looked for: the one typed for the administrator and the one used to log
        // in.
        EXPECT_EQ(line.find("pw123456"), std::string::npos) << line;
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    }
}

}  // namespace
