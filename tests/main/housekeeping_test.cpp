// Recordings housekeeping over a real database and real (sparse) files on a
// fake disk, whose free space is its capacity less the files' sizes, so
// every deletion shows in the next measurement.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "db/db_test_util.h"
#include "viewer/main/CRecordHousekeeping.h"
#include "viewer/main/IDiskGauge.h"
#include "viewer/main/IDiskSpace.h"

namespace {

constexpr std::uint64_t kMB = 1ull << 20;

// One disk under `root` (filesystem 1) whose files count against its
// capacity, and another filesystem (2) under `other`.
class FakeDisk : public IDiskSpace {
public:
    QString root;
    QString other;
    std::uint64_t capacity = 0;
    int queries = 0;

    // Adds up the files afresh on each call, so a deletion shows at once. QFileInfo gives the
    // logical size, so a sparse file counts in full. A folder outside root gets no answer, which
    // the gauge test uses as a failed measurement.
    std::optional<Size> Query(const QString& folder) const override {
        ++const_cast<FakeDisk*>(this)->queries;
        if (!folder.startsWith(root)) {
            return std::nullopt;
        }
        std::uint64_t used = 0;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            used += static_cast<std::uint64_t>(it.fileInfo().size());
        }
        // The subtraction is unsigned: capacity must be at least the size of the files, or the
        // free space wraps to a huge number.
        return Size{capacity, capacity - used};
    }
    std::optional<std::uint64_t> FileSystemOf(const QString& path) const override {
        if (path.startsWith(root)) {
            return 1;
        }
        // Every string starts with an empty one, so without the first check an unset other would
        // claim all paths outside root.
        if (!other.isEmpty() && path.startsWith(other)) {
            return 2;
        }
        return std::nullopt;
    }
};

class FakeGauge : public IDiskGauge {
public:
    // The -1 start values tell a call that passed 0 from no call at all.
    int min = -1, max = -1, pos = -1, rangeCalls = 0, repaints = 0;
    void SetRange(int lo, int hi, bool) override {
        min = lo;
        max = hi;
        ++rangeCalls;
    }
    void Repaint() override { ++repaints; }
    void SetPos(int p) override { pos = p; }
};

// Gives each test its own database, temporary folder and fake disk. The keeper is declared after
// the database, disk, gauge and lock it is built with, so it is destroyed before them.
class HousekeepingTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.Open();
        disk.root = files.filePath(QStringLiteral("disk"));
        disk.other = files.filePath(QStringLiteral("other"));
        QDir().mkpath(disk.root + QStringLiteral("/Record"));
        keeper = std::make_unique<CRecordHousekeeping>(&db.db, disk, lock);
        keeper->SetGauge(&gauge);
        // Only counts the requests, so a test can tell whether a pass asked for recording to stop.
        keeper->SetStopRecording([this] { ++stops; });
        // Deletion is on and the limit is 2 GB, that is 2,048 MB in the figures below; tests that
        // don't call SetSettings themselves rely on this.
        keeper->SetSettings(disk.root + QStringLiteral("/Record"), true, 2);
    }

    // A recording of `mb` megabytes (sparse) and its row.
    QString AddRecording(const QString& folder, const QString& date, const QString& time,
                         std::uint64_t mb, int channel = 1) {
        // The folder comes without a trailing slash: one is added for the file here and one for
        // SaveFolder in the row, so that SaveFolder and FileName joined give the returned path.
        QDir().mkpath(folder);
        const QString name = QStringLiteral("DVR CH%1 %2 %3 Live.kvx").arg(channel).arg(date, time);
        QFile f(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the length without writing data, which lets a test "fill" hundreds of gigabytes.
        EXPECT_TRUE(f.resize(static_cast<qint64>(mb * kMB)));
        f.close();
        // The channel fills %1 first; the four-argument call then fills %2 to %5 in one pass, so a
        // percent sign inside a folder name is not taken for a placeholder.
        Sql(QStringLiteral(
                "INSERT INTO RecordInfo (ServerIndex, CHIndex, RecordType, StartDate, "
                "StartTime, RecordData, IsEvent, SaveFolder, FileName) VALUES (1, %1, 2, "
                "'%2', '%3', '00', '00000', '%4/', '%5')")
                .arg(channel)
                .arg(date, time, folder, name));
        return folder + QLatin1Char('/') + name;
    }
    void Sql(const QString& sql) { kxtest::Raw(db.path, sql); }
    // The default condition is true for every row, so Rows() counts the whole table.
    int Rows(const QString& where = QStringLiteral("1")) {
        return kxtest::Raw(db.path,
                           QStringLiteral("SELECT COUNT(*) FROM RecordInfo WHERE ") + where)
            .toInt();
    }
    QString Record() const { return disk.root + QStringLiteral("/Record"); }
    // Capacity so that the disk has `freeMb` free with what is on it now.
    void FreeNow(std::uint64_t freeMb) {
        // A huge capacity first, so that the measurement cannot wrap; total less available is then
        // the used part. With 800 MB of files and 1,500 asked for, capacity ends at 2,300 MB. Call
        // it after the files are added, since later ones eat into the free space.
        disk.capacity = 1ull << 50;
        const auto s = disk.Query(disk.root);
        disk.capacity = (s->total - s->available) + freeMb * kMB;
    }

    kxtest::TempDb db;
    QTemporaryDir files;
    FakeDisk disk;
    FakeGauge gauge;
    std::recursive_mutex lock;
    std::unique_ptr<CRecordHousekeeping> keeper;
    int stops = 0;
};

