// Every tool of the build, run as a script would: --help prints its usage
// and ends with 0, an unknown option ends it with 2 and says so; neither
// writes a file, not even one named by the other arguments.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString Bin(const QString& tool) {
    const QString dir = qEnvironmentVariableIsEmpty("KX_BIN_DIR")
                            ? QCoreApplication::applicationDirPath()
                            : qEnvironmentVariable("KX_BIN_DIR");
    return dir + QLatin1Char('/') + tool;
}

struct Outcome {
    int exit = -1;
    QString out;
    QString err;
    QStringList left;  // what is in the working folder afterwards
};

Outcome RunIn(const QString& tool, const QStringList& args) {
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QStringList withFiles = args;
    for (QString& a : withFiles) {
        a.replace(QStringLiteral("@DIR@"), dir.path());
    }
    p.start(Bin(tool), withFiles);
    Outcome r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    return r;
}

TEST(ToolArgs, HelpAndUnknownOptionsOfEveryTool) {
    const QStringList tools = QStringLiteral(KX_TOOLS).split(QLatin1Char(','), Qt::SkipEmptyParts);
    ASSERT_FALSE(tools.isEmpty());
    // Arguments a tool would otherwise act on: a file or folder to write.
    const QStringList target = {QStringLiteral("@DIR@/out.png")};
    struct Case {
        const char* name;
        QStringList args;
        int exit;
        bool usageOnOut;  // the usage on stdout (else stderr)
    };
    const Case cases[] = {
        {"--help", {QStringLiteral("--help")}, 0, true},
        {"an unknown option", {QStringLiteral("--no-such-option")}, 2, false},
        {"an unknown option before a target",
         QStringList{QStringLiteral("--no-such-option")} + target, 2, false},
    };
    for (const QString& tool : tools) {
        for (const Case& c : cases) {
            SCOPED_TRACE(tool.toStdString() + ": " + c.name);
            const Outcome r = RunIn(tool, c.args);
            EXPECT_EQ(r.exit, c.exit) << r.err.toStdString();
            const QString& usage = c.usageOnOut ? r.out : r.err;
            EXPECT_TRUE(usage.contains(QStringLiteral("usage"), Qt::CaseInsensitive))
                << "out: " << r.out.toStdString() << "\nerr: " << r.err.toStdString();
            if (!c.usageOnOut) {
                EXPECT_TRUE(r.err.contains(QStringLiteral("no-such-option")))
                    << r.err.toStdString();
            }
            EXPECT_TRUE(r.left.isEmpty()) << r.left.join(QLatin1Char(' ')).toStdString();
        }
    }
}

}  // namespace
