// The gateway tile's picture without a window: invert, the top-down copy,
// a refused frame, and what happens without a buffer or a decoder.
#include "gateway_fixture.h"

#include "gatewnd/CGatePicture.h"
#include "outside/Zentrel/Zentrel.h"

#include <gtest/gtest.h>

namespace {

using gatewaytest::Bytes;

// Raw pixels whose every row says its own number (from the top) and a mark.
Bytes NumberedRows(std::uint8_t mark) {
    Bytes bottomUp(CGatePicture::kPictureBytes);
    for (int top = 0; top < CGatePicture::kHeight; ++top) {
        const int stored = CGatePicture::kHeight - 1 - top;
        for (std::size_t x = 0; x < CGatePicture::kRowBytes; x += 3) {
            std::uint8_t* p = bottomUp.data() + stored * CGatePicture::kRowBytes + x;
            p[0] = static_cast<std::uint8_t>(top);
            p[1] = static_cast<std::uint8_t>(top >> 8);
            p[2] = mark;
        }
    }
    return gatewaytest::Ztv(2, bottomUp);
}

int TopRowNumber(const Bytes& topDown, int row) {
    const std::uint8_t* p = topDown.data() + row * CGatePicture::kRowBytes;
    return p[0] | (p[1] << 8);
}

TEST(GatePicture, CopiesTopRowFirstAndInvertSwapsRowsFromTheNextFrame) {
    CGatePicture picture;
    ASSERT_TRUE(picture.Allocate());
    const Bytes frame = NumberedRows(7);
    ASSERT_TRUE(picture.Decode(frame.data(), static_cast<std::uint32_t>(frame.size())));
    Bytes first(CGatePicture::kPictureBytes);
    Bytes second(CGatePicture::kPictureBytes, 0xEE);
    ASSERT_TRUE(picture.CopyTopDown(first.data()));
    ASSERT_TRUE(picture.CopyTopDown(second.data()));
    EXPECT_EQ(first, second);
    for (int row : {0, 1, 121, 241, 242}) {
        EXPECT_EQ(TopRowNumber(first, row), row);
    }
    // The picture lies at offset 48 of the buffer, rows from the bottom.
    EXPECT_EQ(picture.Picture()[0], 242);

    picture.SetInvert(true);
    // Invert waits for the next frame.
    ASSERT_TRUE(picture.CopyTopDown(second.data()));
    EXPECT_EQ(first, second);
    ASSERT_TRUE(picture.Decode(frame.data(), static_cast<std::uint32_t>(frame.size())));
    ASSERT_TRUE(picture.CopyTopDown(second.data()));
    EXPECT_EQ(TopRowNumber(second, 0), 242);
    EXPECT_EQ(TopRowNumber(second, 242), 0);
    EXPECT_EQ(TopRowNumber(second, 121), 121);
    EXPECT_EQ(TopRowNumber(second, 1), 241);
}

TEST(GatePicture, ARefusedFrameKeepsThePictureAndNoBufferMeansNothingHappens) {
    CGatePicture picture;
    const Bytes frame = NumberedRows(9);
    const int handles = decompress601_handles();
    // Before the buffer: no decoder is even opened.
    EXPECT_FALSE(picture.Decode(frame.data(), static_cast<std::uint32_t>(frame.size())));
    EXPECT_FALSE(picture.HasDecoder());
    Bytes untouched(CGatePicture::kPictureBytes, 0xEE);
    EXPECT_FALSE(picture.CopyTopDown(untouched.data()));
    EXPECT_EQ(untouched, Bytes(CGatePicture::kPictureBytes, 0xEE));

    ASSERT_TRUE(picture.Allocate());
    ASSERT_TRUE(picture.Decode(frame.data(), static_cast<std::uint32_t>(frame.size())));
    EXPECT_EQ(decompress601_handles(), handles + 1);
    Bytes before(CGatePicture::kPictureBytes);
    picture.CopyTopDown(before.data());

    Bytes broken = frame;
    broken[0] = 'X';
    const Bytes cut(frame.begin(), frame.begin() + 1000);
    EXPECT_FALSE(picture.Decode(broken.data(), static_cast<std::uint32_t>(broken.size())));
    EXPECT_FALSE(picture.Decode(cut.data(), static_cast<std::uint32_t>(cut.size())));
    EXPECT_FALSE(picture.Decode(nullptr, 100));
    EXPECT_FALSE(picture.Decode(frame.data(), 0));
    Bytes after(CGatePicture::kPictureBytes);
    picture.CopyTopDown(after.data());
    EXPECT_EQ(after, before);

    // Closing frees both; a frame after it is dropped without reopening.
    picture.Close();
    EXPECT_EQ(decompress601_handles(), handles);
    EXPECT_FALSE(picture.Decode(frame.data(), static_cast<std::uint32_t>(frame.size())));
    EXPECT_EQ(decompress601_handles(), handles);
    EXPECT_EQ(picture.Picture(), nullptr);
}

}  // namespace
