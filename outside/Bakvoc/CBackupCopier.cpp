/*
 * Turns one channel's recorded stream into finished files. Socket notices enter through event,
 * whole frames wait in m_queue, and DrainQueue hands them to TakeFrame, where the intake decides
 * whether to close, open or write. The writer's callbacks only leave flags, a count and an error
 * text behind, which the copier reads at the next frame or after joining the writer. A file gets
 * its final name in CloseFile, and only if the writer ended it whole.
 */
#include "outside/Bakvoc/CBackupCopier.h"

#include "livewnd/record/CWriteKVXThread.h"
#include "livewnd/record/RecFile.h"
#include "livewnd/stream/CFrameQueue.h"
#include "livewnd/stream/CLiveSocket.h"
#include "livewnd/stream/CLiveStream.h"
#include "outside/Bakvoc/BackupFileName.h"
#include "outside/Bakvoc/BakvocNotices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// A rename lasts only once the folder's entry is on the disk too.
void SyncFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    // Best effort: if the folder cannot be opened, the renamed file still counts as finished.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

CBackupCopier::CBackupCopier(QObject* receiver) : m_pReceiver(receiver) {}

CBackupCopier::~CBackupCopier() {
    // Whatever is open is closed whole, never left as a part file.
    CloseFile();
    if (m_stream) {
        m_stream->CloseStream();
    }
}

void CBackupCopier::Start(const Source& source) {
    // A second Start is ignored until both the old stream and its writer have been let go.
    if (m_stream || m_writer) {
        return;
    }
    m_source = source;
    m_failed = false;
    m_intake = CBackupIntake{};
    m_intake.SetRange(source.begin, source.end);
    QDir().mkpath(source.folder);
    m_queue = std::make_unique<CFrameQueue>();
    m_stream = std::make_unique<CLiveStream>(*m_queue);
    m_stream->SetClosedHandler([this](int) { EndStream(); });
    m_bBusy = true;
    if (!m_stream->Open(this, source.address, source.port, LIVE_SOCKET_TCP, source.channel,
                        source.connection, false)) {
        // A failed Open leaves by the same path as a stream that ended.
        EndStream();
    }
}

void CBackupCopier::Finish(int graceMs) {
    // Without a stream no more frames can come, so there is nothing to wait for.
    if (!m_stream) {
        CloseFile();
        m_intake.FileClosed();
        UpdateBusy();
        return;
    }
    if (m_finishTimer == nullptr) {
        m_finishTimer = new QTimer(this);
        m_finishTimer->setSingleShot(true);
        connect(m_finishTimer, &QTimer::timeout, this, [this] { Stop(); });
    }
    // A repeated call does not extend the wait: with a grace of 3000 ms, a second Finish after
    // 1000 ms still leaves the stop at 3000.
    if (!m_finishTimer->isActive()) {
        m_finishTimer->start(graceMs);
    }
}

void CBackupCopier::Stop() {
    if (m_finishTimer != nullptr) {
        m_finishTimer->stop();
    }
    if (m_stream) {
        // Frames already queued reach the file before the stream is closed.
        DrainQueue();
        m_stream->CloseStream();
        m_stream.reset();
    }
    CloseFile();
    m_intake.FileClosed();
    UpdateBusy();
}

void CBackupCopier::EndStream() {
    // Called from the stream's own handler: the stream object is let go
    // once the call has returned.
    if (m_finishTimer != nullptr) {
        m_finishTimer->stop();
    }
    DrainQueue();
    CloseFile();
    m_intake.FileClosed();
    if (m_stream) {
        QTimer::singleShot(0, this, [this] {
            // Stop may have released the stream before this runs, so the pointer is tested again.
            if (m_stream && !m_stream->Socket().IsOpen()) {
                m_stream.reset();
                UpdateBusy();
            }
        });
    }
    // UpdateBusy would still report busy here, because the closed stream object lives until the
    // timer above fires.
    m_bBusy = m_writer != nullptr;
}

void CBackupCopier::UpdateBusy() {
    m_bBusy = m_stream != nullptr || m_writer != nullptr;
}

