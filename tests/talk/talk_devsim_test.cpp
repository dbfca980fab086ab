// Talk over the wire: what the talk sender hands to Servoc reaches devsim,
// which keeps every payload in its talk dump byte for byte, for a camera's
// ADPCM packets and a recorder's raw pieces alike.
#include "livewnd/devsim_process.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "tests/servoc/ServocHarness.h"
#include "viewer/ptz/CServocDeviceCalls.h"
#include "viewer/talk/CTalkSender.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using servoctest::ServocHarness;
using streamtest::DevsimProcess;

// Sends talk data over a real connection and compares what the simulated device stored with what
// the sender was given. For each model the test starts a device, logs in, passes two packets or
// two chunks to CTalkSender, then polls the dump until it is long enough. ReadAll serves that
// poll: a file that does not exist yet reads as empty, so the wait simply goes on.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TalkDevsim, TheDeviceGetsEveryTalkPayloadAsSent) {
    // mkdtemp writes the final name over the Xs, so this must be a writable array.
    char dir[] = "/tmp/talk-devsim-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string dump = std::string(dir) + "/talk.bin";
    for (const char* model : {"4001", "8002"}) {
        SCOPED_TRACE(model);
        // A dump left by the first model could end the wait for the second too early.
        std::remove(dump.c_str());
        DevsimProcess device;
        ASSERT_TRUE(
            device.Start({"--account", "admin:s3cret:1", "--model", model, "--talk-dump", dump}));
        CInfoServer server;
        server.m_strIP = QStringLiteral("127.0.0.1");
        server.m_nPort = device.BasePort();
        server.m_strLoginID = QStringLiteral("admin");
        server.m_strLoginPW = QStringLiteral("s3cret");
        server.m_byConnectMode = 1;
        ServocHarness harness(&server);
        ASSERT_TRUE(server.ServerConnect(&harness, 1, 0));
        ASSERT_TRUE(harness.WaitFor(WM_SERVER_LOGIN_OK));
        ASSERT_EQ(server.m_strModel, QString::fromLatin1(model));

        CServocDeviceCalls calls;
        CTalkSender sender(calls, [&] { return &server; });
        std::vector<std::uint8_t> sent;
        const bool camera = server.String2Model() < 0x8000;
        for (int k = 0; k < 2; ++k) {
            if (camera) {
                std::vector<std::uint8_t> packet(2112);
                for (std::size_t i = 0; i < packet.size(); ++i) {
                    // k makes the two packets differ in every byte, so a repeated or swapped one
                    // shows.
                    packet[i] = static_cast<std::uint8_t>(i * 5 + k);
                }
                sender.OnTalkPacket(packet);
                sent.insert(sent.end(), packet.begin(), packet.end());
            } else {
                std::vector<std::uint8_t> chunk(4096);
                for (std::size_t i = 0; i < chunk.size(); ++i) {
                    chunk[i] = static_cast<std::uint8_t>(i * 3 + k);
                }
                sent.insert(sent.end(), chunk.begin(), chunk.end());
                // The second chunk comes in while pieces of the first are still due, since this
                // loop processes no events; the dump shows that their order holds.
                sender.OnCaptureChunk(chunk);
            }
        }
        // >= also ends the wait on surplus bytes, which the comparison then catches.
        ASSERT_TRUE(servoctest::Spin(30000, [&] { return ReadAll(dump).size() >= sent.size(); }));
        EXPECT_EQ(ReadAll(dump), sent);
        const std::string kind = camera ? "length=2112" : "length=1024";
        int lines = 0;
        for (const auto& line : device.TraceLines()) {
            lines += line.rfind("ctl AUDIO_IN ", 0) == 0 && line.find(kind) != std::string::npos;
        }
        // A packet goes out whole, 2 in all; a 4096-byte chunk goes as four pieces of 1024, 8 in
        // all.
        EXPECT_EQ(lines, camera ? 2 : 8);
        server.ServerClose();
    }
    std::remove(dump.c_str());
    ::rmdir(dir);
}

}  // namespace