// The first row of a slot wins: a second one for the same server, channel, date and time is
// refused and leaves the stored folder as it was.
TEST_F(HousekeepingTest, OneRowPerSlotOfAChannel) {
    CRecordHousekeeping::ClosedRecording r;
    r.serverIndex = 7;
    r.channel = 3;
    r.startDate = QStringLiteral("20261217");
    r.startTime = QStringLiteral("1320");
    r.recordData = QStringLiteral("00");
    r.isEvent = QStringLiteral("00000");
    r.recordPath = QStringLiteral("/rec/DVR CH03 26-12-17 13-20 Live.kvx");
    EXPECT_TRUE(keeper->AddRecordRow(r));
    // Stopped and started again within the slot, even into another folder.
    r.recordPath = QStringLiteral("/elsewhere/DVR CH03 26-12-17 13-20 Live.kvx");
    EXPECT_FALSE(keeper->AddRecordRow(r));
    EXPECT_EQ(Rows(), 1);
    // The path is split after its last slash, so the folder keeps the slash.
    EXPECT_EQ(kxtest::Raw(db.path, QStringLiteral("SELECT SaveFolder FROM RecordInfo")).toString(),
              QStringLiteral("/rec/"));
    EXPECT_EQ(kxtest::Raw(db.path, QStringLiteral("SELECT FileName FROM RecordInfo")).toString(),
              QStringLiteral("DVR CH03 26-12-17 13-20 Live.kvx"));
    // The type is not set in r here, yet the row must carry 2.
    EXPECT_EQ(Rows(QStringLiteral("RecordType = 2 AND RecordData = '00' AND IsEvent = '00000'")),
              1);

    // Another channel, slot or server each get a row; a path without a
    // folder keeps the whole path as the name.
    r.channel = 4;
    // From here each call differs from the row accepted before it in one part of the key: the
    // channel, then the time, then the server.
    EXPECT_TRUE(keeper->AddRecordRow(r));
    r.startTime = QStringLiteral("1330");
    EXPECT_TRUE(keeper->AddRecordRow(r));
    r.serverIndex = 8;
    r.recordPath = QStringLiteral("bare.kvx");
    EXPECT_TRUE(keeper->AddRecordRow(r));
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(Rows(QStringLiteral("SaveFolder = '' AND FileName = 'bare.kvx'")), 1);
    // A row of another type in the slot does not count as the local one.
    Sql(
        QStringLiteral("INSERT INTO RecordInfo (ServerIndex, CHIndex, RecordType, StartDate, "
                       "StartTime) VALUES (9, 1, 1, '20261217', '1320')"));
    // The same server, channel, date and time as the row just inserted with type 1; only the type
    // tells them apart.
    r.serverIndex = 9;
    r.channel = 1;
    r.startTime = QStringLiteral("1320");
    EXPECT_TRUE(keeper->AddRecordRow(r));
}

