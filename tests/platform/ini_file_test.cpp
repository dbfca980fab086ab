// The settings file shared by several programs: writers at the same time
// lose nothing, and failures are told, not hidden.
#include "platform/IniFile.h"
#include "platform/settings.h"

#include "platform/ini_reference.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using platform::IniFile;
using platform::Settings;

constexpr int kWriters = 3;
constexpr int kValuesEach = 100;

// One writer's share: waits for the start signal (a file appearing), then
// writes its values one by one, each through a full read-modify-write.
void WriteShare(const QString& path, int writer, const QString& startSignal) {
    while (!QFile::exists(startSignal)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Settings s(path);
    for (int n = 0; n < kValuesEach; ++n) {
        s.SetInt(QStringLiteral("W%1_%2").arg(writer).arg(n), n * 10 + writer);
    }
}

void ExpectEveryShare(const QString& path) {
    const std::unique_ptr<QSettings> q = ReferenceReader(path);
    Settings s(path);
    int found = 0;
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int n = 0; n < kValuesEach; ++n) {
            const QString name = QStringLiteral("W%1_%2").arg(writer).arg(n);
            const int value = n * 10 + writer;
            found += s.GetInt(name, -1) == value ? 1 : 0;
            // Each write left a file that QSettings reads too.
            EXPECT_EQ(q->value(QStringLiteral("Config/") + name).toInt(), value)
                << name.toStdString();
        }
    }
    EXPECT_EQ(found, kWriters * kValuesEach);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Run by ThreeProgramsWritingAtOnceLoseNothing as a program of its own.
TEST(IniFileWriterProgram, WritesItsShare) {
    const char* path = std::getenv("KX_INI_WRITER_FILE");
    if (path == nullptr) {
        GTEST_SKIP() << "started by ThreeProgramsWritingAtOnceLoseNothing";
    }
    WriteShare(QString::fromUtf8(path), std::atoi(std::getenv("KX_INI_WRITER")),
               QString::fromUtf8(std::getenv("KX_INI_WRITER_START")));
}

TEST(IniFile, ThreeProgramsWritingAtOnceLoseNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shared/Kestrin.ini"));
    const QString start = dir.filePath(QStringLiteral("start"));
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KX_INI_WRITER_FILE"), path);
        env.insert(QStringLiteral("KX_INI_WRITER"), QString::number(writer));
        env.insert(QStringLiteral("KX_INI_WRITER_START"), start);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=IniFileWriterProgram.WritesItsShare")});
        ASSERT_TRUE(p->waitForStarted());
        writers.push_back(std::move(p));
    }
    QFile signal(start);
    ASSERT_TRUE(signal.open(QIODevice::WriteOnly));
    signal.close();
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    ExpectEveryShare(path);
}

// The lock is taken per open file, so threads of one program with their own
// Settings exclude each other as programs do.
TEST(IniFile, ThreeThreadsWritingAtOnceLoseNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Kestrin.ini"));
    const QString start = dir.filePath(QStringLiteral("start"));
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back(WriteShare, path, writer, start);
    }
    QFile signal(start);
    ASSERT_TRUE(signal.open(QIODevice::WriteOnly));
    signal.close();
    for (std::thread& t : writers) {
        t.join();
    }
    ExpectEveryShare(path);
}

TEST(IniFile, FailuresAreToldAndLeaveTheFileAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Kestrin.ini"));
    Settings s(path);
    s.SetInt(QStringLiteral("A"), 1);
    EXPECT_TRUE(s.Sync());

    // The lock cannot be taken: nothing is written, and Sync says so once.
    ASSERT_TRUE(QFile::remove(path + QStringLiteral(".lock")));
    ASSERT_TRUE(QDir().mkdir(path + QStringLiteral(".lock")));
    s.SetInt(QStringLiteral("A"), 2);
    EXPECT_EQ(s.GetInt(QStringLiteral("A"), 0), 1);
    EXPECT_FALSE(s.Sync());
    EXPECT_TRUE(s.Sync());
    ASSERT_TRUE(QDir().rmdir(path + QStringLiteral(".lock")));

    // A file that cannot be read gives the defaults, and Sync says so.
    IniFile file(path);
    EXPECT_TRUE(file.Refresh());
    EXPECT_TRUE(file.Document().Value(QStringLiteral("Config"), QStringLiteral("A")));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_FALSE(file.Refresh());
    EXPECT_FALSE(file.Document().Value(QStringLiteral("Config"), QStringLiteral("A")));
    EXPECT_EQ(s.GetInt(QStringLiteral("A"), 7), 7);
    EXPECT_FALSE(s.Sync());
    EXPECT_FALSE(file.Set(QStringLiteral("Config"), QStringLiteral("A"), 3));
}

// Files far larger than any real one are read whole up to 16 MiB; past
// that, and for anything that is no file, the reason is told in words.
TEST(IniFile, ReadProblemsNameTheirCause) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto padded = [&](const QString& name, qint64 bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Config]\nA=1\n");
        const QByteArray line = "; " + QByteArray(4093, '.') + "\n";
        while (f.size() + line.size() <= bytes) {
            f.write(line);
        }
        return path;
    };
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Case {
        const char* name;
        QString path;
        QString problem;  // "" readable
        int a;            // what A reads as
    };
    const Case cases[] = {
        {"missing", dir.filePath(QStringLiteral("none.ini")), QString(), 0},
        {"just under 16 MiB", padded(QStringLiteral("16.ini"), 16 << 20), QString(), 1},
        {"past 16 MiB", padded(QStringLiteral("17.ini"), (16 << 20) + 5000),
         QStringLiteral("it is larger than 16 MiB"), 0},
        {"a folder", folder, QStringLiteral("it is not a regular file"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Settings s(c.path);
        EXPECT_EQ(s.ReadProblem(), c.problem);
        EXPECT_EQ(s.GetInt(QStringLiteral("A"), 0), c.a);
    }
}

}  // namespace
