/*
 * Plays a recording in two steps that share a short queue. ReaderStep reads file entries into it;
 * DisplayStep takes the head once the pacer says it is due, then decodes and draws a picture or
 * posts audio to the window. OnPlayTimer wakes the two in turn, while OpenFile and StepFrame drive
 * them themselves to get one picture out of a paused window. The queue's lock covers the file and
 * the queue, m_decodeLock the decoder and its picture, and m_textLock the strings; m_textLock may
 * be taken inside either of the others.
 */
#include "player/engine/CPlayEngine.h"

#include "livewnd/pipeline/AudioBlock.h"
#include "livewnd/pipeline/CFramePipeline.h"
#include "player/engine/PlayNotices.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

// Joins the 33-bit, 90 kHz time stamp of an MPEG packet header from its 3, 8, 7, 8 and 7 bit
// pieces, skipping the marker bits, and halves it to 45 kHz so that it fits 32 bits. The bytes 21
// 00 05 BF 21 (hex) give 65536 + 24448 + 16 = 90000, so 45000 is returned, which is one second.
std::uint32_t Read45k(const std::uint8_t* p) {
    const std::uint64_t v =
        (static_cast<std::uint64_t>((p[0] >> 1) & 0x07) << 30) |
        (static_cast<std::uint64_t>(p[1]) << 22) | (static_cast<std::uint64_t>(p[2] >> 1) << 15) |
        (static_cast<std::uint64_t>(p[3]) << 7) | static_cast<std::uint64_t>(p[4] >> 1);
    return static_cast<std::uint32_t>(v >> 1);
}

// A stamp of 45000 becomes 1000 ms. Zero stands both for a real zero and for a frame without a
// stamp. The value starts again from 0 after about 26.5 hours, when the 33-bit stamp wraps.
std::uint32_t FrameStampMs(const std::uint8_t* frame, std::size_t length) {
    if (length <= static_cast<std::size_t>(kFrameHeaderSize)) {
        return 0;
    }
    return CPlayEngine::GetDTSInfo(frame + kFrameHeaderSize, length - kFrameHeaderSize) / 45;
}

}  // namespace

void CPlayEngine::Counters::Reset() {
    read = 0;
    skipped = 0;
    queued = 0;
    dropped = 0;
    shown = 0;
    audio = 0;
    fileEnds = 0;
    undecodable = 0;
}

std::uint32_t CPlayEngine::GetDTSInfo(const std::uint8_t* payload, std::size_t length) {
    if (payload == nullptr) {
        return 0;
    }
    // Here i stands on the stream id that follows the bytes 00 00 01; ids C0 to EF are the audio
    // and video streams. With the id at index 3, the flags are at 7, the presentation stamp at 9
    // to 13 and the decoding stamp at 14 to 18.
    for (std::size_t i = 3; i < length; ++i) {
        if (payload[i - 3] != 0 || payload[i - 2] != 0 || payload[i - 1] != 1 ||
            payload[i] < 0xC0 || payload[i] > 0xEF) {
            continue;
        }
        if (i + 4 >= length) {
            return 0;
        }
        const int bits = payload[i + 4] >> 6;
        // Flag value 2 means a presentation stamp alone, 3 means both, and then the decoding stamp
        // is used. For other values the search goes on to a later packet header.
        const std::size_t at = bits == 2 ? i + 6 : bits == 3 ? i + 11 : 0;
        if (at != 0 && at + 5 <= length) {
            return Read45k(payload + at);
        }
        i += 4;
    }
    return 0;
}

CPlayEngine::CPlayEngine(QObject* notify, platform::WPARAM sender, IPlayPresenter* presenter,
                         const platform::Clock& clock, Threads threads)
    : m_pNotify(notify),
      m_sender(sender),
      m_pPresenter(presenter),
      m_clock(clock),
      m_threads(
          threads, [this] { ReaderStep(); }, [this] { DisplayStep(); }) {
    m_readBuf.reserve(CKVXEWalker::kMaxRecordLength);
    m_displayBuf.resize(kMaxFrameSize);
}

CPlayEngine::~CPlayEngine() {
    // The steps use the decoder, so play is stopped before the decoder is closed.
    StopPlay();
    m_decoder.Close();
}

void CPlayEngine::SetFaultSink(FaultSink sink) {
    std::lock_guard lock(m_textLock);
    m_faultSink = std::move(sink);
}

