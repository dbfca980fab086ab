// A balloon that shows a short text in the tooltip mark-up (bold, colours,
// alignment, tabs, rules, pictures) beside a point, shaped around the text
// with an anchor that points at the spot. It hides on a click, a key, a
// move of the mouse, loss of focus or after a delay.
#pragma once

#include "uictrl/UtrixExport.h"
#include "uictrl/markup/TipLayout.h"
#include "uictrl/markup/TipPlacement.h"

#include "platform/colorref.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class UTRIX_API CToolTipWnd : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShowTimerId = 256;
    static constexpr int kHideTimerId = 257;

    enum Action : unsigned { kActionStayUnderPointer = 0x08, kActionNoHideTimer = 0x10 };

    explicit CToolTipWnd(QWidget* owner = nullptr);
    ~CToolTipWnd() override;

    // Notes the owner, watches the application's input for the hide events
    // and sets the default font and the sizes (balloon or plain).
    virtual bool Create(QWidget* owner, int balloon);

    // Hides the tip on clicks, keys and moves seen anywhere in the program;
    // Create installs it as an application event filter.
    void RelayEvent(QObject* watched, QEvent* event);

    // Shows the mark-up at a point of the owner's client area at once.
    void ShowHelpTooltip(const QPoint& point, const QString& markup, const QIcon& icon = QIcon());
    void ShowHelpTooltip(const QPoint& point, const QString& markup, unsigned iconId);

    void ModifyStyles(std::uint32_t add, std::uint32_t remove);
    void SetStyles(std::uint32_t styles) { ModifyStyles(styles, 0xFFFFFFFFu); }
    std::uint32_t GetStyles() const { return m_styles; }
    void SetDefaultStyles();

    void SetColor(int index, platform::COLORREF color);
    platform::COLORREF GetColor(int index) const;
    void SetDefaultColors();
    void SetSize(int index, unsigned value);
    unsigned GetSize(int index) const;
    void SetDefaultSizes(int balloon);
    void SetDirection(unsigned direction);
    unsigned GetDirection() const { return m_direction; }
    void SetAction(unsigned action) { m_action = action; }
    void SetDelayTime(unsigned ms);

    bool SetFont(const QFont& font);
    bool SetFont(const QString& faceName, int points, bool underline, bool bold, bool strikeOut,
                 bool italic);
    void SetDefaultFont();
    QFont GetFont() const { return m_font; }

    // The image list of <ilst>: the strip cut into count images of cx by cy,
    // the mask colour transparent.
    void SetImageList(const QImage& strip, int cx, int cy, int count, platform::COLORREF mask);
    void SetImageList(unsigned bitmapId, int cx, int cy, int count, platform::COLORREF mask);
    QSize GetImageListSize() const { return m_imageSize; }

    // Where <icon> and <bmp> ids are looked up; by default the numbered
    // bitmaps of the resources.
    using PictureLoader = std::function<QImage(tipmarkup::TipPictureKind, unsigned id)>;
    void SetPictureLoader(PictureLoader loader) { m_loader = std::move(loader); }

    // The screen the tip is placed on (the primary screen by default), and
    // where the pointer is (QCursor by default); tests set both.
    void SetScreenSize(const QSize& size) { m_screenSize = size; }
    void SetCursorSource(std::function<QPoint()> source) { m_cursorSource = std::move(source); }

    // The window under a point of the owner's client area: the top window
    // there, or, when that is the owner, its child at the point (disabled
    // children only when asked for).
    QWidget* GetWndFromPoint(const QPoint& ownerPoint, bool includeDisabled = false) const;

    bool IsVisible() const { return isVisible(); }
    bool IsCursorInToolTip() const;
    const QString& Text() const { return m_text; }
    const tipmarkup::TipLayout& Layout() const { return m_layout; }
    QRegion BodyRegion() const { return m_bodyRegion; }
    QRegion ShadowRegion() const { return m_shadowRegion; }
    bool IsTimerActive(int id) const;
    void KillWnd();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void OnTimer(int id);
    void KillTimers(int id = 0);
    bool PrepareDisplayToolTip(const QPoint& screenSpot);
    QSize GetTooltipSize();
    QSize GetSizeIcon() const;
    void DisplayToolTip(const QPoint& screenSpot, const QSize& box);
    QRect CalculateInfoBoxRect(const QPoint& screenSpot, const QSize& box);
    void GetWindowRegion(const QSize& box, const QPoint& spotInWindow);
    void OnDraw(class QPainter& painter, const QRect& client);

private:
    class Metrics;
    class Painter;
    friend class Metrics;
    friend class Painter;

    QImage LoadPicture(const tipmarkup::TipPicture& picture) const;
    QFont FontFor(const tipmarkup::TipFont& font) const;

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_ownerAtShow;
    QString m_text;
    QIcon m_icon;
    QPoint m_lastPoint{-1, -1};
    QFont m_font;
    std::array<platform::COLORREF, tipmarkup::TipLayout::kColorCount> m_colors{};
    tipmarkup::TipSizes m_sizes{};
    std::uint32_t m_styles = 0x27;
    unsigned m_direction = tipmarkup::kRightBottom;
    unsigned m_action = kActionStayUnderPointer;
    unsigned m_delay = 10000;
    QImage m_imageStrip;
    QSize m_imageSize;
    int m_imageCount = 0;
    PictureLoader m_loader;
    QSize m_screenSize;
    tipmarkup::TipLayout m_layout;
    QSize m_textSize;
    QSize m_iconSize;
    QRegion m_bodyRegion;
    QRegion m_shadowRegion;
    QTimer m_hideTimer;
    std::function<QPoint()> m_cursorSource;
    bool m_filtering = false;
    // The input event seen last, so that one event handed on to parent
    // widgets (as copies) is relayed once.
    struct InputKey {
        int type = 0;
        quint64 stamp = 0;
        QPointF position;
        int key = 0;
        bool operator==(const InputKey&) const = default;
    };
    InputKey m_lastInput;
};
