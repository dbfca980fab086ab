// Programs of the suite reach each other's windows by title, as FindWindow
// and SendMessage(WM_COPYDATA) did: a window that wants messages listens on a
// local socket named after its title, and a sender connects, writes one frame
// (window_link_frame.h) and waits for the handler's answer.
//
// The sockets live in one folder private to the user:
// $XDG_RUNTIME_DIR/quellmar-ostvane/, or /tmp/quellmar-ostvane-<uid>/ without
// a runtime folder. The listener makes it 0700; both sides refuse it when it
// belongs to another user or others may use it, since messages can carry
// device passwords. Both sides also check the other end's user with
// SO_PEERCRED: a listener closes peers of another user unread, and a sender
// sends nothing to a listener of another user.
//
// Only Unix-domain sockets; nothing is ever sent over a network.
#pragma once

#include "platform/window_link_frame.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <sys/types.h>

class QSocketNotifier;

namespace platform {

// How long a sender waits, in all, for a listener to take and answer one
// message before it gives up.
constexpr int kWindowLinkTimeoutMs = 5000;

// The socket folder for a runtime folder (empty: none) and a user id.
QString WindowLinkFolderFor(const QString& runtimeDir, uid_t uid);
// The socket folder of this process: from XDG_RUNTIME_DIR and the effective
// user.
QString WindowLinkFolder();
// "<title>.sock", every character other than an ASCII letter, digit, '.', '_'
// or '-' replaced by '_' (one per character, whatever its size).
QString WindowLinkSocketName(const QString& title);

enum class WindowLinkFolderState {
    Private,       // a folder of this user that nobody else may use
    Missing,       // nothing there
    NotAFolder,    // a file, a link or anything else that is not a folder
    OtherOwner,    // it belongs to another user
    OpenToOthers,  // group or other users have some access to it
    Failed,        // it could not be examined
};
// Symbolic links are not followed: a link is NotAFolder.
WindowLinkFolderState CheckWindowLinkFolder(const QString& folder);

enum class WindowLinkStatus {
    Handled,     // the listener handled the message; the reply has its result
    NoListener,  // no window of that title listens: nothing was sent
    Refused,     // the folder or the listener is not this user's alone: nothing was sent
    TimedOut,    // no answer within the time allowed
    Failed,      // too much data, a path too long, or the link broke before the answer
};

struct WindowLinkReply {
    WindowLinkStatus status = WindowLinkStatus::Failed;
    std::uint32_t result = 0;  // the handler's answer, when Handled
    bool Handled() const { return status == WindowLinkStatus::Handled; }
};

// Sends WM_COPYDATA with `data` (at most kWindowFrameMaxData bytes) to the
// window titled `title` and waits for it to be handled. Returns at once when
// no such window listens. Blocks the calling thread for at most `timeoutMs`;
// never call it from the thread of the listener it sends to (that listener
// could not answer before the time runs out).
WindowLinkReply SendWindowCopyData(const QString& title, std::uint32_t wParam, std::uint32_t dwData,
                                   const QByteArray& data, int timeoutMs = kWindowLinkTimeoutMs);

// A window's end of the link: listens under its title and hands each message
// to the handler on the thread that made the listener (which must run a Qt
// event loop). The handler's return value is sent back as the answer. A
// handler may close or destroy the listener.
class WindowLinkListener {
public:
    using Handler = std::function<std::uint32_t(const WindowFrame&)>;

    enum class ListenStatus {
        Listening,
        Refused,  // the socket folder is not this user's alone
        InUse,    // another live listener has the title
        Failed,   // the folder or socket could not be made
    };

    // Peers connected at once; more are closed at once.
    static constexpr std::size_t kMaxPeers = 32;

    explicit WindowLinkListener(Handler handler);
    ~WindowLinkListener();
    WindowLinkListener(const WindowLinkListener&) = delete;
    WindowLinkListener& operator=(const WindowLinkListener&) = delete;

    // Makes the socket folder when missing, then takes the title. A socket
    // left behind by a listener that ended without closing is replaced.
    ListenStatus Listen(const QString& title);
    // Stops listening, drops every peer and removes the socket.
    void Close();

    bool IsListening() const { return m_fd >= 0; }
    QString SocketPath() const { return m_path; }
    std::size_t PeerCount() const { return m_peers.size(); }

private:
    struct Peer;

    void OnAcceptable();
    void OnPeerReadable(std::uint64_t id);
    void OnPeerWritable(std::uint64_t id);
    void Flush(std::uint64_t id);
    void DropPeer(std::uint64_t id);

    Handler m_handler;
    int m_fd = -1;
    QString m_path;
    dev_t m_socketDev = 0;
    ino_t m_socketIno = 0;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    std::map<std::uint64_t, std::unique_ptr<Peer>> m_peers;
    std::uint64_t m_nextPeerId = 1;
    // Cleared on destruction, so a handler that destroys the listener is seen
    // by the code it returns to.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace platform
