/*
 * Builds and paints an owner-drawn popup menu on top of QMenu. The append methods create a QAction
 * for what the user can pick, then hand it with its item to Append, which records the pair in
 * m_entries; painting, measuring, id lookup and mnemonic search all go through that list. The
 * private style makes QMenu lay out rows with MeasureItem, and paintEvent then draws into the
 * resulting rectangles, so the two must agree on the space for icon, text and arrow. Clear
 * releases the items and the sub-menus that were appended. Column breaks are pending flags,
 * consumed by the next append.
 */
#include "uictrl/CMenuXP.h"

#include "uictrl/CMenuXPSeparator.h"
#include "uictrl/CMenuXPSideBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

// Windows' MulDiv for the small values of the gradient.
int MulDiv(int a, int b, int c) {
    // CreateGradientBMP divides by n - 1, which is zero for a gradient of one step; the result 0
    // then leaves the first colour unchanged.
    if (c == 0) {
        return 0;
    }
    const long long n = static_cast<long long>(a) * b;
    // Rounds to the nearest integer, with halves going away from zero. The division is done on
    // absolute values and the sign is put back afterwards: -255 * 1 / 2 gives (255 + 1) / 2 = 128,
    // returned as -128.
    const long long q = (std::abs(n) + std::abs(c) / 2) / std::abs(c);
    return static_cast<int>(((n < 0) != (c < 0)) ? -q : q);
}

QColor Color(platform::COLORREF c) {
    return platform::ColorrefToQColor(c);
}

platform::COLORREF FromPalette(QPalette::ColorGroup group, QPalette::ColorRole role) {
    return platform::QColorToColorref(QApplication::palette().color(group, role));
}

// Half the system's check-mark height, as separators are measured.
constexpr int kSeparatorHeight = 7;

QString VirtualKeyName(std::uint16_t vk) {
    // The range covers F1 to F24: 0x74 - 0x70 + 1 gives F5.
    if (vk >= 0x70 && vk <= 0x87) {
        return QStringLiteral("F%1").arg(vk - 0x70 + 1);
    }
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        return QString(QChar(vk));
    }
    if (vk >= 0x60 && vk <= 0x69) {
        return QStringLiteral("Num %1").arg(vk - 0x60);
    }
    switch (vk) {
        case 0x08:
            return QStringLiteral("Backspace");
        case 0x09:
            return QStringLiteral("Tab");
        case 0x0D:
            return QStringLiteral("Enter");
        case 0x13:
            return QStringLiteral("Pause");
        case 0x1B:
            return QStringLiteral("Esc");
        case 0x20:
            return QStringLiteral("Space");
        case 0x21:
            return QStringLiteral("Page Up");
        case 0x22:
            return QStringLiteral("Page Down");
        case 0x23:
            return QStringLiteral("End");
        case 0x24:
            return QStringLiteral("Home");
        case 0x25:
            return QStringLiteral("Left");
        case 0x26:
            return QStringLiteral("Up");
        case 0x27:
            return QStringLiteral("Right");
        case 0x28:
            return QStringLiteral("Down");
        case 0x2C:
            return QStringLiteral("Prnt Scrn");
        case 0x2D:
            return QStringLiteral("Insert");
        case 0x2E:
            return QStringLiteral("Delete");
        case 0x6A:
            return QStringLiteral("Num *");
        case 0x6B:
            return QStringLiteral("Num +");
        case 0x6D:
            return QStringLiteral("Num -");
        case 0x6E:
            return QStringLiteral("Num Del");
        case 0x6F:
            return QStringLiteral("Num /");
        default:
            // An unknown key has no name. With no modifiers either, AccelText is then empty and
            // AppendODMenu adds no shortcut column.
            return QString();
    }
}

// The mnemonic letter of a text: the character after the first single "&".
QChar Mnemonic(const QString& text) {
    // Stopping one short of the end keeps i + 1 valid and ignores a trailing "&". A doubled "&&"
    // is a literal ampersand and is skipped as a pair, so "A&&B &Cut" gives C. The result is a
    // null QChar if there is no mnemonic.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == u'&') {
            if (text.at(i + 1) == u'&') {
                ++i;
                continue;
            }
            return text.at(i + 1);
        }
    }
    return QChar();
}

}  // namespace

