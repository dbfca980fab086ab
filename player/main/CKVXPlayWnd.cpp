/*
 * Commands go down to the engine, and the engine comes back through SetUpPicture, which readies
 * the renderer, and DrawPicture, which feeds it; paintEvent paints from the same renderer. The
 * renderer is thus shared by the engine's callbacks and the window's own resizing and painting.
 * Double and right clicks change nothing here: they are posted to the parent with this window as
 * wParam.
 */
#include "player/main/CKVXPlayWnd.h"

#include "livewnd/pipeline/LiveNotices.h"
#include "livewnd/record/SnapshotPicture.h"
#include "platform/file_calls.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>

CKVXPlayWnd::CKVXPlayWnd(const QString& programFolder, QWidget* parent,
                         const platform::Clock& clock, CPlayEngine::Threads threads)
    : QWidget(parent),
      m_strProgramFolder(programFolder),
      m_engine(parent, reinterpret_cast<platform::WPARAM>(this), this, clock, threads) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPointer<CKVXPlayWnd> self(this);
    m_engine.SetFaultSink([self](const QString& line) {
        if (self != nullptr) {
            // Queued, the line is emitted on the window's own thread, whichever thread the engine
            // reports from.
            QMetaObject::invokeMethod(
                self,
                [self, line] {
                    if (self != nullptr) {
                        emit self->faultLine(line);
                    }
                },
                Qt::QueuedConnection);
        }
    });
}

CKVXPlayWnd::~CKVXPlayWnd() {
    // Play is stopped before the renderer is released, because the engine draws through it.
    m_engine.StopPlay();
    m_engine.SetFaultSink({});
    m_renderer.Release();
}

// The current flip is passed back to Init, so an inverted picture stays inverted when its size
// changes.
void CKVXPlayWnd::SetUpPicture(int width, int height) {
    // The view is the whole window: the picture lands inside its one-pixel
    // border, (1, 1) to (width - 1, height - 1).
    m_renderer.Init(this, 1, 1, width, height, this->width(), this->height(), m_renderer.GetFlip());
    m_renderer.SetCaptionShown(false);
    m_renderer.SetDestinationInset(1);
}

void CKVXPlayWnd::DrawPicture(const std::uint8_t* yuy2) {
    m_renderer.Draw(yuy2, QString());
}

void CKVXPlayWnd::InitView(int x, int y, int cx, int cy, int pictureWidth, int pictureHeight) {
    setGeometry(x, y, cx + 2, cy + 2);
    m_engine.InitView(pictureWidth, pictureHeight);
}

int CKVXPlayWnd::OpenFile(const QString& path, bool forward, bool kvxe) {
    show();
    return m_engine.OpenFile(path, forward, kvxe);
}

void CKVXPlayWnd::StopPlay() {
    m_engine.StopPlay();
    hide();
    m_engine.InitView(m_engine.PictureWidth(), m_engine.PictureHeight());
}

void CKVXPlayWnd::SetShowRect(int x, int y, int cx, int cy, int zoom) {
    // Stored before the refusal below, so the next double click reports zoom 2 and NextZoom leads
    // on to 4. A 352-wide picture doubled needs 706 pixels with its border and just passes.
    m_nZoom = zoom;
    if (zoom == 2 && cx > 704 + 2) {
        return;
    }
    setGeometry(x, y, cx, cy);
    raise();
    m_renderer.SetViewSize(cx, cy);
    update();
}

void CKVXPlayWnd::SetInvert(bool invert) {
    m_renderer.SetFlip(invert);
    m_engine.Redraw();
    update();
}

QString CKVXPlayWnd::SnapshotFolder() const {
    const QFileInfo program(m_strProgramFolder);
    if (program.isDir() && platform::CanWrite(m_strProgramFolder)) {
        return m_strProgramFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString CKVXPlayWnd::SaveJpeg() {
    std::vector<std::uint8_t> picture;
    int w = 0;
    int h = 0;
    if (!m_engine.CopyPicture(&picture, &w, &h)) {
        return QString();
    }
    livewnd::SnapshotRequest request;
    // Points into the local vector, which has to live until SaveJpeg returns.
    request.picture.data = picture.data();
    request.picture.yuy2 = true;
    request.picture.width = w;
    request.picture.height = h;
    // YUY2 takes two bytes a pixel and the rows are packed: 704 wide gives 1408.
    request.picture.pitch = w * 2;
    request.camera = m_engine.Caption();
    request.channel = m_engine.Channel();
    request.lastFrame = static_cast<std::time_t>(m_engine.ShownTime());
    request.mpeg4 = true;
    request.live = false;
    request.folder = SnapshotFolder();
    return livewnd::SaveJpeg(request);
}

void CKVXPlayWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // WA_OpaquePaintEvent keeps Qt from clearing the background, so whatever the picture leaves
    // uncovered has to be blackened here.
    p.fillRect(rect(), Qt::black);
    m_renderer.Paint(p);
}

void CKVXPlayWnd::mouseDoubleClickEvent(QMouseEvent*) {
    platform::PostNotice(parent(), WM_LIVE_ZOOM, reinterpret_cast<platform::WPARAM>(this), m_nZoom);
}

void CKVXPlayWnd::contextMenuEvent(QContextMenuEvent*) {
    platform::PostNotice(parent(), WM_LIVE_CLICK, reinterpret_cast<platform::WPARAM>(this), 1);
}
