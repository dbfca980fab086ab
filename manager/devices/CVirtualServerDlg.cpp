/*
 * Edits a virtual server, whose rows point at channels of real devices. The tree of devices and
 * the list of rows are two views of m_rows: ticks and list buttons change m_rows first, and
 * ShowRows then repaints the list from it. m_bUpdating is set while code changes the widgets, so
 * that their signals do not come back in as user actions. InitDialog fills everything once before
 * the dialog appears. OnApply checks the entry, saves the server, stores the rows and, after a
 * short wait, notifies the viewer.
 */
#include "manager/devices/CVirtualServerDlg.h"

#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/CUiStringTable.h"
#include "manager/devices/CDeviceStore.h"
#include "manager/devices/CManagerLists.h"
#include "manager/devices/Cp949LimitValidator.h"
#include "manager/devices/IManagerHost.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/devices/ManagerTreeImages.h"
#include "manager/devices/ServerEntryCheck.h"
#include "outside/Servoc/CInfoServer.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/UtrixSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <set>

namespace {

// Tree items carry their record's pointer under the first role and its kind under the second; the
// kind says which type RecordOf may be asked for.
constexpr int kRecordRole = Qt::UserRole + 1;
constexpr int kKindRole = Qt::UserRole + 2;
enum ItemKind { kGroupItem, kServerItem, kChannelItem };

// Falls back from name to address to MAC, so an unnamed device can still be told apart in the
// tree.
QString ServerLabel(const CInfoServer& s) {
    if (!s.m_strName.isEmpty()) {
        return s.m_strName;
    }
    return !s.m_strIP.isEmpty() ? s.m_strIP : s.m_strMAC;
}

// The pointer is stored as an integer and the cast is unchecked, so T must match the item's kind.
// A null item, or one without the data, gives null.
template <class T>
T* RecordOf(const QTreeWidgetItem* item) {
    return item == nullptr ? nullptr
                           : reinterpret_cast<T*>(item->data(0, kRecordRole).value<quintptr>());
}

// The roll-over picture is set by its own call; the last two images of SetImages reuse the normal
// one.
CSkinButton* SkinButton(QWidget* parent, int id, unsigned normal, unsigned over, unsigned pressed,
                        QRect place) {
    auto* b = new CSkinButton(parent);
    utrix::SetControlId(b, id);
    b->SetImages(ManagerBitmap(normal), ManagerBitmap(pressed), ManagerBitmap(normal),
                 ManagerBitmap(normal));
    b->SetRollOverImage(ManagerBitmap(over));
    b->setGeometry(place);
    return b;
}

}  // namespace

CVirtualServerDlg::CVirtualServerDlg(IManagerHost* owner, QWidget* parent)
    : QDialog(parent), m_pOwner(owner), m_pServer(nullptr), m_bNew(true) {
    Build();
}

// A null server is treated as a new one, just as with the other constructor.
CVirtualServerDlg::CVirtualServerDlg(IManagerHost* owner, CInfoServer* server, QWidget* parent)
    : QDialog(parent), m_pOwner(owner), m_pServer(server), m_bNew(server == nullptr) {
    Build();
}

// The server records outlive the dialog while the tree's items do not, so the pointers to them are
// dropped here.
CVirtualServerDlg::~CVirtualServerDlg() {
    ForgetTreeItems();
}

