#include "livewnd/record/CWriteKVXThread.h"

#include "livewnd/record/RecRecovery.h"
#include "livewnd/stream/StreamPacket.h"
#include "platform/cp949.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

using livewnd::RecIndexEntry;
using platform::DurableFile;

namespace {

// Only one writer at a time may hold a file: a new writer of the same slot
// (a stop and start within ten minutes) waits until the old one has closed
// it, instead of finding its side file and taking the file for a crashed one.
class PathClaims {
public:
    bool Claim(const QString& path) {
        // Polled rather than a timed wait: the old writer is only finishing
        // its file, and this stays within what the thread checkers follow.
        for (int tries = 0; tries < 3000; ++tries) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_paths.insert(path).second) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void Release(const QString& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paths.erase(path);
    }

private:
    std::mutex m_mutex;
    std::set<QString> m_paths;
};

PathClaims& Claims() {
    static PathClaims claims;
    return claims;
}

}  // namespace

CWriteKVXThread::CWriteKVXThread(int serverIndex, int channel, const QString& cameraName,
                                 const QString& path)
    : m_strPath(path) {
    m_header.serverIndex = static_cast<std::uint16_t>(serverIndex);
    m_header.channel = static_cast<std::uint8_t>(channel);
    platform::ToCp949Field(cameraName, m_header.cameraName.data(), m_header.cameraName.size());
    m_thread.SetInitHook([this] { return InitInstance(); });
    m_thread.SetExitHook([this] { ExitInstance(); });
    m_thread.SetHandler(livewnd::WM_RECORD_FRAME, [this](platform::ThreadMessage& msg) {
        auto* frame = dynamic_cast<platform::NoticeValue<RecordFrame>*>(msg.block.get());
        if (frame != nullptr) {
            OnRecordFrame(frame->value);
        }
    });
    m_thread.SetHandler(livewnd::WM_RECORD_CLOSE,
                        [this](platform::ThreadMessage&) { OnRecordClose(); });
}

CWriteKVXThread::~CWriteKVXThread() {
    // A writer that is dropped while running still closes its file properly.
    PostClose();
    m_thread.Join();
}

bool CWriteKVXThread::Start() {
    return m_thread.Start();
}

bool CWriteKVXThread::PostFrame(const livewnd::RecordFrameInfo& info,
                                std::vector<std::uint8_t> frame) {
    auto block =
        std::make_unique<platform::NoticeValue<RecordFrame>>(RecordFrame{info, std::move(frame)});
    return m_thread.Post(livewnd::WM_RECORD_FRAME, 0, 0, std::move(block));
}

bool CWriteKVXThread::PostClose() {
    return m_thread.Post(livewnd::WM_RECORD_CLOSE);
}

void CWriteKVXThread::Fail(const QString& what, int err) {
    m_bFileGood = false;
    if (m_errorSink) {
        m_errorSink(QStringLiteral("%1 %2:\n%3").arg(what, m_strPath, qt_error_string(err)));
    }
}

bool CWriteKVXThread::InitInstance() {
    if (!Claims().Claim(m_strPath)) {
        Fail(QStringLiteral("The file is in use"), EBUSY);
        return true;
    }
    m_claimed = true;
    const QString side = livewnd::SideFilePath(m_strPath);
    if (QFile::exists(m_strPath)) {
        // A side file means the file was never closed: bring it back rather
        // than lose what it holds. A closed file whose header does not hold
        // together is mended the same way.
        if (QFile::exists(side) || !livewnd::IsClosedRecordingSound(m_strPath)) {
            livewnd::RecoverRecording(m_strPath);
        }
    } else if (QFile::exists(side)) {
        QFile::remove(side);
    }
    if (QFile::exists(m_strPath)) {
        if (OpenResume()) {
            return true;
        }
        CloseFiles();
        if (!m_bFileGood) {
            return true;
        }
    }
    OpenNew();
    return true;
}

bool CWriteKVXThread::OpenNew() {
    m_bResume = false;
    if (!m_indexFile.Open(livewnd::SideFilePath(m_strPath), DurableFile::Access::CreateWrite)) {
        Fail(QStringLiteral("Cannot create"), errno);
        return false;
    }
    if (!m_dataFile.Open(m_strPath, DurableFile::Access::CreateReadWrite)) {
        Fail(QStringLiteral("Cannot create"), errno);
        return false;
    }
    std::uint8_t raw[livewnd::kRecHeaderSize];
    m_header.indexOffset = 0;
    livewnd::EncodeRecFileHeader(m_header, raw);
    if (!m_dataFile.Write(raw, sizeof raw)) {
        Fail(QStringLiteral("Cannot write"), errno);
        return false;
    }
    m_dataPos = livewnd::kRecHeaderSize;
    return true;
}

