// Decoding of the audio records that devices put into their streams: the
// bytes of a talk packet from its state A on (two 4-byte coder states, then
// the code bytes). In the stream these travel behind a 16-bit length; the
// live stream cuts them from its audio frames (AudioBlockOfFrame).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t kAudioBlockStateBytes = 8;
constexpr std::size_t kAudioBlockCodeBytes = 2048;  // what devices send
constexpr std::size_t kAudioBlockBytes = kAudioBlockStateBytes + kAudioBlockCodeBytes;  // 2056
constexpr std::size_t kAudioBlockGroupBytes = 8;
constexpr std::size_t kAudioBlockMaxSamples = 2 * kAudioBlockCodeBytes;  // 4096

// Decodes one block for 1 or 2 channels into 16-bit samples (two channels
// interleaved, state A's channel first) and returns the number of samples
// written.
//
// The block's length comes from outside and is checked here: a block with
// fewer code bytes than one 8-byte group, or a channel count other than 1
// or 2, gives 0; code bytes beyond 2048 are ignored and a trailing partial
// group is not decoded; an index byte above the table's end is clamped.
// Never writes more than out.size() samples.
std::size_t DecodeAudioBlock(std::span<const std::uint8_t> block, int channels,
                             std::span<std::int16_t> out);