void CPlayEngine::Fault(const QString& what) {
    FaultSink sink;
    QString line;
    {
        // The sink is copied and then called without m_textLock, so it may ask for Caption or
        // Path. The queue's lock or m_decodeLock can still be held by the code that reports the
        // fault.
        std::lock_guard lock(m_textLock);
        sink = m_faultSink;
        line = QStringLiteral("%1: %2").arg(QFileInfo(m_strPath).fileName(), what);
    }
    if (sink) {
        sink(line);
    }
}

QString CPlayEngine::Caption() const {
    std::lock_guard lock(m_textLock);
    return m_strCaption;
}

QString CPlayEngine::Path() const {
    std::lock_guard lock(m_textLock);
    return m_strPath;
}

std::vector<std::uint32_t> CPlayEngine::ShownSequences() const {
    std::lock_guard lock(m_textLock);
    return m_shownSeq;
}

void CPlayEngine::SetSpeed(int speed) {
    // Rounds down to a supported speed: 5 becomes 4, 100 becomes 8, and zero or a negative number
    // becomes 1.
    m_nSpeed = speed >= 8 ? 8 : speed >= 4 ? 4 : speed >= 2 ? 2 : 1;
}

// The caller holds m_decodeLock. The new picture buffer is all zeros, so m_bHavePicture is cleared
// to keep Redraw and CopyPicture from using it before a frame has been decoded.
void CPlayEngine::SetUpDecodeLocked() {
    const int w = m_nPictureWidth;
    const int h = m_nPictureHeight;
    m_picture.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3 + 2048, 0);
    m_bHavePicture = false;
    m_decoder.Open(this, w, h, livewnd::CVideoDecoder::kDisplayYuy2);
    if (m_pPresenter != nullptr) {
        m_pPresenter->SetUpPicture(w, h);
    }
}

void CPlayEngine::InitView(int pictureWidth, int pictureHeight) {
    std::lock_guard lock(m_decodeLock);
    m_nResolution = 2;
    m_nPictureWidth = pictureWidth;
    m_nPictureHeight = pictureHeight;
    m_bDecodable = false;
    SetUpDecodeLocked();
}

void CPlayEngine::ChangeResolution(int code) {
    std::lock_guard lock(m_decodeLock);
    const livewnd::PictureSize size =
        livewnd::PictureSizeForCode(code, {m_nPictureWidth.load(), m_nPictureHeight.load()});
    m_nResolution = code;
    m_bDecodable = false;
    // With the same size and an open decoder, the decoder and the last picture are kept; decoding
    // still waits for the next key frame.
    if (size.width == m_nPictureWidth && size.height == m_nPictureHeight && m_decoder.IsOpen()) {
        return;
    }
    m_nPictureWidth = size.width;
    m_nPictureHeight = size.height;
    SetUpDecodeLocked();
}

void CPlayEngine::EmptyQueue() {
    std::lock_guard lock(m_queue.Lock());
    m_queue.RemoveAll();
    m_queuedEntries.clear();
}

void CPlayEngine::OnPlayTimer() {
    if (m_bPaused) {
        return;
    }
    // The flag flips at each tick that is not paused, so each step gets every second one: a 10 ms
    // timer would give each a turn every 20 ms.
    if (m_bTickReader.exchange(false)) {
        if (m_bFileOpen) {
            m_threads.WakeReader();
        }
    } else {
        m_bTickReader = true;
        m_threads.WakeDisplay();
    }
}

