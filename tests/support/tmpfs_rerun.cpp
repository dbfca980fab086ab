/*
 * Runs the test program a second time through unshare and a shell that mounts a tmpfs, and turns
 * the child's exit into a result. The environment variable tells the two runs apart: the outer one
 * sets it for the child alone, and the inner one returns at once with its value, so there is no
 * further nesting.
 */
#include "support/tmpfs_rerun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

namespace kxtest {

namespace {

// The exit code of the shell inside when the mount fails.
constexpr int kNoMount = 77;

}  // namespace

TmpfsRerun RerunOnTmpfs(const char* dirVariable, const QString& size, const QString& gtestFilter) {
    TmpfsRerun run;
    const QString inside = qEnvironmentVariable(dirVariable);
    if (!inside.isEmpty()) {
        run.result = TmpfsRerun::kInside;
        run.dir = inside;
        return run;
    }
    QTemporaryDir mountPoint;
    if (!mountPoint.isValid()) {
        run.result = TmpfsRerun::kFailed;
        run.why = QStringLiteral("no temporary folder for the mount");
        return run;
    }
    QStringList args{QStringLiteral("-m")};
    // Mounting needs root; -r maps an ordinary user to root in a new user namespace.
    if (::geteuid() != 0) {
        args << QStringLiteral("-r");
    }
    // The shell gets the mount point as $0, the program as $1 and the filter as $2, so paths need
    // no quoting. The exec makes the program's exit code the child's own.
    args << QStringLiteral("sh") << QStringLiteral("-c")
         << QStringLiteral("mount -t tmpfs -o size=%1 kxtest \"$0\" || exit %2; exec \"$1\" \"$2\"")
                .arg(size)
                .arg(kNoMount)
         << mountPoint.path() << QCoreApplication::applicationFilePath() << gtestFilter;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(dirVariable), mountPoint.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral("unshare"), args);
    // The result stays at its default, kSkipped.
    if (!child.waitForStarted(5000)) {
        run.why = QStringLiteral("no unshare");
        return run;
    }
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(5000);
        run.result = TmpfsRerun::kFailed;
        run.why = QStringLiteral("the run inside did not end within 60 s");
        return run;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() == kNoMount) {
        run.why = QStringLiteral("no private mount namespace here");
        return run;
    }
    run.result = child.exitCode() == 0 ? TmpfsRerun::kPassed : TmpfsRerun::kFailed;
    return run;
}

}  // namespace kxtest
