#include "livewnd/stream/CFrameAssembler.h"

#include "livewnd/stream/StreamPacket.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// The frame flags byte of a first packet: packet header, then frame offset 8.
constexpr int kFirstFrameFlagsAt = kStreamHeaderSize + 8;

bool IsDataType(std::uint8_t type) {
    return type == STREAM_DATA_LIVE || type == STREAM_DATA_SEARCH;
}

// The highest frame-rate code a device sends; 31 stands for no rate at all.
constexpr int kMaxFrameRateCode = 30;

// Whether a packet could be the first of a frame, judged by the frame header
// its payload would carry: a length that fits the assembly buffer and agrees
// with the packet (a frame ends with its last packet, and no earlier), and a
// kind and frame-rate code that a device sends. Picture data seldom passes:
// its "length" alone lands in range about once in ten thousand packets.
bool PlausibleFrameStart(const StreamPacketHeader& h, const std::uint8_t* payload) {
    const int bytes = h.length - kStreamHeaderSize;
    if (bytes < kFrameHeaderSize) {
        return false;
    }
    const FrameHeader fh = DecodeFrameHeader(payload);
    if (fh.payloadLength > static_cast<std::uint32_t>(kMaxFrameSize - kFrameHeaderSize)) {
        return false;
    }
    const auto total = static_cast<int>(fh.payloadLength) + kFrameHeaderSize;
    const bool last = (h.flags & STREAM_FLAG_LAST) != 0;
    if (last ? total != bytes : total <= bytes) {
        return false;
    }
    if (fh.Kind() != FRAME_KIND_VIDEO && fh.Kind() != FRAME_KIND_AUDIO &&
        fh.Kind() != FRAME_KIND_OTHER) {
        return false;
    }
    return fh.Kind() != FRAME_KIND_VIDEO || fh.FrameRateCode() <= kMaxFrameRateCode;
}

}  // namespace

CFrameAssembler::CFrameAssembler(CFrameQueue& queue)
    : m_queue(queue), m_pAssembly(new std::uint8_t[kMaxFrameSize]) {}

void CFrameAssembler::SetStream(int channel, std::uint8_t connection, bool live) {
    m_nChannel = channel;
    m_byConnection = connection;
    m_bLive = live;
}

void CFrameAssembler::ResetStream() {
    Reset();
    m_nSkip = 0;
    m_nLastCounter = 0;
    m_bInFrame = false;
    m_bDiscarding = false;
    m_bHasVideo = 0;
    m_nLastSequence = 0;
}

void CFrameAssembler::Reset() {
    m_nSlot = 0;
    m_nFill = 0;
    m_nAssembled = 0;
    m_bKeyAdmission = false;
    m_bAssembling = false;
}

bool CFrameAssembler::ReceivePacketVideo() {
    if (m_pReader == nullptr) {
        return false;
    }
    // The fill count stays below one packet between reads, so a whole packet
    // always fits behind it; reading more than one packet at a time saves
    // the GUI thread a wake-up and two system calls per packet.
    int room = kSlotSize - m_nFill;
    std::uint8_t* at = m_slots[m_nSlot].data() + m_nFill;
    int n = m_pReader->Read(at, room);
    if (n <= 0) {
        return false;
    }
    n = std::min(n, room);
    if (m_nSkip > 0) {
        // The rest of a refused packet.
        const int drop = std::min(m_nSkip, n);
        std::memmove(at, at + drop, static_cast<std::size_t>(n - drop));
        m_nSkip -= drop;
        n -= drop;
    }
    m_nFill += n;
    if (m_nFill >= kStreamHeaderSize) {
        Process();
    }
    return true;
}

// A frame that will never reach the queue still used up one request, so one
// more goes out for it; the rest of its packets are passed over.
void CFrameAssembler::DropFrame(bool discardRest) {
    m_nAssembled = 0;
    m_bAssembling = false;
    m_bDiscarding = discardRest;
    SendNextFrameCall(true);
}

// Whether a counted 0 is judged by the frame header it would carry: inside a
// frame and not right behind 127.
bool CFrameAssembler::InDoubt(const StreamPacketHeader& h) const {
    return (h.flags & STREAM_FLAG_UNCOUNTED) == 0 && h.FragmentCounter() == 0 && m_bInFrame &&
           m_nLastCounter != 127;
}

// Whether the packet begins a frame. The counter has 7 bits, so inside a
// frame of more than 128 packets a 0 that follows 127 is the wrap, not a new
// frame. Any other 0 inside a frame is either a new frame after the lost tail
// of the one before, or the wrap with the packets before it lost (127 alone,
// or more); the frame header it would carry decides, and a 0 that is no frame
// start leaves the rest of the lost frame to be passed over.
// Packets without a counter begin a frame only behind a frame's last packet.
bool CFrameAssembler::StartsFrame(const StreamPacketHeader& h, const std::uint8_t* packet) const {
    if ((h.flags & STREAM_FLAG_UNCOUNTED) != 0) {
        return !m_bInFrame;
    }
    if (InDoubt(h)) {
        return PlausibleFrameStart(h, packet + kStreamHeaderSize);
    }
    return h.FragmentCounter() == 0 && !(m_bInFrame && m_nLastCounter == 127);
}

