/*
 * Ties one tile's frame pipeline, renderer, recorder and file playback together in a Qt widget. A
 * socket or a recording file feeds the pipeline, which calls back through the display methods to
 * size the renderer, draw and ask for repaints; paintEvent then shows the no-video text, the
 * renderer's picture or the JPEG picture, with the border on top. CHInfo has to come before
 * CHConnect, which builds the port from its fields. m_playLock keeps the pump out while a file is
 * opened, stepped or closed, and the pipeline's display lock is held while the picture is read
 * here.
 */
#include "livewnd/tile/CKVXLiveWnd.h"

#include "livewnd/pipeline/LiveNotices.h"
#include "livewnd/record/RecFile.h"
#include "livewnd/stream/StreamPacket.h"
#include "livewnd/tile/CTilePlayback.h"
#include "livewnd/tile/CTileRecorder.h"
#include "livewnd/tile/TileSnapshot.h"
#include "platform/settings.h"
#include "platform/timing_trace.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr platform::COLORREF kTextColor = 0xFFFF32;
constexpr platform::COLORREF kCaptionOutline = 0x400000;
constexpr platform::COLORREF kBlack = 0x000000;
constexpr int kSmallFont = 18;
constexpr int kLargeFont = 33;
constexpr int kLargeCaptionWidth = 650;

QFont CaptionFont(int height) {
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    f.setWeight(QFont::Normal);
    f.setPixelSize(height);
    return f;
}