bool CBackupCopier::event(QEvent* e) {
    platform::NoticeEvent* notice = platform::AsNotice(e);
    if (notice == nullptr) {
        return QObject::event(e);
    }
    if (notice->Message() == WM_LIVE_SOCKET && m_stream) {
        const platform::LPARAM what = notice->LParam();
        m_stream->OnReceiveSocketVideo(notice->WParam(), what);
        // The call above can end the stream, so its state is read afresh before it is used.
        if (m_stream && m_stream->Socket().IsOpen()) {
            if (platform::SelectEvent(what) == platform::FD_CONNECT &&
                platform::SelectError(what) == 0) {
                // These requests go out once, on connecting; afterwards DrainQueue tells the
                // assembler of each frame it removes.
                for (int i = 0; i < kRequestsAhead; ++i) {
                    m_stream->Assembler().SendNextFrameCall(true);
                }
            } else if (platform::SelectEvent(what) == platform::FD_READ) {
                DrainQueue();
            }
        }
    }
    // A notice counts as handled even if it arrives after the stream is gone.
    return true;
}

void CBackupCopier::DrainQueue() {
    if (!m_queue) {
        return;
    }
    for (;;) {
        std::unique_ptr<CFrameBuf> frame;
        {
            // The lock covers only the removal. TakeFrame may wait for a writer to finish, and the
            // queue should not be held that long.
            std::lock_guard<std::recursive_mutex> hold(m_queue->Lock());
            if (m_queue->GetSize() == 0) {
                return;
            }
            frame = m_queue->RemoveHead();
        }
        if (frame) {
            TakeFrame(frame->m_pData, frame->m_nSize);
        }
        // A write failure inside TakeFrame closes the stream, hence the new test.
        if (m_stream && m_stream->Socket().IsOpen()) {
            m_stream->Assembler().FrameRemoved();
        }
    }
}

void CBackupCopier::TakeFrame(const std::uint8_t* frame, std::size_t length) {
    if (m_failed) {
        return;
    }
    // Catches an error the writer's thread raised since the last frame; the same test at the end
    // catches one raised by this frame, such as no free file name.
    if (m_writeError.load()) {
        OnWriteFailed();
        return;
    }
    const CBackupIntake::Step step = m_intake.Take(frame, length);
    // This order lets a single frame end one file, open the next and be written into it.
    if (step.close) {
        CloseFile();
    }
    if (step.open) {
        OpenFile(step.slotStart);
    }
    if (step.write && m_writer) {
        livewnd::RecordFrameInfo info;
        info.time = step.time;
        info.length = static_cast<std::uint32_t>(length);
        info.flags = step.flags;
        info.format = step.format;
        // The writer gets its own copy, because the frame's buffer is freed when DrainQueue moves
        // on while the writer's thread may still need the bytes.
        m_writer->PostFrame(info, std::vector<std::uint8_t>(frame, frame + length));
        m_fileLastSecond = step.time;
    }
    if (m_writeError.load()) {
        OnWriteFailed();
    }
}

void CBackupCopier::OpenFile(std::time_t slotStart) {
    // One file at a time: whatever is still open is finished first.
    CloseFile();
    m_finalPath =
        bakvoc::FreeBackupPath(m_source.folder, m_source.serverName, m_source.channel, slotStart);
    if (m_finalPath.isEmpty()) {
        {
            std::lock_guard<std::mutex> lock(m_errorMutex);
            m_errorText = QStringLiteral("No free file name in %1").arg(m_source.folder);
        }
        m_writeError = true;
        m_intake.FileClosed();
        return;
    }
    m_fileSlot = slotStart;
    m_fileLastSecond = 0;
    m_closedWhole = false;
    m_closedFrames = 0;
    m_writer = std::make_unique<CWriteKVXThread>(
        m_source.serverIndex, m_source.channel, m_source.cameraName, bakvoc::PartPath(m_finalPath));
    m_writer->SetErrorSink([this](const QString& text) {
        {
            std::lock_guard<std::mutex> lock(m_errorMutex);
            // The first error text is kept. It is stored before the flag is raised, so whoever
            // sees the flag also finds the text.
            if (m_errorText.isEmpty()) {
                m_errorText = text;
            }
        }
        m_writeError = true;
    });
    m_writer->SetClosedHook([this](int frames) {
        // The count is stored before the flag for the same reason.
        m_closedFrames = static_cast<std::uint32_t>(frames);
        m_closedWhole = true;
    });
    m_bBusy = true;
    if (!m_writer->Start()) {
        m_writer.reset();
        // With no writer, the intake must not go on believing that a file is open.
        m_intake.FileClosed();
    }
}