// Returns the resolution code in use, or -1 when the file cannot be opened. The window stays
// paused afterwards; SetPlay starts the play. Finding no picture to show is reported through Fault
// but is not a failed open.
int CPlayEngine::OpenFile(const QString& path, bool forward, bool kvxe) {
    int firstCode = -1;
    {
        std::lock_guard lock(m_queue.Lock());
        m_bPaused = true;
        m_bOpening = true;
        m_bFirstFrame = false;
        m_bVideoSeen = false;
        m_bFirstPending = false;
        m_bDecoded = false;
        m_bDecodable = false;
        m_bAtEnd = false;
        m_bEndPosted = false;
        m_bFileOpen = false;
        m_bSkipSaid = false;
        m_bUndecodableSaid = false;
        // The end notice carries this number, so its receiver can tell an end that belongs to an
        // earlier file or play from a current one.
        ++m_nGeneration;
        m_bKvxe = kvxe;
        m_bForward = kvxe ? true : forward;
        m_queue.RemoveAll();
        m_queuedEntries.clear();
        m_nShownEntry = -1;
        m_pacer.Reset();
        m_nFirstSeq = 0;
        m_nLastSeq = 0;
        m_nCurSeq = 0;
        m_nFirstTime = 0;
        m_nCount = 0;
        m_nCurrent = -1;
        m_file.Close();
        {
            std::lock_guard text(m_textLock);
            m_strPath = path;
            m_strCaption.clear();
            m_shownSeq.clear();
        }
        CPlayFile::Summary file;
        if (!m_file.Open(path, kvxe, m_bForward, &file)) {
            Fault(kvxe ? QStringLiteral("cannot be opened or is not a recording")
                       : QStringLiteral("cannot be opened or is not a finished recording"));
            return -1;
        }
        m_nCount = file.count;
        if (!file.warning.isEmpty()) {
            Fault(file.warning);
        }
        m_nCurrent = file.start;
        m_nFirstSeq = file.firstSeq;
        m_nLastSeq = file.lastSeq;
        m_nFirstTime = file.firstTime;
        m_bVideoSeen = file.videoSeen;
        firstCode = file.firstCode;
        m_nChannel = file.channel;
        {
            std::lock_guard text(m_textLock);
            m_strCaption = file.caption;
        }
        m_bFileOpen = true;
    }
    // Done after the queue's lock is released, so that it is not held while ChangeResolution waits
    // for m_decodeLock.
    if (firstCode >= 0 && firstCode != m_nResolution) {
        ChangeResolution(firstCode);
    }
    m_threads.Start();
    // The first picture is shown although the window stays paused. The
    // reader reads on (over audio and entries it cannot use) until it has
    // queued the first key video frame, and the display shows that one;
    // nothing further is read or waited for, so a file with no picture the
    // player can show says so at once and the window is never held for long.
    bool queued = false;
    {
        std::lock_guard lock(m_queue.Lock());
        ReadNextLocked();
        queued = m_queue.GetSize() > 0;
        m_bFirstPending = queued;
    }
    if (queued) {
        // A zero wait clears a signal left over from an earlier open, which would otherwise end
        // the real wait below at once.
        m_firstShown.WaitFor(std::chrono::milliseconds(0));
        m_threads.WakeDisplay();
        if (!m_threads.IsManual()) {
            m_firstShown.WaitFor(std::chrono::milliseconds(kFirstPictureWaitMs));
        }
    }
    m_bOpening = false;
    if (!queued) {
        Fault(m_bVideoSeen ? QStringLiteral("no key frame, so no picture to show")
                           : QStringLiteral("holds no video"));
    }
    return m_nResolution;
}

// The caller holds the queue's lock. Frames queued for the old direction are thrown away, and
// decoding waits for a key frame.
void CPlayEngine::ChangeDirectionLocked(bool forward) {
    m_queue.RemoveAll();
    m_queuedEntries.clear();
    m_bForward = forward;
    m_bDecodable = false;
    // Without an index no key frame can be looked up, so reading goes on from the current
    // position.
    if (m_bKvxe || !m_file.IsIndexed()) {
        return;
    }
    std::vector<std::uint8_t> frame;
    bool read = false;
    // The search starts from the picture last shown, not from the read position, which may be
    // several queued frames further on. For a key frame at entry 40, m_nCurrent becomes 39 forward
    // or 41 backward, and the reader's next move lands on 40 either way.
    const int key = m_file.KeyEntryBefore(m_nShownEntry >= 0 ? m_nShownEntry : m_nCurrent.load(),
                                          m_nCount, &frame, &read);
    if (read) {
        m_pacer.SetVideoStamp(FrameStampMs(frame.data(), frame.size()));
    }
    // The reader moves before it reads: the key frame is the next one read.
    m_nCurrent = forward ? key - 1 : key + 1;
    m_nShownEntry = key;
}

void CPlayEngine::SetPlay(bool forward) {
    // Paused while the state changes, so the timer wakes neither step in between.
    m_bPaused = true;
    {
        std::lock_guard lock(m_queue.Lock());
        if (m_bKvxe) {
            forward = true;
        }
        if (forward != m_bForward) {
            ChangeDirectionLocked(forward);
        }
        // When play is started again at the end of the file, the reader finds no further entry and
        // the end is posted once more, under the new generation.
        m_bAtEnd = false;
        m_bEndPosted = false;
        ++m_nGeneration;
        m_bOpening = false;
        m_pacer.Clear();
    }
    m_bPaused = false;
}

