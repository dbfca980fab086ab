// End to end: viewerhost shows the seeded tree and listens as the viewer;
// kx_notify, run after each change the manager would make to the database,
// sends the notice, and the tree viewerhost prints follows every kind and
// action. Blocks of the wrong size change nothing. Both programs get a
// private runtime folder of their own, so no other listener can answer.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "common/ServerChangeData.h"
#include "lists/lists_test_db.h"
#include "platform/window_link.h"

namespace {

using liststest::U;

QString Bin(const char* name) {
    return qEnvironmentVariable("KX_BIN_DIR") + QLatin1Char('/') + QLatin1String(name);
}

// Sets one variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        // Runs after the initialisers, which have already saved the old value.
        qputenv(name, value);
    }
    ~ScopedEnv() {
        // qgetenv() returns an empty array both for an unset and for an empty variable, so m_had
        // decides between removing it and putting it back.
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    // Just the pointer is kept, so the name must outlive the object; a string literal does.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class ViewerHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(Bin("viewerhost")).isExecutable());
        ASSERT_TRUE(QFileInfo(Bin("kx_notify")).isExecutable());
        ASSERT_TRUE(runtime.isValid());
        // The runtime folder is meant to be open to its owner alone.
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Changes this process too, because the tests send blocks themselves through
        // SendWindowCopyData. The programs they start get the same folder through env.
        runtimeEnv.emplace("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        t.Open();
        liststest::Seed(&t.db);

        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // Points into the test's own folder, so the programs do not depend on a key file set up on
        // the machine.
        env.insert(QStringLiteral("KX_LOGINPW_KEY_FILE"),
                   t.dir.filePath(QStringLiteral("keys/loginpw.key")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    // A failed ASSERT can leave a test with the host still running. It is stopped here, before the
    // members are destroyed and the temporary folders removed.
    void TearDown() override {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(5000);
        }
    }

    void StartHost(const QString& screenshot) {
        host.setProcessEnvironment(env);
        // Standard output must hold nothing but what NextTree parses; error output is kept apart
        // for the failure messages.
        host.setProcessChannelMode(QProcess::SeparateChannels);
        host.start(Bin("viewerhost"),
                   {QStringLiteral("--db"), t.path, QStringLiteral("--seconds"),
                    QStringLiteral("120"), QStringLiteral("--screenshot"), screenshot});
        // A failure here leaves this helper but not the test. NextTree then finds the host not
        // running and returns nothing, which stops the caller at its own ASSERT.
        ASSERT_TRUE(host.waitForStarted(30000));
    }

    // The next tree viewerhost prints, or nothing within the time.
    std::optional<QStringList> NextTree(int timeoutMs = 60000) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            // The buffer is searched before anything is read, so two trees that came in one read
            // are returned by two calls, and a tree already received is returned even if the host
            // has ended.
            const int end = m_out.indexOf("\nend\n");
            if (end >= 0) {
                const QByteArray block = m_out.left(end);
                m_out.remove(0, end + 5);
                QStringList lines = QString::fromUtf8(block).split(QLatin1Char('\n'));
                // Not fatal: ASSERT cannot be used in a function that returns a value.
                EXPECT_EQ(lines.value(0), QStringLiteral("tree"));
                lines.removeFirst();
                return lines;
            }
            const int left = timeoutMs - static_cast<int>(timer.elapsed());
            if (left <= 0 || host.state() == QProcess::NotRunning) {
                return std::nullopt;
            }
            // Waits in slices of at most 500 ms, so the deadline and a host that has ended are
            // noticed soon.
            host.waitForReadyRead(std::min(left, 500));
            m_out += host.readAllStandardOutput();
        }
    }

    // Runs kx_notify to its end and returns its exit code, or -1 if it crashed. The tests expect 0
    // when the viewer took the notice and 1 when nobody listens.
    int Notify(int kind, int action, int index, QByteArray* said = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(Bin("kx_notify"),
                {QStringLiteral("--db"), t.path, QStringLiteral("--kind"), QString::number(kind),
                 QStringLiteral("--action"), QString::number(action), QStringLiteral("--index"),
                 QString::number(index)});
        EXPECT_TRUE(p.waitForFinished(60000));
        if (said != nullptr) {
            *said = p.readAllStandardOutput().trimmed();
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

public:
    // Writes straight to the database, so a running host learns of the change through a notice.
    // This and the members below are public because the Step functions reach them through a plain
    // reference to the fixture.
    void Sql(const char* sql) { kxtest::Raw(t.path, U(sql)); }

    QTemporaryDir runtime;
    // Optional, so the variable is set only once the folder is known to exist. Declared after the
    // folder, it is restored before the folder is deleted.
    std::optional<ScopedEnv> runtimeEnv;
    kxtest::TempDb t;
    QProcessEnvironment env;
    QProcess host;

private:
    // Output read from the host that no call of NextTree has used up yet.
    QByteArray m_out;
};

// One change, the notice that reports it, and the whole tree expected afterwards. Kind 0 is a
// group and 1 a server; action 0 is added, 1 modified, 2 deleted.
struct Step {
    const char* name;
    std::function<void(ViewerHostTest&)> change;  // the manager's database change
    int kind, action, index;
    QStringList tree;
};

TEST_F(ViewerHostTest, KxNotifyIntoARunningViewerHost) {
    const QString shots = qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/../shots");
    QDir().mkpath(shots);
    StartHost(shots + QStringLiteral("/viewerhost.png"));
    // The tree printed on loading, before any notice. Taking it off the stream here makes the next
    // one belong to the first step.
    const std::optional<QStringList> loaded = NextTree();
    ASSERT_TRUE(loaded.has_value()) << host.readAllStandardError().toStdString();
    EXPECT_EQ(*loaded, liststest::SeededTree());

    // The steps build on one another and cannot be reordered: each tree includes all earlier
    // changes, and the indexes 4, 7 and 8 are those the new rows get in this order.
    const std::vector<Step> steps = {
        {"group added", [](ViewerHostTest& f) { liststest::AddGroup(&f.t.db, U("신규 그룹")); }, 0,
         0, 4, liststest::SeededTree() + QStringList{U("신규 그룹 [0]")}},
        {"group renamed",
         [](ViewerHostTest& f) {
             f.Sql("UPDATE \"Group\" SET \"Name\" = '지점 B' WHERE \"Index\" = 2");
         },
         0,
         1,
         2,
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  신규 장비 [1]"), U("  가상 서버 [5]"),
          U("지점 B [0]"), U("  주차장 카메라 [4]"), U("  영상 서버 [3]"), U("빈 그룹 [0]"),
          U("신규 그룹 [0]")}},
        {"server added",
         [](ViewerHostTest& f) {
             liststest::AddServer(&f.t.db, {4, "새 카메라", "4001", 1, 0, "pw7"}, 4100);
         },
         1,
         0,
         7,
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  신규 장비 [1]"), U("  가상 서버 [5]"),
          U("지점 B [0]"), U("  주차장 카메라 [4]"), U("  영상 서버 [3]"), U("빈 그룹 [0]"),
          U("신규 그룹 [0]"), U("  새 카메라 [4]")}},
        {"virtual server added after its channel rows",
         [](ViewerHostTest& f) {
             // The server and its channel are both in the database before the one notice goes out.
             liststest::AddServer(&f.t.db, {2, "새 가상", "FF00", 1, 1, ""}, 4101);
             liststest::AddChannel(&f.t.db, {8, 0, "가상 A", 1, 1, 1});
         },
         1,
         0,
         8,
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  신규 장비 [1]"), U("  가상 서버 [5]"),
          U("지점 B [0]"), U("  주차장 카메라 [4]"), U("  영상 서버 [3]"), U("  새 가상 [5]"),
          U("빈 그룹 [0]"), U("신규 그룹 [0]"), U("  새 카메라 [4]")}},
        {"server moved to another group",
         [](ViewerHostTest& f) {
             // Server 3 lands below server 7: a moved server goes to the end of its new group, not
             // to a place by its number.
             f.Sql("UPDATE ServerList SET GroupIndex = 4 WHERE \"Index\" = 3");
         },
         1,
         1,
         3,
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  가상 서버 [5]"), U("지점 B [0]"),
          U("  주차장 카메라 [4]"), U("  영상 서버 [3]"), U("  새 가상 [5]"), U("빈 그룹 [0]"),
          U("신규 그룹 [0]"), U("  새 카메라 [4]"), U("  신규 장비 [1]")}},
        {"server logged in once: its picture follows the model",
         [](ViewerHostTest& f) {
             f.Sql("UPDATE ServerList SET \"Right\" = 1 WHERE \"Index\" = 3");
         },
         1,
         1,
         3,
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  가상 서버 [5]"), U("지점 B [0]"),
          U("  주차장 카메라 [4]"), U("  영상 서버 [3]"), U("  새 가상 [5]"), U("빈 그룹 [0]"),
          U("신규 그룹 [0]"), U("  새 카메라 [4]"), U("  신규 장비 [2]")}},
        {"server deleted",
         [](ViewerHostTest& f) { f.Sql("DELETE FROM ServerList WHERE \"Index\" = 2"); },
         1,
         2,
         2,
         {U("본사 [0]"), U("  정문 DVR [2]"), U("  가상 서버 [5]"), U("지점 B [0]"),
          U("  영상 서버 [3]"), U("  새 가상 [5]"), U("빈 그룹 [0]"), U("신규 그룹 [0]"),
          U("  새 카메라 [4]"), U("  신규 장비 [2]")}},
        {"group deleted with its servers",
         [](ViewerHostTest& f) {
             // Three servers began in group 1, but server 3 has moved to group 4 and must stay.
             // The other two have to leave the tree on the group's notice alone, as no server
             // notice is sent for them.
             f.Sql("DELETE FROM ServerList WHERE GroupIndex = 1");
             f.Sql("DELETE FROM \"Group\" WHERE \"Index\" = 1");
         },
         0,
         2,
         1,
         {U("지점 B [0]"), U("  영상 서버 [3]"), U("  새 가상 [5]"), U("빈 그룹 [0]"),
          U("신규 그룹 [0]"), U("  새 카메라 [4]"), U("  신규 장비 [2]")}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Must come before the notice, since kx_notify is given only the database, the kind, the
        // action and the index.
        s.change(*this);
        QByteArray said;
        EXPECT_EQ(Notify(s.kind, s.action, s.index, &said), 0) << said.toStdString();
        EXPECT_EQ(said, QByteArray("handled"));
        const std::optional<QStringList> tree = NextTree();
        ASSERT_TRUE(tree.has_value()) << host.readAllStandardError().toStdString();
        EXPECT_EQ(*tree, s.tree) << tree->join('\n').toStdString();
    }

    // Blocks one byte short or long are answered and ignored: the next tree
    // printed is the next notice's.
    SERVERCHANGE_DATA rename;
    // A well-formed rename of group 3. Had either block been applied, the group's name or an extra
    // tree would show up in the check below.
    rename.Kind = 0;
    rename.Action = 1;
    rename.Index = 3;
    rename.GroupName = U("무시됨");
    const QByteArray record = rename.Encode();
    // A full record is 356 bytes, so the two blocks have 355 and 357. Handled() tells that the
    // host answered, not that it accepted the content.
    EXPECT_TRUE(
        platform::SendWindowCopyData(QStringLiteral("Kestrin"), 0, 0, record.left(355)).Handled());
    EXPECT_TRUE(
        platform::SendWindowCopyData(QStringLiteral("Kestrin"), 0, 0, record + '\0').Handled());
    Sql("UPDATE \"Group\" SET \"Name\" = '빈 그룹 2' WHERE \"Index\" = 3");
    EXPECT_EQ(Notify(0, 1, 3), 0);
    const std::optional<QStringList> tree = NextTree();
    ASSERT_TRUE(tree.has_value());
    // After the deletions the rows are group 2, its two servers, then group 3, so the renamed
    // group is at position 3.
    EXPECT_EQ(tree->value(3), U("빈 그룹 2 [0]"));

    // SIGTERM ends it cleanly; afterwards nobody listens.
    host.terminate();
    ASSERT_TRUE(host.waitForFinished(30000));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
    EXPECT_EQ(Notify(0, 1, 3), 1);
    EXPECT_TRUE(QFileInfo(shots + QStringLiteral("/viewerhost.png")).size() > 0);
}

