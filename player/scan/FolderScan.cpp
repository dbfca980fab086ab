/*
 * Turns a folder of recordings into list rows. ScanFolderFiles empties the channel lists, filters
 * by size and name, and has ScanRecordingFile pick a format by the header's magic; FileEntry then
 * inserts each result by start time. ListRows later formats what was filed, through StartText and
 * EndText. The stop token goes down into the index walks of ScanKvxr, while ScanKvxe reads a
 * single frame header and takes no token.
 */
#include "player/scan/FolderScan.h"

#include "livewnd/record/CKVXEWalker.h"
#include "livewnd/record/CRecFileReader.h"
#include "livewnd/stream/StreamPacket.h"
#include "platform/cp949.h"
#include "platform/durable_file.h"

#include <QDir>
#include <QFileInfo>

namespace player {

namespace {

// localtime_r fills the caller's own tm, so a call on another thread can't overwrite the result,
// as it could with localtime's shared buffer.
std::tm LocalTime(std::uint32_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

QString CameraName(const livewnd::RecFileHeader& h) {
    return platform::FromCp949Field(h.cameraName.data(), h.cameraName.size());
}

// Null only when the reader can't open the file; a file whose video entries can't be found is
// still listed, with times of 0.
std::unique_ptr<CFileEntry> ScanKvxr(const QString& path, int* channel, std::stop_token cancel) {
    CRecFileReader reader;
    if (!reader.Open(path)) {
        return nullptr;
    }
    auto entry = std::make_unique<CFileEntry>();
    entry->m_strPath = path;
    entry->m_strName = CameraName(reader.Header());
    entry->m_nKind = CFileEntry::kKindKvxr;
    *channel = reader.Header().channel;
    // The first video entry starts the file: a file that opens with audio
    // would otherwise list as 1970 and sort before everything else. The
    // last one ends it; no entry before the first can be it, so between
    // them the two walks read the index at most once.
    const int count = reader.EntryCount();
    int first = -1;
    FrameHeader fh;
    const CRecFileReader::Result start =
        reader.FindVideoEntry(CRecFileReader::Want::Video, 0, count, 1, &first, &fh, cancel);
    // Skip ends the scan of this file with both times at 0. Other failures leave only the start at
    // 0 and still try for the end.
    if (start == CRecFileReader::Result::Skip) {
        return entry;
    }
    if (start == CRecFileReader::Result::Ok) {
        entry->m_tStart = fh.time;
    }
    int last = -1;
    // The walk's end is exclusive. With 10 entries and the first video at 3, it runs from 9 down
    // to 3 and stops at 2; if 3 is the only video entry, start and end come out equal.
    if (reader.FindVideoEntry(CRecFileReader::Want::Video, count - 1, first - 1, -1, &last, &fh,
                              cancel) == CRecFileReader::Result::Ok) {
        entry->m_tEnd = fh.time;
    }
    return entry;
}

// Leaves m_tEnd at 0, as only the first frame's header is read.
std::unique_ptr<CFileEntry> ScanKvxe(const QString& path, const livewnd::RecFileHeader& header,
                                     const platform::DurableFile& file, std::uint64_t length,
                                     int* channel) {
    auto entry = std::make_unique<CFileEntry>();
    entry->m_strPath = path;
    entry->m_strName = CameraName(header);
    entry->m_nKind = CFileEntry::kKindKvxe;
    *channel = header.channel;
    std::uint8_t raw[kFrameHeaderSize];
    // The first frame header follows the file header directly. A file too short for it, or a
    // failed read, keeps start 0 and stays listed.
    if (length >= livewnd::kRecHeaderSize + kFrameHeaderSize &&
        file.ReadAt(livewnd::kRecHeaderSize, raw, sizeof raw)) {
        entry->m_tStart = DecodeFrameHeader(raw).time;
    }
    return entry;
}

}  // namespace

bool HasRecordingExtension(const QString& fileName) {
    // Exact spellings only: "Kvx" is refused. No dot is required.
    const QString tail = fileName.right(3);
    return tail == QLatin1String("kvx") || tail == QLatin1String("KVX") ||
           tail == QLatin1String("kve") || tail == QLatin1String("KVE");
}

std::unique_ptr<CFileEntry> ScanRecordingFile(const QString& path, int* channel,
                                              std::stop_token cancel) {
    *channel = 0;
    platform::DurableFile file;
    if (!file.Open(path, platform::DurableFile::Access::Read) || !file.IsRegularFile()) {
        return nullptr;
    }
    std::uint64_t length = 0;
    std::uint8_t raw[livewnd::kRecHeaderSize];
    if (!file.Size(&length) || length < kMinRecordingBytes || !file.ReadAt(0, raw, sizeof raw)) {
        return nullptr;
    }
    const livewnd::RecFileHeader header = livewnd::DecodeRecFileHeader(raw);
    // The magic decides the format, not the extension, so a .kvx name with the other content is
    // read by its content.
    if (CKVXEWalker::HasMagic(header)) {
        return ScanKvxe(path, header, file, length, channel);
    }
    if (header.HasMagic()) {
        // The reader opens the path by itself, so this handle is closed first.
        file.Close();
        return ScanKvxr(path, channel, cancel);
    }
    return nullptr;
}

bool FileEntry(ChannelFiles& files, int channel, std::unique_ptr<CFileEntry> entry) {
    if (channel < 1 || channel > kChannelCount || entry == nullptr) {
        return false;
    }
    auto& list = files[static_cast<std::size_t>(channel - 1)];
    auto at = list.begin();
    // With <= an equal start goes after those already filed: a new 20 in 10, 20, 30 lands before
    // 30. As the scan runs in name order, ties stay in name order.
    while (at != list.end() && (*at)->m_tStart <= entry->m_tStart) {
        ++at;
    }
    list.insert(at, std::move(entry));
    return true;
}

bool ScanFolderFiles(const QString& folder, ChannelFiles& files, std::stop_token cancel) {
    for (auto& list : files) {
        list.clear();
    }
    const QDir dir(folder);
    // On Unix, QDir::System also lists FIFOs, sockets and device files; the regular file check in
    // ScanRecordingFile turns them away.
    const QFileInfoList found =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : found) {
        // A stopped scan leaves the lists partly filled, so files is complete only when true is
        // returned.
        if (cancel.stop_requested()) {
            return false;
        }
        if (info.size() < static_cast<qint64>(kMinRecordingBytes) ||
            !HasRecordingExtension(info.fileName())) {
            continue;
        }
        int channel = 0;
        std::unique_ptr<CFileEntry> entry = ScanRecordingFile(info.filePath(), &channel, cancel);
        if (entry != nullptr) {
            FileEntry(files, channel, std::move(entry));
        }
    }
    // A stop during the last file may have cut its index walk short, so the token is asked once
    // more after the loop.
    return !cancel.stop_requested();
}

QString StartText(std::uint32_t t) {
    // "%y-%m-%d %H-%M-%S"
    const std::tm tm = LocalTime(t);
    // tm_year counts from 1900 and tm_mon from 0: 2024 is 124, shown as 24, and January becomes
    // 01.
    return QString::asprintf("%02d-%02d-%02d %02d-%02d-%02d", tm.tm_year % 100, tm.tm_mon + 1,
                             tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

QString EndText(std::uint32_t t) {
    // "%H-%M-%S"
    const std::tm tm = LocalTime(t);
    return QString::asprintf("%02d-%02d-%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::vector<ListRow> ListRows(const ChannelFiles& files) {
    std::vector<ListRow> rows;
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        for (const auto& e : files[static_cast<std::size_t>(ch - 1)]) {
            ListRow row;
            row.path = e->m_strPath;
            row.kind = e->m_nKind;
            // The name goes in last, so a "%1" inside a camera name isn't taken for a marker by a
            // later arg.
            row.channel = QStringLiteral("%1) %2").arg(ch).arg(e->m_strName);
            row.start = StartText(e->m_tStart);
            row.end = EndText(e->m_tEnd);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace player
