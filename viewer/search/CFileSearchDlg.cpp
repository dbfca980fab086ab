/*
 * Lets the user pick a folder, lists its recordings and turns ticked rows into numbered playback
 * places. Selecting a tree item scans the folder into m_lists, and the table rows are built from
 * that. A tick starts a short timer, and when it ends the row's checkbox is compared with m_slots
 * to take or release a place. Slots refer to row numbers, so whatever replaces or reorders the
 * rows must free the slots first. m_bUpdating marks changes made by the code itself, so that they
 * are not taken for ticks by the user.
 */
#include "viewer/search/CFileSearchDlg.h"

#include "common/db/CUiStringTable.h"
#include "viewer/search/CFolderTreeCtrl.h"
#include "viewer/search/FileListSort.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidths[FileListRow::kColumns] = {48, 310, 130, 80};
constexpr int kListWidth = 48 + 310 + 130 + 80 + 4;

// Redrawing off while several rows change at once.
class NoRedraw {
public:
    // The earlier state is saved and put back, so a guard inside another one does not turn
    // redrawing on too early.
    explicit NoRedraw(QWidget* w) : m_w(w), m_updates(w->updatesEnabled()) {
        m_w->setUpdatesEnabled(false);
    }
    ~NoRedraw() { m_w->setUpdatesEnabled(m_updates); }
    NoRedraw(const NoRedraw&) = delete;
    NoRedraw& operator=(const NoRedraw&) = delete;

private:
    QWidget* m_w;
    bool m_updates;
};

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString WithSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Column 0 carries the recording's pointer as an integer in its user data. The cell does not own
// it, so it is good only while the lists keep that item.
CRecFileItem* ItemOf(const QTableWidgetItem* cell) {
    return cell == nullptr
               ? nullptr
               : reinterpret_cast<CRecFileItem*>(cell->data(Qt::UserRole).value<quintptr>());
}

}  // namespace

// The tick timer is the dialog's child, found by its name as the controls are.
CFileSearchDlg::CFileSearchDlg(QWidget* parent) : QDialog(parent), m_tickTimer(this) {
    setObjectName(QStringLiteral("dlg_%1").arg(IDD));
    m_tickTimer.setSingleShot(true);
    m_tickTimer.setInterval(kTickMs);
    m_tickTimer.setObjectName(QStringLiteral("timer_%1").arg(kTickTimerId));
    connect(&m_tickTimer, &QTimer::timeout, this, &CFileSearchDlg::OnTimer);
    OnInitDialog();
}

CFileSearchDlg::~CFileSearchDlg() {
    m_tickTimer.stop();
    // The rows point into the lists: empty the list widget first.
    m_bUpdating = true;
    m_pList->setRowCount(0);
}

// Qt::Widget drops the dialog window flag, so the page is embedded in the search window instead of
// floating. Qt hides a widget when its parent is set, so the page has to be shown afterwards. The
// tree was already filled by the constructor.
bool CFileSearchDlg::Create(QWidget* searchWnd) {
    m_pSearchWnd = searchWnd;
    setParent(searchWnd, Qt::Widget);
    return true;
}

void CFileSearchDlg::OnInitDialog() {
    auto* caption = new QLabel(QStringLiteral("Folder"), this);
    caption->setObjectName(QStringLiteral("ctl_%1").arg(kFolderCaptionId));
    m_strFolder = QStringLiteral("/");
    m_pFolderText = new QLabel(m_strFolder, this);
    m_pFolderText->setObjectName(QStringLiteral("ctl_%1").arg(kFolderTextId));
    m_pFolderText->setFrameShape(QFrame::StyledPanel);
    m_pFolderText->setFrameShadow(QFrame::Sunken);
    m_pFolderText->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_pTree = new CFolderTreeCtrl(this);
    m_pTree->setObjectName(QStringLiteral("ctl_%1").arg(kTreeId));

    m_pList = new QTableWidget(0, FileListRow::kColumns, this);
    m_pList->setObjectName(QStringLiteral("ctl_%1").arg(kListId));
    m_pList->setShowGrid(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setSortingEnabled(false);
    m_pList->setWordWrap(false);
    m_pList->verticalHeader()->hide();
    m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 6);
    m_pList->horizontalHeader()->setSectionsClickable(true);
    m_pList->horizontalHeader()->setHighlightSections(false);
    m_pList->horizontalHeader()->setStretchLastSection(false);
    const QString headers[FileListRow::kColumns] = {UiText(kPlaceText), UiText(kNameText),
                                                    QStringLiteral("Start"), QStringLiteral("End")};
    for (int c = 0; c < FileListRow::kColumns; ++c) {
        auto* h = new QTableWidgetItem(headers[c]);
        // The place and name headers are left aligned, the two time headers centred like their
        // cells.
        h->setTextAlignment(c < 2 ? Qt::AlignLeft | Qt::AlignVCenter
                                  : Qt::Alignment(Qt::AlignCenter));
        m_pList->setHorizontalHeaderItem(c, h);
        m_pList->setColumnWidth(c, kColumnWidths[c]);
    }
    connect(m_pList, &QTableWidget::itemChanged, this, &CFileSearchDlg::OnItemChanged);
    connect(m_pList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CFileSearchDlg::OnColumnClick);

    auto* top = new QHBoxLayout;
    top->addWidget(caption);
    top->addWidget(m_pFolderText, 1);
    // The list gets the width its four columns ask for on a page the size of
    // the search window's frame; the tree takes what is left.
    m_pTree->setMinimumWidth(120);
    m_pList->setMinimumWidth(kListWidth);
    auto* panes = new QHBoxLayout;
    panes->setSpacing(4);
    panes->addWidget(m_pTree, 1);
    panes->addWidget(m_pList, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addLayout(panes, 1);
    resize(748, 583);

    // The tree is filled before its selection signal is connected, so the first fill cannot start
    // a scan.
    m_pTree->DisplayTree(QString(), false);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelChanged(current); });
}

