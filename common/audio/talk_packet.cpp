/*
 * Codes one block of samples into a packet and converts packets to and from their fixed byte
 * layout. A sender calls EncodeTalkPacket with a long-lived TalkCoder, sets the time stamp and
 * passes the result to WriteTalkPacket; ReadTalkPacket takes the same layout apart and rejects
 * what does not match. Both directions share the state and time-stamp helpers and the offsets
 * below, so a layout change has to be made on both sides.
 */
#include "common/audio/talk_packet.h"

#include <algorithm>

namespace {

// The low 33 bits, the width of a PES time stamp.
constexpr std::uint64_t kStampMask = (std::uint64_t{1} << 33) - 1;

constexpr std::array<std::uint8_t, 13> kHeaderTail = {0x0F, 0x8B, 0x80, 0x18, 0x00, 0x80, 0x18,
                                                      0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF};
// Follows the 9 leading header bytes and two 5-byte time stamps: 9 + 5 + 5 = 19.
constexpr std::size_t kTailOffset = 19;
constexpr std::size_t kFillOffset = kTailOffset + kHeaderTail.size();  // 32

}  // namespace

// Tick 100,000,000 gives 9,000,000,000, which is past 2^33 and becomes 410,065,408.
std::uint64_t TalkTimeStamp(std::uint32_t tickMs) {
    // 90 * 2^32 does not fit 32 bits; the stamp wraps at 2^33, not at the tick's wrap.
    return (std::uint64_t{90} * tickMs) & kStampMask;
}

ADPCM_PES_PACKET EncodeTalkPacket(std::span<const std::int16_t, kTalkSamples> samples,
                                  TalkCoder& coder) {
    ADPCM_PES_PACKET packet;
    for (std::size_t n = 0; n < kTalkSamples; ++n) {
        // Each call is handed the code of the sample before, which may come from the previous
        // packet; this is why the coder has to outlive a packet and packets must be coded in
        // order.
        const int code = EncodeADPCMC(samples[n], coder.previousCode, &coder.stateB);
        coder.previousCode = code;
        if (n == 0) {
            // The encoder lags one code: only now has the state decoded
            // everything before this packet's first code.
            packet.stateA = coder.stateA;
            packet.stateB = coder.stateB;
        }
        std::uint8_t& byte = packet.codes[n / 2];
        // The even sample assigns the whole byte and the odd one adds the high nibble, so codes 3
        // and 10 give 0x03 and then 0xA3.
        byte = (n % 2 == 0) ? static_cast<std::uint8_t>(code)
                            : static_cast<std::uint8_t>(byte | (code << 4));
    }
    return packet;
}

// Negative values are stored in two's complement: valprev -2 becomes 0xFFFE, written as FE FF.
void WriteStateBytes(const ADPCMState& state, std::uint8_t* out) {
    const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(state.valprev));
    out[0] = static_cast<std::uint8_t>(value & 0xFF);
    out[1] = static_cast<std::uint8_t>(value >> 8);
    out[2] =
        static_cast<std::uint8_t>(std::clamp(static_cast<int>(state.index), 0, adpcm::kMaxIndex));
    out[3] = 0;
}

ADPCMState ReadStateBytes(const std::uint8_t* in) {
    ADPCMState state;
    // The step through int16_t restores the sign, so FE FF reads as -2 and not 65534.
    state.valprev = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[0] | (in[1] << 8)));
    state.index = std::min<int>(in[2], adpcm::kMaxIndex);
    return state;
}

