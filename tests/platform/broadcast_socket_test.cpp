/*
 * Sends real datagrams over the loopback address and checks what the receiving side is told about
 * them. A socket is first opened on port 0, which lets the system pick a free port, and LocalPort
 * then gives the number to send to or to open again. Open answers with an empty string on success
 * and an error text otherwise, hence the comparisons with QString(). Receive comes back empty at
 * once when nothing is queued, so a test that expects data polls it through WaitForDatagram.
 */
#include "platform/broadcast_socket.h"
#include "platform/async_socket.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using platform::BroadcastSocket;

// Datagrams over loopback arrive at once, but a busy machine may take a
// moment to hand them over; the wait ends as soon as one is there.
std::optional<BroadcastSocket::Received> WaitForDatagram(BroadcastSocket& socket, char* buffer,
                                                         std::size_t capacity) {
    // The steady clock keeps a change of the system time from shortening or stretching the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto got = socket.Receive(buffer, capacity)) {
            return got;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

TEST(BroadcastSocket, ReceivesWholeAndCutDatagramsWithTheirSenderAndRealLength) {
    BroadcastSocket receiver;
    ASSERT_EQ(receiver.Open(0), QString());
    ASSERT_TRUE(receiver.IsOpen());
    const std::uint16_t port = receiver.LocalPort();
    ASSERT_NE(port, 0);
    BroadcastSocket sender;
    ASSERT_EQ(sender.Open(0), QString());

    // This has to run before the first send, while the queue is known to be empty.
    char nothing[8] = {};
    EXPECT_FALSE(receiver.Receive(nothing, sizeof nothing)) << "nothing was waiting";

    // 224 bytes into room for 224 are not cut, 300 are. A capacity of 0 still yields the one-byte
    // datagram, with length 1 and marked as cut.
    const struct {
        int sent;
        std::size_t capacity;
        bool truncated;
    } cases[] = {{10, 224, false}, {224, 224, false}, {300, 224, true}, {1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        QByteArray data(c.sent, '\0');
        for (int i = 0; i < c.sent; ++i) {
            // The step 7 is odd, so the pattern repeats only after 256 bytes, and shifted or
            // swapped content shows up.
            data[i] = static_cast<char>(i * 7 + 1);
        }
        ASSERT_EQ(sender.SendTo(platform::kLoopbackAddress, port, data.constData(), c.sent),
                  c.sent);
        // The extra byte keeps the array non-empty for capacity 0; the socket is told c.capacity
        // only.
        QByteArray buffer(static_cast<int>(c.capacity) + 1, '\0');
        const auto got = WaitForDatagram(receiver, buffer.data(), c.capacity);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->length, static_cast<std::size_t>(c.sent));
        EXPECT_EQ(got->truncated, c.truncated);
        EXPECT_EQ(got->source, platform::kLoopbackAddress);
        // Of 300 bytes with room for 224 the first 224 are compared, and with capacity 0 two empty
        // arrays.
        const int stored = std::min(c.sent, static_cast<int>(c.capacity));
        EXPECT_EQ(buffer.left(stored), data.left(stored));
    }
}

TEST(BroadcastSocket, APortAlreadyBoundNamesTheStepThatFailedAndStaysClosed) {
    BroadcastSocket first;
    ASSERT_EQ(first.Open(0), QString());
    BroadcastSocket second;
    // The first socket still holds the port here, so the bind has to fail.
    const QString error = second.Open(first.LocalPort());
    EXPECT_TRUE(error.startsWith(QStringLiteral("bind to port %1 failed: ").arg(first.LocalPort())))
        << error.toStdString();
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.LocalPort(), 0);
    char buffer[4];
    EXPECT_FALSE(second.Receive(buffer, sizeof buffer));
    EXPECT_EQ(second.SendToAll(40001, "x", 1), -1);
}

TEST(BroadcastSocket, ClosingFreesThePortAndRefusesFurtherUse) {
    BroadcastSocket socket;
    ASSERT_EQ(socket.Open(0), QString());
    // Taken before Close, so that the same port can be asked for again below.
    const std::uint16_t port = socket.LocalPort();
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.SendTo(platform::kLoopbackAddress, port, "x", 1), -1);
    BroadcastSocket again;
    EXPECT_EQ(again.Open(port), QString());
    // On an open socket, null data with a length and a negative length are refused with the same
    // -1 that a closed socket gives.
    EXPECT_EQ(again.SendTo(platform::kLoopbackAddress, port, nullptr, 1), -1);
    EXPECT_EQ(again.SendTo(platform::kLoopbackAddress, port, "x", -1), -1);
}

}  // namespace
