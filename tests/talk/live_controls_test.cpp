// The main window's live device controls put together, offscreen: the PTZ
// panel's keys reach the selected tile's device, the close keys swap the
// panels back, and talk with a recorder runs from a WAV microphone through
// the window's notices, or turns itself off when the microphone fails.
#include "platform/audio/WavFileAudioSource.h"
#include "tests/ptz/device_calls_fake.h"
#include "uictrl/CSkinButton.h"
#include "viewer/ptz/CCameraMenuDlg.h"
#include "viewer/ptz/CPtzPanelDlg.h"
#include "viewer/talk/CLiveDeviceControls.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Stands in for the main window: notices posted to it go to the controls first, and those they
// don't handle take the normal QWidget path. The pointer is not owned and stays null until Make
// sets it.
class Window : public QWidget {
public:
    bool event(QEvent* e) override {
        if (platform::NoticeEvent* n = platform::AsNotice(e)) {
            if (controls != nullptr && controls->HandleNotice(*n)) {
                return true;
            }
        }
        return QWidget::event(e);
    }
    CLiveDeviceControls* controls = nullptr;
};

// Writes a mono 8-bit PCM WAV at 8000 Hz, with its header fields in little-endian order. The RIFF
// size is the data plus the 36 header bytes that follow that field, so 4196 data bytes give 4232.
// Sample i is the low byte of i * 13, which lets a test work out what any offset holds.
void WriteU8Wav(const std::string& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.put(static_cast<char>(v >> (8 * i)));
    };
    out.write("RIFF", 4);
    put(static_cast<std::uint32_t>(36 + bytes), 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(8000, 4);
    put(1, 2);
    put(8, 2);
    out.write("data", 4);
    put(static_cast<std::uint32_t>(bytes), 4);
    for (std::size_t i = 0; i < bytes; ++i)
        out.put(static_cast<char>(i * 13));
}

class LiveControlsTest : public testing::Test {
protected:
    // The hooks capture the fixture and read its members when called, so a test can change state
    // after Make and the same controls see the new tab.
    void SetUp() override {
        SetUpServer(dvr, "dvr", "8002");
        hooks.selectedTile = [this]() -> std::optional<SteeringTarget> {
            return SteeringTarget{&dvr, 3};
        };
        hooks.currentTab = [this] { return CTalkSwitch::CurrentTab{&dvr, state}; };
        hooks.channelAction = [this](int a, int f) {
            actions.push_back(std::to_string(a) + "/" + std::to_string(f));
        };
        hooks.logEvent = [this](const QString& line) { log.push_back(line); };
    }
    // The microphone file need not exist; a test that wants the capture to fail passes a path it
    // never wrote. The window and the recorder of calls are fixture members, so they outlive the
    // controls a test holds locally.
    std::unique_ptr<CLiveDeviceControls> Make(const std::string& micPath) {
        auto c = std::make_unique<CLiveDeviceControls>(
            &window, &window, &window, nullptr, hooks, &calls,
            std::make_unique<platform::NullMixer>(),
            std::make_unique<CSoundCapture>(
                std::make_unique<platform::WavFileAudioSource>(micPath)));
        c->InitMixer({});
        c->CreateCapture();
        window.controls = c.get();
        return c;
    }

    QTemporaryDir dir;
    CInfoServer dvr;
    int state = 1;
    RecordingDeviceCalls calls;
    CLiveDeviceControls::Hooks hooks;
    std::vector<std::string> actions;
    std::vector<QString> log;
    Window window;
};

TEST_F(LiveControlsTest, PanelsSteerTheSelectedTileAndSwapBack) {
    auto controls = Make(dir.filePath("none.wav").toStdString());
    CPtzPanelDlg* ptz = controls->PtzPanel();
    ptz->show();
    // Pressed and never released, so the move is still held when StopHeldMove is called.
    QTest::mousePress(ptz->Key(1651), Qt::LeftButton, {}, QPoint(4, 4));
    controls->StopHeldMove();  // a tab change while the key is held
    QTest::mouseClick(ptz->Key(1671), Qt::LeftButton, {}, QPoint(4, 4));
    controls->CameraMenu()->show();
    QTest::mouseClick(controls->CameraMenu()->Key(2601), Qt::LeftButton, {}, QPoint(4, 4));
    controls->CloseDeviceMenu();
    // The whole list is compared in order, so an extra or missing stop command fails the test as
    // surely as a wrong one.
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"dvr PTZ 0300020008001b0000fdff3f",
                                                     "dvr PTZ 030001000000000000fdff3f",
                                                     "dvr OSD 2 9 0", "dvr OSD 2 9 0"}));
    EXPECT_EQ(actions, (std::vector<std::string>{"4/0", "5/0"}));
    EXPECT_EQ(controls->Volumes().SpeakerRange(), 100);
}

TEST_F(LiveControlsTest, TalkWithARecorderFromAWavMicrophone) {
    const std::string mic = dir.filePath("mic.wav").toStdString();
    // 4196 bytes are four blocks of 1024 and a tail of 100, and the tail must not show up as a
    // fifth block.
    WriteU8Wav(mic, 4096 + 100);
    auto controls = Make(mic);
    ASSERT_TRUE(controls->OnTalk());
    QElapsedTimer t;
    t.start();
    // Captured blocks arrive as notices, so the event loop has to run for any to be sent; the 3
    // second limit keeps a silent microphone from hanging the test.
    while (calls.audio.size() < 4 && t.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    controls->TalkOff();
    ASSERT_EQ(calls.audio.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        // The bytes reach the device as they stand in the file. Since 1024 * 13 = 13312 is a
        // multiple of 256, the expected first byte is 0 in all four blocks.
        EXPECT_EQ(calls.audio[k].bytes[0], static_cast<std::uint8_t>(k * 1024 * 13));
    }
    EXPECT_EQ(calls.lines.front(), "dvr AUDIO_CMD 1");
    EXPECT_EQ(calls.lines.back(), "dvr AUDIO_CMD 2");
    EXPECT_TRUE(log.empty());
}

TEST_F(LiveControlsTest, AMicrophoneThatFailsTurnsTalkBackOff) {
    auto controls = Make(dir.filePath("none.wav").toStdString());
    EXPECT_FALSE(controls->OnTalk());
    EXPECT_FALSE(controls->Talk().IsTalking());
    // The device is told to start before the microphone is opened, so the failure has to send the
    // stop command as well.
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"dvr AUDIO_CMD 1", "dvr AUDIO_CMD 2"}));
    EXPECT_EQ(log.size(), 1u);
    state = 11;  // a gateway tab never talks
    EXPECT_FALSE(controls->OnTalk());
    // Still the two lines from the first attempt: the refusal comes before any command is sent.
    EXPECT_EQ(calls.lines.size(), 2u);
}

}  // namespace
