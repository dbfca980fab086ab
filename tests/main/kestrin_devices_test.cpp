// The viewer steering and talking to the device simulator on loopback: a
// PTZ key held on a network camera's tile sends one move and, let go, its
// stop; the camera menu works a recorder's on-screen menu; talk takes the
// microphone file (KX_AUDIO_IN) to the device as ADPCM packets (a camera)
// or raw pieces (a recorder); the selected tile's audio is played into the
// speaker file (KX_AUDIO_OUT) as ffmpeg decodes the device's packets.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>

#include "common/audio/audio_block.h"
#include "common/audio/talk_packet.h"
#include "common/db/CDaoDatabase.h"
#include "common/dialogs/CLoginDlg.h"
#include "common/dialogs/CNoticeDlg.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "main/DevsimProcess.h"
#include "main/viewer_steps.h"
#include "tests/audio/tool_runner.h"
#include "uictrl/CSkinButton.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/ptz/CPtzPanelDlg.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/talk/CLiveDeviceControls.h"

namespace {

// Size of one talk packet as the device dumps it. The audio block decoded by DecodeAudioBlock
// starts at byte 56; the IMA block given to ffmpeg starts at byte 60 and fills the rest: 60 + 2052
// = 2112.
constexpr std::size_t kPacket = 2112;

using kxtest::WaitFor;
using kxtest::WhenModal;

// Writes a mono 8000 Hz PCM WAV with the plain 44-byte header. The data must already be in file
// form: unsigned bytes for 8 bits, low byte first for 16.
void WriteWav(const QString& path, int bits, const std::vector<std::uint8_t>& data) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    // Writes the low n bytes of v, lowest first, as RIFF wants them whatever the byte order of the
    // host: put(8000, 4) gives 40 1F 00 00.
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.put(static_cast<char>(v >> (8 * i)));
    };
    const auto bytes = static_cast<std::uint32_t>(data.size());
    // Bytes per sample, which in mono is also the block align: 16 bits give 2 and a byte rate of
    // 16000, 8 bits give 1 and 8000.
    const std::uint32_t align = static_cast<std::uint32_t>(bits / 8);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8
    // of the data chunk's header make 36, then the samples.
    put(36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(8000 * align, 4);
    put(align, 2);
    put(static_cast<std::uint32_t>(bits), 2);
    out.write("data", 4);
    put(bytes, 4);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(bytes));
}

// 440 Hz at -6 dBFS.
std::vector<std::int16_t> Tone(std::size_t samples) {
    std::vector<std::int16_t> pcm(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        // 16384 is half of full scale, hence the -6 dB. One period is 8000 / 440, about 18.2
        // samples, so the wave does not repeat on a whole sample count.
        pcm[i] = static_cast<std::int16_t>(
            16384 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 8000.0));
    }
    return pcm;
}

std::vector<std::uint8_t> S16Bytes(const std::vector<std::int16_t>& pcm) {
    std::vector<std::uint8_t> out;
    for (std::int16_t s : pcm) {
        // The cast to unsigned comes first so that the shift below works on the plain bit pattern:
        // -2 is 0xFFFE and goes out as FE FF.
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) & 0xFF));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return out;
}

