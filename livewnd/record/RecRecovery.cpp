#include "livewnd/record/RecRecovery.h"

#include "livewnd/record/CRecFileReader.h"
#include "livewnd/record/RecFile.h"
#include "livewnd/stream/StreamPacket.h"
#include "platform/durable_file.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace livewnd {
namespace {

QByteArray ReadSideFile(const QString& path) {
    QFile side(path);
    if (!side.open(QIODevice::ReadOnly)) {
        return {};
    }
    return side.readAll();
}

std::vector<RecIndexEntry> DecodeEntries(const QByteArray& raw) {
    std::vector<RecIndexEntry> entries;
    const auto* p = reinterpret_cast<const std::uint8_t*>(raw.constData());
    for (qsizetype at = 0; at + kRecIndexEntrySize <= raw.size(); at += kRecIndexEntrySize) {
        entries.push_back(DecodeRecIndexEntry(p + at));
    }
    return entries;
}

// The close appends the index and then writes the header; a side file left
// behind after both is the only thing wrong, and the index in the file is
// then exactly the side file.
bool IndexMatchesSideFile(const platform::DurableFile& file, const RecFileHeader& header,
                          std::uint64_t length, const QByteArray& side) {
    if (header.indexOffset < kRecHeaderSize || header.indexOffset > length ||
        length - header.indexOffset != static_cast<std::uint64_t>(side.size()) ||
        side.size() % kRecIndexEntrySize != 0) {
        return false;
    }
    std::vector<std::uint8_t> index(static_cast<std::size_t>(side.size()));
    return file.ReadAt(header.indexOffset, index.data(), index.size()) &&
           std::equal(index.begin(), index.end(),
                      reinterpret_cast<const std::uint8_t*>(side.constData()));
}

// Every frame the writer takes starts its payload with a PES header.
bool StartsWithPes(const std::uint8_t* payload) {
    return payload[0] == 0 && payload[1] == 0 && payload[2] == 1 && payload[3] >= 0xC0 &&
           payload[3] <= 0xEF;
}

}  // namespace

QString SetFileAside(const QString& path) {
    QString target = path + QStringLiteral(".damaged");
    for (int n = 1; QFile::exists(target) && n < 1000; ++n) {
        target = path + QStringLiteral(".damaged-%1").arg(n);
    }
    return QFile::rename(path, target) ? target : QString();
}

bool IsClosedRecordingSound(const QString& kvxPath) {
    CRecFileReader reader;
    if (!reader.Open(kvxPath)) {
        return false;
    }
    return (reader.FileLength() - reader.Header().indexOffset) % kRecIndexEntrySize == 0;
}

RecoveryResult RecoverRecording(const QString& kvxPath) {
    RecoveryResult result;
    const QString sidePath = SideFilePath(kvxPath);
    platform::DurableFile file;
    std::uint64_t length = 0;
    if (!file.Open(kvxPath, platform::DurableFile::Access::ReadWrite) || !file.Size(&length)) {
        return result;
    }
    std::uint8_t raw[kRecHeaderSize];
    RecFileHeader header;
    if (length >= kRecHeaderSize && file.ReadAt(0, raw, sizeof raw)) {
        header = DecodeRecFileHeader(raw);
    }
    if (length < kRecHeaderSize || !header.HasMagic()) {
        result.asidePath = SetFileAside(kvxPath);
        if (result.asidePath.isEmpty()) {
            return result;
        }
        if (QFile::exists(sidePath)) {
            SetFileAside(sidePath);
        }
        result.outcome = RecoveryResult::Outcome::SetAside;
        return result;
    }

    const QByteArray sideRaw = ReadSideFile(sidePath);
    if (IndexMatchesSideFile(file, header, length, sideRaw)) {
        QFile::remove(sidePath);
        result.outcome = RecoveryResult::Outcome::Recovered;
        result.frames = static_cast<int>(sideRaw.size() / kRecIndexEntrySize);
        return result;
    }

    // Walks the frames from the start of the frame area. An entry of the side
    // file vouches for the frame at its place; past the entries (a torn end,
    // or the index the close had appended) a frame counts only when it looks
    // like one the writer took: a PES header at its payload and a time in the
    // ten-minute slot of the file's frames.
    const std::vector<RecIndexEntry> side = DecodeEntries(sideRaw);
    std::vector<RecIndexEntry> entries;
    header.secondMap.fill(0);
    std::uint64_t pos = kRecHeaderSize;
    std::uint8_t sinceKey = 0;
    std::int64_t slot = 0;
    std::uint8_t fhRaw[kFrameHeaderSize + 4];
    while (pos + kFrameHeaderSize <= length && file.ReadAt(pos, fhRaw, kFrameHeaderSize)) {
        const FrameHeader fh = DecodeFrameHeader(fhRaw);
        const std::uint64_t frameLength =
            static_cast<std::uint64_t>(fh.payloadLength) + kFrameHeaderSize;
        if (fh.payloadLength == 0 || frameLength > static_cast<std::uint64_t>(kMaxFrameSize) ||
            pos + frameLength > length || pos + frameLength > 0xFFFFFFFFull) {
            break;
        }
        const auto time = static_cast<std::time_t>(fh.time);
        RecIndexEntry e;
        const std::size_t i = entries.size();
        if (i < side.size() && side[i].offset == pos && side[i].length == frameLength) {
            e = side[i];
        } else {
            if (fh.payloadLength < 4 ||
                !file.ReadAt(pos + kFrameHeaderSize, fhRaw + kFrameHeaderSize, 4) ||
                !StartsWithPes(fhRaw + kFrameHeaderSize) || (i > 0 && SlotKey(time) != slot)) {
                break;
            }
            e.offset = static_cast<std::uint32_t>(pos);
            e.length = static_cast<std::uint32_t>(frameLength);
            e.flags = fh.flags;
            e.format = fh.format;
            e.sinceKey = fh.IsKey() ? 0 : static_cast<std::uint8_t>(sinceKey + 1);
        }
        if (i == 0) {
            slot = SlotKey(time);
        }
        sinceKey = e.sinceKey;
        entries.push_back(e);
        header.MarkSecond(SlotSecond(time));
        pos += frameLength;
    }

    std::vector<std::uint8_t> index(entries.size() * kRecIndexEntrySize);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EncodeRecIndexEntry(entries[i], index.data() + i * kRecIndexEntrySize);
    }
    header.indexOffset = static_cast<std::uint32_t>(pos);
    EncodeRecFileHeader(header, raw);
    if (!file.Truncate(pos) || !file.WriteAt(pos, index.data(), index.size()) ||
        !file.WriteAt(0, raw, sizeof raw) || !file.Sync()) {
        return result;
    }
    QFile::remove(sidePath);
    result.outcome = RecoveryResult::Outcome::Recovered;
    result.frames = static_cast<int>(entries.size());
    return result;
}

}  // namespace livewnd
