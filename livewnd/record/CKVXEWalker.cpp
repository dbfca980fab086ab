/*
 * Open makes one pass over a recording and keeps the start of each good record; ReadRecord later
 * fetches single records by their place in that list. The pass reads frame headers alone, so no
 * payload is loaded until it is asked for. Both apply the same size test against the length taken
 * in Open. A bad file header closes the file again, while a walk that stops early leaves it open
 * with the reason in m_end.
 */
#include "livewnd/record/CKVXEWalker.h"

#include "livewnd/stream/StreamPacket.h"

bool CKVXEWalker::HasMagic(const livewnd::RecFileHeader& header) {
    return header.magic == std::array<std::uint8_t, 4>{{'K', 'V', 'X', 'E'}};
}

bool CKVXEWalker::LengthFits(std::uint32_t payloadLength) {
    // The sum is made in 64 bits because a 32-bit length near its maximum would wrap to a small,
    // passing value. With the 40-byte frame header, payloads of 1 to 279996 bytes pass.
    const std::uint64_t length = std::uint64_t{payloadLength} + kFrameHeaderSize;
    return payloadLength > 0 && length <= kMaxRecordLength;
}

bool CKVXEWalker::RecordFits(std::uint32_t payloadLength, std::uint64_t offset,
                             std::uint64_t fileLength) {
    // offset <= fileLength must come before the subtraction, which would wrap otherwise. In a
    // 200-byte file a record at 104 has 96 bytes left, so a payload of 56 fits and 57 does not.
    return LengthFits(payloadLength) && offset >= livewnd::kRecHeaderSize && offset <= fileLength &&
           std::uint64_t{payloadLength} + kFrameHeaderSize <= fileLength - offset;
}

CKVXEWalker::WalkEnd CKVXEWalker::Walk(const ReadAt& read, std::uint64_t length,
                                       std::vector<std::uint64_t>* offsets) {
    offsets->clear();
    std::uint64_t at = livewnd::kRecHeaderSize;
    while (at < length) {
        if (length - at < static_cast<std::uint64_t>(kFrameHeaderSize)) {
            return WalkEnd::Truncated;
        }
        std::uint8_t raw[kFrameHeaderSize];
        if (!read(at, raw, sizeof raw)) {
            return WalkEnd::ReadError;
        }
        const FrameHeader h = DecodeFrameHeader(raw);
        // Tested before RecordFits, so a failure there can only mean that the file ends too early,
        // not that the length is impossible.
        if (!LengthFits(h.payloadLength)) {
            return WalkEnd::BadRecord;
        }
        if (!RecordFits(h.payloadLength, at, length)) {
            return WalkEnd::Truncated;
        }
        offsets->push_back(at);
        // At least 41 bytes further on: the walk always ends.
        at += std::uint64_t{h.payloadLength} + kFrameHeaderSize;
    }
    return WalkEnd::EndOfFile;
}

bool CKVXEWalker::Open(const QString& path) {
    Close();
    if (!m_file.Open(path, platform::DurableFile::Access::Read)) {
        return false;
    }
    std::uint8_t raw[livewnd::kRecHeaderSize];
    if (!m_file.IsRegularFile() || !m_file.Size(&m_length) || m_length < livewnd::kRecHeaderSize ||
        !m_file.ReadAt(0, raw, sizeof raw)) {
        Close();
        return false;
    }
    m_header = livewnd::DecodeRecFileHeader(raw);
    if (!HasMagic(m_header)) {
        Close();
        return false;
    }
    m_end = Walk([this](std::uint64_t offset, std::uint8_t* out,
                        std::size_t size) { return m_file.ReadAt(offset, out, size); },
                 m_length, &m_offsets);
    return true;
}

void CKVXEWalker::Close() {
    m_file.Close();
    m_length = 0;
    m_header = livewnd::RecFileHeader{};
    m_offsets.clear();
    m_end = WalkEnd::EndOfFile;
}

std::uint64_t CKVXEWalker::RecordOffset(int index) const {
    // 0 cannot be mistaken for a record, since the first one starts at 104.
    return index >= 0 && index < RecordCount() ? m_offsets[static_cast<std::size_t>(index)] : 0;
}

CKVXEWalker::Result CKVXEWalker::ReadRecord(int index, std::vector<std::uint8_t>* frame) {
    if (!IsOpen() || index < 0 || index >= RecordCount()) {
        return Result::Skip;
    }
    const std::uint64_t at = m_offsets[static_cast<std::size_t>(index)];
    std::uint8_t raw[kFrameHeaderSize];
    if (!m_file.ReadAt(at, raw, sizeof raw)) {
        return Result::Error;
    }
    // The file may have changed since the walk: check again before reading.
    const FrameHeader h = DecodeFrameHeader(raw);
    if (!RecordFits(h.payloadLength, at, m_length)) {
        return Result::Skip;
    }
    frame->resize(std::size_t{h.payloadLength} + kFrameHeaderSize);
    if (!m_file.ReadAt(at, frame->data(), frame->size())) {
        frame->clear();
        return Result::Error;
    }
    return Result::Ok;
}
