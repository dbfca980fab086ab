/*
 * Puts one interface over two ways of reading a recording: random access through an index, or
 * records found by walking the file. Opening picks the path, fills a summary with the file's ends
 * and starting position, and remembers the choice for later reads. After that the caller asks for
 * entries by number and gets back either a frame, a refusal to skip past, or an exception when
 * reading itself fails. Turning back uses a separate search that works on the index alone.
 */
#include "player/engine/CPlayFile.h"

#include "platform/cp949.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr std::uint8_t kKeyVideoBits = 0x0F;  // clear: a key video frame

bool IsKeyVideo(std::uint8_t flags) {
    // Only the low four bits count: 0x10 is a key frame, 0x11 is not.
    return (flags & kKeyVideoBits) == 0;
}

}  // namespace

bool CPlayFile::Open(const QString& path, bool kvxe, bool forward, Summary* summary) {
    Close();
    *summary = Summary();
    // ReadEntry chooses its reader by this flag, so it must match the one opened below.
    m_bKvxe = kvxe;
    if (!(kvxe ? OpenWalked(path, summary) : OpenIndexed(path, forward, summary))) {
        return false;
    }
    const livewnd::RecFileHeader& header = kvxe ? m_walker.Header() : m_reader.Header();
    summary->channel = header.channel;
    summary->caption = platform::FromCp949Field(header.cameraName.data(), header.cameraName.size());
    return true;
}

void CPlayFile::Close() {
    m_reader.Close();
    m_walker.Close();
}

bool CPlayFile::OpenWalked(const QString& path, Summary* summary) {
    if (!m_walker.Open(path)) {
        return false;
    }
    const int count = m_walker.RecordCount();
    summary->count = count;
    // An early end is not a failed open: the records before it stay playable and only a warning is
    // set.
    switch (m_walker.End()) {
        case CKVXEWalker::WalkEnd::EndOfFile:
            break;
        case CKVXEWalker::WalkEnd::Truncated:
            summary->warning =
                QStringLiteral("cut off after %1 records; played up to there").arg(count);
            break;
        case CKVXEWalker::WalkEnd::BadRecord:
        case CKVXEWalker::WalkEnd::ReadError:
            summary->warning =
                QStringLiteral("damaged after %1 records; played up to there").arg(count);
            break;
    }
    std::vector<std::uint8_t> frame;
    if (count > 0 && m_walker.ReadRecord(0, &frame) == CKVXEWalker::Result::Ok) {
        const FrameHeader fh = DecodeFrameHeader(frame.data());
        summary->firstSeq = fh.sequence;
        summary->lastSeq = fh.sequence;
        summary->firstTime = fh.time;
        if (fh.Kind() == FRAME_KIND_VIDEO) {
            summary->firstCode = fh.ResolutionCode();
        }
    }
    // With a single record, or when the last one cannot be read, lastSeq keeps the first record's
    // number.
    if (count > 1 && m_walker.ReadRecord(count - 1, &frame) == CKVXEWalker::Result::Ok) {
        summary->lastSeq = DecodeFrameHeader(frame.data()).sequence;
    }
    return true;
}

bool CPlayFile::OpenIndexed(const QString& path, bool forward, Summary* summary) {
    if (!m_reader.Open(path)) {
        return false;
    }
    const int count = m_reader.EntryCount();
    summary->count = count;
    // The start lies one step outside the entries, so the first step lands on entry 0 going
    // forward, or on count - 1 going backward.
    summary->start = forward ? -1 : count;
    // The index is walked only to its first and back from its last video
    // entry; forward, the reader then starts at the first key frame, since
    // nothing before it can be shown.
    using Want = CRecFileReader::Want;
    int first = -1;
    FrameHeader fh;
    if (m_reader.FindVideoEntry(Want::Video, 0, count, 1, &first, &fh) ==
        CRecFileReader::Result::Ok) {
        summary->firstSeq = fh.sequence;
        summary->lastSeq = fh.sequence;
        summary->firstTime = fh.time;
        summary->firstCode = fh.ResolutionCode();
        summary->videoSeen = true;
        int at = -1;
        if (m_reader.FindVideoEntry(Want::Video, count - 1, first, -1, &at, &fh) ==
            CRecFileReader::Result::Ok) {
            summary->lastSeq = fh.sequence;
        }
        if (forward) {
            const bool key = m_reader.FindVideoEntry(Want::KeyVideo, first, count, 1, &at, &fh) ==
                             CRecFileReader::Result::Ok;
            // With the first key frame at entry 12 the start is 11, so 12 is read first. Without a
            // key frame the start is the last entry, and the next step is already past the end.
            summary->start = key ? at - 1 : count - 1;
        }
    } else if (forward) {
        summary->start = count - 1;
    }
    return true;
}

// Check the return value before *taken, since a refused entry can leave it unwritten. True with
// *taken false means a sound entry that was passed over.
bool CPlayFile::ReadEntry(int index, bool all, std::vector<std::uint8_t>* frame, bool* taken) {
    if (m_bKvxe) {
        const CKVXEWalker::Result r = m_walker.ReadRecord(index, frame);
        if (r == CKVXEWalker::Result::Error) {
            throw std::runtime_error("read");
        }
        if (r != CKVXEWalker::Result::Ok) {
            return false;
        }
        *taken = all || IsKeyVideo((*frame)[8]);
        return true;
    }
    livewnd::RecIndexEntry e;
    const CRecFileReader::Result r = m_reader.ReadEntry(index, &e);
    if (r == CRecFileReader::Result::Error) {
        throw std::runtime_error("read");
    }
    // The index supplies this length, so it is held to the walked records' limit before any frame
    // is read.
    if (r != CRecFileReader::Result::Ok || e.length > CKVXEWalker::kMaxRecordLength) {
        return false;
    }
    // Backward and above 2x only key video is read; audio there would be
    // dropped anyway and would cost a wake each.
    *taken = all || IsKeyVideo(e.flags);
    if (!*taken) {
        return true;
    }
    const CRecFileReader::Result f = m_reader.ReadFrame(e, frame);
    if (f == CRecFileReader::Result::Error) {
        throw std::runtime_error("read");
    }
    return f == CRecFileReader::Result::Ok;
}

int CPlayFile::KeyEntryBefore(int from, int count, std::vector<std::uint8_t>* frame, bool* read) {
    *read = false;
    // A backward start equal to count comes in here: with 10 entries, 10 becomes 9. The inner max
    // keeps the upper bound from falling below 0 when there are no entries, which std::clamp
    // requires.
    from = std::clamp(from, 0, std::max(count - 1, 0));
    livewnd::RecIndexEntry e;
    for (int k = from; k >= 0; --k) {
        const CRecFileReader::Result r = m_reader.ReadEntry(k, &e);
        // Unlike ReadEntry this does not throw: a read error ends the search with 0 and *read
        // false, while a merely refused entry is stepped over.
        if (r == CRecFileReader::Result::Error) {
            break;
        }
        if (r == CRecFileReader::Result::Ok && IsKeyVideo(e.flags)) {
            *read = m_reader.ReadFrame(e, frame) == CRecFileReader::Result::Ok;
            // The position is returned even if its frame could not be read, so *frame counts only
            // when *read is true.
            return k;
        }
    }
    return 0;
}