void CFileSearchDlg::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        // Ignoring the event passes it on to the parent widget. QDialog would otherwise handle
        // Escape as a reject and Enter as a press of the default button.
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            e->ignore();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

// Items with an empty label are the tree's placeholders; they stand for no folder, so selecting
// one leaves the list as it is.
void CFileSearchDlg::OnSelChanged(QTreeWidgetItem* current) {
    if (current == nullptr || current->text(0).isEmpty()) {
        return;
    }
    m_strFolder = m_pTree->GetFullPath(current);
    m_pFolderText->setText(m_strFolder);
    WaitCursor wait;
    ScanFolder(m_strFolder);
}

bool CFileSearchDlg::SelectFolder(const QString& folder) {
    return m_pTree->SelectPath(folder);
}

void CFileSearchDlg::ScanFolder(const QString& folder) {
    // A waiting tick and the slots both name rows of the old list, so they are dropped before
    // those rows go. The slot mask is not touched here; HasChecked brings it up to date.
    m_tickTimer.stop();
    m_nLastRow = -1;
    m_slots.FreeAll();
    // The folder text names the files of the ticked rows: keep it the
    // folder these rows come from, however the scan was asked for.
    m_strFolder = WithSlash(folder);
    m_pFolderText->setText(m_strFolder);
    {
        // The old rows point into m_lists, so they are removed before the lists are scanned again.
        NoRedraw off(m_pList);
        m_bUpdating = true;
        m_pList->setRowCount(0);
        m_bUpdating = false;
    }
    m_lists.ScanFolder(folder);
    FillList();
}

// Builds one row per recording in the order m_lists gives. Each row starts unticked and without a
// place number, which matches the freed slots.
void CFileSearchDlg::FillList() {
    NoRedraw off(m_pList);
    m_bUpdating = true;
    const std::vector<CRecFileItem*> items = m_lists.InListOrder();
    m_pList->setRowCount(static_cast<int>(items.size()));
    for (int row = 0; row < static_cast<int>(items.size()); ++row) {
        CRecFileItem* item = items[static_cast<std::size_t>(row)];
        const QString texts[FileListRow::kColumns] = {QString(), item->m_strFileName,
                                                      CRecFileLists::StartText(item->m_tStart),
                                                      CRecFileLists::EndText(item->m_tEnd)};
        for (int c = 0; c < FileListRow::kColumns; ++c) {
            auto* cell = new QTableWidgetItem(texts[c]);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Only column 0 has a checkbox, and only it holds the pointer that ItemOf reads back.
            if (c == 0) {
                cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
                cell->setCheckState(Qt::Unchecked);
                cell->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
            }
            if (c >= 2) {
                cell->setTextAlignment(Qt::AlignCenter);
            }
            m_pList->setItem(row, c, cell);
        }
    }
    m_bUpdating = false;
}

// Handles changes to the checkbox column that the code did not make itself. If row 3 is ticked and
// row 5 follows within 25 ms, row 3 is settled at once and row 5 becomes the waiting one.
void CFileSearchDlg::OnItemChanged(QTableWidgetItem* item) {
    if (m_bUpdating || item == nullptr || item->column() != 0) {
        return;
    }
    const int row = item->row();
    // One row at a time is pending; a tick on another row first settles
    // the one before, so no tick goes unseen.
    if (m_tickTimer.isActive() && m_nLastRow != row) {
        OnTimer();
    }
    m_nLastRow = row;
    // Starting a running timer restarts it, so two quick toggles of one row are judged once, by
    // their final state.
    m_tickTimer.start();
}

