/*
 * ReadFrame moves one index entry per call and queues its frame if the speed and direction want
 * it; SetFrameMove and PlayReady call it in bounded loops of their own. File and position change
 * under the queue's lock, which has to be recursive because HandleEndLocked runs under it and
 * calls PlayContinueFile, which takes it again. Reaching the end of the index only sets m_atEnd;
 * HandleEndLocked follows when the queue has drained, so the last frames leave the queue before
 * the tile pauses or the next file opens.
 */
#include "livewnd/record/CKVXFilePlayer.h"

#include "livewnd/stream/StreamPacket.h"
#include "platform/cp949.h"

#include <QFile>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using livewnd::RecIndexEntry;

CKVXFilePlayer::CKVXFilePlayer(CFrameQueue& queue, IFilePlaybackHost& host)
    : m_queue(queue), m_host(host) {}

CKVXFilePlayer::~CKVXFilePlayer() {
    Close();
}

void CKVXFilePlayer::Close() {
    std::lock_guard<std::recursive_mutex> lock(m_queue.Lock());
    m_reader.Close();
    m_filePlay = false;
}

bool CKVXFilePlayer::OpenLocked(const QString& path) {
    m_path = path;
    if (!m_reader.Open(path)) {
        return false;
    }
    m_current = -1;
    m_count = m_reader.EntryCount();
    return true;
}

bool CKVXFilePlayer::PlayFile(int sessionIndex, int placeIndex, int channel, const QString& path,
                              bool continuous) {
    std::lock_guard<std::recursive_mutex> lock(m_queue.Lock());
    m_reader.Close();
    m_hasVideo = false;
    m_host.SetPause(true);
    m_filePlay = true;
    m_forward = true;
    m_atEnd = false;
    m_host.ClearDecodable();
    m_sessionIndex = sessionIndex;
    m_placeIndex = placeIndex;
    m_channel = channel;
    m_continuous = continuous;
    m_current = -1;
    m_count = 0;
    if (!OpenLocked(path)) {
        return false;
    }
    const livewnd::RecFileHeader& header = m_reader.Header();
    m_caption = platform::FromCp949Field(header.cameraName.data(), header.cameraName.size());
    if (m_channel == -1) {
        m_channel = header.channel;
    }
    m_byRecordTime = header.secondMap;
    m_host.ClearPacing();
    return true;
}

bool CKVXFilePlayer::ReadFrame() {
    // Step mode passes the pause check because SetFrameMove pauses the tile and then reads through
    // this same method.
    if (m_host.IsPaused() && !m_stepMode) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_queue.Lock());
    if (m_queue.GetSize() >= kMaxQueued) {
        return false;
    }
    if (m_atEnd) {
        if (m_queue.GetSize() == 0) {
            HandleEndLocked();
            return true;
        }
        return false;
    }
    const int count = m_count;
    int current = m_current;
    if (m_forward) {
        if (current + 1 >= count) {
            m_atEnd = true;
            return false;
        }
        ++current;
    } else {
        if (current < 1) {
            m_atEnd = true;
            return false;
        }
        // PlayContinueFile enters a file backwards with m_current equal to the count, so with 10
        // entries the first step lands on 9. The min keeps a position beyond the count inside the
        // index.
        current = std::min(current, count) - 1;
    }
    // Stored before the entry is read, so an entry that is skipped or unreadable is not tried
    // again by the next call.
    m_current = current;

    RecIndexEntry entry;
    CRecFileReader::Result r = m_reader.ReadEntry(current, &entry);
    if (r == CRecFileReader::Result::Ok) {
        const bool key = (entry.flags & 0x03) == 0;
        const bool video = (entry.flags & 0x0C) == 0;
        const int speed = m_speed;
        // A non-key frame builds on frames before it, which are not there when playing backwards
        // or above speed 2. Flags 0x01 at speed 4 are therefore passed over, while at speed 2
        // forwards that entry is read and flags 0x04 are dropped.
        if (!key && (speed > 2 || !m_forward)) {
            return false;
        }
        if (speed == 2 && m_forward && !video) {
            return false;
        }
        std::vector<std::uint8_t> bytes;
        r = m_reader.ReadFrame(entry, &bytes);
        if (r == CRecFileReader::Result::Ok) {
            auto frame = std::make_unique<CFrameBuf>();
            if (!frame->Alloc(static_cast<unsigned>(bytes.size()))) {
                return false;
            }
            std::copy(bytes.begin(), bytes.end(), frame->m_pData);
            const FrameHeader header = DecodeFrameHeader(frame->m_pData);
            if (!m_queue.Add(std::move(frame))) {
                return false;
            }
            if (!m_hasVideo && header.Kind() == FRAME_KIND_VIDEO) {
                m_hasVideo = true;
                if (header.ResolutionCode() != m_host.Resolution()) {
                    m_host.ChangeResolution(header.ResolutionCode());
                }
            }
            return true;
        }
    }
    // A read error ends the file at once, without waiting for the queue to drain. A Skip only
    // returns false, and the next call goes on with the following entry.
    if (r == CRecFileReader::Result::Error) {
        m_atEnd = true;
        HandleEndLocked();
        return true;
    }
    return false;
}

