/*
 * Shows one picture stretched over a widget, with an optional selection frame and caption, and
 * posts click notices to a target. A path travels from LoadImageA through LoadPictureData to
 * Decode, whose small cache is shared by the panes; OnDraw then composes picture, frame and
 * caption. Two timers, both ending in OnTimer, change the picture without the host: one brings
 * back the default picture after an empty path, the other steps the frames of the connection
 * animation that SetConnectStatus starts and stops.
 */
#include "uictrl/CImageView.h"

#include "uictrl/FontFaces.h"
#include "uictrl/GuiTickTimer.h"

#include "platform/settings.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>

#include <cstddef>
#include <deque>

namespace {

// One set for all panes, kept until the program ends. Paths are not taken out, so a file that
// comes back and vanishes again is not reported twice.
QSet<QString>& ReportedPaths() {
    static QSet<QString> paths;
    return paths;
}

// Panes showing the same file share one decoded picture: the viewer's 18
// idle cells all show the logo, which would otherwise be held 18 times, and
// the connection animation's few frames are decoded once, not every second.
// Keyed by the file's bytes, so a file changed on disk is decoded afresh.
struct DecodedPicture {
    QByteArray bytes;
    QImage image;
};
constexpr std::size_t kDecodedPictures = 8;

QImage Decode(const QByteArray& bytes) {
    // Panes are widgets: only the GUI thread comes here.
    static std::deque<DecodedPicture> decoded;
    for (const DecodedPicture& d : decoded) {
        if (d.bytes == bytes) {
            // QImage shares its pixels, so a hit copies none, and a pane's picture outlives its
            // entry here.
            return d.image;
        }
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    // Bytes that fail to decode are not kept: they push no good picture out, and are tried again
    // at the next load.
    if (!image.isNull()) {
        // Entries leave in the order they were decoded, and a hit does not renew one: the ninth
        // distinct picture drops the first.
        if (decoded.size() == kDecodedPictures) {
            decoded.pop_front();
        }
        decoded.push_back({bytes, image});
    }
    return image;
}

}  // namespace

CImageView::CImageView(QWidget* parent) : QWidget(parent) {
    Init(nullptr);
}

CImageView::CImageView(const QString& imageFolder, const QString& defaultImage, QWidget* parent,
                       const platform::Settings* profile)
    : QWidget(parent), m_imageFolder(imageFolder), m_defaultImage(defaultImage) {
    Init(profile);
}

CImageView::~CImageView() {
    // The timer callbacks hold this pane's address, and timers given through SetTimers outlive it,
    // so both must stop first.
    m_defaultTimer->Stop();
    m_animationTimer->Stop();
    if (m_ownsProfile) {
        delete m_profile;
    }
}

// Runs once, from either constructor. Settings created here are deleted by the destructor; a
// host's profile is only borrowed and must outlive the pane.
void CImageView::Init(const platform::Settings* profile) {
    m_profile = profile;
    if (m_profile == nullptr) {
        m_profile = new platform::Settings();
        m_ownsProfile = true;
    }
    m_captionFont = utrix::PixelFont(QStringLiteral("굴림"), 14, 400);
    m_selectColor = m_profile->ColorSelect();
    m_ownDefaultTimer = std::make_unique<GuiTickTimer>();
    m_ownAnimationTimer = std::make_unique<GuiTickTimer>();
    m_defaultTimer = m_ownDefaultTimer.get();
    m_animationTimer = m_ownAnimationTimer.get();
}

// Stops the old timers before letting go of them, as they would go on calling this pane. A null
// argument returns to the pane's own timer. Nothing is restarted, so an animation under way stands
// still until status 1 is set again.
void CImageView::SetTimers(platform::TickTimer* defaultImageTimer,
                           platform::TickTimer* animationTimer) {
    m_defaultTimer->Stop();
    m_animationTimer->Stop();
    m_defaultTimer = defaultImageTimer != nullptr ? defaultImageTimer : m_ownDefaultTimer.get();
    m_animationTimer = animationTimer != nullptr ? animationTimer : m_ownAnimationTimer.get();
}

void CImageView::StartDefaultTimer() {
    // Works as a one-shot, because OnTimer stops this timer at its first tick.
    m_defaultTimer->Start(1, [this] { OnTimer(kDefaultImageTimer); });
}

void CImageView::StartAnimationTimer() {
    m_animationTimer->Start(1000, [this] { OnTimer(kAnimationTimer); });
}

int CImageView::ReportedLoadErrors() {
    return static_cast<int>(ReportedPaths().size());
}

void CImageView::SetShowRect(int left, int top, int width, int height) {
    m_placeRect = QRect(left, top, width, height);
    setGeometry(m_placeRect);
    // Puts the pane beneath its sibling widgets.
    lower();
}

void CImageView::LoadImageA(const QString& path) {
    // The current picture and last path stay until the timer loads the default; without a default
    // image they simply remain.
    if (path.isEmpty()) {
        StartDefaultTimer();
        update();
        return;
    }
    // Dropped before the file is opened, so a file that cannot be read leaves no picture instead
    // of the previous one.
    FreePictureData();
    m_lastPath = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Timers load these files every second: a missing one is told once.
        if (!ReportedPaths().contains(path)) {
            ReportedPaths().insert(path);
            qWarning("%s: %s: %s", qUtf8Printable(QStringLiteral("이미지 오픈 에러")),
                     qUtf8Printable(path), qUtf8Printable(file.errorString()));
            // Only the pane that meets the path first emits this; others failing on the same path
            // stay silent.
            emit PictureLoadFailed(path, file.errorString());
        }
        update();
        return;
    }
    const QByteArray bytes = file.readAll();
    LoadPictureData(reinterpret_cast<const unsigned char*>(bytes.constData()),
                    static_cast<int>(bytes.size()));
    update();
}

