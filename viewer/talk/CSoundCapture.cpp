/*
 * Records sound in chunks of a fixed size, keeping them in a ring and posting a copy of each to a
 * window. The order is Init, Start, Stop, Close; Init opens the source and Start hands it OnChunk
 * as its callback. The ring, its positions and m_bHaveChunk are shared between OnChunk and Read
 * under m_ringMutex.
 */
#include "viewer/talk/CSoundCapture.h"

#include "platform/audio/AudioBackends.h"

#include <algorithm>
#include <cstring>

CSoundCapture::CSoundCapture(std::unique_ptr<platform::AudioSource> source)
    : m_source(source ? std::move(source) : platform::MakeAudioSource()) {}

CSoundCapture::~CSoundCapture() {
    Close();
}

bool CSoundCapture::Init(QObject* window, const SoundCaptureConfig* config) {
    // A second Init keeps the first window and format until Close.
    if (m_bInitialised) {
        return true;
    }
    m_window = window;
    // The ring must hold a whole number of chunks, so that a copy in OnChunk never runs past its
    // end: 0x8000 / 0x1000 gives 8.
    if (config == nullptr || config->notifyBytes == 0 || config->bufferBytes == 0 ||
        config->bufferBytes % config->notifyBytes != 0) {
        return false;
    }
    const SoundCaptureFormat format = SoundCaptureFormatFromIndex(config->formatIndex);
    if (config->notifyBytes % format.blockAlign != 0) {
        return false;
    }
    platform::AudioFormat wanted;
    wanted.sampleRate = static_cast<int>(format.sampleRate);
    wanted.channels = format.channels;
    if (m_source->Open(wanted, config->notifyBytes / format.blockAlign) !=
        platform::AudioStatus::Ok) {
        return false;
    }
    m_config = *config;
    m_format = format;
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        m_ring.assign(config->bufferBytes, format.bitsPerSample == 8 ? 0x80 : 0);
    }
    m_bInitialised = true;
    return true;
}

int CSoundCapture::Start() {
    if (!m_bInitialised || m_bStarted) {
        return kNotInitialisedOrStarted;
    }
    {
        // Reset before the source starts, because OnChunk may be called as soon as it runs.
        std::lock_guard<std::mutex> lock(m_ringMutex);
        m_dwCurrentPosition = 0;
        m_bHaveChunk = false;
    }
    const platform::AudioStatus status =
        m_source->Start([this](std::span<const std::int16_t> samples) { OnChunk(samples); });
    if (status != platform::AudioStatus::Ok) {
        return static_cast<int>(status);
    }
    m_bStarted = true;
    return 0;
}

void CSoundCapture::OnChunk(std::span<const std::int16_t> samples) {
    std::vector<std::uint8_t> chunk;
    if (m_format.bitsPerSample == 8) {
        chunk.resize(samples.size());
        // Keeps the high byte and shifts it to unsigned: 0 becomes 128, 32767 becomes 255 and
        // -32768 becomes 0.
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Unsigned 8-bit: silence is 0x80.
            chunk[i] = static_cast<std::uint8_t>((samples[i] >> 8) + 128);
        }
    } else {
        chunk.resize(samples.size() * 2);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const auto v = static_cast<std::uint16_t>(samples[i]);
            // Low byte first: 0x1234 is stored as 0x34, 0x12.
            chunk[2 * i] = static_cast<std::uint8_t>(v);
            chunk[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    // Makes the chunk exactly notifyBytes long, padding a short one with silence and cutting a
    // long one, since the ring advances by that amount.
    chunk.resize(m_config.notifyBytes, m_format.bitsPerSample == 8 ? 0x80 : 0);
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        std::memcpy(m_ring.data() + m_dwCurrentPosition, chunk.data(), chunk.size());
        m_dwLastChunk = m_dwCurrentPosition;
        m_bHaveChunk = true;
        // With the sizes above, position 0x7000 wraps to 0.
        m_dwCurrentPosition = (m_dwCurrentPosition + m_config.notifyBytes) % m_config.bufferBytes;
    }
    if (m_window) {
        // Taken before the move below empties the chunk.
        const auto length = static_cast<platform::LPARAM>(chunk.size());
        platform::PostNotice(m_window.data(), WM_CAPTURE_CHUNK, 0, length,
                             std::make_unique<CaptureChunkBlock>(std::move(chunk)));
    }
}

bool CSoundCapture::Read(std::uint8_t* destination, std::size_t length) {
    if (!m_bInitialised || !m_bStarted || destination == nullptr || length == 0) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_ringMutex);
    if (!m_bHaveChunk) {
        return false;
    }
    // Gives the newest chunk at most and does not use it up, so a repeated call can return the
    // same bytes. A longer destination is left untouched past notifyBytes.
    const std::size_t n = std::min<std::size_t>(length, m_config.notifyBytes);
    std::memcpy(destination, m_ring.data() + m_dwLastChunk, n);
    return true;
}

bool CSoundCapture::Stop() {
    if (!m_bInitialised || !m_bStarted) {
        return true;
    }
    // Called without holding m_ringMutex: OnChunk takes that lock, so a source that waits for its
    // callback to finish would otherwise hang.
    m_source->Stop();
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        m_dwCurrentPosition = 0;
        m_bHaveChunk = false;
    }
    m_bStarted = false;
    return true;
}

void CSoundCapture::Close() {
    if (!m_bInitialised) {
        return;
    }
    // Stop needs m_bInitialised still set, or it would return without stopping the source.
    Stop();
    m_source->Close();
    m_window = nullptr;
    m_config = SoundCaptureConfig{};
    m_format = SoundCaptureFormat{};
    m_bInitialised = false;
}