// Shows one more picture and leaves the window paused; true when a picture was decoded. m_bOpening
// lets both steps work despite the pause, and m_bStepping makes PopFrame stop after the first
// decoded picture.
bool CPlayEngine::StepFrame(bool forward) {
    m_bPaused = true;
    {
        std::lock_guard lock(m_queue.Lock());
        if (!m_bFileOpen) {
            return false;
        }
        if (m_bKvxe) {
            forward = true;
        }
        if (forward != m_bForward) {
            ChangeDirectionLocked(forward);
            m_bAtEnd = false;
            m_bEndPosted = false;
        }
        m_bDecoded = false;
        m_bOpening = true;
        m_bStepping = true;
    }
    // One try may be spent on audio or on a dropped frame, so several are allowed before giving
    // up.
    for (int tries = 0; tries < kStepTries && !m_bDecoded; ++tries) {
        // A step is not paced: it shows the next picture at once.
        m_pacer.Clear();
        m_threads.WakeReader();
        m_threads.Nap(2);
        m_threads.WakeDisplay();
        m_threads.Nap(2);
    }
    // m_bDecoded is read again after this nap, so a picture that finishes late still counts.
    m_threads.Nap(4);
    m_bOpening = false;
    m_bStepping = false;
    return m_bDecoded;
}

void CPlayEngine::StopPlay() {
    // Comes before the lock is taken, because a step already under way may need that lock to
    // finish.
    m_threads.Stop();
    std::lock_guard lock(m_queue.Lock());
    m_queue.RemoveAll();
    m_queuedEntries.clear();
    m_file.Close();
    m_bFileOpen = false;
    m_bPaused = true;
    m_bOpening = false;
    ++m_nGeneration;
}

// The caller holds the queue's lock. m_nCurrent is the entry last tried, so the code moves first
// and reads after. None means that no file is open or the queue is full, and then the position
// does not move.
CPlayEngine::Take CPlayEngine::ReadNextLocked() {
    if (!m_bFileOpen || m_queue.GetSize() >= kMaxQueued) {
        return Take::None;
    }
    const int count = m_nCount;
    // One wake reads on to the next frame it queues, so skipped entries never
    // slow the play down.
    for (;;) {
        if (m_bAtEnd) {
            return Take::End;
        }
        int cur = m_nCurrent;
        if (m_bForward) {
            if (cur + 1 >= count) {
                m_bAtEnd = true;
                continue;
            }
            ++cur;
        } else {
            // Going back, entry 1 leads to 0, and at 0 the end is reached. A position past the
            // last entry is pulled in: with 10 entries, 15 leads to 9.
            if (cur <= 0) {
                m_bAtEnd = true;
                continue;
            }
            cur = std::min(cur - 1, count - 1);
        }
        // Stored before the read, so a damaged entry is passed and not tried again.
        m_nCurrent = cur;
        bool taken = false;
        bool ok = false;
        try {
            // Backward and above 2x only key video is read.
            ok = m_file.ReadEntry(cur, m_bForward && m_nSpeed <= 2, &m_readBuf, &taken);
        } catch (const std::exception&) {
            Fault(QStringLiteral("read error; the rest of the file is skipped"));
            // Ends the reading, but frames already queued are still shown before the end is
            // posted.
            m_bAtEnd = true;
            continue;
        }
        // A failed read is counted, and reported once per opened file. An entry that reads well
        // but is not taken is passed over without either.
        if (!ok) {
            ++m_stats.skipped;
            if (!m_bSkipSaid) {
                m_bSkipSaid = true;
                Fault(QStringLiteral("damaged entries skipped"));
            }
            continue;
        }
        if (!taken) {
            continue;
        }
        ++m_stats.read;
        // QueueFrameLocked returns nothing, so growth of the list shows whether the frame went in.
        // Its placeholder -1 is then replaced by the entry number.
        const std::size_t before = m_queuedEntries.size();
        QueueFrameLocked(m_readBuf);
        if (m_queuedEntries.size() != before) {
            m_queuedEntries.back() = cur;
            return Take::Queued;
        }
    }
}

