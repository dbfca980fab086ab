/*
 * Unpacks 4-bit codes into samples, group by group, starting from the two coder states at the
 * front of the block. Both states are local, so each block decodes on its own with nothing carried
 * over from the last one.
 */
#include "common/audio/audio_block.h"

#include "common/audio/adpcm.h"
#include "common/audio/talk_packet.h"

#include <algorithm>

std::size_t DecodeAudioBlock(std::span<const std::uint8_t> block, int channels,
                             std::span<std::int16_t> out) {
    if ((channels != 1 && channels != 2) || block.size() < kAudioBlockStateBytes) {
        return 0;
    }
    ADPCMState stateA = ReadStateBytes(block.data());
    ADPCMState stateB = ReadStateBytes(block.data() + 4);
    const std::span<const std::uint8_t> codes = block.subspan(kAudioBlockStateBytes);

    // Each code byte yields two samples, so out.size() / 2 is the number of code bytes the output
    // has room for. A full block with room for 4096 samples gives 2048 / 8 = 256 groups.
    const std::size_t groups =
        std::min({codes.size(), kAudioBlockCodeBytes, out.size() / 2}) / kAudioBlockGroupBytes;
    std::size_t written = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::uint8_t* group = codes.data() + g * kAudioBlockGroupBytes;
        if (channels == 1) {
            // One channel runs on the second state, not the first, and each byte's low four bits
            // come before its high four.
            for (std::size_t i = 0; i < kAudioBlockGroupBytes; ++i) {
                out[written++] = static_cast<std::int16_t>(DecodeADPCMC(group[i] & 0x0F, &stateB));
                out[written++] = static_cast<std::int16_t>(DecodeADPCMC(group[i] >> 4, &stateB));
            }
        } else {
            // Bytes 0..3 of a group carry channel A, bytes 4..7 channel B.
            for (std::size_t i = 0; i < 4; ++i) {
                out[written++] = static_cast<std::int16_t>(DecodeADPCMC(group[i] & 0x0F, &stateA));
                out[written++] =
                    static_cast<std::int16_t>(DecodeADPCMC(group[i + 4] & 0x0F, &stateB));
                out[written++] = static_cast<std::int16_t>(DecodeADPCMC(group[i] >> 4, &stateA));
                out[written++] =
                    static_cast<std::int16_t>(DecodeADPCMC(group[i + 4] >> 4, &stateB));
            }
        }
    }
    return written;
}
