// decompress601_ex over every kind of frame: what it decodes, what it
// refuses, and that a refused frame leaves the picture buffer as it was.
#include "gateway_fixture.h"
#include "sha256_hex.h"

#include "outside/Zentrel/Zentrel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using gatewaytest::Bytes;

// Feeds frames and requests to decompress601_ex and checks the result code together with the
// output buffer. Request builds a valid call around one frame and fills its pixels with 0xAB, so
// Untouched can tell afterwards whether a refused call wrote there. Its request member points into
// the object itself and into the caller's frame, so a Request must not be copied or moved and the
// frame must outlive it. The fixture opens one handle per test and expects it to close properly
// even after many refusals.
struct Request {
    ZENTREL_INPUT_HEADER in{};
    ZENTREL_BITMAPINFOHEADER out{};
    ZENTREL_REQUEST request{};
    Bytes pixels = Bytes(ZENTREL_PICTURE_BYTES, 0xAB);

    explicit Request(const Bytes& frame) {
        in.header.biSize = 48;
        in.header.biWidth = 360;
        in.header.biHeight = 243;
        in.header.biPlanes = 1;
        in.header.biBitCount = 24;
        in.header.biCompression = ZENTREL_FOURCC_ADV1;
        in.header.biSizeImage = static_cast<std::uint32_t>(frame.size());
        out.biSize = 40;
        out.biWidth = 360;
        out.biHeight = 243;
        out.biPlanes = 1;
        out.biBitCount = 24;
        out.biCompression = ZENTREL_BI_RGB;
        // An empty frame goes in as a null pointer with size 0 and is expected to fail as a format
        // error. A null pointer with a non-zero size, the "no data" case further down, is a
        // request error instead.
        request = {1, 0, 0, &in, frame.empty() ? nullptr : frame.data(), &out, pixels.data()};
    }
    bool Untouched() const {
        for (std::uint8_t b : pixels) {
            if (b != 0xAB) {
                return false;
            }
        }
        return true;
    }
};

class Zentrel : public ::testing::Test {
protected:
    void SetUp() override {
        pictures = gatewaytest::FixturePictures();
        // Guards the indexing of pictures[0] and pictures[1] in the tests; a fatal failure here
        // keeps the test body from running.
        ASSERT_EQ(pictures.size(), 10u);
        handle = decompress601_open();
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override { EXPECT_EQ(decompress601_close(handle), ZENTREL_OK); }

    std::vector<Bytes> pictures;
    ZENTREL_HANDLE handle = nullptr;
};

TEST_F(Zentrel, DecodesBothKindsIntoBottomUpBlueGreenRed) {
    // A JPEG picture gives what djpeg gives, rows turned and colours swapped.
    const Bytes jpegFrame = gatewaytest::Ztv(1, pictures[0]);
    Request r(jpegFrame);
    ASSERT_EQ(decompress601_ex(handle, &r.request), ZENTREL_OK);
    const Bytes rgb = gatewaytest::TopDownRgb(r.pixels.data());
    EXPECT_EQ(gatewaytest::Sha256Hex(rgb.data(), rgb.size()), gatewaytest::kFirstPictureSha256);

    // Raw pixels are copied as they are.
    Bytes raw(ZENTREL_PICTURE_BYTES);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A row is 360 * 3 = 1080 bytes, and i / 1080 shifts the pattern by one more on each row.
        // Byte 0 is 0, while byte 1080, the first of the second row, is 7560 + 1 = 7561, stored as
        // 137. Turned rows or swapped colours would therefore show in the comparison.
        raw[i] = static_cast<std::uint8_t>(i * 7 + i / 1080);
    }
    const Bytes rawFrame = gatewaytest::Ztv(2, raw);
    Request r2(rawFrame);
    ASSERT_EQ(decompress601_ex(handle, &r2.request), ZENTREL_OK);
    EXPECT_EQ(r2.pixels, raw);
}

