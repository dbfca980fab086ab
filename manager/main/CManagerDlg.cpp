#include "manager/main/CManagerDlg.h"

#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CUiStringTable.h"
#include "common/db/DbErrors.h"
#include "common/dialogs/CNoticeDlg.h"
#include "manager/devices/CGroupNameDlg.h"
#include "manager/devices/CGroupPage.h"
#include "manager/devices/CServerEditDlg.h"
#include "manager/devices/CServerInfoPage.h"
#include "manager/devices/CVirtualServerDlg.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/devices/ManagerTreeImages.h"
#include "manager/devices/ShowServerPlan.h"
#include "manager/discovery/CDiscoveryControlLink.h"
#include "manager/discovery/CLanDiscovery.h"
#include "manager/main/CAboutDlg.h"
#include "manager/main/CManagerTree.h"
#include "manager/main/CPasswordDlg.h"
#include "manager/setup/CManagerSetup.h"
#include "manager/setup/CSetupPage.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "outside/ZelkControls/CZelkDiscoveryCtrl.h"
#include "outside/ZelkControls/CZelkMonitorCtrl2.h"
#include "platform/async_socket.h"
#include "uictrl/CTalvekStatic.h"
#include "uictrl/UtrixSupport.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kWindowWidth = 1010;
constexpr int kWindowHeight = 712;
// Frame 1024 holds the pages; the setup pages are the largest.
const QRect kFrameRect(8, 40, 680, 664);
const QRect kTreeRect(696, 40, 306, 470);
const QRect kCaptionRect(8, 6, 994, 28);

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

template <class T>
T* RecordOf(const QTreeWidgetItem* item) {
    return item == nullptr
               ? nullptr
               : reinterpret_cast<T*>(item->data(0, CManagerTree::kRecordRole).value<quintptr>());
}

QTreeWidgetItem* ItemOf(const void* handle) {
    return static_cast<QTreeWidgetItem*>(const_cast<void*>(handle));
}

QString ServerLabel(const CInfoServer& s) {
    if (!s.m_strName.isEmpty()) {
        return s.m_strName;
    }
    return !s.m_strIP.isEmpty() ? s.m_strIP : s.m_strMAC;
}

}  // namespace

CManagerDlg::CManagerDlg(const Options& options, QWidget* parent)
    : QDialog(parent),
      m_strProgramFolder(options.programFolder),
      m_bViewerCall(options.viewerCall),
      m_pSettings(options.settingsFile.isEmpty()
                      ? std::make_unique<platform::Settings>()
                      : std::make_unique<platform::Settings>(options.settingsFile)),
      m_password(*m_pSettings),
      m_store(m_lists,
              [this](int kind, int action, int index) { NotifyViewer(kind, action, index); }) {
    setObjectName(QStringLiteral("dlg_102"));
    // 1. Title, icon.
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(QIcon(QPixmap::fromImage(ManagerBitmap(128))));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // 2. Program folder.
    if (m_strProgramFolder.isEmpty()) {
        m_strProgramFolder = platform::Settings::ProgramFolder();
    }
    if (!m_strProgramFolder.endsWith(QLatin1Char('/'))) {
        m_strProgramFolder += QLatin1Char('/');
    }
    BuildWindow();
    // 4. Database, lists and texts. A failure of the file is told in a box:
    // without it the window came up blank and the reason went only to a
    // terminal nobody reads.
    QPointer<QWidget> owner(this);
    kxdb::SetMessageSink([owner](const QString& text) { ManagerMessage(owner.data(), text); });
    OpenDatabase();
    // 5. Pages: the six setup pages join later; the group and information pages now.
    m_pGroupPage = new CGroupPage(this, m_pFrame);
    m_pInfoPage = new CServerInfoPage(this, m_pFrame);
    m_pages[kGroupPage] = m_pGroupPage;
    m_pages[kInfoPage] = m_pInfoPage;
    CManagerSetup::Hooks hooks;
    hooks.selected = [this] { return m_pSelectedServer; };
    hooks.showPage = [this](int page) { ShowPage(page); };
    hooks.showServer = [this] { ShowServer(false); };
    hooks.setSetupMode = [this](bool on) { m_bSetupMode = on; };
    hooks.sendDiscoverySettings = [this](const QByteArray& b) { return SendDiscoverySettings(b); };
    hooks.liveCheckTimer = &m_setupTimer;
    m_pSetup = new CManagerSetup(this, std::move(hooks));
    for (int page = kScreenPage; page <= kBasicPage; ++page) {
        SetSetupPage(page, m_pSetup->Page(page));
    }
    PlacePages();
    // 6. Tree.
    FillTree();
    OpenDiscovery();
    // 7. Setup mode off.
    m_bSetupMode = false;
    // 8. Button texts.
    SetButtonTexts();
    // 10. Start-up timer.
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(kStartDelayMs);
    connect(&m_startTimer, &QTimer::timeout, this, &CManagerDlg::OnStartTimer);
    m_setupTimer.setInterval(kSetupTimerMs);
    if (options.autoStart) {
        m_startTimer.start();
    }
}