// Sizes items as the owner-draw measure does, and leaves the panel to the
// menu's own painting.
class CMenuXP::Style final : public QProxyStyle {
public:
    // The base style is created anew from its name. Passing the application's style object instead
    // would make the proxy its owner and tie its life to this menu.
    explicit Style(CMenuXP* menu) : QProxyStyle(QApplication::style()->name()), m_menu(menu) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || item == nullptr) {
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        }
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            // Width 0 keeps a separator from widening the menu; QMenu stretches the row to the
            // column's width.
            return QSize(0, kSeparatorHeight);
        }
        // The style option carries no action, so the entry is found by its text. This works
        // because the append methods give the action the same text as the item. Items with equal
        // text are measured as the first of them.
        for (const Entry& e : m_menu->Entries()) {
            if (e.action != nullptr && e.action->text() == item->text && !e.item->m_bSeparator) {
                return m_menu->MeasureItem(*e.item);
            }
        }
        // Text without a matching entry is measured as an item with default settings.
        CMenuXPItem plain;
        plain.m_strText = item->text;
        return m_menu->MeasureItem(plain);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
            case PM_MenuPanelWidth:
                // One pixel leaves room for the outline that paintEvent draws around the menu.
                return 1;
            case PM_MenuHMargin:
            case PM_MenuVMargin:
                return 1;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

private:
    CMenuXP* m_menu;
};

// The colours are read from the application palette once, here. m_clrIconArea is copied from
// m_clrBackGround, so that member has to be declared before it in the class.
CMenuXP::CMenuXP(QWidget* parent)
    : QMenu(parent),
      m_font(QApplication::font("QMenu")),
      m_clrBackGround(FromPalette(QPalette::Active, QPalette::Window)),
      m_clrSelectedBar(FromPalette(QPalette::Active, QPalette::Highlight)),
      m_clrText(FromPalette(QPalette::Active, QPalette::WindowText)),
      m_clrSelectedText(FromPalette(QPalette::Active, QPalette::HighlightedText)),
      m_clrDisabledText(FromPalette(QPalette::Disabled, QPalette::WindowText)),
      m_clrIconArea(m_clrBackGround) {
    // setStyle does not take ownership, so the menu is made the style's parent and deletes it. The
    // style's pointer back to the menu therefore needs no cleanup of its own.
    auto* style = new Style(this);
    style->setParent(this);
    setStyle(style);
}

CMenuXP::~CMenuXP() {
    Clear();
}

// Empties the menu and can be followed by new appends. Actions and entries go first because they
// refer to the items, and m_sideBar is reset because it points at one of them. The sub-menus are
// moved to a local list, so m_subMenus is already empty while they are being deleted.
void CMenuXP::Clear() {
    QMenu::clear();
    m_entries.clear();
    m_items.clear();
    m_sideBar = nullptr;
    std::vector<CMenuXP*> subMenus;
    subMenus.swap(m_subMenus);
    for (CMenuXP* sub : subMenus) {
        delete sub;
    }
}