void CPlayEngine::QueueFrameLocked(const std::vector<std::uint8_t>& frame) {
    if (frame.size() < static_cast<std::size_t>(kFrameHeaderSize)) {
        return;
    }
    const FrameHeader fh = DecodeFrameHeader(frame.data());
    if (!m_bFirstFrame) {
        // Nothing before the first key video frame could be shown or paced.
        if (fh.Kind() != FRAME_KIND_VIDEO) {
            return;
        }
        m_bVideoSeen = true;
        if (!fh.IsKey()) {
            return;
        }
        m_bFirstFrame = true;
        m_pacer.SetVideoStamp(FrameStampMs(frame.data(), frame.size()));
    }
    auto buf = std::make_unique<CFrameBuf>();
    if (!buf->Alloc(static_cast<unsigned>(frame.size()))) {
        return;
    }
    std::copy(frame.begin(), frame.end(), buf->m_pData);
    // The entry list grows only together with the queue: PopFrame removes the head of both and
    // relies on them matching.
    if (m_queue.Add(std::move(buf))) {
        m_queuedEntries.push_back(-1);
        ++m_stats.queued;
    }
}

// The caller holds the queue's lock. Waiting for an empty queue lets the last frames out first,
// and the exchange keeps the notice to one per play. Both steps call this, since either may be the
// one that finds the play finished.
void CPlayEngine::PostEndLocked() {
    // An open or a step that meets the end says so only once play resumes.
    if (m_bAtEnd && !m_bOpening && m_queue.GetSize() == 0 && !m_bEndPosted.exchange(true)) {
        ++m_stats.fileEnds;
        platform::PostNotice(m_pNotify, WM_PLAY_FILE_END, m_sender,
                             static_cast<platform::LPARAM>(m_nGeneration.load()));
    }
}

void CPlayEngine::ReaderStep() {
    if (!m_threads.IsRunning()) {
        return;
    }
    std::lock_guard lock(m_queue.Lock());
    if (!m_bFileOpen || (m_bPaused && !m_bOpening)) {
        return;
    }
    ReadNextLocked();
    PostEndLocked();
}

// Copies the next video frame that is due into m_displayBuf and returns its length. Zero means no
// picture this time: the queue is empty, the head is not due and stays there, or the head was
// audio or was dropped.
int CPlayEngine::PopFrame(bool* first) {
    std::lock_guard lock(m_queue.Lock());
    *first = false;
    if (!m_threads.IsRunning() || (m_bPaused && !m_bOpening) || m_queue.GetSize() == 0) {
        return 0;
    }
    if (m_bStepping && m_bDecoded) {
        return 0;
    }
    const CFrameBuf* head = m_queue.GetAt(0);
    const std::size_t length = head->m_nSize;
    const auto dropHead = [this] {
        m_queue.RemoveHead();
        m_queuedEntries.pop_front();
    };
    bool drop = length <= static_cast<std::size_t>(kFrameHeaderSize);
    FrameHeader fh;
    if (!drop) {
        fh = DecodeFrameHeader(head->m_pData);
        // The header's own length must match the stored one. The sum is made in 64 bits, so a huge
        // payloadLength cannot wrap round to a matching value.
        drop = std::uint64_t{fh.payloadLength} + kFrameHeaderSize != length;
    }
    const bool forward = m_bForward;
    const int speed = m_nSpeed;
    const bool video = fh.Kind() == FRAME_KIND_VIDEO;
    if (!drop) {
        // At 2x forward, video between key frames is kept but audio goes; at 4x or backward only
        // key video is left. The reader filters too, but frames queued before a change of speed
        // are still here.
        drop = (!fh.IsKey() && (speed > 2 || !forward)) || (!video && (speed >= 2 || !forward));
    }
    if (drop) {
        dropHead();
        ++m_stats.dropped;
        return 0;
    }
    const std::uint32_t t = FrameStampMs(head->m_pData, length);
    const std::uint32_t now = m_clock.NowMs();
    if (!video) {
        if (fh.Kind() != FRAME_KIND_AUDIO) {
            dropHead();
            ++m_stats.dropped;
            return 0;
        }
        // Audio is paced at its own rate, whatever the speed (it only plays at 1x).
        if (!m_pacer.AudioDue(t, now)) {
            return 0;
        }
        std::unique_ptr<AudioBlock> block =
            AudioBlock::FromFrame(head->m_pData, static_cast<int>(length));
        if (block != nullptr && block->m_data.size() == 8u + kAudioCodeBytes) {
            platform::PostNotice(m_pNotify, WM_LIVE_AUDIO, m_sender, 0, std::move(block));
            ++m_stats.audio;
        } else {
            ++m_stats.dropped;
        }
        // Also told of a block that was not posted, so one bad block does not hold up the audio
        // after it.
        m_pacer.AudioPlayed(t, now);
        dropHead();
        return 0;
    }
    if (!m_pacer.VideoDue(t, now, forward, speed)) {
        return 0;
    }
    // The copy lets the head be removed and the lock released before the slow decoding starts, so
    // the reader can go on meanwhile.
    std::copy_n(head->m_pData, length, m_displayBuf.begin());
    m_pacer.VideoShown(t, now, forward, speed);
    // Read before dropHead removes the number; ChangeDirectionLocked starts its search from it.
    m_nShownEntry = m_queuedEntries.front();
    dropHead();
    *first = m_bFirstPending.exchange(false);
    return static_cast<int>(length);
}

