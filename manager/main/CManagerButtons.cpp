/*
 * Creates the grid of buttons below the tree and switches them as the selection changes. No button
 * pointers are kept: every access goes through Button, which finds the child by its object name.
 * ForGroup, ForServer and NoServer set the buttons for each kind of selection, and
 * EnableGroupDelete can be called alone when only the number of groups changes.
 */
#include "manager/main/CManagerButtons.h"

#include "common/db/CUiStringTable.h"
#include "uictrl/UtrixSupport.h"

#include <QPushButton>

namespace {

// Button id, column and row below the tree.
struct ButtonPlace {
    int id;
    int column;
    int row;
};
constexpr ButtonPlace kButtons[] = {
    {1001, 0, 0}, {1002, 1, 0}, {1003, 2, 0}, {1004, 0, 1}, {1005, 1, 1}, {1006, 2, 1},
    {1007, 0, 2}, {1008, 1, 2}, {1009, 2, 2}, {1010, 0, 3}, {1011, 1, 3}, {2, 2, 3},
};

}  // namespace

CManagerButtons::CManagerButtons(QWidget* window, const QRect& treeRect) : m_pWindow(window) {
    const int bw = 98;
    const int bh = 42;
    for (const ButtonPlace& p : kButtons) {
        auto* b = new QPushButton(window);
        utrix::SetControlId(b, p.id);
        // Keeps Enter in the dialog from pressing whichever of these buttons has the focus.
        b->setAutoDefault(false);
        // Steps are 104 across and 48 down: column 2 in row 1 starts at left + 208 and bottom +
        // 60.
        b->setGeometry(treeRect.left() + p.column * (bw + 6),
                       treeRect.bottom() + 12 + p.row * (bh + 6), bw, bh);
    }
    // These need a selected group or server, and at the start there is none.
    for (int id : {1002, 1003, 1005, 1006, 1007}) {
        Button(id)->setEnabled(false);
    }
}

QPushButton* CManagerButtons::Button(int id) const {
    // Relies on SetControlId naming each button "ctl_" plus its id. An unknown id gives null,
    // which the callers here do not test, so they must pass ids from kButtons.
    return m_pWindow->findChild<QPushButton*>(QStringLiteral("ctl_%1").arg(id),
                                              Qt::FindDirectChildrenOnly);
}

void CManagerButtons::SetButtonTexts() {
    CUiStringTable& texts = CUiStringTable::Instance();
    // Changes the shared table itself, so every later reader gets the corrected word. It must run
    // before button 2 takes its text below.
    if (texts.GetAt(9) == QLatin1String("Clsoe")) {
        texts.SetAt(9, QStringLiteral("Close"));
    }
    // Puts two table texts on two lines: button 1001 shows text 1 above text 3.
    const auto two = [this](int id, int a, int b) {
        Button(id)->setText(QStringLiteral("%1\n%2").arg(UiText(a), UiText(b)));
    };
    two(1001, 1, 3);
    two(1002, 1, 4);
    two(1003, 1, 5);
    two(1004, 2, 3);
    two(1005, 2, 4);
    two(1006, 2, 5);
    two(1007, 2, 6);
    Button(1008)->setText(QStringLiteral("%1%2\n%3").arg(UiText(211), UiText(2), UiText(3)));
    Button(1009)->setText(UiText(8));
    Button(1010)->setText(UiText(36));
    Button(1011)->setText(UiText(7));
    Button(2)->setText(UiText(9));
}

void CManagerButtons::ForGroup(std::size_t groupCount) {
    Button(1002)->setEnabled(true);
    EnableGroupDelete(groupCount);
    for (int id : {1005, 1006, 1007}) {
        Button(id)->setEnabled(false);
    }
}

// Leaves 1007 as it is, since it depends on the user's right on the server and not on the
// selection alone.
void CManagerButtons::ForServer() {
    Button(1002)->setEnabled(false);
    Button(1003)->setEnabled(false);
    Button(1005)->setEnabled(true);
    Button(1006)->setEnabled(true);
}

void CManagerButtons::NoServer() {
    for (int id : {1005, 1006, 1007}) {
        Button(id)->setEnabled(false);
    }
}

void CManagerButtons::EnableGroupDelete(std::size_t groupCount) {
    // The last group can't be deleted: a count of 1 disables the button, 2 enables it.
    Button(1003)->setEnabled(groupCount > 1);
}
