// Reads a closed .kvx recording with every length checked: the header's
// magic and index offset when the file opens, and each index entry (inside
// the frame area, within the frame buffer's size, agreeing with the frame's
// own header) before its frame is read. Bad entries are skipped, never
// trusted.
#pragma once

#include "livewnd/record/RecFile.h"
#include "livewnd/stream/StreamPacket.h"
#include "platform/durable_file.h"

#include <QString>

#include <cstdint>
#include <vector>

class CRecFileReader {
public:
    enum class Result { Ok, Skip, Error };

    CRecFileReader() = default;
    ~CRecFileReader();
    CRecFileReader(const CRecFileReader&) = delete;
    CRecFileReader& operator=(const CRecFileReader&) = delete;

    // Opens the file and reads its header. False (and closed) when it does not
    // open, is shorter than a header, lacks the magic, or its index offset
    // lies before the frames or past the end.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }

    const livewnd::RecFileHeader& Header() const { return m_header; }
    int EntryCount() const { return m_count; }
    std::uint64_t FileLength() const { return m_length; }

    // Entry i of the index. Skip when it points outside the frame area or
    // its length is not that of a frame; Error when the file cannot be read.
    Result ReadEntry(int index, livewnd::RecIndexEntry* entry);
    // The frame an entry names, header and payload. Skip when the frame's
    // header disagrees with the entry's length.
    Result ReadFrame(const livewnd::RecIndexEntry& entry, std::vector<std::uint8_t>* frame);
    // Only the header of that frame, with the same checks, for readers that
    // want a frame's time without its payload.
    Result ReadFrameHeader(const livewnd::RecIndexEntry& entry, FrameHeader* header);

    // The checks ReadEntry applies, for a file of the given index offset.
    static bool EntryFits(const livewnd::RecIndexEntry& entry, std::uint64_t indexOffset);

private:
    bool ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size);

    platform::DurableFile m_file;
    std::uint64_t m_length = 0;
    int m_count = 0;
    livewnd::RecFileHeader m_header;
};
