/*
 * Lists one group's servers with check boxes and turns clicks into the owner's SelectServer and
 * DeleteServer calls. Fill builds a row for each server of the group, and the row carries the
 * address of its record, so sorting and deleting rows need no separate index. Changes made by the
 * code itself run with m_bFilling set, which keeps the itemChanged handler from taking them for
 * user clicks. Rows copy the record's values, so later changes to a record show only after the
 * next Fill.
 */
#include "manager/devices/CGroupPage.h"

#include "manager/devices/CManagerLists.h"
#include "manager/devices/IManagerHost.h"
#include "manager/devices/ManagerTreeImages.h"
#include "outside/Servoc/CInfoServer.h"
#include "uictrl/UtrixSupport.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Data role on column 0 that holds the address of the row's CInfoServer. The row does not own the
// record.
constexpr int kServerRole = Qt::UserRole + 1;

struct ColumnInfo {
    const char* title;
    int width;
    Qt::Alignment align;
};
// Indexed by the Column enum, so the order and the number of entries must match it: kMAC is 3 and
// finds the "MAC" entry, 131 wide.
constexpr ColumnInfo kColumnInfo[] = {
    {"Name", 140, Qt::AlignLeft},   {"Type", 61, Qt::AlignHCenter},
    {"IP", 117, Qt::AlignLeft},     {"MAC", 131, Qt::AlignHCenter},
    {"Port", 47, Qt::AlignHCenter}, {"Model", 69, Qt::AlignHCenter},
    {"SWR", 39, Qt::AlignHCenter},  {"DateTime", 104, Qt::AlignHCenter},
};

}  // namespace

CGroupPage::CGroupPage(IManagerHost* owner, QWidget* parent) : QDialog(parent), m_pOwner(owner) {
    setObjectName(QStringLiteral("dlg_165"));
    // A QDialog is a window of its own by default; this flag lets it sit inside its parent.
    setWindowFlags(Qt::Widget);
    m_pList = new QTreeWidget(this);
    utrix::SetControlId(m_pList, 1337);
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setColumnCount(kColumns);
    m_pList->setIconSize(QSize(19, 18));
    QStringList titles;
    for (const ColumnInfo& c : kColumnInfo) {
        titles << QString::fromLatin1(c.title);
    }
    m_pList->setHeaderLabels(titles);
    for (int i = 0; i < kColumns; ++i) {
        m_pList->setColumnWidth(i, kColumnInfo[i].width);
        m_pList->headerItem()->setTextAlignment(i, kColumnInfo[i].align | Qt::AlignVCenter);
    }
    // Without this the header reports no sectionClicked, and neither inverting the ticks nor
    // sorting would work.
    m_pList->header()->setSectionsClickable(true);
    m_pList->setStyleSheet(QStringLiteral("QTreeWidget::item { border: 1px solid #d8d8d8; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pList);

    // A mouse click on a box arrives here first and as itemClicked afterwards. The flag set here
    // lets the second handler recognise it.
    connect(m_pList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!m_bFilling && column == 0) {
            m_bBoxClicked = true;
            OnCheckClicked(m_pList->indexOfTopLevelItem(item));
        }
    });
    connect(m_pList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        // Reads and clears the flag in one step, so one box click suppresses one label click.
        if (std::exchange(m_bBoxClicked, false)) {
            return;
        }
        OnLabelClicked(m_pList->indexOfTopLevelItem(item));
    });
    connect(m_pList->header(), &QHeaderView::sectionClicked, this, &CGroupPage::OnHeaderClicked);
}

// The row is filled before it joins the list, so setting its box and texts raises no itemChanged.
// The caller inserts it and thereby passes it to the list.
QTreeWidgetItem* CGroupPage::NewRow(CInfoServer* s) {
    auto* item = new QTreeWidgetItem;
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, kServerRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(s)));
    item->setText(kName, s->m_strName);
    item->setIcon(kName, ManagerTreeIcon(ManagerServerImage(*s)));
    item->setText(kType, s->m_byType != 0 ? QStringLiteral("Virtual") : QStringLiteral("Normal"));
    item->setText(kIP, s->m_strIP);
    item->setText(kMAC, s->m_strMAC);
    item->setText(kPort, QString::number(s->m_nPort));
    item->setText(kModel, s->Model2Name(s->String2Model()));
    item->setText(kSWR, s->m_bySWRUse != 0 ? QStringLiteral("O") : QStringLiteral("X"));
    // Zero means no date and leaves the cell empty; formatted, it would show a day around the
    // start of 1970.
    item->setText(kDateTime, s->m_tLastDateTime != 0
                                 ? QDateTime::fromSecsSinceEpoch(s->m_tLastDateTime)
                                       .toString(QStringLiteral("yy-MM-dd HH:mm"))
                                 : QString());
    for (int i = 0; i < kColumns; ++i) {
        item->setTextAlignment(i, kColumnInfo[i].align | Qt::AlignVCenter);
    }
    return item;
}

