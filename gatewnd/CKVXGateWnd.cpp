/*
 * A tile widget that decodes the frames handed to DrawRawImage, paints the latest picture inside a
 * one-pixel border, and reports clicks to its parent. Create places the tile and reads the
 * snapshot folder, so it comes before SaveJpeg. CGatePicture owns the pixels; painting, saving and
 * copying each take a top-down copy from it. Pausing stops decoding, so the last picture stays
 * available to all three. The border colour follows the frame state, which clicks and the parent
 * can change.
 */
#include "gatewnd/CKVXGateWnd.h"

#include "livewnd/record/SnapshotPicture.h"
#include "platform/settings.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <ctime>
#include <memory>
#include <vector>

CKVXGateWnd::CKVXGateWnd() : QWidget(nullptr) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CKVXGateWnd::CKVXGateWnd(const QString& programFolder, QWidget* parent, const QString& settingsFile)
    : QWidget(parent),
      m_pParent(parent),
      m_strProgramFolder(programFolder),
      m_strSettingsFile(settingsFile) {
    // Qt no longer clears the background with this set, so paintEvent must cover the whole tile
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CKVXGateWnd::~CKVXGateWnd() {
    m_picture.Close();
}

bool CKVXGateWnd::Create(int x, int y, int cx, int cy, int id) {
    setObjectName(QStringLiteral("gate_wnd_%1").arg(id));
    m_nX = x;
    m_nY = y;
    m_nCX = cx;
    m_nCY = cy;
    setGeometry(x, y, cx, cy);
    OnCreate();
    return true;
}

void CKVXGateWnd::OnCreate() {
    std::unique_ptr<platform::Settings> s =
        m_strSettingsFile.isEmpty() ? std::make_unique<platform::Settings>()
                                    : std::make_unique<platform::Settings>(m_strSettingsFile);
    // An empty value means the program folder's Image folder, as the
    // other windows read it.
    m_strJpegFolder = s->JpegFolderOr(m_strProgramFolder);
}

// The old picture stays on screen until a frame of the new channel decodes; only pause, invert and
// the flags start afresh.
void CKVXGateWnd::CHConnect(int channel) {
    m_nChannel = channel;
    m_bPause = false;
    m_picture.SetInvert(false);
    m_bDisconnected = false;
    for (bool& f : m_bFlags) {
        f = false;
    }
}

void CKVXGateWnd::CHDisconnect() {
    m_bPause = false;
    m_picture.SetInvert(false);
    m_bDisconnected = true;
    for (bool& f : m_bFlags) {
        f = false;
    }
}

// With m_bClosed set, DrawRawImage allocates no new buffer, so later frames are dropped. After
// ReleasePicture, by contrast, the next frame allocates again.
void CKVXGateWnd::CHClose() {
    m_bClosed = true;
    m_picture.Close();
    update();
}

void CKVXGateWnd::ReleasePicture() {
    m_picture.Close();
    update();
}

void CKVXGateWnd::InitView(int, int, int, int, int, int, int) {}

void CKVXGateWnd::SetShowRect(int x, int y, int cx, int cy) {
    m_nX = x;
    m_nY = y;
    m_nCX = cx;
    m_nCY = cy;
    setGeometry(x, y, cx, cy);
    raise();
}

void CKVXGateWnd::DrawRawImage(std::uint32_t length, short /*value*/, const std::uint8_t* data) {
    if (m_bPause) {
        return;
    }
    if (!m_bClosed && !m_picture.HasBuffer()) {
        // The result needs no check: without a buffer Decode returns false, and the next frame
        // tries the allocation again.
        m_picture.Allocate();
    }
    if (m_picture.Decode(data, length)) {
        update();
    }
}

void CKVXGateWnd::SelectChannel() {
    // Only a plain tile becomes selected, so a tile in kFrameState2 keeps its own border colour.
    // DeselectChannel likewise leaves that state alone.
    if (m_nFrameState == kFramePlain) {
        m_nFrameState = kFrameSelected;
    }
    update();
}

void CKVXGateWnd::DeselectChannel() {
    if (m_nFrameState == kFrameSelected) {
        m_nFrameState = kFramePlain;
    }
    update();
}

// The first parameter carries this tile's pointer, so a parent with several tiles can tell them
// apart; lParam is 0 for a left click and 1 for the context menu.
void CKVXGateWnd::PostToParent(platform::LPARAM lParam) {
    if (m_pParent != nullptr) {
        platform::PostNotice(m_pParent, WM_GATE_CLICK, reinterpret_cast<platform::WPARAM>(this),
                             lParam);
    }
}

void CKVXGateWnd::LButtonUP() {
    PostToParent(0);
    m_bButtonDown = false;
    SelectChannel();
}

void CKVXGateWnd::OnContextMenu() {
    SelectChannel();
    PostToParent(1);
}

// The destination must hold kPictureBytes; without a buffer it is left as it was.
void CKVXGateWnd::CopyFrameImage(std::uint8_t* destination) {
    m_picture.CopyTopDown(destination);
}

QString CKVXGateWnd::SaveJpeg() {
    if (!m_picture.HasBuffer()) {
        return QString();
    }
    std::vector<std::uint8_t> rows(CGatePicture::kPictureBytes);
    m_picture.CopyTopDown(rows.data());
    livewnd::SnapshotRequest request;
    // The request only points into rows, so rows has to live until SaveJpeg returns.
    request.picture.data = rows.data();
    request.picture.yuy2 = false;
    request.picture.width = CGatePicture::kWidth;
    request.picture.height = CGatePicture::kHeight;
    request.picture.pitch = static_cast<int>(CGatePicture::kRowBytes);
    request.camera = m_strCaption;
    request.channel = m_nChannel;
    // The PC's own clock names the snapshot in local time; there is no
    // device time to move.
    request.lastFrame = std::time(nullptr);
    request.mpeg4 = false;
    request.live = true;
    request.folder = m_strJpegFolder;
    return livewnd::SaveJpeg(request);
}

platform::COLORREF CKVXGateWnd::BorderColor() const {
    switch (m_nFrameState) {
        case kFrameSelected:
            return m_crSelect;
        case kFrameState2:
            return m_crState2;
        default:
            return 0;
    }
}

void CKVXGateWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int cx = width();
    const int cy = height();
    // The stored picture is painted again on every expose, so a covered or
    // paused tile does not go blank.
    if (m_picture.HasPicture() && cx > 2 && cy > 2) {
        std::vector<std::uint8_t> rows(CGatePicture::kPictureBytes);
        m_picture.CopyTopDown(rows.data());
        // QImage does not copy these pixels, so rows must outlive the drawing. The row length is
        // given explicitly because the rows are packed at 1080 bytes.
        const QImage image(rows.data(), CGatePicture::kWidth, CGatePicture::kHeight,
                           static_cast<qsizetype>(CGatePicture::kRowBytes), QImage::Format_BGR888);
        // The picture is scaled to leave one pixel on each side for the border: a 100 by 80 tile
        // shows it at 98 by 78.
        painter.drawImage(QRect(1, 1, cx - 2, cy - 2), image);
    } else {
        painter.fillRect(QRect(1, 1, cx - 2, cy - 2), Qt::black);
    }
    painter.setPen(QColor::fromRgb(platform::ColorrefToRgb(BorderColor())));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one past the given size, so cx - 1 puts the right edge on the
    // last column.
    painter.drawRect(0, 0, cx - 1, cy - 1);
}

void CKVXGateWnd::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        m_bButtonDown = true;
    }
    QWidget::mousePressEvent(e);
}

void CKVXGateWnd::mouseReleaseEvent(QMouseEvent* e) {
    // A release counts as a click only if the press also began on this tile.
    if (e->button() == Qt::LeftButton && m_bButtonDown) {
        LButtonUP();
    }
    QWidget::mouseReleaseEvent(e);
}

// Qt's default would treat the second press as a normal one. Leaving this empty keeps
// m_bButtonDown false, so a double click notifies the parent once.
void CKVXGateWnd::mouseDoubleClickEvent(QMouseEvent*) {}

void CKVXGateWnd::contextMenuEvent(QContextMenuEvent*) {
    OnContextMenu();
}
