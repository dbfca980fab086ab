// The 2112-byte talk packet: a 64-byte MPEG-2 PES-style header (stream id
// 0xC0, presentation and decoding time stamps, two coder states) followed by
// 2048 ADPCM code bytes, 4096 samples of 8 kHz mono, earlier sample in the
// low nibble.
#pragma once

#include "common/audio/adpcm.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

constexpr std::size_t kTalkPacketBytes = 2112;
constexpr std::size_t kTalkHeaderBytes = 64;
constexpr std::size_t kTalkCodeBytes = kTalkPacketBytes - kTalkHeaderBytes;  // 2048
constexpr std::size_t kTalkSamples = 2 * kTalkCodeBytes;                     // 4096
constexpr std::size_t kTalkStateOffset = 56;                    // state A; state B follows at 60
constexpr std::uint16_t kTalkPesLength = kTalkPacketBytes - 6;  // 2106

struct ADPCM_PES_PACKET {
    std::uint64_t timeStamp = 0;  // 90 kHz units, 33 bits; both PTS and DTS
    ADPCMState stateA;            // zero in mono packets
    ADPCMState stateB;            // the state that decodes the first code
    std::array<std::uint8_t, kTalkCodeBytes> codes{};
};

// The talk encoder's memory. It is never reset, so a new talk continues the
// coder where the previous one stopped, as the devices expect.
struct TalkCoder {
    ADPCMState stateA;
    ADPCMState stateB;
    int previousCode = 0;
};

// 90 kHz time stamp of a millisecond tick, modulo 2^33.
std::uint64_t TalkTimeStamp(std::uint32_t tickMs);

// Codes one packet's worth of samples, advancing the coder. The time stamp is
// left 0: the caller stamps the packet after the coding.
ADPCM_PES_PACKET EncodeTalkPacket(std::span<const std::int16_t, kTalkSamples> samples,
                                  TalkCoder& coder);

void WriteTalkPacket(const ADPCM_PES_PACKET& packet, std::span<std::uint8_t, kTalkPacketBytes> out);

// Reads a packet back; nullopt when the size or any fixed header byte is
// wrong, or the two time stamps differ.
std::optional<ADPCM_PES_PACKET> ReadTalkPacket(std::span<const std::uint8_t> bytes);

// A coder state as 4 bytes: valprev 16-bit little-endian, index, zero.
void WriteStateBytes(const ADPCMState& state, std::uint8_t* out);
// The index byte is clamped to the table (a device may send any byte).
ADPCMState ReadStateBytes(const std::uint8_t* in);

// The five-byte PES time-stamp form with the given 4-bit prefix.
void WritePesTimeStamp(std::uint64_t stamp, unsigned prefix, std::uint8_t* out);
std::uint64_t ReadPesTimeStamp(const std::uint8_t* in);