TEST_F(HousekeepingTest, SlotLookupAndItsSteps) {
    struct Step {
        const char* from;
        int n;
        const char* to;
    };
    // A slot is ten minutes, so six of them make an hour. The last slot of a day steps to 2400,
    // not to 0000, because the date is not carried along.
    const Step steps[] = {{"1450", 1, "1500"},
                          {"2350", 1, "2400"},
                          {"0000", 0, "0000"},
                          {"0950", 2, "1010"},
                          {"1300", 6, "1400"}};
    for (const Step& s : steps) {
        EXPECT_EQ(CRecordHousekeeping::SlotAfter(QString::fromLatin1(s.from), s.n),
                  QString::fromLatin1(s.to));
    }
    AddRecording(Record(), QStringLiteral("20261217"), QStringLiteral("1500"), 1);
    AddRecording(Record(), QStringLiteral("20261217"), QStringLiteral("2350"), 1);
    // The lookup starts from 1450 and moves one slot on, so it has to find the 1500 recording.
    const QString at1500 =
        keeper->LookupRecord(1, 1, QStringLiteral("20261217"), QStringLiteral("1450"), 1);
    EXPECT_TRUE(at1500.endsWith(QStringLiteral("20261217 1500 Live.kvx"))) << at1500.toStdString();
    EXPECT_TRUE(QFileInfo::exists(at1500));
    // One slot past 2350 is 2400 on the same date, which has no row: the result is empty, not the
    // 2350 recording, which the next check finds with a step of 0.
    EXPECT_EQ(keeper->LookupRecord(1, 1, QStringLiteral("20261217"), QStringLiteral("2350"), 1),
              QString());
    EXPECT_FALSE(keeper->LookupRecord(1, 1, QStringLiteral("20261217"), QStringLiteral("2350"), 0)
                     .isEmpty());
    // The row for 1500 exists, but for channel 1 of server 1; another channel or another server
    // must not get it.
    EXPECT_EQ(keeper->LookupRecord(1, 2, QStringLiteral("20261217"), QStringLiteral("1500"), 0),
              QString());
    EXPECT_EQ(keeper->LookupRecord(2, 1, QStringLiteral("20261217"), QStringLiteral("1500"), 0),
              QString());
}

TEST_F(HousekeepingTest, GaugeInMegabytesSetsItsRangeOnlyWhenTheTotalChanges) {
    disk.capacity = 536870912000ull;
    // The files on the disk make the used part: 536,870,912,000 less
    // 107,374,182,400 bytes free.
    // (Sparse: nothing is really written.)
    const std::uint64_t usedMb = (536870912000ull - 107374182400ull) / kMB;
    // usedMb is 409,600, so the disk of 512,000 MB keeps 102,400 MB free. The gauge shows the used
    // part, the keeper holds the free one.
    AddRecording(Record(), QStringLiteral("20261217"), QStringLiteral("1000"), usedMb);
    keeper->RefreshDiskGauge();
    EXPECT_EQ(gauge.min, 0);
    EXPECT_EQ(gauge.max, 512000);
    EXPECT_EQ(gauge.pos, 409600);
    EXPECT_EQ(keeper->HeldFreeMegabytes(), 102400);
    EXPECT_EQ(gauge.rangeCalls, 1);
    EXPECT_EQ(gauge.repaints, 1);
    // The total is still 512,000 MB, so the range must not be set a second time.
    keeper->RefreshDiskGauge();
    EXPECT_EQ(gauge.rangeCalls, 1);
    // No answer from the system: both count as 0.
    keeper->SetSettings(QStringLiteral("/nowhere"), true, 2);
    // The folder lies outside the fake disk's root, so Query has no answer. The total goes from
    // 512,000 to 0, which is a change and sets the range again.
    keeper->RefreshDiskGauge();
    EXPECT_EQ(gauge.max, 0);
    EXPECT_EQ(gauge.pos, 0);
}

