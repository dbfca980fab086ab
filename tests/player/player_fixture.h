// Recordings for the player's tests, written from the file layout without
// the code under test: .kvx files (header, frames, index) and .kve files
// (header, frames back to back), from the MPEG-4 fixtures cut into frames or
// from tagged stand-in frames, with audio frames of one whole ADPCM block.
#pragma once

#include "livewnd_record/rec_fixture.h"
#include "livewnd_wnd/tile_test_util.h"

#include <QFile>
#include <QString>

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace playertest {

using Bytes = std::vector<std::uint8_t>;
using Frames = std::vector<Bytes>;

inline std::string FixturePath(const char* relative) {
    const char* src = std::getenv("KX_SOURCE_DIR");
    return std::string(src != nullptr ? src : ".") + "/tests/fixtures/" + relative;
}

// A stand-in frame (not a picture) of 40 + payload bytes, its sequence
// field holding tag. Kept out of line: inlined into a caller with constant
// sizes, g++ warns falsely about its fill loop.
[[gnu::noinline]] inline Bytes StandIn(std::uint32_t payload, std::uint32_t time,
                                       std::uint8_t flags, std::uint32_t tag = 0) {
    return rectest::Frame(payload, time, flags, 0x5E, 0, tag);
}

struct ClipSpec {
    const char* fixture = "stream/testsrc-352x240.m4v";
    int resolutionCode = 2;
    std::uint32_t firstSequence = 100;
    std::uint32_t baseTime = 1700000000;  // seconds
    bool audio = false;                   // an audio frame after every 12th picture
    int repeat = 1;                       // the fixture played this many times over
    std::string name = "Yard";
};

// The fixture as recorded frames, 25 a second, PES stamps 40 ms apart.
inline Frames Clip(const ClipSpec& c) {
    const tiletest::Bytes es = tiletest::ReadFile(FixturePath(c.fixture));
    const std::vector<tiletest::M4vFrame> pictures = tiletest::SplitM4v(es);
    Frames frames;
    std::uint32_t n = 0;
    for (int r = 0; r < c.repeat; ++r) {
        for (const tiletest::M4vFrame& p : pictures) {
            tiletest::FrameSpec s;
            s.flags = p.key ? 0x00 : 0x01;
            s.format = static_cast<std::uint8_t>((c.resolutionCode << 5) | 25);
            s.sequence = c.firstSequence + n;
            s.time = c.baseTime + n / 25;
            s.pts90k = 900000 + 3600ull * n;
            s.name = c.name;
            frames.push_back(tiletest::BuildFrame(s, p.data));
            if (c.audio && n % 12 == 11) {
                Bytes a =
                    tiletest::BuildAudioFrame(c.firstSequence + n, 900000 + 3600ull * n + 1800);
                rectest::Put32(a, 4, c.baseTime + n / 25);
                // Coder states a device would send: sample 0, step index 12.
                for (std::size_t k = 96; k < 104; ++k) {
                    a[k] = 0;
                }
                a[98] = 12;
                a[102] = 12;
                frames.push_back(std::move(a));
            }
            ++n;
        }
    }
    return frames;
}

// A JPEG channel's recording: the JPEG fixture's pictures (each a key frame
// of codec 2, as a device sends them) over and over, 25 a second.
inline Frames JpegClip(int seconds, std::uint32_t baseTime = 1700000000) {
    const tiletest::Bytes all = tiletest::ReadFile(FixturePath("stream/testsrc2-352x240.mjpeg"));
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 2 < all.size(); ++i) {
        if (all[i] == 0xFF && all[i + 1] == 0xD8 && all[i + 2] == 0xFF) {
            starts.push_back(i);
        }
    }
    Frames frames;
    for (std::uint32_t n = 0; n < static_cast<std::uint32_t>(seconds) * 25 && !starts.empty();
         ++n) {
        const std::size_t k = n % starts.size();
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : all.size();
        tiletest::FrameSpec s;
        s.flags = 0x00;
        s.codec = 2;
        s.jpeg = true;
        s.sequence = 1 + n;
        s.time = baseTime + n / 25;
        s.pts90k = 900000 + 3600ull * n;
        s.name = "Jpeg";
        frames.push_back(tiletest::BuildFrame(s, Bytes(all.begin() + static_cast<long>(starts[k]),
                                                       all.begin() + static_cast<long>(end))));
    }
    return frames;
}

// The frames with every picture's bytes after its first 60 made garbage: an
// MPEG-4 recording no picture of which decodes.
inline Frames Damaged(Frames frames) {
    for (Bytes& f : frames) {
        if ((f[8] & 0x0C) == 0) {
            for (std::size_t i = 60; i < f.size(); ++i) {
                f[i] = static_cast<std::uint8_t>(i * 7);
            }
        }
    }
    return frames;
}

inline void WriteBytes(const QString& path, const Bytes& bytes) {
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

inline Bytes Header(const char* magic, std::uint8_t channel, const char* name) {
    Bytes h(104, 0);
    for (int i = 0; i < 4; ++i) {
        h[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(magic[i]);
    }
    h[6] = channel;
    for (int i = 0; name[i] != 0 && i < 16; ++i) {
        h[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(name[i]);
    }
    return h;
}

inline Bytes KvxeBytes(const Frames& frames, std::uint8_t channel = 2, const char* name = "Gate") {
    const Bytes header = Header("KVXE", channel, name);
    std::size_t size = header.size();
    for (const Bytes& f : frames) {
        size += f.size();
    }
    Bytes file(size);
    auto at = std::copy(header.begin(), header.end(), file.begin());
    for (const Bytes& f : frames) {
        at = std::copy(f.begin(), f.end(), at);
    }
    return file;
}

inline void WriteKvxe(const QString& path, const Frames& frames, std::uint8_t channel = 2,
                      const char* name = "Gate") {
    WriteBytes(path, KvxeBytes(frames, channel, name));
}

inline void WriteKvx(const QString& path, const Frames& frames, std::uint8_t channel = 3,
                     const char* name = "Yard") {
    rectest::WriteKvx(path, frames, channel, name);
}

inline Bytes ReadBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray b = f.readAll();
    return Bytes(b.begin(), b.end());
}

}  // namespace playertest