QString CKVXFilePlayer::NextSeriesPath(const QString& path) {
    const qsizetype underscore = path.lastIndexOf(QChar('_'));
    const qsizetype dot = path.lastIndexOf(QChar('.'));
    if (underscore < 0 || dot <= underscore) {
        return QString();
    }
    bool ok = false;
    // "cam_12.kvx" gives 12 and leads to "cam_13.kvx". An underscore that belongs to a folder
    // name, as in "a_1/b.kvx", leaves "1/b", which is no number, so the result is empty.
    const long long n = path.mid(underscore + 1, dot - underscore - 1).toLongLong(&ok);
    if (!ok) {
        return QString();
    }
    return path.left(underscore + 1) + QString::number(n + 1) + QStringLiteral(".kvx");
}

void CKVXFilePlayer::HandleEndLocked() {
    if (!m_continuous) {
        m_host.SetPause(true);
        return;
    }
    m_filePlay = false;
    // PlayContinueFile does not clear m_atEnd when it succeeds; left set, it would make ReadFrame
    // treat the new file as finished.
    m_atEnd = false;
    const QString next = NextSeriesPath(m_path);
    if (!next.isEmpty() && QFile::exists(next) && PlayContinueFile(next)) {
        return;
    }
    // The series ends here. The tile stays in file mode, so what is still
    // queued is shown, the tile pauses once the queue is empty, and closing
    // the tile closes the file.
    m_filePlay = true;
    m_atEnd = true;
    // With m_atEnd set and this cleared, the next ReadFrame that finds the queue empty comes back
    // here and only pauses.
    m_continuous = false;
    if (m_queue.GetSize() == 0) {
        m_host.SetPause(true);
    }
}

bool CKVXFilePlayer::PlayContinueFile(const QString& path) {
    std::lock_guard<std::recursive_mutex> lock(m_queue.Lock());
    m_reader.Close();
    if (!OpenLocked(path)) {
        m_count = 0;
        m_atEnd = true;
        m_host.SetPause(true);
        return false;
    }
    if (!m_forward) {
        // Backwards, a file is entered from its end.
        m_current = m_count.load();
    }
    m_filePlay = true;
    return true;
}

void CKVXFilePlayer::SetPlay(bool forward) {
    m_host.SetPause(true);
    // Queued frames are in the old order, so a turn drops them. m_current is kept, so reading
    // turns round where it stands, and clearing m_atEnd lets a finished file run the other way.
    if (forward != m_forward) {
        std::lock_guard<std::recursive_mutex> lock(m_queue.Lock());
        m_queue.RemoveAll();
        m_host.ClearDecodable();
        m_forward = forward;
        m_atEnd = false;
    }
    m_stepMode = false;
    m_host.SetPause(false);
    m_host.ClearPacing();
}

void CKVXFilePlayer::SetFrameMove(bool forward) {
    m_host.SetPause(true);
    m_stepMode = true;
    if (forward != m_forward) {
        std::lock_guard<std::recursive_mutex> lock(m_queue.Lock());
        m_queue.RemoveAll();
        m_forward = forward;
        m_atEnd = false;
    }
    m_host.ClearPacing();
    for (int i = 0; i < kStepTries; ++i) {
        ReadFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Asked even when ReadFrame queued nothing, since a frame queued earlier may still give
        // the picture.
        if (m_host.ShowStep()) {
            break;
        }
    }
}

void CKVXFilePlayer::PlayReady() {
    // Stays on after this method returns, until SetPlay clears it.
    m_stepMode = true;
    for (int i = 0; i < kStepTries; ++i) {
        if (ReadFrame()) {
            // The first try only primes the pipeline; its picture does not count.
            if (m_host.ShowStep() && i > 0) {
                break;
            }
        }
    }
    m_host.ClearDecodable();
    m_host.ClearPacing();
}
