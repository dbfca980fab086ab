/*
 * Makes an unfinished recording readable again by walking its frames from the file header on and
 * writing a new index behind the last whole one. Entries from the side file are reused where they
 * agree with the frames found, and the file header gets a new second map and index offset. A file
 * without a usable header is renamed out of the way instead. The result keeps its initial outcome
 * when a step fails.
 */
#include "livewnd/RecRecovery.h"

#include "livewnd/CRecFileReader.h"
#include "livewnd/RecFile.h"
#include "livewnd/RecFileIo.h"
#include "livewnd/StreamPacket.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

namespace livewnd {
namespace {

std::vector<RecIndexEntry> ReadSideFile(const QString& path) {
    std::vector<RecIndexEntry> entries;
    QFile side(path);
    if (!side.open(QIODevice::ReadOnly)) {
        return entries;
    }
    const QByteArray all = side.readAll();
    const auto* p = reinterpret_cast<const std::uint8_t*>(all.constData());
    // A partly written entry at the end is ignored; a file that cannot be opened simply gives no
    // entries.
    for (qsizetype at = 0; at + kRecIndexEntrySize <= all.size(); at += kRecIndexEntrySize) {
        entries.push_back(DecodeRecIndexEntry(p + at));
    }
    return entries;
}

}  // namespace

QString SetFileAside(const QString& path) {
    QString target = path + QStringLiteral(".damaged");
    // Tries .damaged, then .damaged-1 up to .damaged-999. QFile::rename does not overwrite, so if
    // all are taken the result is an empty string.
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
    // The index runs from its offset to the end of the file, so that stretch must hold a whole
    // number of entries.
    return (reader.FileLength() - reader.Header().indexOffset) % kRecIndexEntrySize == 0;
}

RecoveryResult RecoverRecording(const QString& kvxPath) {
    RecoveryResult result;
    const QString sidePath = SideFilePath(kvxPath);
    UniqueFd fd(OpenRecFile(kvxPath, O_RDWR));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        return result;
    }
    const std::uint64_t length = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t raw[kRecHeaderSize];
    RecFileHeader header;
    if (length >= kRecHeaderSize && ReadFullyAt(fd.get(), 0, raw, sizeof raw)) {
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

    const std::vector<RecIndexEntry> side = ReadSideFile(sidePath);
    std::vector<RecIndexEntry> entries;
    // The marks are rebuilt from the frames kept, so no second stays marked for a frame that is
    // cut off.
    header.secondMap.fill(0);
    std::uint64_t pos = kRecHeaderSize;
    std::uint8_t sinceKey = 0;
    std::uint8_t fhRaw[kFrameHeaderSize];
    while (pos + kFrameHeaderSize <= length && ReadFullyAt(fd.get(), pos, fhRaw, sizeof fhRaw)) {
        const FrameHeader fh = DecodeFrameHeader(fhRaw);
        const std::uint64_t frameLength =
            static_cast<std::uint64_t>(fh.payloadLength) + kFrameHeaderSize;
        // The walk ends at the first frame that is empty, too large or runs past the end of the
        // file. Index offsets have 32 bits, so a frame may not end beyond 0xFFFFFFFF either.
        if (fh.payloadLength == 0 || frameLength > static_cast<std::uint64_t>(kMaxFrameSize) ||
            pos + frameLength > length || pos + frameLength > 0xFFFFFFFFull) {
            break;
        }
        RecIndexEntry e;
        const std::size_t i = entries.size();
        if (i < side.size() && side[i].offset == pos && side[i].length == frameLength) {
            e = side[i];
        } else {
            e.offset = static_cast<std::uint32_t>(pos);
            e.length = static_cast<std::uint32_t>(frameLength);
            e.flags = fh.flags;
            e.format = fh.format;
            // Counts frames since the last key frame: key, delta, delta gives 0, 1, 2.
            e.sinceKey = fh.IsKey() ? 0 : static_cast<std::uint8_t>(sinceKey + 1);
        }
        sinceKey = e.sinceKey;
        entries.push_back(e);
        header.MarkSecond(SlotSecond(static_cast<std::time_t>(fh.time)));
        pos += frameLength;
    }

    std::vector<std::uint8_t> index(entries.size() * kRecIndexEntrySize);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EncodeRecIndexEntry(entries[i], index.data() + i * kRecIndexEntrySize);
    }
    header.indexOffset = static_cast<std::uint32_t>(pos);
    EncodeRecFileHeader(header, raw);
    // The cut removes the torn tail before the index takes its place, and the header that points
    // to the index is written after it.
    if (::ftruncate(fd.get(), static_cast<off_t>(pos)) != 0 ||
        !WriteFullyAt(fd.get(), pos, index.data(), index.size()) ||
        !WriteFullyAt(fd.get(), 0, raw, sizeof raw) || ::fsync(fd.get()) != 0) {
        return result;
    }
    // The side file goes only after fsync has succeeded, so a failed attempt can be repeated with
    // it.
    QFile::remove(sidePath);
    result.outcome = RecoveryResult::Outcome::Recovered;
    result.frames = static_cast<int>(entries.size());
    return result;
}

}  // namespace livewnd