// Takes edges rather than a size: 5, 3, w - 3, 35 becomes a box w - 8 wide and 32 high, the same
// box paintEvent clips to.
void DrawTextAt(QPainter& p, int left, int top, int right, int bottom, const QString& text) {
    p.drawText(QRect(left, top, right - left, bottom - top),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace

// Without a program folder Construct skips ReadConfig, so the colours and switches keep their
// member defaults until the host calls it.
CKVXLiveWnd::CKVXLiveWnd() : QWidget(nullptr) {
    Construct();
}

CKVXLiveWnd::CKVXLiveWnd(const QString& programFolder, QWidget* parent, const QString& settingsFile)
    : QWidget(parent),
      m_strProgramFolder(programFolder),
      m_pParent(parent),
      m_strSettingsFile(settingsFile) {
    // An empty folder stays empty, because Construct takes that as the sign not to read any
    // settings.
    if (!m_strProgramFolder.isEmpty() && !m_strProgramFolder.endsWith('/')) {
        m_strProgramFolder += '/';
    }
    Construct();
}

void CKVXLiveWnd::Construct() {
    // Qt no longer clears the widget before painting, so paintEvent has to cover both the interior
    // and the border itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The pipeline gets the window as tile state, as the notice identity (the same pointer value
    // PostToParent sends) and as the display to call back. It must exist before ReadConfig, which
    // sets its deinterlace flag.
    m_pipeline = std::make_unique<livewnd::CFramePipeline>(
        *this, reinterpret_cast<platform::WPARAM>(this), static_cast<livewnd::ILiveDisplay*>(this));
    m_pipeline->SetNotifyTarget(m_pParent.data());
    m_pipeline->SetSpeed(1);
    m_pRecorder = std::make_unique<CTileRecorder>(*this);
    m_fontSmall = CaptionFont(kSmallFont);
    m_fontLarge = CaptionFont(kLargeFont);
    if (!m_strProgramFolder.isEmpty()) {
        ReadConfig();
    }
}

CKVXLiveWnd::~CKVXLiveWnd() {
    // A running recording is closed and reported before the stream goes.
    m_pRecorder.reset();
    // The playback reads into the pipeline's queue.
    ClosePlayback();
    // The pipeline closes an open stream; it calls back into this window no more.
    m_pipeline.reset();
    // Released after the pipeline, which can draw into the renderer through DrawPicture for as
    // long as it exists.
    m_renderer.Release();
}

void CKVXLiveWnd::SetSettingsFile(const QString& iniPath) {
    m_strSettingsFile = iniPath;
}

// Can run again at any time through command 8. An empty settings file name selects the default
// settings store.
void CKVXLiveWnd::ReadConfig() {
    std::unique_ptr<platform::Settings> s =
        m_strSettingsFile.isEmpty() ? std::make_unique<platform::Settings>()
                                    : std::make_unique<platform::Settings>(m_strSettingsFile);
    m_pipeline->SetDeinterlace(s->Deinterace(platform::Settings::Reader::Livmor));
    m_renderer.m_bDeinterlace = s->Deinterace(platform::Settings::Reader::Livmor);
    m_bUseSelect = s->UseSelect();
    m_crSelect = s->ColorSelect();
    m_bUseRecord = s->UseRecord();
    m_crRecord = s->ColorRecord();
    m_bUseEvent = s->UseEvent();
    m_crEvent = s->ColorEvent();
    m_bNameSort = s->NameSort();

    const QString folder = m_strProgramFolder;
    m_strJpegFolder = s->JpegFolderOr(folder);
    // The path is written back only if the folder was missing and could be created. A folder that
    // cannot be created leaves the setting alone, though the member still holds the path.
    if (!QDir(m_strJpegFolder).exists() && QDir().mkpath(m_strJpegFolder)) {
        s->SetJpegFolder(m_strJpegFolder);
    }
    m_strRecordFolder = s->RecordFolderOr(folder);
    if (!QDir(m_strRecordFolder).exists() && QDir().mkpath(m_strRecordFolder)) {
        s->SetRecordFolder(m_strRecordFolder);
    }
    s->Sync();
}

void CKVXLiveWnd::CHPlaceIndex(int placeIndex) {
    m_nPlaceIndex = placeIndex;
}

void CKVXLiveWnd::CHInfo(int sessionIndex, int placeIndex, int serverIndex,
                         const QString& serverName, int basePort, int channel,
                         const QString& cameraName, bool virtualChannel,
                         const QString& realServerName, int realServerIndex, std::uint16_t model) {
    m_nSessionIndex = sessionIndex;
    m_nPlaceIndex = placeIndex;
    m_nServerIndex = serverIndex;
    m_strServerName = serverName;
    m_nBasePort = basePort;
    m_nChannel = channel;
    m_bVirtualChannel = virtualChannel ? 1 : 0;
    // The server that carries the channel: the real one behind a virtual server.
    m_strCarrierName = virtualChannel ? realServerName : serverName;
    m_nCarrierIndex = virtualChannel ? realServerIndex : serverIndex;
    m_nModel = model;
    m_pipeline->SetModel(model);
    m_pipeline->SetCaption(cameraName);
    update();
}

// Remembers the unzoomed rectangle. SetChangeSize computes from these fields and does not alter
// them, so repeated zooming does not add up.
void CKVXLiveWnd::Place(int x, int y, int cx, int cy) {
    m_nX = x;
    m_nY = y;
    m_nCX = cx;
    m_nCY = cy;
    m_nViewWidth = cx;
    m_nViewHeight = cy;
    setGeometry(x, y, cx, cy);
}

bool CKVXLiveWnd::InitView(int x, int y, int cx, int cy, int imageWidth, int imageHeight) {
    Place(x, y, cx, cy);
    const bool ok = m_pipeline->InitView(imageWidth, imageHeight);
    // A fresh view counts as not connected until CHConnect says otherwise; a failed one leaves the
    // flag as it was.
    if (ok) {
        m_bConnected = false;
    }
    return ok;
}

void CKVXLiveWnd::SetShowRect(int x, int y, int cx, int cy, std::uint8_t noZoom) {
    Place(x, y, cx, cy);
    raise();
    m_renderer.SetViewSize(cx, cy);
    // The value 1 blocks zooming by double click; other values allow it.
    m_byNoZoom = noZoom;
}

int CKVXLiveWnd::InitRender(int placeIndex, int pictureWidth, int pictureHeight) {
    m_renderer.SetPlaceIndex(placeIndex);
    // The view fields hold the unzoomed size, so a renderer set up while the tile is doubled needs
    // the factor: 352 x 240 becomes 704 x 480.
    const int factor = m_bDoubleSize ? 2 : 1;
    return m_renderer.Init(this, m_nX, m_nY, pictureWidth, pictureHeight, m_nViewWidth * factor,
                           m_nViewHeight * factor, false);
}

void CKVXLiveWnd::SetDeinterlace(bool on) {
    m_renderer.m_bDeinterlace = on;
}

void CKVXLiveWnd::DrawPicture(const std::uint8_t* yuy2, const QString& caption) {
    m_renderer.Draw(yuy2, caption);
}

void CKVXLiveWnd::DrawPictureBands(const std::uint8_t* yuy2, const QString& caption,
                                   std::uint64_t bands) {
    m_renderer.DrawBands(yuy2, caption, bands);
}

void CKVXLiveWnd::RequestRepaint() {
    // The pipeline may call from the pump thread, while a widget may be updated only on the GUI
    // thread; the queued call moves it there.
    QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
}

bool CKVXLiveWnd::CHConnect(const QString& address, int socketType, bool connected, bool live,
                            std::uint8_t connectionByte) {
    // The tile must be closed first, whether it holds a stream or a file. Otherwise both would
    // feed the same frame queue.
    if (m_pipeline->IsOpen() || m_pPlayback != nullptr) {
        return false;
    }
    m_bEventOn = false;
    m_bConnected = connected;
    // The port is the base port plus the channel, so base 5000 and channel 3 give 5003. The
    // outcome of the call is not looked at: true from CHConnect means the request was passed on.
    m_pipeline->Connect(address, m_nBasePort + m_nChannel, socketType, connected, live,
                        connectionByte);
    // Lets paintEvent tell a picture of this connection from one left over from before.
    m_nShownAtConnect = m_pipeline->PicturesShown();
    m_bFirstPictureTraced = false;
    m_nFrameState = kFramePlain;
    update();
    return true;
}

bool CKVXLiveWnd::CHClose() {
    // A tile that plays a file closes the file; its pipeline has no socket.
    ClosePlayback();
    m_pipeline->Close();
    m_nFrameState = kFramePlain;
    m_bConnected = false;
    update();
    return true;
}

void CKVXLiveWnd::Disconnect() {
    SetPause(true);
    CHClose();
    if (isVisible()) {
        hide();
    }
}

// Closes just the socket; the connected flag, the border and any file playback stay as they are,
// unlike in CHClose.
void CKVXLiveWnd::ReceiveCloseOK() {
    m_pipeline->Stream().Socket().Close();
}

void CKVXLiveWnd::OnReceiveSocketVideo(platform::WPARAM socket, platform::LPARAM event) {
    m_pipeline->Stream().OnReceiveSocketVideo(socket, event);
}

void CKVXLiveWnd::SetPause(bool pause) {
    m_pipeline->SetPause(pause);
}

void CKVXLiveWnd::SetSpeed(int speed) {
    // Kept in the tile as well, because a playback made later by PlayFile starts with this speed.
    m_nSpeed = speed;
    m_pipeline->SetSpeed(speed);
    std::lock_guard lock(m_playLock);
    if (m_pPlayback != nullptr) {
        m_pPlayback->SetSpeed(speed);
    }
}

void CKVXLiveWnd::SetInvert(bool invert) {
    // The flip is held twice: the renderer applies its own to MPEG-4 pictures, and PaintJpeg reads
    // m_bInvert. The MPEG-4 picture is therefore drawn into the renderer again, under the display
    // lock so it cannot change meanwhile, while a JPEG picture just needs a repaint.
    m_bInvert = invert;
    m_renderer.SetFlip(invert);
    if (m_bMpeg4 && m_bHasVideo) {
        std::lock_guard lock(m_pipeline->DisplayLock());
        m_renderer.Draw(m_pipeline->Picture(), m_pipeline->Caption());
    } else {
        update();
    }
}

bool CKVXLiveWnd::GetInvert() const {
    return m_renderer.GetFlip();
}

void CKVXLiveWnd::SetEventDisplay(bool on) {
    // With the event setting off the call is ignored, for switching off as well as on.
    if (!m_bUseEvent) {
        return;
    }
    m_bEventOn = on;
    update();
}

void CKVXLiveWnd::SelectChannel() {
    int plain = kFramePlain;
    // Changes the state only if it is plain, in one atomic step. A recording tile (2) stays at 2
    // when clicked, so selection does not hide the recording border.
    m_nFrameState.compare_exchange_strong(plain, kFrameSelected);
    update();
}

void CKVXLiveWnd::DeselectChannel() {
    int selected = kFrameSelected;
    // The counterpart of SelectChannel: it resets a selected tile and leaves a recording one
    // alone.
    m_nFrameState.compare_exchange_strong(selected, kFramePlain);
    update();
}

void CKVXLiveWnd::PostToParent(unsigned message, platform::LPARAM lParam) {
    // The QPointer turns null when the parent is deleted, so late notices are dropped. The WPARAM
    // carries this window's address and tells the parent which tile sent it.
    if (m_pParent != nullptr) {
        platform::PostNotice(m_pParent, message, reinterpret_cast<platform::WPARAM>(this), lParam);
    }
}

void CKVXLiveWnd::LButtonUP() {
    PostToParent(WM_LIVE_CLICK, 0);
    m_bButtonDown = false;
    SelectChannel();
}

void CKVXLiveWnd::SetChangeSizeCmd() {
    // Flips the flag and tells the parent the wanted factor, 2 or 1. The window itself changes
    // size when SetChangeSize is called.
    const bool doubled = m_bDoubleSize == 0;
    m_bDoubleSize = doubled ? 1 : 0;
    PostToParent(WM_LIVE_ZOOM, doubled ? 2 : 1);
}

void CKVXLiveWnd::SetChangeSize(int factor, int anchor) {
    const int w = m_nCX * factor;
    const int h = m_nCY * factor;
    const int grow = factor - 1;
    int x = m_nX;
    int y = m_nY;
    // The anchor picks the edges that stay put: 1 the right, 2 the bottom, 3 both, other values
    // the left and top. A 352 x 240 tile at (352, 240) with factor 2 and anchor 3 moves to (0, 0)
    // at 704 x 480, so its lower right corner stays at (704, 480).
    if (anchor == 1 || anchor == 3) {
        x -= m_nCX * grow;
    }
    if (anchor == 2 || anchor == 3) {
        y -= m_nCY * grow;
    }
    setGeometry(x, y, w, h);
    raise();
    m_renderer.SetViewSize(w, h);
    // Going back to the placed size clears the double flag here; it is set in SetChangeSizeCmd,
    // not by a larger factor.
    if (factor == 1) {
        m_bDoubleSize = 0;
    } else {
        update();
    }
}

void CKVXLiveWnd::SetRecordHandlers(std::function<void()> start, std::function<void()> end) {
    m_onRecordStart = std::move(start);
    m_onRecordEnd = std::move(end);
}

void CKVXLiveWnd::SaveJpeg() {
    livewnd::TileSaveJpeg(*this);
}

int CKVXLiveWnd::CopyFrameImage(std::uint8_t* destination, std::size_t capacity) {
    return livewnd::TileCopyFrameImage(*this, destination, capacity);
}

int CKVXLiveWnd::CopyFrameImage(std::uint8_t* destination, std::size_t capacity, int* width,
                                int* height) {
    return livewnd::TileCopyFrameImage(*this, destination, capacity, width, height);
}

void CKVXLiveWnd::RecordStart() {
    if (m_onRecordStart) {
        m_onRecordStart();
    }
}

void CKVXLiveWnd::RecordEnd() {
    if (m_onRecordEnd) {
        m_onRecordEnd();
    }
}

void CKVXLiveWnd::SetCHCmd(std::uint8_t code, bool flag, int value) {
    CFrameAssembler& stream = m_pipeline->Stream().Assembler();
    switch (code) {
        case 1:
            stream.AllFrameCall();
            break;
        case 2:
            stream.IFrameOnly();
            break;
        case 3:
            stream.LineOn();
            break;
        case 4:
            stream.LineOff();
            break;
        case 5:
            m_pipeline->SearchStart();
            break;
        case 6:
            RecordStart();
            break;
        case 7:
            RecordEnd();
            break;
        case 8:
            ReadConfig();
            // The border colours and switches may have changed, so the tile is painted again.
            update();
            break;
        // Differs from command 10 in that Disconnect also hides the window.
        case 9:
            SetPause(true);
            Disconnect();
            break;
        case 10:
            SetPause(true);
            CHClose();
            break;
        case 14:
            SetPause(flag);
            break;
        case 17:
            SetSpeed(value);
            break;
        case 18:
        case 19:
            SetPause(true);
            break;
        case 20:
            SetPlay(flag);
            break;
        case 21:
            SetPause(true);
            SetFrameMove(flag);
            break;
        default:
            break;
    }
    // The host reads the stream's mode flags from the tile; file playback
    // keeps its own key-frames-only flag, so only the stream codes copy them.
    if (code >= 1 && code <= 4) {
        m_bIFrameOnly.store(stream.m_bIFrameOnly ? 1 : 0);
        m_bLineOff.store(stream.m_bLineOff ? 1 : 0);
    }
}

bool CKVXLiveWnd::PlayFile(int sessionIndex, int placeIndex, int channel, const QString& path,
                           bool continuous) {
    std::lock_guard lock(m_playLock);
    // A stream and a file never share the frame queue.
    if (m_pipeline->IsOpen()) {
        m_pipeline->Close();
    }
    // An existing playback is reused for the next file; a new one takes over the speed set so far.
    if (m_pPlayback == nullptr) {
        m_pPlayback = std::make_unique<CTilePlayback>(*this, m_nSpeed.load());
    }
    m_bInvert = false;
    // The playback object stays even if the file does not open, so CHConnect keeps refusing until
    // CHClose. The second map's 75 bytes hold 600 bits, ten minutes at one bit a second.
    const bool ok = m_pPlayback->PlayFile(sessionIndex, placeIndex, channel, path, continuous);
    // A file that did not open has no seconds to show.
    m_byRecordTime = ok ? m_pPlayback->Player().RecordTime() : std::array<std::uint8_t, 75>{};
    update();
    return ok;
}

// The host's own read step: it waits for the lock and reads even while the tile is paused or
// stepping, unlike the pump's overload below.
bool CKVXLiveWnd::ReadFrame(unsigned int /*unused*/) {
    std::lock_guard lock(m_playLock);
    return m_pPlayback != nullptr && m_pPlayback->ReadFrame();
}

void CKVXLiveWnd::ReadFrame() {
    // If another thread is opening, stepping or closing a file, this turn is skipped instead of
    // holding up the pump.
    std::unique_lock lock(m_playLock, std::try_to_lock);
    if (!lock.owns_lock() || m_pPlayback == nullptr || m_bPause || m_bStepMode) {
        return;
    }
    m_pPlayback->ReadFrame();
}

void CKVXLiveWnd::ReceiveFrameCheck(bool show) {
    // Live streams pass through here too, so a missing playback is no reason to stop, and pause is
    // not tested here as it is for reading.
    std::unique_lock lock(m_playLock, std::try_to_lock);
    if (!lock.owns_lock() || m_bStepMode) {
        return;
    }
    m_pipeline->ReceiveFrameCheck(show);
}

void CKVXLiveWnd::PlayReady() {
    std::lock_guard lock(m_playLock);
    if (m_pPlayback != nullptr) {
        m_pPlayback->PlayReady();
    }
}

void CKVXLiveWnd::SetPlay(bool forward) {
    std::lock_guard lock(m_playLock);
    if (m_pPlayback != nullptr) {
        m_pPlayback->SetPlay(forward);
        return;
    }
    // Without a file there is no direction to take, only the pause to end.
    SetPause(true);
    // While step mode is set ReceiveFrameCheck returns before the pipeline is asked, so pictures
    // would not resume without clearing it.
    m_bStepMode = 0;
    SetPause(false);
}

void CKVXLiveWnd::SetFrameMove(bool forward) {
    std::lock_guard lock(m_playLock);
    // Also applies to a live tile, which then stays paused until SetPlay or SetPause(false).
    SetPause(true);
    // Without a file there is nothing to step through.
    if (m_pPlayback != nullptr) {
        m_pPlayback->SetFrameMove(forward);
    }
}

void CKVXLiveWnd::SetIFrameOnly(bool on) {
    m_bIFrameOnly = on ? 1 : 0;
}

bool CKVXLiveWnd::PlayContinueFile(const QString& path) {
    std::lock_guard lock(m_playLock);
    return m_pPlayback != nullptr && m_pPlayback->PlayContinueFile(path);
}

int CKVXLiveWnd::GetPlayCurrentFrameNum() const {
    std::lock_guard lock(m_playLock);
    return m_pPlayback != nullptr ? m_pPlayback->GetPlayCurrentFrameNum() : -1;
}

void CKVXLiveWnd::ClosePlayback() {
    // Waits for a pump read that is inside the file; later ones find none.
    std::lock_guard lock(m_playLock);
    m_pPlayback.reset();
}

void CKVXLiveWnd::SetSearchTime(int serverIndex, int channel, const QString& date,
                                const QString& time) {
    // Overwrites the server index and channel set by CHInfo, so the no-video text and the port of
    // a later CHConnect follow the new channel.
    m_nServerIndex = serverIndex;
    m_nChannel = channel;
    m_strSearchDate = date;
    m_strSearchTime = time;
}

void CKVXLiveWnd::SetSearchTimeChange(int steps) {
    m_strSearchTime = livewnd::SearchTimeChange(m_strSearchTime, steps);
}

QString CKVXLiveWnd::NoVideoText() const {
    // The flag is what the host passed to CHConnect, not the state of the socket. For channel 3
    // carried by Lobby the texts are "Lobby:3 CH - Not connect", then "Lobby:3 CH - No video" if
    // the channel is virtual, or "3 CH - No video".
    if (!m_bConnected) {
        return QStringLiteral("%1:%2 CH - Not connect").arg(m_strCarrierName).arg(m_nChannel);
    }
    if (m_bVirtualChannel) {
        return QStringLiteral("%1:%2 CH - No video").arg(m_strCarrierName).arg(m_nChannel);
    }
    return QStringLiteral("%1 CH - No video").arg(m_nChannel);
}

platform::COLORREF CKVXLiveWnd::BorderColor() const {
    // An event outranks selection and recording. Black is returned if the settings were read again
    // with events switched off while one was on.
    if (m_bEventOn) {
        return m_bUseEvent ? m_crEvent : kBlack;
    }
    switch (m_nFrameState) {
        case kFrameSelected:
            return m_bUseSelect ? m_crSelect : kBlack;
        case kFrameRecording:
            return m_bUseRecord ? m_crRecord : kBlack;
        default:
            return kBlack;
    }
}

void CKVXLiveWnd::paintEvent(QPaintEvent* /*e*/) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    if (!m_bHasVideo) {
        p.fillRect(QRect(1, 1, w - 2, h - 2), Qt::black);
        p.setPen(platform::ColorrefToQColor(kTextColor));
        p.setFont(m_fontSmall);
        p.setClipRect(QRect(5, 3, w - 8, 32));
        DrawTextAt(p, 5, 3, w - 3, 35, NoVideoText());
        // The border is drawn with the same painter below and would be cut off by the text's clip.
        p.setClipping(false);
    } else if (m_bMpeg4) {
        m_renderer.Paint(p);
    } else {
        PaintJpeg(p);
    }
    // Traced once per connection, and only after the shown count has moved on, so repainting an
    // older picture does not count.
    if (!m_bFirstPictureTraced && m_bHasVideo && platform::TimingTraceOn() &&
        m_pipeline->PicturesShown() != m_nShownAtConnect) {
        m_bFirstPictureTraced = true;
        platform::TimingTrace("first-picture", objectName());
    }
    // The one-pixel border as four filled lines: the pixels of an outlined
    // rectangle, at a fraction of the cost of stroking one (every tile is
    // painted with every picture).
    const QColor border = platform::ColorrefToQColor(BorderColor());
    // The top and bottom lines take the corners; the side lines run between them, 238 pixels for a
    // height of 240. They come last so that no picture covers them.
    p.fillRect(0, 0, w, 1, border);
    p.fillRect(0, h - 1, w, 1, border);
    p.fillRect(0, 1, 1, h - 2, border);
    p.fillRect(w - 1, 1, 1, h - 2, border);
}

void CKVXLiveWnd::PaintJpeg(QPainter& painter) {
    const int w = width();
    const int h = height();
    // With two pixels or fewer in a direction the border leaves no interior to fill.
    if (w <= 2 || h <= 2) {
        return;
    }
    // Picture and caption are put together off screen and copied in one go, so the outline passes
    // are not seen on the way.
    QImage target(w, h, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        std::lock_guard lock(m_pipeline->DisplayLock());
        const int pw = m_pipeline->PictureWidth();
        const int ph = m_pipeline->PictureHeight();
        // Three bytes per pixel with no padding between rows: 352 x 240 needs 253440 bytes. The
        // product is formed in size_t so that it does not overflow int. With fewer bytes the tile
        // stays black instead of reading past the buffer.
        if (pw > 0 && ph > 0 &&
            m_pipeline->PictureBytes() >=
                static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * 3) {
            // A view over the picture, used only while the lock is held.
            const QImage picture(m_pipeline->Picture(), pw, ph, pw * 3, QImage::Format_BGR888);
            QPainter mem(&target);
            mem.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // Swaps top and bottom without swapping left and right, so the result is not a
            // rotation by 180 degrees.
            if (m_bInvert) {
                mem.drawImage(QRect(0, 0, w, h), picture.mirrored(false, true));
            } else {
                mem.drawImage(QRect(0, 0, w, h), picture);
            }
        }
    }
    // The painter used for the picture ended with its block; an image can have only one active
    // painter at a time.
    QPainter mem(&target);
    mem.setFont(m_bDoubleSize || w > kLargeCaptionWidth ? m_fontLarge : m_fontSmall);
    const QString caption = m_pipeline->Caption();
    mem.setPen(platform::ColorrefToQColor(kCaptionOutline));
    // Draws the caption at the eight positions one pixel around its place, then the text colour
    // goes on top. This dark outline keeps it readable on bright pictures.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) {
                DrawTextAt(mem, 5 + dx, 3 + dy, w - 3, 35, caption);
            }
        }
    }
    mem.setPen(platform::ColorrefToQColor(kTextColor));
    DrawTextAt(mem, 5, 3, w - 3, 35, caption);
    // Painting on the image has to finish before it is used as a source.
    mem.end();
    // The picture was scaled to the whole tile, so the last two columns and rows are dropped: 350
    // x 238 of 352 x 240.
    painter.drawImage(QPoint(1, 1), target, QRect(0, 0, w - 2, h - 2));
}

