// The recording side of a live tile: starts and stops its writer thread,
// cuts the file at each ten-minute slot, hands frames over, and tells the
// host about every closed file with WM_LIVE_RECORD_FILE (wParam the tile,
// the file's five texts in a RecordFileTexts block).
//
// Start, stop, cut and hand-off share one lock, so a stop that meets a cut
// on the frame pump's thread always leaves the tile not recording. Writers
// being closed are kept until they have ended and are joined.
#pragma once

#include "livewnd/record/CWriteKVXThread.h"
#include "livewnd/record/RecFile.h"
#include "platform/notice.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CKVXRecorder {
public:
    using WallClock = std::function<std::time_t()>;

    // What names and stamps the tile's files.
    struct Source {
        int serverIndex = 0;
        int channel = 0;  // the place number for a channel of a virtual server
        bool virtualChannel = false;
        QString serverName;
        QString cameraName;
        QString baseFolder;  // the RecordFolder setting
        bool nameSort = false;
    };

    enum class StartResult { Started, AlreadyRecording, NoVideo, Failed };

    // host receives the notices; tile is their wParam.
    CKVXRecorder(QObject* host, platform::WPARAM tile);
    // Stops a running recording and waits for every writer to close its file.
    ~CKVXRecorder();
    CKVXRecorder(const CKVXRecorder&) = delete;
    CKVXRecorder& operator=(const CKVXRecorder&) = delete;

    // Wall-clock seconds; time() unless a test sets another.
    void SetClock(WallClock clock);
    void SetErrorSink(CWriteKVXThread::ErrorSink sink);
    void SetSource(const Source& source);

    StartResult RecordStart(bool hasVideo);
    // Always true. Every file that holds frames is reported once closed.
    bool RecordEnd();
    // Closes the current file at a slot boundary (nothing without a writer).
    void RecordFileCut();

    // Hand-off of one frame taken off the queue of a live, recording tile
    // (header and payload). A video frame of a new ten-minute slot cuts the
    // file first. lastFrameTime is the tile's m_tLastFrame (the recording
    // filter of a virtual channel compares with it). True when the frame was
    // passed to the writer.
    bool HandOff(const std::uint8_t* frame, std::size_t length, std::uint32_t lastFrameTime);

    bool IsRecording() const { return m_recording.load(); }
    QString CurrentPath() const;
    std::time_t FileStartTime() const;
    // The texts of the file reported last.
    livewnd::RecordFileTexts LastTexts() const;
    // Waits until every closing writer has ended (shutdown, tests).
    void WaitClosed();

private:
    StartResult StartLocked(bool hasVideo);
    void CloseWriterLocked();
    void ReapLocked();
    std::time_t Now() const;

    QObject* m_host;
    platform::WPARAM m_tile;
    WallClock m_clock;
    CWriteKVXThread::ErrorSink m_errorSink;

    mutable std::recursive_mutex m_mutex;
    Source m_source;
    std::unique_ptr<CWriteKVXThread> m_writer;
    std::vector<std::unique_ptr<CWriteKVXThread>> m_closing;
    std::atomic<bool> m_recording{false};
    std::time_t m_fileStart = 0;
    QString m_path;

    mutable std::mutex m_textsMutex;
    livewnd::RecordFileTexts m_lastTexts;
};