TEST_F(HousekeepingTest, PassDeletesWholeOldestHoursUntilTheLimitIsFree) {
    struct Hour {
        const char* date;
        const char* times[2];
    };
    // The older day goes first even where its hours are later.
    const Hour hours[] = {{"20261201", {"1000", "1050"}},
                          {"20261201", {"1100", "1130"}},
                          {"20261202", {"0800", "0810"}},
                          {"20261202", {"0900", "0940"}}};
    QStringList paths;
    for (const Hour& h : hours) {
        for (const char* t : h.times) {
            paths << AddRecording(Record(), QString::fromLatin1(h.date), QString::fromLatin1(t),
                                  100);
        }
    }
    // Eight files of 100 MB lie on the disk, and the limit of 2,048 MB is 548 MB away.
    FreeNow(1500);
    EXPECT_TRUE(keeper->DeletionPass());
    // 1,500 -> 1,700 -> 1,900 -> 2,100 MB: three hours, measured after each.
    EXPECT_EQ(keeper->LastPassFilesRemoved(), 6);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Rows(QStringLiteral("StartDate = '20261202' AND StartTime LIKE '09%'")), 2);
    // paths follows the table above, oldest first, so 0 to 5 are the three deleted hours and 6 is
    // the first file of the hour that stays.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(QFileInfo::exists(paths[i])) << i;
    }
    EXPECT_TRUE(QFileInfo::exists(paths[6]));
    EXPECT_EQ(keeper->HeldFreeMegabytes(), 2100);
    // With deletion on and the limit reached, recording is not asked to stop.
    EXPECT_EQ(stops, 0);
}

// Free space equal to the limit is enough; one megabyte less is not. With deletion off, a shortage
// asks for recording to stop once and leaves files and rows alone, and the pass still returns
// true.
TEST_F(HousekeepingTest, EnoughFreeOrDeletionOffDeletesNothing) {
    AddRecording(Record(), QStringLiteral("20261201"), QStringLiteral("1000"), 100);
    AddRecording(Record(), QStringLiteral("20261201"), QStringLiteral("1100"), 100);
    struct Case {
        const char* name;
        bool deleteOld;
        int hddFree;
        std::uint64_t freeMb;
        int stops;
    };
    const Case cases[] = {
        {"exactly at the limit", true, 2, 2048, 0},
        {"deletion off, above", false, 2, 2048, 0},
        {"deletion off, below", false, 2, 2047, 1},
        {"deletion off, 1 GB limit", false, 1, 1000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        stops = 0;
        keeper->SetSettings(Record(), c.deleteOld, c.hddFree);
        FreeNow(c.freeMb);
        EXPECT_TRUE(keeper->DeletionPass());
        EXPECT_EQ(Rows(), 2);
        EXPECT_EQ(keeper->LastPassFilesRemoved(), 0);
        EXPECT_EQ(stops, c.stops);
    }
}

TEST_F(HousekeepingTest, FileBeingWrittenIsSkippedAndThePassMovesOn) {
    const QString open =
        AddRecording(Record(), QStringLiteral("20261201"), QStringLiteral("1000"), 100);
    // A file with the recording's full name plus this suffix marks it as still being written. It
    // is empty, so its presence alone counts and it takes no space on the fake disk.
    QFile side(open + QStringLiteral(".imsi"));
    ASSERT_TRUE(side.open(QIODevice::WriteOnly));
    side.close();
    const QString next =
        AddRecording(Record(), QStringLiteral("20261201"), QStringLiteral("1100"), 100);
    // Deleting the 1100 recording brings 1,990 MB to 2,090 MB, past the limit, although the older
    // hour could not be freed.
    FreeNow(1990);
    EXPECT_TRUE(keeper->DeletionPass());
    EXPECT_TRUE(QFileInfo::exists(open));
    EXPECT_FALSE(QFileInfo::exists(next));
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Rows(QStringLiteral("StartTime = '1000'")), 1);
    // Nothing else to delete: the pass ends, the open file still kept.
    FreeNow(100);
    // Even with the limit out of reach, the pass must end and return true, not try the skipped
    // file for ever.
    EXPECT_TRUE(keeper->DeletionPass());
    EXPECT_TRUE(QFileInfo::exists(open));
    EXPECT_EQ(Rows(), 1);
}

