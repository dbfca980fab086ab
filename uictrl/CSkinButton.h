// A bitmap button (normal, selected, focused and disabled bitmaps) that shows
// a roll-over bitmap while the pointer is over it and can take its shape from
// a bitmap. The programs' tool buttons.
#pragma once

#include "uictrl/UtrixExport.h"
#include "uictrl/UtrixSupport.h"

#include <QAbstractButton>
#include <QImage>
#include <QRegion>

class UTRIX_API CSkinButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CSkinButton(QWidget* parent = nullptr);
    ~CSkinButton() override;

    // Resource ids; 0 = none. False when the normal bitmap is missing.
    bool LoadBitmaps(unsigned normal, unsigned selected = 0, unsigned focus = 0,
                     unsigned disabled = 0);
    void SetImages(const QImage& normal, const QImage& selected, const QImage& focus,
                   const QImage& disabled);

    void SetRollOver(unsigned id);
    void SetRollOverImage(const QImage& image);
    bool IsRollOver() const { return m_bRollOver; }
    bool IsShowingRollOver() const { return m_bShowRollOver; }
    // The bitmap shown at rest (enabled, not pressed, no roll-over).
    const QImage& NormalImage() const { return m_bmNormal; }

    // Shapes the window to the bitmap's pixels that are not white.
    void SetWindowRgnBitmap(unsigned id);
    static QRegion BitmapToRegion(const QImage& image, utrix::COLORREF transparent,
                                  utrix::COLORREF tolerance = 0);

    QSize sizeHint() const override;

protected:
    void DrawRollOver(QPainter& p);
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QImage m_bmNormal;
    QImage m_bmSelected;
    QImage m_bmFocus;
    QImage m_bmDisabled;
    QImage m_bmRollOver;
    bool m_bRollOver = false;
    bool m_bShowRollOver = false;
};
