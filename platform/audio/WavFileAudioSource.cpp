/*
 * Loads a whole PCM WAV file into memory and replays it as timed capture chunks. Open parses the
 * file with ReadPcmWav and accepts it only if rate and channels match the request; Start launches
 * a thread in Run, which waits until each chunk is due, scales it by the volume and calls the
 * handler. Stop sets m_stopRequested under m_mutex and wakes the thread through m_wake. That
 * thread reads m_samples and the format without the lock, so Open closes the source before
 * replacing them.
 */
#include "platform/audio/WavFileAudioSource.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

// Walks the file's chunks until it finds the samples. On failure the format may already have been
// overwritten, so it is meaningful only after a true result.
bool ReadPcmWav(const std::string& path, AudioFormat* format, std::vector<std::int16_t>* samples) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    int bits = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        const std::uint32_t size = Le32(file.data() + at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = file.size() - body;
        // A size beyond the end of the file is cut to what is there, so a truncated recording
        // still yields its samples.
        const std::size_t length = size <= available ? size : available;
        if (std::memcmp(file.data() + at, "fmt ", 4) == 0 && length >= 16) {
            const std::uint16_t tag = Le16(file.data() + body);
            format->channels = Le16(file.data() + body + 2);
            format->sampleRate = static_cast<int>(Le32(file.data() + body + 4));
            bits = Le16(file.data() + body + 14);
            if (tag != 1 || (bits != 8 && bits != 16) || format->channels < 1) {
                return false;
            }
            // The sample width is known from here on; a data chunk met earlier is skipped.
            haveFormat = true;
        } else if (std::memcmp(file.data() + at, "data", 4) == 0 && haveFormat) {
            samples->clear();
            if (bits == 8) {
                samples->reserve(length);
                for (std::size_t i = 0; i < length; ++i) {
                    // Unsigned 8-bit values are centred on 128: 128 becomes 0, 0 becomes -32768
                    // and 255 becomes 32512.
                    samples->push_back(static_cast<std::int16_t>((file[body + i] - 128) * 256));
                }
            } else {
                samples->reserve(length / 2);
                for (std::size_t i = 0; i + 1 < length; i += 2) {
                    samples->push_back(static_cast<std::int16_t>(Le16(file.data() + body + i)));
                }
            }
            return true;
        }
        // Chunks start on even offsets, so an odd length is followed by a padding byte: a 5-byte
        // body moves on by 6.
        at = body + length + (length & 1);
    }
    return false;
}

WavFileAudioSource::WavFileAudioSource(std::string path) : m_path(std::move(path)) {}

WavFileAudioSource::~WavFileAudioSource() {
    Close();
}

AudioStatus WavFileAudioSource::Open(const AudioFormat& format, std::size_t chunkSamples) {
    Close();
    AudioFormat fileFormat;
    if (chunkSamples == 0 || !ReadPcmWav(m_path, &fileFormat, &m_samples)) {
        return AudioStatus::NoDevice;
    }
    if (fileFormat.sampleRate != format.sampleRate || fileFormat.channels != format.channels) {
        return AudioStatus::Unsupported;
    }
    m_format = format;
    m_chunkSamples = chunkSamples * static_cast<std::size_t>(format.channels);
    m_open = true;
    return AudioStatus::Ok;
}

AudioStatus WavFileAudioSource::Start(ChunkHandler handler) {
    if (!m_open) {
        return AudioStatus::NotOpen;
    }
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared after the old thread has been stopped; a request left standing would make the
        // new one quit at once.
        m_stopRequested = false;
    }
    m_thread = std::thread([this, h = std::move(handler)]() mutable { Run(std::move(h)); });
    return AudioStatus::Ok;
}

void WavFileAudioSource::Run(ChunkHandler handler) {
    // Stored before any handler call, so Stop can tell when it runs on this thread.
    m_threadId = std::this_thread::get_id();
    using Clock = std::chrono::steady_clock;
    // Due times count from this one instant, so delays in the handler do not add up.
    const auto start = Clock::now();
    const double chunkSeconds = static_cast<double>(m_chunkSamples) /
                                static_cast<double>(m_format.sampleRate * m_format.channels);
    std::vector<std::int16_t> chunk(m_chunkSamples);
    // Only whole chunks are delivered: 1000 values in chunks of 160 give 6, and the last 40 are
    // dropped.
    for (std::size_t k = 0; (k + 1) * m_chunkSamples <= m_samples.size(); ++k) {
        // A chunk is there once the microphone would have filled it.
        const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(chunkSeconds * double(k + 1)));
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_until(lock, due, [this] { return m_stopRequested; })) {
            return;
        }
        // Released before the handler runs, because a Stop from inside it takes the same mutex.
        lock.unlock();
        const float volume = m_volume;
        for (std::size_t i = 0; i < m_chunkSamples; ++i) {
            const float v = static_cast<float>(m_samples[k * m_chunkSamples + i]) * volume;
            chunk[i] = static_cast<std::int16_t>(v > 32767.f    ? 32767.f
                                                 : v < -32768.f ? -32768.f
                                                                : v);
        }
        handler(chunk);
    }
}

void WavFileAudioSource::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
    }
    m_wake.notify_all();
    if (std::this_thread::get_id() == m_threadId.load()) {
        // From inside the handler: the thread ends once the call returns and
        // is joined by the next Start, Stop from elsewhere, or Close.
        return;
    }
    m_thread.join();
}

void WavFileAudioSource::Close() {
    Stop();
    m_open = false;
}

}  // namespace platform
