// A tile's stream connection: the socket, its events and the reassembly that
// feeds the tile's frame queue. The tile forwards its WM_LIVE_SOCKET notices
// to OnReceiveSocketVideo.
#pragma once

#include "livewnd/stream/CFrameAssembler.h"
#include "livewnd/stream/CLiveSocket.h"

#include <QString>

#include <functional>

class CLiveStream final : public IStreamReader {
public:
    explicit CLiveStream(CFrameQueue& queue);
    ~CLiveStream() override;

    CFrameAssembler& Assembler() { return m_assembler; }
    CLiveSocket& Socket() { return m_socket; }

    // Called when the device ends the connection; the socket is closed by
    // then. error is 0 for an orderly end.
    void SetClosedHandler(std::function<void(int error)> handler) {
        m_onClosed = std::move(handler);
    }

    // Clears the stream state and connects to address at port. The result of
    // the socket set-up is returned for logging; the tile shows no video
    // until frames arrive either way.
    bool Open(QObject* notify, const QString& address, int port, int socketType, int channel,
              std::uint8_t connection, bool live);
    // Closes the socket, clears the stream state and empties the queue.
    void CloseStream();
    // Gives up a connection whose device no longer answers: the socket is
    // closed and the closed handler runs, as when the device ends it.
    void DropConnection();

    void OnReceiveSocketVideo(platform::WPARAM socket, platform::LPARAM event);

    int Read(std::uint8_t* buffer, int max) override;

private:
    CLiveSocket m_socket;
    CFrameAssembler m_assembler;
    std::function<void(int)> m_onClosed;
};