void CKVXLiveWnd::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        m_bButtonDown = true;
    }
    QWidget::mousePressEvent(e);
}

void CKVXLiveWnd::mouseReleaseEvent(QMouseEvent* e) {
    // A release counts as a click only if the press also landed on this tile.
    if (e->button() == Qt::LeftButton && m_bButtonDown) {
        LButtonUP();
    }
    QWidget::mouseReleaseEvent(e);
}

void CKVXLiveWnd::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt delivers the second press of a double click here and not to mousePressEvent. As the
    // button flag is not set, the release that follows does not send a second click.
    if (e->button() == Qt::LeftButton && m_byNoZoom != 1) {
        SetChangeSizeCmd();
    }
}

void CKVXLiveWnd::contextMenuEvent(QContextMenuEvent* /*e*/) {
    SelectChannel();
    // The value 1 marks the right-button or menu-key request; LButtonUP sends 0 with the same
    // notice.
    PostToParent(WM_LIVE_CLICK, 1);
}

void CKVXLiveWnd::showEvent(QShowEvent* e) {
    // An atomic copy of the visibility, which IsShown can hand to the pump thread without touching
    // the widget.
    m_bShown = true;
    QWidget::showEvent(e);
}

void CKVXLiveWnd::hideEvent(QHideEvent* e) {
    m_bShown = false;
    QWidget::hideEvent(e);
}

bool CKVXLiveWnd::event(QEvent* e) {
    if (platform::NoticeEvent* n = platform::AsNotice(e); n != nullptr) {
        // Socket notices end here; other notices and ordinary events go on to QWidget.
        if (n->Message() == WM_LIVE_SOCKET) {
            OnReceiveSocketVideo(n->WParam(), n->LParam());
            return true;
        }
    }
    return QWidget::event(e);
}