// Creates the controls without texts or data; InitDialog supplies those.
void CVirtualServerDlg::Build() {
    setObjectName(QStringLiteral("dlg_168"));
    setFixedSize(880, 630);
    const auto label = [this](int id, QRect r) {
        auto* l = new QLabel(this);
        utrix::SetControlId(l, id);
        l->setGeometry(r);
    };
    label(1024, {12, 14, 60, 22});
    m_pGroup = new QComboBox(this);
    utrix::SetControlId(m_pGroup, 1013);
    m_pGroup->setGeometry(76, 12, 200, 24);
    label(1220, {300, 14, 60, 22});
    m_pName = new QLineEdit(this);
    utrix::SetControlId(m_pName, 1014);
    m_pName->setValidator(new Cp949LimitValidator(entrylimits::kServerName, m_pName));
    m_pName->setGeometry(364, 12, 200, 24);
    label(1029, {12, 46, 120, 20});

    m_pTree = new QTreeWidget(this);
    utrix::SetControlId(m_pTree, 1385);
    m_pTree->setHeaderHidden(true);
    m_pTree->setIconSize(QSize(19, 18));
    m_pTree->setGeometry(12, 70, 280, 545);
    // itemChanged fires for text, icon and data as well as for ticks, so code that fills or ticks
    // the tree has to set m_bUpdating first.
    connect(m_pTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!m_bUpdating && column == 0) {
            OnTreeCheck(item);
        }
    });

    m_pList = new QTreeWidget(this);
    utrix::SetControlId(m_pList, 1381);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setIconSize(QSize(12, 11));  // the number beside it must fit the column
    m_pList->setColumnCount(4);
    m_pList->setHeaderLabels({QStringLiteral("CH"), QStringLiteral("Name"),
                              QStringLiteral("Server"), QStringLiteral("Status")});
    const int widths[] = {44, 118, 150, 50};
    for (int i = 0; i < 4; ++i) {
        m_pList->setColumnWidth(i, widths[i]);
    }
    m_pList->headerItem()->setTextAlignment(3, Qt::AlignHCenter);
    m_pList->setStyleSheet(QStringLiteral("QTreeWidget::item { border: 1px solid #d8d8d8; }"));
    m_pList->setGeometry(474, 70, 394, 470);
    // The rows are made once and later addressed by position. ShowRows and SelectedRows rely on
    // exactly kRows top-level items.
    for (int n = 0; n < VirtualRows::kRows; ++n) {
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(0, QString::number(n + 1));
        item->setIcon(0, QIcon(QPixmap::fromImage(ManagerBitmap(169))));
        item->setTextAlignment(3, Qt::AlignHCenter);
    }
    // ShowRows changes the selection row by row; the flag holds this back until it is complete.
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_bUpdating) {
            OnListSelection();
        }
    });

    m_pRemove = SkinButton(this, 1386, 172, 172, 175, {424, 321, 38, 44});
    m_pUp = SkinButton(this, 1383, 170, 173, 173, {301, 580, 52, 32});
    m_pDown = SkinButton(this, 1384, 171, 174, 174, {362, 580, 52, 32});
    // Nothing is selected yet; OnListSelection enables them.
    m_pUp->setEnabled(false);
    m_pDown->setEnabled(false);
    connect(m_pUp, &CSkinButton::clicked, this, &CVirtualServerDlg::OnMoveUp);
    connect(m_pDown, &CSkinButton::clicked, this, &CVirtualServerDlg::OnMoveDown);
    connect(m_pRemove, &CSkinButton::clicked, this, &CVirtualServerDlg::OnRemove);

    auto* apply = new QPushButton(this);
    utrix::SetControlId(apply, 1016);
    apply->setGeometry(680, 586, 90, 28);
    auto* close = new QPushButton(this);
    utrix::SetControlId(close, 2);
    close->setGeometry(778, 586, 90, 28);
    // Keeps Enter in the name field from pressing Apply or Close.
    for (QPushButton* b : {apply, close}) {
        b->setAutoDefault(false);
    }
    connect(apply, &QPushButton::clicked, this, &CVirtualServerDlg::OnApply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Reached from both exec and showEvent. The flag lets the first call through; a second would throw
// away what the user has already changed.
void CVirtualServerDlg::InitDialog() {
    if (m_bInitialised) {
        return;
    }
    m_bInitialised = true;
    // Looks for a label with the id, then for a button, so one helper serves both kinds of
    // control.
    const auto text = [this](int id, int n) {
        if (auto* w = findChild<QLabel*>(QStringLiteral("ctl_%1").arg(id))) {
            w->setText(UiText(n));
        }
        if (auto* b = findChild<QPushButton*>(QStringLiteral("ctl_%1").arg(id))) {
            b->setText(UiText(n));
        }
    };
    text(1024, 10);
    text(1220, 11);
    text(1029, 22);
    text(1016, 27);
    text(2, 25);
    m_pGroup->clear();
    if (m_pOwner != nullptr) {
        for (const CGroupInfo* g : m_pOwner->Lists().GroupList()) {
            // The group's index travels with the entry: findData selects by it below, and OnApply
            // reads it back.
            m_pGroup->addItem(g->m_strName, g->m_nIndex);
        }
    }
    // Must come before the rows are restored, which find their items through the
    // m_hVirtualTreeItem pointers set there.
    FillTree();
    m_pName->setFocus();
    if (m_bNew) {
        // With no groups the selection is -1, which OnApply reports to the check as a missing
        // group.
        m_pGroup->setCurrentIndex(m_pGroup->count() > 0 ? 0 : -1);
        setWindowTitle(QStringLiteral("Add server"));
        ShowRows({});
        return;
    }
    m_pGroup->setCurrentIndex(m_pGroup->findData(m_pServer->m_nGroupIndex));
    m_pName->setText(m_pServer->m_strName);
    // Without this each restored tick would run OnTreeCheck, which adds the channel to the rows by
    // itself instead of leaving it at row n.
    m_bUpdating = true;
    for (int n = 0; n < VirtualRows::kRows; ++n) {
        const auto* own = static_cast<const CChannelInfo*>(m_pServer->m_pChannel[n]);
        // A row without a real server behind it stays empty.
        if (own == nullptr || own->m_pRealServer == nullptr || own->m_nRealServer == -1) {
            continue;
        }
        // The real channel's item: the child of its server's item at that position.
        CChannelInfo* real = nullptr;
        // Null when the tree does not offer that server; the loop is then skipped and the fallback
        // below applies.
        auto* serverItem = static_cast<QTreeWidgetItem*>(own->m_pRealServer->m_hVirtualTreeItem);
        for (int i = 0; serverItem != nullptr && i < serverItem->childCount(); ++i) {
            auto* c = RecordOf<CChannelInfo>(serverItem->child(i));
            // Compared by channel index, since FillTree can leave channels out and a child's
            // position may then differ from its index.
            if (c != nullptr && c->m_nCHIndex == own->m_nRealCHIndex) {
                real = c;
                serverItem->child(i)->setCheckState(0, Qt::Checked);
            }
        }
        if (real == nullptr) {
            // A channel the tree does not offer (the server is gone or not a
            // real device): kept as it was.
            auto* srv = own->m_pRealServer;
            // The index is checked against the sixteen slots before it is used.
            auto* ch =
                static_cast<CChannelInfo*>(own->m_nRealCHIndex >= 0 && own->m_nRealCHIndex < 16
                                               ? srv->m_pChannel[own->m_nRealCHIndex]
                                               : nullptr);
            real = ch;
        }
        // Written to its own row, so gaps between used rows survive an edit.
        m_rows.Set(n, real);
    }
    // Parents are worked out after the ticks are in place. One channel per server is enough, as
    // UpdateParents looks at its siblings and climbs to the group; the last call for a group sees
    // its servers in their final state.
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = m_pTree->topLevelItem(i);
        for (int j = 0; j < g->childCount(); ++j) {
            if (g->child(j)->childCount() > 0) {
                UpdateParents(g->child(j)->child(0));
            }
        }
    }
    m_bUpdating = false;
    ShowRows({});
    setWindowTitle(QStringLiteral("Edit server - %1").arg(m_pServer->m_strName));
}

