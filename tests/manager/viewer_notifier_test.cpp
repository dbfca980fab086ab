/*
 * Checks how a change to a group or server in the manager's lists becomes a fixed-size notice and
 * reaches a listener called Kestrin, first through CViewerNotifier in this process, then through
 * the kx_notify program. Each test starts from a temporary database whose rows are loaded into
 * CManagerLists; the notifier reads those lists, fills a SERVERCHANGE_DATA and sends its encoded
 * bytes. The sockets lie under XDG_RUNTIME_DIR, so that variable must be repointed before anything
 * listens or sends. The listener answers from this thread's event loop, so the sender has to run
 * on another thread or in another process.
 */
#include "common/CGroupInfo.h"
#include "common/ServerChangeData.h"
#include "common/db/CDaoGroupSet.h"
#include "common/db/CDaoServerListSet.h"
#include "db/db_test_util.h"
#include "manager/devices/CManagerLists.h"
#include "manager/devices/CViewerNotifier.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/window_link.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using platform::WindowFrame;
using platform::WindowLinkListener;
using platform::WindowLinkStatus;

// Field order matters: SetUp fills rows by position, so a field inserted in the middle would shift
// the values after it. The defaults let a test name just the fields it cares about, as the orphan
// row does.
struct ServerRow {
    int group = 0;
    QString name;
    QString ip;
    int ipType = 0;
    QString mac;
    QString model;
    QString loginId;
    QString loginPw;
    int swrUse = 0;
    int port = 0;
    int right = 0;
    int type = 0;
    QString memo;
};

// Returns the index the database gave the new row, which server rows then use as their group.
int AddGroupRow(CDaoDatabase* db, const QString& name) {
    CDaoGroupSet rs(db);
    rs.Open();
    rs.AddNew();
    rs.m_Name = name;
    rs.Update();
    rs.Close();
    return static_cast<int>(rs.GetLastAddedIndex());
}

int AddServerRow(CDaoDatabase* db, const ServerRow& row) {
    CDaoServerListSet rs(db);
    rs.Open();
    rs.AddNew();
    rs.m_GroupIndex = row.group;
    rs.m_Name = row.name;
    rs.m_IP = row.ip;
    rs.m_IPType = static_cast<uint8_t>(row.ipType);
    rs.m_MAC = row.mac;
    rs.m_Model = row.model;
    rs.m_LoginID = row.loginId;
    // Goes in as plain text; the recordset seals it on the way to the column, which the raw SELECT
    // in the first test confirms.
    rs.m_LoginPW = row.loginPw;
    rs.m_SWRUse = static_cast<uint8_t>(row.swrUse);
    rs.m_Port = row.port;
    rs.m_Right = static_cast<uint8_t>(row.right);
    rs.m_Type = static_cast<uint8_t>(row.type);
    rs.m_Memo = row.memo;
    rs.Update();
    rs.Close();
    return static_cast<int>(rs.GetLastAddedIndex());
}