// The result says whether there were bytes to try, not whether they decoded; HasPicture tells
// that. Null or empty input returns false and leaves the present picture alone.
bool CImageView::LoadPictureData(const unsigned char* data, int length) {
    if (data == nullptr || length <= 0) {
        return false;
    }
    // QByteArray copies the data here, so the cache can keep it after the caller's buffer is gone.
    m_picture = Decode(QByteArray(reinterpret_cast<const char*>(data), length));
    if (m_picture.isNull()) {
        m_width = m_height = 0;
        m_length = 0;
        return true;
    }
    m_width = m_picture.width();
    m_height = m_picture.height();
    m_length = length;
    return true;
}

void CImageView::FreePictureData() {
    m_picture = QImage();
    m_width = m_height = 0;
    m_length = 0;
}

void CImageView::SelectImage() {
    m_selected = true;
    update();
}

void CImageView::NotSelectImage() {
    m_selected = false;
    update();
}

void CImageView::SetSelectionColor(platform::COLORREF colour) {
    m_selectColor = colour;
    if (m_selected) {
        update();
    }
}

void CImageView::SetCHConnecting(const QString& text) {
    show();
    m_caption1 = text;
    update();
}

QString CImageView::ProfileText(int state) const {
    switch (state) {
        case 1:
            return m_profile->ConnectingText();
        case 2:
            return m_profile->DnsCheckText();
        case 3:
            return m_profile->UserCheckText();
        default:
            return m_profile->ConnectFailedText();
    }
}

// State 0 ends everything and hides the pane, 1 starts the animation at frame 1, 2 and 3 change
// only the caption while the frames run on, and 4 stops them on the failure picture. The status
// text appears only once SetCHConnecting has given the first caption part.
void CImageView::SetConnectStatus(int state) {
    switch (state) {
        case 0:
            KillConnecting();
            hide();
            break;
        case 1:
            m_frame = 1;
            LoadImageA(
                QString::asprintf("%skvx_connect_%d.jpg", qUtf8Printable(m_imageFolder), m_frame));
            StartAnimationTimer();
            m_caption2 = ProfileText(1);
            break;
        case 2:
        case 3:
            m_caption2 = ProfileText(state);
            break;
        case 4:
            m_animationTimer->Stop();
            m_caption2 = ProfileText(4);
            LoadImageA(QString::asprintf("%skvx_notconnect.jpg", qUtf8Printable(m_imageFolder)));
            break;
        default:
            break;
    }
    update();
}