CManagerDlg::~CManagerDlg() {
    m_startTimer.stop();
    m_setupTimer.stop();
    // Connections still open close before their objects' lists go.
    for (CInfoServer* s : m_lists.ServerList()) {
        if (s->m_nSession >= 0 || s->m_byConnectMode != 0) {
            s->ServerClose();
        }
    }
}

void CManagerDlg::BuildWindow() {
    setFixedSize(kWindowWidth, kWindowHeight);

    // 3. Caption line: bold, 16 high, the font of the system's language.
    m_pCaption = new CTalvekStatic(this);
    utrix::SetControlId(m_pCaption, 1025);
    m_pCaption->setGeometry(kCaptionRect);
    m_pCaption->setText(QStringLiteral("QuellmarOstvane"));
    m_pCaption->m_fontWeight = 700;
    m_pCaption->m_fontHeight = 16;
    switch (QLocale::system().language()) {
        case QLocale::Japanese:
            m_pCaption->m_fontName = QStringLiteral("MS UI Gothic");
            m_pCaption->m_fontCharset = 128;
            break;
        case QLocale::Korean:
            m_pCaption->m_fontName = QString::fromUtf8("굴림");
            m_pCaption->m_fontCharset = 129;
            break;
        default:
            m_pCaption->m_fontName = QStringLiteral("Verdana");
            m_pCaption->m_fontCharset = 0;
            break;
    }
    // The about box hangs off the caption line (no system menu to add it to).
    m_pCaption->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pCaption, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QString::fromUtf8("Manzor 정보(&A)..."), this, &CManagerDlg::OnAbout);
        menu.exec(m_pCaption->mapToGlobal(at));
    });

    m_pFrame = new QWidget(this);
    utrix::SetControlId(m_pFrame, 1024);
    m_pFrame->setGeometry(kFrameRect);

    m_pTree = new CManagerTree(this);
    utrix::SetControlId(m_pTree, 1000);
    m_pTree->setGeometry(kTreeRect);
    connect(m_pTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnTreeClicked(item); });
    m_pTree->SetDropHandler(
        [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) { DropServer(dragged, target); });

    const int bw = 98;
    const int bh = 42;
    for (const ButtonPlace& p : kButtons) {
        auto* b = new QPushButton(this);
        utrix::SetControlId(b, p.id);
        b->setAutoDefault(false);
        b->setGeometry(kTreeRect.left() + p.column * (bw + 6),
                       kTreeRect.bottom() + 12 + p.row * (bh + 6), bw, bh);
    }
    const auto on = [this](int id, void (CManagerDlg::*handler)()) {
        connect(Button(id), &QPushButton::clicked, this, handler);
    };
    on(1001, &CManagerDlg::OnGroupAdd);
    on(1002, &CManagerDlg::OnGroupRename);
    on(1003, &CManagerDlg::OnGroupDelete);
    on(1004, &CManagerDlg::OnServerAdd);
    on(1005, &CManagerDlg::OnServerEdit);
    on(1006, &CManagerDlg::OnServerDelete);
    on(1008, &CManagerDlg::OnVirtualServerAdd);
    on(1009, &CManagerDlg::OnCallViewer);
    on(1010, &CManagerDlg::FindDevices);
    on(1011, &CManagerDlg::OnPassword);
    on(2, &CManagerDlg::OnExit);
    for (int id : {1002, 1003, 1005, 1006, 1007}) {
        Button(id)->setEnabled(false);
    }
}

QPushButton* CManagerDlg::Button(int id) const {
    return findChild<QPushButton*>(QStringLiteral("ctl_%1").arg(id), Qt::FindDirectChildrenOnly);
}

