// Three programs share the file: writers in separate processes at the same
// moment must lose no row, and programs creating a missing file at once must
// end with one set of tables and seed texts.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/db/CDaoRecordInfoSet.h"
#include "db_test_util.h"

using kxtest::Raw;
using kxtest::RawCount;

namespace {

using Writers = std::vector<std::unique_ptr<QProcess>>;

// The next line a writer says, without its line end; empty when it said
// nothing within a generous time.
QByteArray ReadLine(QProcess& p) {
    while (!p.canReadLine() && p.waitForReadyRead(120000)) {
    }
    return p.readLine().trimmed();
}

// Starts one writer program per tag; each says when it is loaded and then
// waits for its jobs (see Release).
Writers StartWriters(const QStringList& tags, int rows,
                     QProcess::ProcessChannelMode mode = QProcess::ForwardedErrorChannel,
                     const QString& db = QString()) {
    Writers writers;
    for (const QString& tag : tags) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kx_db_writer")));
        p->setArguments({db.isEmpty() ? QStringLiteral("-") : db, tag, QString::number(rows)});
        p->setProcessChannelMode(mode);
        p->start();
        writers.push_back(std::move(p));
    }
    for (auto& w : writers) {
        EXPECT_TRUE(w->waitForStarted(30000));
        EXPECT_EQ(ReadLine(*w), QByteArray("ready"));
    }
    return writers;
}

// Gives every writer, all loaded and waiting, the same job line at once:
// "go" for the file it was started with, "go <path>" for another.
void Release(Writers& writers, const QByteArray& job) {
    for (auto& w : writers) {
        w->write(job + "\n");
    }
    for (auto& w : writers) {
        EXPECT_TRUE(w->waitForBytesWritten(30000));
    }
}

void ExpectSuccess(QProcess& p) {
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

}  // namespace

TEST(Concurrency, ProcessesWritingAtOnceLoseNothing) {
    kxtest::TempDb t;
    t.Open();
    constexpr int kRows = 300;
    Writers writers = StartWriters({QStringLiteral("A"), QStringLiteral("B")}, kRows,
                                   QProcess::ForwardedErrorChannel, t.path);
    Release(writers, "go");
    // This process writes too, while the two others run.
    CDaoRecordInfoSet ri(&t.db);
    for (int i = 0; i < kRows; ++i) {
        ri.Open();
        ri.AddNew();
        ri.m_SaveFolder = QStringLiteral("C");
        ri.m_FileName = QStringLiteral("C_%1.kvx").arg(i);
        ri.Update();
        ri.Close();
    }
    for (auto& w : writers) {
        ExpectSuccess(*w);
    }
    for (const char* tag : {"A", "B", "C"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(RawCount(t.path, QStringLiteral("RecordInfo"),
                           QStringLiteral("SaveFolder = '%1'").arg(QLatin1String(tag))),
                  kRows);
    }
    EXPECT_EQ(
        Raw(t.path, QStringLiteral("SELECT count(DISTINCT \"Index\") FROM RecordInfo")).toInt(),
        3 * kRows);
    EXPECT_EQ(RawCount(t.path, QStringLiteral("LogData")), 2 * kRows);
    EXPECT_EQ(Raw(t.path, QStringLiteral("PRAGMA integrity_check")).toString(),
              QStringLiteral("ok"));
}

// Every program that finds the file missing (or left empty by a program that
// stopped before writing) builds it at the same moment: the one that loses a
// race for the file must wait its turn, never fail, and the tables and seed
// texts must exist exactly once.
TEST(Concurrency, ProgramsCreatingTheFileAtOnceMakeOneSetOfTables) {
    // What one program alone makes, to compare with.
    kxtest::TempDb alone;
    alone.Open();
    alone.db.Close();
    const qlonglong seedRows = RawCount(alone.path, QStringLiteral("StringData"));
    ASSERT_GT(seedRows, 0);

    constexpr int kPrograms = 8;
    constexpr int kRounds = 20;
    constexpr int kRows = 5;
    QStringList tags;
    for (int i = 0; i < kPrograms; ++i) {
        tags << QStringLiteral("P%1").arg(i);
    }
    // The programs are started once and given one new file per round: a
    // round costs the race itself, not the start of eight programs.
    Writers writers = StartWriters(tags, kRows, QProcess::SeparateChannels);
    const struct {
        const char* name;
        bool emptyFile;
    } starts[] = {{"missing file", false}, {"empty file", true}};
    for (const auto& start : starts) {
        for (int round = 0; round < kRounds && !HasFailure(); ++round) {
            SCOPED_TRACE(testing::Message() << start.name << ", round " << round);
            kxtest::TempDb t;
            if (start.emptyFile) {
                QFile f(t.path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
            Release(writers, "go " + QFile::encodeName(t.path));
            for (auto& w : writers) {
                EXPECT_EQ(ReadLine(*w), QByteArray("done"));
                const QByteArray err = w->readAllStandardError();
                EXPECT_TRUE(err.isEmpty()) << err.toStdString();
            }
            EXPECT_EQ(RawCount(t.path, QStringLiteral("RecordInfo")), kPrograms * kRows);
            EXPECT_EQ(RawCount(t.path, QStringLiteral("LogData")), kPrograms * kRows);
            // Each program's every row, once: tag and number make each unique.
            EXPECT_EQ(Raw(t.path, QStringLiteral("SELECT count(DISTINCT SaveFolder || '/' || "
                                                 "FileName) FROM RecordInfo"))
                          .toInt(),
                      kPrograms * kRows);
            EXPECT_EQ(Raw(t.path, QStringLiteral("SELECT count(DISTINCT LogType || '/' || "
                                                 "LogBody) FROM LogData"))
                          .toInt(),
                      kPrograms * kRows);
            EXPECT_EQ(RawCount(t.path, QStringLiteral("StringData")), seedRows);
            EXPECT_EQ(
                RawCount(t.path, QStringLiteral("sqlite_master"), QStringLiteral("type = 'table'")),
                7);  // the six tables and SQLite's own sequence table
            EXPECT_EQ(Raw(t.path, QStringLiteral("PRAGMA journal_mode")).toString(),
                      QStringLiteral("wal"));
            // One broken round tells all; twenty would bury it.
        }
    }
    for (auto& w : writers) {
        ExpectSuccess(*w);
    }
}
