// Kestrin, Manzor and Bakmor, started as programs, on a settings file they
// cannot read and on a link folder that is not the user's private folder:
// each ends at once with 1 and says why, naming the file or the folder; none
// runs on default settings (the default program password among them) and
// none changes the folder it refuses.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

namespace {

// KX_BIN_DIR wins when it is set and not empty; otherwise the programs are looked for beside the
// test binary itself.
QString Bin(const QString& program) {
    const QString dir = qEnvironmentVariableIsEmpty("KX_BIN_DIR")
                            ? QCoreApplication::applicationDirPath()
                            : qEnvironmentVariable("KX_BIN_DIR");
    return dir + QLatin1Char('/') + program;
}

// Start fills err only for a program that ended within the wait, by exit or by crash; after a
// timeout it stays empty.
struct Outcome {
    int exit = -1;  // -1: still running after the wait, or crashed
    QString err;
};

// SetUp makes the runtime and program folders but only composes the paths of the link folder and
// the settings file. Each test puts there what the programs have to refuse.
class StartupRefusal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_runtime = m_dir.filePath(QStringLiteral("run"));
        // The runtime folder is closed to other users, so in the link folder test only the folder
        // inside it can be the reason for a refusal.
        ASSERT_TRUE(QDir().mkpath(m_runtime));
        ::chmod(QFile::encodeName(m_runtime).constData(), 0700);
        m_links = m_runtime + QStringLiteral("/quellmar-ostvane");
        m_settings = m_dir.filePath(QStringLiteral("Kestrin.ini"));
        m_program = m_dir.filePath(QStringLiteral("program/"));
        ASSERT_TRUE(QDir().mkpath(m_program));
    }

    // Runs one program with its runtime, home, settings and program folders all inside the
    // temporary folder, and blocks until it ends or 15 seconds pass. Timeouts and crashes both
    // give -1, so neither can pass for the expected 1.
    Outcome Start(const QString& program) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KX_SETTINGS_FILE"), m_settings);
        env.insert(QStringLiteral("KX_PROGRAM_FOLDER"), m_program);
        p.setProcessEnvironment(env);
        QStringList args;
        // Bakmor gets the two paths as arguments on top of the environment; the other two get them
        // from the environment alone.
        if (program == QLatin1String("Bakmor")) {
            args << QStringLiteral("--program-folder") << m_program << QStringLiteral("--settings")
                 << m_settings;
        }
        p.start(Bin(program), args);
        Outcome o;
        // A program that does not refuse opens its window and waits.
        if (!p.waitForFinished(15000)) {
            p.kill();
            // The killed process is waited for, so that p is not destroyed while it still runs.
            p.waitForFinished();
            return o;
        }
        // An exit code means something only after a normal exit, so a crash is turned into -1
        // here.
        o.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.err = QString::fromUtf8(p.readAllStandardError());
        return o;
    }

    // Writes a small valid settings text, then comment lines of 4096 bytes (2 + 4093 + 1) until
    // the padding is reached. For 17 << 20 that is 4352 lines, which with the 31 bytes in front
    // puts the file just above 17 MiB.
    void MakeSettings(qint64 padding) {
        QFile f(m_settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Config]\nRecordFolder=/srv/rec\n");
        const QByteArray line = "; " + QByteArray(4093, '.') + "\n";
        for (qint64 n = 0; n < padding; n += line.size()) {
            f.write(line);
        }
    }

    QTemporaryDir m_dir;
    QString m_runtime;
    QString m_links;
    QString m_settings;
    QString m_program;
};

const char* const kPrograms[] = {"Kestrin", "Manzor", "Bakmor"};

TEST_F(StartupRefusal, ASettingsFileThatCannotBeReadStopsEachProgram) {
    struct Case {
        const char* name;
        std::function<void()> make;
        QString why;
    };
    const Case cases[] = {
        {"larger than 16 MiB", [&] { MakeSettings(17 << 20); },
         QStringLiteral("(it is larger than 16 MiB)")},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(m_settings)); },
         QStringLiteral("(it is not a regular file)")},
    };
    for (const Case& c : cases) {
        // The round before may have left a file or a folder at this path, so both ways of removal
        // are tried; the one that does not fit does nothing.
        QFile::remove(m_settings);
        QDir(m_settings).removeRecursively();
        c.make();
        for (const char* program : kPrograms) {
            SCOPED_TRACE(std::string(program) + ", " + c.name);
            const Outcome o = Start(QString::fromLatin1(program));
            EXPECT_EQ(o.exit, 1);
            // The three values go in with one arg call, so a percent sign inside the path is not
            // taken for another place to fill.
            EXPECT_TRUE(o.err.contains(QStringLiteral("%1 does not start: the settings file %2 "
                                                      "cannot be read %3")
                                           .arg(QLatin1String(program), m_settings, c.why)))
                << o.err.toStdString();
        }
    }
}

TEST_F(StartupRefusal, ALinkFolderThatIsNotPrivateStopsEachProgramWithItsReason) {
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0755);
    struct Case {
        const char* name;
        std::function<void()> make;
        QString why;
    };
    const Case cases[] = {
        {"a link", [&] { ASSERT_TRUE(QFile::link(elsewhere, m_links)); },
         QStringLiteral("%1 is not a folder but a link or a file").arg(m_links)},
        {"open to others",
         [&] {
             ASSERT_TRUE(QDir().mkpath(m_links));
             ::chmod(QFile::encodeName(m_links).constData(), 0755);
         },
         QStringLiteral("the folder %1 can be used by other users (mode 755)").arg(m_links)},
    };
    for (const Case& c : cases) {
        // The order matters: remove takes away the link itself first. Otherwise removeRecursively
        // would work through it and empty the folder it points to.
        QFile::remove(m_links);
        QDir(m_links).removeRecursively();
        c.make();
        for (const char* program : kPrograms) {
            SCOPED_TRACE(std::string(program) + ", " + c.name);
            const Outcome o = Start(QString::fromLatin1(program));
            EXPECT_EQ(o.exit, 1);
            EXPECT_TRUE(o.err.contains(QStringLiteral("%1 does not start: ").arg(program) + c.why))
                << o.err.toStdString();
            // The refused folder is left as it was.
            struct stat st {};
            // chmod follows links, so in the link case a program that tightened the folder through
            // its link would show here as a mode other than 755.
            ASSERT_EQ(::stat(QFile::encodeName(elsewhere).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0755u);
        }
    }
}

}  // namespace
