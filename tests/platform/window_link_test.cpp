#include "platform/window_link.h"
#include "platform/window_link_frame.h"
#include "support/private_runtime.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QMetaObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::WindowFrame;
using platform::WindowFrameReader;
using platform::WindowLinkFolderState;
using platform::WindowLinkListener;
using platform::WindowLinkReply;
using platform::WindowLinkStatus;
using Clock = std::chrono::steady_clock;

constexpr uid_t kNobody = 65534;

QByteArray Hex(const char* spaced) {
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// --- Frame bytes -----------------------------------------------------------

TEST(WindowFrame, HeaderIsFourLittleEndianWords) {
    WindowFrame frame;
    frame.wParam = 0x01020304;
    frame.dwData = 0xA0B0C0D0;
    frame.data = "xyz";
    const auto bytes = platform::EncodeWindowFrame(frame);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, Hex("4a 00 00 00  04 03 02 01  d0 c0 b0 a0  03 00 00 00  78 79 7a"));
    EXPECT_EQ(platform::EncodeWindowAnswer(0x11223344), Hex("44 33 22 11"));
}

TEST(WindowFrame, EncoderKeepsTheDataLimit) {
    WindowFrame frame;
    frame.data = QByteArray(65536, 'a');
    EXPECT_TRUE(platform::EncodeWindowFrame(frame).has_value());
    frame.data.append('a');
    EXPECT_FALSE(platform::EncodeWindowFrame(frame).has_value());
}

TEST(WindowFrameReader, FramesComeWholeHoweverTheBytesArrive) {
    WindowFrame a;
    a.wParam = 1;
    a.data = "first";
    WindowFrame b;
    b.dwData = 2;
    b.data = QByteArray(356, '\x5a');
    const QByteArray stream = *platform::EncodeWindowFrame(a) + *platform::EncodeWindowFrame(b);

    for (const std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(step);
        WindowFrameReader reader;
        std::vector<WindowFrame> got;
        for (qsizetype at = 0; at < stream.size(); at += static_cast<qsizetype>(step)) {
            const qsizetype n =
                std::min<qsizetype>(static_cast<qsizetype>(step), stream.size() - at);
            reader.Append(stream.constData() + at, static_cast<std::size_t>(n));
            WindowFrame f;
            WindowFrameReader::Status s;
            while ((s = reader.Next(&f)) == WindowFrameReader::Status::Frame) {
                got.push_back(f);
            }
            ASSERT_EQ(s, WindowFrameReader::Status::NeedMore);
        }
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].wParam, 1u);
        EXPECT_EQ(got[0].data, "first");
        EXPECT_EQ(got[1].dwData, 2u);
        EXPECT_EQ(got[1].data, b.data);
        EXPECT_EQ(reader.Buffered(), 0u);
    }
}

