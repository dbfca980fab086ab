// The .kve walk: every record checked before it is trusted, the walk always
// moving forward through 64-bit offsets, and the records before a damaged
// or cut-off one still readable.
#include "livewnd/record/CKVXEWalker.h"
#include "livewnd/stream/StreamPacket.h"
#include "player_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using playertest::Bytes;
using playertest::Frames;

// Writes small .kve files into temporary folders, opens them with CKVXEWalker and checks how the
// walk ended, how many records it kept and whether ReadRecord returns them; the 8 GiB case drives
// the static Walk through a callback instead and needs no file. Tagged supplies the records:
// record i carries i in its sequence field and is 56 + i bytes long, so a wrong offset or a
// swapped record shows up. The records follow a 104-byte file header and so start at 104, 160, 217
// and so on.
Frames Tagged(int count) {
    Frames f;
    for (int i = 0; i < count; ++i) {
        f.push_back(playertest::StandIn(16 + static_cast<std::uint32_t>(i), 1000,
                                        i % 10 == 0 ? 0x00 : 0x01, static_cast<std::uint32_t>(i)));
    }
    return f;
}

TEST(KvxeWalker, WalksFortyRecordsAndReadsEachBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("forty.kve");
    playertest::WriteKvxe(path, Tagged(40), 9, "Back");
    CKVXEWalker w;
    ASSERT_TRUE(w.Open(path));
    EXPECT_EQ(w.Header().channel, 9);
    EXPECT_EQ(w.End(), CKVXEWalker::WalkEnd::EndOfFile);
    ASSERT_EQ(w.RecordCount(), 40);
    EXPECT_EQ(w.RecordOffset(0), 104u);
    std::vector<std::uint8_t> frame;
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(w.ReadRecord(i, &frame), CKVXEWalker::Result::Ok);
        EXPECT_EQ(DecodeFrameHeader(frame.data()).sequence, static_cast<std::uint32_t>(i));
        EXPECT_EQ(frame.size(), 40u + 16u + static_cast<std::size_t>(i));
    }
    EXPECT_EQ(w.ReadRecord(40, &frame), CKVXEWalker::Result::Skip);
    EXPECT_EQ(w.ReadRecord(-1, &frame), CKVXEWalker::Result::Skip);
}

struct WalkCase {
    const char* name;
    Bytes tail;  // appended after three good records
    CKVXEWalker::WalkEnd end;
    int records;
};

// A frame header alone, claiming the given payload.
Bytes HeaderOnly(std::uint32_t payload) {
    Bytes h(40, 0);
    rectest::Put32(h, 0, payload);
    rectest::Put32(h, 4, 1000);
    return h;
}

// Each tail starts at byte 275, after the file header and records of 56, 57 and 58 bytes.
// Truncated means the file ends inside a header, or inside a record of acceptable length;
// BadRecord means the length itself is refused. The two oversized HeaderOnly tails also run past
// the file's end yet expect BadRecord, so the length limit has to be checked first.
TEST(KvxeWalker, StopsAtTheFirstRecordThatCannotBeTrusted) {
    // The limit of 280036 bytes includes the 40-byte frame header: a payload of 279996 just fits,
    // 279997 does not. 0xFFFFFFF0 + 40 is 0x100000018, which 32-bit arithmetic would cut to 24,
    // well below the limit.
    const WalkCase cases[] = {
        {"clean end", {}, CKVXEWalker::WalkEnd::EndOfFile, 3},
        {"record cut off",
         [] {
             Bytes b = playertest::StandIn(500, 1000, 0);
             b.resize(300);
             return b;
         }(),
         CKVXEWalker::WalkEnd::Truncated, 3},
        {"header cut off", Bytes(20, 0), CKVXEWalker::WalkEnd::Truncated, 3},
        {"empty payload", HeaderOnly(0), CKVXEWalker::WalkEnd::BadRecord, 3},
        {"longer than the buffer", HeaderOnly(280036 - 40 + 1), CKVXEWalker::WalkEnd::BadRecord, 3},
        {"length that wraps 32 bits", HeaderOnly(0xFFFFFFF0u), CKVXEWalker::WalkEnd::BadRecord, 3},
        {"largest record", playertest::StandIn(280036 - 40, 1000, 0),
         CKVXEWalker::WalkEnd::EndOfFile, 4},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Bytes file = playertest::KvxeBytes(Tagged(3));
        file.insert(file.end(), c.tail.begin(), c.tail.end());
        playertest::WriteBytes(dir.filePath("t.kve"), file);
        CKVXEWalker w;
        ASSERT_TRUE(w.Open(dir.filePath("t.kve")));
        EXPECT_EQ(w.End(), c.end);
        EXPECT_EQ(w.RecordCount(), c.records);
        std::vector<std::uint8_t> frame;
        EXPECT_EQ(w.ReadRecord(2, &frame), CKVXEWalker::Result::Ok);
    }
}

