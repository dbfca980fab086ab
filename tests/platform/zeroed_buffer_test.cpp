/*
 * Checks a byte buffer that owns its memory: fresh and re-reset storage must read as zero at
 * 64-byte alignment, and swap and move must hand the storage over with its contents. A helper
 * scans the whole buffer, and the first test dirties the bytes between two resets so that a
 * skipped clearing would show.
 */
#include "platform/zeroed_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

bool AllZero(const platform::ZeroedBuffer& b) {
    return std::all_of(b.data(), b.data() + b.size(), [](std::uint8_t v) { return v == 0; });
}

// Small buffers come from the heap, large ones are mapped; both start zero,
// aligned, and a Reset after writing gives zero bytes again.
TEST(ZeroedBuffer, StartsZeroAlignedAndResetsToZero) {
    // 65535 and 64 * 1024 = 65536 differ by one byte, and 1 and 100 are no multiples of 64, so
    // alignment cannot simply follow from the size asked for.
    for (std::size_t size : {std::size_t{1}, std::size_t{100}, std::size_t{65535},
                             std::size_t{64 * 1024}, std::size_t{1013760}}) {
        platform::ZeroedBuffer b;
        EXPECT_TRUE(b.empty());
        ASSERT_TRUE(b.Reset(size)) << size;
        ASSERT_EQ(b.size(), size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % 64, 0u) << size;
        EXPECT_TRUE(AllZero(b)) << size;
        std::fill(b.data(), b.data() + b.size(), std::uint8_t{0x5A});
        ASSERT_TRUE(b.Reset(size));
        EXPECT_TRUE(AllZero(b)) << size;
        b.Clear();
        EXPECT_TRUE(b.empty());
        EXPECT_EQ(b.data(), nullptr);
    }
}

TEST(ZeroedBuffer, SwapsAndMovesOwnership) {
    platform::ZeroedBuffer a;
    platform::ZeroedBuffer b;
    ASSERT_TRUE(a.Reset(200000));
    ASSERT_TRUE(b.Reset(16));
    a.data()[0] = 7;
    b.data()[0] = 9;
    a.swap(b);
    EXPECT_EQ(a.size(), 16u);
    EXPECT_EQ(a.data()[0], 9);
    EXPECT_EQ(b.size(), 200000u);
    EXPECT_EQ(b.data()[0], 7);
    platform::ZeroedBuffer c(std::move(b));
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(c.data()[0], 7);
    c = std::move(a);
    EXPECT_EQ(c.size(), 16u);
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(c.Reset(0));
    EXPECT_TRUE(c.empty());
}

}  // namespace
