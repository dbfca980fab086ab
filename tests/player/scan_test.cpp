// The folder scan over generated folders, with the time zone pinned: which
// files are listed, under which channel and in which order, their times and
// the list texts; files still being written, cut off or lying about their
// index are left out or read only as far as they can be trusted.
#include "player/scan/FolderScan.h"
#include "player_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <stop_token>

namespace {

using playertest::Bytes;
using playertest::Frames;

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "Asia/Seoul", 1);
        tzset();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Stand-in frames: video (key every fifth) at the given second, then
    // padding so the file passes the size floor.
    static Frames Frames3(std::uint32_t t0, std::uint8_t firstFlags = 0x00) {
        Frames f;
        f.push_back(playertest::StandIn(1000, t0, firstFlags));
        f.push_back(playertest::StandIn(1000, t0 + 1, 0x01));
        f.push_back(playertest::StandIn(1000, t0 + 2, 0x01));
        return f;
    }

    std::vector<player::ListRow> Scan(const QString& folder) {
        player::ChannelFiles files;
        player::ScanFolderFiles(folder, files);
        return player::ListRows(files);
    }

    QTemporaryDir m_dir;
};

// 2023-11-14 22:13:20 UTC = 2023-11-15 07:13:20 in Seoul.
constexpr std::uint32_t kT = 1700000000;

TEST_F(ScanTest, ListsByChannelThenStartTimeWithTheGivenTexts) {
    playertest::WriteKvx(Path("b.kvx"), Frames3(kT + 600), 3, "Door");  // 07:23:20
    playertest::WriteKvx(Path("a.kvx"), Frames3(kT), 3, "Door");        // 07:13:20
    playertest::WriteKvx(Path("c.KVX"), Frames3(kT + 9000), 1, "Lobby");
    playertest::WriteKvxe(Path("d.kve"), Frames3(kT + 60), 2, "Gate");
    playertest::WriteKvxe(Path("e.KVE"), Frames3(kT + 30), 3, "Door");

    const auto rows = Scan(m_dir.path());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].path, Path("c.KVX"));
    EXPECT_EQ(rows[0].channel, "1) Lobby");
    EXPECT_EQ(rows[1].path, Path("d.kve"));
    EXPECT_EQ(rows[1].kind, CFileEntry::kKindKvxe);
    EXPECT_EQ(rows[1].start, "23-11-15 07-14-20");
    EXPECT_EQ(rows[1].end, "09-00-00");  // a .kve has no end: time 0 in Seoul
    EXPECT_EQ(rows[2].path, Path("a.kvx"));
    EXPECT_EQ(rows[3].path, Path("e.KVE"));
    EXPECT_EQ(rows[4].path, Path("b.kvx"));
    EXPECT_EQ(rows[2].start, "23-11-15 07-13-20");
    EXPECT_EQ(rows[2].end, "07-13-22");
    EXPECT_EQ(rows[2].kind, CFileEntry::kKindKvxr);
    for (const auto& r : rows) {
        EXPECT_EQ(r.image, 5);
    }
}

TEST_F(ScanTest, EqualStartTimesKeepTheirScanOrder) {
    playertest::WriteKvx(Path("x1.kvx"), Frames3(kT), 4, "One");
    playertest::WriteKvx(Path("x2.kvx"), Frames3(kT), 4, "Two");
    playertest::WriteKvx(Path("x0.kvx"), Frames3(kT + 1), 4, "Zero");
    const auto rows = Scan(m_dir.path());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].channel, "4) One");
    EXPECT_EQ(rows[1].channel, "4) Two");
    EXPECT_EQ(rows[2].channel, "4) Zero");
}

TEST_F(ScanTest, TrailingSeparatorScansTheSameFiles) {
    playertest::WriteKvx(Path("a.kvx"), Frames3(kT), 5);
    playertest::WriteKvxe(Path("b.kve"), Frames3(kT), 6);
    const auto without = Scan(m_dir.path());
    const auto with = Scan(m_dir.path() + "/");
    ASSERT_EQ(without.size(), 2u);
    ASSERT_EQ(with.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(QFileInfo(with[i].path).fileName(), QFileInfo(without[i].path).fileName());
    }
}

// One file per case; whether it is listed and with which times.
struct FileCase {
    const char* name;
    Bytes bytes;
    bool listed;
    std::uint32_t start;
    std::uint32_t end;
};

Bytes KvxOf(const Frames& frames, std::uint8_t channel = 7) {
    QTemporaryDir d;
    const QString p = d.filePath("t.kvx");
    playertest::WriteKvx(p, frames, channel, "Cam");
    return playertest::ReadBytes(p);
}