TEST_F(Zentrel, RefusesEveryFrameItCannotReadWholeAndWritesNothing) {
    const Bytes& jpeg = pictures[1];
    Bytes raw(ZENTREL_PICTURE_BYTES, 0x10);
    // Takes the bytes by value, so each case alters its own copy and the good frame stays intact
    // for the others.
    auto edit = [](Bytes b, const std::function<void(Bytes&)>& f) {
        f(b);
        return b;
    };
    const Bytes good = gatewaytest::Ztv(1, jpeg);
    Bytes otherSize;
    {
        // A valid JPEG of another size, cut from the middle of nothing: the
        // fixture's picture with its frame header's height changed.
        otherSize = jpeg;
        for (std::size_t i = 0; i + 8 < otherSize.size(); ++i) {
            if (otherSize[i] == 0xFF && otherSize[i + 1] == 0xC0) {
                // After the two marker bytes come two length bytes and one precision byte, then
                // the height with its high byte first. So i + 5 holds 0x00 and i + 6 holds 0xF3,
                // which is 243.
                otherSize[i + 6] = 0xF2;  // 243 -> 242 rows
                break;
            }
        }
    }
    Bytes progressive = jpeg;
    for (std::size_t i = 0; i + 1 < progressive.size(); ++i) {
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xC0) {
            // Only the marker changes, from baseline to progressive; the picture data stays as it
            // was. The expected format error therefore has to come from reading the frame header.
            progressive[i + 1] = 0xC2;
            break;
        }
    }
    struct Case {
        const char* name;
        Bytes frame;
        int result;
    };
    // The wrapping is 16 bytes: magic at 0, width at 4, height at 6, kind at 8, three reserved
    // bytes at 9 and the data length at 12. Wrong header values are format errors, and a length
    // that doesn't match the data is a decode error. So 10 bytes fail on format, but exactly 16
    // pass as a header and fail on the missing data. Setting byte 14 to 0x7F makes the length at
    // least 0x7F0000, or 8323072.
    const Case cases[] = {
        {"empty", {}, ZENTREL_E_FORMAT},
        {"header only", Bytes(good.begin(), good.begin() + 16), ZENTREL_E_DECODE},
        {"jpeg of no bytes", gatewaytest::Ztv(1, {}), ZENTREL_E_DECODE},
        {"shorter than a header", Bytes(good.begin(), good.begin() + 10), ZENTREL_E_FORMAT},
        {"magic", edit(good, [](Bytes& b) { b[3] = '2'; }), ZENTREL_E_FORMAT},
        {"width", gatewaytest::Ztv(1, jpeg, 352, 243), ZENTREL_E_FORMAT},
        {"height", gatewaytest::Ztv(1, jpeg, 360, 240), ZENTREL_E_FORMAT},
        {"kind 3", gatewaytest::Ztv(3, jpeg), ZENTREL_E_FORMAT},
        {"kind 0", gatewaytest::Ztv(0, jpeg), ZENTREL_E_FORMAT},
        {"reserved byte", edit(good, [](Bytes& b) { b[10] = 1; }), ZENTREL_E_FORMAT},
        {"short: data cut off", Bytes(good.begin(), good.end() - 100), ZENTREL_E_DECODE},
        {"long: a byte more than the header says", edit(good, [](Bytes& b) { b.push_back(0); }),
         ZENTREL_E_DECODE},
        {"length field past the frame", edit(good, [](Bytes& b) { b[14] = 0x7F; }),
         ZENTREL_E_DECODE},
        {"jpeg cut in half, length matching",
         gatewaytest::Ztv(1, Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)),
         ZENTREL_E_DECODE},
        {"jpeg with garbage inside",
         gatewaytest::Ztv(1, edit(jpeg,
                                  [](Bytes& b) {
                                      // Overwrites 400 bytes from the middle on, which needs a
                                      // picture of at least 799 bytes to stay inside the buffer.
                                      // The wrapping is added afterwards, so its length still
                                      // matches.
                                      for (std::size_t i = b.size() / 2; i < b.size() / 2 + 400;
                                           ++i) {
                                          b[i] = static_cast<std::uint8_t>(i);
                                      }
                                  })),
         ZENTREL_E_DECODE},
        {"not a jpeg", gatewaytest::Ztv(1, Bytes(3000, 0x55)), ZENTREL_E_DECODE},
        {"jpeg of another size", gatewaytest::Ztv(1, otherSize), ZENTREL_E_FORMAT},
        {"progressive jpeg", gatewaytest::Ztv(1, progressive), ZENTREL_E_FORMAT},
        {"raw one byte short", gatewaytest::Ztv(2, Bytes(raw.begin(), raw.end() - 1)),
         ZENTREL_E_DECODE},
        {"raw empty", gatewaytest::Ztv(2, {}), ZENTREL_E_DECODE},
    };
    // The cases share one handle, so a refusal must not change the result of the frames after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Request r(c.frame);
        const int result = decompress601_ex(handle, &r.request);
        // Garbage inside a JPEG may fail as a format or a decode error; it
        // must fail and touch nothing.
        if (std::strcmp(c.name, "jpeg with garbage inside") == 0) {
            EXPECT_NE(result, ZENTREL_OK);
        } else {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_TRUE(r.Untouched());
    }

    // The input header's size bounds the read: a frame whose header says
    // fewer bytes than the buffer holds is read only that far.
    Request cut(good);
    // The wrapping still announces its full data length, so with one byte fewer to read the frame
    // counts as cut off, although the buffer holds all of it.
    cut.in.header.biSizeImage = static_cast<std::uint32_t>(good.size() - 1);
    EXPECT_EQ(decompress601_ex(handle, &cut.request), ZENTREL_E_DECODE);
    EXPECT_TRUE(cut.Untouched());
}

