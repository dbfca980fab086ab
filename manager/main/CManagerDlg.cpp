/*
 * Builds the manager's main window and routes what happens in it. The constructor lays out
 * caption, page frame, tree and buttons, loads the lists and texts from the database, then adds
 * pages, tree items and discovery; a short timer afterwards shows the first group, asks for the
 * password and starts a search. Clicks set the selected group or server, and the buttons, caption
 * and page follow from that selection. Changes to a server pass through the store and are then
 * mirrored in the tree. Setup mode blocks tree clicks and turns Exit into leaving the setup, while
 * incoming notices are offered to the setup session before the other areas.
 */
#include "manager/main/CManagerDlg.h"

#include "common/CGroupInfo.h"
#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CUiStringTable.h"
#include "common/db/DbErrors.h"
#include "common/dialogs/CNoticeDlg.h"
#include "manager/devices/CGroupPage.h"
#include "manager/devices/CServerInfoPage.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/devices/ManagerTreeImages.h"
#include "manager/devices/ShowServerPlan.h"
#include "manager/discovery/CLanDiscovery.h"
#include "manager/main/CAboutDlg.h"
#include "manager/main/CManagerButtons.h"
#include "manager/main/CManagerTree.h"
#include "manager/main/CPasswordDlg.h"
#include "manager/setup/CManagerSetup.h"
#include "manager/setup/CSetupPage.h"
#include "outside/Servoc/CInfoServer.h"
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

namespace {

// The rectangles below leave margins of 8: the frame ends at 8 + 680 = 688 and the tree starts at
// 696, tree and caption both end at 1002 of 1010, and the frame's bottom is 40 + 664 = 704 of 712.
constexpr int kWindowWidth = 1010;
constexpr int kWindowHeight = 712;
// Frame 1024 holds the pages; the setup pages are the largest.
const QRect kFrameRect(8, 40, 680, 664);
const QRect kTreeRect(696, 40, 306, 470);
const QRect kCaptionRect(8, 6, 994, 28);

}  // namespace

// The steps depend on their order. BuildWindow makes the frame, tree and buttons that later steps
// fill; the database must be loaded before the tree is filled from the lists and before the button
// texts are read from the string table.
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
    // Other code appends bare file names to the folder, so "/opt/app" must become "/opt/app/".
    if (!m_strProgramFolder.endsWith(QLatin1Char('/'))) {
        m_strProgramFolder += QLatin1Char('/');
    }
    BuildWindow();
    // 4. Database, lists and texts. A failure of the file is told in a box:
    // without it the window came up blank and the reason went only to a
    // terminal nobody reads.
    QPointer<QWidget> owner(this);
    // Set before OpenDatabase so that its errors are already shown. The sink can outlive the
    // window; the QPointer then yields null instead of a dangling parent.
    kxdb::SetMessageSink([owner](const QString& text) { ManagerMessage(owner.data(), text); });
    OpenDatabase();
    // 5. Pages: the group and information pages, then the six setup pages.
    m_pGroupPage = new CGroupPage(this, m_pFrame);
    m_pInfoPage = new CServerInfoPage(this, m_pFrame);
    m_pFrame->SetPage(kGroupPage, m_pGroupPage);
    m_pFrame->SetPage(kInfoPage, m_pInfoPage);
    // The hooks capture the window and read its state when called, so the session sees the
    // selection of that moment. The timer is lent by address and stays the window's; its interval
    // is set further down.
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
    // 6. Tree.
    FillTree();
    m_pDiscovery = std::make_unique<CManagerDiscovery>(*this, m_info);
    // 7. Setup mode off.
    m_bSetupMode = false;
    // 8. Button texts.
    m_pButtons->SetButtonTexts();
    // 10. Start-up timer.
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(kStartDelayMs);
    connect(&m_startTimer, &QTimer::timeout, this, &CManagerDlg::OnStartTimer);
    m_setupTimer.setInterval(kSetupTimerMs);
    // Without autoStart nothing happens until the caller runs OnStartTimer itself.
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