// Builds group, server and channel levels from the manager's lists, unticked, and links each
// offered server to its item.
void CVirtualServerDlg::FillTree() {
    m_bUpdating = true;
    m_pTree->clear();
    if (m_pOwner == nullptr) {
        // The flag has to be released on this way out too, or later ticks would be ignored.
        m_bUpdating = false;
        return;
    }
    CManagerLists& lists = m_pOwner->Lists();
    for (CGroupInfo* g : lists.GroupList()) {
        auto* groupItem = new QTreeWidgetItem(m_pTree);
        groupItem->setText(0, g->m_strName);
        groupItem->setIcon(0, ManagerTreeIcon(kManagerImageGroup));
        groupItem->setFlags(groupItem->flags() | Qt::ItemIsUserCheckable);
        groupItem->setCheckState(0, Qt::Unchecked);
        groupItem->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(g)));
        groupItem->setData(0, kKindRole, kGroupItem);
        for (CInfoServer* s : lists.ServerList()) {
            // Offers servers of this group with type 0 and a model number below 0x9000. Virtual
            // servers have type 1 and so cannot become a source themselves.
            if (s->m_pGroup != g || s->m_byType != 0 || s->String2Model() >= 0x9000) {
                continue;
            }
            auto* serverItem = new QTreeWidgetItem(groupItem);
            serverItem->setText(0, ServerLabel(*s));
            serverItem->setIcon(0, ManagerTreeIcon(ManagerServerImage(*s)));
            serverItem->setFlags(serverItem->flags() | Qt::ItemIsUserCheckable);
            serverItem->setCheckState(0, Qt::Unchecked);
            serverItem->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(s)));
            serverItem->setData(0, kKindRole, kServerItem);
            // Lets InitDialog go from a server to its item without a search; ForgetTreeItems
            // clears it again.
            s->m_hVirtualTreeItem = serverItem;
            // Bounded by the sixteen slots as well as by the server's own channel count.
            for (int n = 0; n < 16 && n < s->m_nMaxChannel; ++n) {
                auto* c = static_cast<CChannelInfo*>(s->m_pChannel[n]);
                if (c == nullptr || c->m_nRealServer > 0) {
                    continue;
                }
                auto* channelItem = new QTreeWidgetItem(serverItem);
                channelItem->setText(0, c->m_strName);
                channelItem->setIcon(0, ManagerTreeIcon(kManagerImageChannel));
                channelItem->setFlags(channelItem->flags() | Qt::ItemIsUserCheckable);
                channelItem->setCheckState(0, Qt::Unchecked);
                channelItem->setData(0, kRecordRole,
                                     QVariant::fromValue(reinterpret_cast<quintptr>(c)));
                channelItem->setData(0, kKindRole, kChannelItem);
            }
        }
        if (groupItem->childCount() == 0) {
            // Deleting an item also takes it out of the tree, so a group with nothing to offer is
            // not shown.
            delete groupItem;
        }
    }
    m_pTree->expandAll();
    m_bUpdating = false;
}

