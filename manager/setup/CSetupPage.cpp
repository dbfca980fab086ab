/*
 * Provides the common frame of the setup pages: it embeds the dialog in its parent, builds the
 * controls once and converts between stored values and what combos and radio groups show. Create
 * leads to OnInitDialog, which makes the page grid, calls the derived class's Build and leaves the
 * page disabled until it is filled. The builder helpers name controls by id so that Control can
 * find them again. SelectValue and SetRadios keep values outside the offered choices visible
 * without making them normal choices.
 */
#include "manager/setup/CSetupPage.h"

#include "uictrl/CMultiColCB.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// The property under this name ties a radio group to its "(v)" label, which SetRadios looks up.
constexpr const char* kRawProperty = "kxRawLabel";

}  // namespace

CSetupPage::CSetupPage(int dialogId, SetupBlocks& blocks, Context context)
    : QDialog(nullptr), m_blocks(blocks), m_context(std::move(context)) {
    setObjectName(QStringLiteral("dlg_%1").arg(dialogId));
    setWindowFlags(Qt::Widget);
}

bool CSetupPage::Create(QWidget* parent) {
    // The Qt::Widget flag is passed again because setParent replaces the window flags; a QDialog
    // would otherwise be a separate window.
    setParent(parent, Qt::Widget);
    hide();
    return OnInitDialog();
}

bool CSetupPage::OnInitDialog() {
    if (!m_built) {
        // The grid must exist before Build, since Group adds to it. The m_built guard stops a
        // second call from making duplicate controls and a second layout.
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(6, 6, 6, 6);
        m_grid->setSpacing(6);
        Build();
        m_built = true;
    }
    EnableControls(false);
    return true;
}

void CSetupPage::EnableControls(bool) {}

QWidget* CSetupPage::Control(int id) const {
    // The search goes through nested children, so controls inside group boxes are found. It starts
    // at this page, so two pages may use the same id: 1094 is a combo on both the Screen and
    // Record pages.
    return findChild<QWidget*>(QStringLiteral("ctl_%1").arg(id));
}

void CSetupPage::FocusControl(int id) {
    if (QWidget* w = Control(id)) {
        // Enabled first because a disabled widget cannot take the focus.
        w->setEnabled(true);
        w->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->selectAll();
        }
    }
}

void CSetupPage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // QDialog would close on Escape and press a default button on Enter; accepting the
            // event also keeps it from reaching the parent.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

QString CSetupPage::Text(int n) const {
    return m_context.text ? m_context.text(n) : QString();
}

QGroupBox* CSetupPage::Group(const QString& title, int row, int column, int rowSpan,
                             int columnSpan) {
    auto* group = new QGroupBox(title, this);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    m_grid->addWidget(group, row, column, rowSpan, columnSpan);
    return group;
}

QGridLayout* CSetupPage::Grid(QGroupBox* group) {
    // The cast relies on the group coming from Group, which gives it a QGridLayout.
    return static_cast<QGridLayout*>(group->layout());
}

QLabel* CSetupPage::Label(QGroupBox* group, const QString& text, int row, int column, int id) {
    auto* label = new QLabel(text, group);
    if (id != 0) {
        label->setObjectName(QStringLiteral("ctl_%1").arg(id));
    }
    Grid(group)->addWidget(label, row, column);
    return label;
}

QComboBox* CSetupPage::Combo(QGroupBox* group, int id, const QStringList& items, int row,
                             int column) {
    auto* combo = new QComboBox(group);
    combo->setObjectName(QStringLiteral("ctl_%1").arg(id));
    combo->addItems(items);
    combo->setMaxVisibleItems(12);
    Grid(group)->addWidget(combo, row, column);
    return combo;
}

QLineEdit* CSetupPage::Edit(QGroupBox* group, int id, int row, int column) {
    auto* edit = new QLineEdit(group);
    edit->setObjectName(QStringLiteral("ctl_%1").arg(id));
    Grid(group)->addWidget(edit, row, column);
    return edit;
}

QButtonGroup* CSetupPage::Radios(QGroupBox* group,
                                 std::initializer_list<std::pair<int, const char*>> buttons,
                                 int row, int column) {
    auto* box = new QWidget(group);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    auto* radios = new QButtonGroup(box);
    int index = 0;
    for (const auto& [id, text] : buttons) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), box);
        radio->setObjectName(QStringLiteral("ctl_%1").arg(id));
        // Buttons are numbered from 0 in list order, independent of control ids: {1078, "OFF"},
        // {1077, "ON"} become values 0 and 1.
        radios->addButton(radio, index++);
        line->addWidget(radio);
    }
    auto* raw = new QLabel(box);
    raw->hide();
    line->addWidget(raw);
    line->addStretch(1);
    radios->setProperty(kRawProperty, QVariant::fromValue(static_cast<QObject*>(raw)));
    Grid(group)->addWidget(box, row, column);
    return radios;
}

CMultiColCB* CSetupPage::MultiColumn(QGroupBox* group, int id, std::initializer_list<int> widths,
                                     std::initializer_list<int> aligns, int row, int column) {
    auto* list = new CMultiColCB(group);
    list->setObjectName(QStringLiteral("ctl_%1").arg(id));
    list->FormatComboBox(static_cast<unsigned>(widths.size()), 0);
    list->SetColumnWidth(widths);
    list->SetColumnAlignStyle(aligns);
    Grid(group)->addWidget(list, row, column);
    return list;
}

void CSetupPage::SelectValue(QComboBox* combo, int item, int raw) {
    // Drop an earlier "(v)" item first.
    const int last = combo->count() - 1;
    // Only the extra item carries true as its data; ordinary items have none, which reads as
    // false. Removing it first restores the list's own length and keeps old extras from piling up.
    if (last >= 0 && combo->itemData(last).toBool()) {
        combo->removeItem(last);
    }
    if (item >= 0 && item < combo->count()) {
        combo->setCurrentIndex(item);
        return;
    }
    // For example, brightness 20 arrives as item -1 and raw 20, so "(20)" is added at index 15,
    // after the 15 regular items, and selected.
    combo->addItem(QStringLiteral("(%1)").arg(raw), true);
    combo->setCurrentIndex(combo->count() - 1);
}

int CSetupPage::SelectedItem(const QComboBox* combo) {
    const int i = combo->currentIndex();
    return i >= 0 && !combo->itemData(i).toBool() ? i : -1;
}

void CSetupPage::SetRadios(QButtonGroup* group, int value) {
    auto* raw = qobject_cast<QLabel*>(group->property(kRawProperty).value<QObject*>());
    QAbstractButton* button = group->button(value);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the buttons are cleared.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) {
        b->setChecked(false);
    }
    group->setExclusive(true);
    if (button != nullptr) {
        button->setChecked(true);
    }
    if (raw != nullptr) {
        raw->setText(QStringLiteral("(%1)").arg(value));
        // The label shows only for a value without a button: 2 in an OFF/ON pair shows "(2)",
        // while a negative value shows nothing.
        raw->setVisible(button == nullptr && value >= 0);
    }
}

int CSetupPage::CheckedIndex(const QButtonGroup* group) {
    return group->checkedId();
}