void CManagerDlg::SetButtonTexts() {
    CUiStringTable& texts = CUiStringTable::Instance();
    if (texts.GetAt(9) == QLatin1String("Clsoe")) {
        texts.SetAt(9, QStringLiteral("Close"));
    }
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

void CManagerDlg::OpenDatabase() {
    m_pDatabase = kxdb::OpenProgramDatabase(m_strProgramFolder);
    m_store.SetDatabase(m_pDatabase.get());
    if (m_pDatabase == nullptr) {
        CUiStringTable::Instance().RemoveAll();
        return;
    }
    m_store.LoadAll();
    try {
        CUiStringTable::Instance().Load(m_pDatabase.get(), CUiStringTable::kManager);
    } catch (const CDaoException& e) {
        kxdb::ShowDbMessage(kxdb::FormatDbError("StringData table open error : \n", e));
    }
}

void CManagerDlg::PlacePages() {
    for (QWidget* page : m_pages) {
        if (page != nullptr) {
            page->setParent(m_pFrame);
            page->setGeometry(0, 0, m_pFrame->width(), m_pFrame->height());
            page->hide();
        }
    }
}

void CManagerDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every page moves into the frame, hidden, until ShowPage picks one.
    for (QWidget* page : m_pages) {
        if (page != nullptr && page != m_pCurrentPage) {
            page->setGeometry(0, 0, m_pFrame->width(), m_pFrame->height());
            page->hide();
        }
    }
}

void CManagerDlg::SetSetupPage(int page, QWidget* widget) {
    if (page < kScreenPage || page >= kPages || widget == nullptr) {
        return;
    }
    m_pages[static_cast<std::size_t>(page)] = widget;
    widget->setParent(m_pFrame);
    widget->setGeometry(0, 0, m_pFrame->width(), m_pFrame->height());
    widget->hide();
}

QWidget* CManagerDlg::Page(int page) const {
    return page >= 0 && page < kPages ? m_pages[static_cast<std::size_t>(page)] : nullptr;
}

int CManagerDlg::CurrentPage() const {
    for (int i = 0; i < kPages; ++i) {
        if (m_pCurrentPage != nullptr && m_pages[static_cast<std::size_t>(i)] == m_pCurrentPage) {
            return i;
        }
    }
    return -1;
}

void CManagerDlg::ShowPage(int page) {
    if (page < 0 || page >= kPages) {
        return;
    }
    static constexpr const char* kSuffix[kPages] = {
        nullptr,           nullptr,          " - Screen Setup",
        " - Record Setup", " - Event Setup", " - Communication Setup",
        " - System Setup", " - Basic Setup",
    };
    QString caption;
    if (page == kGroupPage) {
        caption = m_pSelectedGroup != nullptr ? m_pSelectedGroup->m_strName : QString();
    } else if (m_pSelectedServer != nullptr) {
        caption = m_pSelectedServer->m_strName;
        if (kSuffix[page] != nullptr) {
            caption += QString::fromLatin1(kSuffix[page]);
        }
    }
    QWidget* next = m_pages[static_cast<std::size_t>(page)];
    if (next != m_pCurrentPage) {
        if (m_pCurrentPage != nullptr) {
            m_pCurrentPage->hide();
        }
        m_pCaption->setText(caption);
        if (next != nullptr) {
            next->setGeometry(0, 0, m_pFrame->width(), m_pFrame->height());
            next->show();
        }
        m_pCurrentPage = next;
    } else {
        m_pCaption->setText(caption);
    }
}

QTreeWidgetItem* CManagerDlg::AddGroupItem(CGroupInfo* group) {
    auto* item = new QTreeWidgetItem(m_pTree);
    item->setText(0, group->m_strName);
    item->setIcon(0, ManagerTreeIcon(kManagerImageGroup));
    item->setData(0, CManagerTree::kRecordRole,
                  QVariant::fromValue(reinterpret_cast<quintptr>(group)));
    item->setData(0, CManagerTree::kKindRole, CManagerTree::kGroup);
    item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
    group->m_hTreeItem = item;
    return item;
}