// Splits the 33 bits, highest first, into groups of 3, 8, 7, 8 and 7; bytes 0, 2 and 4 end in a
// marker bit of 1. Stamp 90000 with prefix 3 gives 31 00 05 BF 21.
void WritePesTimeStamp(std::uint64_t stamp, unsigned prefix, std::uint8_t* out) {
    stamp &= kStampMask;
    out[0] = static_cast<std::uint8_t>(((prefix & 0x0F) << 4) | ((stamp >> 29) & 0x0E) | 1);
    out[1] = static_cast<std::uint8_t>((stamp >> 22) & 0xFF);
    out[2] = static_cast<std::uint8_t>(((stamp >> 14) & 0xFE) | 1);
    out[3] = static_cast<std::uint8_t>((stamp >> 7) & 0xFF);
    out[4] = static_cast<std::uint8_t>(((stamp << 1) & 0xFE) | 1);
}

// Exact inverse of the split: the masks and the last shift drop the prefix and marker bits.
std::uint64_t ReadPesTimeStamp(const std::uint8_t* in) {
    return ((std::uint64_t{in[0]} & 0x0E) << 29) | (std::uint64_t{in[1]} << 22) |
           ((std::uint64_t{in[2]} & 0xFE) << 14) | (std::uint64_t{in[3]} << 7) |
           (std::uint64_t{in[4]} >> 1);
}

void WriteTalkPacket(const ADPCM_PES_PACKET& packet,
                     std::span<std::uint8_t, kTalkPacketBytes> out) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    out[0] = 0x00;
    out[1] = 0x00;
    out[2] = 0x01;
    out[3] = 0xC0;
    out[4] = static_cast<std::uint8_t>(kTalkPesLength >> 8);
    out[5] = static_cast<std::uint8_t>(kTalkPesLength & 0xFF);
    out[6] = 0x87;
    out[7] = 0xC0;  // PTS and DTS present
    out[8] = 0x17;  // header data length: up to the code area
    WritePesTimeStamp(packet.timeStamp, 0x3, &out[9]);
    WritePesTimeStamp(packet.timeStamp, 0x1, &out[14]);
    std::copy(kHeaderTail.begin(), kHeaderTail.end(), out.begin() + kTailOffset);
    // Pads bytes 32 to 55, up to the two coder states.
    std::fill(out.begin() + kFillOffset, out.begin() + kTalkStateOffset, std::uint8_t{0xFF});
    WriteStateBytes(packet.stateA, &out[kTalkStateOffset]);
    WriteStateBytes(packet.stateB, &out[kTalkStateOffset + 4]);
    std::copy(packet.codes.begin(), packet.codes.end(), out.begin() + kTalkHeaderBytes);
}

std::optional<ADPCM_PES_PACKET> ReadTalkPacket(std::span<const std::uint8_t> bytes) {
    // Has to come first, since the checks below index the bytes directly.
    if (bytes.size() != kTalkPacketBytes) {
        return std::nullopt;
    }
    // Mask 0xF1 keeps the prefix and marker bit of a stamp's first byte and leaves out the three
    // stamp bits between them. The padding is not compared.
    const bool fixedOk =
        bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0x01 && bytes[3] == 0xC0 &&
        bytes[4] == (kTalkPesLength >> 8) && bytes[5] == (kTalkPesLength & 0xFF) &&
        bytes[6] == 0x87 && bytes[7] == 0xC0 && bytes[8] == 0x17 && (bytes[9] & 0xF1) == 0x31 &&
        (bytes[14] & 0xF1) == 0x11 &&
        std::equal(kHeaderTail.begin(), kHeaderTail.end(), bytes.begin() + kTailOffset);
    if (!fixedOk) {
        return std::nullopt;
    }
    ADPCM_PES_PACKET packet;
    packet.timeStamp = ReadPesTimeStamp(&bytes[9]);
    // The packet holds a single stamp for both fields, so two different ones could not be
    // represented.
    if (ReadPesTimeStamp(&bytes[14]) != packet.timeStamp) {
        return std::nullopt;
    }
    packet.stateA = ReadStateBytes(&bytes[kTalkStateOffset]);
    packet.stateB = ReadStateBytes(&bytes[kTalkStateOffset + 4]);
    std::copy(bytes.begin() + kTalkHeaderBytes, bytes.end(), packet.codes.begin());
    return packet;
}
