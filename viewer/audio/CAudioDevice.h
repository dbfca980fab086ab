// The viewer's audio device: turns the microphone into talk packets sent to
// a notify window, and plays the audio blocks of the selected live tile.
//
// With no audio device (a headless machine) Open reports the condition on
// stderr and in ErrorText(); capture then fails to start and blocks are not
// heard, and nothing waits or crashes.
#pragma once

#include "common/audio/talk_packet.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/AudioSource.h"
#include "platform/notice.h"

#include <QPointer>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

// One notice per talk packet. wParam: the 2112-byte packet, valid only while
// the notice is handled; lParam: 2112. Capture on the window's own thread
// (the Qt back end) sends it synchronously; a capture thread posts it with
// the packet as the notice's block instead, because a synchronous hand-over
// would wait on a window thread that may itself be stopping the capture.
constexpr unsigned WM_TALK_PACKET = platform::WM_USER + 2011;

// The heap block that carries a talk packet posted from a capture thread.
using TalkPacketBytes = std::array<std::uint8_t, kTalkPacketBytes>;
using TalkPacketBlock = platform::NoticeValue<TalkPacketBytes>;

class CAudioDevice {
public:
    using TickSource = std::function<std::uint32_t()>;

    static constexpr int kCaptureAlreadyOn = 1;
    static constexpr int kOutputBuffers = 4;

    // Qt Multimedia output and input of the default devices.
    CAudioDevice();
    // For tests and other back ends; a null tick source reads the monotonic
    // millisecond clock.
    CAudioDevice(std::unique_ptr<platform::AudioSink> sink,
                 std::unique_ptr<platform::AudioSource> source, TickSource tick = {});
    virtual ~CAudioDevice();

    CAudioDevice(const CAudioDevice&) = delete;
    CAudioDevice& operator=(const CAudioDevice&) = delete;

    // Call on the window's thread; the window must outlive the device or be
    // replaced (or cleared) first.
    void SetNotifyWindow(QObject* window);

    // Opens output and input; returns the input's status (0 = success).
    int Open(int channels, int sampleRate, int codeBytes);

    // 0 on success, kCaptureAlreadyOn, or the failing platform::AudioStatus.
    int StartCapture();
    void StopCapture();
    bool IsCapturing() const { return m_captureOn.load(); }

    // Plays one audio block: the bytes of a talk packet from state A on (the
    // L bytes behind an AudioBlock's 16-bit length). Returns false when the
    // block was not queued: output closed, block too short, or all four
    // output buffers still queued (the block is dropped, not written over
    // queued audio).
    bool PlayAudioBlock(std::span<const std::uint8_t> block);
    // The same for an AudioBlock in memory: a 16-bit length L in host order,
    // then L bytes; blockBytes bounds what may be read.
    bool PlayAudioBlock(const std::uint8_t* audioBlock, std::size_t blockBytes);

    // Stream volumes, linear 0..1: the speaker for played blocks, the
    // microphone for talk. Without a device they are kept and do nothing.
    void SetOutputVolume(float volume);
    float OutputVolume() const;
    void SetInputVolume(float volume);
    float InputVolume() const;

    bool IsPlaybackOpen() const;
    bool IsCaptureOpen() const;
    // Why playback or capture is off; empty when both opened.
    const std::string& ErrorText() const { return m_errorText; }

private:
    void OnCaptureChunk(std::span<const std::int16_t> samples);
    void Deliver(std::unique_ptr<TalkPacketBlock> packet);

    std::unique_ptr<platform::AudioSink> m_sink;
    std::unique_ptr<platform::AudioSource> m_source;
    TickSource m_tick;

    mutable std::mutex m_windowMutex;
    QPointer<QObject> m_window;

    int m_channels = 1;
    int m_codeBytes = 0;
    std::string m_errorText;

    // Playback: used on the window's thread only.
    std::vector<std::int16_t> m_decodeBuffer;

    // Capture: the coder carries over from one talk to the next.
    std::atomic<bool> m_captureOn{false};
    std::mutex m_coderMutex;
    TalkCoder m_coder;
};