QTreeWidgetItem* CManagerDlg::AddServerItem(CInfoServer* server) {
    auto* group = static_cast<CGroupInfo*>(server->m_pGroup);
    if (group == nullptr || group->m_hTreeItem == nullptr) {
        server->m_hTreeItem = nullptr;
        return nullptr;
    }
    auto* item = new QTreeWidgetItem(ItemOf(group->m_hTreeItem));
    item->setData(0, CManagerTree::kRecordRole,
                  QVariant::fromValue(reinterpret_cast<quintptr>(server)));
    item->setData(0, CManagerTree::kKindRole, CManagerTree::kServer);
    item->setFlags((item->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
    server->m_hTreeItem = item;
    SetServerItem(server);
    return item;
}

void CManagerDlg::SetServerItem(CInfoServer* server) {
    if (QTreeWidgetItem* item = ItemOf(server->m_hTreeItem)) {
        item->setText(0, ServerLabel(*server));
        item->setIcon(0, ManagerTreeIcon(ManagerServerImage(*server)));
    }
}

void CManagerDlg::FillTree() {
    m_pTree->clear();
    for (CInfoServer* s : m_lists.ServerList()) {
        s->m_hTreeItem = nullptr;
    }
    for (CGroupInfo* g : m_lists.GroupList()) {
        AddGroupItem(g);
        if (m_pSelectedGroup == nullptr) {
            m_pSelectedGroup = g;
        }
    }
    if (m_pTree->topLevelItemCount() > 0) {
        for (CInfoServer* s : m_lists.ServerList()) {
            AddServerItem(s);
        }
        m_pTree->expandAll();
        return;
    }
    // No group could be loaded: a fallback group, without a notice.
    CGroupInfo* g = m_lists.AddGroup(std::make_unique<CGroupInfo>(-1, UiText(10)));
    if (m_pDatabase != nullptr) {
        // The row, with the key its insert gave.
        CManagerLists scratch;
        CDeviceStore quiet(scratch, {});
        quiet.SetDatabase(m_pDatabase.get());
        CGroupInfo* made = quiet.AddGroup(g->m_strName);
        g->m_nIndex = made->m_nIndex;
    }
    AddGroupItem(g);
    m_pSelectedGroup = g;
    Button(1002)->setEnabled(true);
}

void CManagerDlg::UpdateButtonsForGroup() {
    Button(1002)->setEnabled(true);
    Button(1003)->setEnabled(m_lists.GroupList().size() > 1);
    for (int id : {1005, 1006, 1007}) {
        Button(id)->setEnabled(false);
    }
}

void CManagerDlg::ShowGroup() {
    if (m_pSelectedGroup == nullptr) {
        return;
    }
    UpdateButtonsForGroup();
    ShowPage(kGroupPage);
    m_pGroupPage->Fill(m_pSelectedGroup->m_nIndex);
}

void CManagerDlg::OnStartTimer() {
    m_startTimer.stop();
    if (m_pSelectedGroup != nullptr) {
        ShowGroup();
        if (QTreeWidgetItem* item = ItemOf(m_pSelectedGroup->m_hTreeItem)) {
            m_pTree->setCurrentItem(item);
        }
    }
    if (m_bViewerCall) {
        return;
    }
    bool ok;
    if (m_loginPrompt) {
        ok = m_loginPrompt(*this);
    } else {
        CLoginDlg prompt(
            CLoginDlg::ForManager(),
            [this](const QString& lowerCased) { return VerifyStartPassword(lowerCased); },
            CLoginDlg::kStartUp, this);
        ok = prompt.exec() == QDialog::Accepted;
    }
    if (ok) {
        FindDevices();
    } else {
        done(QDialog::Rejected);
    }
}

bool CManagerDlg::VerifyStartPassword(const QString& lowerCased) {
    if (!m_password.Verify(lowerCased)) {
        return false;
    }
    // The one moment the plain text is in hand: an earlier cipher form is
    // replaced by a hash.
    if (m_password.StoredForm() == CProgramPassword::Form::Cipher) {
        m_password.Store(lowerCased);
    }
    return true;
}

void CManagerDlg::OnTreeClicked(QTreeWidgetItem* item) {
    if (item == nullptr || m_bSetupMode) {
        return;
    }
    if (item->data(0, CManagerTree::kKindRole).toInt() == CManagerTree::kGroup) {
        m_pSelectedGroup = RecordOf<CGroupInfo>(item);
        ShowGroup();
    } else {
        m_pSelectedServer = RecordOf<CInfoServer>(item);
        ShowServer(false);
    }
}

bool CManagerDlg::DropServer(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    if (!CManagerTree::IsDropTarget(dragged, target)) {
        return false;
    }
    auto* server = RecordOf<CInfoServer>(dragged);
    auto* group = RecordOf<CGroupInfo>(target);
    if (server == nullptr || group == nullptr || server->m_pGroup == group) {
        return false;
    }
    delete dragged;
    server->m_hTreeItem = nullptr;
    m_store.MoveServer(server, group);
    AddServerItem(server);
    target->setExpanded(true);
    m_pTree->setCurrentItem(target);
    m_pSelectedGroup = group;
    ShowGroup();
    return true;
}

int CManagerDlg::SaveServer(bool isNew, CInfoServer* server, bool groupChanged,
                            bool connectionChanged) {
    const int result = m_store.SaveServer(isNew, server, groupChanged, connectionChanged);
    if (result != CDeviceStore::kSaved) {
        return result;
    }
    if (isNew) {
        server->SetMaxChannel();
        AddServerItem(server);
        if (auto* g = static_cast<CGroupInfo*>(server->m_pGroup)) {
            if (QTreeWidgetItem* item = ItemOf(g->m_hTreeItem)) {
                item->setExpanded(true);
            }
        }
        return result;
    }
    if (groupChanged) {
        delete ItemOf(server->m_hTreeItem);
        server->m_hTreeItem = nullptr;
        AddServerItem(server);
        if (auto* g = static_cast<CGroupInfo*>(server->m_pGroup)) {
            if (QTreeWidgetItem* item = ItemOf(g->m_hTreeItem)) {
                item->setExpanded(true);
            }
        }
    }
    if (connectionChanged) {
        Button(1007)->setEnabled(false);
    }
    SetServerItem(server);
    if (server == m_pSelectedServer && server->m_byType == 0) {
        ShowServer(false);
    }
    return result;
}

bool CManagerDlg::DeleteServer(CInfoServer* server) {
    if (server == nullptr) {
        return true;
    }
    if (server->m_byConnectMode != 0 || server->m_nSession >= 0) {
        server->ServerClose();
    }
    delete ItemOf(server->m_hTreeItem);
    server->m_hTreeItem = nullptr;
    m_store.DeleteServer(server);
    if (server == m_pSelectedServer) {
        m_pSelectedServer = nullptr;
        for (int id : {1005, 1006, 1007}) {
            Button(id)->setEnabled(false);
        }
    }
    return true;
}

void CManagerDlg::StartInfoConnection(CInfoServer* server) {
    server->m_byConnectMode = CONNECT_INFO;
    server->m_byWebState = 0;
    if (!server->ServerConnect(this, 1, 0)) {
        ManagerMessage(this, UiText(190));
    }
}

void CManagerDlg::ShowServer(bool stayOnPage) {
    CInfoServer* server = m_pSelectedServer;
    if (server == nullptr) {
        return;
    }
    Button(1002)->setEnabled(false);
    Button(1003)->setEnabled(false);
    Button(1005)->setEnabled(true);
    Button(1006)->setEnabled(true);
    const ShowServerPlan plan = PlanShowServer(server->m_byType, server->String2Model(),
                                               server->m_byRight, server->m_tLastDateTime, Now());
    if (plan.setup != ShowServerPlan::Setup::Keep) {
        Button(1007)->setEnabled(plan.setup == ShowServerPlan::Setup::Enable);
    }
    if (plan.monitorConnect) {
        MonitorConnect(server);
    }
    if (plan.resetRight) {
        m_store.ResetRight(server);
        SetServerItem(server);
    }
    if (plan.startInfo) {
        StartInfoConnection(server);
    }
    if (!stayOnPage) {
        ShowPage(kInfoPage);
        m_pInfoPage->Fill(server);
    }
}

void CManagerDlg::SelectServer(CInfoServer* server) {
    if (server == nullptr) {
        for (int id : {1007, 1005, 1006}) {
            Button(id)->setEnabled(false);
        }
        return;
    }
    m_pSelectedServer = server;
    ShowServer(true);
}

void CManagerDlg::NotifyViewer(int kind, int action, int index) {
    m_notifier.NotifyViewer(kind, action, index);
}

QString CManagerDlg::DefaultLoginId() const {
    return m_pSettings->DeviceAccount();
}

QString CManagerDlg::DefaultLoginPw(unsigned modelCode) const {
    return m_pSettings->DevicePassword(static_cast<std::uint16_t>(modelCode));
}

std::int64_t CManagerDlg::Now() const {
    return m_now ? m_now() : QDateTime::currentSecsSinceEpoch();
}

// --- buttons ---

void CManagerDlg::OnGroupAdd() {
    if (m_bSetupMode) {
        return;
    }
    CGroupNameDlg dlg(this, this);
    if (dlg.exec() != QDialog::Accepted || dlg.m_strName.isEmpty()) {
        return;
    }
    CGroupInfo* group = m_store.AddGroup(dlg.m_strName);
    AddGroupItem(group);
    if (CurrentPage() == kGroupPage) {
        Button(1003)->setEnabled(m_lists.GroupList().size() > 1);
    }
}

void CManagerDlg::OnGroupRename() {
    if (m_bSetupMode || m_pSelectedGroup == nullptr) {
        return;
    }
    CGroupNameDlg dlg(this, this);
    dlg.m_strName = m_pSelectedGroup->m_strName;
    if (dlg.exec() != QDialog::Accepted || dlg.m_strName.isEmpty()) {
        return;
    }
    m_store.RenameGroup(m_pSelectedGroup, dlg.m_strName);
    if (QTreeWidgetItem* item = ItemOf(m_pSelectedGroup->m_hTreeItem)) {
        item->setText(0, dlg.m_strName);
    }
    if (CurrentPage() == kGroupPage) {
        ShowPage(kGroupPage);
    }
}

void CManagerDlg::OnGroupDelete() {
    if (m_bSetupMode) {
        return;
    }
    CGroupInfo* group = m_pSelectedGroup;
    if (group == nullptr) {
        ManagerMessage(this, UiText(168));
        return;
    }
    if (m_lists.GroupList().size() <= 1) {
        return;  // the last group stays
    }
    QTreeWidgetItem* item = ItemOf(group->m_hTreeItem);
    if (item != nullptr && item->childCount() > 0) {
        const QString question =
            UiText(169) + QStringLiteral("\r\n\r\n") + group->m_strName + UiText(207);
        if (ManagerMessage(this, question, QMessageBox::Warning,
                           QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
            return;
        }
    }
    QTreeWidgetItem* next = nullptr;
    if (item != nullptr) {
        const int at = m_pTree->indexOfTopLevelItem(item);
        next = m_pTree->topLevelItem(at + 1);
        if (next == nullptr && at > 0) {
            next = m_pTree->topLevelItem(at - 1);
        }
    }
    m_pTree->setUpdatesEnabled(false);
    const std::vector<CInfoServer*> removed = m_store.DeleteGroup(group);
    for (CInfoServer* s : removed) {
        if (s->m_byConnectMode != 0 || s->m_nSession >= 0) {
            s->ServerClose();
        }
        if (s == m_pSelectedServer) {
            m_pSelectedServer = nullptr;
        }
    }
    delete item;
    m_pTree->setUpdatesEnabled(true);
    m_pSelectedGroup = nullptr;
    Button(1003)->setEnabled(m_lists.GroupList().size() > 1);
    if (next != nullptr) {
        m_pSelectedGroup = RecordOf<CGroupInfo>(next);
        m_pTree->setCurrentItem(next);
        ShowGroup();
    }
}

void CManagerDlg::OnServerAdd() {
    if (m_bSetupMode) {
        return;
    }
    CServerEditDlg dlg(this, this);
    dlg.exec();
}

void CManagerDlg::OnServerEdit() {
    if (m_bSetupMode || m_pSelectedServer == nullptr) {
        return;
    }
    if (m_pSelectedServer->m_byType == 0) {
        CServerEditDlg dlg(this, m_pSelectedServer, this);
        dlg.exec();
    } else {
        CVirtualServerDlg dlg(this, m_pSelectedServer, this);
        dlg.exec();
    }
}

void CManagerDlg::OnServerDelete() {
    if (m_bSetupMode) {
        return;
    }
    if (CurrentPage() == kGroupPage) {
        if (m_pGroupPage->TickedCount() == 0) {
            return;
        }
        if (ManagerMessage(this, UiText(210), QMessageBox::Warning,
                           QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok) {
            m_pGroupPage->DeleteTicked();
        }
        return;
    }
    CInfoServer* server = m_pSelectedServer;
    if (server == nullptr) {
        return;
    }
    const QString question =
        UiText(170) + QStringLiteral("\r\n\r\n") + server->m_strName + UiText(207);
    if (ManagerMessage(this, question, QMessageBox::Warning,
                       QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    QTreeWidgetItem* item = ItemOf(server->m_hTreeItem);
    QTreeWidgetItem* parent = item != nullptr ? item->parent() : nullptr;
    QTreeWidgetItem* next = nullptr;
    if (parent != nullptr) {
        const int at = parent->indexOfChild(item);
        next = parent->child(at + 1);
        if (next == nullptr && at > 0) {
            next = parent->child(at - 1);
        }
    }
    DeleteServer(server);
    if (next != nullptr) {
        m_pSelectedServer = RecordOf<CInfoServer>(next);
        m_pTree->setCurrentItem(next);
        ShowServer(false);
    } else if (parent != nullptr) {
        m_pSelectedGroup = RecordOf<CGroupInfo>(parent);
        m_pTree->setCurrentItem(parent);
        ShowGroup();
    }
}

void CManagerDlg::OnVirtualServerAdd() {
    if (m_bSetupMode) {
        return;
    }
    CVirtualServerDlg dlg(this, this);
    dlg.exec();
}

void CManagerDlg::OnCallViewer() {
    const QString program = m_strProgramFolder + QStringLiteral("Kestrin");
    bool started = false;
    if (m_startViewer) {
        started = m_startViewer(program, QStringLiteral("MANACALL"), QString());
    } else if (QFileInfo(program).isExecutable()) {
        started =
            QProcess::startDetached(program, {QStringLiteral("MANACALL")}, m_strProgramFolder);
    }
    if (!started) {
        ManagerMessage(this, UiText(171));
    }
}

void CManagerDlg::OnPassword() {
    if (m_bSetupMode) {
        return;
    }
    CPasswordDlg dlg(m_password, this);
    dlg.exec();
}

void CManagerDlg::OnExit() {
    if (m_bSetupMode) {
        m_pSetup->Session().Leave();
        return;
    }
    done(QDialog::Rejected);
}

void CManagerDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

// --- information connection ---

CInfoServer* CManagerDlg::FindByNotice(platform::WPARAM wParam) const {
    auto* wanted = reinterpret_cast<CInfoServer*>(wParam);
    if (wanted == nullptr) {
        return nullptr;
    }
    if (wanted == m_pSelectedServer) {
        return m_pSelectedServer;
    }
    return m_lists.HasServer(wanted) ? wanted : nullptr;
}

CInfoServer* CManagerDlg::FindBySocket(platform::WPARAM socket) const {
    if (m_pSelectedServer != nullptr && m_pSelectedServer->m_hSocket == socket) {
        return m_pSelectedServer;
    }
    for (CInfoServer* s : m_lists.ServerList()) {
        if (s->m_hSocket == socket) {
            return s;
        }
    }
    return nullptr;
}

void CManagerDlg::OnLoginOk(CInfoServer* server) {
    if (server == nullptr) {
        return;
    }
    server->ServerCHClose();
    const CDeviceStore::LoginStore stored = m_store.StoreLogin(server, Now());
    if (!stored.stored) {
        return;  // another device, or no row: the connection ends by itself
    }
    // The group page on show follows the new details; the page itself stays
    // (the information page of the server just selected is not replaced).
    if (stored.announced && m_pSelectedGroup != nullptr && server->m_pGroup == m_pSelectedGroup &&
        CurrentPage() == kGroupPage) {
        m_pGroupPage->Fill(m_pSelectedGroup->m_nIndex);
    }
    SetServerItem(server);
    if (server == m_pSelectedServer) {
        Button(1007)->setEnabled(server->m_byRight == 1);
    }
    server->ServerClose();
    if (CurrentPage() == kInfoPage && m_pInfoPage->Shown() == server) {
        m_pInfoPage->Fill(server);
    }
}

void CManagerDlg::OnLoginFail(CInfoServer* server, platform::LPARAM lParam) {
    if (server == nullptr || server != m_pSelectedServer) {
        return;
    }
    if (server->m_bInfoRead == 0 && m_bSetupMode) {
        EndSetupMode();
    }
    server->m_byConnectMode = 0;
    const int code = static_cast<int>(lParam & 0xFFFF);
    int text = 0;
    switch (code) {
        case SERVER_FAIL_ACCOUNT:
            text = 191;
            break;
        case SERVER_FAIL_USERS:
            text = 192;
            break;
        case SERVER_FAIL_BUSY:
            text = 193;
            break;
        case SERVER_FAIL_VERSION:
            text = 194;
            break;
        case SERVER_FAIL_SILENT:
            text = 195;
            break;
        default:
            break;
    }
    if (!m_bReportLoginFail) {
        return;
    }
    ManagerMessage(this, QStringLiteral("%1 : %2").arg(server->m_strName,
                                                       text != 0 ? UiText(text) : QString()));
    if (code == SERVER_FAIL_ACCOUNT) {
        CServerEditDlg dlg(this, server, this);
        dlg.exec();
    }
}

void CManagerDlg::OnServerAddress(CInfoServer* server) {
    if (server == nullptr || server != m_pSelectedServer) {
        return;
    }
    m_store.StoreRelayAddress(server);
    m_pInfoPage->Fill(server);
}

void CManagerDlg::OnServerClosed(CInfoServer* server) {
    if (server != nullptr && server->m_byConnectMode == CONNECT_INFO) {
        server->m_byConnectMode = 0;
    }
}

void CManagerDlg::OnNotice(platform::NoticeEvent* notice) {
    if (m_pSetup->Session().OnNotice(notice->Message(), notice->WParam(), notice->LParam(),
                                     m_lists.ServerList())) {
        return;
    }
    switch (notice->Message()) {
        case CBroadcastSocket::kNotice:
            m_pDiscovery->OnDiscoverySocket(notice->WParam(), notice->LParam());
            return;
        case WM_SERVER_SOCKET: {
            CInfoServer* server = FindBySocket(notice->WParam());
            if (server == nullptr) {
                return;
            }
            const unsigned event = static_cast<unsigned>(notice->LParam()) & 0xFFFFu;
            if (event == platform::FD_CONNECT) {
                server->SendLogin();
            } else if (event == platform::FD_READ) {
                server->ReceivePacketControl();
            }
            return;
        }
        case WM_SERVER_LOGIN_OK:
            // The setup session took its own login above; any other is an
            // information connection, also during setup, and is closed here.
            OnLoginOk(FindByNotice(notice->WParam()));
            return;
        case WM_SERVER_LOGIN_FAIL:
            OnLoginFail(FindByNotice(notice->WParam()), notice->LParam());
            return;
        case WM_SERVER_ADDRESS:
            OnServerAddress(FindByNotice(notice->WParam()));
            return;
        case WM_SERVER_CLOSED:
            OnServerClosed(FindByNotice(notice->WParam()));
            return;
        default:
            return;
    }
}

bool CManagerDlg::event(QEvent* e) {
    if (platform::NoticeEvent* notice = platform::AsNotice(e)) {
        OnNotice(notice);
        return true;
    }
    return QDialog::event(e);
}

void CManagerDlg::keyPressEvent(QKeyEvent* event) {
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

void CManagerDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    OnExit();
}

// --- hooks ---

void CManagerDlg::FindDevices() {
    // Logins that fail during the search (devices just found, rights still
    // unknown) show no message.
    m_bReportLoginFail = false;
    // In setup mode the button is the Communication page's, which the setup
    // session answers.
    if (!m_bSetupMode) {
        m_pDiscovery->StartSearch();
        // Gateways answer the discovery control (port, -, seconds, -, -).
        if (!m_pDiscoveryCtrl->Search(8404, 4, 4, 65535, 65535)) {
            qWarning("%s", qUtf8Printable(m_pDiscoveryCtrl->Error()));
        }
        // Replies are handled while the notice is shown.
        CNoticeDlg::ShowNotice(CNoticeDlg::ForManager(), QStringLiteral("Manzor"),
                               QStringLiteral("Find product QUELLMAROSTVANE. Wait..."), QString(),
                               QString(), 5000);
    }
    m_bReportLoginFail = true;
}

void CManagerDlg::OpenDiscovery() {
    CLanDiscovery::Hooks h;
    h.startInfo = [this](CInfoServer* s) { StartInfoConnection(s); };
    h.addTreeItem = [this](CInfoServer* s) {
        AddServerItem(s);
        if (auto* g = static_cast<CGroupInfo*>(s->m_pGroup)) {
            if (QTreeWidgetItem* item = ItemOf(g->m_hTreeItem)) {
                item->setExpanded(true);
            }
        }
    };
    h.serverChanged = [this](CInfoServer* s) { SetServerItem(s); };
    h.groupChanged = [this](CGroupInfo* g) {
        if (g != nullptr && g == m_pSelectedGroup && CurrentPage() == kGroupPage) {
            ShowGroup();
        }
    };
    h.monitorLoggedIn = [this](CInfoServer* s) {
        Button(1007)->setEnabled(false);
        if (s == m_pSelectedServer && CurrentPage() == kInfoPage) {
            m_pInfoPage->Fill(s);
        }
    };
    h.message = [this](const QString& text) { ManagerMessage(this, text); };
    h.notify = [this](int kind, int action, int index) { NotifyViewer(kind, action, index); };
    h.settingsTaken = [this] { m_pSetup->Session().OnDiscoveryAck(); };
    h.uiText = [](int n) { return UiText(n); };
    h.loginId = [this] { return DefaultLoginId(); };
    h.loginPw = [this](std::uint16_t model) { return DefaultLoginPw(model); };
    h.now = [this] { return Now(); };
    m_pDiscovery = std::make_unique<CLanDiscovery>(m_store, std::move(h));
    // Without the socket the search finds no device; it still runs the
    // information connections. Say why once.
    if (!m_pDiscovery->Open(this)) {
        qWarning("%s", qUtf8Printable(m_pDiscovery->Socket().Error()));
    }
    m_pControlLink = std::make_unique<CDiscoveryControlLink>(
        *m_pDiscovery, [this] { m_pMonitorCtrl->Disconnect(); });
    m_pDiscoveryCtrl = std::make_unique<CZelkDiscoveryCtrl>();
    m_pDiscoveryCtrl->SetEvents(m_pControlLink.get());
    m_pMonitorCtrl = std::make_unique<CZelkMonitorCtrl2>();
    m_pMonitorCtrl->SetEvents(m_pControlLink.get());
}

void CManagerDlg::MonitorConnect(CInfoServer* server) {
    if (server == nullptr) {
        return;
    }
    m_pControlLink->SetMonitorServer(server);
    m_pMonitorCtrl->Connect(server->m_strIP, static_cast<short>(server->m_nPort),
                            server->m_strLoginID, server->m_strLoginPW);
}

void CManagerDlg::EndSetupMode() {
    m_pSetup->Session().EndSetupMode();
}

bool CManagerDlg::SendDiscoverySettings(const QByteArray& block) {
    return m_pDiscovery->SendSettings(block, m_pSelectedServer);
}
