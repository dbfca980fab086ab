// searchhost as a user runs it: the real search window over a database,
// the File page with a folder picked in its tree, and the command line's
// refusals.
#include "search/file_fixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the built programs as child processes and judges them by exit code and standard output.
// SetUp has kx_mkdb create a fresh database in a temporary directory, and the tests then start
// searchhost on it through the same Tool helper. The result starts with code -1, which stays when
// a program does not finish.
struct ToolRun {
    int code = -1;
    QString out;
};

class SearchHostTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running. KX_BIN_DIR has to name the
    // directory that holds both programs, since Tool builds their paths from it.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        bin = qEnvironmentVariable("KX_BIN_DIR");
        db = tmp.filePath(QStringLiteral("Manzor.mdb"));
        ASSERT_EQ(Tool(QStringLiteral("kx_mkdb"),
                       {QStringLiteral("--fresh"), QStringLiteral("--demo-server"),
                        QStringLiteral("dvr1,127.0.0.1,30000,user,pw"), db})
                      .code,
                  0);
    }

    ToolRun Tool(const QString& name, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both programs get the same key file path, and it lies in the test's own temporary
        // directory, so no key file is shared between tests.
        env.insert(QStringLiteral("KX_LOGINPW_KEY_FILE"), tmp.filePath(QStringLiteral("key")));
        // Lets the real window run on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QDir(bin).filePath(name), args);
        ToolRun r;
        // Also false when the program could not be started, so a wrong directory shows up as code
        // -1 with empty output. After a timeout the second wait lets the killed process end before
        // the QProcess is destroyed.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // A crash becomes -2, which keeps it apart from the timeout's -1 and the exit codes 0, 1
        // and 2 the tests expect.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        return r;
    }

    QTemporaryDir tmp;
    QString bin;
    QString db;
};

TEST_F(SearchHostTest, FolderPickedInTheFilePageTreeListsItsRecordings) {
    const QString folder = tmp.filePath(QStringLiteral("rec"));
    ASSERT_TRUE(QDir().mkpath(folder));
    using namespace filesearchtest;
    ASSERT_TRUE(Record(folder + QStringLiteral("/a.kvx"), 2, VideoFrames(1000000, 3, 4096)));
    ASSERT_TRUE(Record(folder + QStringLiteral("/b.kvx"), 5, VideoFrames(1000100, 3, 4096)));
    const ToolRun r =
        Tool(QStringLiteral("searchhost"), {QStringLiteral("--db"), db, QStringLiteral("--page"),
                                            QStringLiteral("1"), QStringLiteral("--folder"), folder,
                                            QStringLiteral("--seconds"), QStringLiteral("1")});
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("searchhost: tab 0\n")));
    // The folder is passed without a closing slash but reported with one, and the two files
    // written above give rows=2.
    EXPECT_TRUE(r.out.contains(QStringLiteral("searchhost: folder %1/ rows=2\n").arg(folder)))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("searchhost: ready session=0 page=1\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("searchhost: end\n")));
}

TEST_F(SearchHostTest, RefusesWhatItCannotDo) {
    struct Case {
        QStringList args;
        int code;
    };
    // Code 2 goes with a bad command line: no arguments, page 2, or --seconds without its value.
    // Code 1 goes with well-formed arguments that name a database or folder that does not exist.
    const Case cases[] = {
        {{}, 2},
        {{QStringLiteral("--db"), db, QStringLiteral("--page"), QStringLiteral("2")}, 2},
        {{QStringLiteral("--db"), db, QStringLiteral("--seconds")}, 2},
        {{QStringLiteral("--db"), tmp.filePath(QStringLiteral("none.mdb")),
          QStringLiteral("--seconds"), QStringLiteral("1")},
         1},
        {{QStringLiteral("--db"), db, QStringLiteral("--folder"),
          tmp.filePath(QStringLiteral("missing")), QStringLiteral("--seconds"),
          QStringLiteral("1")},
         1},
    };
    for (const Case& c : cases) {
        // Names the arguments of a failing row, as the loop carries on after a mismatch.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(Tool(QStringLiteral("searchhost"), c.args).code, c.code);
    }
}

}  // namespace