// ffmpeg's adpcm_ima_wav decoding of mono talk packets, without the sample
// it puts first in each block (the header's predictor).
std::vector<std::int16_t> FfmpegDecode(const audiotest::ScratchDir& dir,
                                       const std::vector<std::uint8_t>& packets) {
    std::vector<std::uint8_t> blocks;
    // Strips the first 60 bytes of each packet and joins the IMA blocks, so ffmpeg sees one
    // ordinary WAV. A cut-off packet at the end is left out.
    for (std::size_t at = 0; at + kPacket <= packets.size(); at += kPacket) {
        blocks.insert(blocks.end(), packets.begin() + static_cast<std::ptrdiff_t>(at + 60),
                      packets.begin() + static_cast<std::ptrdiff_t>(at + kPacket));
    }
    // Each block has 2052 bytes: a 4-byte header and 2048 bytes of two samples each. With the
    // header's predictor that makes 1 + 4096 = 4097 samples.
    audiotest::WriteBytes(dir.Path("packets.wav"),
                          audiotest::MakeImaWav(1, 8000, 2052, 4097, blocks));
    const std::string cmd = "ffmpeg -nostdin -v error -y -c:a adpcm_ima_wav -i " +
                            dir.Path("packets.wav").string() + " -f s16le -c:a pcm_s16le " +
                            dir.Path("packets.raw").string();
    // A failed run gives an empty result. The callers compare its size with a count above zero, so
    // the failure shows there and can't pass as a match.
    if (audiotest::RunTool(cmd) != 0) {
        return {};
    }
    const std::vector<std::int16_t> raw = audiotest::ReadS16(dir.Path("packets.raw"));
    std::vector<std::int16_t> out;
    // Skips sample 0 of each 4097 and keeps the next 4096, so that block k of the result starts at
    // k * 4096, in step with the project's own decoder.
    for (std::size_t at = 0; at + 4097 <= raw.size(); at += 4097) {
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at + 1),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + 4097));
    }
    return out;
}

// Reads the file as it stands now. One that can't be opened counts as empty, which lets the tests
// poll for a dump or speaker file that may not exist yet.
std::vector<std::uint8_t> ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray b = f.readAll();
    return {b.begin(), b.end()};
}

class KestrinDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CTrayLock::SetTrayAllowed(false);
        // The close is queued rather than called from inside the observer, so it runs from the
        // event loop. With the notice as context, the call is dropped if the notice is destroyed
        // first.
        CNoticeDlg::SetObserver([](CNoticeDlg& n) { QTimer::singleShot(0, &n, &QWidget::close); });
        // Both audio paths are set before ConnectAndSelect creates the viewer. Each test that
        // talks writes mic.wav itself.
        qputenv("KX_AUDIO_IN", dir.filePath(QStringLiteral("mic.wav")).toUtf8());
        qputenv("KX_AUDIO_OUT", dir.filePath(QStringLiteral("speaker.wav")).toUtf8());
        trace = dir.filePath(QStringLiteral("trace.txt"));
        dump = dir.filePath(QStringLiteral("talk.bin"));
    }
    // Also runs after a skipped test, when neither viewer nor simulator was started. The viewer
    // goes first, while the notice observer is still in place and the simulator still answers.
    void TearDown() override {
        dlg.reset();
        CNoticeDlg::SetObserver({});
        qunsetenv("KX_AUDIO_IN");
        qunsetenv("KX_AUDIO_OUT");
        devsim.Stop();
    }

    // The simulator on a free range of loopback ports below the ephemeral
    // range; a range another test holds is tried again.
    void StartDevsim(const QString& model, int channels, const QStringList& extra) {
        ASSERT_TRUE(
            devsim.Start(QStringList{QStringLiteral("--channels"), QString::number(channels),
                                     QStringLiteral("--model"), model, QStringLiteral("--rate"),
                                     QStringLiteral("10"), QStringLiteral("--trace"), trace,
                                     QStringLiteral("--talk-dump"), dump} +
                             extra,
                         11))
            << "devsim found no free port range";
    }

    // Adds the device, starts the viewer, logs in, connects the device on
    // tab 1 and selects its first tile.
    void ConnectAndSelect() {
        // The device has to be in the database under this directory before the viewer is started
        // on the same directory, as the double-click below looks for DEVSIM in its list.
        const QString dbPath = CDaoDatabase::DefaultPath(dir.path() + QLatin1Char('/'));
        QString error;
        ASSERT_TRUE(devsim.AddToDatabase(dbPath, &error)) << error.toStdString();
        ASSERT_TRUE(kxtest::ShowViewerLoggedIn(&dlg, dir.path()));
        ASSERT_TRUE(kxtest::DoubleClickServer(*dlg, QStringLiteral("DEVSIM")));
        CServerSession* s = dlg->Connections()->Session(0);
        // Two waits follow each other: the session must be live and established, then the tile
        // must have had a frame. A click before that would select a tile with nothing running
        // behind it.
        ASSERT_TRUE(WaitFor(
            [s] { return s->m_byState.load() == CServerSession::kLive && s->m_bEstablished == 1; },
            60000));
        tile = dlg->findChild<CKVXLiveWnd*>(QStringLiteral("live_0_0"));
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(WaitFor([this] { return tile->m_tLastFrame.load() != 0; }, 30000));
        // A click on the tile selects it.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_TRUE(WaitFor([this] { return dlg->Layout().SelectedPlace() == 0; }, 30000));
    }

    // Trace lines of exactly one control kind. The search by text alone would also take a longer
    // kind that begins the same way, so the kind must stand at the start and be followed by a
    // space.
    QStringList TraceLines(const QString& kind) const {
        QStringList lines;
        for (const QString& line : kxtest::TraceLines(trace, QStringLiteral("ctl ") + kind)) {
            if (line.startsWith(QStringLiteral("ctl ") + kind + QLatin1Char(' '))) {
                lines << line;
            }
        }
        return lines;
    }

    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 4)); }

    // Declared first and so destroyed last: the directory outlives the viewer and the simulator
    // that hold files in it.
    QTemporaryDir dir;
    QString trace;
    QString dump;
    kxtest::DevsimProcess devsim;
    std::unique_ptr<CViewerDlg> dlg;
    // Owned by the viewer window; it dangles once dlg is reset.
    CKVXLiveWnd* tile = nullptr;
};