// The common last step of the append methods. It adds any pending column break to the flags,
// carries the state flags over to the action and stores the item. The action is null for a side
// bar, which is painted but cannot be picked, so code that walks m_entries has to allow for that.
bool CMenuXP::Append(unsigned flags, CMenuXPItem* item, QAction* action) {
    if (m_bBreak) {
        flags |= MF_MENUBREAK;
    }
    if (m_bBreakBar) {
        flags |= MF_MENUBARBREAK;
    }
    m_bBreak = false;
    m_bBreakBar = false;
    flags |= MF_OWNERDRAW;
    if (action != nullptr) {
        // Either flag disables the action; QMenu has a single disabled state for both.
        action->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
        if ((flags & MF_CHECKED) != 0) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if ((flags & MF_DEFAULT) != 0) {
            setDefaultAction(action);
        }
        action->setData(QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
    }
    m_items.emplace_back(item);
    m_entries.push_back(Entry{item, action, flags});
    return true;
}

bool CMenuXP::AppendODMenu(unsigned flags, CMenuXPItem* item, const ACCEL* accel) {
    if (item == nullptr) {
        return false;
    }
    // The shortcut goes after a tab, where DrawMenuText splits the string: "Save" with Ctrl+S
    // becomes "Save\tCtrl+S". This has to happen before addAction, because the style finds the
    // item by comparing the two texts. Note that the caller's item is changed.
    if (accel != nullptr) {
        const QString text = AccelText(*accel);
        if (!text.isEmpty()) {
            item->m_strText += u'\t' + text;
        }
    }
    QAction* action = nullptr;
    if (item->m_bSeparator || (flags & MF_SEPARATOR) != 0) {
        action = addSeparator();
    } else if (!item->m_bSideBar) {
        action = addAction(item->m_hIcon, item->m_strText);
    }
    return Append(flags, item, action);
}

// Takes over the popup: addMenu does not own it, so it is put in m_subMenus and deleted by Clear.
// It must therefore come from new and be appended only once. MF_POPUP marks the entry as one that
// FindSubMenuFromID should descend into.
bool CMenuXP::AppendODPopup(unsigned flags, CMenuXP* popup, CMenuXPItem* item) {
    if (popup == nullptr || item == nullptr) {
        return false;
    }
    QAction* action = addMenu(popup);
    action->setText(item->m_strText);
    action->setIcon(item->m_hIcon);
    m_subMenus.push_back(popup);
    return Append(flags | MF_POPUP, item, action);
}

bool CMenuXP::AppendSeparator() {
    // A separator drops a pending break instead of using it, so the item after it starts no new
    // column either.
    m_bBreak = false;
    m_bBreakBar = false;
    auto* item = new CMenuXPSeparator();
    QAction* action = addSeparator();
    return Append(MF_SEPARATOR, item, action);
}

bool CMenuXP::AddSideBar(CMenuXPSideBar* bar) {
    if (bar == nullptr) {
        return false;
    }
    m_bBreakBar = false;
    // Append resets m_bBreak, so the break meant for the next item can only be set after this
    // call.
    const bool ok = Append(0, bar, nullptr);
    m_sideBar = bar;
    // Reserves a strip on the left that QMenu keeps free of rows; paintEvent draws the bar there
    // from m_sideBar.
    setContentsMargins(bar->m_nSize, 0, 0, 0);
    // The next item starts the column beside the bar.
    m_bBreak = true;
    return ok;
}

// Blocks until the menu closes. A dismissed menu gives 0, so a command with id 0 could not be told
// apart from no choice.
std::uint32_t CMenuXP::TrackPopupMenu(const QPoint& globalPos) {
    return CommandOf(exec(globalPos));
}

std::uint32_t CMenuXP::CommandOf(const QAction* action) {
    if (action == nullptr) {
        return 0;
    }
    // The chosen action may belong to a sub-menu, so the item is looked up in the menu that is the
    // action's parent and not in the one that was opened.
    auto* menu = qobject_cast<CMenuXP*>(action->parent());
    const CMenuXPItem* item = menu != nullptr ? menu->ItemOf(action) : nullptr;
    return item != nullptr && item->IsMyData() ? item->m_dwID : 0;
}

// The side bar's entry has a null action, so a null argument would find the bar. CommandOf rejects
// null before it gets here.
CMenuXPItem* CMenuXP::ItemOf(const QAction* action) const {
    for (const Entry& e : m_entries) {
        if (e.action == action) {
            return e.item;
        }
    }
    return nullptr;
}

// Searches this menu only. For an id in a sub-menu, call FindSubMenuFromID first and ask the menu
// it returns.
QAction* CMenuXP::ActionOf(std::uint32_t id) const {
    for (const Entry& e : m_entries) {
        if (e.action != nullptr && e.item->m_dwID == id && !e.item->m_bSeparator) {
            return e.action;
        }
    }
    return nullptr;
}

// Returns the menu that directly holds the command, or null. The menu's own commands are all tried
// before any sub-menu, so with duplicate ids the outer one wins; after that the search goes depth
// first in menu order. The id of a popup entry itself is not matched.
CMenuXP* CMenuXP::FindSubMenuFromID(std::uint32_t id) {
    for (const Entry& e : m_entries) {
        if ((e.flags & MF_POPUP) == 0 && !e.item->m_bSeparator && e.item->m_dwID == id) {
            return this;
        }
    }
    for (const Entry& e : m_entries) {
        if ((e.flags & MF_POPUP) != 0 && e.action != nullptr) {
            if (auto* sub = qobject_cast<CMenuXP*>(e.action->menu())) {
                if (CMenuXP* found = sub->FindSubMenuFromID(id)) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

// Finds the item for a typed letter, ignoring case. The result packs the MNC_ code into the high
// word and the position in actions() into the low word; 0 means no match. A single match is to be
// executed, while several are only selected in turn.
std::intptr_t CMenuXP::OnMenuChar(unsigned nChar, unsigned, CMenuXP* menu) {
    if (menu == nullptr) {
        return 0;
    }
    const QChar typed = QChar(static_cast<char16_t>(nChar)).toUpper();
    const QList<QAction*> actions = menu->actions();
    const int highlighted = static_cast<int>(actions.indexOf(menu->activeAction()));
    std::vector<int> matches;
    for (int pos = 0; pos < actions.size(); ++pos) {
        const CMenuXPItem* item = menu->ItemOf(actions.at(pos));
        if (item == nullptr || !item->IsMyData()) {
            continue;
        }
        const QChar m = Mnemonic(item->m_strText);
        if (!m.isNull() && m.toUpper() == typed) {
            matches.push_back(pos);
        }
    }
    if (matches.empty()) {
        return 0;
    }
    if (matches.size() == 1) {
        return (static_cast<std::intptr_t>(MNC_EXECUTE) << 16) | matches.front();
    }
    int chosen = matches.front();
    // Takes the first match below the highlighted item and otherwise wraps to the first one. With
    // matches at 1, 4 and 6, a highlight on 4 moves to 6, and one on 6 moves to 1. With no
    // highlight the index is -1, so the first match is taken.
    for (int pos : matches) {
        if (pos > highlighted) {
            chosen = pos;
            break;
        }
    }
    return (static_cast<std::intptr_t>(MNC_SELECT) << 16) | chosen;
}

QString CMenuXP::AccelText(const ACCEL& accel) {
    QString text;
    if ((accel.fVirt & FCONTROL) != 0) {
        text += QStringLiteral("Ctrl+");
    }
    if ((accel.fVirt & FSHIFT) != 0) {
        text += QStringLiteral("Shift+");
    }
    if ((accel.fVirt & FALT) != 0) {
        text += QStringLiteral("Alt+");
    }
    // With FVIRTKEY the key is a key code and is looked up by name; without it, it is a character
    // and is added as it stands. Character 27 is Escape, which has no printable form.
    if ((accel.fVirt & FVIRTKEY) != 0) {
        text += VirtualKeyName(accel.key).left(64);
    } else if (accel.key != 27) {
        text += QChar(static_cast<char16_t>(accel.key));
    }
    return text;
}

// Fills an image from a table of colour steps. Kinds 2 and 0 run from left to right and from
// bottom to top, kind 1 runs from the bottom left corner to the top right, and kind 3 from the
// bottom right to the top left. A size that is not positive gives a null image.
QImage CMenuXP::CreateGradientBMP(platform::COLORREF first, platform::COLORREF second, int width,
                                  int height, int kind, int steps) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    const int n = std::clamp(steps, 1, 256);
    std::vector<QRgb> table(static_cast<std::size_t>(n));
    const int r1 = platform::ColorrefRed(first);
    const int g1 = platform::ColorrefGreen(first);
    const int b1 = platform::ColorrefBlue(first);
    const int r2 = platform::ColorrefRed(second);
    const int g2 = platform::ColorrefGreen(second);
    const int b2 = platform::ColorrefBlue(second);
    // The ends of the table are exactly the two colours. For a channel going from 0 to 255 in
    // three steps the values are 0, 128 and 255.
    for (int i = 0; i < n; ++i) {
        table[static_cast<std::size_t>(i)] =
            qRgb(r1 + MulDiv(r2 - r1, i, n - 1), g1 + MulDiv(g2 - g1, i, n - 1),
                 b1 + MulDiv(b2 - b1, i, n - 1));
    }
    const int h = n / 2;
    QImage image(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        // QImage counts rows from the top, so the row is turned round to put the first colour at
        // the bottom.
        const int y = height - 1 - row;  // counted from the bottom
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < width; ++x) {
            int step = 0;
            switch (kind) {
                case 1:
                    step = MulDiv(h, y, height) + MulDiv(h - 1, x, width);
                    break;
                case 2:
                    step = MulDiv(n, x, width);
                    break;
                case 3:
                    step = h + MulDiv(h, y, height) - 1 + MulDiv(1 - h, x, width);
                    break;
                default:
                    step = MulDiv(n, y, height);
                    break;
            }
            // Rounding can step past the table: with 256 steps and a height of 1000, the top row
            // gives 256 * 999 / 1000, rounded to 256, while the last index is 255. The diagonal
            // kinds can also fall below 0 when there is only one step.
            line[x] = table[static_cast<std::size_t>(std::clamp(step, 0, n - 1))];
        }
    }
    return image;
}

// Gives the size that DrawItem relies on. Width is one icon size at the left, the text, one icon
// size at the right for the sub-menu arrow, and 12 pixels of spacing. An item of size 16 with text
// 60 wide and 15 high gives 2 * 16 + 60 + 12 = 104 by max(20, 15) = 20; as a button it would be 20
// by 20.
QSize CMenuXP::MeasureItem(const CMenuXPItem& item) const {
    if (item.m_bSideBar) {
        return QSize(item.m_nSize, 0);
    }
    if (item.m_bSeparator) {
        return QSize(0, kSeparatorHeight);
    }
    const QFontMetrics fm(m_font);
    QString text = item.m_strText;
    // Ampersands mark mnemonics and take no width of their own when drawn.
    text.remove(u'&');
    const QSize textSize(fm.horizontalAdvance(text), fm.height());
    const int height = std::max(item.m_nSize + 4, textSize.height());
    if (item.m_bButton) {
        return QSize(height, height);
    }
    return QSize(2 * item.m_nSize + textSize.width() + 12, height);
}

void CMenuXP::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // A single printable character without Ctrl or Alt is treated as a mnemonic and consumed even
    // if nothing matches. Other keys, such as the arrows, go to QMenu.
    if (typed.size() == 1 && typed.at(0).isPrint() &&
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
        const std::intptr_t result = OnMenuChar(typed.at(0).unicode(), 0, this);
        const int pos = static_cast<int>(result & 0xFFFF);
        const unsigned how = static_cast<unsigned>(result >> 16);
        if (result != 0 && pos < actions().size()) {
            QAction* action = actions().at(pos);
            setActiveAction(action);
            if (how == MNC_EXECUTE) {
                // QMenu acts on its active action when Return is pressed, so the item is made
                // active first and a Return is then passed to the base class. That way commands
                // and sub-menus behave as they do from the keyboard.
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QMenu::keyPressEvent(&enter);
            }
        }
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}

// Replaces QMenu's painting entirely. The order matters: background, side bar, rows with their
// arrows, and the outline last so that no row covers it.
void CMenuXP::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Color(m_clrBackGround));
    p.setFont(m_font);
    if (m_sideBar != nullptr) {
        const QRect bar(0, 0, m_sideBar->m_nSize, height());
        p.fillRect(bar, Color(m_Style == STYLE_XP ? m_clrIconArea : m_clrBackGround));
        DrawSideBar(p, bar, m_sideBar->m_hIcon, m_sideBar->m_strText);
    }
    for (const Entry& e : m_entries) {
        // Skips the side bar, which has no action and is already drawn, and hidden actions, which
        // have no row.
        if (e.action == nullptr || !e.action->isVisible()) {
            continue;
        }
        const QRect r = actionGeometry(e.action);
        const bool selected = e.action == activeAction();
        DrawItem(p, r, *e.item, selected, !e.action->isEnabled(), e.action->isChecked(),
                 e.action == defaultAction());
        if (e.action->menu() != nullptr) {
            // The sub-menu arrow, in the column the text leaves free.
            const int cx = r.right() - e.item->m_nSize / 2;
            const int cy = r.center().y();
            const QPolygon arrow(
                {QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 2, cy + 4)});
            p.setPen(Qt::NoPen);
            p.setBrush(Color(selected ? m_clrSelectedText : m_clrText));
            p.drawPolygon(arrow);
            // Without this reset the outline's drawRect below would fill the whole menu with the
            // arrow's colour.
            p.setBrush(Qt::NoBrush);
        }
    }
    p.setPen(Color(FromPalette(QPalette::Active, QPalette::Dark)));
    // A one-pixel pen draws a rectangle's right and bottom edges just outside its size, so it is
    // reduced by one to stay visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Paints one row from back to front: background, icon strip, button, icon or check mark, then
// text. An item that has both an icon and a check shows the icon, and only the button behind it
// tells that it is checked.
void CMenuXP::DrawItem(QPainter& p, const QRect& rect, const CMenuXPItem& item, bool selected,
                       bool disabled, bool checked, bool isDefault) {
    if (item.m_bSeparator) {
        DrawBackGround(p, rect, false, false);
        const int y = rect.center().y();
        p.fillRect(QRect(rect.left(), y, rect.width(), 1),
                   Color(FromPalette(QPalette::Active, QPalette::Dark)));
        p.fillRect(QRect(rect.left(), y + 1, rect.width(), 1),
                   Color(FromPalette(QPalette::Active, QPalette::Light)));
        if (m_Style == STYLE_XP) {
            // Drawn after the two lines so that the strip covers their left end and runs unbroken
            // down the menu.
            DrawIconArea(p, QRect(rect.left(), rect.top(), item.m_nSize + 4, rect.height()), false,
                         false, false);
        }
        return;
    }
    DrawBackGround(p, rect, selected, disabled);
    const QRect square(rect.left(), rect.top(), rect.height(), rect.height());
    if (m_Style == STYLE_XP) {
        DrawIconArea(p, square, selected, disabled, checked);
    }
    const QRect box = item.m_bButton ? rect : square;
    if (!item.m_hIcon.isNull() || checked) {
        DrawButton(p, box, selected, disabled, checked);
    }
    const QRect inner = box.adjusted(2, 2, -2, -2);
    if (!item.m_hIcon.isNull()) {
        DrawIcon(p, inner, item.m_hIcon, selected, disabled);
    } else if (checked) {
        DrawCheckMark(p, inner, selected);
    }
    if (!item.m_bButton) {
        // Text starts 2 pixels after the icon square and stops one icon size before the right
        // edge, where the arrow goes. For the row of 104 by 20 with size 16 this is x = 22 and a
        // width of 104 - 16 - 22 = 66, enough for 60 pixels of text.
        const QRect textRect(box.right() + 1 + 2, rect.top(),
                             rect.right() + 1 - item.m_nSize - (box.right() + 1 + 2),
                             rect.height());
        DrawTextA(p, textRect, item.m_strText, selected, disabled, isDefault);
    }
}

// The disabled state is ignored here, so a disabled row is highlighted too and only its text and
// icon look different.
void CMenuXP::DrawBackGround(QPainter& p, const QRect& rect, bool selected, bool) {
    p.fillRect(rect, Color(selected ? m_clrSelectedBar : m_clrBackGround));
    if (selected && m_Style == STYLE_XP) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void CMenuXP::DrawButton(QPainter& p, const QRect& rect, bool selected, bool disabled,
                         bool checked) {
    if (m_Style == STYLE_CLASSIC) {
        platform::COLORREF fill = m_clrBackGround;
        if (checked && !selected) {
            // Each channel a little lighter, as the classic look adds 0x020202.
            fill = platform::MakeColorref(
                static_cast<std::uint8_t>(std::min(255, platform::ColorrefRed(fill) + 2)),
                static_cast<std::uint8_t>(std::min(255, platform::ColorrefGreen(fill) + 2)),
                static_cast<std::uint8_t>(std::min(255, platform::ColorrefBlue(fill) + 2)));
        }
        p.fillRect(rect, Color(fill));
        // The edges appear only on enabled items that are selected or checked; others get just the
        // flat fill.
        if (!disabled && (selected || checked)) {
            const QColor light = QApplication::palette().color(QPalette::Light);
            const QColor dark = QApplication::palette().color(QPalette::Dark);
            // Sunken for a checked item, raised otherwise.
            const QColor topLeft = checked ? dark : light;
            const QColor bottomRight = checked ? light : dark;
            p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
            p.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
            p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
            p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
        }
    } else if (m_Style == STYLE_XP && !selected && checked && !disabled) {
        // A checked item gets the selection look behind its icon. A selected row already has that
        // colour, so nothing is added there.
        DrawBackGround(p, rect, true, false);
    }
}

void CMenuXP::DrawIconArea(QPainter& p, const QRect& rect, bool selected, bool, bool) {
    // On a selected row the strip is left out, so the selection bar spans the full width.
    if (m_Style == STYLE_XP && !selected) {
        p.fillRect(rect, Color(m_clrIconArea));
    }
}

void CMenuXP::DrawIcon(QPainter& p, const QRect& rect, const QIcon& icon, bool, bool disabled) {
    if (!disabled) {
        icon.paint(&p, rect);
        return;
    }
    // Embossed: the icon's shape in the highlight colour one pixel right and
    // down, then in the shadow colour in place.
    const QImage shape = icon.pixmap(rect.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    auto tinted = [&](const QColor& color) {
        QImage out(shape.size(), QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        for (int y = 0; y < shape.height(); ++y) {
            for (int x = 0; x < shape.width(); ++x) {
                const QRgb px = shape.pixel(x, y);
                // Only pixels that are mostly opaque and fairly dark belong to the shape. Light
                // areas are dropped, as they would otherwise turn the icon into a solid block.
                if (qAlpha(px) > 127 && qGray(px) < 192) {
                    out.setPixel(x, y, color.rgb());
                }
            }
        }
        return out;
    };
    const QPalette palette = QApplication::palette();
    // The light copy has to come first: the dark one then covers all but its lower right edge,
    // which gives the engraved look.
    p.drawImage(rect.translated(1, 1), tinted(palette.color(QPalette::Light)));
    p.drawImage(rect, tinted(palette.color(QPalette::Dark)));
}

void CMenuXP::DrawSideBar(QPainter& p, const QRect& rect, const QIcon&, const QString& title) {
    // Kind 0 puts m_clrSideBarStart at the bottom. The image is built again at each paint, so it
    // follows the menu's height and colours.
    p.drawImage(rect.topLeft(), CreateGradientBMP(m_clrSideBarStart, m_clrSideBarEnd, rect.width(),
                                                  rect.height(), 0, 256));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    p.save();
    p.setFont(font);
    p.setPen(Qt::white);
    // After the quarter turn the text runs upwards and its top faces left. Moving the baseline
    // right by the ascent puts the top of the letters 2 pixels from the edge, and the title starts
    // 4 pixels above the bottom.
    p.translate(rect.left() + 2 + QFontMetrics(font).ascent(), rect.bottom() - 4);
    p.rotate(-90);
    p.drawText(0, 0, title);
    p.restore();
}

void CMenuXP::DrawCheckMark(QPainter& p, const QRect& rect, bool selected) {
    p.save();
    QPen pen(Color(selected ? m_clrSelectedText : m_clrText));
    pen.setWidth(2);
    p.setPen(pen);
    // The three points scale with the box: in a box of 16 by 16 they lie at (4, 8), (7.2, 11.2)
    // and (12, 4.8).
    const QPointF a(rect.left() + rect.width() * 0.25, rect.top() + rect.height() * 0.5);
    const QPointF b(rect.left() + rect.width() * 0.45, rect.top() + rect.height() * 0.7);
    const QPointF c(rect.left() + rect.width() * 0.75, rect.top() + rect.height() * 0.3);
    p.drawLine(a, b);
    p.drawLine(b, c);
    p.restore();
}

void CMenuXP::DrawTextA(QPainter& p, const QRect& rect, const QString& text, bool selected,
                        bool disabled, bool bold) {
    p.save();
    QFont font = m_font;
    if (bold) {
        font.setWeight(QFont::Bold);
    }
    p.setFont(font);
    if (disabled) {
        // Disabled text gets a copy one pixel right and down beneath it to look engraved. On a
        // selected row the copy is left out.
        if (!selected) {
            DrawMenuText(p, rect.translated(1, 1), text, Color(m_clrSelectedText));
        }
        DrawMenuText(p, rect, text, Color(m_clrDisabledText));
    } else {
        DrawMenuText(p, rect, text, Color(selected ? m_clrSelectedText : m_clrText));
    }
    p.restore();
}

void CMenuXP::DrawMenuText(QPainter& p, const QRect& rect, const QString& text,
                           const QColor& color) {
    p.setPen(color);
    // Only the first tab splits the text: "Open\tCtrl+O" has it at 4, so "Open" is drawn at the
    // left and "Ctrl+O" at the right of the same rectangle. Mnemonics are underlined in the left
    // part alone, so an ampersand used as a shortcut key is shown as it is.
    const qsizetype tab = text.indexOf(u'\t');
    const QString left = tab < 0 ? text : text.left(tab);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
               left);
    if (tab > 0) {
        p.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text.mid(tab + 1));
    }
}
