/*
 * Reads a whole file into memory and cuts it into fixed-size packets, giving back either the
 * complete set or nothing, as one bad packet rejects the file.
 */
#include "tools/devsim/AudioPackets.h"

#include <fstream>
#include <iterator>

namespace devsim {

// Failures write to error without checking it, so it must not be null; success leaves it
// untouched.
std::shared_ptr<const AudioPackets> AudioPackets::Load(const std::string& path,
                                                       std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read audio packets " + path;
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    // Zero bytes would pass the size test, but Packet() takes its index modulo the count.
    if (bytes.empty() || bytes.size() % kPacketBytes != 0) {
        *error = path + ": not a whole number of 2112-byte audio packets";
        return nullptr;
    }
    auto packets = std::make_shared<AudioPackets>();
    for (std::size_t at = 0; at < bytes.size(); at += kPacketBytes) {
        const auto* p = bytes.data() + at;
        if (p[0] != 0x00 || p[1] != 0x00 || p[2] != 0x01 || p[3] != 0xC0) {
            *error =
                path + ": packet " + std::to_string(at / kPacketBytes) + " has no audio start code";
            return nullptr;
        }
        packets->m_packets.emplace_back(p, p + kPacketBytes);
    }
    return packets;
}

}  // namespace devsim