// A bad header is known from its 16 bytes alone: nothing of an oversized
// block is kept, and the stream stays refused.
TEST(WindowFrameReader, BadHeadersAreRefusedBeforeTheirData) {
    struct Case {
        const char* what;
        const char* header;
        WindowFrameReader::Status status;
    };
    const Case cases[] = {
        {"data at the limit", "4a 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00",
         WindowFrameReader::Status::NeedMore},
        {"one byte over the limit", "4a 00 00 00 00 00 00 00 00 00 00 00 01 00 01 00",
         WindowFrameReader::Status::Bad},
        {"cbData of 4 GiB - 1", "4a 00 00 00 00 00 00 00 00 00 00 00 ff ff ff ff",
         WindowFrameReader::Status::Bad},
        {"another message", "4b 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         WindowFrameReader::Status::Bad},
        {"message in the high bytes", "4a 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00",
         WindowFrameReader::Status::Bad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFrameReader reader;
        const QByteArray header = Hex(c.header);
        reader.Append(header.constData(), static_cast<std::size_t>(header.size()));
        EXPECT_EQ(reader.Next(nullptr), c.status);
        if (c.status == WindowFrameReader::Status::Bad) {
            EXPECT_EQ(reader.Buffered(), 0u);
            const QByteArray good = *platform::EncodeWindowFrame(WindowFrame{});
            reader.Append(good.constData(), static_cast<std::size_t>(good.size()));
            EXPECT_EQ(reader.Next(nullptr), WindowFrameReader::Status::Bad);
        }
    }
}

// --- Names and folders -------------------------------------------------------

TEST(WindowLinkNames, TitlesBecomeSafeFileNames) {
    struct Case {
        QString title;
        QString name;
    };
    const Case cases[] = {
        {"Kestrin", "Kestrin.sock"},
        {"a.b_c-D9", "a.b_c-D9.sock"},
        {"My Viewer/1", "My_Viewer_1.sock"},
        {"../up", ".._up.sock"},
        {QString::fromUtf8("한글"), "__.sock"},
        {QString::fromUtf8("\xF0\x9F\x93\xB9"), "_.sock"},  // one character, two UTF-16 units
        {QString::fromLatin1("a\0b", 3), "a_b.sock"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::WindowLinkSocketName(c.title), c.name) << c.title.toStdString();
    }
    EXPECT_EQ(platform::WindowLinkFolderFor("/run/user/1000", 1000),
              "/run/user/1000/quellmar-ostvane");
    EXPECT_EQ(platform::WindowLinkFolderFor("", 1000), "/tmp/quellmar-ostvane-1000");
}

// --- The link ----------------------------------------------------------------

// A test process never shares its runtime folder: not with the user's
// session it may be started from, nor with the other tests of the build. A
// manager window a test makes over a fresh database announces its default
// group to any viewer listening there, and a viewer the user had open took
// every such notice as a group of its own.
TEST(TestRuntime, EachTestProcessHasARuntimeFolderOfItsOwn) {
    const QString own = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_FALSE(own.isEmpty());
    EXPECT_NE(own, kxtest::InheritedRuntimeFolder());
    EXPECT_EQ(platform::CheckWindowLinkFolder(own), platform::WindowLinkFolderState::Private);
    EXPECT_TRUE(platform::WindowLinkFolder().startsWith(own + QLatin1Char('/')));
}

// Each test gets its own runtime folder, so the socket folder is made fresh.
class WindowLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_savedRuntime); }

    QString Folder() const { return platform::WindowLinkFolder(); }
    QByteArray SocketPath(const QString& title) const {
        return (Folder() + "/" + platform::WindowLinkSocketName(title)).toLocal8Bit();
    }

    // Runs `work` on another thread while this one serves the listener's
    // event loop, as the viewer's GUI thread would.
    template <typename T>
    static T WhileServing(std::function<T()> work) {
        QEventLoop loop;
        T result{};
        std::thread worker([&] {
            result = work();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
        return result;
    }

    static WindowLinkReply Send(const QString& title, const QByteArray& data, int timeoutMs,
                                std::uint32_t wParam = 0, std::uint32_t dwData = 0) {
        return WhileServing<WindowLinkReply>(
            [=] { return platform::SendWindowCopyData(title, wParam, dwData, data, timeoutMs); });
    }

    // Serves events until the child ends; its exit code, or -1.
    static int WaitChild(pid_t pid) {
        for (;;) {
            int status = 0;
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    QTemporaryDir m_runtime;
    QByteArray m_savedRuntime;
};

// A connected raw client on `path`, or -1.
int RawConnect(const QByteArray& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    return fd;
}

// A bound and listening raw socket at `path` that never answers, or -1.
int RawListen(const QByteArray& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST_F(WindowLinkTest, RoundTripCarriesEveryFieldAndTheAnswer) {
    std::vector<WindowFrame> seen;
    WindowLinkListener listener([&](const WindowFrame& f) {
        seen.push_back(f);
        return 0x12345678u + static_cast<std::uint32_t>(f.data.size());
    });
    ASSERT_EQ(listener.Listen("Kestrin"), WindowLinkListener::ListenStatus::Listening);

    QByteArray record(356, '\0');
    for (int i = 0; i < record.size(); ++i) {
        record[i] = static_cast<char>(i * 7);
    }
    const QByteArray full(65536, '\xa5');
    for (const QByteArray& data : {record, QByteArray(), full}) {
        SCOPED_TRACE(data.size());
        seen.clear();
        const WindowLinkReply reply = Send("Kestrin", data, 5000, 0xCAFE, 0xBEEF);
        ASSERT_EQ(reply.status, WindowLinkStatus::Handled);
        EXPECT_EQ(reply.result, 0x12345678u + static_cast<std::uint32_t>(data.size()));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].message, platform::kCopyDataMessage);
        EXPECT_EQ(seen[0].wParam, 0xCAFEu);
        EXPECT_EQ(seen[0].dwData, 0xBEEFu);
        EXPECT_EQ(seen[0].data, data);
    }

    // One byte over the limit is not sent at all.
    seen.clear();
    EXPECT_EQ(Send("Kestrin", full + "x", 5000).status, WindowLinkStatus::Failed);
    EXPECT_TRUE(seen.empty());
    // Another title is another window.
    EXPECT_EQ(Send("Manzor", record, 5000).status, WindowLinkStatus::NoListener);
}

TEST_F(WindowLinkTest, SeveralFramesOnOneConnectionAreAnsweredInOrder) {
    std::uint32_t next = 100;
    WindowLinkListener listener([&](const WindowFrame&) { return next++; });
    ASSERT_EQ(listener.Listen("Kestrin"), WindowLinkListener::ListenStatus::Listening);
    const QByteArray two = *platform::EncodeWindowFrame(WindowFrame{}) +
                           *platform::EncodeWindowFrame(WindowFrame{0x4A, 0, 0, "abc"});
    const QByteArray answers = WhileServing<QByteArray>([&] {
        const int fd = RawConnect(SocketPath("Kestrin"));
        QByteArray got;
        if (fd < 0 || send(fd, two.constData(), static_cast<std::size_t>(two.size()), 0) < 0) {
            return got;
        }
        char buffer[16];
        while (got.size() < 8) {
            const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                break;
            }
            got.append(buffer, n);
        }
        close(fd);
        return got;
    });
    EXPECT_EQ(answers, Hex("64 00 00 00 65 00 00 00"));
}

// A peer that announces more than the limit, or another message, loses its
// connection without the handler seeing anything.
TEST_F(WindowLinkTest, BadFrameClosesThePeer) {
    int handled = 0;
    WindowLinkListener listener([&](const WindowFrame&) {
        ++handled;
        return 1u;
    });
    ASSERT_EQ(listener.Listen("Kestrin"), WindowLinkListener::ListenStatus::Listening);
    const char* headers[] = {
        "4a 00 00 00 00 00 00 00 00 00 00 00 01 00 01 00",  // 65,537 bytes announced
        "11 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00",  // not WM_COPYDATA
    };
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        const QByteArray bytes = Hex(header) + QByteArray(4, 'd');
        const ssize_t read = WhileServing<ssize_t>([&] {
            const int fd = RawConnect(SocketPath("Kestrin"));
            if (fd < 0) {
                return ssize_t{-2};
            }
            send(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL);
            char c;
            const ssize_t n = recv(fd, &c, 1, 0);  // 0: closed by the listener
            close(fd);
            return n;
        });
        EXPECT_EQ(read, 0);
    }
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(listener.PeerCount(), 0u);
}

