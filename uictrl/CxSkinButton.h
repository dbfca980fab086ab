// A skinned push button, check box or radio button drawn from up to six
// bitmaps, with hover tracking, an optional shape from a mask bitmap and a
// "selected" marker. The viewer's server tabs.
#pragma once

#include "uictrl/UtrixExport.h"
#include "uictrl/UtrixSupport.h"

#include "platform/notice.h"

#include <QAbstractButton>
#include <QImage>

// Posted (no arguments) to the other controls of a radio button's group when
// it becomes checked.
constexpr unsigned WM_RADIOINFO = platform::WM_USER + 256;

class UTRIX_API CxSkinButton : public QAbstractButton {
    Q_OBJECT

public:
    enum Kind { kPush = 0, kCheck = 2, kRadio = 4 };

    explicit CxSkinButton(QWidget* parent = nullptr);
    ~CxSkinButton() override;

    // The kind a Windows button style stands for: both low bits set is a check
    // box, else bits 0 and 3 a radio button, else a push button.
    static int KindFromStyle(unsigned style);
    void SetKind(int kind) { m_Style = kind; }
    int GetKind() const { return m_Style; }

    // Resource ids, 0 = none; the disabled look is the normal one without its
    // own. Draw mode: 0 own size, 1 stretched, 2 tiled.
    void SetSkin(unsigned normal, unsigned down, unsigned over, unsigned disabled, unsigned focus,
                 unsigned mask, short drawmode = 1, short border = 1, short margin = 4);
    void SetSkinImages(const QImage& normal, const QImage& down, const QImage& over,
                       const QImage& disabled, const QImage& focus, const QImage& mask,
                       short drawmode = 1, short border = 1, short margin = 4);

    utrix::COLORREF SetTextColor(utrix::COLORREF c);
    void SetToolTipText(const QString& text);
    void BtnSelect(bool select);
    bool IsSelected() const { return m_bSelect; }

    // BM_SETCHECK / BM_GETCHECK: a push button is never checked.
    void SetCheck(bool check);
    bool GetCheck() const { return m_Checked; }
    bool IsHover() const { return m_button_hover; }
    short GetDrawMode() const { return m_DrawMode; }
    short GetFocusMargin() const { return m_FocusRectMargin; }

    // Marks w as the first control of a dialog group (Windows' WS_GROUP); a
    // parent with no marks is one group.
    static void SetGroupStart(QWidget* w, bool start = true);

protected:
    void DrawBitmap(QPainter& p, const QImage& bmp, const QRect& r, int mode);
    void FillWithBitmap(QPainter& p, const QImage& bmp, const QRect& r);
    int GetBitmapWidth(const QImage& bmp) const { return bmp.width(); }
    int GetBitmapHeight(const QImage& bmp) const { return bmp.height(); }
    // The shape of a mask: its pixels that are not white.
    static QRegion CreateRgnFromBitmap(const QImage& mask);

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QImage Masked(const QImage& bmp) const;
    void NotifyGroup();

    QImage m_bNormal, m_bDown, m_bDisabled, m_bMask, m_bOver, m_bFocus;
    int m_Style = kPush;
    bool m_Checked = false;
    bool m_bSelect = false;
    bool m_button_hover = false;
    short m_DrawMode = 1;
    short m_Border = 1;
    short m_FocusRectMargin = 4;
    utrix::COLORREF m_TextColor;
};