TEST_F(KestrinDevicesTest, ACameraMovesWhileTheKeyIsHeldAndTakesTheTalkOfTheMicrophone) {
    // Checked before anything is started, since the comparison further down needs ffmpeg as the
    // second decoder.
    if (audiotest::RunTool("ffmpeg -version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    // Three full packets of 4096 samples and a part of a fourth, 14288 samples or about 1.8 s:
    // more than the two packets the test waits for.
    const std::vector<std::int16_t> input = Tone(3 * 4096 + 2000);
    WriteWav(dir.filePath(QStringLiteral("mic.wav")), 16, S16Bytes(input));
    StartDevsim(QStringLiteral("4001"), 1, {});
    ConnectAndSelect();
    // A failed ASSERT in StartDevsim or ConnectAndSelect leaves just that helper, so the test has
    // to stop itself here before it uses the viewer or the tile.
    if (HasFatalFailure()) {
        return;
    }

    // Channel action 4 swaps the PTZ panel in; "up" at the first speed 3.
    dlg->DevicePanelAction(4, 1);
    auto* ptz = dlg->findChild<QWidget*>(QStringLiteral("dlg_134"));
    ASSERT_NE(ptz, nullptr);
    ASSERT_TRUE(ptz->isVisible());
    EXPECT_EQ(ptz->window(), dlg.get()) << "the panel sits in the main window";
    QWidget* up = ptz->findChild<QWidget*>(QStringLiteral("ctl_1651"));
    QTest::mousePress(up, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(WaitFor([this] { return TraceLines(QStringLiteral("PTZ")).size() == 1; }, 30000));
    QTest::qWait(300);  // held: nothing more goes out
    EXPECT_EQ(TraceLines(QStringLiteral("PTZ")).size(), 1);
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(5, 5));
    // The release must add exactly one line. The trace is written by another process, so the count
    // is waited for and not read at once.
    ASSERT_TRUE(WaitFor([this] { return TraceLines(QStringLiteral("PTZ")).size() == 2; }, 30000));
    const QStringList ptzLines = TraceLines(QStringLiteral("PTZ"));
    EXPECT_TRUE(ptzLines[0].contains(QStringLiteral(" ch=1 block=0100020008001b0000fdff3f ")))
        << ptzLines[0].toStdString();
    EXPECT_TRUE(ptzLines[1].contains(QStringLiteral(" block=010001000000000000fdff3f ")))
        << ptzLines[1].toStdString();
    // The close key swaps the channel panel back.
    Click(ptz->findChild<QWidget*>(QStringLiteral("ctl_1671")));
    EXPECT_FALSE(ptz->isVisible());
    EXPECT_TRUE(dlg->findChild<QWidget*>(QStringLiteral("panel_channel"))->isVisible());

    // Held again past the lock, then another tab is chosen with the key
    // still down: the camera gets its stop all the same.
    QTest::qWait(CPtzPanelDlg::kLockMs + 100);
    dlg->DevicePanelAction(4, 1);
    ASSERT_TRUE(ptz->isVisible());
    QTest::mousePress(up, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(WaitFor([this] { return TraceLines(QStringLiteral("PTZ")).size() == 3; }, 30000));
    // The mouse button is still down on the "up" key here; the change of tab alone has to bring
    // the fourth line, with the same block as the stop after a normal release.
    Click(dlg->findChild<QWidget*>(QStringLiteral("ctl_1362")));
    ASSERT_TRUE(WaitFor([this] { return TraceLines(QStringLiteral("PTZ")).size() == 4; }, 30000));
    EXPECT_TRUE(TraceLines(QStringLiteral("PTZ"))[3].contains(
        QStringLiteral(" block=010001000000000000fdff3f ")));
    EXPECT_FALSE(ptz->isVisible());
    // The late release reaches a panel that is already hidden and has sent its stop. After going
    // back to tab 1, which the talk below needs, the count must still be 4.
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(5, 5));
    Click(dlg->findChild<QWidget*>(QStringLiteral("ctl_1361")));
    QTest::qWait(200);
    EXPECT_EQ(TraceLines(QStringLiteral("PTZ")).size(), 4);

    // Talk: two packets of the microphone, then off.
    auto* talk = dlg->findChild<QWidget*>(QStringLiteral("ctl_1198"));
    Click(talk);
    ASSERT_TRUE(dlg->LiveDevices()->IsTalking());
    ASSERT_TRUE(WaitFor([this] { return ReadAll(dump).size() >= 2 * kPacket; }, 30000));
    Click(talk);
    EXPECT_FALSE(dlg->LiveDevices()->IsTalking());
    // Waiting for the "off" command in the trace before the dump is read gives the packets sent
    // ahead of it time to arrive.
    ASSERT_TRUE(
        WaitFor([this] { return TraceLines(QStringLiteral("AUDIO_CMD")).size() == 2; }, 30000));
    const QStringList cmds = TraceLines(QStringLiteral("AUDIO_CMD"));
    EXPECT_TRUE(cmds[0].contains(QStringLiteral("talk=on")));
    EXPECT_TRUE(cmds[1].contains(QStringLiteral("talk=off")));

    std::vector<std::uint8_t> packets = ReadAll(dump);
    ASSERT_EQ(packets.size() % kPacket, 0u);
    std::vector<std::int16_t> ours;
    for (std::size_t at = 0; at < packets.size(); at += kPacket) {
        std::vector<std::int16_t> out(kAudioBlockMaxSamples);
        // This decoder takes the block from byte 56, four bytes earlier than the part ffmpeg gets.
        // Each packet must yield a full block, or the two results would drift apart.
        ASSERT_EQ(DecodeAudioBlock(std::span(packets).subspan(at + 56, kPacket - 56), 1, out),
                  out.size());
        ours.insert(ours.end(), out.begin(), out.end());
    }
    audiotest::ScratchDir scratch;
    const std::vector<std::int16_t> theirs = FfmpegDecode(scratch, packets);
    ASSERT_EQ(theirs.size(), ours.size());
    // Differences are counted and checked once, so that a broken decoder gives one failure and not
    // thousands. The two decoders must agree on each sample.
    std::size_t differ = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        differ += ours[i] != theirs[i] ? 1 : 0;
    }
    EXPECT_EQ(differ, 0u);
    // The coder runs one sample behind; the best of the first lags counts.
    double best = -100;
    // Compares ours[i + lag] with input[i]. The shift matters: at 440 Hz a delay of one sample
    // turns the phase by 0.35 rad, which alone would hold the ratio near 9 dB, far under the 25
    // asked for.
    for (std::size_t lag = 0; lag <= 2; ++lag) {
        double signal = 0;
        double noise = 0;
        for (std::size_t i = 0; i + lag < ours.size() && i < input.size(); ++i) {
            const double d = static_cast<double>(ours[i + lag]) - input[i];
            signal += static_cast<double>(input[i]) * input[i];
            noise += d * d;
        }
        // A perfect match has no noise to divide by and counts as 200 dB. The limit of 25 dB means
        // noise energy of at most about 1/316 of the signal's.
        best = std::max(best, noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise));
    }
    EXPECT_GE(best, 25.0);
    std::cout << "[ figures ] Kestrin talk to a camera: " << packets.size() / kPacket
              << " packets, ffmpeg differs on " << differ << " of " << ours.size()
              << " samples, SNR " << best << " dB\n";
}

