// Recording files for the file search tests: well-formed ones written by
// the recorder's own writer thread, and damaged ones built byte by byte
// from the file layout, each damage on its own field.
#pragma once

#include "livewnd/record/CWriteKVXThread.h"
#include "livewnd/record/RecFile.h"
#include "livewnd_record/rec_fixture.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace filesearchtest {

using Frames = std::vector<std::vector<std::uint8_t>>;

// A key video frame at start, then P-frames a second apart; payloads sized
// so the closed file is exactly fileSize bytes (104 header, 52 per frame
// beyond the payload: 40 frame header, 12 index entry).
inline Frames VideoFrames(std::uint32_t start, int count, std::uint32_t fileSize,
                          std::uint8_t firstFlags = 0x00) {
    const std::uint32_t overhead = 104 + 52 * static_cast<std::uint32_t>(count);
    const std::uint32_t payloads = fileSize - overhead;
    Frames frames;
    for (int i = 0; i < count; ++i) {
        std::uint32_t payload = payloads / static_cast<std::uint32_t>(count);
        if (i == count - 1) {
            payload = payloads - payload * static_cast<std::uint32_t>(count - 1);
        }
        const std::uint8_t flags = i == 0 ? firstFlags : 0x01;
        frames.push_back(rectest::Frame(payload, start + static_cast<std::uint32_t>(i), flags, 0x5E,
                                        0, static_cast<std::uint32_t>(i)));
    }
    return frames;
}

inline livewnd::RecordFrameInfo InfoOf(const std::vector<std::uint8_t>& f) {
    livewnd::RecordFrameInfo info;
    info.time = static_cast<std::uint32_t>(f[4] | (f[5] << 8) | (f[6] << 16)) |
                (static_cast<std::uint32_t>(f[7]) << 24);
    info.length = static_cast<std::uint32_t>(f.size());
    info.flags = f[8];
    info.format = f[9];
    return info;
}

// Starts the recorder's writer on path and hands it the frames; the file
// stays open (index in its side file) until the writer is closed.
inline std::unique_ptr<CWriteKVXThread> StartRecording(const QString& path, int channel,
                                                       const Frames& frames) {
    auto writer = std::make_unique<CWriteKVXThread>(1, channel, QStringLiteral("Cam"), path);
    if (!writer->Start()) {
        return nullptr;
    }
    for (const auto& f : frames) {
        writer->PostFrame(InfoOf(f), f);
    }
    return writer;
}

// A closed recording as the writer leaves it.
inline bool Record(const QString& path, int channel, const Frames& frames) {
    auto writer = StartRecording(path, channel, frames);
    if (!writer) {
        return false;
    }
    writer->PostClose();
    writer->Join();
    return writer->FramesWritten() == frames.size() && QFile::exists(path);
}

// A closed recording built from the layout, to be damaged field by field.
struct KvxBytes {
    std::vector<std::uint8_t> bytes;
    std::uint32_t indexOffset = 0;

    KvxBytes(const Frames& frames, std::uint8_t channel) {
        bytes.assign(104, 0);
        const char magic[4] = {'K', 'V', 'X', 'R'};
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(magic[i]);
        }
        bytes[6] = channel;
        std::vector<std::uint8_t> index;
        for (const auto& f : frames) {
            std::vector<std::uint8_t> e(12, 0);
            rectest::Put32(e, 0, static_cast<std::uint32_t>(bytes.size()));
            rectest::Put32(e, 4, static_cast<std::uint32_t>(f.size()));
            e[8] = f[8];
            e[9] = f[9];
            index.insert(index.end(), e.begin(), e.end());
            bytes.insert(bytes.end(), f.begin(), f.end());
        }
        indexOffset = static_cast<std::uint32_t>(bytes.size());
        rectest::Put32(bytes, 100, indexOffset);
        bytes.insert(bytes.end(), index.begin(), index.end());
    }
    int Entries() const { return static_cast<int>((bytes.size() - indexOffset) / 12); }
    void SetIndexOffset(std::uint32_t v) { rectest::Put32(bytes, 100, v); }
    void SetEntryOffset(int i, std::uint32_t v) {
        rectest::Put32(bytes, indexOffset + 12u * static_cast<std::uint32_t>(i), v);
    }
    void SetEntryLength(int i, std::uint32_t v) {
        rectest::Put32(bytes, indexOffset + 12u * static_cast<std::uint32_t>(i) + 4, v);
    }
    void SetEntryFlags(int i, std::uint8_t v) {
        bytes[indexOffset + 12u * static_cast<std::uint32_t>(i) + 8] = v;
    }
    bool Write(const QString& path) const {
        QFile out(path);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               out.write(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    }
};

}  // namespace filesearchtest
