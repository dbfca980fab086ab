// Which files of a folder the file search lists, with what times and in
// what order; the places of ticked files; the list's byte-wise sort.
#include "file_fixture.h"
#include "viewer/search/CFileSlots.h"
#include "viewer/search/CRecFileLists.h"
#include "viewer/search/FileListSort.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using filesearchtest::Frames;
using filesearchtest::KvxBytes;
using filesearchtest::Record;
using filesearchtest::VideoFrames;
using Verdict = CRecFileLists::Verdict;

namespace {

// Checks the data side of the file search: which files in a folder are accepted, how they are
// grouped and ordered, which place a ticked file gets, and how list rows are sorted. The scan
// tests work in a temporary folder, with recordings from the real writer thread or built byte by
// byte, and set the time zone to UTC so the shown times do not depend on the machine. The place
// and sort tests need no files: their paths are plain text, and the rows carry made-up item
// pointers that serve for comparison.
const std::uint32_t k0950 = static_cast<std::uint32_t>(rectest::Utc(2007, 3, 22, 9, 50, 0));
const std::uint32_t k1000 = static_cast<std::uint32_t>(rectest::Utc(2007, 3, 22, 10, 0, 0));

// Verdicts are compared as words so that a failed check prints the reason and not a number.
const char* Name(Verdict v) {
    switch (v) {
        case Verdict::Listed:
            return "Listed";
        case Verdict::NotAFile:
            return "NotAFile";
        case Verdict::TooShort:
            return "TooShort";
        case Verdict::WrongName:
            return "WrongName";
        case Verdict::BeingWritten:
            return "BeingWritten";
        case Verdict::NotRecording:
            return "NotRecording";
        case Verdict::NoIndex:
            return "NoIndex";
        case Verdict::BadFirst:
            return "BadFirst";
        case Verdict::AudioFirst:
            return "AudioFirst";
        case Verdict::BadLast:
            return "BadLast";
        case Verdict::BadChannel:
            return "BadChannel";
    }
    // Reached just for a value outside the enum. With no default in the switch, a compiler can
    // warn when a new verdict has no name here.
    return "?";
}

class FileScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set again before each test, because the zone belongs to the whole process and one test
        // changes it.
        rectest::UseUtc();
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    Verdict Scan(const QString& name, CRecFileItem* item = nullptr, int* channel = nullptr) {
        CRecFileItem local;
        int ch = 0;
        // A test that asks for the verdict alone passes no item or channel; the locals then take
        // the results, so ScanFile is given real objects either way.
        return CRecFileLists::ScanFile(Path(name), item ? item : &local, channel ? channel : &ch);
    }
    QTemporaryDir dir;
};