TEST_F(KestrinDevicesTest, ARecordersMenuAndTalkGoThroughItsOnScreenMenuAndRawPieces) {
    std::vector<std::uint8_t> input(3 * 4096 + 700);
    for (std::size_t i = 0; i < input.size(); ++i) {
        // A square wave between 28 and 228 with a ramp of 0 to 6 on top, so values stay within
        // 28..234. Together they repeat after 280 bytes, and no shift by fewer than 35 pieces of
        // 1024 fits that, so a lost, doubled or swapped piece shows in the comparison.
        input[i] = static_cast<std::uint8_t>(128 + 100 * ((i / 20) % 2 ? 1 : -1) + i % 7);
    }
    WriteWav(dir.filePath(QStringLiteral("mic.wav")), 8, input);
    StartDevsim(QStringLiteral("8002"), 4, {});
    ConnectAndSelect();
    if (HasFatalFailure()) {
        return;
    }

    // Channel action 5 opens the device's menu with the panel; up; close.
    dlg->DevicePanelAction(5, 1);
    auto* menu = dlg->findChild<QWidget*>(QStringLiteral("dlg_395"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->window(), dlg.get());
    Click(menu->findChild<QWidget*>(QStringLiteral("ctl_2602")));
    Click(menu->findChild<QWidget*>(QStringLiteral("ctl_2601")));
    EXPECT_FALSE(menu->isVisible());
    // Three lines for two clicks: opening the panel sends the first by itself, then come the "up"
    // key and the close key, in that order.
    ASSERT_TRUE(
        WaitFor([this] { return TraceLines(QStringLiteral("OSD_CTRL")).size() == 3; }, 30000));
    const QStringList osd = TraceLines(QStringLiteral("OSD_CTRL"));
    const char* keys[] = {" index=0 keys=0600 ", " index=0 keys=0c06 ", " index=0 keys=0900 "};
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(osd[k].contains(QLatin1String(keys[k]))) << osd[k].toStdString();
    }

    // Talk: two chunks of the microphone in 1024-byte pieces, then off.
    auto* talk = dlg->findChild<QWidget*>(QStringLiteral("ctl_1198"));
    Click(talk);
    ASSERT_TRUE(dlg->LiveDevices()->IsTalking());
    // When each piece reaches the device: the dump grows as they come.
    std::vector<std::pair<qint64, qint64>> arrivals;  // (bytes, ms)
    QElapsedTimer clock;
    clock.start();
    // Polled by hand because the time of each growth is needed. Events are handled for about 1 ms
    // a turn, which keeps the viewer sending while the size is sampled finely enough for gaps of
    // 10 ms.
    while (clock.elapsed() < 60000 && (arrivals.empty() || arrivals.back().first < 2 * 4096)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const qint64 size = QFileInfo(dump).size();
        // Notes changes of size alone: readings of 1024, 1024 and 2048 give two entries. Pieces
        // that land between two readings become one larger step.
        if (size > 0 && (arrivals.empty() || size != arrivals.back().first)) {
            arrivals.emplace_back(size, clock.elapsed());
        }
    }
    Click(talk);
    ASSERT_FALSE(arrivals.empty());
    ASSERT_GE(arrivals.back().first, 2 * 4096);
    // Lets pieces still on their way reach the dump before it is read as the final result.
    QTest::qWait(300);
    // Within a chunk the pieces come paced (10 ms apart as sent; a loaded
    // machine may bunch one or two on the way, so the middle gap counts).
    std::vector<qint64> gaps;
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        // Takes steps of one piece inside a chunk. 1024 to 2048 counts; 4096 to 5120 does not, as
        // 5120 % 4096 is 1024 and the step holds the wait between chunks; 2048 to 4096 does not,
        // being two pieces at once.
        const bool sameChunk =
            arrivals[i].first % 4096 != 1024 && arrivals[i].first - arrivals[i - 1].first == 1024;
        if (sameChunk) {
            gaps.push_back(arrivals[i].second - arrivals[i - 1].second);
        }
    }
    ASSERT_FALSE(gaps.empty());
    std::sort(gaps.begin(), gaps.end());
    EXPECT_GE(gaps[gaps.size() / 2], 8);
    // A chunk is 512 ms of sound: the second begins about 512 ms after the
    // first.
    qint64 firstChunk = -1;
    qint64 secondChunk = -1;
    for (const auto& [bytes, ms] : arrivals) {
        // Each keeps the time of the first reading that reaches its mark: 1024 bytes for the first
        // chunk, 5120 for the second. Both are set by now, since the dump was seen to reach 8192.
        firstChunk = firstChunk < 0 && bytes >= 1024 ? ms : firstChunk;
        secondChunk = secondChunk < 0 && bytes >= 4096 + 1024 ? ms : secondChunk;
    }
    // Well under 512, as a first piece that arrives late shortens the measured distance.
    EXPECT_GE(secondChunk - firstChunk, 400);
    // The trace line of a piece is written as it is taken: wait for the last.
    const std::vector<std::uint8_t> sent = ReadAll(dump);
    // The result is left unchecked on purpose of the checks below: on a timeout the comparison of
    // piece count and dump size fails and prints both numbers.
    WaitFor(
        [&] {
            return static_cast<std::size_t>(TraceLines(QStringLiteral("AUDIO_IN")).size()) >=
                   sent.size() / 1024;
        },
        30000);
    const QStringList pieces = TraceLines(QStringLiteral("AUDIO_IN"));
    // Whole chunks even though talk was switched off by hand. The microphone's last 700 bytes make
    // no chunk, so 12288 bytes is the most that can match.
    EXPECT_EQ(sent.size() % 4096, 0u);
    EXPECT_EQ(static_cast<std::size_t>(pieces.size()), sent.size() / 1024);
    for (const QString& line : pieces) {
        EXPECT_TRUE(line.contains(QStringLiteral(" length=1024 "))) << line.toStdString();
    }
    // Must stop the test when it fails: std::equal below is given no end for the input and would
    // read past it.
    ASSERT_LE(sent.size(), input.size());
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), input.begin()));
    std::cout << "[ figures ] Kestrin talk to a recorder: " << pieces.size()
              << " pieces of 1024 bytes, equal to the microphone's first " << sent.size()
              << " bytes; gaps within a chunk at the device " << gaps.front() << ".." << gaps.back()
              << " ms (middle " << gaps[gaps.size() / 2] << "), second chunk "
              << secondChunk - firstChunk << " ms after the first\n";
}

