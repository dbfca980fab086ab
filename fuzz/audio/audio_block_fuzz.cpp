// Device audio records and talk packets are outside input: any bytes must
// decode within the buffers or be refused.
#include "common/audio/audio_block.h"
#include "common/audio/talk_packet.h"

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int channels = data[0] % 4;  // 0 and 3 must be refused
    const std::span<const std::uint8_t> block(data + 1, size - 1);
    std::array<std::int16_t, kAudioBlockMaxSamples> out{};
    const std::size_t n = DecodeAudioBlock(block, channels, out);
    if (n > out.size() || n % 16 != 0) {
        __builtin_trap();
    }
    // A smaller output must bound the decoding as well.
    DecodeAudioBlock(block, channels, std::span(out).first(size % out.size()));

    if (const auto packet = ReadTalkPacket(block)) {
        std::array<std::uint8_t, kTalkPacketBytes> again{};
        WriteTalkPacket(*packet, again);
        if (ReadTalkPacket(again)->timeStamp != packet->timeStamp) {
            __builtin_trap();
        }
    }
    return 0;
}
