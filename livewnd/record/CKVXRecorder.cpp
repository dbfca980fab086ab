/*
 * Writes a tile's frames to a series of files, each with its own CWriteKVXThread. HandOff passes
 * copies of frames to the current writer, m_writer, and starts a new file when the time slot
 * changes. A writer told to close moves to m_closing, where ReapLocked joins it once it has ended,
 * so closing a file does not hold up the caller. m_mutex guards the writers and the file's data,
 * while the texts of the last closed file have a mutex of their own.
 */
#include "livewnd/record/CKVXRecorder.h"

#include "livewnd/stream/StreamPacket.h"

#include <QDir>

#include <chrono>
#include <thread>

CKVXRecorder::CKVXRecorder(QObject* host, platform::WPARAM tile) : m_host(host), m_tile(tile) {}

CKVXRecorder::~CKVXRecorder() {
    // RecordEnd moves the current writer to m_closing, so WaitClosed joins it too. The closed
    // hooks capture this, so the writers must be finished before the members go.
    RecordEnd();
    WaitClosed();
}

void CKVXRecorder::SetClock(WallClock clock) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

void CKVXRecorder::SetErrorSink(CWriteKVXThread::ErrorSink sink) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_errorSink = std::move(sink);
}

void CKVXRecorder::SetSource(const Source& source) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_source = source;
}

std::time_t CKVXRecorder::Now() const {
    return m_clock ? m_clock() : std::time(nullptr);
}

QString CKVXRecorder::CurrentPath() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_path;
}

std::time_t CKVXRecorder::FileStartTime() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_fileStart;
}

livewnd::RecordFileTexts CKVXRecorder::LastTexts() const {
    std::lock_guard<std::mutex> lock(m_textsMutex);
    return m_lastTexts;
}

CKVXRecorder::StartResult CKVXRecorder::RecordStart(bool hasVideo) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return StartLocked(hasVideo);
}

CKVXRecorder::StartResult CKVXRecorder::StartLocked(bool hasVideo) {
    // Moving the ended writer out empties m_writer, so the check below lets a new one start, and
    // ReapLocked can join the old one right away.
    if (m_writer && m_writer->HasEnded()) {
        // Its file failed; a new start may try again.
        m_closing.push_back(std::move(m_writer));
    }
    ReapLocked();
    if (m_writer) {
        // A second writer would orphan the first and fight over its file.
        return StartResult::AlreadyRecording;
    }
    if (!hasVideo) {
        m_recording = false;
        return StartResult::NoVideo;
    }
    // Taken once, so the file name, the texts and m_fileStart agree on the slot that HandOff
    // compares later.
    const std::time_t start = Now();
    const QString folder =
        livewnd::RecordFolderFor(m_source.baseFolder, m_source.serverName, m_source.nameSort);
    QDir().mkpath(folder);
    const QString path =
        livewnd::RecordFileName(folder, m_source.serverName, m_source.channel, start);
    auto writer = std::make_unique<CWriteKVXThread>(m_source.serverIndex, m_source.channel,
                                                    m_source.cameraName, path);
    writer->SetErrorSink(m_errorSink);
    const livewnd::RecordFileTexts texts = livewnd::MakeRecordFileTexts(start, path);
    QObject* host = m_host;
    const platform::WPARAM tile = m_tile;
    // texts is captured by value because m_path may already name the next file when this one
    // closes. The hook keeps off m_mutex, which ReapLocked holds while it joins writers.
    writer->SetClosedHook([this, host, tile, texts](int) {
        {
            std::lock_guard<std::mutex> lock(m_textsMutex);
            m_lastTexts = texts;
        }
        if (host != nullptr) {
            platform::PostNoticeValue(host, livewnd::WM_LIVE_RECORD_FILE, tile, texts);
        }
    });
    if (!writer->Start()) {
        m_recording = false;
        return StartResult::Failed;
    }
    m_writer = std::move(writer);
    m_fileStart = start;
    m_path = path;
    m_recording = true;
    return StartResult::Started;
}

void CKVXRecorder::CloseWriterLocked() {
    if (!m_writer) {
        return;
    }
    m_writer->PostClose();
    m_closing.push_back(std::move(m_writer));
}

void CKVXRecorder::ReapLocked() {
    for (auto it = m_closing.begin(); it != m_closing.end();) {
        if ((*it)->HasEnded()) {
            (*it)->Join();
            it = m_closing.erase(it);
        } else {
            ++it;
        }
    }
}

bool CKVXRecorder::RecordEnd() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    CloseWriterLocked();
    m_recording = false;
    ReapLocked();
    return true;
}

void CKVXRecorder::RecordFileCut() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // m_recording stays as it is, but HandOff refuses frames until a start installs a new writer.
    CloseWriterLocked();
}

void CKVXRecorder::WaitClosed() {
    std::vector<std::unique_ptr<CWriteKVXThread>> closing;
    {
        // The list is taken out under the lock and joined outside it, so other calls are not
        // blocked meanwhile. A writer still in m_writer is not waited for.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        closing.swap(m_closing);
    }
    for (auto& writer : closing) {
        writer->Join();
    }
}

bool CKVXRecorder::HandOff(const std::uint8_t* frame, std::size_t length,
                           std::uint32_t lastFrameTime) {
    if (frame == nullptr || length < static_cast<std::size_t>(kFrameHeaderSize) ||
        length > static_cast<std::size_t>(kMaxFrameSize)) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_recording || !m_writer) {
        return false;
    }
    const FrameHeader header = DecodeFrameHeader(frame);
    const std::time_t now = Now();
    // Only a video frame starts a new file; other kinds that arrive first in a new slot still go
    // to the old one.
    if (header.Kind() == FRAME_KIND_VIDEO &&
        livewnd::SlotKey(now) != livewnd::SlotKey(m_fileStart)) {
        CloseWriterLocked();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (StartLocked(true) != StartResult::Started) {
            m_recording = false;
            return false;
        }
    }
    if (m_source.virtualChannel) {
        // On a virtual channel a non-key frame with rate code 7 is dropped and one with code 6 is
        // kept.
        if (header.FrameRateCode() > 6 && !header.IsKey()) {
            return false;
        }
        if (header.CodecNibble() == 2 && header.time == lastFrameTime) {
            return false;
        }
    }
    std::vector<std::uint8_t> copy(frame, frame + length);
    const auto stamp = static_cast<std::uint32_t>(now);
    for (int i = 0; i < 4; ++i) {
        // Bytes 4 to 7 of the copy get the wall-clock second, lowest byte first: 0x01020304 is
        // stored as 04 03 02 01. The caller's frame keeps its own bytes, and info.time carries the
        // same stamp.
        copy[4 + i] = static_cast<std::uint8_t>(stamp >> (8 * i));
    }
    livewnd::RecordFrameInfo info;
    info.time = stamp;
    info.length = static_cast<std::uint32_t>(length);
    info.flags = header.flags;
    info.format = header.format;
    return m_writer->PostFrame(info, std::move(copy));
}