TEST_F(KestrinDevicesTest, TheSelectedTilesAudioPlaysAsFfmpegDecodesTheDevicesPackets) {
    if (audiotest::RunTool("ffmpeg -version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    // Three packets of a tone, coded as a camera codes its talk.
    const std::vector<std::int16_t> tone = Tone(3 * kTalkSamples);
    // One coder runs through the three packets in order, carrying its state from each to the next.
    TalkCoder coder;
    std::vector<std::uint8_t> packets(3 * kPacket);
    for (std::size_t k = 0; k < 3; ++k) {
        const ADPCM_PES_PACKET p =
            EncodeTalkPacket(std::span<const std::int16_t, kTalkSamples>(
                                 tone.data() + k * kTalkSamples, kTalkSamples),
                             coder);
        WriteTalkPacket(p, std::span<std::uint8_t, kTalkPacketBytes>(packets.data() + k * kPacket,
                                                                     kTalkPacketBytes));
    }
    const QString file = dir.filePath(QStringLiteral("device-audio.bin"));
    {
        // The inner scope closes the file, so its bytes are written out before the simulator is
        // given the path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(packets.data()), static_cast<qint64>(packets.size()));
    }
    audiotest::ScratchDir scratch;
    const std::vector<std::int16_t> expected = FfmpegDecode(scratch, packets);
    ASSERT_EQ(expected.size(), 3 * kTalkSamples);

    StartDevsim(QStringLiteral("4001"), 1, {QStringLiteral("--audio-packets"), file});
    ConnectAndSelect();
    if (HasFatalFailure()) {
        return;
    }
    const QString speaker = dir.filePath(QStringLiteral("speaker.wav"));
    // Four blocks of 4096 samples (8192 bytes) after the 44-byte header.
    ASSERT_TRUE(WaitFor([&] { return ReadAll(speaker).size() >= 44 + 4 * 8192; }, 30000));
    dlg.reset();  // closes the speaker file
    // Read again after the viewer is gone: more blocks may have been written since the wait ended.
    const std::vector<std::uint8_t> wav = ReadAll(speaker);
    ASSERT_GE(wav.size(), 44u + 4 * 8192);
    std::vector<std::int16_t> played((wav.size() - 44) / 2);
    for (std::size_t i = 0; i < played.size(); ++i) {
        // Puts the little-endian pair together and lets the cast restore the sign: FE FF becomes
        // 0xFFFE, which is -2.
        played[i] = static_cast<std::int16_t>(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8));
    }
    ASSERT_EQ(played.size() % kTalkSamples, 0u);
    // The first block heard is whichever packet came after the selection;
    // from there the packets follow in order, round the file.
    const std::size_t blocks = played.size() / kTalkSamples;
    // 3 stands for "not found", one past the last packet number.
    std::size_t first = 3;
    for (std::size_t k = 0; k < 3; ++k) {
        if (std::equal(played.begin(), played.begin() + kTalkSamples,
                       expected.begin() + static_cast<std::ptrdiff_t>(k * kTalkSamples))) {
            first = k;
        }
    }
    ASSERT_LT(first, 3u) << "the first block played is none of the device's packets";
    std::size_t equal = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        // With first = 2 the expected packets run 2, 0, 1, 2 and so on. A dropped or repeated
        // block puts the following ones out of step, so the count falls short of the total.
        const std::size_t k = (first + b) % 3;
        equal += std::equal(played.begin() + static_cast<std::ptrdiff_t>(b * kTalkSamples),
                            played.begin() + static_cast<std::ptrdiff_t>((b + 1) * kTalkSamples),
                            expected.begin() + static_cast<std::ptrdiff_t>(k * kTalkSamples))
                     ? 1
                     : 0;
    }
    EXPECT_EQ(equal, blocks);
    std::cout << "[ figures ] Kestrin listen: " << blocks
              << " blocks played, each equal to ffmpeg's decoding of the device's packet\n";
}

}  // namespace
