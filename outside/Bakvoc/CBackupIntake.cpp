#include "outside/Bakvoc/CBackupIntake.h"

#include "livewnd/record/RecFile.h"
#include "livewnd/stream/StreamPacket.h"

void CBackupIntake::SetRange(std::int64_t begin, std::int64_t end) {
    m_begin = begin;
    m_end = end;
}

std::time_t CBackupIntake::SlotOf(std::time_t t) {
    return t - livewnd::SlotSecond(t);
}

CBackupIntake::Step CBackupIntake::Take(const std::uint8_t* frame, std::size_t length) {
    Step step;
    if (frame == nullptr || length < static_cast<std::size_t>(kFrameHeaderSize) ||
        length > static_cast<std::size_t>(kMaxFrameSize)) {
        return step;
    }
    const FrameHeader h = DecodeFrameHeader(frame);
    // A frame whose header does not count its own bytes would give the file
    // an index entry that readers cannot trust.
    if (static_cast<std::uint64_t>(h.payloadLength) + kFrameHeaderSize != length) {
        return step;
    }
    const std::int64_t t = h.time;
    if (t < m_begin || t >= m_end) {
        return step;
    }
    const int kind = h.Kind();
    if (kind != FRAME_KIND_VIDEO && kind != FRAME_KIND_AUDIO) {
        return step;
    }
    const bool video = kind == FRAME_KIND_VIDEO;
    const std::time_t slot = SlotOf(static_cast<std::time_t>(t));
    step.time = h.time;
    step.flags = h.flags;
    step.format = h.format;
    step.slotStart = slot;
    if (m_bFileOpen && slot != m_slotStart) {
        if (!video) {
            // Sound of another slot would mark a second of this file's map
            // that its pictures never had.
            return Step{};
        }
        step.close = true;
        m_bFileOpen = false;
    }
    if (!m_bFileOpen) {
        // A file starts with a picture that decodes on its own.
        if (!video || !h.IsKey()) {
            return step;
        }
        step.open = true;
        m_bFileOpen = true;
        m_slotStart = slot;
    }
    step.write = true;
    return step;
}