// With no window of that title nothing is sent and the call does not wait,
// however long it was allowed to.
TEST_F(WindowLinkTest, NoListenerReturnsAtOnce) {
    const QByteArray data(356, '\0');
    auto sendTimed = [&](const char* what) {
        SCOPED_TRACE(what);
        const auto start = Clock::now();
        EXPECT_EQ(platform::SendWindowCopyData("Kestrin", 0, 0, data, 30000).status,
                  WindowLinkStatus::NoListener);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    };
    ASSERT_EQ(platform::CheckWindowLinkFolder(Folder()), WindowLinkFolderState::Missing);
    sendTimed("no socket folder");

    {
        WindowLinkListener other([](const WindowFrame&) { return 0u; });
        ASSERT_EQ(other.Listen("Manzor"), WindowLinkListener::ListenStatus::Listening);
        sendTimed("folder without that title");
    }
    // A socket left behind by a listener that died.
    const int stale = RawListen(SocketPath("Kestrin"));
    ASSERT_GE(stale, 0);
    close(stale);
    sendTimed("stale socket");
}

TEST_F(WindowLinkTest, SilentReceiverIsGivenUpAfterTheTimeout) {
    ASSERT_EQ(mkdir(Folder().toLocal8Bit().constData(), 0700), 0);
    const int silent = RawListen(SocketPath("Kestrin"));
    ASSERT_GE(silent, 0);
    // A short time set by the caller, then the default of five seconds.
    for (const int timeoutMs : {300, 5000}) {
        SCOPED_TRACE(timeoutMs);
        const QByteArray data(356, 'x');
        const auto start = Clock::now();
        const WindowLinkReply reply =
            timeoutMs == 5000 ? platform::SendWindowCopyData("Kestrin", 0, 0, data)
                              : platform::SendWindowCopyData("Kestrin", 0, 0, data, timeoutMs);
        const auto waited = Clock::now() - start;
        EXPECT_EQ(reply.status, WindowLinkStatus::TimedOut);
        EXPECT_GE(waited, std::chrono::milliseconds(timeoutMs));
        EXPECT_LT(waited, std::chrono::milliseconds(timeoutMs + 2000));
    }
    close(silent);
}

