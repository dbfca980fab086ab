// Records the microphone for talk with a recorder: PCM in the format of the
// configuration's index, kept in a ring of bufferBytes, and every completed
// chunk of notifyBytes handed to the window as WM_CAPTURE_CHUNK.
//
// The capture thread never waits for the window: each notice is posted and
// carries its own copy of the chunk, so Stop (on the window's thread) only
// joins a thread that is at most copying a chunk, and never has to give up
// on it.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/notice.h"
#include "viewer/talk/SoundCaptureConfig.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

// wParam 0, lParam the chunk's length; the block is the chunk
// (CaptureChunkBlock).
constexpr unsigned WM_CAPTURE_CHUNK = platform::WM_USER + 301;
using CaptureChunkBlock = platform::NoticeValue<std::vector<std::uint8_t>>;

class CSoundCapture {
public:
    static constexpr int kNotInitialisedOrStarted = 1;

    // The platform's capture back end when source is null.
    explicit CSoundCapture(std::unique_ptr<platform::AudioSource> source = nullptr);
    virtual ~CSoundCapture();
    CSoundCapture(const CSoundCapture&) = delete;
    CSoundCapture& operator=(const CSoundCapture&) = delete;

    // TRUE with no change when already initialised. FALSE without a
    // configuration, for a buffer that is not a whole number of chunks, or
    // when the capture device cannot be opened. window may be null (no
    // notices).
    bool Init(QObject* window, const SoundCaptureConfig* config);
    // 0 on success; kNotInitialisedOrStarted; else the failing
    // platform::AudioStatus.
    int Start();
    // Returns once the capture thread has ended; TRUE.
    bool Stop();
    // Copies up to length bytes of the chunk completed last. FALSE when no
    // chunk has completed since Start, or when not started.
    bool Read(std::uint8_t* destination, std::size_t length);
    void Close();

    bool IsInitialised() const { return m_bInitialised; }
    bool IsStarted() const { return m_bStarted; }
    const SoundCaptureFormat& Format() const { return m_format; }

private:
    void OnChunk(std::span<const std::int16_t> samples);

    std::unique_ptr<platform::AudioSource> m_source;
    QPointer<QObject> m_window;
    SoundCaptureConfig m_config;
    SoundCaptureFormat m_format{};
    bool m_bInitialised = false;
    bool m_bStarted = false;

    // Written by the capture thread, read by Read on the window's thread.
    std::mutex m_ringMutex;
    std::vector<std::uint8_t> m_ring;
    std::uint32_t m_dwCurrentPosition = 0;  // offset of the next chunk to fill
    bool m_bHaveChunk = false;
    std::uint32_t m_dwLastChunk = 0;  // offset of the chunk completed last
};