// A database with two groups and three servers, and the manager's lists
// loaded from it; the socket folder lives in a runtime folder of the test's
// own.
class ViewerNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        // Saved before it is overwritten, so that TearDown can put it back for whatever runs next
        // in this process.
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        m_t.Open();
        // Added first, so it gets the lower index and becomes GroupList()[0], the group that
        // orphaned servers fall back to.
        m_head = AddGroupRow(&m_t.db, QString::fromUtf8("본사"));
        m_branch = AddGroupRow(&m_t.db, QString::fromUtf8("지사"));
        // Every text is filled and the group is the second one, so a dropped field or a wrong
        // fallback to the first group shows up in the comparisons.
        m_dvr = AddServerRow(
            &m_t.db, {m_branch, QString::fromUtf8("서울 1"), "192.168.0.10", 1, "00:1A:2B:3C:4D:5E",
                      "8001", "molva", "57193846", 1, 7000, 2, 0, QString::fromUtf8("메모")});
        m_camera = AddServerRow(&m_t.db, {m_head, "cam", "10.0.0.7", 0, "00:00:00:00:00:00", "4001",
                                          "admin", "pw", 0, 8000, 0, 0, ""});
        // No address, MAC or login: shows that empty columns come through as empty texts.
        m_virtual = AddServerRow(&m_t.db, {m_head, QString::fromUtf8("가상"), "", 0, "", "FF00", "",
                                           "", 0, 0, 1, 1, ""});
        // Groups go first because loading a server ties it to a group already in the list, or to
        // the first group if its own is not there.
        ASSERT_TRUE(m_lists.LoadGroups(&m_t.db));
        ASSERT_TRUE(m_lists.LoadServers(&m_t.db));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_savedRuntime); }

    // Looks a server up by its database index, not its position in the list. Callers use the
    // result without a null check, so they must pass an index that SetUp added.
    CInfoServer* Server(int index) const {
        for (CInfoServer* s : m_lists.ServerList()) {
            if (s->m_nIndex == index) {
                return s;
            }
        }
        return nullptr;
    }

    // Runs `work` on another thread while this one serves listeners, as the
    // viewer's GUI thread would.
    static void WhileServing(const std::function<void()>& work) {
        QEventLoop loop;
        std::thread worker([&] {
            work();
            // Queued, so the quit is carried out by this thread's loop. If the work ends before
            // exec() starts, the request waits in the event queue and still stops the loop; a
            // direct quit() at that moment would be lost.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        // Joining before the return keeps the captured references valid for the worker and makes
        // what it wrote, such as a status, readable here.
        worker.join();
    }

    QTemporaryDir m_runtime;
    QByteArray m_savedRuntime;
    kxtest::TempDb m_t;
    CManagerLists m_lists;
    int m_head = 0, m_branch = 0, m_dvr = 0, m_camera = 0, m_virtual = 0;
};

TEST_F(ViewerNotifierTest, ListsLoadInIndexOrderWithGroupsAndOpenedPasswords) {
    ASSERT_EQ(m_lists.GroupList().size(), 2u);
    EXPECT_EQ(m_lists.GroupList()[0]->m_nIndex, m_head);
    EXPECT_EQ(m_lists.GroupList()[1]->m_strName, QString::fromUtf8("지사"));
    ASSERT_EQ(m_lists.ServerList().size(), 3u);
    // The DVR was the first server added, so it has the lowest index and stands first, although
    // its group is the second.
    const CInfoServer* dvr = m_lists.ServerList()[0];
    EXPECT_EQ(dvr->m_nIndex, m_dvr);
    EXPECT_EQ(dvr->m_pGroup, m_lists.GroupList()[1]);
    // The channel count follows from the model text: "8001" gives 16 and "4001" gives 1.
    EXPECT_EQ(dvr->m_nMaxChannel, 16);
    EXPECT_EQ(m_lists.ServerList()[1]->m_nMaxChannel, 1);  // a network camera
    // The column holds the sealed form; the list holds the password.
    EXPECT_TRUE(kxtest::Raw(m_t.path, QStringLiteral("SELECT LoginPW FROM ServerList WHERE "
                                                     "\"Index\" = %1")
                                          .arg(m_dvr))
                    .toString()
                    .startsWith(CLoginPwCipher::kPrefix));
    EXPECT_EQ(dvr->m_strLoginPW, "57193846");

    // A server whose group is gone goes under the first group; loading again
    // starts afresh.
    ServerRow orphanRow;
    // No group has index 999. Both the group pointer and the in-memory group index are expected to
    // move to the first group, so the list ends up with m_head where the row says 999.
    orphanRow.group = 999;
    orphanRow.name = "orphan";
    const int orphan = AddServerRow(&m_t.db, orphanRow);
    ASSERT_TRUE(m_lists.LoadServers(&m_t.db));
    // Three old servers and the orphan. If loading appended instead of starting afresh, there
    // would be seven.
    ASSERT_EQ(m_lists.ServerList().size(), 4u);
    EXPECT_EQ(m_lists.ServerList()[3]->m_nIndex, orphan);
    EXPECT_EQ(m_lists.ServerList()[3]->m_pGroup, m_lists.GroupList()[0]);
    EXPECT_EQ(m_lists.ServerList()[3]->m_nGroupIndex, m_head);
}

TEST_F(ViewerNotifierTest, RecordCarriesWhatTheListsHoldForAddedAndModifiedOnly) {
    CViewerNotifier notifier(&m_lists);
    // The defaults, -1 for numbers and empty for texts, are what an unfilled record decodes to. A
    // case therefore lists just the fields the notifier should have set.
    struct Expect {
        QString groupName;
        int groupIndex = -1, serverIndex = -1, ipType = -1, swrUse = -1, port = -1, right = -1,
            type = -1;
        QString ip, mac, model, name, loginId, loginPw, memo;
    };
    // Expected for deletions, unknown indexes, kinds and actions: the notice still goes out with
    // its kind, action and index, but carries no details.
    const Expect nothing;
    // Filled by position. The first member, the group name, stays empty because a server's record
    // gives its group by index alone.
    const Expect dvr{{},
                     m_branch,
                     m_dvr,
                     1,
                     1,
                     7000,
                     2,
                     0,
                     "192.168.0.10",
                     "00:1A:2B:3C:4D:5E",
                     "8001",
                     QString::fromUtf8("서울 1"),
                     "molva",
                     "57193846",
                     QString::fromUtf8("메모")};
    Expect virt;
    virt.groupIndex = m_head;
    virt.serverIndex = m_virtual;
    virt.ipType = virt.swrUse = virt.port = 0;
    virt.right = virt.type = 1;
    virt.model = "FF00";
    virt.name = QString::fromUtf8("가상");
    // A group's record carries its name and nothing more; even groupIndex stays -1, as the group
    // is identified by the record's Index.
    Expect head;
    head.groupName = QString::fromUtf8("본사");

    // Kind 0 is a group and 1 a server; action 0 is added, 1 modified and 2 deleted. The last two
    // rows step just outside those ranges.
    struct Case {
        const char* what;
        int kind, action, index;
        Expect expect;
    };
    const Case cases[] = {
        {"group added", 0, 0, m_head, head},
        {"group renamed", 0, 1, m_head, head},
        {"group deleted", 0, 2, m_head, nothing},
        {"group not in the list", 0, 1, 999, nothing},
        {"server added", 1, 0, m_dvr, dvr},
        {"server modified", 1, 1, m_dvr, dvr},
        {"virtual server added", 1, 0, m_virtual, virt},
        {"server deleted", 1, 2, m_dvr, nothing},
        {"server not in the list", 1, 1, 999, nothing},
        {"another kind", 2, 1, m_dvr, nothing},
        {"another action", 1, 3, m_dvr, nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Passing through Encode and Decode checks the byte layout along with the choice of
        // fields.
        const auto r =
            SERVERCHANGE_DATA::Decode(notifier.BuildRecord(c.kind, c.action, c.index).Encode());
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->Kind, c.kind);
        EXPECT_EQ(r->Action, c.action);
        EXPECT_EQ(r->Index, c.index);
        const Expect& e = c.expect;
        EXPECT_EQ(r->GroupName, e.groupName);
        EXPECT_EQ(r->GroupIndex, e.groupIndex);
        EXPECT_EQ(r->ServerIndex, e.serverIndex);
        EXPECT_EQ(r->IP, e.ip);
        EXPECT_EQ(r->IPType, e.ipType);
        EXPECT_EQ(r->MAC, e.mac);
        EXPECT_EQ(r->Model, e.model);
        EXPECT_EQ(r->Name, e.name);
        EXPECT_EQ(r->LoginID, e.loginId);
        EXPECT_EQ(r->LoginPW, e.loginPw);
        EXPECT_EQ(r->SWRUse, e.swrUse);
        EXPECT_EQ(r->Port, e.port);
        EXPECT_EQ(r->Right, e.right);
        EXPECT_EQ(r->Type, e.type);
        EXPECT_EQ(r->Memo, e.memo);
    }
}

// The record is built from memory at the moment of the call: a change made
// to the in-memory record (a rename, a move, a relay) is what is sent.
TEST_F(ViewerNotifierTest, RecordFollowsTheInMemoryRecordNotTheDatabase) {
    CViewerNotifier notifier(&m_lists);
    m_lists.GroupList()[0]->m_strName = QString::fromUtf8("새 이름");
    EXPECT_EQ(notifier.BuildRecord(0, 1, m_head).GroupName, QString::fromUtf8("새 이름"));

    CInfoServer* dvr = Server(m_dvr);
    // Only the index is changed, while m_pGroup still points to the old group. The record must
    // follow m_nGroupIndex, so code that moves a server has to update that field before notifying.
    dvr->m_nGroupIndex = m_head;
    dvr->m_strSWRIP = "203.0.113.9";  // the relay's address is never sent
    const SERVERCHANGE_DATA r = notifier.BuildRecord(1, 1, m_dvr);
    EXPECT_EQ(r.GroupIndex, m_head);
    // The relay flag is sent as 1, yet the address beside it stays the server's own.
    EXPECT_EQ(r.SWRUse, 1);
    EXPECT_EQ(r.IP, "192.168.0.10");
}

// Limits of the manager's input fill each field but its closing zero.
TEST_F(ViewerNotifierTest, LongestTextsKeepTheirClosingZeroInsideTheirFields) {
    CInfoServer* dvr = Server(m_dvr);
    dvr->m_strName = "ABCDEFGHIJKLMN";  // 14
    dvr->m_strLoginID = "account8";
    dvr->m_strLoginPW = "pass1234";
    dvr->m_strMemo = QString(200, QChar('m'));
    CViewerNotifier notifier(&m_lists);
    const QByteArray bytes = notifier.BuildRecord(1, 1, m_dvr).Encode();
    // The name, login and password fields lie back to back: 87 + 15 = 102, 102 + 17 = 119, and the
    // password's 9 bytes end at 128. A changed width in one of them moves all that follows, and
    // the reader of the notice must change with it.
    ASSERT_EQ(bytes.size(), 356);
    EXPECT_EQ(bytes.mid(87, 15), QByteArray("ABCDEFGHIJKLMN\0", 15));
    // Eight characters in a 17-byte field leave nine zeros, which shows that the rest of the field
    // is cleared and not just closed by one zero.
    EXPECT_EQ(bytes.mid(102, 17), QByteArray("account8\0\0\0\0\0\0\0\0\0", 17));
    EXPECT_EQ(bytes.mid(119, 9), QByteArray("pass1234\0", 9));
    EXPECT_EQ(bytes.mid(144, 200), QByteArray(200, 'm'));
    // The 200 characters end at byte 344; the zeros after them show that the memo is closed as
    // well.
    EXPECT_EQ(bytes.mid(344, 10), QByteArray(10, '\0'));
    // Korean: 7 two-byte characters fill the name's 14 bytes; an eighth
    // does not fit whole and is left out.
    dvr->m_strName = QString::fromUtf8("한글이름입니다요");
    const QByteArray korean = notifier.BuildRecord(1, 1, m_dvr).Encode();
    // Two bytes a character, where UTF-8 would take three. Cutting by bytes alone could leave half
    // a character at the end, so whole characters are dropped: eight would need 16 bytes and 14
    // are available.
    EXPECT_EQ(korean.mid(87, 15).toHex(' '),
              QByteArray("c7 d1 b1 db c0 cc b8 a7 c0 d4 b4 cf b4 d9 00"));
}

TEST_F(ViewerNotifierTest, NotifyViewerSendsTheRecordToKestrinOrNothing) {
    CViewerNotifier notifier(&m_lists);
    // Stays empty until the worker has stored a result, so the comparison below also fails if the
    // notifier never ran.
    std::optional<WindowLinkStatus> status;
    // No viewer: nothing to reach, and no error.
    EXPECT_EQ(notifier.NotifyViewer(1, 1, m_dvr), WindowLinkStatus::NoListener);

    std::vector<WindowFrame> seen;
    WindowLinkListener viewer([&](const WindowFrame& f) {
        seen.push_back(f);
        return 1u;
    });
    ASSERT_EQ(viewer.Listen("Kestrin"), WindowLinkListener::ListenStatus::Listening);
    // Called directly on this thread, NotifyViewer would wait for an answer that only this
    // thread's event loop can give.
    WhileServing([&] { status = notifier.NotifyViewer(1, 1, m_dvr); });
    EXPECT_EQ(status, WindowLinkStatus::Handled);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, 0u);
    EXPECT_EQ(seen[0].dwData, 0u);
    // Building the record again gives the same bytes because nothing changed the lists in between.
    EXPECT_EQ(seen[0].data, notifier.BuildRecord(1, 1, m_dvr).Encode());
}

