// Reads a .kve recording: the 104-byte header of a .kvx file with the magic
// "KVXE" and no index, then frames back to back to the end of the file. The
// only way through such a file is to walk it from record to record, so the
// walk checks every record before it trusts its length: a record must hold
// more than its header, fit the player's frame buffer and end inside the
// file. The walk stops at the first record that does not; the records before
// it stay playable. Offsets are 64-bit and every step moves forward, so a
// file of any size ends its walk.
#pragma once

#include "livewnd/record/RecFile.h"
#include "platform/durable_file.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CKVXEWalker {
public:
    // The read buffer holds a 32-bit length and then the frame.
    static constexpr std::uint32_t kMaxRecordLength = 280036;

    enum class Result { Ok, Skip, Error };
    // Why the walk stopped: at the end of the file, inside a record the file
    // is too short for (a cut-off file), at a record whose length cannot be
    // a frame, or at a read error.
    enum class WalkEnd { EndOfFile, Truncated, BadRecord, ReadError };

    using ReadAt = std::function<bool(std::uint64_t offset, std::uint8_t* out, std::size_t size)>;

    CKVXEWalker() = default;
    ~CKVXEWalker() = default;
    CKVXEWalker(const CKVXEWalker&) = delete;
    CKVXEWalker& operator=(const CKVXEWalker&) = delete;

    // Opens the file, reads its header and walks its records. False (and
    // closed) when it does not open, is shorter than a header or lacks the
    // magic.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }

    const livewnd::RecFileHeader& Header() const { return m_header; }
    std::uint64_t FileLength() const { return m_length; }
    int RecordCount() const { return static_cast<int>(m_offsets.size()); }
    std::uint64_t RecordOffset(int index) const;
    WalkEnd End() const { return m_end; }

    // Record i, header and payload. Skip when i is out of range or the
    // record no longer agrees with the walk; Error on a read error.
    Result ReadRecord(int index, std::vector<std::uint8_t>* frame);

    // The checks of one record: a frame longer than its header, no longer
    // than the buffer, and ending inside the file.
    static bool LengthFits(std::uint32_t payloadLength);
    static bool RecordFits(std::uint32_t payloadLength, std::uint64_t offset,
                           std::uint64_t fileLength);

    // The walk itself over any byte source of the given length: fills
    // offsets with the start of each good record from offset 104.
    static WalkEnd Walk(const ReadAt& read, std::uint64_t length,
                        std::vector<std::uint64_t>* offsets);

    static bool HasMagic(const livewnd::RecFileHeader& header);

private:
    platform::DurableFile m_file;
    std::uint64_t m_length = 0;
    livewnd::RecFileHeader m_header;
    std::vector<std::uint64_t> m_offsets;
    WalkEnd m_end = WalkEnd::EndOfFile;
};