TEST_F(WindowLinkTest, FolderIsMadePrivateWhateverTheUmask) {
    const mode_t saved = umask(0);
    WindowLinkListener listener([](const WindowFrame&) { return 0u; });
    const auto status = listener.Listen("Kestrin");
    umask(saved);
    ASSERT_EQ(status, WindowLinkListener::ListenStatus::Listening);
    struct stat st {};
    ASSERT_EQ(lstat(Folder().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(lstat(SocketPath("Kestrin").constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QString::fromLocal8Bit(SocketPath("Kestrin")), listener.SocketPath());

    listener.Close();
    EXPECT_NE(lstat(SocketPath("Kestrin").constData(), &st), 0) << "socket left behind";
}

// A socket folder that others may use, or that is not a plain folder of
// ours, is used by neither side.
TEST_F(WindowLinkTest, FolderOpenToOthersIsRefusedByBothSides) {
    const QByteArray folder = Folder().toLocal8Bit();
    const QByteArray target = (m_runtime.path() + "/elsewhere").toLocal8Bit();
    struct Case {
        const char* what;
        std::function<bool()> make;
        WindowLinkFolderState state;
    };
    auto makeWithMode = [&](mode_t mode) {
        return mkdir(folder.constData(), 0700) == 0 && chmod(folder.constData(), mode) == 0;
    };
    const Case cases[] = {
        {"mode 0755", [&] { return makeWithMode(0755); }, WindowLinkFolderState::OpenToOthers},
        {"mode 0710", [&] { return makeWithMode(0710); }, WindowLinkFolderState::OpenToOthers},
        {"a link to a private folder",
         [&] {
             return mkdir(target.constData(), 0700) == 0 &&
                    symlink(target.constData(), folder.constData()) == 0;
         },
         WindowLinkFolderState::NotAFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        EXPECT_EQ(platform::CheckWindowLinkFolder(Folder()), c.state);
        WindowLinkListener listener([](const WindowFrame&) { return 0u; });
        EXPECT_EQ(listener.Listen("Kestrin"), WindowLinkListener::ListenStatus::Refused);
        EXPECT_EQ(platform::SendWindowCopyData("Kestrin", 0, 0, "x", 1000).status,
                  WindowLinkStatus::Refused);
        QDir(QString::fromLocal8Bit(folder)).removeRecursively();
        unlink(folder.constData());
    }
}

TEST_F(WindowLinkTest, SecondListenerFindsTheTitleTakenAndAStaleSocketIsTakenOver) {
    WindowLinkListener first([](const WindowFrame&) { return 1u; });
    ASSERT_EQ(first.Listen("Kestrin"), WindowLinkListener::ListenStatus::Listening);
    WindowLinkListener second([](const WindowFrame&) { return 2u; });
    EXPECT_EQ(second.Listen("Kestrin"), WindowLinkListener::ListenStatus::InUse);
    EXPECT_EQ(Send("Kestrin", "x", 5000).result, 1u);

    // The first one's name is removed behind its back and the second takes
    // the title; when the first closes it must not remove the second's socket.
    ASSERT_EQ(unlink(SocketPath("Kestrin").constData()), 0);
    ASSERT_EQ(second.Listen("Kestrin"), WindowLinkListener::ListenStatus::Listening);
    first.Close();
    EXPECT_EQ(Send("Kestrin", "x", 5000).result, 2u);

    // A socket whose listener died without closing is replaced.
    second.Close();
    const int stale = RawListen(SocketPath("Kestrin"));
    ASSERT_GE(stale, 0);
    close(stale);
    WindowLinkListener third([](const WindowFrame&) { return 3u; });
    ASSERT_EQ(third.Listen("Kestrin"), WindowLinkListener::ListenStatus::Listening);
    EXPECT_EQ(Send("Kestrin", "x", 5000).result, 3u);
}

TEST_F(WindowLinkTest, HandlerMayDestroyTheListener) {
    std::unique_ptr<WindowLinkListener> listener;
    listener = std::make_unique<WindowLinkListener>([&](const WindowFrame&) {
        listener.reset();
        return 7u;
    });
    ASSERT_EQ(listener->Listen("Kestrin"), WindowLinkListener::ListenStatus::Listening);
    const WindowLinkReply reply = Send("Kestrin", "bye", 2000);
    EXPECT_EQ(listener, nullptr);
    // The window went away while handling; its answer never came.
    EXPECT_EQ(reply.status, WindowLinkStatus::Failed);
    EXPECT_EQ(Send("Kestrin", "again", 2000).status, WindowLinkStatus::NoListener);
}

// --- Other users (as root, a child turns into nobody) ------------------------

class WindowLinkOtherUserTest : public WindowLinkTest {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root to act as another user";
        }
        WindowLinkTest::SetUp();
    }
};

// The folder alone would keep another user out; here it is opened on purpose
// after the listener started, so only the peer check stands in the way.
TEST_F(WindowLinkOtherUserTest, ListenerClosesAPeerOfAnotherUserUnread) {
    int handled = 0;
    WindowLinkListener listener([&](const WindowFrame&) {
        ++handled;
        return 1u;
    });
    ASSERT_EQ(listener.Listen("Kestrin"), WindowLinkListener::ListenStatus::Listening);
    ASSERT_EQ(chmod(m_runtime.path().toLocal8Bit().constData(), 0711), 0);
    ASSERT_EQ(chmod(Folder().toLocal8Bit().constData(), 0711), 0);
    ASSERT_EQ(chmod(SocketPath("Kestrin").constData(), 0666), 0);

    const QByteArray path = SocketPath("Kestrin");
    const QByteArray frame = *platform::EncodeWindowFrame(WindowFrame{0x4A, 0, 0, "hello"});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            _exit(10);
        }
        const int fd = RawConnect(path);
        if (fd < 0) {
            _exit(11);
        }
        send(fd, frame.constData(), static_cast<std::size_t>(frame.size()), MSG_NOSIGNAL);
        char answer[4];
        const ssize_t n = recv(fd, answer, sizeof(answer), 0);
        // Closed without an answer: an end, or a reset for the unread frame.
        _exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : n > 0 ? 12 : 13);
    }
    EXPECT_EQ(WaitChild(child), 0);
    EXPECT_EQ(handled, 0);

    // The same frame from this user is handled, once the folder is private
    // again (a sender does not use it open).
    ASSERT_EQ(chmod(Folder().toLocal8Bit().constData(), 0700), 0);
    EXPECT_EQ(Send("Kestrin", "hello", 5000).status, WindowLinkStatus::Handled);
    EXPECT_EQ(handled, 1);
}