void CBackupCopier::CloseFile() {
    if (!m_writer) {
        return;
    }
    m_writer->PostClose();
    // The writer's flags are final only after the join, so they are judged below and not earlier.
    m_writer->Join();
    m_writer.reset();
    const QString part = bakvoc::PartPath(m_finalPath);
    if (m_writeError.load() || !m_closedWhole.load()) {
        // Nothing half-written keeps a name a reader would take for a copy.
        DiscardFile();
        if (m_writeError.load()) {
            OnWriteFailed();
        }
        return;
    }
    QString target = m_finalPath;
    // QFile::rename fails if the target exists instead of replacing it, and the loop relies on
    // that. The part file itself still blocks its own name, so the search moves on, for example
    // from "Backup.kvx" to "Backup_1.kvx".
    bool renamed = QFile::rename(part, target);
    while (!renamed) {
        // Taken in the meantime: the next free name, never over another file.
        target = bakvoc::FreeBackupPath(m_source.folder, m_source.serverName, m_source.channel,
                                        m_fileSlot);
        if (target.isEmpty() || !QFileInfo::exists(part)) {
            break;
        }
        renamed = QFile::rename(part, target);
    }
    if (!renamed) {
        DiscardFile();
        return;
    }
    SyncFolder(QFileInfo(target).absolutePath());
    const livewnd::RecordFileTexts texts = livewnd::MakeRecordFileTexts(m_fileSlot, target);
    bakvoc::BackupFileInfo info;
    info.serverIndex = m_source.serverIndex;
    info.channel = m_source.channel;
    info.startDate = texts.startDate;
    info.startTime = texts.startTime;
    info.recordData = texts.recordData;
    info.isEvent = texts.isEvent;
    info.recordPath = target;
    info.frames = m_closedFrames.load();
    info.lastSecond = m_fileLastSecond;
    // Reported last, so the receiver hears of a file only under the name it really got, which may
    // differ from m_finalPath.
    Report(WM_BACKVOC_FILE_CLOSED,
           std::make_unique<platform::NoticeValue<bakvoc::BackupFileInfo>>(std::move(info)));
}

// Works from m_finalPath, so it must run before OpenFile picks the next name. Its callers have
// joined the writer by then.
void CBackupCopier::DiscardFile() {
    const QString part = bakvoc::PartPath(m_finalPath);
    QFile::remove(livewnd::SideFilePath(part));
    QFile::remove(part);
}

void CBackupCopier::OnWriteFailed() {
    if (m_failed) {
        return;
    }
    // Set first, so that frames drained while the stream closes are dropped and the failure is
    // reported once.
    m_failed = true;
    if (m_writer) {
        m_writer->PostClose();
        m_writer->Join();
        m_writer.reset();
    }
    DiscardFile();
    m_intake.FileClosed();
    if (m_stream) {
        m_stream->CloseStream();
        // This can run inside a call of the stream or in DrainQueue's loop, which still looks at
        // m_stream afterwards, so the release waits for the event loop.
        QTimer::singleShot(0, this, [this] {
            m_stream.reset();
            UpdateBusy();
        });
    }
    QString text;
    {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        text = m_errorText;
    }
    Report(WM_BACKVOC_WRITE_FAILED, std::make_unique<platform::NoticeValue<QString>>(text));
    UpdateBusy();
}

void CBackupCopier::Report(unsigned message, std::unique_ptr<platform::NoticeBlock> block) {
    // Counted before posting, since the receiver may take the notice at once and would otherwise
    // bring the count to -1. A failed post takes its count back.
    m_nPending.fetch_add(1);
    if (!platform::PostNotice(m_pReceiver, message, 0, m_source.channel, std::move(block))) {
        m_nPending.fetch_sub(1);
    }
}