TEST_F(HousekeepingTest, RowsOfOtherDisksAndOfMissingFoldersStay) {
    // This row and the unmounted one have the oldest dates, so a pass going by age has to get past
    // them to reach the rows it may remove.
    const QString elsewhere = AddRecording(disk.other + QStringLiteral("/Backup"),
                                           QStringLiteral("20200101"), QStringLiteral("0000"), 1);
    // A backup disk that is not mounted now: its folder is not there.
    Sql(QStringLiteral("INSERT INTO RecordInfo (ServerIndex, CHIndex, RecordType, StartDate, "
                       "StartTime, SaveFolder, FileName) VALUES (1, 1, 1, '20190101', '0000', "
                       "'%1/unmounted/', 'a.kvx')")
            .arg(disk.root));
    // A row whose file went by hand, and a row naming a folder, not a file.
    Sql(QStringLiteral("INSERT INTO RecordInfo (ServerIndex, CHIndex, RecordType, StartDate, "
                       "StartTime, SaveFolder, FileName) VALUES (1, 1, 2, '20250101', '0000', "
                       "'%1/', 'gone.kvx')")
            .arg(Record()));
    // A directory with a recording's name: its row goes, but the directory itself must stay.
    QDir().mkpath(Record() + QStringLiteral("/adir.kvx"));
    Sql(QStringLiteral("INSERT INTO RecordInfo (ServerIndex, CHIndex, RecordType, StartDate, "
                       "StartTime, SaveFolder, FileName) VALUES (1, 1, 2, '20250101', '0010', "
                       "'%1/', 'adir.kvx')")
            .arg(Record()));
    const QString mine =
        AddRecording(Record(), QStringLiteral("20250102"), QStringLiteral("0000"), 100);
    // Removing the one 100 MB recording gives only 200 MB free, far from the limit, so the pass
    // has to go through all the rows.
    FreeNow(100);
    EXPECT_TRUE(keeper->DeletionPass());
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_TRUE(QFileInfo(Record() + QStringLiteral("/adir.kvx")).isDir());
    // Of five rows, the one on the other filesystem and the one whose folder is missing stay. The
    // rows for gone.kvx, adir.kvx and the real recording go.
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Rows(QStringLiteral("StartDate = '20200101'")), 1);
    EXPECT_EQ(Rows(QStringLiteral("SaveFolder LIKE '%unmounted%'")), 1);
}

// A row is outside input: one whose name reaches past its folder (a
// separator, "..") or whose folder is relative or climbs, deletes no file
// when the pass reaches it; the row itself goes, as for a missing file.
TEST_F(HousekeepingTest, RowsNamingAPathBeyondTheirFolderDeleteNoFile) {
    // Makes a file that no row may delete, with its folders, and returns its path for the check
    // after the pass.
    const auto victim = [&](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a recording");
        return path;
    };
    // One file outside the disk's root, one on the disk but outside Record, and one in a subfolder
    // of Record: the first three rows below lead to them in this order.
    const QString notes = victim(files.filePath(QStringLiteral("home/u/notes.txt")));
    const QString beside = victim(disk.root + QStringLiteral("/home/u/beside.txt"));
    const QString inSub = victim(Record() + QStringLiteral("/sub/x.kvx"));
    struct Row {
        QString folder;
        QString name;
    };
    // The first name climbs two levels, from disk/Record to the folder above disk, and lands on
    // notes.txt. The second climbs in the folder part instead, the third goes down through a
    // separator, and the fourth names the parent of sub, which is Record itself.
    const Row rows[] = {
        {Record() + QStringLiteral("/"), QStringLiteral("../../home/u/notes.txt")},
        {Record() + QStringLiteral("/../home/u/"), QStringLiteral("beside.txt")},
        {Record() + QStringLiteral("/"), QStringLiteral("sub/x.kvx")},
        {Record() + QStringLiteral("/sub/"), QStringLiteral("..")},
    };
    int minute = 0;
    for (const Row& r : rows) {
        Sql(QStringLiteral("INSERT INTO RecordInfo (ServerIndex, CHIndex, RecordType, StartDate, "
                           "StartTime, SaveFolder, FileName) VALUES (1, 1, 2, '20240101', "
                           "'00%1', '%2', '%3')")
                .arg(minute++ * 10, 2, 10, QLatin1Char('0'))
                .arg(r.folder, r.name));
    }
    // Dated a day later than the four rows, so its deletion shows that the pass went on after
    // them.
    const QString mine =
        AddRecording(Record(), QStringLiteral("20240102"), QStringLiteral("0000"), 100);
    FreeNow(100);
    EXPECT_TRUE(keeper->DeletionPass());
    for (const QString& kept : {notes, beside, inSub}) {
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    }
    EXPECT_TRUE(QFileInfo(Record() + QStringLiteral("/sub")).isDir());
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_EQ(Rows(), 0);
    // All five rows are gone but only this one file was deleted: rows dropped without a file do
    // not add to the count.
    EXPECT_EQ(keeper->LastPassFilesRemoved(), 1);
}

}  // namespace