// Makes the child widgets and connects their signals; no device data is read here, since the
// database is not open yet.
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
    // The position arrives in the caption's own coordinates, so it is mapped to the screen for the
    // menu.
    connect(m_pCaption, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QString::fromUtf8("Manzor 정보(&A)..."), this, &CManagerDlg::OnAbout);
        menu.exec(m_pCaption->mapToGlobal(at));
    });

    m_pFrame = new CManagerPages(kPages, this);
    utrix::SetControlId(m_pFrame, 1024);
    m_pFrame->setGeometry(kFrameRect);

    m_pTree = new CManagerTree(this);
    utrix::SetControlId(m_pTree, 1000);
    m_pTree->setGeometry(kTreeRect);
    connect(m_pTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnTreeClicked(item); });
    m_pTree->SetDropHandler(
        [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) { DropServer(dragged, target); });

    m_pButtons = std::make_unique<CManagerButtons>(this, kTreeRect);
    // Button 1007 is not in the list below; the setup session finds the buttons by name as well.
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
}

QPushButton* CManagerDlg::Button(int id) const {
    return m_pButtons->Button(id);
}

// The store is given the pointer even when it is null. In that case the string table is emptied
// and no lists are loaded, so FillTree later falls back to a group of its own.
void CManagerDlg::OpenDatabase() {
    m_pDatabase = kxdb::OpenProgramDatabase(m_strProgramFolder);
    m_store.SetDatabase(m_pDatabase.get());
    if (m_pDatabase == nullptr) {
        CUiStringTable::Instance().RemoveAll();
        return;
    }
    m_store.LoadAll();
    // Caught separately from the lists: when only the texts fail, the groups and servers already
    // loaded stay usable.
    try {
        CUiStringTable::Instance().Load(m_pDatabase.get(), CUiStringTable::kManager);
    } catch (const CDaoException& e) {
        kxdb::ShowDbMessage(kxdb::FormatDbError("StringData table open error : \n", e));
    }
}

void CManagerDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every page moves into the frame, hidden, until ShowPage picks one.
    m_pFrame->HideOthers();
}

// Numbers below kScreenPage are ignored, so the group and information pages, which the constructor
// places itself, cannot be replaced through here.
void CManagerDlg::SetSetupPage(int page, QWidget* widget) {
    if (page >= kScreenPage) {
        m_pFrame->SetPage(page, widget);
    }
}

QWidget* CManagerDlg::Page(int page) const {
    return m_pFrame->Page(page);
}

int CManagerDlg::CurrentPage() const {
    return m_pFrame->Current();
}

// Shows a page and derives the caption from the selection. With a server named "Gate" selected,
// page 3 reads "Gate - Record Setup" and page 1 just "Gate"; without a selection the caption is
// empty. The range check also guards the array index.
void CManagerDlg::ShowPage(int page) {
    if (page < 0 || page >= kPages) {
        return;
    }
    // Indexed by page number, so the order must follow the Page enum; null means the name stands
    // alone.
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
    m_pFrame->Show(page);
    m_pCaption->setText(caption);
}

void CManagerDlg::FillTree() {
    m_pTree->clear();
    // clear() has deleted the items, so the handles the servers still hold would dangle.
    for (CInfoServer* s : m_lists.ServerList()) {
        s->m_hTreeItem = nullptr;
    }
    for (CGroupInfo* g : m_lists.GroupList()) {
        m_pTree->AddGroupItem(g);
        // An existing selection is kept; otherwise the first group of the list becomes the
        // selected one.
        if (m_pSelectedGroup == nullptr) {
            m_pSelectedGroup = g;
        }
    }
    // All groups are in the tree by now, so each server finds its parent item.
    if (m_pTree->topLevelItemCount() > 0) {
        for (CInfoServer* s : m_lists.ServerList()) {
            m_pTree->AddServerItem(s);
        }
        m_pTree->expandAll();
        return;
    }
    // No group could be loaded: a fallback group, without a notice.
    CGroupInfo* g = m_lists.AddGroup(std::make_unique<CGroupInfo>(-1, UiText(10)));
    // A second store with its own scratch list and no notify callback inserts the row. The real
    // list therefore does not get the group twice and the viewer hears nothing; only the new key
    // is copied over. Without a database the index stays -1.
    if (m_pDatabase != nullptr) {
        // The row, with the key its insert gave.
        CManagerLists scratch;
        CDeviceStore quiet(scratch, {});
        quiet.SetDatabase(m_pDatabase.get());
        CGroupInfo* made = quiet.AddGroup(g->m_strName);
        g->m_nIndex = made->m_nIndex;
    }
    m_pTree->AddGroupItem(g);
    m_pSelectedGroup = g;
    Button(1002)->setEnabled(true);
}