// Settles the waiting row by comparing its checkbox with the slots. It acts only when the two
// disagree, so a row toggled twice changes nothing. Besides the timer, OnItemChanged and
// HasChecked call it directly to settle a tick early.
void CFileSearchDlg::OnTimer() {
    m_tickTimer.stop();
    const int row = m_nLastRow;
    QTableWidgetItem* cell = row >= 0 ? m_pList->item(row, 0) : nullptr;
    if (cell == nullptr) {
        return;
    }
    const bool ticked = cell->checkState() == Qt::Checked;
    const bool placed = m_slots.SlotOfRow(row) >= 0;
    NoRedraw off(m_pList);
    if (ticked && !placed) {
        // m_strFolder ends with a slash, as ScanFolder sees to, so adding the name column gives
        // the full path.
        const int slot = m_slots.Take(row, m_strFolder + m_pList->item(row, 1)->text());
        if (slot < 0) {
            // With all sixteen places in use the tick is taken back. SetRowChecked does this under
            // m_bUpdating, so it does not start the timer again.
            SetRowChecked(row, false);
            ShowMessage(UiText(kFullText));
            return;
        }
        SetPlaceText(row, QString::number(slot + 1));
    } else if (!ticked && placed) {
        // Releasing a place moves the later ones up, and their numbers must follow. With rows 4, 7
        // and 9 in places 1, 2 and 3, unticking row 4 renumbers row 7 to 1 and row 9 to 2.
        SetPlaceText(row, QString());
        for (const auto& [movedRow, slot] : m_slots.Release(row)) {
            SetPlaceText(movedRow, QString::number(slot + 1));
        }
    }
}

// This and SetRowChecked leave m_bUpdating false when they return instead of restoring it. Code
// that needs the flag for a longer stretch must raise it after calling them.
void CFileSearchDlg::SetPlaceText(int row, const QString& text) {
    if (QTableWidgetItem* cell = m_pList->item(row, 0)) {
        m_bUpdating = true;
        cell->setText(text);
        m_bUpdating = false;
    }
}

void CFileSearchDlg::SetRowChecked(int row, bool checked) {
    if (QTableWidgetItem* cell = m_pList->item(row, 0)) {
        m_bUpdating = true;
        cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        m_bUpdating = false;
    }
}

void CFileSearchDlg::ShowMessage(const QString& text) {
    if (m_messageSink) {
        m_messageSink(text);
        return;
    }
    QMessageBox::information(this, windowTitle(), text);
}

// Also refreshes the mask, so call it before reading Slots().Mask(); ticking and unticking alone
// do not update that value.
bool CFileSearchDlg::HasChecked() {
    // A tick still waiting for its timer counts as made.
    if (m_tickTimer.isActive()) {
        OnTimer();
    }
    return m_slots.UpdateMask();
}

std::vector<CFileSearchDlg::CheckedFile> CFileSearchDlg::CheckedFiles() {
    std::vector<CheckedFile> out;
    // Called for its effect: it settles a waiting tick and recomputes the mask that the loop
    // reads.
    HasChecked();
    for (int i = 0; i < CFileSlots::kSlots; ++i) {
        if ((m_slots.Mask() >> i) & 1u) {
            out.push_back(CheckedFile{i, m_slots.Path(i)});
        }
    }
    return out;
}

// Sorts by the clicked column, except the place column, which is ignored. All ticks and places are
// lost, including a tick still waiting for its timer.
void CFileSearchDlg::OnColumnClick(int column) {
    if (column <= 0 || column >= m_pList->columnCount()) {
        return;
    }
    m_tickTimer.stop();
    m_nLastRow = -1;
    const int rows = m_pList->rowCount();
    NoRedraw off(m_pList);
    // The places are tied to rows, which are about to move.
    for (int row = 0; row < rows; ++row) {
        SetRowChecked(row, false);
        SetPlaceText(row, QString());
    }
    m_slots.FreeAll();
    // A second click on the same column reverses the order, and another column starts ascending.
    // This happens before the row count is checked, so the order flips even for a list too short
    // to sort.
    m_bSortAscending = column == m_nSortColumn ? !m_bSortAscending : true;
    m_nSortColumn = column;
    if (rows < 2) {
        return;
    }
    // The rows are copied out, sorted and written back into the same cells, so the table items
    // themselves stay where they are.
    std::vector<FileListRow> list(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        FileListRow& r = list[static_cast<std::size_t>(row)];
        for (int c = 0; c < FileListRow::kColumns; ++c) {
            r.texts[static_cast<std::size_t>(c)] = m_pList->item(row, c)->text();
        }
        r.item = ItemOf(m_pList->item(row, 0));
        r.checked = m_pList->item(row, 0)->checkState() == Qt::Checked;
    }
    SortFileListRows(list, column, m_bSortAscending);
    m_bUpdating = true;
    for (int row = 0; row < rows; ++row) {
        const FileListRow& r = list[static_cast<std::size_t>(row)];
        for (int c = 0; c < FileListRow::kColumns; ++c) {
            m_pList->item(row, c)->setText(r.texts[static_cast<std::size_t>(c)]);
        }
        QTableWidgetItem* first = m_pList->item(row, 0);
        // The pointer must move together with the texts, or the row would name one recording and
        // refer to another.
        first->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(r.item)));
        first->setCheckState(r.checked ? Qt::Checked : Qt::Unchecked);
    }
    m_bUpdating = false;
}