TEST_F(FileScanTest, EachFileIsListedOrLeftOutForItsOwnReason) {
    // Well-formed recordings come from the recorder's writer thread.
    ASSERT_TRUE(Record(Path("a2047.kvx"), 3, VideoFrames(k1000, 2, 2047)));
    ASSERT_TRUE(Record(Path("a2048.kvx"), 3, VideoFrames(k1000, 2, 2048)));
    // The ending counts when it is all small or all capital letters; mixed.Kvx is refused. These
    // files are otherwise alike, so the name alone decides.
    ASSERT_TRUE(Record(Path("upper.KVX"), 3, VideoFrames(k1000, 3, 4096)));
    ASSERT_TRUE(Record(Path("mixed.Kvx"), 3, VideoFrames(k1000, 3, 4096)));
    ASSERT_TRUE(Record(Path("nodot_kvx"), 3, VideoFrames(k1000, 3, 4096)));
    // Channels 0 and 17 lie just outside the valid 1 to 16, and the files for 1 and 16 pin the
    // ends from inside.
    ASSERT_TRUE(Record(Path("ch0.kvx"), 0, VideoFrames(k1000, 3, 4096)));
    ASSERT_TRUE(Record(Path("ch1.kvx"), 1, VideoFrames(k1000, 3, 4096)));
    ASSERT_TRUE(Record(Path("ch16.kvx"), 16, VideoFrames(k1000, 3, 4096)));
    ASSERT_TRUE(Record(Path("ch17.kvx"), 17, VideoFrames(k1000, 3, 4096)));
    // The limit is tested with files one byte apart, so their sizes are checked first. With 2
    // frames, 208 of the 2047 bytes are headers and index, and the other 1839 are split into
    // payloads of 919 and 920.
    ASSERT_EQ(QFileInfo(Path("a2047.kvx")).size(), 2047);
    ASSERT_EQ(QFileInfo(Path("a2048.kvx")).size(), 2048);

    // A closed file beside a leftover side file: its writer may still own it.
    ASSERT_TRUE(Record(Path("sidefile.kvx"), 3, VideoFrames(k1000, 3, 4096)));
    QFile side(livewnd::SideFilePath(Path("sidefile.kvx")));
    // The side file is left empty: that it exists is enough for BeingWritten, whatever it holds.
    ASSERT_TRUE(side.open(QIODevice::WriteOnly));
    side.close();

    // Damaged files, built from the layout.
    const Frames three = VideoFrames(k1000, 3, 4096);
    // Each row changes one field of a good 4096-byte file, so the verdict belongs to that field.
    // The index starts at 4060, three entries of 12 bytes before the end. An index offset of 4085
    // leaves 11 bytes, too few for one entry. The last frame is 1320 bytes long, so at offset 3960
    // it runs past the index; at 0x7FFFFFF0, offset plus length goes beyond a signed 32-bit
    // number.
    struct Damage {
        const char* name;
        std::function<void(KvxBytes&)> apply;
        Verdict expect;
    } damages[] = {
        {"intact.kvx", [](KvxBytes&) {}, Verdict::Listed},
        {"magic.kvx", [](KvxBytes& k) { k.bytes[3] = 'E'; }, Verdict::NotRecording},
        {"offset0.kvx", [](KvxBytes& k) { k.SetIndexOffset(0); }, Verdict::NotRecording},
        {"offset103.kvx", [](KvxBytes& k) { k.SetIndexOffset(103); }, Verdict::NotRecording},
        {"offset_past_end.kvx",
         [](KvxBytes& k) { k.SetIndexOffset(static_cast<std::uint32_t>(k.bytes.size() + 1)); },
         Verdict::NotRecording},
        {"offset_len_minus_11.kvx",
         [](KvxBytes& k) { k.SetIndexOffset(static_cast<std::uint32_t>(k.bytes.size() - 11)); },
         Verdict::NoIndex},
        {"audio_first.kvx", [](KvxBytes& k) { k.SetEntryFlags(0, 0x04); }, Verdict::AudioFirst},
        {"other_first.kvx", [](KvxBytes& k) { k.SetEntryFlags(0, 0x08); }, Verdict::AudioFirst},
        {"first_in_header.kvx", [](KvxBytes& k) { k.SetEntryOffset(0, 50); }, Verdict::BadFirst},
        {"first_length_lies.kvx", [](KvxBytes& k) { k.SetEntryLength(0, 500); }, Verdict::BadFirst},
        {"last_past_index.kvx",
         [](KvxBytes& k) { k.SetEntryOffset(k.Entries() - 1, k.indexOffset - 100); },
         Verdict::BadLast},
        {"last_far_away.kvx", [](KvxBytes& k) { k.SetEntryOffset(k.Entries() - 1, 0x7FFFFFF0u); },
         Verdict::BadLast},
        {"last_length_lies.kvx", [](KvxBytes& k) { k.SetEntryLength(k.Entries() - 1, 45); },
         Verdict::BadLast},
    };
    for (auto& d : damages) {
        // A new copy for each row keeps the damages from adding up. Channel 5 is valid, so the
        // channel cannot be the reason for a refusal.
        KvxBytes k(three, 5);
        d.apply(k);
        ASSERT_TRUE(k.Write(Path(QString::fromLatin1(d.name))));
    }

    // Things that are not files at all. A pipe would hold up an open.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.kvx")));
    // The folder and the pipe have the right ending, so they are refused for what they are and not
    // for their names.
    ASSERT_EQ(mkfifo(Path("pipe.kvx").toLocal8Bit().constData(), 0600), 0);

    struct Case {
        const char* name;
        Verdict expect;
    } cases[] = {
        {"a2047.kvx", Verdict::TooShort},        {"a2048.kvx", Verdict::Listed},
        {"upper.KVX", Verdict::Listed},          {"mixed.Kvx", Verdict::WrongName},
        {"nodot_kvx", Verdict::Listed},  // the last three characters are what counts
        {"ch0.kvx", Verdict::BadChannel},        {"ch1.kvx", Verdict::Listed},
        {"ch16.kvx", Verdict::Listed},           {"ch17.kvx", Verdict::BadChannel},
        {"sidefile.kvx", Verdict::BeingWritten}, {"folder.kvx", Verdict::NotAFile},
        {"pipe.kvx", Verdict::NotAFile},         {"missing.kvx", Verdict::NotAFile},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(Name(Scan(QString::fromLatin1(c.name))), Name(c.expect)) << c.name;
    }
    for (const auto& d : damages) {
        EXPECT_STREQ(Name(Scan(QString::fromLatin1(d.name))), Name(d.expect)) << d.name;
    }
}

