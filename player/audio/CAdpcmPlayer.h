// The player's audio output: turns the audio blocks of a recording into
// 16-bit PCM with the devices' IMA ADPCM decoder and plays them. Four output
// buffers are used in strict rotation; a block that arrives while all four
// are still queued (about two seconds of sound waiting) is dropped rather
// than written over sound not yet heard.
//
// With no audio device, Open says so once (ErrorText, one line on stderr)
// and every block is dropped; nothing waits or crashes. Used on the window's
// thread only.
#pragma once

#include "common/audio/adpcm.h"
#include "platform/audio/AudioSink.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CAdpcmPlayer {
public:
    static constexpr int kBufferCount = 4;

    // The default output device (Qt Multimedia).
    explicit CAdpcmPlayer(QObject* owner);
    CAdpcmPlayer(QObject* owner, std::unique_ptr<platform::AudioSink> sink);
    virtual ~CAdpcmPlayer();
    CAdpcmPlayer(const CAdpcmPlayer&) = delete;
    CAdpcmPlayer& operator=(const CAdpcmPlayer&) = delete;

    // 0 when the output opened, else the platform::AudioStatus value.
    int Open(int channels, int sampleRate, int codeBytes);
    bool IsOpen() const;
    // One line for the user when Open failed; empty after a good Open.
    const QString& ErrorText() const { return m_strError; }

    // Decodes the code buffer from copies of the two states and queues the
    // samples; false when the block was dropped.
    bool PlayBlock(ADPCMState stateA, ADPCMState stateB);

    // One audio block: the two coder states (4 bytes each: sample, index,
    // spare) and then exactly the code bytes of a block. A block of another
    // length, or with an index past the table, is dropped.
    bool PlayAudioBlock(std::span<const std::uint8_t> block);

    QObject* Owner() const { return m_pOwner; }
    std::uint8_t* CodeBuffer() { return m_code.data(); }
    int CodeBytes() const { return m_nCodeBytes; }
    int PcmBytes() const { return m_nPcmBytes; }
    // The output buffer the next played block goes to, 0..3.
    int Rotation() const { return m_nRotation; }
    int PlayedBlocks() const { return m_nPlayed; }
    int DroppedBlocks() const { return m_nDropped; }

private:
    QObject* m_pOwner;
    std::unique_ptr<platform::AudioSink> m_sink;
    std::vector<std::uint8_t> m_code;
    std::vector<std::int16_t> m_decoded;
    std::array<std::vector<std::int16_t>, kBufferCount> m_buffers;
    int m_nChannels = 1;
    int m_nCodeBytes = 0;
    int m_nPcmBytes = 0;
    int m_nRotation = 0;
    int m_nPlayed = 0;
    int m_nDropped = 0;
    QString m_strError;
};