// Clears the pointer on each server in the lists, including those that never had an item.
void CVirtualServerDlg::ForgetTreeItems() {
    if (m_pOwner == nullptr) {
        return;
    }
    for (CInfoServer* s : m_pOwner->Lists().ServerList()) {
        s->m_hVirtualTreeItem = nullptr;
    }
}

// Searches the whole tree for the item holding this very record. The kind is tested first, so that
// RecordOf is used on channel items alone. Null means the tree does not offer the channel.
QTreeWidgetItem* CVirtualServerDlg::ItemOf(const CChannelInfo* channel) const {
    if (channel == nullptr) {
        return nullptr;
    }
    QTreeWidgetItemIterator it(m_pTree);
    for (; *it != nullptr; ++it) {
        if ((*it)->data(0, kKindRole).toInt() == kChannelItem &&
            RecordOf<CChannelInfo>(*it) == channel) {
            return *it;
        }
    }
    return nullptr;
}

// Changing the state emits itemChanged, so callers keep m_bUpdating set around this.
void CVirtualServerDlg::SetTick(QTreeWidgetItem* item, bool on) {
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// A parent is ticked when all its children are. The climb goes from server to group because the
// group depends on the server's new state: with three of four channels ticked, the server is
// unticked and so is its group.
void CVirtualServerDlg::UpdateParents(QTreeWidgetItem* item) {
    for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) {
        // Starts as false for a parent without children, which therefore never shows a tick.
        bool all = parent->childCount() > 0;
        for (int i = 0; i < parent->childCount(); ++i) {
            all = all && parent->child(i)->checkState(0) == Qt::Checked;
        }
        SetTick(parent, all);
    }
}