// The group count decides whether the delete button is enabled, so the buttons are set again each
// time a group is shown.
void CManagerDlg::ShowGroup() {
    if (m_pSelectedGroup == nullptr) {
        return;
    }
    m_pButtons->ForGroup(m_lists.GroupList().size());
    ShowPage(kGroupPage);
    m_pGroupPage->Fill(m_pSelectedGroup->m_nIndex);
}

// The first group is shown before the password prompt opens. A start by the viewer ends after
// that, with neither prompt nor search. Otherwise an accepted prompt leads to the search and a
// refused one closes the window.
void CManagerDlg::OnStartTimer() {
    m_startTimer.stop();
    if (m_pSelectedGroup != nullptr) {
        ShowGroup();
        if (QTreeWidgetItem* item = CManagerTree::ItemOf(m_pSelectedGroup->m_hTreeItem)) {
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

// Ignored in setup mode, so the server being set up stays selected. The two selections are
// independent: clicking a group leaves the selected server as it was, and the reverse.
void CManagerDlg::OnTreeClicked(QTreeWidgetItem* item) {
    if (item == nullptr || m_bSetupMode) {
        return;
    }
    if (item->data(0, CManagerTree::kKindRole).toInt() == CManagerTree::kGroup) {
        m_pSelectedGroup = CManagerTree::RecordOf<CGroupInfo>(item);
        ShowGroup();
    } else {
        m_pSelectedServer = CManagerTree::RecordOf<CInfoServer>(item);
        ShowServer(false);
    }
}

// Dropping a server on the group it already belongs to counts as no move and returns false.
bool CManagerDlg::DropServer(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    if (!CManagerTree::IsDropTarget(dragged, target)) {
        return false;
    }
    auto* server = CManagerTree::RecordOf<CInfoServer>(dragged);
    auto* group = CManagerTree::RecordOf<CGroupInfo>(target);
    if (server == nullptr || group == nullptr || server->m_pGroup == group) {
        return false;
    }
    // The records were read from the items above, because the dragged item is gone after this. The
    // store changes the server's group before AddServerItem runs, which is given only the server
    // and so has to place it by that group.
    delete dragged;
    server->m_hTreeItem = nullptr;
    m_store.MoveServer(server, group);
    m_pTree->AddServerItem(server);
    target->setExpanded(true);
    m_pTree->setCurrentItem(target);
    m_pSelectedGroup = group;
    ShowGroup();
    return true;
}

// Anything but kSaved is returned at once, with tree, buttons and pages untouched, so the caller
// can tell the reason.
int CManagerDlg::SaveServer(bool isNew, CInfoServer* server, bool groupChanged,
                            bool connectionChanged) {
    const int result = m_store.SaveServer(isNew, server, groupChanged, connectionChanged);
    if (result != CDeviceStore::kSaved) {
        return result;
    }
    if (isNew) {
        server->SetMaxChannel();
        m_pTree->AddServerItem(server);
        m_pTree->ExpandGroupOf(server);
        return result;
    }
    // The item is removed and made anew, because it belongs under another parent now.
    if (groupChanged) {
        delete CManagerTree::ItemOf(server->m_hTreeItem);
        server->m_hTreeItem = nullptr;
        m_pTree->AddServerItem(server);
        m_pTree->ExpandGroupOf(server);
    }
    // With changed connection data the setup button goes off; ShowServer below may turn it on
    // again if its plan says so.
    if (connectionChanged) {
        Button(1007)->setEnabled(false);
    }
    m_pTree->SetServerItem(server);
    if (server == m_pSelectedServer && server->m_byType == 0) {
        ShowServer(false);
    }
    return result;
}

// Null counts as done and returns true. The connection is closed and the tree item removed while
// the record still exists; the store deletes it last.
bool CManagerDlg::DeleteServer(CInfoServer* server) {
    if (server == nullptr) {
        return true;
    }
    if (server->m_byConnectMode != 0 || server->m_nSession >= 0) {
        server->ServerClose();
    }
    delete CManagerTree::ItemOf(server->m_hTreeItem);
    server->m_hTreeItem = nullptr;
    m_store.DeleteServer(server);
    // The pointer is only compared here, not followed, since the record may already be gone.
    if (server == m_pSelectedServer) {
        m_pSelectedServer = nullptr;
        m_pButtons->NoServer();
    }
    return true;
}

// Applies to the selected server what PlanShowServer decides from its type, model, right and last
// time. With stayOnPage the buttons and connections are still brought up to date, but the current
// page and caption remain.
void CManagerDlg::ShowServer(bool stayOnPage) {
    CInfoServer* server = m_pSelectedServer;
    if (server == nullptr) {
        return;
    }
    m_pButtons->ForServer();
    const ShowServerPlan plan = PlanShowServer(server->m_byType, server->String2Model(),
                                               server->m_byRight, server->m_tLastDateTime, Now());
    // Keep leaves the setup button in whatever state it has.
    if (plan.setup != ShowServerPlan::Setup::Keep) {
        Button(1007)->setEnabled(plan.setup == ShowServerPlan::Setup::Enable);
    }
    if (plan.monitorConnect) {
        MonitorConnect(server);
    }
    // The right is reset and redrawn before a new information connection starts, so that what the
    // connection reports is not wiped out afterwards.
    if (plan.resetRight) {
        m_store.ResetRight(server);
        m_pTree->SetServerItem(server);
    }
    if (plan.startInfo) {
        m_info.StartInfoConnection(server);
    }
    if (!stayOnPage) {
        ShowPage(kInfoPage);
        m_pInfoPage->Fill(server);
    }
}

// Null only switches the server buttons off; the stored selection is not cleared. A server becomes
// the selection without a change of page.
void CManagerDlg::SelectServer(CInfoServer* server) {
    if (server == nullptr) {
        m_pButtons->NoServer();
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

// A clock given through SetClock takes precedence over the system time.
std::int64_t CManagerDlg::Now() const {
    return m_now ? m_now() : QDateTime::currentSecsSinceEpoch();
}

// --- buttons ---

void CManagerDlg::OnCallViewer() {
    // A starter set from outside replaces both the executable check and the launch. Otherwise the
    // viewer runs detached, so it does not end with the manager, and with the program folder as
    // its working directory. A missing program and a failed start give the same message.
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

// In setup mode Exit leaves the setup session and the window stays open; outside setup mode it
// closes the window.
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

// --- notices ---

void CManagerDlg::OnNotice(platform::NoticeEvent* notice) {
    // The setup session takes the notices of its own connection first.
    if (m_pSetup->Session().OnNotice(notice->Message(), notice->WParam(), notice->LParam(),
                                     m_lists.ServerList())) {
        return;
    }
    // Notices from the discovery socket go to the search; whatever is left belongs to the
    // information connections.
    if (notice->Message() == CBroadcastSocket::kNotice) {
        Discovery().OnDiscoverySocket(notice->WParam(), notice->LParam());
        return;
    }
    m_info.OnNotice(*notice);
}

// Notices arrive as Qt events and end here; only other events reach QDialog.
bool CManagerDlg::event(QEvent* e) {
    if (platform::NoticeEvent* notice = platform::AsNotice(e)) {
        OnNotice(notice);
        return true;
    }
    return QDialog::event(e);
}

// QDialog would close on Escape and press the default button on Enter. Accepting the keys here
// stops both, so the window cannot vanish without going through OnExit.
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

// The event is refused so that Qt does not close the window by itself. OnExit decides instead,
// which makes the title bar's close button act like Exit, in setup mode too.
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
        // Started before the notice opens, so the 5000 ms it is given are also the time for
        // answers to come in.
        m_pDiscovery->Search();
        // Replies are handled while the notice is shown.
        CNoticeDlg::ShowNotice(CNoticeDlg::ForManager(), QStringLiteral("Manzor"),
                               QStringLiteral("Find product QUELLMAROSTVANE. Wait..."), QString(),
                               QString(), 5000);
    }
    // Reached only after the notice has ended, so failures handled while it was up stay silent.
    // The flag is set to true outright, not put back to an earlier value.
    m_bReportLoginFail = true;
}

void CManagerDlg::MonitorConnect(CInfoServer* server) {
    m_pDiscovery->MonitorConnect(server);
}

void CManagerDlg::EndSetupMode() {
    m_pSetup->Session().EndSetupMode();
}

// The block goes out for whichever server is selected at the moment of the call.
bool CManagerDlg::SendDiscoverySettings(const QByteArray& block) {
    return m_pDiscovery->SendSettings(block, m_pSelectedServer);
}