TEST(KvxeWalker, RefusesFilesThatAreNotKve) {
    QTemporaryDir dir;
    playertest::WriteBytes(dir.filePath("short.kve"), Bytes(103, 0));
    Bytes kvxr = playertest::KvxeBytes(Tagged(2));
    kvxr[3] = 'R';
    playertest::WriteBytes(dir.filePath("kvxr.kve"), kvxr);
    CKVXEWalker w;
    EXPECT_FALSE(w.Open(dir.filePath("short.kve")));
    EXPECT_FALSE(w.Open(dir.filePath("kvxr.kve")));
    EXPECT_FALSE(w.Open(dir.filePath("missing.kve")));
    EXPECT_FALSE(w.Open(dir.path()));
    // One walker takes all four failures, and the next Open must still succeed on it.
    EXPECT_FALSE(w.IsOpen());
    playertest::WriteBytes(dir.filePath("bare.kve"), playertest::KvxeBytes({}));
    ASSERT_TRUE(w.Open(dir.filePath("bare.kve")));
    EXPECT_EQ(w.RecordCount(), 0);
}

TEST(KvxeWalker, WalksPastFourGibibytesWithSixtyFourBitOffsets) {
    // A source of 8 GiB whose every record is as long as the buffer allows.
    const std::uint64_t length = 8ull << 30;
    const std::uint32_t payload = CKVXEWalker::kMaxRecordLength - 40;
    // Answers every offset with the same header, so only the walker's own arithmetic decides where
    // the next record starts.
    const CKVXEWalker::ReadAt read = [&](std::uint64_t, std::uint8_t* out, std::size_t size) {
        Bytes h = HeaderOnly(payload);
        std::copy_n(h.begin(), std::min<std::size_t>(size, h.size()), out);
        return true;
    };
    std::vector<std::uint64_t> offsets;
    const CKVXEWalker::WalkEnd end = CKVXEWalker::Walk(read, length, &offsets);
    // With 280036-byte records 30674 fit, and the 110224 bytes left over hold a header but not its
    // whole record.
    EXPECT_EQ(end, CKVXEWalker::WalkEnd::Truncated);
    ASSERT_EQ(offsets.size(), (length - 104) / CKVXEWalker::kMaxRecordLength);
    EXPECT_GT(offsets.back(), 0xFFFFFFFFull);
    for (std::size_t i = 1; i < offsets.size(); ++i) {
        ASSERT_EQ(offsets[i] - offsets[i - 1], CKVXEWalker::kMaxRecordLength);
    }
}

TEST(KvxeWalker, ARecordChangedSinceTheWalkIsCheckedAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.kve");
    Bytes file = playertest::KvxeBytes(Tagged(3));
    playertest::WriteBytes(path, file);
    CKVXEWalker w;
    ASSERT_TRUE(w.Open(path));
    // The offset was noted when the file was opened; only the length at that place changes below,
    // not the file's size.
    const std::size_t second = w.RecordOffset(1);
    rectest::Put32(file, second, 0x7FFFFFFF);
    playertest::WriteBytes(path, file);
    std::vector<std::uint8_t> frame;
    EXPECT_EQ(w.ReadRecord(1, &frame), CKVXEWalker::Result::Skip);
    // A skipped record does not close the walker or spoil its neighbours.
    EXPECT_EQ(w.ReadRecord(0, &frame), CKVXEWalker::Result::Ok);
}

}  // namespace