// Clearing deletes the old rows together with their ticks. Without an owner the list stays empty.
void CGroupPage::Fill(int groupIndex) {
    m_bFilling = true;
    m_pList->setUpdatesEnabled(false);
    m_pList->clear();
    if (m_pOwner != nullptr) {
        for (CInfoServer* s : m_pOwner->Lists().ServerList()) {
            if (s->m_nGroupIndex == groupIndex) {
                m_pList->addTopLevelItem(NewRow(s));
            }
        }
    }
    m_pList->setUpdatesEnabled(true);
    m_bFilling = false;
}

// A row outside the list, such as -1, gives null.
CInfoServer* CGroupPage::ServerAt(int row) const {
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    return item == nullptr
               ? nullptr
               : reinterpret_cast<CInfoServer*>(item->data(0, kServerRole).value<quintptr>());
}

int CGroupPage::TickedCount() const {
    int n = 0;
    for (int row = 0; row < m_pList->topLevelItemCount(); ++row) {
        n += m_pList->topLevelItem(row)->checkState(0) == Qt::Checked ? 1 : 0;
    }
    return n;
}

// Skips the row given as except. Rows count from 0, so -1 skips none.
CInfoServer* CGroupPage::FirstTicked(int except) const {
    for (int row = 0; row < m_pList->topLevelItemCount(); ++row) {
        if (row != except && m_pList->topLevelItem(row)->checkState(0) == Qt::Checked) {
            return ServerAt(row);
        }
    }
    return nullptr;
}

// Another ticked row wins over the clicked one: with row 1 ticked, ticking row 3 selects row 1's
// server. The clicked row's server is selected only when its tick is the sole one, and clearing
// the last tick selects null.
void CGroupPage::OnCheckClicked(int row) {
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    if (item == nullptr || m_pOwner == nullptr) {
        return;
    }
    if (CInfoServer* other = FirstTicked(row)) {
        m_pOwner->SelectServer(other);
    } else if (item->checkState(0) == Qt::Checked) {
        m_pOwner->SelectServer(ServerAt(row));
    } else {
        m_pOwner->SelectServer(nullptr);
    }
}

void CGroupPage::OnLabelClicked(int row) {
    if (m_pOwner != nullptr && row >= 0) {
        m_pOwner->SelectServer(ServerAt(row));
    }
}

void CGroupPage::OnHeaderClicked(int column) {
    if (column == kName) {
        // Unguarded, each flipped box would run OnCheckClicked and select a server in between. The
        // selection is made once, after all boxes have changed.
        m_bFilling = true;
        m_pList->setUpdatesEnabled(false);
        for (int row = 0; row < m_pList->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = m_pList->topLevelItem(row);
            item->setCheckState(0,
                                item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        m_pList->setUpdatesEnabled(true);
        m_bFilling = false;
        if (m_pOwner != nullptr) {
            m_pOwner->SelectServer(FirstTicked(-1));
        }
        return;
    }
    if (column != kIP && column != kMAC) {
        return;
    }
    // A newly chosen column starts ascending and a repeated click reverses it: IP, IP, MAC gives
    // ascending, descending, ascending.
    m_bAscending = column == m_nSortColumn ? !m_bAscending : true;
    m_nSortColumn = column;
    m_bFilling = true;
    std::vector<QTreeWidgetItem*> rows;
    // Taking an item out does not delete it, so ticks and record addresses survive the sort. The
    // vector holds the rows until they are added back.
    while (m_pList->topLevelItemCount() > 0) {
        rows.push_back(m_pList->takeTopLevelItem(0));
    }
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const int c = a->text(column).compare(b->text(column), Qt::CaseInsensitive);
        return m_bAscending ? c < 0 : c > 0;
    });
    for (QTreeWidgetItem* item : rows) {
        m_pList->addTopLevelItem(item);
    }
    m_bFilling = false;
}

void CGroupPage::DeleteTicked() {
    // Going upwards, a removed row shifts only rows already handled.
    for (int row = m_pList->topLevelItemCount() - 1; row >= 0; --row) {
        QTreeWidgetItem* item = m_pList->topLevelItem(row);
        if (item->checkState(0) != Qt::Checked) {
            continue;
        }
        // The address lives in the row's data and must be read before the row is deleted.
        CInfoServer* server = ServerAt(row);
        m_bFilling = true;
        delete m_pList->takeTopLevelItem(row);
        m_bFilling = false;
        if (m_pOwner != nullptr) {
            m_pOwner->DeleteServer(server);
        }
    }
}