void CPlayEngine::DisplayStep() {
    if (!m_threads.IsRunning()) {
        return;
    }
    bool first = false;
    const int length = PopFrame(&first);
    if (length <= 0) {
        std::lock_guard lock(m_queue.Lock());
        PostEndLocked();
        return;
    }
    ShowFrame(length);
    // Signalled even when the picture could not be decoded, so OpenFile does not sit out its whole
    // wait for a bad first frame.
    if (first) {
        m_firstShown.Set();
    }
}

void CPlayEngine::ShowFrame(int length) {
    const FrameHeader fh = DecodeFrameHeader(m_displayBuf.data());
    m_nCurSeq = fh.sequence;
    m_nShownTime = fh.time;
    // Posted before any decoding, so the position also moves on over frames that cannot be shown.
    platform::PostNotice(m_pNotify, WM_PLAY_POSITION, m_sender,
                         static_cast<platform::LPARAM>(fh.time));
    if (!fh.IsMpeg4()) {
        // The player decodes MPEG-4 only; a JPEG channel's recording plays
        // through (times, audio) without pictures.
        ++m_stats.undecodable;
        if (!m_bUndecodableSaid.exchange(true)) {
            Fault(fh.CodecNibble() == kCodecJpeg
                      ? QStringLiteral("JPEG video, which this player does not show")
                      : QStringLiteral("video of codec %1, which this player does not show")
                            .arg(fh.CodecNibble()));
        }
        return;
    }
    if (fh.IsKey()) {
        m_bDecodable = true;
    }
    // ChangeResolution clears m_bDecodable, so a key frame has to set it again. Any other frame
    // that brings a new resolution is not decoded, and the display waits for the next key frame.
    if (fh.ResolutionCode() != m_nResolution) {
        ChangeResolution(fh.ResolutionCode());
        if (fh.IsKey()) {
            m_bDecodable = true;
        }
    }
    // Taken only now because ChangeResolution above locks m_decodeLock itself.
    std::lock_guard lock(m_decodeLock);
    if (!m_bDecodable) {
        return;
    }
    const bool ok =
        m_decoder.Decode(m_displayBuf.data() + kFrameHeaderSize, length - kFrameHeaderSize,
                         m_picture.data(), false, m_picture.size());
    if (!ok) {
        // Wait for the next key frame.
        m_bDecodable = false;
        ++m_stats.undecodable;
        if (!m_bUndecodableSaid.exchange(true)) {
            Fault(QStringLiteral("a frame could not be decoded (sequence %1)").arg(fh.sequence));
        }
        return;
    }
    m_bHavePicture = true;
    if (m_pPresenter != nullptr) {
        m_pPresenter->DrawPicture(m_picture.data());
    }
    ++m_stats.shown;
    {
        std::lock_guard text(m_textLock);
        m_shownSeq.push_back(fh.sequence);
    }
    // Set after the picture has been handed to the presenter; it is what StepFrame polls for and
    // what stops PopFrame during a step.
    m_bDecoded = true;
}

void CPlayEngine::Redraw() {
    // Held while drawing, so the display step cannot decode into m_picture at the same time.
    std::lock_guard lock(m_decodeLock);
    if (m_bHavePicture && m_pPresenter != nullptr) {
        m_pPresenter->DrawPicture(m_picture.data());
    }
}

bool CPlayEngine::CopyPicture(std::vector<std::uint8_t>* yuy2, int* width, int* height) const {
    std::lock_guard lock(m_decodeLock);
    if (!m_bHavePicture) {
        return false;
    }
    *width = m_nPictureWidth;
    *height = m_nPictureHeight;
    // YUY2 takes two bytes a pixel, so 352 by 288 gives 202752 bytes. m_picture is larger than
    // that, and the rest of it is not copied.
    const std::size_t bytes =
        static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height) * 2;
    yuy2->assign(m_picture.begin(), m_picture.begin() + static_cast<std::ptrdiff_t>(bytes));
    return true;
}