Bytes WithIndexOffset(Bytes b, std::uint32_t offset) {
    rectest::Put32(b, 100, offset);
    return b;
}

Bytes Padded(Bytes b, std::size_t size) {
    b.resize(size, 0);
    return b;
}

// The .kve of one record making the file exactly `size` bytes.
Bytes KveOfSize(std::size_t size) {
    return playertest::KvxeBytes(
        {playertest::StandIn(static_cast<std::uint32_t>(size - 144), kT, 0)}, 7, "Cam");
}

std::vector<FileCase> FileCases() {
    std::vector<FileCase> c;
    const Frames good = {playertest::StandIn(1000, kT, 0), playertest::StandIn(1000, kT + 5, 1)};
    c.push_back({"good.kvx", KvxOf(good), true, kT, kT + 5});
    c.push_back({"size2047.kve", KveOfSize(2047), false, 0, 0});
    c.push_back({"size2048.kve", KveOfSize(2048), true, kT, 0});
    c.push_back({"wrongext.kvX", KvxOf(good), false, 0, 0});
    c.push_back({"wrongext.txt", KvxOf(good), false, 0, 0});
    c.push_back({"channel0.kvx", KvxOf(good, 0), false, 0, 0});
    c.push_back({"channel17.kvx", KvxOf(good, 17), false, 0, 0});
    c.push_back({"channel16.kvx", KvxOf(good, 16), true, kT, kT + 5});
    c.push_back({"magic.kvx",
                 [&] {
                     Bytes b = KvxOf(good);
                     b[3] = 'Q';
                     return b;
                 }(),
                 false, 0, 0});
    // Audio first: the first video entry gives the start, not 1970.
    c.push_back(
        {"audiofirst.kvx",
         KvxOf({playertest::StandIn(2100, kT - 3, 0x04), playertest::StandIn(1000, kT, 0),
                playertest::StandIn(1000, kT + 2, 1), playertest::StandIn(2100, kT + 9, 0x04)}),
         true, kT, kT + 2});
    c.push_back(
        {"audioonly.kvx",
         KvxOf({playertest::StandIn(2100, kT, 0x04), playertest::StandIn(2100, kT + 1, 0x04)}),
         true, 0, 0});
    // Still being written (index offset 0 until the close) or cut off: never
    // the header or the frames read as an index.
    c.push_back({"unclosed.kvx", WithIndexOffset(KvxOf(good), 0), false, 0, 0});
    c.push_back({"inheader.kvx", WithIndexOffset(KvxOf(good), 103), false, 0, 0});
    c.push_back({"pastend.kvx", WithIndexOffset(KvxOf(good), 0x7FFFFFF0), false, 0, 0});
    // A lying last entry (length past the buffer) is passed over for the end.
    c.push_back({"lyingindex.kvx",
                 [&] {
                     Bytes b = KvxOf({playertest::StandIn(1000, kT, 0),
                                      playertest::StandIn(1000, kT + 4, 1),
                                      playertest::StandIn(1000, kT + 8, 1)});
                     const std::size_t last = b.size() - 12;
                     rectest::Put32(b, last + 4, 0x00FFFFFF);
                     return b;
                 }(),
                 true, kT, kT + 4});
    // An entry pointing into the header is refused as the first video entry.
    c.push_back({"entryinheader.kvx",
                 [&] {
                     Bytes b = KvxOf(
                         {playertest::StandIn(1000, kT, 0), playertest::StandIn(1000, kT + 4, 1)});
                     const std::uint32_t idx =
                         rectest::U32(QByteArray(reinterpret_cast<const char*>(b.data()),
                                                 static_cast<qsizetype>(b.size())),
                                      100);
                     rectest::Put32(b, idx, 8);
                     return b;
                 }(),
                 true, kT + 4, kT + 4});
    c.push_back(
        {"truncated.kve",
         Padded(playertest::KvxeBytes({playertest::StandIn(3000, kT + 7, 0)}, 7, "Cam"), 2500),
         true, kT + 7, 0});
    return c;
}

TEST_F(ScanTest, FileTable) {
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        playertest::WriteBytes(dir.filePath(QString::fromLatin1(c.name)), c.bytes);
        player::ChannelFiles files;
        player::ScanFolderFiles(dir.path(), files);
        std::vector<const CFileEntry*> listed;
        for (const auto& ch : files) {
            for (const auto& e : ch) {
                listed.push_back(e.get());
            }
        }
        ASSERT_EQ(listed.size(), c.listed ? 1u : 0u);
        if (c.listed) {
            EXPECT_EQ(listed[0]->m_tStart, c.start);
            EXPECT_EQ(listed[0]->m_tEnd, c.end);
            EXPECT_EQ(listed[0]->m_strName, "Cam");
        }
    }
}

