/*
 * Decodes one stored audio block at a time and hands the samples to an output sink. Open fixes the
 * block size and sizes the buffers; after that a caller either passes a whole block to
 * PlayAudioBlock, or fills CodeBuffer itself and calls PlayBlock with the two states.
 * PlayAudioBlock goes through that same code buffer and PlayBlock. A block that cannot be played
 * is counted and given up, not kept for later.
 */
#include "player/audio/CAdpcmPlayer.h"

#include "common/audio/audio_block.h"
#include "common/audio/talk_packet.h"
#include "platform/audio/QtAudioSink.h"

#include <algorithm>
#include <cstdio>

CAdpcmPlayer::CAdpcmPlayer(QObject* owner)
    : CAdpcmPlayer(owner, std::make_unique<platform::QtAudioSink>()) {}

CAdpcmPlayer::CAdpcmPlayer(QObject* owner, std::unique_ptr<platform::AudioSink> sink)
    : m_pOwner(owner), m_sink(std::move(sink)) {}

CAdpcmPlayer::~CAdpcmPlayer() {
    if (m_sink != nullptr) {
        m_sink->Close();
    }
}

int CAdpcmPlayer::Open(int channels, int sampleRate, int codeBytes) {
    m_nChannels = channels;
    // The decoder reads whole 8-byte groups of at most one device block.
    m_nCodeBytes = std::clamp(codeBytes, 0, static_cast<int>(kAudioBlockCodeBytes)) & ~7;
    // A code byte holds two 4-bit codes and each code becomes a 16-bit sample: 8 code bytes give
    // 16 samples, or 32 PCM bytes.
    m_nPcmBytes = 4 * m_nCodeBytes;
    m_code.assign(static_cast<std::size_t>(m_nCodeBytes), 0);
    m_decoded.assign(static_cast<std::size_t>(m_nPcmBytes / 2), 0);
    for (auto& b : m_buffers) {
        b.assign(static_cast<std::size_t>(m_nPcmBytes / 2), 0);
    }
    m_nRotation = 0;
    m_strError.clear();
    if (m_sink == nullptr || (channels != 1 && channels != 2) || m_nCodeBytes == 0) {
        m_strError = QStringLiteral("Audio off: no audio output");
        return static_cast<int>(platform::AudioStatus::NoDevice);
    }
    platform::AudioFormat format;
    format.sampleRate = sampleRate;
    format.channels = channels;
    const platform::AudioStatus status =
        m_sink->Open(format, static_cast<std::size_t>(m_nPcmBytes / 2), kBufferCount);
    if (status != platform::AudioStatus::Ok) {
        m_strError = QStringLiteral("Audio off: %1")
                         .arg(QString::fromStdString(platform::AudioStatusText(status)));
        std::fprintf(stderr, "PlavioPlayer: %s\n", qPrintable(m_strError));
    }
    return static_cast<int>(status);
}

bool CAdpcmPlayer::IsOpen() const {
    return m_sink != nullptr && m_sink->IsOpen();
}

bool CAdpcmPlayer::PlayBlock(ADPCMState stateA, ADPCMState stateB) {
    if (!IsOpen() || m_nCodeBytes == 0) {
        ++m_nDropped;
        return false;
    }
    // The buffer next in turn is still queued when all four are.
    if (m_sink->QueuedBuffers() >= kBufferCount) {
        ++m_nDropped;
        return false;
    }
    // DecodeAudioBlock takes a block in its stored form, so the two states are written back in
    // front of the codes.
    std::vector<std::uint8_t> block(kAudioBlockStateBytes + m_code.size());
    WriteStateBytes(stateA, block.data());
    WriteStateBytes(stateB, block.data() + 4);
    std::copy(m_code.begin(), m_code.end(), block.begin() + kAudioBlockStateBytes);
    const std::size_t samples = DecodeAudioBlock(block, m_nChannels, m_decoded);
    auto& out = m_buffers[static_cast<std::size_t>(m_nRotation)];
    std::copy_n(m_decoded.begin(), samples, out.begin());
    if (!m_sink->Write(std::span<const std::int16_t>(out.data(), samples))) {
        ++m_nDropped;
        return false;
    }
    // The turn moves on after a successful write, 3 going back to 0. After a failed write the next
    // block uses the same buffer.
    m_nRotation = (m_nRotation + 1) % kBufferCount;
    ++m_nPlayed;
    return true;
}

bool CAdpcmPlayer::PlayAudioBlock(std::span<const std::uint8_t> block) {
    // This check must come before bytes 2 and 6 are read, and it makes the copy below fill m_code
    // exactly.
    if (m_nCodeBytes == 0 ||
        block.size() != kAudioBlockStateBytes + static_cast<std::size_t>(m_nCodeBytes)) {
        ++m_nDropped;
        return false;
    }
    // The step table has 89 entries: a larger index is a damaged block.
    if (block[2] > adpcm::kMaxIndex || block[6] > adpcm::kMaxIndex) {
        ++m_nDropped;
        return false;
    }
    const ADPCMState a = ReadStateBytes(block.data());
    const ADPCMState b = ReadStateBytes(block.data() + 4);
    std::copy(block.begin() + kAudioBlockStateBytes, block.end(), m_code.begin());
    return PlayBlock(a, b);
}