// Runs after the user has changed a tick, so the item already has its new state. The rows are
// changed to match it, ticks that found no room are taken back, and the parents and the list are
// brought up to date.
void CVirtualServerDlg::OnTreeCheck(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    m_bUpdating = true;
    const bool on = item->checkState(0) == Qt::Checked;
    const int kind = item->data(0, kKindRole).toInt();
    // The channel items below the clicked one, grouped by server.
    std::vector<QTreeWidgetItem*> servers;
    if (kind == kChannelItem) {
        if (on) {
            // A negative result means the channel was not placed.
            if (m_rows.Add(RecordOf<CChannelInfo>(item)) < 0) {
                SetTick(item, false);  // no empty row left
            }
        } else {
            m_rows.Clear(RecordOf<CChannelInfo>(item));
        }
    } else {
        // A server click is handled as a group click with a single server, so the loop below
        // serves both.
        if (kind == kServerItem) {
            servers.push_back(item);
        } else {
            for (int i = 0; i < item->childCount(); ++i) {
                servers.push_back(item->child(i));
            }
        }
        for (QTreeWidgetItem* serverItem : servers) {
            std::vector<CChannelInfo*> channels;
            for (int i = 0; i < serverItem->childCount(); ++i) {
                channels.push_back(RecordOf<CChannelInfo>(serverItem->child(i)));
            }
            if (on) {
                // Returns one answer per channel in the order given; a channel is ticked if its
                // answer is true, whatever was clicked.
                const std::vector<bool> ticked = m_rows.AddRun(channels);
                for (int i = 0; i < serverItem->childCount(); ++i) {
                    SetTick(serverItem->child(i), ticked[static_cast<std::size_t>(i)]);
                }
            } else {
                for (int i = 0; i < serverItem->childCount(); ++i) {
                    m_rows.Clear(channels[static_cast<std::size_t>(i)]);
                    SetTick(serverItem->child(i), false);
                }
            }
            // For a group click, the server's tick is worked out again from what its channels
            // really got.
            if (serverItem != item && serverItem->childCount() > 0) {
                UpdateParents(serverItem->child(0));
            }
        }
        if (kind == kServerItem && item->childCount() > 0) {
            UpdateParents(item->child(0));
        }
        // The group takes its tick from its servers, so ticking a group whose channels did not all
        // find a row ends with the group unticked.
        if (kind == kGroupItem) {
            bool all = item->childCount() > 0;
            for (int i = 0; i < item->childCount(); ++i) {
                all = all && item->child(i)->checkState(0) == Qt::Checked;
            }
            SetTick(item, all);
        }
    }
    if (kind == kChannelItem) {
        UpdateParents(item);
    } else if (kind == kServerItem) {
        UpdateParents(item);
    }
    m_bUpdating = false;
    // The flag is released before this, and the selection is kept by row number, even if a row now
    // holds another channel.
    ShowRows(SelectedRows());
}