void CImageView::KillConnecting() {
    m_animationTimer->Stop();
    m_caption1.clear();
    m_caption2.clear();
    m_selected = false;
    // The empty path arms the default picture timer, so the last animation frame is replaced
    // shortly after.
    LoadImageA(QString());
}

void CImageView::KillCamera() {
    KillConnecting();
    show();
}

bool CImageView::IsTimerActive(int id) const {
    if (id == kDefaultImageTimer) {
        return m_defaultTimer->IsRunning();
    }
    if (id == kAnimationTimer) {
        return m_animationTimer->IsRunning();
    }
    return false;
}

void CImageView::OnTimer(int id) {
    if (id == kDefaultImageTimer) {
        m_defaultTimer->Stop();
        // An empty path must not reach LoadImageA from here: it would start this timer again, and
        // so on without end.
        if (!m_defaultImage.isEmpty()) {
            LoadImageA(m_defaultImage);
        }
    } else if (id == kAnimationTimer) {
        // Cycles through 1 to 4: frame 3 gives 3 % 4 + 1 = 4, and frame 4 gives 0 + 1 = 1.
        m_frame = m_frame % 4 + 1;
        LoadImageA(
            QString::asprintf("%skvx_connect_%d.jpg", qUtf8Printable(m_imageFolder), m_frame));
    }
}

void CImageView::PostClick(platform::LPARAM kind) {
    // The QPointer turns null when the target is destroyed, and notices then go to the parent.
    QObject* target = m_notify != nullptr ? m_notify.data() : parentWidget();
    platform::PostNotice(target, WM_IMAGEVIEW_CLICK, reinterpret_cast<platform::WPARAM>(this),
                         kind);
}

void CImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
    }
    QWidget::mousePressEvent(event);
}

void CImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        // A left click on a selected pane posts nothing; the owner must call NotSelectImage before
        // it hears the next one. The context menu has no such check and posts each time.
        if (!m_selected) {
            PostClick(0);
            SelectImage();
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void CImageView::contextMenuEvent(QContextMenuEvent*) {
    PostClick(1);
    SelectImage();
}

void CImageView::paintEvent(QPaintEvent*) {
    // Without a picture nothing is drawn, not even the frame or the caption.
    if (m_picture.isNull()) {
        return;
    }
    QPainter painter(this);
    OnDraw(painter);
}

void CImageView::OnDraw(QPainter& painter) {
    const int w = width();
    const int h = height();
    // Composed off screen and copied to the widget in one go at the end.
    QImage canvas(w, h, QImage::Format_RGB32);
    QPainter p(&canvas);
    p.drawImage(QRect(0, 0, w, h), m_picture);
    if (m_selected) {
        // A 2-pixel pen on the outline (1, 1)-(w, h): the outer two pixels.
        const QColor frame = platform::ColorrefToQColor(m_selectColor);
        p.fillRect(QRect(0, 0, w, 2), frame);
        p.fillRect(QRect(0, h - 2, w, 2), frame);
        p.fillRect(QRect(0, 0, 2, h), frame);
        p.fillRect(QRect(w - 2, 0, 2, h), frame);
    }
    if (!m_caption1.isEmpty()) {
        // The two-argument arg fills both places in one pass, so a "%2" inside the first caption
        // is left as it is.
        const QString caption = QStringLiteral(" %1 %2 ").arg(m_caption1, m_caption2);
        p.setFont(m_captionFont);
        p.setPen(platform::ColorrefToQColor(0xFF0000));
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(Qt::white);
        p.drawText(QRect(0, h - 50, w, 50), Qt::AlignCenter | Qt::TextSingleLine, caption);
    }
    p.end();
    painter.drawImage(0, 0, canvas);
}
