/*
 * Builds the record search page from widgets at fixed places and keeps them in step with a
 * CRecordSearchModel, which holds the state. A click or a new value in a control is passed to the
 * model; when the model reports a change, UpdateControls copies its members into the widgets.
 * m_bUpdating is set while the page itself alters its controls, so that the kind list and the date
 * picker do not hand those changes to the model as if the operator had made them. The constructor
 * only builds the widgets; Create must follow to fill the tree and start the model.
 */
#include "viewer/search/CRecordSearchDlg.h"

#include "common/CGroupInfo.h"
#include "outside/Servoc/CInfoServer.h"
#include "uictrl/CButtonCol.h"
#include "uictrl/UtrixSupport.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/CServerTree.h"
#include "viewer/lists/ServerTreeLook.h"
#include "viewer/search/ISearchHost.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using Model = CRecordSearchModel;

constexpr int kTextKind = 131;
constexpr int kTextPicker = 132;
// The first of seven consecutive texts, 133 to 139, one for each weekday column from Sunday on.
constexpr int kTextSunday = 133;
constexpr int kTextSlots = 140;
constexpr int kTextChannels = 143;

enum LabelId {
    kKindLabelId = 1068,
    kPickerLabelId = 1073,
    kSlotLabelId = 1074,
    kChannelLabelId = 1078,
    kNetworkLabelId = 1138,
    kRecordTimeLabelId = 1146,
    kStartTimeCaptionId = 1150,
};

// kKindRole belongs to the items of the kind list, the other two to the tree. kObjectRole holds a
// bare pointer to either a CGroupInfo or a CInfoServer, so kIsServerRole has to be read before
// that pointer is cast.
enum Role { kKindRole = Qt::UserRole, kObjectRole, kIsServerRole };

// The page's places, in pixels of the page (the frame of the search window
// less its border).
constexpr int kTreeX = 8, kTreeY = 28, kTreeW = 200, kTreeH = 545;
constexpr int kMidX = 220, kMidW = 252;
constexpr int kDayX = kMidX, kDayY = 134, kDayW = 34, kDayH = 28, kDayStepX = 36, kDayStepY = 30;
constexpr int kChannelY = 474, kChannelW = 28, kChannelH = 26, kChannelStepX = 31,
              kChannelStepY = 30;
constexpr int kSlotLabelX = 488, kSlotX = 516, kSlotY = 28, kSlotW = 54, kSlotH = 21,
              kSlotStepX = 57, kSlotStepY = 23;

// Turns a control number into an object name, for example 1068 into "ctl_1068", by which findChild
// can reach the control.
void SetId(QWidget* w, int id) {
    w->setObjectName(QStringLiteral("ctl_%1").arg(id));
}

// The parent owns the label. An id of 0 leaves it without an object name, as the hour captions
// beside the slots are.
QLabel* MakeLabel(QWidget* parent, int id, const QString& text, const QRect& r,
                  bool sunken = false) {
    auto* l = new QLabel(text, parent);
    if (id != 0) {
        SetId(l, id);
    }
    l->setGeometry(r);
    if (sunken) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
    }
    return l;
}

}  // namespace

CRecordSearchDlg::CRecordSearchDlg(ISearchHost* mainDlg, QWidget* parent)
    : QDialog(parent), m_pMainDlg(mainDlg), m_model(mainDlg) {
    setObjectName(QStringLiteral("dlg_%1").arg(IDD));
    // The callback is in place before the widgets are, so nothing in OnInitDialog may make the
    // model report a change: UpdateControls uses the control pointers without testing them.
    m_model.m_onChanged = [this] { UpdateControls(); };
    OnInitDialog();
}

CRecordSearchDlg::~CRecordSearchDlg() {
    // The model outlives this body by a moment, being a member. Without its callback it can no
    // longer reach UpdateControls while the page is being taken apart.
    m_model.m_onChanged = nullptr;
    // The tree's items are remembered in the lists' records; forget them.
    if (m_pMainDlg != nullptr && m_pMainDlg->Lists() != nullptr) {
        for (CGroupInfo* g : m_pMainDlg->Lists()->Groups()) {
            g->m_hSearchTreeItem = nullptr;
        }
        for (CInfoServer* s : m_pMainDlg->Lists()->Servers()) {
            s->m_hSearchTreeItem = nullptr;
        }
    }
}

