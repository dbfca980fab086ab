// The deletion pass on a real disk: a 64 MB tmpfs mounted in a private
// mount namespace (unshare -m). The test starts itself again inside the
// namespace; there the sizes the housekeeping reads are checked against
// df -B1, and a pass with a limit the disk can never reach deletes every
// recording on it but the one still being written, its space showing up in
// df again. Skipped where no mount namespace can be made.
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <mutex>

#include "db/db_test_util.h"
#include "support/tmpfs_rerun.h"
#include "viewer/main/CRecordHousekeeping.h"
#include "viewer/main/CStatvfsDiskSpace.h"

namespace {

const char kDirVariable[] = "KX_TMPFS_DIR";

struct Df {
    qint64 size = -1;
    qint64 avail = -1;
};

Df DfOf(const QString& dir) {
    QProcess df;
    df.start(QStringLiteral("df"),
             {QStringLiteral("-B1"), QStringLiteral("--output=size,avail"), dir});
    df.waitForFinished(5000);
    const QStringList lines = QString::fromLatin1(df.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    Df out;
    if (lines.size() == 2) {
        const QStringList f = lines[1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() == 2) {
            out.size = f[0].toLongLong();
            out.avail = f[1].toLongLong();
        }
    }
    return out;
}

void WriteFile(const QString& path, qint64 bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray block(1 << 20, '\x5a');
    for (qint64 left = bytes; left > 0; left -= block.size()) {
        ASSERT_EQ(f.write(block.constData(), std::min<qint64>(left, block.size())),
                  std::min<qint64>(left, block.size()));
    }
}

TEST(TmpfsDisk, PassOnA64MbTmpfsAgreesWithDf) {
    const kxtest::TmpfsRerun run = kxtest::RerunOnTmpfs(
        kDirVariable, QStringLiteral("64m"), QStringLiteral("--gtest_filter=TmpfsDisk.*"));
    if (run.result == kxtest::TmpfsRerun::kSkipped) {
        GTEST_SKIP() << run.why.toStdString();
    }
    if (run.result != kxtest::TmpfsRerun::kInside) {
        EXPECT_EQ(run.result, kxtest::TmpfsRerun::kPassed) << run.why.toStdString();
        return;
    }
    const QString inside = run.dir;

    const QString record = inside + QStringLiteral("/Record");
    ASSERT_TRUE(QDir().mkpath(record));
    CStatvfsDiskSpace disk;
    const Df empty = DfOf(inside);
    const auto size = disk.Query(record);
    ASSERT_TRUE(size.has_value());
    std::printf("tmpfs: df -B1 size %lld avail %lld; statvfs total %llu available %llu\n",
                static_cast<long long>(empty.size), static_cast<long long>(empty.avail),
                static_cast<unsigned long long>(size->total),
                static_cast<unsigned long long>(size->available));
    EXPECT_EQ(empty.size, 64 << 20);
    EXPECT_EQ(static_cast<qint64>(size->total), empty.size);
    EXPECT_EQ(static_cast<qint64>(size->available), empty.avail);

    // Six recordings of 8 MB in three hours; the newest is still written.
    kxtest::TempDb db;
    db.Open();
    struct File {
        const char* time;
        bool open;
    };
    const File files[] = {{"1000", false}, {"1010", false}, {"1100", false},
                          {"1150", false}, {"1200", false}, {"1210", true}};
    for (const File& f : files) {
        const QString name = QStringLiteral("DVR CH01 %1 Live.kvx").arg(QLatin1String(f.time));
        WriteFile(record + QLatin1Char('/') + name, 8 << 20);
        if (f.open) {
            WriteFile(record + QLatin1Char('/') + name + QStringLiteral(".imsi"), 4096);
        }
        kxtest::Raw(db.path,
                    QStringLiteral("INSERT INTO RecordInfo (ServerIndex, CHIndex, RecordType, "
                                   "StartDate, StartTime, SaveFolder, FileName) VALUES "
                                   "(1, 1, 2, '20261217', '%1', '%2/', '%3')")
                        .arg(QLatin1String(f.time), record, name));
    }
    const Df full = DfOf(inside);
    std::recursive_mutex lock;
    CRecordHousekeeping keeper(&db.db, disk, lock);
    keeper.SetSettings(record, true, 1);
    keeper.RefreshDiskGauge();
    EXPECT_EQ(keeper.HeldTotalMegabytes(), 64);
    EXPECT_EQ(keeper.HeldFreeMegabytes(), full.avail >> 20);
    EXPECT_TRUE(keeper.DeletionPass());
    const Df after = DfOf(inside);
    std::printf("tmpfs: before the pass avail %lld, after %lld (%d files, %d rows removed)\n",
                static_cast<long long>(full.avail), static_cast<long long>(after.avail),
                keeper.LastPassFilesRemoved(), keeper.LastPassRowsRemoved());
    EXPECT_EQ(keeper.LastPassFilesRemoved(), 5);
    EXPECT_EQ(after.avail - full.avail, 5LL * (8 << 20));
    EXPECT_EQ(kxtest::Raw(db.path, QStringLiteral("SELECT COUNT(*) FROM RecordInfo")).toInt(), 1);
    EXPECT_EQ(keeper.HeldFreeMegabytes(), after.avail >> 20);
}

}  // namespace
