// A borderless pane that shows one picture file stretched to the pane, with
// a two-pixel selection frame and a caption line, and reports clicks to its
// owner. It can also play a short connection animation from numbered files
// with a status caption read from the host's profile.
#pragma once

#include "uictrl/UtrixExport.h"

#include "platform/colorref.h"
#include "platform/notice.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {
class Settings;
class TickTimer;
}  // namespace platform

// wParam the CImageView*, lParam 0 for a click, 1 for the context menu.
constexpr unsigned WM_IMAGEVIEW_CLICK = platform::WM_USER + 1100;

class UTRIX_API CImageView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultImageTimer = 109;
    static constexpr int kAnimationTimer = 110;

    explicit CImageView(QWidget* parent = nullptr);
    // profile: the host's settings; null reads the user's profile.
    CImageView(const QString& imageFolder, const QString& defaultImage, QWidget* parent = nullptr,
               const platform::Settings* profile = nullptr);
    ~CImageView() override;

    void SetShowRect(int left, int top, int width, int height);
    void SetPlaceIndex(int index) { m_placeIndex = index; }
    int PlaceIndex() const { return m_placeIndex; }

    // Loads a picture file; an empty path brings the default picture back
    // shortly after.
    void LoadImageA(const QString& path);
    bool LoadPictureData(const unsigned char* data, int length);
    void FreePictureData();
    bool HasPicture() const { return !m_picture.isNull(); }
    const QImage& Picture() const { return m_picture; }
    QSize PictureSize() const { return QSize(m_width, m_height); }
    qint64 PictureLength() const { return m_length; }

    void SelectImage();
    void NotSelectImage();
    bool IsSelected() const { return m_selected; }

    void SetCHConnecting(const QString& text);
    void SetConnectStatus(int state);
    void KillConnecting();
    void KillCamera();

    QString CaptionPart1() const { return m_caption1; }
    QString CaptionPart2() const { return m_caption2; }
    int AnimationFrame() const { return m_frame; }
    platform::COLORREF SelectionColor() const { return m_selectColor; }
    // The host's new selection colour (its settings changed); a selected
    // pane repaints in it.
    void SetSelectionColor(platform::COLORREF colour);
    QString LastLoadedPath() const { return m_lastPath; }

    // Where the click notices go; the parent window by default.
    void SetNotifyTarget(QObject* target) { m_notify = target; }

    // The timers of the default picture (109) and of the animation (110);
    // GUI-thread timers by default, timers ticked by hand in tests. Not
    // owned: they must outlive the pane.
    void SetTimers(platform::TickTimer* defaultImageTimer, platform::TickTimer* animationTimer);
    bool IsTimerActive(int id) const;
    void OnTimer(int id);

    // A picture file that could not be read is reported once per path in
    // the program, never with a box; the host may listen.
    static int ReportedLoadErrors();

signals:
    void PictureLoadFailed(const QString& path, const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    virtual void OnDraw(class QPainter& painter);

private:
    void Init(const platform::Settings* profile);
    void PostClick(platform::LPARAM kind);
    void StartDefaultTimer();
    void StartAnimationTimer();
    QString ProfileText(int state) const;

    QString m_imageFolder;
    QString m_defaultImage;
    QImage m_picture;
    int m_width = 0;
    int m_height = 0;
    qint64 m_length = 0;
    QString m_caption1;
    QString m_caption2;
    QFont m_captionFont;
    bool m_selected = false;
    bool m_pressed = false;
    platform::COLORREF m_selectColor = 0x00FFFF;
    QRect m_placeRect;
    int m_placeIndex = 0;
    int m_frame = 1;
    QString m_lastPath;
    std::unique_ptr<platform::TickTimer> m_ownDefaultTimer;
    std::unique_ptr<platform::TickTimer> m_ownAnimationTimer;
    platform::TickTimer* m_defaultTimer = nullptr;
    platform::TickTimer* m_animationTimer = nullptr;
    QPointer<QObject> m_notify;
    const platform::Settings* m_profile = nullptr;
    bool m_ownsProfile = false;
};
