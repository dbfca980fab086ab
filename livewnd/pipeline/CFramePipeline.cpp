#include "livewnd/pipeline/CFramePipeline.h"

#include "livewnd/pipeline/AudioBlock.h"
#include "livewnd/pipeline/CJpegDecoder.h"
#include "livewnd/pipeline/LiveNotices.h"
#include "livewnd/pipeline/PesTimeStamp.h"
#include "platform/cp949.h"

#include <cstring>

namespace livewnd {

namespace {

// The pipeline's own request for the next frame, posted from the pump to the
// GUI thread that owns the socket; lParam is the connection's generation.
constexpr unsigned kRequestNextNotice = platform::WM_USER + 0x7F01;
// The stall watch's verdict, from the pump to the GUI thread: wParam the
// action, lParam the wait it belongs to.
constexpr unsigned kStallNotice = platform::WM_USER + 0x7F02;

// JPEG pictures start 32 bytes into the payload.
constexpr int kJpegOffset = 72;
constexpr int kMaxAudioChannel = 4;
constexpr std::uint16_t kDvrFirst = 0x8001;
constexpr std::uint16_t kDvrLast = 0x8FFF;

}  // namespace

PictureSize PictureSizeForCode(int code, PictureSize current) {
    switch (code) {
        case 0:
            return {704, 480};
        case 1:
            return {704, 240};
        case 2:
            return {352, 240};
        case 4:
            return {704, 576};
        case 5:
            return {704, 288};
        case 6:
            return {352, 288};
        default:
            return current;
    }
}

CFramePipeline::CFramePipeline(CLiveTileState& state, platform::WPARAM sender,
                               ILiveDisplay* display, const platform::Clock& clock)
    : m_state(state),
      m_sender(sender),
      m_display(display),
      m_clock(clock),
      m_stream(m_queue),
      // Every frame is copied in before it is read; zeroing would cost each
      // of the viewer's 80 tiles 280 kB of writing at start-up.
      m_frame(std::make_unique_for_overwrite<std::uint8_t[]>(kMaxFrameSize)) {
    CFrameAssembler::Hooks hooks;
    hooks.send = [this](const std::uint8_t* data, int length) {
        OnCommandSent(data, length);
        m_stream.Socket().Send(data, length);
    };
    // The reassembly runs these under the queue lock.
    hooks.resolution = [this] { return m_state.m_nResolution.load(); };
    hooks.changeResolution = [this](int code) { ChangeResolution(code); };
    hooks.clearVideoStamp = [this] { m_pacer.ClearVideo(); };
    m_stream.Assembler().SetHooks(std::move(hooks));
    m_stream.SetClosedHandler([this](int) { OnDeviceClosed(); });
}

CFramePipeline::~CFramePipeline() {
    // The display may be the owner that is being destroyed: no repaint.
    CloseStream(false);
    SetNotifyTarget(nullptr);
}

void CFramePipeline::SetNotifyTarget(QObject* target) {
    std::lock_guard lock(m_notifyLock);
    if (m_notifyGone) {
        QObject::disconnect(m_notifyGone);
    }
    m_pNotify = target;
    if (target != nullptr) {
        // Runs on the target's thread while it is being destroyed; a post in
        // progress finishes first, later ones see no target.
        m_notifyGone = QObject::connect(
            target, &QObject::destroyed, this,
            [this] {
                std::lock_guard gone(m_notifyLock);
                m_pNotify = nullptr;
            },
            Qt::DirectConnection);
    }
}

void CFramePipeline::SetRecordHook(RecordHook hook) {
    std::lock_guard lock(m_checkLock);
    m_recordHook = std::move(hook);
}

void CFramePipeline::SetCaption(const QString& caption) {
    std::lock_guard lock(m_displayLock);
    m_strCaption = caption;
}

QString CFramePipeline::Caption() const {
    std::lock_guard lock(const_cast<std::recursive_mutex&>(m_displayLock));
    return m_strCaption;
}

void CFramePipeline::Post(unsigned message, platform::LPARAM lParam,
                          std::unique_ptr<platform::NoticeBlock> block) {
    std::lock_guard lock(m_notifyLock);
    if (m_pNotify != nullptr) {
        platform::PostNotice(m_pNotify, message, m_sender, lParam, std::move(block));
    }
}

bool CFramePipeline::InitView(int pictureWidth, int pictureHeight) {
    std::lock_guard lock(m_displayLock);
    m_nPictureWidth = pictureWidth;
    m_nPictureHeight = pictureHeight;
    m_state.m_nResolution = 2;
    const bool rendered = InitVidRender() != 0;
    const bool decoding = InitVideoCod();
    return rendered && decoding;
}

int CFramePipeline::InitVidRender() {
    std::lock_guard lock(m_displayLock);
    if (m_display != nullptr &&
        m_display->InitRender(m_state.m_nPlaceIndex, m_nPictureWidth, m_nPictureHeight) != 0) {
        return 0;
    }
    // A buffer that cannot be had stays empty, and no picture is decoded
    // into it.
    m_picture.Reset(static_cast<std::size_t>(m_nPictureWidth) *
                    static_cast<std::size_t>(m_nPictureHeight) * 3);
    m_bPictureKept = false;
    m_nUndrawnBands = ~std::uint64_t{0};
    if (m_display != nullptr) {
        m_display->SetDeinterlace(m_bDeinterlace);
    }
    return 1;
}

bool CFramePipeline::InitVideoCod() {
    std::lock_guard lock(m_displayLock);
    return m_decoder.OpenRetrying(this, m_nPictureWidth, m_nPictureHeight,
                                  CVideoDecoder::kDisplayYuy2);
}

void CFramePipeline::ChangeResolution(int code) {
    std::lock_guard lock(m_displayLock);
    const PictureSize size = PictureSizeForCode(code, {m_nPictureWidth, m_nPictureHeight});
    m_nPictureWidth = size.width;
    m_nPictureHeight = size.height;
    m_bDecodable = false;
    m_state.m_nResolution = code;
    InitVidRender();
    InitVideoCod();
}

bool CFramePipeline::Connect(const QString& address, int port, int socketType, bool connected,
                             bool live, std::uint8_t connection) {
    if (m_bOpen) {
        return false;
    }
    {
        std::lock_guard lock(m_queue.Lock());
        m_pacer.Clear();
    }
    m_state.m_nFrameRate = -1;
    m_state.m_nBitrate = -1;
    m_state.m_bMpeg4 = 1;
    m_state.m_bPause = 0;
    m_state.m_bFilePlay = 0;
    m_state.m_bRecordOn = 0;
    m_state.m_bLive = live ? 1 : 0;
    m_bConnected = connected;
    m_bDecodable = false;
    m_bArmed = false;
    m_bForward = true;
    m_nSpeed = 1;
    m_nLastPlayTime = -1;
    {
        std::lock_guard check(m_checkLock);
        m_nLastSequence = 0;
    }
    ++m_nGeneration;
    m_watch.Reset();
    m_stream.Open(this, address, port, socketType, m_state.m_nChannel, connection, live);
    {
        std::lock_guard lock(m_queue.Lock());
        m_bOpen = true;
    }
    m_state.m_nFrameState = 0;
    return true;
}

void CFramePipeline::Close() {
    CloseStream(true);
}

void CFramePipeline::EndShowing() {
    // Under the display lock: a decode already under way finishes (and
    // counts) before the state changes, and one that starts later sees the
    // new generation and draws nothing.
    std::lock_guard display(m_displayLock);
    ++m_nGeneration;
    m_bDecodable = false;
    m_stream.Assembler().ResetStream();
    m_state.m_bHasVideo = 0;
}

void CFramePipeline::CloseStream(bool repaint) {
    {
        std::lock_guard lock(m_queue.Lock());
        m_bOpen = false;
        EndShowing();
    }
    m_watch.Reset();
    m_stream.CloseStream();
    m_state.m_nFrameState = 0;
    m_bConnected = false;
    if (repaint && m_display != nullptr) {
        m_display->RequestRepaint();
    }
}

void CFramePipeline::OnDeviceClosed() {
    // The socket is gone: drop what is queued and show the no-video state
    // rather than a still picture that looks live.
    {
        std::lock_guard lock(m_queue.Lock());
        EndShowing();
        m_queue.RemoveAll();
    }
    m_watch.Reset();
    if (m_display != nullptr) {
        m_display->RequestRepaint();
    }
}

void CFramePipeline::SetPause(bool pause) {
    m_state.m_bPause = pause ? 1 : 0;
    if (pause) {
        std::lock_guard lock(m_queue.Lock());
        m_pacer.Clear();
    }
}

void CFramePipeline::SetForward(bool forward) {
    if (m_bForward.exchange(forward) != forward) {
        ClearPacing();
    }
}

void CFramePipeline::ClearPacing() {
    std::lock_guard lock(m_queue.Lock());
    m_pacer.Clear();
}

void CFramePipeline::SetSpeed(int speed) {
    m_nSpeed = speed > 0 ? speed : 1;
}

void CFramePipeline::SearchStart() {
    m_state.m_bPause = 0;
    m_state.m_bStepMode = 0;
    if (m_bOpen) {
        m_stream.Assembler().SendNextFrameCall(true);
    }
}

void CFramePipeline::RequestNextFrame() {
    if (m_state.m_bFilePlay) {
        return;
    }
    platform::PostNotice(this, kRequestNextNotice, 0,
                         static_cast<platform::LPARAM>(m_nGeneration.load()));
}

bool CFramePipeline::event(QEvent* e) {
    platform::NoticeEvent* n = platform::AsNotice(e);
    if (n == nullptr) {
        return QObject::event(e);
    }
    if (n->Message() == WM_LIVE_SOCKET) {
        m_stream.OnReceiveSocketVideo(n->WParam(), n->LParam());
        return true;
    }
    if (n->Message() == kStallNotice) {
        OnStallNotice(n->WParam(), n->LParam());
        return true;
    }
    if (n->Message() == kRequestNextNotice) {
        if (m_bOpen && static_cast<unsigned>(n->LParam()) == m_nGeneration.load() &&
            m_stream.Socket().IsOpen()) {
            m_stream.Assembler().FrameRemoved();
        }
        return true;
    }
    return QObject::event(e);
}

void CFramePipeline::OnCommandSent(const std::uint8_t* data, int length) {
    if (length < kStreamHeaderSize) {
        return;
    }
    const std::uint8_t type = DecodeStreamPacketHeader(data).type;
    if (type == STREAM_CMD_LIVE_NEXT || type == STREAM_CMD_SEARCH_NEXT) {
        m_watch.Requested(m_clock.NowMs(), m_queue.Arrivals());
    }
}

void CFramePipeline::WatchStall() {
    // Queued frames, a line held off or a played file: nothing is owed.
    const bool watching = m_bOpen && !m_state.m_bFilePlay && m_stream.Assembler().m_bLineOff == 0 &&
                          m_queue.GetSize() == 0;
    const std::uint64_t arrivals = m_queue.Arrivals();
    const CStallWatch::Verdict v = m_watch.Check(m_clock.NowMs(), arrivals, watching);
    if (v.action != CStallWatch::Action::None) {
        platform::PostNotice(this, kStallNotice, static_cast<platform::WPARAM>(v.action),
                             static_cast<platform::LPARAM>(v.wait));
    }
}

void CFramePipeline::OnStallNotice(platform::WPARAM action, platform::LPARAM wait) {
    // A frame that came in since the verdict, or a close, cancels it.
    if (!m_bOpen || !m_stream.Socket().IsOpen() ||
        !m_watch.IsWaiting(static_cast<std::uint64_t>(wait), m_queue.Arrivals())) {
        return;
    }
    if (action == static_cast<platform::WPARAM>(CStallWatch::Action::ReRequest)) {
        m_stream.Assembler().SendNextFrameCall(true);
    } else if (action == static_cast<platform::WPARAM>(CStallWatch::Action::LinkLost)) {
        m_stream.DropConnection();
    }
}

int CFramePipeline::ReadFrameVideo(std::uint8_t* buffer) {
    const bool filePlay = m_state.m_bFilePlay != 0;
    if (filePlay) {
        if (m_state.m_bPause && !m_state.m_bStepMode) {
            return 0;
        }
    } else if (!m_bOpen) {
        return 0;
    }
    std::lock_guard lock(m_queue.Lock());
    if (!filePlay) {
        if (!m_bOpen) {
            return 0;
        }
        const bool hasVideo = m_stream.Assembler().m_bHasVideo != 0;
        m_state.m_bHasVideo = hasVideo ? 1 : 0;
        if (!hasVideo || (!m_state.m_bLive && m_state.m_bPause)) {
            return 0;
        }
    }
    if (m_queue.GetSize() == 0) {
        return 0;
    }
    const CFrameBuf* head = m_queue.GetAt(0);
    const int length = static_cast<int>(head->m_nSize);
    int result = 0;
    bool drop = length <= kFrameHeaderSize || length > kMaxFrameSize;
    if (!drop) {
        const FrameHeader fh = DecodeFrameHeader(head->m_pData);
        drop = static_cast<std::int64_t>(fh.payloadLength) + kFrameHeaderSize != length;
        int stamp = 0;
        if (!drop &&
            GetDTSInfo(head->m_pData + kFrameHeaderSize, length - kFrameHeaderSize, &stamp) == 0) {
            drop = true;
        }
        if (!drop) {
            const std::uint32_t t = static_cast<std::uint32_t>(stamp) / 45;
            const std::uint32_t now = m_clock.NowMs();
            const int divisor = m_state.m_bLive ? 1 : m_nSpeed.load();
            CFramePacer::Verdict v = CFramePacer::Verdict::Drop;
            if (fh.Kind() == FRAME_KIND_VIDEO) {
                v = m_pacer.Video(t, now, divisor, m_bForward);
            } else if (fh.Kind() == FRAME_KIND_AUDIO) {
                v = m_pacer.Audio(t, now, divisor);
            }
            if (v == CFramePacer::Verdict::Hold) {
                return 0;
            }
            if (v == CFramePacer::Verdict::Take) {
                std::memcpy(buffer, head->m_pData, static_cast<std::size_t>(length));
                result = length;
                m_nFrameGeneration = m_nGeneration.load();
            }
        }
    }
    m_queue.RemoveHead();
    RequestNextFrame();
    return result;
}

void CFramePipeline::ReceiveFrameCheck(bool show) {
    std::lock_guard check(m_checkLock);
    if (m_state.m_nChannel < 0) {
        return;
    }
    WatchStall();
    const int length = ReadFrameVideo(m_frame.get());
    if (length == 0) {
        return;
    }
    const std::uint8_t* frame = m_frame.get();
    const FrameHeader fh = DecodeFrameHeader(frame);

    if (m_state.m_bLive && m_state.m_bRecordOn && m_recordHook) {
        m_recordHook(frame, length);
    }
    if (fh.Kind() == FRAME_KIND_AUDIO) {
        if (m_state.m_nChannel <= kMaxAudioChannel && m_state.m_nFrameState > 0 &&
            !m_state.m_bPause) {
            std::unique_ptr<AudioBlock> block = AudioBlock::FromFrame(frame, length);
            if (block != nullptr) {
                const auto lParam = reinterpret_cast<platform::LPARAM>(block.get());
                Post(WM_LIVE_AUDIO, lParam, std::move(block));
            }
        }
        return;
    }
    if (fh.Kind() != FRAME_KIND_VIDEO) {
        return;
    }
    if (fh.sequence != m_nLastSequence + 1 && !fh.IsKey()) {
        m_bDecodable = false;
    }
    m_nLastSequence = fh.sequence;
    const bool shown = m_display == nullptr || m_display->IsShown();
    if (!shown) {
        m_bDecodable = false;
        return;
    }
    const bool stepping = m_state.m_bStepMode != 0 && (m_state.m_bFilePlay || !m_state.m_bLive);
    if (m_state.m_bPause && !stepping) {
        return;
    }

    if (ApplyFormat(fh.codec, fh.format, fh.IsKey(), true)) {
        return;
    }
    if (!show || !m_bArmed) {
        m_bArmed = true;
        m_bDecodable = false;
        return;
    }
    const std::uint16_t model = m_nModel;
    if (model < kDvrFirst || model > kDvrLast) {
        const QString name = platform::FromCp949Field(fh.cameraName.data(), fh.cameraName.size());
        std::lock_guard lock(m_displayLock);
        m_strCaption = name;
    }
    if (fh.IsMpeg4()) {
        ShowMpeg4(fh, length, m_nFrameGeneration);
    } else {
        ShowJpeg(fh, length, m_nFrameGeneration);
    }
}

bool CFramePipeline::ApplyFormat(std::uint8_t codec, std::uint8_t format, bool key, bool notify) {
    FrameHeader fh;
    fh.codec = codec;
    fh.format = format;
    const bool mpeg4 = fh.IsMpeg4();
    if (mpeg4 != (m_state.m_bMpeg4 != 0)) {
        m_state.m_bMpeg4 = mpeg4 ? 1 : 0;
        if (notify) {
            Post(WM_LIVE_VIDEO_CODEC, codec);
        }
    }
    if (fh.BitrateCode() != m_state.m_nBitrate) {
        m_state.m_nBitrate = fh.BitrateCode();
        if (notify) {
            Post(WM_LIVE_VIDEO_CODEC, codec);
        }
    }
    if (key) {
        m_bDecodable = true;
    }
    const bool resized = fh.ResolutionCode() != m_state.m_nResolution;
    if (resized) {
        ChangeResolution(fh.ResolutionCode());
    }
    if (resized || fh.FrameRateCode() != m_state.m_nFrameRate) {
        m_state.m_nFrameRate = fh.FrameRateCode();
        if (notify) {
            Post(WM_LIVE_VIDEO_FORMAT, format);
        }
        return true;
    }
    return false;
}

void CFramePipeline::GetFrameVideo(std::uint8_t codec, std::uint8_t format, std::uint8_t flags,
                                   std::uint8_t /*unused*/) {
    std::lock_guard check(m_checkLock);
    const bool selected = m_state.m_nFrameState == 1;
    FrameHeader fh;
    fh.flags = flags;
    ApplyFormat(codec, format, fh.IsKey(), selected);
}

void CFramePipeline::ShowMpeg4(const FrameHeader& fh, int length, unsigned generation) {
    std::lock_guard lock(m_displayLock);
    if (generation != m_nGeneration.load()) {
        // Its key frame may have made the stream decodable again.
        m_bDecodable = false;
        return;
    }
    if (!m_bDecodable) {
        return;
    }
    const std::uint8_t* bits = m_frame.get() + kFrameHeaderSize;
    const int bitsLength = length - kFrameHeaderSize;
    const bool ok =
        m_bPictureKept
            ? m_decoder.DecodeKept(bits, bitsLength, m_picture.data(), m_picture.size())
            : m_decoder.Decode(bits, bitsLength, m_picture.data(), false, m_picture.size());
    m_bDecoded = ok;
    if (ok && m_decoder.LastShown()) {
        m_nUndrawnBands |= m_bPictureKept ? m_decoder.LastChangedBands() : ~std::uint64_t{0};
        m_bPictureKept = true;
    }
    const bool shown = m_display == nullptr || m_display->IsShown();
    if (!ok || !shown) {
        m_bDecodable = false;
        return;
    }
    if (!m_decoder.LastShown()) {
        // The decoder shows a reference picture once the next one is in, so
        // the first frame after an open writes nothing: there is no picture
        // to draw yet, and the buffer still holds zeros (a green picture).
        return;
    }
    if (m_display != nullptr) {
        m_display->DrawPictureBands(m_picture.data(), m_strCaption, m_nUndrawnBands);
        m_nUndrawnBands = 0;
    }
    ++m_nShown;
    m_state.m_tLastFrame = fh.time;
    if (!m_state.m_bLive && m_nLastPlayTime != static_cast<std::int64_t>(fh.time) &&
        m_state.m_nFrameState == 1) {
        m_nLastPlayTime = fh.time;
        Post(WM_PLAY_TIME, static_cast<platform::LPARAM>(fh.time));
    }
}

void CFramePipeline::ShowJpeg(const FrameHeader& fh, int length, unsigned generation) {
    m_state.m_tLastFrame = fh.time;
    if (length <= kJpegOffset) {
        return;
    }
    // Read to the frame's end, past the payload length minus 72 bytes that
    // the layout gives the picture: a device that fills the frame would lose
    // the picture's end to that cut, and the decoder stops at the end-of-image
    // marker, so the filler of a device that follows the layout does no harm.
    const auto imageBytes = static_cast<std::size_t>(length - kJpegOffset);
    // The decode writes the picture that the paint handler reads and that a
    // resolution change replaces: all under the display lock.
    std::lock_guard lock(m_displayLock);
    if (generation != m_nGeneration.load()) {
        return;
    }
    if (imageBytes > m_picture.size() ||
        m_picture.size() < static_cast<std::size_t>(m_nPictureWidth) *
                               static_cast<std::size_t>(m_nPictureHeight) * 3) {
        return;
    }
    // A damaged picture may fail half way: it is decoded aside and takes the
    // shown one's place only when whole.
    if (m_jpegScratch.size() != m_picture.size() && !m_jpegScratch.Reset(m_picture.size())) {
        return;
    }
    const int r = CJpegDecoder::Decode(m_frame.get() + kJpegOffset, imageBytes,
                                       m_jpegScratch.data(), m_nPictureWidth, m_nPictureHeight);
    if (r == CJpegDecoder::kOk) {
        m_picture.swap(m_jpegScratch);
        m_bPictureKept = false;
        m_nUndrawnBands = ~std::uint64_t{0};
        ++m_nShown;
        if (m_display != nullptr) {
            m_display->RequestRepaint();
        }
    }
}

}  // namespace livewnd
