// Sends talk audio to the device of the current live tab: ADPCM packets as
// they come for devices below 0x8000, and for the others each captured
// 4096-byte chunk of 8-bit PCM as four 1024-byte pieces 10 ms apart.
//
// The pieces are paced by a timer on the window's thread, so the window
// never sleeps; each piece checks again that the tab is live and talking,
// so switching talk off or changing the tab drops what is still due.
#pragma once

#include "viewer/ptz/IDeviceCalls.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

class CInfoServer;

class CTalkSender : public QObject {
public:
    static constexpr std::size_t kPieceBytes = 1024;
    static constexpr int kPieceIntervalMs = 10;
    static constexpr int kPacketBytes = 2112;

    // The current tab's server while it is live and talk is on; null
    // otherwise.
    using TalkServer = std::function<CInfoServer*()>;

    CTalkSender(IDeviceCalls& calls, TalkServer server, QObject* parent = nullptr);

    // A 2112-byte talk packet from the ADPCM capture; it stays the caller's.
    void OnTalkPacket(std::span<const std::uint8_t> packet);
    // A completed chunk of the PCM capture (a copy the sender keeps).
    void OnCaptureChunk(std::vector<std::uint8_t> chunk);
    // Drops the pieces still due.
    void Cancel();

    std::size_t PendingPieces() const { return m_pieces.size(); }

private:
    void SendNextPiece();

    IDeviceCalls& m_calls;
    TalkServer m_server;
    QTimer m_timer;
    std::deque<std::vector<std::uint8_t>> m_pieces;
};
