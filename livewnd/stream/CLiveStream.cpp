#include "livewnd/stream/CLiveStream.h"

namespace {

// Reads one FD_READ notice makes at most: a D1 key frame of 180 kB is about
// 64 reads, so a busy connection still yields to the others in between.
constexpr int kReadsPerNotice = 16;

}  // namespace

CLiveStream::CLiveStream(CFrameQueue& queue) : m_assembler(queue) {
    m_assembler.SetReader(this);
    CFrameAssembler::Hooks hooks;
    hooks.send = [this](const std::uint8_t* data, int length) { m_socket.Send(data, length); };
    m_assembler.SetHooks(std::move(hooks));
}

CLiveStream::~CLiveStream() = default;

bool CLiveStream::Open(QObject* notify, const QString& address, int port, int socketType,
                       int channel, std::uint8_t connection, bool live) {
    m_assembler.ResetStream();
    m_assembler.SetStream(channel, connection, live);
    if (!m_socket.IsStarted()) {
        m_socket.Start();
    }
    const QByteArray text = address.toLatin1();
    return m_socket.Connect(notify, WM_LIVE_SOCKET, text.constData(), port, socketType);
}

void CLiveStream::CloseStream() {
    m_assembler.ResetStream();
    m_socket.Close();
    m_assembler.RemoveAllBuf();
}

void CLiveStream::DropConnection() {
    if (!m_socket.IsOpen()) {
        return;
    }
    m_socket.Close();
    if (m_onClosed) {
        m_onClosed(0);
    }
}

void CLiveStream::OnReceiveSocketVideo(platform::WPARAM socket, platform::LPARAM event) {
    if (socket == platform::kNoSocket || socket != m_socket.Socket()) {
        return;
    }
    const unsigned what = platform::SelectEvent(event);
    const int error = platform::SelectError(event);
    if (what == platform::FD_CLOSE) {
        // A dead connection must not look like a still picture of a live one.
        m_socket.Close();
        if (m_onClosed) {
            m_onClosed(error);
        }
        return;
    }
    if (error != 0) {
        return;
    }
    if (what == platform::FD_READ) {
        // One notice takes what has come in, a few reads at most, instead of
        // one notice and one read per packet.
        for (int i = 0; i < kReadsPerNotice && m_socket.IsOpen(); ++i) {
            if (!m_assembler.ReceivePacketVideo()) {
                break;
            }
        }
    } else if (what == platform::FD_CONNECT) {
        if (m_assembler.IsLive()) {
            m_assembler.SendNextFrameCall(true);
        } else {
            m_assembler.ReadyFrameCall();
        }
    }
}

int CLiveStream::Read(std::uint8_t* buffer, int max) {
    return m_socket.Receive(buffer, max);
}
