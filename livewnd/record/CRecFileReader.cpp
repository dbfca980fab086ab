#include "livewnd/record/CRecFileReader.h"

#include "livewnd/stream/StreamPacket.h"

#include <algorithm>

using livewnd::RecIndexEntry;

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// As DecodeRecIndexEntry, here where walks over long indexes can inline it.
RecIndexEntry DecodeEntry(const std::uint8_t* raw) {
    RecIndexEntry e;
    e.offset = Le32(raw);
    e.length = Le32(raw + 4);
    e.flags = raw[8];
    e.format = raw[9];
    e.sinceKey = raw[10];
    return e;
}

}  // namespace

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
    // Every entry the writer puts down names a frame of its own, at least a
    // frame header long, in the area before the index. More entries than
    // that area can hold means the index offset is wrong (the rest of the
    // file read as an index); walking it would take minutes and find nothing.
    const std::uint64_t entries = (m_length - m_header.indexOffset) / livewnd::kRecIndexEntrySize;
    const std::uint64_t frameArea = m_header.indexOffset - livewnd::kRecHeaderSize;
    if (entries > frameArea / kFrameHeaderSize) {
        Close();
        return false;
    }
    m_count = entries > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(entries);
    return true;
}

void CRecFileReader::Close() {
    m_file.Close();
    m_length = 0;
    m_count = 0;
    m_header = livewnd::RecFileHeader{};
    m_block.clear();
    m_block.shrink_to_fit();
    m_nBlockFirst = 0;
    m_nBlockCount = 0;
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
    if ((index < m_nBlockFirst || index >= m_nBlockFirst + m_nBlockCount) &&
        !LoadIndexBlock(index)) {
        return Result::Error;
    }
    const std::size_t at =
        static_cast<std::size_t>(index - m_nBlockFirst) * livewnd::kRecIndexEntrySize;
    *entry = DecodeEntry(m_block.data() + at);
    return EntryFits(*entry, m_header.indexOffset) ? Result::Ok : Result::Skip;
}

bool CRecFileReader::LoadIndexBlock(int index) {
    constexpr int kPerBlock = static_cast<int>(kIndexBlockBytes / livewnd::kRecIndexEntrySize);
    // A walk backwards asks for the entry just before the block: read the
    // block that ends there. Anything else reads on from the entry.
    const bool backward = m_nBlockCount > 0 && index < m_nBlockFirst;
    int first = backward ? std::max(0, index - kPerBlock + 1) : index;
    int count = std::min(kPerBlock, m_count - first);
    const auto offsetOf = [this](int i) {
        return m_header.indexOffset + static_cast<std::uint64_t>(i) * livewnd::kRecIndexEntrySize;
    };
    m_block.resize(static_cast<std::size_t>(count) * livewnd::kRecIndexEntrySize);
    if (offsetOf(first + count) > m_length ||
        !ReadAt(offsetOf(first), m_block.data(), m_block.size())) {
        // The file may have been cut since it opened: the one entry alone
        // still reads if it is there.
        first = index;
        count = 1;
        m_block.resize(livewnd::kRecIndexEntrySize);
        if (offsetOf(index + 1) > m_length ||
            !ReadAt(offsetOf(index), m_block.data(), m_block.size())) {
            m_nBlockCount = 0;
            return false;
        }
    }
    m_nBlockFirst = first;
    m_nBlockCount = count;
    return true;
}

CRecFileReader::Result CRecFileReader::FindVideoEntry(Want want, int from, int stop, int step,
                                                      int* index, FrameHeader* header,
                                                      std::stop_token cancel) {
    // Bits 2-3 clear: video; bits 0-1 clear as well: a key frame.
    const std::uint8_t mask = want == Want::KeyVideo ? 0x0F : 0x0C;
    int badFrames = 0;
    for (int i = from; i != stop && i >= 0 && i < m_count; i += step) {
        if ((i & 0xFFF) == 0 && cancel.stop_requested()) {
            return Result::Skip;
        }
        if ((i < m_nBlockFirst || i >= m_nBlockFirst + m_nBlockCount) && !LoadIndexBlock(i)) {
            return Result::Error;
        }
        // Straight from the block: a long walk over a damaged index spends
        // its time here, so the flags are looked at before anything else.
        const std::uint8_t* raw = m_block.data() + static_cast<std::size_t>(i - m_nBlockFirst) *
                                                       livewnd::kRecIndexEntrySize;
        if ((raw[8] & mask) != 0) {
            continue;
        }
        const RecIndexEntry e = DecodeEntry(raw);
        if (!EntryFits(e, m_header.indexOffset)) {
            continue;
        }
        const Result f = ReadFrameHeader(e, header);
        if (f == Result::Ok) {
            *index = i;
            return f;
        }
        if (f == Result::Error) {
            return f;
        }
        if (++badFrames >= kMaxBadFrames) {
            return Result::Skip;
        }
    }
    return Result::Skip;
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