// Every packet with a sound header that is consumed, whatever became of it,
// moves the frame boundary and the counter on.
void CFrameAssembler::PacketConsumed(const StreamPacketHeader& h) {
    if ((h.flags & STREAM_FLAG_UNCOUNTED) == 0) {
        m_nLastCounter = h.FragmentCounter();
    }
    m_bInFrame = (h.flags & STREAM_FLAG_LAST) == 0;
    if (!m_bInFrame) {
        m_bDiscarding = false;
    }
}

// Throws away the packet at the start of the slot with everything assembled
// so far, but no byte behind it: on a stream connection the next packet must
// still start where it starts. A packet with a sound header is passed over by
// its length, even where that lies beyond the bytes received; after a broken
// header the next "QDVR" is where the stream picks up again. True when enough
// bytes are left to look at the next packet.
bool CFrameAssembler::RefusePacket(bool good, const StreamPacketHeader& h) {
    std::uint8_t* slot = m_slots[m_nSlot].data();
    m_nAssembled = 0;
    m_bKeyAdmission = false;
    m_bAssembling = false;
    int consumed = m_nFill;
    if (good) {
        consumed = h.length;
        PacketConsumed(h);
    } else {
        static constexpr std::uint8_t kMagic[4] = {'Q', 'D', 'V', 'R'};
        for (int i = 1; i < m_nFill; ++i) {
            const int n = std::min(4, m_nFill - i);
            if (std::memcmp(slot + i, kMagic, static_cast<std::size_t>(n)) == 0) {
                consumed = i;
                break;
            }
        }
    }
    if (consumed >= m_nFill) {
        m_nSkip = consumed - m_nFill;
        m_nSlot = 0;
        m_nFill = 0;
        return false;
    }
    const int rest = m_nFill - consumed;
    const int other = 1 - m_nSlot;
    std::memmove(m_slots[other].data(), slot + consumed, static_cast<std::size_t>(rest));
    m_nSlot = other;
    m_nFill = rest;
    return rest > kStreamHeaderSize;
}

void CFrameAssembler::Process() {
    for (;;) {
        std::uint8_t* slot = m_slots[m_nSlot].data();
        const int queued = m_queue.GetSize();
        const StreamPacketHeader h = DecodeStreamPacketHeader(slot);
        const int length = h.length;
        const bool good = h.HasMagic() && length >= kStreamHeaderSize &&
                          length <= kStreamMaxPacket && IsDataType(h.type);
        if (good && InDoubt(h) &&
            m_nFill < std::min(length, kStreamHeaderSize + kFrameHeaderSize)) {
            // The frame header the packet would carry is not all here yet.
            return;
        }
        const bool starts = good && StartsFrame(h, slot);
        bool refuse = !good || queued > kCongestedReset;
        if (!refuse && queued > kCongestedKeyOnly) {
            if (!starts) {
                refuse = !m_bKeyAdmission;
            } else if (length <= kFirstFrameFlagsAt) {
                refuse = true;
            } else if (m_nFill <= kFirstFrameFlagsAt) {
                // The key test needs the frame flags; wait until they are here.
                return;
            } else if ((slot[kFirstFrameFlagsAt] & 0x03) != 0) {
                refuse = true;
            } else {
                m_bKeyAdmission = true;
            }
        }
        if (refuse) {
            if (RefusePacket(good, h)) {
                continue;
            }
            return;
        }
        // A partial packet waits for the next read. (No yield of the time
        // slice here or below: on a busy machine each one handed the GUI
        // thread's turn away at every packet of every tile.)
        if (m_nFill < length) {
            return;
        }

        bool take = true;
        if (starts) {
            if (m_bAssembling) {
                // The frame still open lost its tail.
                DropFrame(false);
            }
            m_bDiscarding = false;
        } else if (m_bDiscarding) {
            take = false;
        } else if (!m_bAssembling || ((h.flags & STREAM_FLAG_UNCOUNTED) == 0 &&
                                      h.FragmentCounter() != ((m_nLastCounter + 1) & 0x7F))) {
            // The frame is lost; the bytes behind this packet stay, so a
            // stream connection keeps its packet boundaries.
            DropFrame(true);
            take = false;
        }

        const bool last = (h.flags & STREAM_FLAG_LAST) != 0;
        if (take) {
            const int payload = length - kStreamHeaderSize;
            if (m_nAssembled + payload > kMaxFrameSize) {
                DropFrame(true);
            } else {
                std::memcpy(m_pAssembly.get() + m_nAssembled, slot + kStreamHeaderSize,
                            static_cast<std::size_t>(payload));
                m_nAssembled += payload;
                m_bAssembling = !last;
                if (last && !WholeFrame()) {
                    // Parts of two frames: the first lost its tail just
                    // where the counter wraps, and the next one's first
                    // packet read as the wrap.
                    DropFrame(false);
                } else if (last) {
                    QueueFrame();
                }
            }
        }
        // A lost frame is passed over up to its last packet.
        PacketConsumed(h);

        const int rest = m_nFill - length;
        if (rest == 0) {
            m_nFill = 0;
            return;
        }
        const int other = 1 - m_nSlot;
        std::memmove(m_slots[other].data(), slot + length, static_cast<std::size_t>(rest));
        m_nSlot = other;
        m_nFill = rest;
        if (rest <= kStreamHeaderSize) {
            return;
        }
    }
}

