/*
 * Shows the event log as a list that follows the log through its signals. Create ties the dialog
 * to a log, sets up texts and columns and fills in the entries already there; after that each
 * signal adds a row, removes the first or empties the list. The rows carry a display number of the
 * dialog's own, separate from the entry's number in the log.
 */
#include "viewer/log/CLogDlg.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/db/CUiStringTable.h"
#include "viewer/log/CEventLog.h"

namespace {

// One entry per list column; header, widths and row alignment are all taken from this table, so
// its order must match the column numbers in AppendRow.
struct Column {
    int width;
    Qt::Alignment align;
    int text;  // string table number; -1 for none
};

// Column 0 is hidden: the list's first column cannot be centred.
constexpr Column kColumns[] = {
    {0, Qt::AlignLeft, -1},
    {60, Qt::AlignHCenter, CLogDlg::kTextNumber},
    {130, Qt::AlignHCenter, CLogDlg::kTextTime},
    {100, Qt::AlignHCenter, CLogDlg::kTextSource},
    {450, Qt::AlignLeft, CLogDlg::kTextBody},
};

// The display number runs 1 to 998 for added entries, then starts over.
constexpr int kDisplayWrap = 999;

}  // namespace

CLogDlg::CLogDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlg_%1").arg(IDD));
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("ctl_%1").arg(IDC_LIST));
    m_pClearAll = new QPushButton(this);
    m_pClearAll->setObjectName(QStringLiteral("ctl_%1").arg(IDC_CLEAR_ALL));
    m_pOk = new QPushButton(this);
    m_pOk->setObjectName(QStringLiteral("ctl_%1").arg(IDC_OK));
    m_pOk->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pClearAll);
    buttons->addWidget(m_pOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList, 1);
    layout->addLayout(buttons);

    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    // The list is not touched here. It is emptied by OnCleared once the log reports success, so
    // after a failed deletion the rows stay.
    connect(m_pClearAll, &QPushButton::clicked, this, [this] {
        if (m_pLog) {
            m_pLog->ClearAll();
        }
    });
    resize(790, 440);
}

CLogDlg::~CLogDlg() = default;

// Can be called again with another log or null: the old connections are cut first, so the list
// never follows two logs or gets a row twice.
void CLogDlg::Create(QWidget* pMainWnd, CEventLog* pLog) {
    m_pMainWnd = pMainWnd;
    if (pMainWnd && !parentWidget()) {
        // The Qt::Dialog flag keeps it a window of its own; with a parent alone it would be
        // embedded in the main window.
        setParent(pMainWnd, Qt::Dialog);
    }
    if (m_pLog) {
        disconnect(m_pLog, nullptr, this, nullptr);
    }
    m_pLog = pLog;
    if (m_pLog) {
        connect(m_pLog, &CEventLog::EntryAdded, this, &CLogDlg::OnEntryAdded);
        connect(m_pLog, &CEventLog::OldestRemoved, this, &CLogDlg::OnOldestRemoved);
        connect(m_pLog, &CEventLog::Cleared, this, &CLogDlg::OnCleared);
    }
    InitDialog();
    hide();
}

// Sets up the list from nothing, so a repeated Create leaves no old rows, and restarts the display
// number before filling.
void CLogDlg::InitDialog() {
    setWindowTitle(UiText(kTextCaption));
    m_pClearAll->setText(UiText(kTextClearAll));
    m_pOk->setText(UiText(kTextOk));

    m_pList->clear();
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setColumnCount(static_cast<int>(std::size(kColumns)));
    auto* header = new QTreeWidgetItem;
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        header->setText(c, kColumns[c].text < 0 ? QString() : UiText(kColumns[c].text));
        header->setTextAlignment(c, kColumns[c].align | Qt::AlignVCenter);
    }
    m_pList->setHeaderItem(header);
    m_pList->header()->setStretchLastSection(false);
    m_pList->header()->setSectionsMovable(false);
    // Without this the style's minimum width could widen a narrow column.
    m_pList->header()->setMinimumSectionSize(0);
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        m_pList->setColumnWidth(c, kColumns[c].width);
    }
    m_pList->setColumnHidden(0, true);
    m_nDisplayNumber = 1;
    Fill();
}

void CLogDlg::Fill() {
    if (!m_pLog) {
        return;
    }
    // Updates are off while filling, so the list is painted once instead of per row.
    m_pList->setUpdatesEnabled(false);
    for (const auto& item : m_pLog->Items()) {
        AppendRow(*item);
        ++m_nDisplayNumber;
    }
    m_pList->setUpdatesEnabled(true);
    if (m_nDisplayNumber == kDisplayWrap) {
        m_nDisplayNumber = 1;
    }
}

void CLogDlg::AppendRow(const CLogItem& item) {
    auto* row = new QTreeWidgetItem;
    row->setText(1, QString::number(m_nDisplayNumber));
    row->setText(2, item.m_strTime);
    row->setText(3, item.m_strSource);
    row->setText(4, item.m_strBody);
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        row->setTextAlignment(c, kColumns[c].align | Qt::AlignVCenter);
    }
    m_pList->addTopLevelItem(row);
}

void CLogDlg::OnEntryAdded(const CLogItem& item) {
    AppendRow(item);
    // The row has used the current number already, so this prepares the next: after a row numbered
    // 998 the counter reaches 999 and goes back to 1.
    if (++m_nDisplayNumber == kDisplayWrap) {
        m_nDisplayNumber = 1;
    }
}

void CLogDlg::OnOldestRemoved() {
    // takeTopLevelItem hands ownership to the caller, hence the delete. On an empty list it gives
    // null, which delete ignores.
    delete m_pList->takeTopLevelItem(0);
}

void CLogDlg::OnCleared() {
    m_pList->clear();
    m_nDisplayNumber = 1;
}

// Centres on the screen the main window is on now, or on the primary screen without one. The
// available area leaves out taskbars and the like.
void CLogDlg::ShowCentered() {
    QScreen* screen = m_pMainWnd ? m_pMainWnd->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    // A dialog that is already open behind other windows is not brought forward by show() alone.
    raise();
    activateWindow();
}