// The same group-added notice several times, a server added to that group
// and modified, and a block of zeros (which reads as "group 0 added"): the
// tree keeps one item for the group, with the server under it.
TEST_F(ViewerHostTest, RepeatedGroupNoticesAndABlockOfZerosLeaveOneGroupItem) {
    StartHost(t.dir.filePath(QStringLiteral("shot.png")));
    ASSERT_TRUE(NextTree().has_value()) << host.readAllStandardError().toStdString();
    liststest::AddGroup(&t.db, U("신규 서버"));
    const QStringList withGroup = liststest::SeededTree() + QStringList{U("신규 서버 [0]")};
    // The first round adds group 4; the other two repeat the notice for a group the tree already
    // shows.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Notify(0, 0, 4), 0);
        const std::optional<QStringList> tree = NextTree();
        ASSERT_TRUE(tree.has_value());
        EXPECT_EQ(*tree, withGroup) << tree->join('\n').toStdString();
    }
    liststest::AddServer(&t.db, {4, "새 DVR", "8001", 1, 0, "pw8"}, 4200);
    const QStringList withServer = withGroup + QStringList{U("  새 DVR [2]")};
    // Added, modified, then added again for the same server 7: all three must end in the same
    // tree.
    for (int action : {0, 1, 0}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(Notify(1, action, 7), 0);
        const std::optional<QStringList> tree = NextTree();
        ASSERT_TRUE(tree.has_value());
        EXPECT_EQ(*tree, withServer) << tree->join('\n').toStdString();
    }
    // Blocks that cannot be notices are answered "not taken" and change
    // nothing: the next tree printed is the next notice's.
    SERVERCHANGE_DATA unknown;
    // The kinds in use are 0 and 1, and the actions 0 to 2, so this record and the next are each
    // one step out of range.
    unknown.Kind = 2;
    unknown.Index = 4;
    SERVERCHANGE_DATA badAction;
    badAction.Kind = 0;
    badAction.Action = 3;
    badAction.Index = 4;
    // The block of zeros has the right size and a valid kind and action; what rules it out is its
    // index, 0.
    for (const QByteArray& block : {QByteArray(356, '\0'), unknown.Encode(), badAction.Encode()}) {
        const platform::WindowLinkReply reply =
            platform::SendWindowCopyData(QStringLiteral("Kestrin"), 0, 0, block);
        EXPECT_TRUE(reply.Handled());
        // The host answers, and a result of 0 means that it did not take the block.
        EXPECT_EQ(reply.result, 0u);
    }
    EXPECT_EQ(Notify(0, 0, 4), 0);
    const std::optional<QStringList> tree = NextTree();
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(*tree, withServer) << tree->join('\n').toStdString();
}

TEST_F(ViewerHostTest, AMissingDatabaseOrASecondHostIsRefused) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(Bin("viewerhost"), {QStringLiteral("--db"), t.dir.filePath(QStringLiteral("none.mdb")),
                                QStringLiteral("--seconds"), QStringLiteral("0")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    // Opening a database that is not there must not leave a new file behind.
    EXPECT_FALSE(QFileInfo::exists(t.dir.filePath(QStringLiteral("none.mdb"))));

    StartHost(t.dir.filePath(QStringLiteral("shot.png")));
    // Waits until the first host is up, so that the second is sure to be the one that comes too
    // late.
    ASSERT_TRUE(NextTree().has_value());
    QProcess second;
    // The same runtime folder as the first host, which is what makes the two compete.
    second.setProcessEnvironment(env);
    second.start(Bin("viewerhost"), {QStringLiteral("--db"), t.path, QStringLiteral("--seconds"),
                                     QStringLiteral("5")});
    ASSERT_TRUE(second.waitForFinished(60000));
    // Differs from the 1 for a missing database, so a caller can tell the two refusals apart. The
    // second host must also give up before it prints a tree.
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
}

}  // namespace
