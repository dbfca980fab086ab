// A pop-up menu that draws its own items: icons, check marks, embossed
// disabled items, a right-aligned accelerator column, separators, icon
// buttons and a gradient side bar with a vertical title. Style 0 is the
// classic look with raised and sunken icon buttons, style 2 an XP-like look
// with an icon column and a framed selection bar. The menu owns every item
// appended to it and every CMenuXP sub-menu.
#pragma once

#include "uictrl/CMenuXPItem.h"
#include "uictrl/CMenuXPSideBar.h"
#include "uictrl/UtrixExport.h"

#include "platform/colorref.h"

#include <QFont>
#include <QImage>
#include <QMenu>

#include <cstdint>
#include <memory>
#include <vector>

class UTRIX_API CMenuXP : public QMenu {
    Q_OBJECT

public:
    // Append flags, as the original menu calls take them.
    static constexpr unsigned MF_GRAYED = 0x0001;
    static constexpr unsigned MF_DISABLED = 0x0002;
    static constexpr unsigned MF_CHECKED = 0x0008;
    static constexpr unsigned MF_POPUP = 0x0010;
    static constexpr unsigned MF_MENUBARBREAK = 0x0020;
    static constexpr unsigned MF_MENUBREAK = 0x0040;
    static constexpr unsigned MF_OWNERDRAW = 0x0100;
    static constexpr unsigned MF_SEPARATOR = 0x0800;
    static constexpr unsigned MF_DEFAULT = 0x1000;

    // Accelerator flags and the answers of OnMenuChar.
    static constexpr std::uint8_t FVIRTKEY = 0x01;
    static constexpr std::uint8_t FSHIFT = 0x04;
    static constexpr std::uint8_t FCONTROL = 0x08;
    static constexpr std::uint8_t FALT = 0x10;
    static constexpr unsigned MNC_EXECUTE = 2;
    static constexpr unsigned MNC_SELECT = 3;

    struct ACCEL {
        std::uint8_t fVirt = 0;
        std::uint16_t key = 0;
        std::uint16_t cmd = 0;
    };

    enum MENUSTYLE { STYLE_CLASSIC = 0, STYLE_XP = 2 };

    explicit CMenuXP(QWidget* parent = nullptr);
    ~CMenuXP() override;

    bool AppendODMenu(unsigned flags, CMenuXPItem* item, const ACCEL* accel = nullptr);
    bool AppendODPopup(unsigned flags, CMenuXP* popup, CMenuXPItem* item);
    bool AppendSeparator();
    bool AddSideBar(CMenuXPSideBar* bar);
    void Break() { m_bBreak = true; }
    void BreakBar() { m_bBreakBar = true; }
    void Clear();

    CMenuXP* FindSubMenuFromID(std::uint32_t id);
    // The answer to a typed character: 0, or (MNC_EXECUTE or MNC_SELECT) << 16
    // with the item's position in the low word.
    static std::intptr_t OnMenuChar(unsigned nChar, unsigned nFlags, CMenuXP* menu);

    // The text appended after a tab for an accelerator ("Ctrl+Shift+F5").
    static QString AccelText(const ACCEL& accel);
    // Steps of a gradient (kind 0 rows from the bottom, 2 columns, 1 and 3
    // diagonals), as a 32-bit picture.
    static QImage CreateGradientBMP(platform::COLORREF first, platform::COLORREF second, int width,
                                    int height, int kind, int steps);

    void SetMenuFont(const QFont& font) { m_font = font; }
    QFont MenuFont() const { return m_font; }
    void SetBackColor(platform::COLORREF c) { m_clrBackGround = c; }
    void SetSelectedBarColor(platform::COLORREF c) { m_clrSelectedBar = c; }
    void SetTextColor(platform::COLORREF c) { m_clrText = c; }
    void SetSelectedTextColor(platform::COLORREF c) { m_clrSelectedText = c; }
    void SetDisabledTextColor(platform::COLORREF c) { m_clrDisabledText = c; }
    void SetSideBarStartColor(platform::COLORREF c) { m_clrSideBarStart = c; }
    void SetSideBarEndColor(platform::COLORREF c) { m_clrSideBarEnd = c; }
    void SetIconAreaColor(platform::COLORREF c) { m_clrIconArea = c; }
    void SetMenuStyle(MENUSTYLE style) { m_Style = style; }
    MENUSTYLE GetMenuStyle() const { return m_Style; }
    platform::COLORREF BackColor() const { return m_clrBackGround; }

    // Shows the menu at a screen point and returns the command id of the
    // chosen item (also from a sub-menu), 0 when none was chosen.
    std::uint32_t TrackPopupMenu(const QPoint& globalPos);
    // The command id of an action made by any CMenuXP, 0 for others.
    static std::uint32_t CommandOf(const QAction* action);

    // The item behind an action of this menu; null for foreign actions.
    CMenuXPItem* ItemOf(const QAction* action) const;
    QAction* ActionOf(std::uint32_t id) const;
    // Items as appended, with the column-break flags they took.
    struct Entry {
        CMenuXPItem* item = nullptr;
        QAction* action = nullptr;
        unsigned flags = 0;
    };
    const std::vector<Entry>& Entries() const { return m_entries; }

    // The size an item asks for (the owner-draw measure).
    QSize MeasureItem(const CMenuXPItem& item) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The drawing steps; a derived menu changes the look by replacing them.
    virtual void DrawItem(QPainter& p, const QRect& rect, const CMenuXPItem& item, bool selected,
                          bool disabled, bool checked, bool isDefault);
    virtual void DrawBackGround(QPainter& p, const QRect& rect, bool selected, bool disabled);
    virtual void DrawButton(QPainter& p, const QRect& rect, bool selected, bool disabled,
                            bool checked);
    virtual void DrawIcon(QPainter& p, const QRect& rect, const QIcon& icon, bool selected,
                          bool disabled);
    virtual void DrawSideBar(QPainter& p, const QRect& rect, const QIcon& icon,
                             const QString& title);
    virtual void DrawTextA(QPainter& p, const QRect& rect, const QString& text, bool selected,
                           bool disabled, bool bold);
    virtual void DrawCheckMark(QPainter& p, const QRect& rect, bool selected);
    virtual void DrawMenuText(QPainter& p, const QRect& rect, const QString& text,
                              const QColor& color);
    virtual void DrawIconArea(QPainter& p, const QRect& rect, bool selected, bool disabled,
                              bool checked);

private:
    class Style;
    bool Append(unsigned flags, CMenuXPItem* item, QAction* action);

    QFont m_font;
    platform::COLORREF m_clrBackGround;
    platform::COLORREF m_clrSelectedBar;
    platform::COLORREF m_clrText;
    platform::COLORREF m_clrSelectedText;
    platform::COLORREF m_clrDisabledText;
    platform::COLORREF m_clrSideBarStart = 0xC00000;
    platform::COLORREF m_clrSideBarEnd = 0x000000;
    platform::COLORREF m_clrIconArea;
    MENUSTYLE m_Style = STYLE_CLASSIC;
    bool m_bBreak = false;
    bool m_bBreakBar = false;
    std::vector<std::unique_ptr<CMenuXPItem>> m_items;
    std::vector<Entry> m_entries;
    std::vector<CMenuXP*> m_subMenus;
    CMenuXPItem* m_sideBar = nullptr;
};
