#include "viewer/search/CRecFileLists.h"

#include "livewnd/record/CRecFileReader.h"
#include "livewnd/record/RecFile.h"
#include "livewnd/stream/StreamPacket.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <ctime>

namespace {

bool LocalTime(std::uint32_t time, std::tm* tm) {
    const std::time_t t = static_cast<std::time_t>(time);
    return localtime_r(&t, tm) != nullptr;
}

QString Two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The entry and the header of the frame it names; both must lie inside the
// frame area and agree on the frame's length.
bool ReadIndexedFrame(CRecFileReader& reader, int index, livewnd::RecIndexEntry* entry,
                      FrameHeader* frame) {
    return reader.ReadEntry(index, entry) == CRecFileReader::Result::Ok &&
           reader.ReadFrameHeader(*entry, frame) == CRecFileReader::Result::Ok;
}

}  // namespace

bool CRecFileLists::HasRecordingName(const QString& fileName) {
    return fileName.endsWith(QLatin1String("KVX")) || fileName.endsWith(QLatin1String("kvx"));
}

CRecFileLists::Verdict CRecFileLists::ScanFile(const QString& path, CRecFileItem* item,
                                               int* channel) {
    const QFileInfo info(path);
    // Only regular files: opening a pipe that carries a recording's name
    // would wait for a writer that may never come.
    if (!info.isFile()) {
        return Verdict::NotAFile;
    }
    if (info.size() < kMinFileSize) {
        return Verdict::TooShort;
    }
    if (!HasRecordingName(info.fileName())) {
        return Verdict::WrongName;
    }
    // The writer keeps the index in the side file until the recording is
    // closed; till then the file is unfinished (and may be cut any moment).
    if (QFileInfo::exists(livewnd::SideFilePath(path))) {
        return Verdict::BeingWritten;
    }
    CRecFileReader reader;
    if (!reader.Open(path)) {
        return Verdict::NotRecording;
    }
    if (reader.EntryCount() < 1) {
        return Verdict::NoIndex;
    }
    livewnd::RecIndexEntry entry;
    FrameHeader first;
    if (!ReadIndexedFrame(reader, 0, &entry, &first)) {
        return Verdict::BadFirst;
    }
    if ((entry.flags & 0x0C) != 0) {
        return Verdict::AudioFirst;
    }
    FrameHeader last;
    if (!ReadIndexedFrame(reader, reader.EntryCount() - 1, &entry, &last)) {
        return Verdict::BadLast;
    }
    const int ch = reader.Header().channel;
    if (ch < 1 || ch > kChannels) {
        return Verdict::BadChannel;
    }
    *item = CRecFileItem(info.fileName(), path, first.time, last.time);
    *channel = ch;
    return Verdict::Listed;
}

void CRecFileLists::Clear() {
    for (auto& list : m_lists) {
        list.clear();
    }
}

void CRecFileLists::Insert(int channel, std::unique_ptr<CRecFileItem> item) {
    auto& list = m_lists[static_cast<std::size_t>(channel - 1)];
    const auto at =
        std::upper_bound(list.begin(), list.end(), item->m_tStart,
                         [](std::uint32_t start, const std::unique_ptr<CRecFileItem>& e) {
                             return start < e->m_tStart;
                         });
    list.insert(at, std::move(item));
}

void CRecFileLists::ScanFolder(const QString& folder) {
    Clear();
    const QDir dir(folder);
    // Regular files and links to them, hidden ones too; never pipes or
    // devices. Name order makes the result the same on every file system.
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : files) {
        auto item = std::make_unique<CRecFileItem>();
        int channel = 0;
        if (ScanFile(info.filePath(), item.get(), &channel) == Verdict::Listed) {
            Insert(channel, std::move(item));
        }
    }
}

const std::vector<std::unique_ptr<CRecFileItem>>& CRecFileLists::Channel(int channel) const {
    static const std::vector<std::unique_ptr<CRecFileItem>> kNone;
    if (channel < 1 || channel > kChannels) {
        return kNone;
    }
    return m_lists[static_cast<std::size_t>(channel - 1)];
}

std::vector<CRecFileItem*> CRecFileLists::InListOrder() const {
    std::vector<CRecFileItem*> out;
    for (const auto& list : m_lists) {
        for (const auto& item : list) {
            out.push_back(item.get());
        }
    }
    return out;
}

QString CRecFileLists::StartText(std::uint32_t time) {
    std::tm tm{};
    if (!LocalTime(time, &tm)) {
        return QString();
    }
    // Two-digit years, as the list has always shown them.
    return QStringLiteral("%1-%2-%3 %4")
        .arg(Two(tm.tm_year % 100), Two(tm.tm_mon + 1), Two(tm.tm_mday), EndText(time));
}

QString CRecFileLists::EndText(std::uint32_t time) {
    std::tm tm{};
    if (!LocalTime(time, &tm)) {
        return QString();
    }
    return QStringLiteral("%1-%2-%3").arg(Two(tm.tm_hour), Two(tm.tm_min), Two(tm.tm_sec));
}