TEST_F(FileScanTest, AFileStillBeingRecordedIsLeftOutUntilItsWriterClosesIt) {
    const QString path = Path("live.kvx");
    auto writer = filesearchtest::StartRecording(path, 2, VideoFrames(k1000, 4, 8192));
    ASSERT_TRUE(writer);
    // The writer works on its own thread, so the test polls, for about 30 seconds at most, until
    // the four frames are counted.
    for (int i = 0; i < 3000 && writer->FramesWritten() < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(writer->FramesWritten(), 4u);
    // While open: index offset 0 in the file, the index in its side file.
    ASSERT_TRUE(QFile::exists(livewnd::SideFilePath(path)));
    // A shorter file could be refused as TooShort, and the test would then not show that the side
    // file is the reason.
    ASSERT_GE(QFileInfo(path).size(), 2048);
    EXPECT_STREQ(Name(Scan("live.kvx")), "BeingWritten");
    // The same bytes without the side file are still refused (offset 0).
    ASSERT_TRUE(QFile::copy(path, Path("copy.kvx")));
    EXPECT_STREQ(Name(Scan("copy.kvx")), "NotRecording");

    writer->PostClose();
    // PostClose is just a request. Join waits for the thread to end, and after that the side file
    // must be gone and the index be in the recording.
    writer->Join();
    ASSERT_FALSE(QFile::exists(livewnd::SideFilePath(path)));
    CRecFileItem item;
    int channel = 0;
    ASSERT_STREQ(Name(Scan("live.kvx", &item, &channel)), "Listed");
    EXPECT_EQ(channel, 2);
    EXPECT_EQ(item.m_strFileName, QStringLiteral("live.kvx"));
    EXPECT_EQ(item.m_strFullPath, path);
    EXPECT_EQ(item.m_tStart, k1000);
    // The end is the time of the last frame: four frames a second apart end 3 seconds after the
    // start.
    EXPECT_EQ(item.m_tEnd, k1000 + 3);
}

TEST_F(FileScanTest, FilesAreListedByChannelThenStartTimeWithTiesInNameOrder) {
    ASSERT_TRUE(Record(Path("c3 late.kvx"), 3, VideoFrames(k1000, 3, 4096)));
    ASSERT_TRUE(Record(Path("c3 early.kvx"), 3, VideoFrames(k0950, 3, 4096)));
    // Channel 2 starts an hour after channel 3's late file and channel 1 two hours after it, so a
    // sort by time alone would put them in the wrong order.
    ASSERT_TRUE(Record(Path("c2.kvx"), 2, VideoFrames(k1000 + 3600, 3, 4096)));
    ASSERT_TRUE(Record(Path("c1.kvx"), 1, VideoFrames(k1000 + 7200, 3, 4096)));
    // Same channel and start: created b before a, listed a before b.
    ASSERT_TRUE(Record(Path("c5 b.kvx"), 5, VideoFrames(k0950, 3, 4096)));
    ASSERT_TRUE(Record(Path("c5 a.kvx"), 5, VideoFrames(k0950, 2, 4096)));
    // Channel 16 must come after channel 5; an order by name as text would put c16 before c2.
    ASSERT_TRUE(Record(Path("c16.kvx"), 16, VideoFrames(k0950, 3, 4096)));
    ASSERT_TRUE(Record(Path("c17.kvx"), 17, VideoFrames(k0950, 3, 4096)));
    KvxBytes audio(VideoFrames(k0950, 3, 4096), 1);
    // The channel is valid here, so this file is left out for its first index entry alone.
    audio.SetEntryFlags(0, 0x04);
    ASSERT_TRUE(audio.Write(Path("c1 audio.kvx")));

    CRecFileLists lists;
    lists.ScanFolder(dir.path());
    QStringList names;
    for (const CRecFileItem* item : lists.InListOrder()) {
        names << item->m_strFileName;
    }
    EXPECT_EQ(names, (QStringList{"c1.kvx", "c2.kvx", "c3 early.kvx", "c3 late.kvx", "c5 a.kvx",
                                  "c5 b.kvx", "c16.kvx"}));
    ASSERT_EQ(lists.Channel(3).size(), 2u);
    EXPECT_EQ(lists.Channel(3)[0]->m_tStart, k0950);
    EXPECT_EQ(lists.Channel(3)[0]->m_tEnd, k0950 + 2);
    EXPECT_TRUE(lists.Channel(0).empty());
    // Channels outside 1 to 16 may be asked for and give an empty list, even though a file of
    // channel 17 was in the folder.
    EXPECT_TRUE(lists.Channel(17).empty());

    // A second scan starts afresh.
    lists.ScanFolder(dir.filePath(QStringLiteral("no such folder")));
    // The earlier results must be gone even when the folder does not exist.
    EXPECT_TRUE(lists.InListOrder().empty());
}

TEST_F(FileScanTest, TimesAreShownInLocalTime) {
    // The start text has date and time, the end text the time alone. 10:00:00 plus 599 seconds is
    // 10:09:59.
    EXPECT_EQ(CRecFileLists::StartText(k0950 + 7), QStringLiteral("07-03-22 09-50-07"));
    EXPECT_EQ(CRecFileLists::EndText(k1000 + 599), QStringLiteral("10-09-59"));
    setenv("TZ", "Asia/Seoul", 1);
    // The C library takes up the changed TZ variable here.
    tzset();
    // 14 hours after 10:00 is midnight UTC at the start of the 23rd, and Seoul is 9 hours ahead,
    // so both the date and the hour change.
    EXPECT_EQ(CRecFileLists::StartText(k1000 + 14 * 3600), QStringLiteral("07-03-23 09-00-00"));
    EXPECT_EQ(CRecFileLists::EndText(k1000), QStringLiteral("19-00-00"));
    // The zone is put back so that code run later in this process does not see Seoul time. The
    // checks above do not end the test on failure, so this line is reached.
    rectest::UseUtc();
}

TEST(FileSlotsTest, TicksTakeTheLowestFreePlaceUpToSixteen) {
    CFileSlots places;
    // The result tells whether any place is taken, not whether the mask changed: it is false here
    // and also after FreeAll further down.
    EXPECT_FALSE(places.UpdateMask());
    for (int row = 0; row < 16; ++row) {
        // Row numbers start at 100 so that a mix-up of row and place would show.
        EXPECT_EQ(places.Take(100 + row, QStringLiteral("/r/%1.kvx").arg(row)), row);
    }
    // With all sixteen places taken the tick is refused with -1 and nothing is stored for the row.
    EXPECT_EQ(places.Take(116, QStringLiteral("/r/16.kvx")), -1);
    EXPECT_EQ(places.SlotOfRow(116), -1);
    EXPECT_TRUE(places.UpdateMask());
    // One bit for each place: sixteen taken places set all sixteen bits.
    EXPECT_EQ(places.Mask(), 0xFFFF);
    EXPECT_EQ(places.Path(15), QStringLiteral("/r/15.kvx"));

    // Place 16 freed: nothing moves, and place 16 is what the next tick gets.
    EXPECT_TRUE(places.Release(115).empty());
    EXPECT_EQ(places.Item(15), CFileSlots::kFree);
    EXPECT_EQ(places.Take(116, QStringLiteral("/r/16.kvx")), 15);
}

TEST(FileSlotsTest, FreeingAPlaceMovesTheLaterOnesUp) {
    CFileSlots places;
    // Places follow the order of the ticks and not the row numbers: rows 7, 3 and 9 get places 0,
    // 1 and 2.
    places.Take(7, QStringLiteral("/r/a.kvx"));
    places.Take(3, QStringLiteral("/r/b.kvx"));
    places.Take(9, QStringLiteral("/r/c.kvx"));
    const auto moved = places.Release(7);
    // Each pair is a row and its new place: row 3 moves from 1 to 0 and row 9 from 2 to 1. The
    // paths must move along, or a place would show another row's file.
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{3, 0}, {9, 1}}));
    EXPECT_EQ(places.Item(0), 3);
    EXPECT_EQ(places.Path(0), QStringLiteral("/r/b.kvx"));
    EXPECT_EQ(places.Item(1), 9);
    EXPECT_EQ(places.Path(1), QStringLiteral("/r/c.kvx"));
    EXPECT_EQ(places.Item(2), CFileSlots::kFree);
    places.UpdateMask();
    EXPECT_EQ(places.Mask(), 0x0003);
    // A row without a place can be released; nothing moves.
    EXPECT_TRUE(places.Release(42).empty());

    // A host may place files with gaps; the mask says which places play.
    CFileSlots host;
    host.Set(0, 0, QStringLiteral("/r/one.kvx"));
    host.Set(2, 1, QStringLiteral("/r/three.kvx"));
    // Places run from 0 to 15, so 16 is ignored. The mask is then bit 0 plus bit 2, which is 5.
    host.Set(16, 2, QStringLiteral("/r/none.kvx"));
    EXPECT_TRUE(host.UpdateMask());
    EXPECT_EQ(host.Mask(), 0x0005);
    host.FreeAll();
    EXPECT_FALSE(host.UpdateMask());
    // Freeing leaves the old path behind, so a path does not show that a place is taken; the mask
    // or the item does.
    EXPECT_EQ(host.Path(2), QStringLiteral("/r/three.kvx"));
}

