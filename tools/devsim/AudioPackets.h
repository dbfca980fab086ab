// --audio-packets FILE: the audio a device puts into its live streams, read
// from a file of 2112-byte ADPCM talk packets one after another. Each stream
// connection plays them in order from the first, round the file, one record
// per 512 ms of sound, so a viewer hears them at the pace a device sends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

class AudioPackets {
public:
    static constexpr std::size_t kPacketBytes = 2112;
    // One packet holds 4096 samples at 8000 Hz.
    static constexpr int kPacketMs = 512;

    // Null with a message when the file cannot be read, is empty, is not a
    // whole number of packets, or holds a packet without the audio start
    // code 00 00 01 C0.
    static std::shared_ptr<const AudioPackets> Load(const std::string& path, std::string* error);

    std::size_t Count() const { return m_packets.size(); }
    const std::vector<std::uint8_t>& Packet(std::size_t index) const {
        return m_packets[index % m_packets.size()];
    }

private:
    std::vector<std::vector<std::uint8_t>> m_packets;
};

}  // namespace devsim
