// Joins the stream packets of one channel into whole frames and appends them
// to the tile's frame queue; builds and sends the tile's stream commands.
// It holds no window and no socket: bytes come from a reader, commands go to
// a sender, so the same object runs against a socket or a test's chunks.
// Everything here runs on the thread that handles the socket's events.
#pragma once

#include "livewnd/stream/CFrameQueue.h"
#include "livewnd/stream/StreamPacket.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class IStreamReader {
public:
    virtual ~IStreamReader() = default;
    // One read of at most max bytes; 0 or less when nothing was read.
    virtual int Read(std::uint8_t* buffer, int max) = 0;
};

class CFrameAssembler {
public:
    struct Hooks {
        // Sends one command packet to the device.
        std::function<void(const std::uint8_t* data, int length)> send;
        // The tile's current resolution code, and the change to a new one.
        std::function<int()> resolution;
        std::function<void(int code)> changeResolution;
        // A video frame arrived before the first key frame: the pacing's
        // last video stamp starts afresh.
        std::function<void()> clearVideoStamp;
    };

    static constexpr int kSlotSize = 4212;
    static constexpr int kCongestedKeyOnly = 8;
    static constexpr int kCongestedReset = 10;

    explicit CFrameAssembler(CFrameQueue& queue);

    void SetReader(IStreamReader* reader) { m_pReader = reader; }
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // Identity copied into every command, and whether the stream is live.
    void SetStream(int channel, std::uint8_t connection, bool live);
    bool IsLive() const { return m_bLive; }

    // Clears the receive state, the fragment counter, m_bHasVideo and the
    // last sequence number (connection opened or closed).
    void ResetStream();

    // One read and the reassembly of whatever it completed. The read takes
    // as much as the slot holds (a datagram, or up to three packets of a
    // connection). False when it brought nothing: the socket holds no more.
    bool ReceivePacketVideo();

    void SendDataPacket(bool send, std::uint8_t command);
    void SendNextFrameCall(bool send);
    void ReadyFrameCall();
    void LineOff();
    void LineOn();
    void IFrameOnly();
    void AllFrameCall();
    void RemoveAllBuf();

    // The pipeline took a frame off the queue (shown or dropped): the device
    // sends frames only when asked, so each removal asks for one more.
    void FrameRemoved();

    // Read by the frame pipeline on the pump thread, hence atomic.
    std::atomic<std::uint8_t> m_bHasVideo{0};
    std::atomic<std::uint32_t> m_nLastSequence{0};
    std::atomic<std::uint8_t> m_bIFrameOnly{0};
    std::atomic<std::uint8_t> m_bLineOff{0};

private:
    void Process();
    void Reset();
    bool InDoubt(const StreamPacketHeader& h) const;
    bool StartsFrame(const StreamPacketHeader& h, const std::uint8_t* packet) const;
    // The assembled bytes are one frame: as many as its header says.
    bool WholeFrame() const;
    void PacketConsumed(const StreamPacketHeader& h);
    bool RefusePacket(bool good, const StreamPacketHeader& h);
    void DropFrame(bool discardRest);
    void QueueFrame();
    void SendValue(std::uint8_t command, std::uint16_t value);

    CFrameQueue& m_queue;
    IStreamReader* m_pReader = nullptr;
    Hooks m_hooks;
    int m_nChannel = 0;
    std::uint8_t m_byConnection = 0;
    bool m_bLive = true;

    std::array<std::array<std::uint8_t, kSlotSize>, 2> m_slots{};
    int m_nSlot = 0;
    int m_nFill = 0;
    std::unique_ptr<std::uint8_t[]> m_pAssembly;
    int m_nAssembled = 0;
    // Counter of the last counted packet consumed, taken, passed over or
    // refused alike, so a wrap is seen wherever it falls.
    int m_nLastCounter = 0;
    bool m_bKeyAdmission = false;
    // The last packet consumed did not end its frame.
    bool m_bInFrame = false;
    // A frame is being assembled and its last packet has not come yet.
    bool m_bAssembling = false;
    // The rest of a lost frame is passed over until the next frame begins.
    bool m_bDiscarding = false;
    // Bytes of a refused packet that are still to come.
    int m_nSkip = 0;
};