// Builds rows whose other fields can be worked out from their first position, so a test can tell
// whether a row moved as a whole. The column must not be 0, since column 0 is then overwritten
// with that position.
std::vector<FileListRow> Rows(const QStringList& keys, int column) {
    std::vector<FileListRow> rows;
    for (int i = 0; i < keys.size(); ++i) {
        FileListRow r;
        r.texts[static_cast<std::size_t>(column)] = keys[i];
        r.texts[0] = QString::number(i);
        // A different address for each row, used as a label: row 2 gets 0x1020. No object lives
        // there, so it must not be followed.
        r.item = reinterpret_cast<CRecFileItem*>(static_cast<quintptr>(0x1000 + 16 * i));
        r.checked = i % 2 == 1;
        rows.push_back(r);
    }
    return rows;
}

QStringList Keys(const std::vector<FileListRow>& rows, int column) {
    QStringList out;
    for (const auto& r : rows) {
        out << r.texts[static_cast<std::size_t>(column)];
    }
    return out;
}

TEST(FileListSortTest, TextsCompareByteByByteAndRowsMoveWhole) {
    const QStringList keys{"b.kvx", "B.kvx", "a.kvx", "_x.kvx", "Z.kvx", "한.kvx", "a.kvx"};
    auto rows = Rows(keys, 1);
    // In byte order capitals come before the underscore and the underscore before small letters.
    // The Korean name comes last, as its bytes are above the ASCII range.
    SortFileListRows(rows, 1, true);
    EXPECT_EQ(Keys(rows, 1),
              (QStringList{"B.kvx", "Z.kvx", "_x.kvx", "a.kvx", "a.kvx", "b.kvx", "한.kvx"}));
    for (const auto& r : rows) {
        // Column 0 leads back to the row's first position, so the two rows named a.kvx are told
        // apart and may come out in either order.
        const int from = r.texts[0].toInt();
        EXPECT_EQ(r.texts[1], keys[from]);
        EXPECT_EQ(r.item,
                  reinterpret_cast<CRecFileItem*>(static_cast<quintptr>(0x1000 + 16 * from)));
        EXPECT_EQ(r.checked, from % 2 == 1);
    }
    // This sort starts from rows already in ascending order, not from the first mix.
    SortFileListRows(rows, 1, false);
    EXPECT_EQ(Keys(rows, 1),
              (QStringList{"한.kvx", "b.kvx", "a.kvx", "a.kvx", "_x.kvx", "Z.kvx", "B.kvx"}));

    // Start times sort in time order within a century.
    auto times = Rows({"07-03-22 10-00-00", "07-03-22 09-50-00", "06-12-31 23-59-59"}, 2);
    SortFileListRows(times, 2, true);
    EXPECT_EQ(Keys(times, 2),
              (QStringList{"06-12-31 23-59-59", "07-03-22 09-50-00", "07-03-22 10-00-00"}));

    auto same = Rows({"b", "a"}, 1);
    SortFileListRows(same, 4, true);
    // Neither column 4 nor -1 may disturb the rows, so "b" stays before "a". Used directly as an
    // index, -1 would read before the start of the texts.
    SortFileListRows(same, -1, true);
    EXPECT_EQ(Keys(same, 1), (QStringList{"b", "a"}));
    auto one = Rows({"z"}, 1);
    SortFileListRows(one, 1, true);
    EXPECT_EQ(Keys(one, 1), QStringList{"z"});
}