// --- kx_notify ---------------------------------------------------------------

class KxNotifyTest : public ViewerNotifierTest {
protected:
    // Runs kx_notify while this thread serves listeners; its exit code.
    int Run(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child process must look in the same socket folder as the listener here, and use the
        // same key file as the one the passwords were sealed with.
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("KX_LOGINPW_KEY_FILE", CLoginPwCipher::KeyFilePath());
        p.setProcessEnvironment(env);
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        // A program that cannot be started reports errorOccurred and never finished; without this
        // connection the loop would not end.
        QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        p.start(qEnvironmentVariable("KX_BIN_DIR") + "/kx_notify", args);
        loop.exec();
        // An error can stop the loop while the process is still running. This gives it up to 10
        // seconds to end before its output and status are read.
        if (p.state() != QProcess::NotRunning) {
            p.waitForFinished(10000);
        }
        m_out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        // A crash gives -1, which cannot be mistaken for one of the exit codes the test expects.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QStringList Args(int kind, int action, int index) const {
        return {"--db",     m_t.path,
                "--kind",   QString::number(kind),
                "--action", QString::number(action),
                "--index",  QString::number(index)};
    }

    QString m_out;
};

// Goes through the exit codes in turn: 1 for no listener, 0 for handled, 6 for a refused folder, 3
// for no answer in time, 5 for a database that is not there and 2 for bad arguments. The order
// matters, since the later steps reuse the folder and the listener's name.
TEST_F(KxNotifyTest, ExitCodeTellsWhatBecameOfTheNotice) {
    EXPECT_EQ(Run(Args(1, 1, m_dvr)), 1);
    EXPECT_EQ(m_out, "no listener");

    std::vector<QByteArray> seen;
    // Held by pointer so that it can be destroyed halfway through, which frees the name Kestrin
    // for the silent socket.
    auto viewer = std::make_unique<WindowLinkListener>([&](const WindowFrame& f) {
        seen.push_back(f.data);
        return 1u;
    });
    ASSERT_EQ(viewer->Listen("Kestrin"), WindowLinkListener::ListenStatus::Listening);
    EXPECT_EQ(Run(Args(1, 0, m_dvr)), 0);
    EXPECT_EQ(m_out, "handled");
    ASSERT_EQ(seen.size(), 1u);
    // What the manager's own lists would send, password opened from the
    // sealed column with the same key file.
    EXPECT_EQ(seen[0], CViewerNotifier(&m_lists).BuildRecord(1, 0, m_dvr).Encode());
    EXPECT_EQ(SERVERCHANGE_DATA::Decode(seen[0])->LoginPW, "57193846");
    // The output may end up in a terminal or a log, so the password must not appear in it.
    EXPECT_FALSE(m_out.contains("57193846"));

    // A folder others may enter is not used.
    const QByteArray folder = platform::WindowLinkFolder().toLocal8Bit();
    ASSERT_EQ(chmod(folder.constData(), 0755), 0);
    EXPECT_EQ(Run(Args(0, 1, m_head)), 6);
    // Put back at once, or the runs below would stop at the folder check too and never reach what
    // they test.
    ASSERT_EQ(chmod(folder.constData(), 0700), 0);
    EXPECT_EQ(seen.size(), 1u);

    // A viewer that takes the notice but never answers.
    viewer.reset();
    // The socket file is the listener's name plus ".sock". The listener has to be gone first,
    // because bind fails on a path that already exists.
    const QByteArray path = (platform::WindowLinkFolder() + "/Kestrin.sock").toLocal8Bit();
    const int silent = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure was zeroed above, so the byte after the copied path already closes the text.
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    // Nobody calls accept. The kernel completes the connection from the backlog, so kx_notify gets
    // through and then waits for a reply that does not come, until its short timeout ends the run.
    ASSERT_EQ(listen(silent, 4), 0);
    EXPECT_EQ(Run(Args(1, 1, m_dvr) + QStringList{"--timeout", "200"}), 3);
    close(silent);

    EXPECT_EQ(Run({"--db", m_t.path + ".missing", "--kind", "0", "--action", "0", "--index", "1"}),
              5);
    // The database exists in these two runs, so code 2 comes from the arguments alone: a kind that
    // is not a number, then a missing action and index.
    EXPECT_EQ(Run({"--db", m_t.path, "--kind", "x", "--action", "0", "--index", "1"}), 2);
    EXPECT_EQ(Run({"--db", m_t.path, "--kind", "0"}), 2);
}

}  // namespace