// Repaints the list from m_rows and selects exactly the rows given; an empty vector clears the
// selection.
void CVirtualServerDlg::ShowRows(const std::vector<int>& selected) {
    m_bUpdating = true;
    const std::set<int> sel(selected.begin(), selected.end());
    for (int n = 0; n < VirtualRows::kRows; ++n) {
        QTreeWidgetItem* item = m_pList->topLevelItem(n);
        const CChannelInfo* c = m_rows.At(n);
        if (c == nullptr) {
            item->setText(1, QStringLiteral("-"));
            item->setText(2, QStringLiteral("-"));
            item->setText(3, QStringLiteral("X"));
        } else {
            // The channel's own server is named, with the channel counted from 1: index 4 of
            // "Gate" reads "Gate : 5 CH".
            const CInfoServer* s = static_cast<const CInfoServer*>(c->m_pServer);
            item->setText(1, c->m_strName);
            item->setText(
                2, s != nullptr
                       ? QStringLiteral("%1 : %2 CH").arg(s->m_strName).arg(c->m_nCHIndex + 1)
                       : QStringLiteral("-"));
            item->setText(
                3, s != nullptr && s->m_byRight != 0 ? QStringLiteral("O") : QStringLiteral("X"));
        }
        item->setSelected(sel.count(n) != 0);
    }
    m_bUpdating = false;
    // The selection signals were held back during the loop, so the buttons and m_nRow are updated
    // once here.
    OnListSelection();
}

// Row numbers come out in ascending order, from 0.
std::vector<int> CVirtualServerDlg::SelectedRows() const {
    std::vector<int> rows;
    for (int n = 0; n < VirtualRows::kRows; ++n) {
        if (m_pList->topLevelItem(n)->isSelected()) {
            rows.push_back(n);
        }
    }
    return rows;
}

// Keeps m_nRow at the single selected row, or at -1 for none or several, and sets the move buttons
// accordingly.
void CVirtualServerDlg::OnListSelection() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        m_pUp->setEnabled(false);
        m_pDown->setEnabled(false);
        m_nRow = -1;
        return;
    }
    if (rows.size() == 1) {
        m_nRow = rows.front();
        m_pUp->setEnabled(true);
        m_pDown->setEnabled(true);
        // Points out the row's channel in the tree without touching its tick; an empty row or a
        // channel the tree does not offer leaves the tree alone.
        if (QTreeWidgetItem* item = ItemOf(m_rows.At(m_nRow))) {
            m_pTree->setCurrentItem(item);
        }
        return;
    }
    m_nRow = -1;
    // With the whole list selected there is no other row to move past.
    const bool every = rows.size() == VirtualRows::kRows;
    m_pUp->setEnabled(!every);
    m_pDown->setEnabled(!every);
}

void CVirtualServerDlg::OnMoveUp() {
    // MoveUp returns the rows to select afterwards, so the selection follows the moved channels
    // and the button can be pressed again.
    ShowRows(m_rows.MoveUp(SelectedRows()));
}

void CVirtualServerDlg::OnMoveDown() {
    ShowRows(m_rows.MoveDown(SelectedRows()));
}

// Empties the selected rows and unticks their channels in the tree.
void CVirtualServerDlg::OnRemove() {
    const std::vector<CChannelInfo*> removed = m_rows.Remove(SelectedRows());
    m_bUpdating = true;
    for (CChannelInfo* c : removed) {
        // A channel that still stands in another row keeps its tick, and one the tree does not
        // offer has no item to untick.
        if (QTreeWidgetItem* item = ItemOf(c); item != nullptr && !m_rows.Contains(c)) {
            SetTick(item, false);
            UpdateParents(item);
        }
    }
    m_bUpdating = false;
    ShowRows({});
}