bool CRecordSearchDlg::Create(QWidget* searchDlg, const QDateTime& now) {
    m_pSearchDlg = searchDlg;
    // The Qt::Widget flag turns the dialog from a window of its own into a plain child. setParent
    // also hides a widget, so the page has to be shown again afterwards.
    setParent(searchDlg, Qt::Widget);
    FillTree();
    // Init ends by reporting a change, and that first UpdateControls brings the starting state
    // into the widgets.
    m_model.Init(now.isValid() ? now : QDateTime::currentDateTime());
    return true;
}

void CRecordSearchDlg::OnInitDialog() {
    // Without a host the captions stay empty, but the page is still built in full.
    const auto text = [this](int n) {
        return m_pMainDlg != nullptr ? m_pMainDlg->UiText(n) : QString();
    };
    resize(873, 583);

    MakeLabel(this, kNetworkLabelId, QStringLiteral("Network"), {kTreeX, 8, kTreeW, 18});
    m_pTree = new QTreeWidget(this);
    SetId(m_pTree, CRecordSearchModel::kTreeId);
    m_pTree->setHeaderHidden(true);
    m_pTree->setIconSize(QSize(kServerTreeImageWidth, kServerTreeImageHeight));
    m_pTree->setGeometry(kTreeX, kTreeY, kTreeW, kTreeH);
    connect(m_pTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnTreeClick(item); });

    MakeLabel(this, kKindLabelId, text(kTextKind), {kMidX, 8, kMidW, 18});
    m_pKind = new QComboBox(this);
    SetId(m_pKind, CRecordSearchModel::kKindId);
    m_pKind->setGeometry(kMidX, 28, kMidW, 24);
    connect(m_pKind, &QComboBox::currentIndexChanged, this, &CRecordSearchDlg::OnKindChanged);

    MakeLabel(this, kPickerLabelId, text(kTextPicker), {kMidX, 60, kMidW, 18});
    m_pPicker = new QDateEdit(this);
    SetId(m_pPicker, CRecordSearchModel::kPickerId);
    m_pPicker->setGeometry(kMidX, 80, kMidW, 24);
    m_pPicker->setDisplayFormat(QStringLiteral("yyyy'. 'MM'. 'dd '  ('ddd')'"));
    m_pPicker->setCalendarPopup(true);
    m_pPicker->calendarWidget()->setStyleSheet(QStringLiteral(
        "QCalendarWidget QAbstractItemView { background-color: rgb(220, 220, 255); }"));
    connect(m_pPicker, &QDateEdit::dateChanged, this, &CRecordSearchDlg::OnDateChanged);

    for (int c = 0; c < 7; ++c) {
        auto* l = MakeLabel(this, CRecordSearchModel::kFirstWeekdayLabelId + c,
                            text(kTextSunday + c), {kDayX + c * kDayStepX, 112, kDayW, 18});
        l->setAlignment(Qt::AlignCenter);
    }
    // Six rows of seven. Button 9 stands in column 9 % 7 = 2 and row 9 / 7 = 1, at x = 220 + 2 *
    // 36 = 292 and y = 134 + 30 = 164.
    for (int i = 0; i < Model::kDays; ++i) {
        const QRect r(kDayX + (i % 7) * kDayStepX, kDayY + (i / 7) * kDayStepY, kDayW, kDayH);
        m_pDay[static_cast<std::size_t>(i)] = MakeButton(Model::kFirstDayId + i, r);
        // The index is captured by value, since the loop variable is gone by the time a click
        // arrives.
        connect(m_pDay[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { m_model.OnDayClicked(i); });
    }

    MakeLabel(this, kRecordTimeLabelId, QStringLiteral("Record time"), {kMidX, 322, kMidW, 18});
    m_pFirstTime = MakeLabel(this, Model::kFirstTimeLabelId, QStringLiteral("-"),
                             {kMidX, 342, kMidW, 22}, true);
    m_pLastTime = MakeLabel(this, Model::kLastTimeLabelId, QStringLiteral("-"),
                            {kMidX, 368, kMidW, 22}, true);
    MakeLabel(this, kStartTimeCaptionId, QStringLiteral("Start time"), {kMidX, 398, kMidW, 18});
    m_pStartTime = MakeLabel(this, Model::kStartTimeLabelId, QStringLiteral("-"),
                             {kMidX, 418, kMidW, 22}, true);

    MakeLabel(this, kChannelLabelId, text(kTextChannels), {kMidX, 452, kMidW, 18});
    for (int i = 0; i < Model::kChannels; ++i) {
        const QRect r(kMidX + (i % 8) * kChannelStepX, kChannelY + (i / 8) * kChannelStepY,
                      kChannelW, kChannelH);
        m_pChannel[static_cast<std::size_t>(i)] = MakeButton(Model::kFirstChannelId + i, r);
        connect(m_pChannel[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { m_model.OnChannelClicked(i); });
    }
    m_pClear = new QPushButton(QStringLiteral("N"), this);
    SetId(m_pClear, Model::kClearChannelsId);
    m_pClear->setGeometry(kMidX, kChannelY + 2 * kChannelStepY + 6, 60, 26);
    connect(m_pClear, &QPushButton::clicked, this, [this] { m_model.OnClearChannels(); });
    m_pAll = new QPushButton(QStringLiteral("A"), this);
    SetId(m_pAll, Model::kAllChannelsId);
    m_pAll->setGeometry(kMidX + 68, kChannelY + 2 * kChannelStepY + 6, 60, 26);
    connect(m_pAll, &QPushButton::clicked, this, [this] { m_model.OnAllChannels(); });

    MakeLabel(this, kSlotLabelId, text(kTextSlots), {kSlotLabelX, 8, 300, 18});
    for (int h = 0; h < 24; ++h) {
        auto* l = MakeLabel(this, 0, QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')),
                            {kSlotLabelX, kSlotY + h * kSlotStepY, 26, kSlotH});
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // One row per hour and one column per ten minutes: slot 87 is row 87 / 6 = 14 and column 87 %
    // 6 = 3, that is 14:30. The model takes the index apart in the same way, so the layout and the
    // model must change together.
    for (int i = 0; i < Model::kSlots; ++i) {
        const QRect r(kSlotX + (i % 6) * kSlotStepX, kSlotY + (i / 6) * kSlotStepY, kSlotW, kSlotH);
        m_pSlot[static_cast<std::size_t>(i)] = MakeButton(Model::kFirstSlotId + i, r);
        connect(m_pSlot[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { m_model.OnSlotClicked(i); });
    }
}

CButtonCol* CRecordSearchDlg::MakeButton(int id, const QRect& r) {
    auto* b = new CButtonCol(this);
    SetId(b, id);
    b->setGeometry(r);
    // Keeps the 202 day, slot and channel buttons out of the Tab order and lets a click on one
    // leave the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Builds the tree anew from the host's lists and stores each new item in its group's or server's
// record. Clearing the tree deletes the old items, so an item pointer kept from before the call
// must not be used after it.
void CRecordSearchDlg::FillTree() {
    m_bUpdating = true;
    m_pTree->clear();
    if (m_pMainDlg != nullptr && m_pMainDlg->Lists() != nullptr) {
        CDeviceLists& lists = *m_pMainDlg->Lists();
        const auto icons = CServerTree::LoadImages();
        for (const auto& g : Model::TreeOf(lists.Groups(), lists.Servers())) {
            auto* groupItem = new QTreeWidgetItem(m_pTree, {g.group->m_strName});
            groupItem->setIcon(0, icons[kTreeImageGroup]);
            groupItem->setData(0, kObjectRole, QVariant::fromValue<void*>(g.group));
            groupItem->setData(0, kIsServerRole, false);
            g.group->m_hSearchTreeItem = groupItem;
            for (CInfoServer* s : g.servers) {
                auto* item = new QTreeWidgetItem(groupItem, {s->m_strName});
                item->setIcon(0, icons[static_cast<std::size_t>(ServerTreeImageOf(*s))]);
                item->setData(0, kObjectRole, QVariant::fromValue<void*>(s));
                item->setData(0, kIsServerRole, true);
                s->m_hSearchTreeItem = item;
            }
        }
    }
    m_pTree->expandAll();
    // No item is current after a refill, yet the model keeps the server it had. In Create the Init
    // that follows drops that one too.
    m_pTree->setCurrentItem(nullptr);
    m_bUpdating = false;
    m_pTree->viewport()->update();
}

bool CRecordSearchDlg::ClickServer(const CInfoServer* server) {
    for (QTreeWidgetItemIterator it(m_pTree); *it != nullptr; ++it) {
        QTreeWidgetItem* item = *it;
        if (item->data(0, kIsServerRole).toBool() &&
            item->data(0, kObjectRole).value<void*>() == server) {
            m_pTree->setCurrentItem(item);
            // setCurrentItem does not emit itemClicked, so the handler is called by hand to make
            // the model follow the selection.
            OnTreeClick(item);
            return true;
        }
    }
    return false;
}

void CRecordSearchDlg::OnTreeClick(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    if (!item->data(0, kIsServerRole).toBool()) {
        m_model.SelectGroup();
        return;
    }
    m_model.SelectServer(static_cast<CInfoServer*>(item->data(0, kObjectRole).value<void*>()));
}

// The index is a position in the model's m_kinds, not a kind. It is -1 when the list loses its
// selection, which the model ignores.
void CRecordSearchDlg::OnKindChanged(int item) {
    if (!m_bUpdating) {
        m_model.OnKindChanged(item);
    }
}

void CRecordSearchDlg::OnDateChanged(const QDate& date) {
    if (!m_bUpdating) {
        m_model.OnDateChanged(date);
    }
}

void CRecordSearchDlg::StopDeviceSearch() {
    // Read beforehand, because the model clears the flag during the call; the override cursor must
    // be restored exactly when it was set.
    const bool open = m_model.m_bDeviceSearch != 0;
    if (open) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    m_model.StopDeviceSearch();
    if (open) {
        QApplication::restoreOverrideCursor();
    }
}

void CRecordSearchDlg::keyPressEvent(QKeyEvent* e) {
    // QDialog would take Escape as a reject and Enter as a press of its default button. An ignored
    // key event travels on to the parent widget instead.
    switch (e->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            e->ignore();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

// Runs as the model's change callback and copies the whole state each time, so the model need not
// say what changed. The flag must cover all of the setters: filling the list, choosing an item and
// setting the date emit the same signals as the operator's input.
void CRecordSearchDlg::UpdateControls() {
    m_bUpdating = true;
    // The kind list, refilled only when its items changed.
    bool same = m_pKind->count() == static_cast<int>(m_model.m_kinds.size());
    for (int i = 0; same && i < m_pKind->count(); ++i) {
        same = m_pKind->itemData(i, kKindRole).toInt() ==
               m_model.m_kinds[static_cast<std::size_t>(i)].kind;
    }
    if (!same) {
        m_pKind->clear();
        for (const auto& k : m_model.m_kinds) {
            m_pKind->addItem(k.text);
            m_pKind->setItemData(m_pKind->count() - 1, k.kind, kKindRole);
        }
    }
    // Needed after a refill too, since a combo box selects its first item by itself once it gets
    // one. With -1 the list shows no choice, as for a server whose kind is still to be picked.
    m_pKind->setCurrentIndex(m_model.m_nKindItem);
    if (m_model.m_pickDate.isValid()) {
        m_pPicker->setDate(m_model.m_pickDate);
    }
    m_pPicker->setEnabled(m_model.m_bPickerEnabled);
    m_pClear->setEnabled(m_model.m_bChannelKeysEnabled);
    m_pAll->setEnabled(m_model.m_bChannelKeysEnabled);
    m_pFirstTime->setText(m_model.m_strFirstTime);
    m_pLastTime->setText(m_model.m_strLastTime);
    m_pStartTime->setText(m_model.m_strStartTime);

    // Copies one model button to its widget. Index i means the same button on both sides, so the
    // arrays must keep equal sizes and order.
    const auto apply = [](CButtonCol* w, const Model::Button& b) {
        w->SetColBkg(b.colour);
        w->SetStatus(b.status);
        w->SetDBIndex(b.dbIndex);
        w->SetTime(b.time);
        w->setText(b.caption);
        w->setVisible(b.visible);
        w->update();
    };
    for (int i = 0; i < Model::kDays; ++i) {
        apply(m_pDay[static_cast<std::size_t>(i)], m_model.m_day[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < Model::kSlots; ++i) {
        apply(m_pSlot[static_cast<std::size_t>(i)], m_model.m_slot[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < Model::kChannels; ++i) {
        apply(m_pChannel[static_cast<std::size_t>(i)],
              m_model.m_channel[static_cast<std::size_t>(i)]);
    }
    m_bUpdating = false;
}
