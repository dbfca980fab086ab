// Decides, frame by frame, what a backup window does with what its channel
// sends: which frames are copied, and where one copy file ends and the next
// begins. One file holds one ten-minute slot of recording time (the frame's
// own time stamp, read as the PC's local time), so the files line up with
// the slots the viewer looks recordings up by.
//
// It holds no file and no socket, so every rule is tested (and fuzzed) on
// bytes alone. Every length is checked before a byte behind it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

class CBackupIntake {
public:
    struct Step {
        bool close = false;  // end the file that is open
        bool open = false;   // then open one for slotStart
        bool write = false;  // then write the frame into the open file
        std::time_t slotStart = 0;
        std::uint32_t time = 0;
        std::uint8_t flags = 0;
        std::uint8_t format = 0;
    };

    // The chosen range: frames stamped before begin or at end or later are
    // not copied. begin >= end takes nothing.
    void SetRange(std::int64_t begin, std::int64_t end);
    // Forgets the open file (it was closed from outside).
    void FileClosed() { m_bFileOpen = false; }
    bool FileOpen() const { return m_bFileOpen; }
    std::time_t SlotStart() const { return m_slotStart; }

    // One whole frame as the assembler delivered it: 40-byte header, then
    // the payload.
    Step Take(const std::uint8_t* frame, std::size_t length);

    // Start of the ten-minute slot of a time, in local time.
    static std::time_t SlotOf(std::time_t t);

private:
    std::int64_t m_begin = 0;
    std::int64_t m_end = 0;
    bool m_bFileOpen = false;
    std::time_t m_slotStart = 0;
};