// An index offset that makes the rest of the file an index of more entries
// than the frames before it could fill is not a recording's index: the file
// is left out at once instead of being walked entry by entry (minutes for a
// large file). One here is sparse: 8 MiB read as some 700,000 entries.
TEST_F(ScanTest, AnIndexThatCannotBeRightIsLeftOut) {
    const Frames frames = {playertest::StandIn(1000, kT, 0), playertest::StandIn(1000, kT + 4, 1),
                           playertest::StandIn(1000, kT + 8, 1)};
    playertest::WriteBytes(Path("inframes.kvx"), WithIndexOffset(KvxOf(frames), 104 + 1040));
    Bytes sparse = KvxOf(frames);
    const std::uint32_t frameEnd = 104 + 3 * 1040;
    sparse.resize(frameEnd);
    rectest::Put32(sparse, 100, frameEnd);
    playertest::WriteBytes(Path("sparse.kvx"), sparse);
    ASSERT_TRUE(QFile::resize(Path("sparse.kvx"), 8 * 1024 * 1024));
    playertest::WriteKvx(Path("good.kvx"), frames, 7, "Cam");
    const auto rows = Scan(m_dir.path());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].path, Path("good.kvx"));
}

// An index far longer than one read block, damaged in between: its good
// first and last video entries still give the times, read from either end.
TEST_F(ScanTest, ALongDamagedIndexIsReadForItsGoodEnds) {
    Frames frames;
    frames.push_back(playertest::StandIn(2100, kT - 1, 0x04));
    frames.push_back(playertest::StandIn(1000, kT, 0));
    for (int i = 0; i < 60000; ++i) {
        frames.push_back(playertest::StandIn(60, kT + 1, 0x01));
    }
    frames.push_back(playertest::StandIn(1000, kT + 600, 1));
    frames.push_back(playertest::StandIn(2100, kT + 601, 0x04));
    Bytes b = KvxOf(frames);
    // Every entry between the second and the last two points past the file.
    const std::size_t index = b.size() - 12 * frames.size();
    for (std::size_t e = 2; e + 2 < frames.size(); ++e) {
        rectest::Put32(b, index + 12 * e, 0xFFFFFF00u);
    }
    playertest::WriteBytes(Path("long.kvx"), b);
    const auto rows = Scan(m_dir.path());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].start, "23-11-15 07-13-20");
    EXPECT_EQ(rows[0].end, "07-23-20");
}

TEST_F(ScanTest, AScanAskedToStopListsNothing) {
    playertest::WriteKvx(Path("a.kvx"), Frames3(kT), 5);
    std::stop_source stop;
    stop.request_stop();
    player::ChannelFiles files;
    EXPECT_FALSE(player::ScanFolderFiles(m_dir.path(), files, stop.get_token()));
    for (const auto& ch : files) {
        EXPECT_TRUE(ch.empty());
    }
    EXPECT_TRUE(player::ScanFolderFiles(m_dir.path(), files));
    EXPECT_EQ(files[4].size(), 1u);
}

TEST_F(ScanTest, CameraNamesAreReadWithinTheirSixteenBytes) {
    // A full field has no terminator; the next header bytes must not leak in.
    Bytes full = KvxOf({playertest::StandIn(2100, kT, 0)});
    for (int i = 0; i < 16; ++i) {
        full[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('A' + i);
    }
    full[24] = 'Z';
    playertest::WriteBytes(Path("full.kvx"), full);
    // CP949 "정문" (front gate).
    Bytes korean = KvxOf({playertest::StandIn(2100, kT, 0)}, 8);
    const std::uint8_t name[] = {0xC1, 0xA4, 0xB9, 0xAE, 0};
    std::copy(std::begin(name), std::end(name), korean.begin() + 8);
    playertest::WriteBytes(Path("korean.kvx"), korean);
    const auto rows = Scan(m_dir.path());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].channel, "7) ABCDEFGHIJKLMNOP");
    EXPECT_EQ(rows[1].channel, QString::fromUtf8("8) 정문"));
}

TEST_F(ScanTest, FolderThatDoesNotExistListsNothing) {
    EXPECT_TRUE(Scan(Path("missing")).empty());
}

}  // namespace
