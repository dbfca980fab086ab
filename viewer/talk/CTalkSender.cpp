/*
 * Forwards captured talk audio to a device in one of two ways, split by model at 0x8000. Packets
 * go straight out, while PCM chunks are cut into a queue that SendNextPiece drains, one piece per
 * timer shot. The server is asked for again at each send, so no pointer to it is held between
 * shots.
 */
#include "viewer/talk/CTalkSender.h"

#include <algorithm>

CTalkSender::CTalkSender(IDeviceCalls& calls, TalkServer server, QObject* parent)
    : QObject(parent), m_calls(calls), m_server(std::move(server)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { SendNextPiece(); });
}

void CTalkSender::OnTalkPacket(std::span<const std::uint8_t> packet) {
    CInfoServer* server = m_server ? m_server() : nullptr;
    if (server == nullptr || packet.size() != kPacketBytes ||
        m_calls.String2Model(*server) >= 0x8000) {
        return;
    }
    m_calls.SendAudioIn(*server, true, kPacketBytes, packet.data(), false);
}

void CTalkSender::OnCaptureChunk(std::vector<std::uint8_t> chunk) {
    CInfoServer* server = m_server ? m_server() : nullptr;
    if (server == nullptr || m_calls.String2Model(*server) < 0x8000) {
        return;
    }
    // A tail shorter than a piece is dropped: 5000 bytes give four pieces and lose 904.
    for (std::size_t at = 0; at + kPieceBytes <= chunk.size(); at += kPieceBytes) {
        const auto first = chunk.begin() + static_cast<std::ptrdiff_t>(at);
        m_pieces.emplace_back(first, first + static_cast<std::ptrdiff_t>(kPieceBytes));
    }
    // With a shot already due, new pieces just wait their turn, which keeps the spacing.
    if (!m_timer.isActive()) {
        SendNextPiece();
    }
}

void CTalkSender::Cancel() {
    m_timer.stop();
    m_pieces.clear();
}

void CTalkSender::SendNextPiece() {
    if (m_pieces.empty()) {
        return;
    }
    CInfoServer* server = m_server ? m_server() : nullptr;
    if (server == nullptr) {
        Cancel();
        return;
    }
    const std::vector<std::uint8_t> piece = std::move(m_pieces.front());
    m_pieces.pop_front();
    m_calls.SendAudioIn(*server, true, static_cast<int>(piece.size()), piece.data(), true);
    // The single-shot timer is rearmed only while pieces remain.
    if (!m_pieces.empty()) {
        m_timer.start(kPieceIntervalMs);
    }
}
