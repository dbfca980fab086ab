// Reads a closed .kvx recording with every length checked: the header's
// magic and index offset when the file opens, and each index entry (inside
// the frame area, within the frame buffer's size, agreeing with the frame's
// own header) before its frame is read. Bad entries are skipped, never
// trusted.
//
// The index is read in blocks of up to kIndexBlockBytes, in whichever
// direction the caller walks, so a walk over a long index (or over one that
// is mostly garbage) costs a read per block, not one per entry. A file whose
// index could not possibly be right (more entries than the frame area could
// hold, each naming a frame of at least a frame header) is refused at open.
#pragma once

#include "livewnd/record/RecFile.h"
#include "livewnd/stream/StreamPacket.h"
#include "platform/durable_file.h"

#include <QString>

#include <cstdint>
#include <stop_token>
#include <vector>

class CRecFileReader {
public:
    enum class Result { Ok, Skip, Error };

    static constexpr std::size_t kIndexBlockBytes = 21845 * livewnd::kRecIndexEntrySize;
    // A walk for a video entry gives up after this many video entries whose
    // frames disagree with them: an index that far off names no frame.
    static constexpr int kMaxBadFrames = 4096;

    CRecFileReader() = default;
    ~CRecFileReader();
    CRecFileReader(const CRecFileReader&) = delete;
    CRecFileReader& operator=(const CRecFileReader&) = delete;

    // Opens the file and reads its header. False (and closed) when it does not
    // open, is shorter than a header, lacks the magic, its index offset lies
    // before the frames or past the end, or the index has more entries than
    // the frames before it could fill.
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

    enum class Want { Video, KeyVideo };
    // The first video entry (or key video entry) from `from` towards `stop`
    // (exclusive), stepping by `step` (1 or -1), whose frame header agrees
    // with it: its index and that header. Skip when there is none (or the
    // walk was asked to stop, or gave up after kMaxBadFrames frames that
    // disagree); Error at a read error.
    Result FindVideoEntry(Want want, int from, int stop, int step, int* index, FrameHeader* header,
                          std::stop_token cancel = {});

    // The checks ReadEntry applies, for a file of the given index offset.
    static bool EntryFits(const livewnd::RecIndexEntry& entry, std::uint64_t indexOffset);

private:
    bool ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size);
    // Brings entry `index` into the block, reading on in the direction the
    // last walk went.
    bool LoadIndexBlock(int index);

    platform::DurableFile m_file;
    std::uint64_t m_length = 0;
    int m_count = 0;
    livewnd::RecFileHeader m_header;
    std::vector<std::uint8_t> m_block;
    int m_nBlockFirst = 0;
    int m_nBlockCount = 0;
};