TEST_F(Zentrel, RequestsAndHandlesAreChecked) {
    const Bytes good = gatewaytest::Ztv(1, pictures[0]);
    struct Case {
        const char* name;
        std::function<void(Request&)> spoil;
    };
    // Each entry spoils one thing in an otherwise good request, so the refusal can only come from
    // that. A height of -243 is the Windows form for rows stored from the top, which is refused
    // here because the output is bottom-up.
    const Case cases[] = {
        {"command", [](Request& r) { r.request.dwCommand = 2; }},
        {"no input header", [](Request& r) { r.request.pInHeader = nullptr; }},
        {"no output header", [](Request& r) { r.request.pOutHeader = nullptr; }},
        {"no output buffer", [](Request& r) { r.request.pOutPixels = nullptr; }},
        {"no data", [](Request& r) { r.request.pInData = nullptr; }},
        {"input size field", [](Request& r) { r.in.header.biSize = 40; }},
        {"input compression", [](Request& r) { r.in.header.biCompression = 0; }},
        {"input bits", [](Request& r) { r.in.header.biBitCount = 32; }},
        {"input width", [](Request& r) { r.in.header.biWidth = 352; }},
        {"output size field", [](Request& r) { r.out.biSize = 48; }},
        {"output height", [](Request& r) { r.out.biHeight = -243; }},
        {"output compression", [](Request& r) { r.out.biCompression = 3; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Request r(good);
        // Runs after construction; changes to r.in and r.out still reach the call, because the
        // request holds pointers to them.
        c.spoil(r);
        EXPECT_EQ(decompress601_ex(handle, &r.request), ZENTREL_E_REQUEST);
        EXPECT_TRUE(r.Untouched());
    }
    Request r(good);
    EXPECT_EQ(decompress601_ex(handle, nullptr), ZENTREL_E_REQUEST);
    // The request is good here, so the null handle alone must decide the error code.
    EXPECT_EQ(decompress601_ex(nullptr, &r.request), ZENTREL_E_HANDLE);

    // Handles are counted; a closed one, or a made-up one, is refused.
    const int before = decompress601_handles();
    ZENTREL_HANDLE second = decompress601_open();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, handle);
    EXPECT_EQ(decompress601_handles(), before + 1);
    EXPECT_EQ(decompress601_close(second), ZENTREL_OK);
    EXPECT_EQ(decompress601_handles(), before);
    EXPECT_EQ(decompress601_ex(second, &r.request), ZENTREL_E_HANDLE);
    EXPECT_EQ(decompress601_close(second), ZENTREL_E_HANDLE);
    EXPECT_EQ(decompress601_close(nullptr), ZENTREL_E_HANDLE);
    // A non-null pointer that decompress601_open never returned; a check for null alone would let
    // it through.
    int notAHandle = 0;
    EXPECT_EQ(decompress601_ex(&notAHandle, &r.request), ZENTREL_E_HANDLE);
    EXPECT_TRUE(r.Untouched());
}

}  // namespace
