/*
 * Draws a tree item in the usual style, but swaps in session colours when ServerItemColoursOf
 * gives some. Image number and record pointer come from the item's data roles, and the session
 * states are asked anew on each paint.
 */
#include "viewer/lists/CServerTreeDelegate.h"

#include "outside/Servoc/CInfoServer.h"
#include "platform/colorref.h"
#include "viewer/lists/CServerTree.h"
#include "viewer/lists/ServerTreeLook.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

CServerTreeDelegate::CServerTreeDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void CServerTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    // Fills in text, icon and brushes from the index, so it must run before the colours below or
    // it would overwrite them.
    initStyleOption(&opt, index);
    const bool selectedWithFocus =
        opt.state.testFlag(QStyle::State_Selected) && opt.state.testFlag(QStyle::State_HasFocus);
    const int image = index.data(CServerTree::kImageRole).toInt();
    const auto* server =
        static_cast<const CInfoServer*>(index.data(CServerTree::kItemDataRole).value<void*>());
    if (const auto colours = ServerItemColoursOf(image, server, selectedWithFocus, m_states)) {
        // A selected item without focus shows the session's colours instead
        // of the inactive selection.
        opt.state &= ~QStyle::State_Selected;
        opt.palette.setColor(QPalette::Text, platform::ColorrefToQColor(colours->text));
        opt.backgroundBrush = platform::ColorrefToQColor(colours->background);
    }
    // The option may come without a widget; the application's style then does the drawing.
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}
