/*
 * Records playback as a WAV file, with the volume already applied to the stored samples. Open
 * creates the file with a header for zero data bytes, and each successful Write appends its
 * samples, then rewrites the header from m_dataBytes. The file position therefore has to be back
 * at the end before the next Write.
 */
#include "platform/audio/WavFileAudioSink.h"

#include <algorithm>
#include <array>
#include <vector>

namespace platform {

namespace {

// Stores the lowest byte first whatever the host's byte order, as WAV requires: 0x1234 becomes 34
// 12 00 00.
void Put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

WavFileAudioSink::WavFileAudioSink(std::string path) : m_path(std::move(path)) {}

WavFileAudioSink::~WavFileAudioSink() {
    Close();
}

AudioStatus WavFileAudioSink::Open(const AudioFormat& format, std::size_t bufferSamples,
                                   int bufferCount) {
    Close();
    if (bufferSamples == 0 || bufferCount <= 0 || format.channels < 1) {
        return AudioStatus::Unsupported;
    }
    m_file = std::fopen(m_path.c_str(), "wb");
    if (m_file == nullptr) {
        return AudioStatus::OpenFailed;
    }
    m_format = format;
    // The limit counts single values across channels: 160 samples in stereo allow 320 values per
    // Write.
    m_bufferSamples = bufferSamples * static_cast<std::size_t>(format.channels);
    m_dataBytes = 0;
    WriteHeader();
    return AudioStatus::Ok;
}

bool WavFileAudioSink::Write(std::span<const std::int16_t> samples) {
    if (m_file == nullptr || samples.size() > m_bufferSamples) {
        return false;
    }
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        float v = static_cast<float>(samples[i]) * m_volume;
        // The volume is not limited to 1 here, so the product is clamped before the cast: 20000 at
        // volume 2 gives 40000, stored as 32767.
        v = v > 32767.f ? 32767.f : v < -32768.f ? -32768.f : v;
        Put16(bytes.data() + 2 * i, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
        return false;
    }
    m_dataBytes += static_cast<std::uint32_t>(bytes.size());
    // The header always tells the data so far, so a program that is killed
    // still leaves a readable file.
    WriteHeader();
    // WriteHeader leaves the position at byte 44, where the next Write would overwrite the first
    // samples.
    std::fseek(m_file, 0, SEEK_END);
    std::fflush(m_file);
    return true;
}

void WavFileAudioSink::WriteHeader() {
    std::array<std::uint8_t, 44> h{};
    const auto channels = static_cast<std::uint16_t>(m_format.channels);
    const auto rate = static_cast<std::uint32_t>(m_format.sampleRate);
    std::copy_n("RIFF", 4, h.begin());
    // The RIFF size leaves out the file's first 8 bytes: 44 - 8 = 36, plus the data.
    Put32(h.data() + 4, 36 + m_dataBytes);
    std::copy_n("WAVEfmt ", 8, h.begin() + 8);
    Put32(h.data() + 16, 16);
    Put16(h.data() + 20, 1);
    Put16(h.data() + 22, channels);
    Put32(h.data() + 24, rate);
    Put32(h.data() + 28, rate * channels * 2);
    Put16(h.data() + 32, static_cast<std::uint16_t>(channels * 2));
    Put16(h.data() + 34, 16);
    std::copy_n("data", 4, h.begin() + 36);
    Put32(h.data() + 40, m_dataBytes);
    std::fseek(m_file, 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), m_file);
}

void WavFileAudioSink::Close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

}  // namespace platform
