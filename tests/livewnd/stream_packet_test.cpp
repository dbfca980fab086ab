/*
 * Checks that stream commands, packet headers and frame headers have exactly the expected bytes on
 * the wire. Expected bytes are written as hex text, turned into vectors by one helper, and
 * compared with what the builders and encoders give. The header tests decode a byte string, look
 * at each field, and encode it back, so a field that is read but not written again shows up as a
 * difference. The last tests cover the channel byte and where the audio block of a frame begins
 * and how long it is.
 */
#include "livewnd/stream/StreamPacket.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reading stops at the first token that is not hex, so a typo gives a shorter vector, not an
// error. Runs of spaces in the literals only group the fields.
std::vector<std::uint8_t> Hex(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::uint8_t> out;
    unsigned v = 0;
    while (in >> std::hex >> v) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// Takes only the first c.size bytes, because 12-byte and 16-byte commands share one struct; a
// wrong size therefore fails the comparison too.
std::vector<std::uint8_t> Bytes(const StreamCommand& c) {
    return {c.bytes.begin(), c.bytes.begin() + c.size};
}

TEST(StreamCommandTest, CommandsMatchTheWireBytes) {
    struct Case {
        StreamCommand command;
        const char* hex;
    };
    // After the magic come a zero byte, the channel byte (0x13 for channel 3), the length with its
    // low byte first (0C 00 is 12), flags, type, counter byte and connection.
    const Case cases[] = {
        {BuildStreamCommand(3, 5, STREAM_CMD_LIVE_NEXT), "51 44 56 52 00 13 0C 00 30 11 80 05"},
        {BuildStreamCommand(16, 0xFE, STREAM_CMD_SEARCH_NEXT),
         "51 44 56 52 00 10 0C 00 30 23 80 FE"},
        {BuildStreamCommand(1, 0, STREAM_CMD_SEARCH_READY), "51 44 56 52 00 11 0C 00 30 27 80 00"},
        // The 16-byte commands say 12 in their length field.
        {BuildStreamCommand16(3, 5, STREAM_CMD_FRAME_MODE, STREAM_FRAME_MODE_KEY_ONLY),
         "51 44 56 52 00 13 0C 00 19 13 00 05 04 00 01 00"},
        {BuildStreamCommand16(3, 5, STREAM_CMD_FRAME_MODE, STREAM_FRAME_MODE_ALL),
         "51 44 56 52 00 13 0C 00 19 13 00 05 04 00 02 00"},
        {BuildStreamCommand16(12, 7, STREAM_CMD_LINE, STREAM_LINE_OFF),
         "51 44 56 52 00 1C 0C 00 19 1B 00 07 04 00 01 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bytes(c.command), Hex(c.hex)) << c.hex;
    }
}

TEST(StreamPacketHeaderTest, DecodesAndEncodesEveryField) {
    const auto wire = Hex("51 44 56 52 07 1F 84 05 10 24 85 09");
    const StreamPacketHeader h = DecodeStreamPacketHeader(wire.data());
    EXPECT_TRUE(h.HasMagic());
    EXPECT_EQ(h.reserved, 7);
    EXPECT_EQ(h.channelByte, 0x1F);
    EXPECT_EQ(h.length, 0x0584);  // 1412
    EXPECT_EQ(h.flags, 0x10);
    EXPECT_EQ(h.type, STREAM_DATA_SEARCH);
    EXPECT_EQ(h.FragmentCounter(), 5);  // bit 7 is not part of the counter
    EXPECT_EQ(h.connection, 9);
    // Encoding must bring back 0x85, not 5, so the header has to keep bit 7 of the counter byte
    // although FragmentCounter() drops it.
    std::vector<std::uint8_t> back(12);
    EncodeStreamPacketHeader(h, back.data());
    EXPECT_EQ(back, wire);

    // The fourth letter is 0x53 instead of 0x52. Decoding goes ahead all the same, so a caller has
    // to ask HasMagic() itself.
    const auto bad = Hex("51 44 56 53 00 00 0C 00 00 12 00 00");
    EXPECT_FALSE(DecodeStreamPacketHeader(bad.data()).HasMagic());
}

TEST(FrameHeaderTest, DecodesAndEncodesEveryField) {
    const auto wire =
        Hex("34 12 00 00  C3 B2 A1 65  05 59 AA 22  04 03 02 01  "
            "01 02 03 04 05 06 07 08  "
            "47 61 74 65 20 31 00 00 00 00 00 00 00 00 00 00");
    const FrameHeader h = DecodeFrameHeader(wire.data());
    EXPECT_EQ(h.payloadLength, 0x1234u);
    EXPECT_EQ(h.time, 0x65A1B2C3u);
    EXPECT_EQ(h.flags, 0x05);
    EXPECT_FALSE(h.IsKey());
    EXPECT_EQ(h.Kind(), FRAME_KIND_AUDIO);
    // Both codes come from byte 0x59, binary 010 11001: the top three bits give 2, the low five
    // give 25.
    EXPECT_EQ(h.ResolutionCode(), 2);
    EXPECT_EQ(h.FrameRateCode(), 25);
    EXPECT_EQ(h.reserved, 0xAA);
    EXPECT_EQ(h.CodecNibble(), 2);
    EXPECT_FALSE(h.IsMpeg4());
    EXPECT_EQ(h.BitrateCode(), 1);
    EXPECT_EQ(h.sequence, 0x01020304u);
    EXPECT_EQ(h.reserved2[7], 8);
    EXPECT_EQ(h.CameraName(), "Gate 1");
    std::vector<std::uint8_t> back(40);
    EncodeFrameHeader(h, back.data());
    EXPECT_EQ(back, wire);
}

TEST(FrameHeaderTest, NameWithoutTerminatorStopsAtSixteenBytes) {
    auto wire =
        Hex("00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 "
            "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50");
    wire.push_back('Z');  // a byte behind the record must not be read as part of the name
    const FrameHeader h = DecodeFrameHeader(wire.data());
    EXPECT_EQ(h.CameraName(), "ABCDEFGHIJKLMNOP");
    // Codec byte 0x01 means MPEG-4 here, while 0x22 above does not; a zero flags byte is a video
    // key frame.
    EXPECT_TRUE(h.IsMpeg4());
    EXPECT_EQ(h.Kind(), FRAME_KIND_VIDEO);
    EXPECT_TRUE(h.IsKey());
}

TEST(StreamChannelByteTest, ChannelsMapOntoTheLowNibble) {
    EXPECT_EQ(StreamChannelByte(3), 0x13);
    // Channel 16 does not fit in four bits, so its low nibble becomes 0.
    EXPECT_EQ(StreamChannelByte(16), 0x10);
    EXPECT_EQ(StreamChannelByte(1), 0x11);
}

TEST(AudioFrameTest, BlockOfAFrameStartsAtOffset96AndFitsA16BitLength) {
    struct Case {
        std::size_t frameBytes;
        std::size_t blockBytes;
    };
    // 2152: a device's audio frame, the frame header and a 2112-byte talk
    // packet. The length is the frame's minus 96 cut to 16 bits; what it
    // then counts must still hold both coder states and a group of codes.
    for (const Case c : {Case{0, 0}, Case{95, 0}, Case{96, 0}, Case{111, 0}, Case{112, 16},
                         Case{2152, 2056}, Case{96 + 65535, 65535}, Case{96 + 65536, 0},
                         Case{96 + 65536 + 15, 0}, Case{96 + 70000, 70000 - 65536}}) {
        // Worked sizes: 111 - 96 = 15 is below the 16-byte minimum, so the block is empty; 112
        // gives 16. For 96 + 70000 the cut to 16 bits leaves 4464. Frames shorter than 96 bytes
        // must give an empty block, not a wrapped length.
        std::vector<std::uint8_t> frame(c.frameBytes);
        const std::span<const std::uint8_t> block = AudioBlockOfFrame(frame);
        EXPECT_EQ(block.size(), c.blockBytes) << c.frameBytes;
        if (!block.empty()) {
            // The block is a view into the frame, not a copy, so it is valid only as long as the
            // frame's buffer.
            EXPECT_EQ(block.data(), frame.data() + 96);
        }
    }
}

}  // namespace