bool CWriteKVXThread::OpenResume() {
    std::uint64_t length = 0;
    std::uint8_t raw[livewnd::kRecHeaderSize];
    if (!m_dataFile.Open(m_strPath, DurableFile::Access::ReadWrite) || !m_dataFile.Size(&length) ||
        !m_dataFile.ReadAt(0, raw, sizeof raw)) {
        Fail(QStringLiteral("Cannot open"), errno);
        return false;
    }
    const livewnd::RecFileHeader old = livewnd::DecodeRecFileHeader(raw);
    if (!old.HasMagic() || old.indexOffset < livewnd::kRecHeaderSize || old.indexOffset > length) {
        // Recovery could not make sense of it: keep it under another name
        // and record afresh.
        m_dataFile.Close();
        livewnd::SetFileAside(m_strPath);
        return false;
    }
    std::vector<std::uint8_t> index(length - old.indexOffset);
    if (!m_indexFile.Open(livewnd::SideFilePath(m_strPath), DurableFile::Access::CreateWrite) ||
        !m_dataFile.ReadAt(old.indexOffset, index.data(), index.size()) ||
        !m_indexFile.Write(index.data(), index.size()) || !m_indexFile.Sync() ||
        !m_dataFile.Truncate(old.indexOffset) || !m_dataFile.Seek(old.indexOffset)) {
        Fail(QStringLiteral("Cannot resume"), errno);
        return false;
    }
    m_header = old;
    m_resumeMap = old;
    m_dataPos = old.indexOffset;
    m_entriesInFile = static_cast<std::uint32_t>(index.size() / livewnd::kRecIndexEntrySize);
    if (!index.empty()) {
        // Frames since key continue from the file's last entry.
        m_nSinceKey = index[(m_entriesInFile - 1) * livewnd::kRecIndexEntrySize + 10];
    }
    m_bResume = true;
    return true;
}

void CWriteKVXThread::OnRecordFrame(RecordFrame& frame) {
    if (m_closed) {
        return;
    }
    const bool key = (frame.info.flags & 0x03) == 0;
    if (!m_bKeySeen) {
        if (!key) {
            return;
        }
        m_bKeySeen = true;
    }
    if (!m_bFileGood || !m_dataFile.IsOpen() || !m_indexFile.IsOpen()) {
        OnRecordClose();
        return;
    }
    const int second = livewnd::SlotSecond(static_cast<std::time_t>(frame.info.time));
    if (m_bResume && m_resumeMap.IsSecondMarked(second)) {
        m_bAwaitKeyVideo = true;
        return;
    }
    if (m_bAwaitKeyVideo) {
        const bool video = (frame.info.flags & 0x0C) == FRAME_KIND_VIDEO;
        if (!key || !video) {
            return;
        }
        m_bAwaitKeyVideo = false;
    }
    if (frame.bytes.size() != frame.info.length || m_dataPos + frame.bytes.size() > 0xFFFFFFFFull) {
        return;
    }
    m_nSinceKey = key ? 0 : m_nSinceKey + 1;
    RecIndexEntry entry;
    entry.offset = static_cast<std::uint32_t>(m_dataPos);
    entry.length = frame.info.length;
    entry.flags = frame.info.flags;
    entry.format = frame.info.format;
    entry.sinceKey = static_cast<std::uint8_t>(m_nSinceKey);
    std::uint8_t raw[livewnd::kRecIndexEntrySize];
    livewnd::EncodeRecIndexEntry(entry, raw);
    if (!m_indexFile.Write(raw, sizeof raw) ||
        !m_dataFile.Write(frame.bytes.data(), frame.bytes.size())) {
        Fail(QStringLiteral("Cannot write"), errno);
        return;
    }
    m_dataPos += frame.bytes.size();
    ++m_entriesInFile;
    m_nFrames.fetch_add(1);
    m_header.MarkSecond(second);
}

void CWriteKVXThread::OnRecordClose() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    bool indexed = false;
    if (m_dataFile.IsOpen() && m_indexFile.IsOpen()) {
        m_indexFile.Close();
        const QString side = livewnd::SideFilePath(m_strPath);
        QFile sideFile(side);
        std::uint8_t raw[livewnd::kRecHeaderSize];
        m_header.indexOffset = static_cast<std::uint32_t>(m_dataPos);
        livewnd::EncodeRecFileHeader(m_header, raw);
        if (sideFile.open(QIODevice::ReadOnly)) {
            const QByteArray index = sideFile.readAll();
            sideFile.close();
            const auto* p = reinterpret_cast<const std::uint8_t*>(index.constData());
            const auto size = static_cast<std::size_t>(index.size());
            indexed = m_dataFile.Seek(m_dataPos) && m_dataFile.Write(p, size) &&
                      m_dataFile.Truncate(m_dataPos + size) &&
                      m_dataFile.WriteAt(0, raw, sizeof raw) && m_dataFile.Sync();
        }
        if (indexed) {
            // Without the index in place the side file is what lets the
            // next start bring the file back, so it goes only now.
            QFile::remove(side);
        } else {
            Fail(QStringLiteral("Cannot close"), errno);
        }
    }
    CloseFiles();
    if (indexed && m_entriesInFile == 0) {
        // Nothing was ever recorded into it (no key frame arrived).
        QFile::remove(m_strPath);
    }
    if (m_claimed) {
        Claims().Release(m_strPath);
        m_claimed = false;
    }
    if (indexed && m_entriesInFile > 0 && m_closedHook) {
        m_closedHook(static_cast<int>(m_entriesInFile));
    }
    m_thread.Stop(platform::WorkerThread::StopMode::Now);
}

void CWriteKVXThread::ExitInstance() {
    // Ended without a close message (stopped from outside): finish the file
    // all the same.
    OnRecordClose();
}

void CWriteKVXThread::CloseFiles() {
    m_indexFile.Close();
    m_dataFile.Close();
}
