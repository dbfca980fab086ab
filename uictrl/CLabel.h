// A text label whose look is changed through a chain of setters: colours,
// gradient, font, 3D text, rotation, blinking, transparency and links.
#pragma once

#include "uictrl/LabelLogic.h"
#include "uictrl/UtrixExport.h"
#include "uictrl/UtrixSupport.h"

#include "platform/notice.h"

#include <QCursor>
#include <QFont>
#include <QLabel>
#include <QTimer>

#include <functional>
#include <optional>

// The notification code of a link click reported to the parent, which gets
// a WM_NOTIFY notice: wParam the control id, lParam this code.
constexpr unsigned LABEL_LINKCLICK = 0x8200;
constexpr unsigned WM_NOTIFY = 0x004E;

class UTRIX_API CLabel : public QLabel {
    Q_OBJECT

public:
    enum BackFillMode { Normal = 0, Gradient = 1 };
    enum Type3D { Raised = 0, Sunken = 1 };
    enum FlashType { None = 0, Text = 1, Background = 2 };

    // Opens a checked address; replaceable by hosts and tests.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit CLabel(QWidget* parent = nullptr);
    CLabel(const QString& text, QWidget* parent);
    ~CLabel() override;

    virtual CLabel& SetBkColor(utrix::COLORREF crBkgnd, utrix::COLORREF crBkgndHigh = 0,
                               BackFillMode mode = Normal);
    virtual CLabel& SetTextColor(utrix::COLORREF crText);
    virtual CLabel& SetText(const QString& text);
    virtual CLabel& SetFontBold(bool bold);
    virtual CLabel& SetFontName(const QString& face);
    virtual CLabel& SetFontUnderline(bool set);
    virtual CLabel& SetFontItalic(bool set);
    virtual CLabel& SetFontSize(int points);
    virtual CLabel& SetSunken(bool set);
    virtual CLabel& SetBorder(bool set);
    virtual CLabel& SetTransparent(bool set);
    virtual CLabel& FlashText(bool activate);
    virtual CLabel& FlashBackground(bool activate);
    virtual CLabel& SetLink(bool link, bool notifyParent);
    virtual CLabel& SetLinkCursor(const QCursor& cursor);
    virtual CLabel& SetFont3D(bool set, Type3D type = Raised);
    virtual CLabel& SetRotationAngle(unsigned angle, bool rotation);
    virtual CLabel& SetText3DHiliteColor(utrix::COLORREF cr3DHiliteColor);
    virtual CLabel& SetFont(const QFont& font);
    virtual CLabel& SetMailLink(bool enable, bool notifyParent);
    virtual CLabel& SetHyperLink(const QString& link);

    // The static control style (SS_ values) that lays the text out.
    CLabel& SetStaticStyle(unsigned style);
    void ReconstructFont();

    utrix::COLORREF GetTextColor() const { return m_crText; }
    bool IsFlashing() const { return m_timer.isActive(); }
    bool BlinkPhase() const { return m_bState; }
    FlashType GetFlashType() const { return m_Type; }
    const QFont& LabelFont() const { return m_font; }

    static void SetUrlOpener(UrlOpener opener);

signals:
    void linkClicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void UpdateSurface();
    void UpdateFrame();
    QColor Face() const;

    utrix::COLORREF m_crText;
    utrix::COLORREF m_cr3DHiliteColor = 0xFFFFFF;
    std::optional<utrix::COLORREF> m_crBrush;
    utrix::COLORREF m_crLoColor = 0;
    utrix::COLORREF m_crHiColor = 0;
    BackFillMode m_fillmode = Normal;
    FlashType m_Type = None;
    bool m_bState = false;
    utrix::LinkKind m_Link = utrix::LinkKind::None;
    bool m_bNotifyParent = false;
    QString m_sLink;
    bool m_bTransparent = false;
    bool m_bFont3d = false;
    Type3D m_3dType = Raised;
    bool m_bRotation = false;
    int m_nAngle = 0;
    bool m_bSunken = false;
    bool m_bBorder = false;
    unsigned m_nStyle = utrix::SS_LEFT;
    QFont m_font;
    QTimer m_timer;
};
