#include "livewnd/record/CRecFileReader.h"

#include "livewnd/stream/StreamPacket.h"

using livewnd::RecIndexEntry;

CRecFileReader::~CRecFileReader() {
    Close();
}

bool CRecFileReader::Open(const QString& path) {
    Close();
    if (!m_file.Open(path, platform::DurableFile::Access::Read)) {
        return false;
    }
    std::uint8_t raw[livewnd::kRecHeaderSize];
    if (!m_file.IsRegularFile() || !m_file.Size(&m_length) || m_length < livewnd::kRecHeaderSize ||
        !ReadAt(0, raw, sizeof raw)) {
        Close();
        return false;
    }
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
    m_file.Close();
    m_length = 0;
    m_count = 0;
    m_header = livewnd::RecFileHeader{};
}

bool CRecFileReader::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) {
    return m_file.ReadAt(offset, out, size);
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

CRecFileReader::Result CRecFileReader::ReadFrameHeader(const RecIndexEntry& entry,
                                                       FrameHeader* header) {
    if (!IsOpen() || !EntryFits(entry, m_header.indexOffset)) {
        return Result::Skip;
    }
    std::uint8_t raw[kFrameHeaderSize];
    if (!ReadAt(entry.offset, raw, sizeof raw)) {
        return Result::Error;
    }
    const FrameHeader fh = DecodeFrameHeader(raw);
    if (static_cast<std::uint64_t>(fh.payloadLength) + kFrameHeaderSize != entry.length) {
        return Result::Skip;
    }
    *header = fh;
    return Result::Ok;
}
