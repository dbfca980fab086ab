// Three programs share the file: writers in separate processes at the same
// moment must lose no row, and two programs creating a missing file at once
// must end with one set of tables and seed texts.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "db_test_util.h"
#include "viewer/db/CDaoRecordInfoSet.h"

using kxtest::Raw;
using kxtest::RawCount;

namespace {

std::unique_ptr<QProcess> StartWriter(const QString& db, const QString& tag, int rows) {
    auto p = std::make_unique<QProcess>();
    p->setProgram(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kx_db_writer")));
    p->setArguments({db, tag, QString::number(rows)});
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start();
    return p;
}

void ExpectSuccess(QProcess& p) {
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

}  // namespace

TEST(Concurrency, ProcessesWritingAtOnceLoseNothing) {
    kxtest::TempDb t;
    t.Open();
    constexpr int kRows = 300;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* tag : {"A", "B"}) {
        writers.push_back(StartWriter(t.path, QString::fromLatin1(tag), kRows));
    }
    for (auto& w : writers) {
        ASSERT_TRUE(w->waitForStarted(10000));
    }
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

TEST(Concurrency, ProgramsCreatingAMissingFileAtOnceMakeOneSetOfTables) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        kxtest::TempDb t;
        std::vector<std::unique_ptr<QProcess>> writers;
        for (const char* tag : {"A", "B", "C"}) {
            writers.push_back(StartWriter(t.path, QString::fromLatin1(tag), 20));
        }
        for (auto& w : writers) {
            ExpectSuccess(*w);
        }
        EXPECT_EQ(RawCount(t.path, QStringLiteral("StringData"), QStringLiteral("Program = 3")),
                  205);
        EXPECT_EQ(RawCount(t.path, QStringLiteral("RecordInfo")), 60);
        EXPECT_EQ(
            RawCount(t.path, QStringLiteral("sqlite_master"), QStringLiteral("type = 'table'")),
            7);  // the six tables and SQLite's own sequence table
    }
}
