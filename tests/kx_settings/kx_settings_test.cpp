// kx_settings answers one line per request, reads and writes the file as
// the programs do, and says when a request fails.
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The tool sits beside the test program in the build's program folder.
QString Tool() {
    const QByteArray bin = qgetenv("KX_BIN_DIR");
    const QString dir =
        bin.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(bin);
    return dir + QStringLiteral("/kx_settings");
}

// Runs the tool over `requests` (one per line) and gives its answer lines;
// the exit status is 1 when any answer was an error, else 0.
QStringList Converse(const QString& file, const QStringList& requests, int exitCode = 0) {
    QProcess p;
    p.start(Tool(), {QStringLiteral("--file"), file});
    EXPECT_TRUE(p.waitForStarted()) << Tool().toStdString();
    p.write((requests.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), exitCode) << requests.join(QLatin1Char('|')).toStdString();
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.endsWith(QLatin1Char('\n'))) {
        out.chop(1);
    }
    return out.split(QLatin1Char('\n'));
}

TEST(KxSettings, AnswersEachRequestOnItsOwnLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Kestrin.ini"));
    const QStringList answers = Converse(file,
                                         {
                                             QStringLiteral("get RecordFolder"),
                                             QStringLiteral("set RecordFolder /srv/녹화 폴더, 1 "),
                                             QStringLiteral("get recordfolder"),
                                             QStringLiteral("set HDDFree 0"),
                                             QStringLiteral("get HDDFREE"),
                                             QStringLiteral("set Empty"),
                                             QStringLiteral("get Empty"),
                                             QStringLiteral("set ../General/x 1"),
                                             QStringLiteral("erase HDDFree"),
                                             QStringLiteral("get"),
                                         },
                                         1);
    ASSERT_EQ(answers.size(), 10) << answers.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(answers[0], QString());  // absent
    EXPECT_EQ(answers[1], QStringLiteral("ok"));
    EXPECT_EQ(answers[2], QStringLiteral("/srv/녹화 폴더, 1 "));
    EXPECT_EQ(answers[3], QStringLiteral("ok"));
    EXPECT_EQ(answers[4], QStringLiteral("0"));  // the stored text, not the value as shown
    EXPECT_EQ(answers[5], QStringLiteral("ok"));
    EXPECT_EQ(answers[6], QString());
    EXPECT_TRUE(answers[7].startsWith(QStringLiteral("error: ")));
    EXPECT_TRUE(answers[8].startsWith(QStringLiteral("error: ")));
    EXPECT_TRUE(answers[9].startsWith(QStringLiteral("error: ")));

    // The programs read what the tool wrote.
    const platform::Settings s(file);
    EXPECT_EQ(s.RecordFolder(), QStringLiteral("/srv/녹화 폴더, 1 "));
    EXPECT_EQ(s.HddFree(), 1);
    EXPECT_TRUE(s.Contains(QStringLiteral("empty")));
}

TEST(KxSettings, AWriteThatFailsIsAnError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Kestrin.ini"));
    ASSERT_TRUE(QDir().mkdir(file));  // a folder where the file should be
    EXPECT_TRUE(Converse(file, {QStringLiteral("set A 1")}, 1)
                    .value(0)
                    .startsWith(QStringLiteral("error: ")));
}

// A file of a few MiB (a long comment, as an editor might leave) is read
// and written like any other; one past 16 MiB is an error on every request,
// never a file of defaults.
TEST(KxSettings, LargeFilesAreReadAndOversizedOnesAreErrors) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto make = [&](const QString& name, qint64 bytes) {
        const QString file = dir.filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Config]\nRecordFolder=/srv/rec\nPassword=stored\n");
        const QByteArray line = "; " + QByteArray(1021, 'x') + "\n";
        for (qint64 n = 0; n < bytes; n += line.size()) {
            f.write(line);
        }
        return file;
    };
    const QString big = make(QStringLiteral("big.ini"), 2 << 20);
    const QStringList answers =
        Converse(big, {QStringLiteral("get RecordFolder"), QStringLiteral("get Password"),
                       QStringLiteral("set HDDFree 5"), QStringLiteral("get HDDFree")});
    EXPECT_EQ(answers, (QStringList{QStringLiteral("/srv/rec"), QStringLiteral("stored"),
                                    QStringLiteral("ok"), QStringLiteral("5")}));
    EXPECT_GT(QFileInfo(big).size(), 2 << 20);  // the comment kept

    const QString huge = make(QStringLiteral("huge.ini"), 17 << 20);
    const qint64 size = QFileInfo(huge).size();
    const QStringList refused =
        Converse(huge, {QStringLiteral("get Password"), QStringLiteral("set HDDFree 5")}, 1);
    ASSERT_EQ(refused.size(), 2);
    EXPECT_TRUE(refused[0].startsWith(QStringLiteral("error: could not read ") + huge))
        << refused[0].toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral("16 MiB"))) << refused[0].toStdString();
    EXPECT_TRUE(refused[1].startsWith(QStringLiteral("error: "))) << refused[1].toStdString();
    EXPECT_EQ(QFileInfo(huge).size(), size);
}

}  // namespace
