#include "livewnd/record/CRecFileReader.h"

#include "livewnd/record/RecFileIo.h"

#include "livewnd/stream/StreamPacket.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

using livewnd::ReadFullyAt;

using livewnd::RecIndexEntry;

CRecFileReader::~CRecFileReader() {
    Close();
}

bool CRecFileReader::Open(const QString& path) {
    Close();
    const QByteArray native = QFile::encodeName(path);
    m_fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        return false;
    }
    struct stat st {};
    std::uint8_t raw[livewnd::kRecHeaderSize];
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < livewnd::kRecHeaderSize ||
        !ReadAt(0, raw, sizeof raw)) {
        Close();
        return false;
    }
    m_length = static_cast<std::uint64_t>(st.st_size);
    m_header = livewnd::DecodeRecFileHeader(raw);
    if (!m_header.HasMagic() || m_header.indexOffset < livewnd::kRecHeaderSize ||
        m_header.indexOffset > m_length) {
        Close();
        return false;
    }
    const std::uint64_t entries = (m_length - m_header.indexOffset) / livewnd::kRecIndexEntrySize;
    m_count = entries > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(entries);
    return true;
}

void CRecFileReader::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_length = 0;
    m_count = 0;
    m_header = livewnd::RecFileHeader{};
}

bool CRecFileReader::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) {
    return ReadFullyAt(m_fd, offset, out, size);
}

bool CRecFileReader::EntryFits(const RecIndexEntry& entry, std::uint64_t indexOffset) {
    return entry.offset >= static_cast<std::uint32_t>(livewnd::kRecHeaderSize) &&
           entry.length > static_cast<std::uint32_t>(kFrameHeaderSize) &&
           entry.length <= static_cast<std::uint32_t>(kMaxFrameSize) &&
           static_cast<std::uint64_t>(entry.offset) + entry.length <= indexOffset;
}

CRecFileReader::Result CRecFileReader::ReadEntry(int index, RecIndexEntry* entry) {
    if (!IsOpen() || index < 0 || index >= m_count) {
        return Result::Skip;
    }
    const std::uint64_t at =
        m_header.indexOffset + static_cast<std::uint64_t>(index) * livewnd::kRecIndexEntrySize;
    std::uint8_t raw[livewnd::kRecIndexEntrySize];
    if (at + sizeof raw > m_length) {
        return Result::Skip;
    }
    if (!ReadAt(at, raw, sizeof raw)) {
        return Result::Error;
    }
    *entry = livewnd::DecodeRecIndexEntry(raw);
    return EntryFits(*entry, m_header.indexOffset) ? Result::Ok : Result::Skip;
}

CRecFileReader::Result CRecFileReader::ReadFrame(const RecIndexEntry& entry,
                                                 std::vector<std::uint8_t>* frame) {
    if (!IsOpen() || !EntryFits(entry, m_header.indexOffset)) {
        return Result::Skip;
    }
    frame->resize(entry.length);
    if (!ReadAt(entry.offset, frame->data(), entry.length)) {
        frame->clear();
        return Result::Error;
    }
    const FrameHeader fh = DecodeFrameHeader(frame->data());
    if (static_cast<std::uint64_t>(fh.payloadLength) + kFrameHeaderSize != entry.length) {
        frame->clear();
        return Result::Skip;
    }
    return Result::Ok;
}
