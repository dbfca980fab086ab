// The copy of one channel, on its own thread: reads the channel's recorded
// stream (the live window's stream socket and frame assembly, in search
// mode, under the login's connection number), decides with CBackupIntake
// what goes where, and writes each ten-minute slot through the live
// window's recording writer (CWriteKVXThread) as "<name>.part", renamed to
// its name once its index is written and synced.
//
// Reports go to the receiver as posted notices: WM_BACKVOC_FILE_CLOSED with
// a BackupFileInfo for every finished file, WM_BACKVOC_WRITE_FAILED with the
// error text when a file could not be written (its part files are removed
// and the copy stops). Pending() counts reports posted and not yet taken.
//
// The object lives on the thread it was moved to; its calls are made there
// (the window queues them). It ends its file, whole, when the stream ends
// (end of data, a stop, a lost device) or when asked to finish.
#pragma once

#include "outside/Bakvoc/CBackupIntake.h"
#include "platform/notice.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CFrameQueue;
class CLiveStream;
class CWriteKVXThread;
class QTimer;

class CBackupCopier final : public QObject {
public:
    struct Source {
        int serverIndex = 0;
        int channel = 1;
        QString serverName;
        QString cameraName;
        QString address;
        int port = 0;  // the channel's port (base port + channel)
        std::uint8_t connection = 0;
        QString folder;
        std::int64_t begin = 0;
        std::int64_t end = 0;
    };

    // Requests a stream keeps open at once, so the device's answers follow
    // each other without a round trip between them.
    static constexpr int kRequestsAhead = 4;

    explicit CBackupCopier(QObject* receiver);
    ~CBackupCopier() override;

    // On the copier's thread.
    void Start(const Source& source);
    // Ends the copy: the stream gets graceMs to deliver what is under way
    // (or to end), then the file is closed.
    void Finish(int graceMs);
    // Ends at once (the window goes away): the file is still closed whole.
    void Stop();

    // Any thread.
    int Pending() const { return m_nPending.load(); }
    void ReportTaken() { m_nPending.fetch_sub(1); }
    // A stream or a file is open.
    bool Busy() const { return m_bBusy.load(); }

    // Feeds one whole frame as if the stream had delivered it (tests).
    void TakeFrame(const std::uint8_t* frame, std::size_t length);

protected:
    bool event(QEvent* e) override;

private:
    void DrainQueue();
    void OpenFile(std::time_t slotStart);
    void CloseFile();
    void DiscardFile();
    void OnWriteFailed();
    void EndStream();
    void Report(unsigned message, std::unique_ptr<platform::NoticeBlock> block);
    void UpdateBusy();

    QObject* m_pReceiver;
    Source m_source;
    CBackupIntake m_intake;
    std::unique_ptr<CFrameQueue> m_queue;
    std::unique_ptr<CLiveStream> m_stream;
    std::unique_ptr<CWriteKVXThread> m_writer;
    QTimer* m_finishTimer = nullptr;
    QString m_finalPath;
    std::time_t m_fileSlot = 0;
    std::int64_t m_fileLastSecond = 0;
    bool m_failed = false;

    // Set by the writer's thread.
    std::atomic<bool> m_writeError{false};
    std::atomic<bool> m_closedWhole{false};
    std::atomic<std::uint32_t> m_closedFrames{0};
    std::mutex m_errorMutex;
    QString m_errorText;

    std::atomic<int> m_nPending{0};
    std::atomic<bool> m_bBusy{false};
};