bool CFrameAssembler::WholeFrame() const {
    if (m_nAssembled < kFrameHeaderSize) {
        return false;
    }
    const FrameHeader fh = DecodeFrameHeader(m_pAssembly.get());
    return static_cast<std::uint64_t>(fh.payloadLength) + kFrameHeaderSize ==
           static_cast<std::uint64_t>(m_nAssembled);
}

void CFrameAssembler::QueueFrame() {
    bool dropped = false;
    {
        std::lock_guard<std::recursive_mutex> hold(m_queue.Lock());
        auto frame = std::make_unique<CFrameBuf>();
        const auto size = static_cast<unsigned>(m_nAssembled);
        if (!frame->Alloc(size)) {
            dropped = true;
        } else {
            std::memcpy(frame->m_pData, m_pAssembly.get(), size);
            dropped = !m_queue.Add(std::move(frame));
        }
        m_bKeyAdmission = false;
        if (!dropped && m_bHasVideo == 0) {
            const int index = m_queue.GetSize() - 1;
            const CFrameBuf* queuedFrame = m_queue.GetAt(index);
            bool keep = false;
            FrameHeader fh;
            if (queuedFrame->m_nSize >= static_cast<unsigned>(kFrameHeaderSize)) {
                fh = DecodeFrameHeader(queuedFrame->m_pData);
                if (fh.Kind() == FRAME_KIND_VIDEO) {
                    if (m_hooks.clearVideoStamp) {
                        m_hooks.clearVideoStamp();
                    }
                    keep = fh.IsKey();
                }
            }
            if (!keep) {
                m_queue.RemoveAt(index);
                dropped = true;
            } else {
                m_nLastSequence = fh.sequence - 1;
                m_bHasVideo = 1;
                const int code = fh.ResolutionCode();
                if (m_hooks.changeResolution &&
                    (!m_hooks.resolution || m_hooks.resolution() != code)) {
                    m_hooks.changeResolution(code);
                }
            }
        }
    }
    m_nAssembled = 0;
    if (dropped) {
        SendNextFrameCall(true);
    }
}

void CFrameAssembler::SendDataPacket(bool send, std::uint8_t command) {
    const StreamCommand c = BuildStreamCommand(m_nChannel, m_byConnection, command);
    if (send && m_hooks.send) {
        m_hooks.send(c.bytes.data(), c.size);
    }
}

void CFrameAssembler::SendNextFrameCall(bool send) {
    m_bKeyAdmission = false;
    SendDataPacket(send, m_bLive ? STREAM_CMD_LIVE_NEXT : STREAM_CMD_SEARCH_NEXT);
}

void CFrameAssembler::ReadyFrameCall() {
    SendDataPacket(true, STREAM_CMD_SEARCH_READY);
}

void CFrameAssembler::SendValue(std::uint8_t command, std::uint16_t value) {
    const StreamCommand c = BuildStreamCommand16(m_nChannel, m_byConnection, command, value);
    if (m_hooks.send) {
        m_hooks.send(c.bytes.data(), c.size);
    }
}

void CFrameAssembler::LineOff() {
    if (!m_bLive) {
        return;
    }
    SendValue(STREAM_CMD_LINE, STREAM_LINE_OFF);
    m_bLineOff = 1;
}

void CFrameAssembler::LineOn() {
    if (!m_bLive) {
        return;
    }
    SendValue(STREAM_CMD_LINE, STREAM_LINE_ON);
    m_bLineOff = 0;
}

void CFrameAssembler::IFrameOnly() {
    if (!m_bLive) {
        return;
    }
    SendValue(STREAM_CMD_FRAME_MODE, STREAM_FRAME_MODE_KEY_ONLY);
    m_bIFrameOnly = 1;
}

void CFrameAssembler::AllFrameCall() {
    if (!m_bLive) {
        return;
    }
    SendValue(STREAM_CMD_FRAME_MODE, STREAM_FRAME_MODE_ALL);
    m_bIFrameOnly = 0;
}

void CFrameAssembler::RemoveAllBuf() {
    m_queue.RemoveAll();
}

void CFrameAssembler::FrameRemoved() {
    SendNextFrameCall(true);
}
