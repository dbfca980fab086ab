// The writer thread of one recording file. The tile posts each frame copy
// with WM_RECORD_FRAME and ends the file with WM_RECORD_CLOSE; all file work
// happens on this thread, so the frame pipeline only allocates and posts.
//
// The object never deletes itself: its owner keeps it until HasEnded() and
// joins it (the destructor closes the file and joins when the owner has not).
#pragma once

#include "livewnd/record/RecFile.h"
#include "platform/durable_file.h"
#include "platform/worker_thread.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class CWriteKVXThread {
public:
    // Texts of file errors, for a message box on the user-interface side.
    using ErrorSink = std::function<void(const QString& text)>;
    // Runs on the writer thread after the file was closed, with the number
    // of frames the closed file holds (old ones of a resumed file included).
    using ClosedHook = std::function<void(int framesInFile)>;

    // The frame copy and its hand-off record, as carried by WM_RECORD_FRAME.
    struct RecordFrame {
        livewnd::RecordFrameInfo info;
        std::vector<std::uint8_t> bytes;
    };

    CWriteKVXThread(int serverIndex, int channel, const QString& cameraName, const QString& path);
    ~CWriteKVXThread();
    CWriteKVXThread(const CWriteKVXThread&) = delete;
    CWriteKVXThread& operator=(const CWriteKVXThread&) = delete;

    // Before Start only.
    void SetErrorSink(ErrorSink sink) { m_errorSink = std::move(sink); }
    void SetClosedHook(ClosedHook hook) { m_closedHook = std::move(hook); }

    // Starts the thread; the file is opened on it. False when the thread
    // cannot start.
    bool Start();
    // False once the thread has ended; the frame is then dropped.
    bool PostFrame(const livewnd::RecordFrameInfo& info, std::vector<std::uint8_t> frame);
    bool PostClose();
    void Join() { m_thread.Join(); }
    bool HasEnded() const { return m_thread.HasEnded(); }

    const QString& Path() const { return m_strPath; }
    std::uint32_t FramesWritten() const { return m_nFrames.load(); }
    bool Resumed() const { return m_bResume.load(); }

private:
    bool InitInstance();
    bool OpenNew();
    bool OpenResume();
    void OnRecordFrame(RecordFrame& frame);
    void OnRecordClose();
    void ExitInstance();
    void Fail(const QString& what, int err);
    void CloseFiles();

    std::atomic<std::uint32_t> m_nFrames{0};
    livewnd::RecFileHeader m_header;
    QString m_strPath;
    bool m_bFileGood = true;
    bool m_bKeySeen = false;
    std::atomic<bool> m_bResume{false};
    std::uint32_t m_nSinceKey = 0;
    platform::DurableFile m_indexFile;
    platform::DurableFile m_dataFile;

    // Seconds already held by a resumed file: frames of these seconds are
    // not written again; seconds marked by this writer do not hold back
    // later frames of the same second.
    livewnd::RecFileHeader m_resumeMap;
    // A frame of a resumed file was skipped: what follows may depend on it,
    // so nothing is written until the next key video frame.
    bool m_bAwaitKeyVideo = false;
    std::uint64_t m_dataPos = 0;
    std::uint32_t m_entriesInFile = 0;
    bool m_claimed = false;
    bool m_closed = false;

    ErrorSink m_errorSink;
    ClosedHook m_closedHook;
    platform::WorkerThread m_thread;
};