TEST(FileListSortTest, LargeListsOfEveryShapeSortLikeAReferenceSort) {
    const int n = 2000;
    QStringList sorted;
    for (int i = 0; i < n; ++i) {
        // Padding to six digits makes text order the same as number order: without it "10" would
        // sort before "9".
        sorted << QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
    }
    QStringList reversed = sorted;
    std::reverse(reversed.begin(), reversed.end());
    // Equal keys, like sorted and reversed input, are known hard cases for a simple quicksort.
    QStringList equal(n, QStringLiteral("same"));
    QStringList organ;  // rises then falls
    for (int i = 0; i < n; ++i) {
        // The even numbers rise and the odd ones fall: position 999 holds 1998, position 1000
        // holds 1999 and the last holds 1, so each value appears once.
        organ << sorted[i < n / 2 ? 2 * i : 2 * (n - 1 - i) + 1];
    }
    QStringList shuffled = sorted;
    std::uint32_t seed = 12345;
    for (int i = n - 1; i > 0; --i) {
        // A fixed seed gives the same shuffle on each run, so a failure can be repeated. The
        // unsigned product wraps around by definition, and the shift below drops the low bits,
        // which repeat quickly in such a generator.
        seed = seed * 1103515245u + 12345u;
        std::swap(shuffled[i],
                  shuffled[static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(i + 1))]);
    }
    for (const QStringList* input : {&sorted, &reversed, &equal, &organ, &shuffled}) {
        for (bool ascending : {true, false}) {
            // Each direction starts from the input's own order; sorting the earlier result again
            // would test another shape.
            auto rows = Rows(*input, 2);
            SortFileListRows(rows, 2, ascending);
            // Keys are ASCII digits here, so QString order is byte order.
            QStringList expect = *input;
            std::sort(expect.begin(), expect.end());
            if (!ascending) {
                std::reverse(expect.begin(), expect.end());
            }
            // Just the keys are compared, because the order of rows with equal keys is not fixed
            // by this test.
            EXPECT_EQ(Keys(rows, 2), expect);
        }
    }
}

}  // namespace
