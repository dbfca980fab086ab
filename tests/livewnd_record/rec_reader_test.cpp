// The recording reader's index: entries read in blocks agree with the bytes
// of the file whichever way a caller walks, an index that could not be right
// is refused at open, and a file cut after it opened still gives the entries
// it has left.
#include "livewnd/record/CRecFileReader.h"
#include "rec_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file of `entries` index entries over a frame area of `frameArea` bytes
// (zeros): entry i names offset 104 + 40 i, length 41 + i % 7, flags i % 16.
Bytes IndexFile(int entries, std::uint32_t frameArea) {
    Bytes file(104 + frameArea, 0);
    file[0] = 'K';
    file[1] = 'V';
    file[2] = 'X';
    file[3] = 'R';
    file[6] = 1;
    rectest::Put32(file, 100, static_cast<std::uint32_t>(file.size()));
    for (int i = 0; i < entries; ++i) {
        Bytes e(12, 0);
        rectest::Put32(e, 0, 104 + 40 * static_cast<std::uint32_t>(i));
        rectest::Put32(e, 4, 41 + static_cast<std::uint32_t>(i % 7));
        e[8] = static_cast<std::uint8_t>(i % 16);
        e[9] = static_cast<std::uint8_t>(i / 16);
        file.insert(file.end(), e.begin(), e.end());
    }
    return file;
}

void Write(const QString& path, const Bytes& bytes) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

void ExpectEntry(CRecFileReader& reader, int i) {
    livewnd::RecIndexEntry e;
    ASSERT_NE(reader.ReadEntry(i, &e), CRecFileReader::Result::Error) << i;
    EXPECT_EQ(e.offset, 104 + 40 * static_cast<std::uint32_t>(i)) << i;
    EXPECT_EQ(e.length, 41 + static_cast<std::uint32_t>(i % 7)) << i;
    EXPECT_EQ(e.flags, static_cast<std::uint8_t>(i % 16)) << i;
    EXPECT_EQ(e.format, static_cast<std::uint8_t>(i / 16)) << i;
}

TEST(RecFileReader, EntriesReadInBlocksAgreeWithTheFileEitherWay) {
    // More than two blocks of entries, walked forward, backward, and back
    // and forth across the block edges.
    constexpr int kEntries = 50000;
    QTemporaryDir dir;
    const QString path = dir.filePath("long.kvx");
    Write(path, IndexFile(kEntries, 40 * kEntries));
    CRecFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    ASSERT_EQ(reader.EntryCount(), kEntries);
    for (int i = 0; i < kEntries; ++i) {
        ExpectEntry(reader, i);
    }
    for (int i = kEntries - 1; i >= 0; --i) {
        ExpectEntry(reader, i);
    }
    for (int i : {21844, 21845, 21843, 43690, 0, 49999, 21845, 21844, 30000, 29999, 30001}) {
        ExpectEntry(reader, i);
    }
    livewnd::RecIndexEntry e;
    EXPECT_EQ(reader.ReadEntry(kEntries, &e), CRecFileReader::Result::Skip);
    EXPECT_EQ(reader.ReadEntry(-1, &e), CRecFileReader::Result::Skip);
}

TEST(RecFileReader, AnIndexOfMoreEntriesThanItsFramesCouldFillIsRefused) {
    // Each entry names a frame of at least a frame header in the area before
    // the index.
    struct Case {
        int entries;
        std::uint32_t frameArea;
        bool opens;
    } cases[] = {
        {1000, 40000, true},
        {1001, 40000, false},
        {0, 0, true},
        {1, 39, false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, " << c.frameArea << " bytes");
        const QString path = dir.filePath("f.kvx");
        Write(path, IndexFile(c.entries, c.frameArea));
        CRecFileReader reader;
        EXPECT_EQ(reader.Open(path), c.opens);
    }
}

TEST(RecFileReader, AFileCutAfterItOpenedGivesTheEntriesItHasLeft) {
    constexpr int kEntries = 30000;
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.kvx");
    const Bytes bytes = IndexFile(kEntries, 40 * kEntries);
    Write(path, bytes);
    CRecFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    ASSERT_TRUE(QFile::resize(path, static_cast<qint64>(bytes.size() - 12 * 20000)));
    ExpectEntry(reader, 0);
    ExpectEntry(reader, 9999);
    livewnd::RecIndexEntry e;
    EXPECT_EQ(reader.ReadEntry(10000, &e), CRecFileReader::Result::Error);
    EXPECT_EQ(reader.ReadEntry(29999, &e), CRecFileReader::Result::Error);
    ExpectEntry(reader, 5);
}

}  // namespace
