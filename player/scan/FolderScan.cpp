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

std::tm LocalTime(std::uint32_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

QString CameraName(const livewnd::RecFileHeader& h) {
    return platform::FromCp949Field(h.cameraName.data(), h.cameraName.size());
}

bool IsVideo(const livewnd::RecIndexEntry& e) {
    return (e.flags & 0x0C) == FRAME_KIND_VIDEO;
}

// The time of the frame an entry names; false when it cannot be read.
CRecFileReader::Result EntryTime(CRecFileReader& reader, const livewnd::RecIndexEntry& e,
                                 std::uint32_t* time) {
    std::vector<std::uint8_t> frame;
    const CRecFileReader::Result r = reader.ReadFrame(e, &frame);
    if (r == CRecFileReader::Result::Ok) {
        *time = DecodeFrameHeader(frame.data()).time;
    }
    return r;
}

std::unique_ptr<CFileEntry> ScanKvxr(const QString& path, int* channel) {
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
    // would otherwise list as 1970 and sort before everything else.
    const int count = reader.EntryCount();
    livewnd::RecIndexEntry e;
    for (int i = 0; i < count; ++i) {
        const CRecFileReader::Result r = reader.ReadEntry(i, &e);
        if (r == CRecFileReader::Result::Error) {
            break;
        }
        if (r == CRecFileReader::Result::Ok && IsVideo(e)) {
            const CRecFileReader::Result t = EntryTime(reader, e, &entry->m_tStart);
            if (t == CRecFileReader::Result::Ok || t == CRecFileReader::Result::Error) {
                break;
            }
        }
    }
    for (int i = count - 1; i >= 0; --i) {
        const CRecFileReader::Result r = reader.ReadEntry(i, &e);
        if (r == CRecFileReader::Result::Error) {
            break;
        }
        if (r == CRecFileReader::Result::Ok && IsVideo(e)) {
            const CRecFileReader::Result t = EntryTime(reader, e, &entry->m_tEnd);
            if (t == CRecFileReader::Result::Ok) {
                break;
            }
            if (t == CRecFileReader::Result::Error) {
                entry->m_tEnd = 0;
                break;
            }
        }
    }
    return entry;
}

std::unique_ptr<CFileEntry> ScanKvxe(const QString& path, const livewnd::RecFileHeader& header,
                                     const platform::DurableFile& file, std::uint64_t length,
                                     int* channel) {
    auto entry = std::make_unique<CFileEntry>();
    entry->m_strPath = path;
    entry->m_strName = CameraName(header);
    entry->m_nKind = CFileEntry::kKindKvxe;
    *channel = header.channel;
    std::uint8_t raw[kFrameHeaderSize];
    if (length >= livewnd::kRecHeaderSize + kFrameHeaderSize &&
        file.ReadAt(livewnd::kRecHeaderSize, raw, sizeof raw)) {
        entry->m_tStart = DecodeFrameHeader(raw).time;
    }
    return entry;
}

}  // namespace

bool HasRecordingExtension(const QString& fileName) {
    const QString tail = fileName.right(3);
    return tail == QLatin1String("kvx") || tail == QLatin1String("KVX") ||
           tail == QLatin1String("kve") || tail == QLatin1String("KVE");
}

std::unique_ptr<CFileEntry> ScanRecordingFile(const QString& path, int* channel) {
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
    if (CKVXEWalker::HasMagic(header)) {
        return ScanKvxe(path, header, file, length, channel);
    }
    if (header.HasMagic()) {
        file.Close();
        return ScanKvxr(path, channel);
    }
    return nullptr;
}

bool FileEntry(ChannelFiles& files, int channel, std::unique_ptr<CFileEntry> entry) {
    if (channel < 1 || channel > kChannelCount || entry == nullptr) {
        return false;
    }
    auto& list = files[static_cast<std::size_t>(channel - 1)];
    auto at = list.begin();
    while (at != list.end() && (*at)->m_tStart <= entry->m_tStart) {
        ++at;
    }
    list.insert(at, std::move(entry));
    return true;
}

void ScanFolderFiles(const QString& folder, ChannelFiles& files) {
    for (auto& list : files) {
        list.clear();
    }
    const QDir dir(folder);
    const QFileInfoList found =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : found) {
        if (info.size() < static_cast<qint64>(kMinRecordingBytes) ||
            !HasRecordingExtension(info.fileName())) {
            continue;
        }
        int channel = 0;
        std::unique_ptr<CFileEntry> entry = ScanRecordingFile(info.filePath(), &channel);
        if (entry != nullptr) {
            FileEntry(files, channel, std::move(entry));
        }
    }
}

QString StartText(std::uint32_t t) {
    // "%y-%m-%d %H-%M-%S"
    const std::tm tm = LocalTime(t);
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
            row.channel = QStringLiteral("%1) %2").arg(ch).arg(e->m_strName);
            row.start = StartText(e->m_tStart);
            row.end = EndText(e->m_tEnd);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace player