// Nothing is written to a record until the entry check has passed. The rows are stored, the viewer
// notified and the dialog closed after a successful save; a refused one shows a message and leaves
// the dialog open.
void CVirtualServerDlg::OnApply() {
    const bool hasGroup = m_pGroup->currentIndex() >= 0;
    const QString name = m_pName->text();
    // Returns 0 when the entry is good, otherwise the number of the text to show.
    const int fault = CheckVirtualEntry(hasGroup, name, m_rows.AnyUsed());
    if (fault != 0) {
        ManagerMessage(this, UiText(fault));
        return;
    }
    if (m_pOwner == nullptr) {
        return;
    }
    CManagerLists& lists = m_pOwner->Lists();
    CInfoServer* server = m_pServer;
    if (m_bNew) {
        // The lists take ownership and hand back a plain pointer, so from here on a failed save
        // has to take the record out again.
        server = lists.AddServer(std::make_unique<CInfoServer>());
    }
    bool groupChanged = false;
    const int groupIndex = m_pGroup->currentData().toInt();
    if (m_bNew || groupIndex != server->m_nGroupIndex) {
        // A new server has no earlier group, so this is reported for an existing one that moves.
        groupChanged = !m_bNew;
        server->m_nGroupIndex = groupIndex;
        server->m_pGroup = lists.FindGroup(groupIndex);
    }
    server->m_strName = name;
    // Type 1 is what makes FillTree leave this server out and the information page use its short
    // form. The fixed address, MAC and port below fill the fields that a real device would supply.
    server->m_byType = 1;
    server->m_byIPType = 0;
    server->m_strIP = QStringLiteral("0.0.0.0");
    server->m_strMAC = QStringLiteral("0:0:0:0:0:0");
    server->m_nPort = 4000;
    server->m_strModel = QStringLiteral("FF00");
    server->m_strLoginID = m_pOwner->DefaultLoginId();
    // The password of the devices below the DVRs.
    server->m_strLoginPW = m_pOwner->DefaultLoginPw(0);
    server->m_strMemo = QStringLiteral("Virtual Server");
    server->m_bySWRUse = 0;
    server->m_byRight = 1;
    server->SetMaxChannel();
    const int result = m_pOwner->SaveServer(m_bNew, server, groupChanged, false);
    if (result != 0) {
        if (m_bNew) {
            // Undoes AddServer, so the next Apply starts with a fresh record instead of leaving
            // two in the lists.
            lists.RemoveServer(server);
        }
        // Results 1, 2 and 3 select texts 177, 178 and 179; any other failure falls back to text
        // 0.
        static constexpr int kTexts[] = {0, 177, 178, 179};
        ManagerMessage(this, UiText(kTexts[result >= 1 && result <= 3 ? result : 0]));
        return;
    }
    m_pServer = server;
    // Comes after the save has succeeded, so no rows are stored for a server that was refused.
    m_pOwner->Store().SaveVirtualChannels(server, m_rows);

    // The viewer reads the new rows after the notice; give other programs'
    // writes a moment to settle, without stopping this program's events.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait below still handles events; a disabled dialog cannot receive a second Apply or a
    // Close in the middle of it.
    setEnabled(false);
    QEventLoop wait;
    QTimer::singleShot(m_nSettleMs, &wait, &QEventLoop::quit);
    wait.exec();
    setEnabled(true);
    // Kind 1 is a server. Action 1 reports an edited one, which is also shown again in the main
    // window first; action 0 reports a new one.
    if (!m_bNew) {
        m_pOwner->ShowServer(false);
        m_pOwner->NotifyViewer(1, 1, server->m_nIndex);
    } else {
        m_pOwner->NotifyViewer(1, 0, server->m_nIndex);
    }
    // Override cursors are stacked, so the one set before the wait needs exactly one restore.
    QApplication::restoreOverrideCursor();
    accept();
}

// Fills the dialog before it opens; the call in showEvent then does nothing, and is there for a
// dialog opened with show().
int CVirtualServerDlg::exec() {
    InitDialog();
    return QDialog::exec();
}

void CVirtualServerDlg::showEvent(QShowEvent* event) {
    InitDialog();
    QDialog::showEvent(event);
}

// Esc would otherwise reject the dialog and lose the arrangement of rows; Enter is swallowed so
// that it cannot trigger a button.
void CVirtualServerDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}
