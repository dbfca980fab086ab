// A slider drawn entirely from bitmaps: a channel (with an optional "active"
// part before the thumb) and a thumb (with an optional look while dragging).
// It tells its parent while and after it moves with posted notices.
#pragma once

#include "uictrl/SliderGeometry.h"
#include "uictrl/UtrixExport.h"
#include "uictrl/UtrixSupport.h"

#include "platform/notice.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

// wParam the control id, lParam the new position.
constexpr unsigned WM_SLIDER_MOVING = platform::WM_USER + 9425;
constexpr unsigned WM_SLIDER_MOVED = platform::WM_USER + 9426;

class UTRIX_API CBitmapSlider : public QWidget {
    Q_OBJECT

public:
    explicit CBitmapSlider(QWidget* parent = nullptr);
    ~CBitmapSlider() override;

    void SetRange(int min, int max, bool redraw = false);
    void SetRangeMin(int min, bool redraw = false);
    void SetRangeMax(int max, bool redraw = false);
    void GetRange(int& min, int& max) const;
    int GetRangeMin() const { return m_nMin; }
    int GetRangeMax() const { return m_nMax; }

    void SetPos(int pos);
    int GetPos() const { return m_nPos; }
    int SetPageSize(int size);

    void SetMargin(int left, int top, int right, int bottom);
    void SetMarginLeft(int m) { m_nMarginLeft = m; }
    void SetMarginTop(int m) { m_nMarginTop = m; }
    void SetMarginRight(int m) { m_nMarginRight = m; }
    void SetMarginBottom(int m) { m_nMarginBottom = m; }
    void SetVertical(bool vertical) { m_bVertical = vertical; }

    void Enable(bool enable = true);
    bool IsEnable() const { return m_bEnable; }
    void DrawFocusRect(bool draw = true, bool redraw = false);

    // transparent: drawn through a mask of clrTrans, or of the colour of the
    // bitmap's pixel (x, y) when clrTrans is 0xFF000000.
    bool SetBitmapChannel(unsigned id, unsigned activeId = 0, bool transparent = false,
                          utrix::COLORREF clrTrans = utrix::kColorAuto, int x = 0, int y = 0);
    bool SetBitmapThumb(unsigned id, unsigned activeId = 0, bool transparent = false,
                        utrix::COLORREF clrTrans = utrix::kColorAuto, int x = 0, int y = 0);

    // Bitmaps given directly (the resource loaders end here too).
    bool SetChannelImages(const QImage& channel, const QImage& active, bool transparent,
                          utrix::COLORREF clrTrans, int x, int y);
    bool SetThumbImages(const QImage& thumb, const QImage& active, bool transparent,
                        utrix::COLORREF clrTrans, int x, int y);

    bool IsDragging() const { return m_bLButtonDown; }

    // Makes the transparent colour's pixels of image clear: the colour itself,
    // or the colour of pixel (x, y) for 0xFF000000. A pixel outside the image
    // leaves it opaque.
    static QImage PrepareMask(const QImage& image, utrix::COLORREF clrTrans, int x, int y);

protected:
    int Pos2Pixel(int pos) const;
    int Pixel2Pos(int pixel) const;
    utrix::SliderAxis Axis() const;
    // Bitmaps carry their transparency as alpha (made by PrepareMask), so the
    // transparent drawing is the plain one composed over the parent's face.
    void DrawBitmap(QPainter& p, QPoint at, const QImage& image, QRect source = QRect());
    void DrawTransparentBitmap(QPainter& p, QPoint at, const QImage& image, QRect source = QRect());

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    struct BitmapSlot;
    BitmapSlot ChannelSlot();
    BitmapSlot ThumbSlot();
    static int LoadSlot(const BitmapSlot& slot, unsigned id, unsigned activeId, QImage& image,
                        QImage& active);
    static void FillSlot(const BitmapSlot& slot, const QImage& image, const QImage& active,
                         bool transparent, utrix::COLORREF clrTrans, int x, int y);
    void Post(unsigned message);
    void MoveTo(int pointer);
    int AxisCoord(const QPoint& p) const { return m_bVertical ? p.y() : p.x(); }

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPos = 0;
    int m_nPage = 20;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nThumbWidth = 0;
    int m_nThumbHeight = 0;
    int m_nMarginLeft = 0;
    int m_nMarginTop = 0;
    int m_nMarginRight = 0;
    int m_nMarginBottom = 0;
    bool m_bVertical = false;
    bool m_bEnable = true;
    bool m_bDrawFocusRect = true;
    bool m_bLButtonDown = false;
    int m_nDragOffset = 0;

    QImage m_bmChannel;
    QImage m_bmChannelActive;
    bool m_bChannel = false;
    bool m_bChannelActive = false;
    bool m_bTransparentChannel = false;

    QImage m_bmThumb;
    QImage m_bmThumbActive;
    bool m_bThumb = false;
    bool m_bThumbActive = false;
    bool m_bTransparentThumb = false;
};