// A socket in our folder whose listener is another user gets nothing: the
// record it would carry holds a device password.
TEST_F(WindowLinkOtherUserTest, SenderSendsNothingToAListenerOfAnotherUser) {
    ASSERT_EQ(mkdir(Folder().toLocal8Bit().constData(), 0700), 0);
    const QByteArray path = SocketPath("Kestrin");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        // Bound as root in the private folder, listening as nobody: the
        // listening user is the one a connecting peer sees.
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            setgid(kNobody) != 0 || setuid(kNobody) != 0 || listen(fd, 4) != 0) {
            _exit(10);
        }
        const char one = 1;
        if (write(ready[1], &one, 1) != 1) {
            _exit(11);
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) != 1) {
            _exit(12);
        }
        const int peer = accept(fd, nullptr, nullptr);
        char buffer[512];
        const ssize_t n = recv(peer, buffer, sizeof(buffer), 0);
        _exit(n == 0 ? 0 : 13);  // 0: the sender closed without sending
    }
    close(ready[1]);
    char one = 0;
    ASSERT_EQ(read(ready[0], &one, 1), 1);
    close(ready[0]);
    EXPECT_EQ(platform::SendWindowCopyData("Kestrin", 0, 0, "secret", 5000).status,
              WindowLinkStatus::Refused);
    EXPECT_EQ(WaitChild(child), 0);
}

TEST_F(WindowLinkOtherUserTest, FolderOfAnotherUserIsRefusedByBothSides) {
    const QByteArray folder = Folder().toLocal8Bit();
    ASSERT_EQ(mkdir(folder.constData(), 0700), 0);
    ASSERT_EQ(chown(folder.constData(), kNobody, kNobody), 0);
    EXPECT_EQ(platform::CheckWindowLinkFolder(Folder()), WindowLinkFolderState::OtherOwner);
    WindowLinkListener listener([](const WindowFrame&) { return 0u; });
    EXPECT_EQ(listener.Listen("Kestrin"), WindowLinkListener::ListenStatus::Refused);
    EXPECT_EQ(platform::SendWindowCopyData("Kestrin", 0, 0, "x", 1000).status,
              WindowLinkStatus::Refused);
}

}  // namespace
