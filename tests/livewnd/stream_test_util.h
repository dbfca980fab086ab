// Builds stream bytes for tests by hand (not through the code under test):
// frames with their 40-byte header, QDVR packets, and readers that hand the
// bytes over in any chunking.
#pragma once

#include "livewnd/stream/CFrameAssembler.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace streamtest {

using Bytes = std::vector<std::uint8_t>;

inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// A frame: header (flags, format, codec, sequence) and a payload of n bytes
// whose contents depend on seed.
inline Bytes MakeFrame(std::uint8_t flags, std::uint32_t sequence, int n, int seed = 0,
                       std::uint8_t format = 0x40, std::uint8_t codec = 0) {
    Bytes f(40 + static_cast<std::size_t>(n), 0);
    Put32(f, 0, static_cast<std::uint32_t>(n));
    Put32(f, 4, 1700000000u + sequence);
    f[8] = flags;
    f[9] = format;
    f[11] = codec;
    Put32(f, 12, sequence);
    const char name[] = "CAM-A";
    std::copy(name, name + 5, f.begin() + 24);
    for (int i = 0; i < n; ++i) {
        f[40 + i] = static_cast<std::uint8_t>((i * 7 + seed * 13 + 1) & 0xFF);
    }
    return f;
}

inline Bytes MakePacket(std::uint8_t flags, std::uint8_t counter, const std::uint8_t* payload,
                        int n, std::uint8_t type = 0x12) {
    Bytes p = {'Q', 'D', 'V', 'R', 0, 0x11, 0, 0, flags, type, counter, 0};
    const int length = 12 + n;
    p[6] = static_cast<std::uint8_t>(length & 0xFF);
    p[7] = static_cast<std::uint8_t>(length >> 8);
    for (int i = 0; i < n; ++i) {
        p.push_back(payload[i]);
    }
    return p;
}

// Splits a frame into packets of at most chunk payload bytes, counters from
// 0 (7 bits, wrapping), 0x10 on the last.
inline std::vector<Bytes> Packetize(const Bytes& frame, int chunk = 1400,
                                    std::uint8_t type = 0x12) {
    std::vector<Bytes> out;
    std::size_t at = 0;
    int counter = 0;
    do {
        const int n = static_cast<int>(std::min<std::size_t>(chunk, frame.size() - at));
        const bool last = at + static_cast<std::size_t>(n) == frame.size();
        out.push_back(MakePacket(last ? 0x10 : 0x00, static_cast<std::uint8_t>(counter & 0x7F),
                                 frame.data() + at, n, type));
        at += static_cast<std::size_t>(n);
        ++counter;
    } while (at < frame.size());
    return out;
}

inline Bytes Join(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Hands over queued reads one by one; each read gives at most the asked size.
class ChunkReader : public IStreamReader {
public:
    void Push(Bytes chunk) { m_chunks.push_back(std::move(chunk)); }
    // Splits bytes into reads of the given size.
    void PushSplit(const Bytes& bytes, std::size_t size) {
        for (std::size_t at = 0; at < bytes.size(); at += size) {
            Push(Bytes(bytes.begin() + static_cast<long>(at),
                       bytes.begin() + static_cast<long>(std::min(bytes.size(), at + size))));
        }
    }
    bool Empty() const { return m_chunks.empty(); }
    int Read(std::uint8_t* buffer, int max) override {
        if (m_chunks.empty()) {
            return 0;
        }
        Bytes& c = m_chunks.front();
        const int n = std::min<int>(max, static_cast<int>(c.size()));
        std::copy(c.begin(), c.begin() + n, buffer);
        if (n == static_cast<int>(c.size())) {
            m_chunks.pop_front();
        } else {
            c.erase(c.begin(), c.begin() + n);
        }
        return n;
    }

private:
    std::deque<Bytes> m_chunks;
};

}  // namespace streamtest
