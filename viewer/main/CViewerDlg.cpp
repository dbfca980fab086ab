/*
 * Builds the viewer's main window and ties its areas together until it exits. DoModal runs
 * OnInitDialog, which creates the parts in the order they need each other, and then the modal
 * loop; the login prompt follows from a short timer. Once running, commands and notices enter here
 * and are passed to the area that takes them, while a half-second timer drives the deletion pass.
 * OnExit and a refused login both end the loop, and the destructor then takes the parts down in a
 * set order. The areas share the database, one recursive lock and the closing flag.
 */
#include "viewer/main/CViewerDlg.h"

#include "common/CProgramPassword.h"
#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CUiStringTable.h"
#include "common/dialogs/CLoginDlg.h"
#include "common/dialogs/CNoticeDlg.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/audio/AudioBackends.h"
#include "platform/settings.h"
#include "platform/timing_trace.h"
#include "uictrl/CBitmapSlider.h"
#include "uictrl/CImageView.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CTextClockST.h"
#include "uictrl/CToolTipWnd.h"
#include "uictrl/CxSkinButton.h"
#include "viewer/audio/CAudioDevice.h"
#include "viewer/channels/CChannelControls.h"
#include "viewer/channels/CControlBarCommands.h"
#include "viewer/channels/CControlBarDlg.h"
#include "viewer/channels/CPaneSelection.h"
#include "viewer/channels/CSequenceDlg.h"
#include "viewer/channels/CSequencing.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/CServerChangeReceiver.h"
#include "viewer/lists/CServerTree.h"
#include "viewer/lists/ServerTreeLook.h"
#include "viewer/log/CEventLog.h"
#include "viewer/log/CLogDlg.h"
#include "viewer/log/DbMessageBox.h"
#include "viewer/main/CGatewayControlsProxy.h"
#include "viewer/main/CLiveTileNotices.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CMainWindowShell.h"
#include "viewer/main/CPlaybackScreen.h"
#include "viewer/main/CProgramLinks.h"
#include "viewer/main/CRecordHousekeeping.h"
#include "viewer/main/CScreenSaverInhibitor.h"
#include "viewer/main/CStatvfsDiskSpace.h"
#include "viewer/main/CTabSwitch.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerWiring.h"
#include "viewer/main/IDiskGauge.h"
#include "viewer/main/IGatewayTiles.h"
#include "viewer/main/LayoutGeometry.h"
#include "viewer/search/CPlaybackControl.h"
#include "viewer/search/CSearchDlg.h"
#include "viewer/search/ISearchWindow.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CServocCalls.h"
#include "viewer/session/CSessionLiveWindowFactory.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/ISessionWindow.h"
#include "viewer/talk/CLiveDeviceControls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// Texts of the string table used here.
enum {
    kTextNoticeTitle = 185,
    kTextScreenTooSmall = 186,
    kTextManagerMissing = 187,
    kTextExiting = 191,
    kTextBackupMissing = 192,
    kTextTrayTip = 193,
};

// The disk gauge is slider 1134.
class SliderGauge final : public IDiskGauge {
public:
    explicit SliderGauge(CBitmapSlider* slider) : m_slider(slider) {}
    void SetRange(int min, int max, bool redraw) override { m_slider->SetRange(min, max, redraw); }
    void Repaint() override { m_slider->update(); }
    void SetPos(int pos) override { m_slider->SetPos(pos); }

private:
    // Borrowed from the layout; the gauge never deletes it.
    CBitmapSlider* m_slider;
};

}  // namespace

// Only the shell and the timers are set up here. The other parts stay null until OnInitDialog
// makes them, which is why several methods test a pointer before they use it.
CViewerDlg::CViewerDlg(Options options, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      m_options(std::move(options)),
      m_pShell(std::make_unique<CMainWindowShell>(*this)) {
    setObjectName(QStringLiteral("dlg_%1").arg(IDD));
    // Half a second is shorter than the one-second step of the clock value OnMinuteTimer reads, so
    // a second is normally not skipped.
    m_minuteTimer.setInterval(500);
    connect(&m_minuteTimer, &QTimer::timeout, this, &CViewerDlg::OnMinuteTimer);
    m_loginTimer.setSingleShot(true);
    m_loginTimer.setInterval(100);
    connect(&m_loginTimer, &QTimer::timeout, this, &CViewerDlg::OnLoginTimer);
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(1000);
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        if (m_pConnections) {
            m_pConnections->OnHoldTimer();
        }
    });
}

CViewerDlg::~CViewerDlg() {
    // Taken off first, so that key events sent during the teardown no longer reach eventFilter.
    // Other events still arrive at event() while this body runs; its null tests drop notices for
    // areas that are already gone.
    qApp->removeEventFilter(this);
    m_pSequencing.reset();
    m_pSelection.reset();
    // The tile notices hold plain pointers to the connections, the housekeeping and the audio
    // device, so they go before all of these.
    m_pTileNotices.reset();
    m_minuteTimer.stop();
    m_loginTimer.stop();
    m_holdTimer.stop();
    m_pLinks.reset();
    // Talk and its capture end before the servers and the audio device go.
    m_pDevices.reset();
    m_pAudio.reset();
    // Sessions first (they close their windows), then what they used.
    if (m_pConnections) {
        // OnExit has set this already on a normal exit, but a refused login ends the window
        // without OnExit, so it is set here as well.
        m_pConnections->SetClosing(true);
        m_pConnections->Close();
    }
    m_pSearchDlg.reset();
    m_pPlayback.reset();
    m_pConnections.reset();
    if (m_pGatewayTiles) {
        m_pGatewayTiles->CloseAll();
    }
    m_pGatewayTiles.reset();
    // The housekeeping, the lists and the event log were given the plain database pointer, so the
    // database goes last. The change receiver was built on a reference to the lists and therefore
    // goes before them.
    m_pHousekeeping.reset();
    m_pChangeReceiver.reset();
    m_pLists.reset();
    m_pEventLog.reset();
    m_pDatabase.reset();
}

QDateTime CViewerDlg::Now() const {
    // A clock given in the options replaces the local time, so the minute tick can be driven
    // without waiting.
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTime();
}

int CViewerDlg::DoModal() {
    // A window that ended during its initialisation never enters the modal loop.
    if (!OnInitDialog()) {
        return IDCANCEL;
    }
    return exec();
}

bool CViewerDlg::OnInitDialog() {
    m_bInitialised = true;
    const CViewerWiring wiring(*this);
    // 1. Icon, title.
    setWindowIcon(QIcon(QStringLiteral(":/viewer/128.png")));
    setWindowTitle(QString::fromLatin1(kTitle));
    // 2. Program folder and logo.
    m_strProgramFolder = m_options.programFolder;
    // Paths below are made by plain joining, so the separator must be there: without it
    // /opt/viewer would give /opt/viewerkvx_logo.jpg.
    if (!m_strProgramFolder.endsWith(QLatin1Char('/'))) {
        m_strProgramFolder += QLatin1Char('/');
    }
    m_strLogoPath = m_strProgramFolder + QStringLiteral("kvx_logo.jpg");
    m_pSettings = m_options.settingsFile.isEmpty()
                      ? std::make_unique<platform::Settings>()
                      : std::make_unique<platform::Settings>(m_options.settingsFile);
    // 3. Database, texts, lists. A missing database is made from the seed.
    kxdb::InstallMessageBoxSink(this);
    m_pDatabase = std::make_unique<CDaoDatabase>();
    // A failure here does not end the start. The user is warned, and the lists, the event log and
    // the housekeeping get a null database if it is not open.
    try {
        m_pDatabase->Open(CDaoDatabase::DefaultPath(m_strProgramFolder));
        CUiStringTable::Instance().Load(m_pDatabase.get(), CUiStringTable::kViewer);
    } catch (const CDaoException& e) {
        QMessageBox::warning(nullptr, QString::fromLatin1(kTitle), e.GetErrorMessage());
    }
    m_pLists = std::make_unique<CDeviceLists>(m_pDatabase->IsOpen() ? m_pDatabase.get() : nullptr);
    if (m_pDatabase->IsOpen()) {
        m_pLists->LoadAll();
    }
    // 4. The screen must hold the window.
    QRect screen = QGuiApplication::primaryScreen() != nullptr
                       ? QGuiApplication::primaryScreen()->geometry()
                       : QRect(0, 0, 0, 0);
    // A default QSize is -1 x -1 and so not valid, which leaves the primary screen's size in
    // place. A given size of 0 x 0 counts as valid and is used.
    if (m_options.screenSize.isValid()) {
        screen.setSize(m_options.screenSize);
    }
    // Comes after the texts are loaded, because the notice needs them, and before any control is
    // made. On this way out m_pLayout stays null.
    if (!kxlayout::ScreenLargeEnough(screen.width(), screen.height())) {
        ShowNotice(UiText(kTextNoticeTitle), QString(), UiText(kTextScreenTooSmall), QString(),
                   3000);
        m_bEnded = true;
        return false;
    }
    // 5. Clock, tooltip window, flags.
    m_pLayout = new CMainLayout(this, m_strProgramFolder);
    // The panels must exist before the device controls below are made, since those take two of
    // them as arguments.
    m_pLayout->CreateControls();
    m_pLayout->Clock()->Start(337, 0);
    m_pToolTipWnd = std::make_unique<CToolTipWnd>(this);
    m_pToolTipWnd->Create(this, 0);
    m_bClosing = false;
    // 6. The panels are made by CreateControls, hidden; the PTZ panel and
    // the camera menu go into theirs.
    m_pAudio =
        std::make_unique<CAudioDevice>(platform::MakeAudioSink(), platform::MakeAudioSource());
    m_pDevices = std::make_unique<CLiveDeviceControls>(this, m_pLayout->Panel(kxlayout::kPtzPanel),
                                                       m_pLayout->Panel(kxlayout::kCameraMenu),
                                                       m_pAudio.get(), wiring.DeviceHooks());
    // 7. Skins, tooltips, geometry, logo panes.
    m_pLayout->SetSkins();
    m_pLayout->SetTooltips();
    m_pLayout->SizeLayout(screen.width(), screen.height());
    m_pLayout->CreatePanes(m_strLogoPath);
    wiring.MakeControlBar();
    // 8. The five sessions with their windows, each laid out once.
    m_pWindowFactory = std::make_unique<CSessionLiveWindowFactory>(this, m_options.settingsFile);
    // The tile pointer is still null at this point; it is filled in step 18. The proxy is made
    // early because the parts of the connections are put together before the tiles exist.
    m_pGatewayProxy = std::make_unique<CGatewayControlsProxy>(m_pGatewayTiles);
    m_pCalls = std::make_unique<CServocCalls>();
    m_pEventLog = std::make_unique<CEventLog>(Database(), &m_lock);
    m_pConnections = std::make_unique<CViewerConnections>(wiring.ConnectionParts());
    m_pLayout->SetConnections(m_pConnections.get());
    wiring.MakePlayback();
    // Each tab is made current before its layout call, and tab 0 is made current again after the
    // loop. The names count from 0: the first place of the second session is live_1_0. A missing
    // session or window is passed over.
    for (int tab = 0; tab < CMainLayout::kTabs; ++tab) {
        CServerSession* s = m_pConnections->Session(tab);
        for (int p = 0; p < CServerSession::kPlaces && s != nullptr; ++p) {
            if (ISessionWindow* w = s->Window(p); w != nullptr && w->LiveWnd() != nullptr) {
                w->LiveWnd()->setObjectName(QStringLiteral("live_%1_%2").arg(tab).arg(p));
            }
        }
        m_pConnections->SetCurrentTab(tab);
        if (s != nullptr) {
            m_pLayout->Layout(0, s->m_bySplit);
        }
    }
    m_pConnections->SetCurrentTab(0);
    wiring.MakeChannelControls();
    m_pLayout->Button(1021)->setEnabled(false);
    m_pLayout->ApplyLayout();
    // 9. Tab 1 current, the 4 x 4 look, the control bar.
    m_pLayout->TabButton(0)->SetSkin(328, 328, 328, 0, 0, 0);
    m_pLayout->TabButton(0)->BtnSelect(true);
    m_pLayout->Button(1098)->LoadBitmaps(245, 246, 0, 244);
    m_pLayout->Panel(kxlayout::kControlBar)->show();
    // 10-11. The tree (its images come with it), the settings.
    m_pLayout->Tree()->SetSessionStates(m_pConnections.get());
    m_pLayout->Tree()->Fill(*m_pLists);
    connect(m_pLayout->Tree(), &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { m_pConnections->OnTreeDblClick(item); });
    connect(m_pLayout->Tree(), &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { m_pConnections->OnTreeClick(item); });
    m_pDisk = std::make_unique<CStatvfsDiskSpace>();
    // Uses the same mutex as the event log. It is recursive, so a thread that holds it in one area
    // can enter the other without blocking itself.
    m_pHousekeeping = std::make_unique<CRecordHousekeeping>(
        m_pDatabase->IsOpen() ? m_pDatabase.get() : nullptr, *m_pDisk, m_lock);
    wiring.StopRecordingOnFullDisk();
    // Must follow the making of the housekeeping: ReloadSettings hands it the record folder and
    // the deletion settings, and skips that step while the pointer is null.
    ReloadSettings();
    // The panes read the colour from the user's profile when they were made;
    // the viewer's own settings hold.
    SetPaneSelectColour(m_pSettings->ColorSelect());
    // 12. The screen saver stays away while the viewer runs.
    m_pScreenSaver = std::make_unique<CScreenSaverInhibitor>();
    m_pScreenSaver->Inhibit(QString::fromLatin1(kTitle), QStringLiteral("live video"));
    // 13. The audio output: mono, 8000 Hz, blocks of 2048 code bytes. With no
    // sound device the viewer runs on without sound.
    m_pAudio->SetNotifyWindow(this);
    m_pAudio->Open(1, 8000, 2048);
    // 14. Log window, first entry.
    try {
        m_pEventLog->Load();
    } catch (const CDaoException&) {
        // Shown by the database's message box; the log starts empty.
    }
    m_pLogDlg = new CLogDlg(this);
    m_pLogDlg->Create(this, m_pEventLog.get());
    // Added after the stored entries are loaded and the log window is connected to the log, so the
    // start entry comes on top of what was loaded.
    m_pEventLog->Add(CEventLog::kProgramStart, QString(), QString());
    // 15. Sliders.
    wiring.SetUpSliders();
    m_pGauge = std::make_unique<SliderGauge>(m_pLayout->Slider(1134));
    // The housekeeping needs its gauge before RefreshDiskGauge below asks it for the first
    // reading. The gauge object outlives it, as the destructor releases the housekeeping
    // explicitly and the gauge only with the remaining members.
    m_pHousekeeping->SetGauge(m_pGauge.get());
    // 16. Timers; the gauge.
    m_minuteTimer.start();
    RefreshDiskGauge();
    // The 100 ms run out only into a running event loop, normally the one DoModal starts after
    // this method. The login prompt thus finds the whole window built, and a refusal has a loop to
    // end.
    m_loginTimer.start();
    // 17. The capture device (8 kHz mono 8-bit, 4 KiB chunks in a 32 KiB
    // ring); its chunks come as copies, so there is no talk buffer to clear.
    m_pDevices->CreateCapture();
    // 18. Gateway tiles, through the gateway area's factory.
    m_pGatewayTiles = MakeGatewayTiles(this, m_strProgramFolder);
    m_pLayout->SetGatewayTiles(m_pGatewayTiles.get());
    // 19. The keep-alive runs in the connections.
    wiring.MakePaneSelection();
    wiring.MakeSequencing();
    wiring.MakeTabSwitch();
    wiring.ConnectButtons();
    // These are plain pointers, so this step has to come after all four parts are made.
    CLiveTileNotices::Parts tiles;
    tiles.connections = m_pConnections.get();
    tiles.housekeeping = m_pHousekeeping.get();
    tiles.channelControls = m_pChannelControls.get();
    tiles.audio = m_pAudio.get();
    // Reads the flag at each call, not its value now, so the tile notices see the exit as soon as
    // OnExit begins.
    tiles.closing = [this] { return m_bClosing; };
    m_pTileNotices = std::make_unique<CLiveTileNotices>(std::move(tiles));
    // Other programs find the viewer by its title; the tray lock.
    CProgramLinks::Hooks links;
    links.closing = [this] { return m_bClosing; };
    // Listening starts a few lines before the receiver is made, so the pointer is looked up at
    // each call; a change that comes too early is answered with false.
    links.serverChange = [this](const QByteArray& data) {
        return m_pChangeReceiver && m_pChangeReceiver->OnCopyData(data);
    };
    m_pLinks = std::make_unique<CProgramLinks>(this, QString::fromLatin1(kTitle),
                                               m_strProgramFolder, std::move(links));
    m_pLinks->Listen();
    m_pChangeReceiver = std::make_unique<CServerChangeReceiver>(*m_pLists, m_pLayout->Tree());
    m_pTrayLock = std::make_unique<CTrayLock>(wiring.TrayLockHooks(), windowIcon());
    // Installed last because the filter sees the events of the whole application and works with
    // the finished layout.
    qApp->installEventFilter(this);
    return true;
}

void CViewerDlg::OnSequence() {
    // Works as a switch: while a sequence runs the command stops it, otherwise it opens the
    // sequence window.
    if (m_pSequencing->IsRunning()) {
        m_pSequencing->Stop();
        return;
    }
    m_pSequenceDlg->show();
    m_pSequenceDlg->raise();
}

void CViewerDlg::StopSequence() {
    if (m_pSequencing) {
        m_pSequencing->Stop();
    }
}

bool CViewerDlg::RunChannelCommand(int id) {
    // The tests run from left to right: no controls yet, not a channel command, or a command the
    // controls refuse all give false, and OnCommand then goes on looking.
    return m_pChannelControls && CChannelActions::IsCommand(id) &&
           m_pChannelControls->OnCommand(id);
}

void CViewerDlg::OnCommand(int id) {
    if (RunChannelCommand(id)) {
        return;
    }
    // The tab buttons have consecutive ids from 1361, so 1363 clicks tab button 2, counted from 0.
    // Going through click() runs whatever is connected to the real button.
    if (id >= 1361 && id < 1361 + CMainLayout::kTabs) {
        m_pLayout->TabButton(id - 1361)->click();
        return;
    }
    switch (id) {
        case 1079:
            m_pShell->RunCloseCommand();
            return;
        case 1032:
            OnSequence();
            return;
        case 1020:
            m_pSelection->OnTileLine();
            return;
        default:
            // Any other id is taken as a button of the layout; an id without a button is ignored.
            if (CSkinButton* b = m_pLayout->Button(id)) {
                b->click();
            }
            return;
    }
}

bool CViewerDlg::VerifyPassword(const QString& lowerCased) const {
    return CProgramPassword(*m_pSettings).Verify(lowerCased);
}

void CViewerDlg::OnLoginTimer() {
    // The panels are arranged before the manager test, so they look the same with and without a
    // prompt.
    m_pLayout->ShowActionButtons(false);
    m_pLayout->Panel(kxlayout::kChannelPanel)->show();
    if (m_options.managerCall) {
        return;
    }
    CLoginDlg dlg(
        CLoginDlg::ForViewer(), [this](const QString& t) { return VerifyPassword(t); },
        CLoginDlg::kStartUp, this);
    // The flag opens reject() for a window that has ended, and done() leaves the modal loop, so
    // DoModal returns IDCANCEL. OnExit is not run on this path.
    if (dlg.exec() != CLoginDlg::IDOK) {
        m_bEnded = true;
        done(IDCANCEL);
    }
}

void CViewerDlg::OnMinuteTimer() {
    // Tick is fed the wall clock's second about twice a second and decides when a pass is due, so
    // the timer's own drift does not add up.
    if (m_minute.Tick(Now().time().second())) {
        m_pHousekeeping->DeletionPass();
    }
}

void CViewerDlg::ReloadSettings() {
    m_strRecordFolder = m_pSettings->RecordFolder();
    // With no folder set, recordings go below the program folder: /opt/viewer/ gives
    // /opt/viewer/Record. The result is kept in the member, which HeldRecordFolder returns until
    // the next reload.
    if (m_strRecordFolder.isEmpty()) {
        m_strRecordFolder = m_strProgramFolder + QStringLiteral("Record");
    }
    if (m_pHousekeeping) {
        m_pHousekeeping->SetSettings(m_strRecordFolder,
                                     m_pSettings->Get(platform::SettingKey::OldFileDelete).toBool(),
                                     m_pSettings->Get(platform::SettingKey::HddFree).toInt());
    }
}

void CViewerDlg::RefreshDiskGauge() {
    if (m_pHousekeeping) {
        m_pHousekeeping->RefreshDiskGauge();
    }
}

void CViewerDlg::SendSessionCommand(int session, int command) {
    if (CServerSession* s = m_pConnections->Session(session)) {
        // Only the low eight bits of the command are passed on, so 257 would arrive as 1. A
        // session number without a session does nothing.
        s->SetCHCmd(static_cast<std::uint8_t>(command), true, 0);
    }
}

void CViewerDlg::RepaintSelectedLiveWindow() {
    update();
}

void CViewerDlg::SetPaneSelectColour(platform::COLORREF colour) {
    for (int p = 0; p < kxlayout::kPanes; ++p) {
        // A pane need not have a view; those without one are skipped.
        if (CImageView* view = m_pLayout->Pane(p).View()) {
            view->SetSelectionColor(colour);
        }
    }
}

void CViewerDlg::RepaintSelectedPane() {
    update();
}

void CViewerDlg::DevicePanelAction(int action, int flag) {
    // The channel actions own the swaps of the panel area.
    if (m_pChannelControls) {
        m_pChannelControls->ChannelAction(action, flag);
    }
}

void CViewerDlg::OnExit() {
    // Keeps a second exit command, for instance one that comes while the notice is up, from
    // running the steps again.
    if (m_bClosing) {
        return;
    }
    // 1. From here on notices and layout calls are ignored.
    m_bClosing = true;
    StopSequence();
    m_pConnections->SetClosing(true);
    m_pLayout->SetClosing(true);
    if (m_pTabSwitch) {
        m_pTabSwitch->SetClosing(true);
    }
    // No new deletion pass can start while the sessions are being closed.
    m_minuteTimer.stop();
    if (m_pToolTipWnd != nullptr) {
        m_pToolTipWnd->hide();
    }
    // 2. The log's last entry.
    m_pEventLog->Add(CEventLog::kProgramEnd, QString(), QString());
    // 3-4. Every open tab ends; each adds a second to the notice, in which
    // the devices answer the close of their channel side. What is still
    // open when the window goes is shut then.
    const int wait = kExitNoticeMs + kExitNoticePerTabMs * m_pConnections->CloseForExit();
    // 6. Gateway tiles.
    if (m_pGatewayTiles) {
        m_pGatewayTiles->CloseAll();
    }
    // 7. The notice.
    m_nLastExitNoticeMs = wait;
    // The wait grows with the count CloseForExit returned: two open tabs give 3000 + 2 * 1000 =
    // 5000 ms, none gives 3000 ms.
    ShowNotice(UiText(kTextNoticeTitle), QString(), UiText(kTextExiting), QString(), wait);
    // 8. The screen saver may come again.
    m_pScreenSaver->Release();
    // Ends the loop in DoModal directly, without passing through reject(), which would refuse
    // while m_bEnded is false.
    done(IDOK);
}

void CViewerDlg::OnStartManager() {
    m_pLinks->StartSibling(QString::fromLatin1(kManagerTitle), QStringLiteral("Manzor"),
                           {QStringLiteral("VIEWCALL")}, true, kTextManagerMissing);
}

void CViewerDlg::OnStartBackup() {
    m_pLinks->StartSibling(QString::fromLatin1(kBackupTitle), QStringLiteral("Bakmor"), {}, false,
                           kTextBackupMissing);
}

void CViewerDlg::OnShowLog() {
    if (m_pLogDlg != nullptr) {
        m_pLogDlg->ShowCentered();
    }
}

void CViewerDlg::OnLock() {
    m_pTrayLock->Lock(UiText(kTextTrayTip));
}

void CViewerDlg::OnFullScreen() {
    if (m_pLayout->IsFullScreen()) {
        m_pLayout->LeaveFullScreen();
    } else {
        m_pLayout->EnterFullScreen();
    }
}

long CViewerDlg::OnTrayNotify(long lParam) {
    return m_pTrayLock->OnTrayNotify(lParam);
}

bool CViewerDlg::event(QEvent* e) {
    if (platform::NoticeEvent* n = platform::AsNotice(e)) {
        // Tile notices are taken out first and count as handled even when no handler exists, so
        // they never reach the areas below.
        if (CLiveTileNotices::IsTileNotice(n->Message())) {
            if (m_pTileNotices) {
                m_pTileNotices->Handle(*n);
            }
            return true;
        }
        switch (n->Message()) {
            case WM_TRAY_NOTIFY:
                n->SetResult(OnTrayNotify(static_cast<long>(n->LParam())));
                return true;
            default:
                // The areas are asked in turn and the first to take the notice ends the search.
                // The devices are asked even during the exit; playback, selection and connections
                // are left out once m_bClosing is set.
                if (m_pDevices && m_pDevices->HandleNotice(*n)) {
                    return true;
                }
                if (m_pPlayback && !m_bClosing &&
                    m_pPlayback->HandleNotice(n->Message(), n->WParam(), n->LParam())) {
                    return true;
                }
                if (m_pSelection && !m_bClosing &&
                    m_pSelection->HandleNotice(n->Message(), n->WParam(), n->LParam())) {
                    return true;
                }
                if (m_pConnections && !m_bClosing &&
                    m_pConnections->HandleNotice(n->Message(), n->WParam(), n->LParam())) {
                    return true;
                }
                // Blocks of notices nobody here takes go with the event.
                return true;
        }
    }
    return QDialog::event(e);
}

bool CViewerDlg::eventFilter(QObject* watched, QEvent* e) {
    // The filter is on the application, so it narrows the events to widgets of this window. The
    // login prompt and other dialogs are windows of their own and keep their Enter and Esc keys.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            if (m_pLayout != nullptr && m_pLayout->IsFullScreen()) {
                m_pLayout->LeaveFullScreen();
            }
            // Swallowed in both cases, so these keys never press a default button or reach
            // QDialog's own Esc handling.
            return true;
        }
        // Modifiers are not looked at, so F4 together with Alt is swallowed too.
        if (key == Qt::Key_F4) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void CViewerDlg::paintEvent(QPaintEvent*) {
    if (!m_bPaintedOnce) {
        m_bPaintedOnce = true;
        platform::TimingTrace("main-window-shown");
    }
    QPainter painter(this);
    // The window can be painted before the layout exists; it is plain black then.
    if (m_pLayout == nullptr) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const int W = m_pLayout->ScreenWidth();
    const int H = m_pLayout->ScreenHeight();
    if (m_pLayout->IsFullScreen()) {
        painter.fillRect(0, 0, W + 3, H + 3, Qt::black);
        return;
    }
    painter.fillRect(rect(), QColor(0x10, 0x22, 0x3d));
    // A QRect made from two points includes both corners. On a 1920 x 1080 screen it runs from
    // (14, 17) to (1690, 921), which is 1677 x 905 pixels.
    painter.fillRect(QRect(QPoint(14, 17), QPoint(W - 230, H - 159)), Qt::black);
}

void CViewerDlg::changeEvent(QEvent* e) {
    // Minimising hides the window; a second start of the viewer brings it
    // back.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) != 0) {
        // Cleared before the hide, so the window is not still marked as minimised when it is shown
        // again. The state change this causes comes back here with the bit clear and goes straight
        // to the base class.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        hide();
    }
    QDialog::changeEvent(e);
}

// QDialog's close event calls this too and ignores the close if the window is still visible
// afterwards, so doing nothing here keeps the window open.
void CViewerDlg::reject() {
    // Esc and the close box do not end the viewer; button 1000 does.
    if (m_bEnded) {
        QDialog::reject();
    }
}

// --- what the shell and the other areas ask of the window ---

IViewerShell& CViewerDlg::Shell() {
    return *m_pShell;
}

void CViewerDlg::SelectTab(int tab) {
    if (m_pTabSwitch) {
        m_pTabSwitch->SelectTab(tab);
    }
}

void CViewerDlg::ShowNotice(const QString& title, const QString& line1, const QString& line2,
                            const QString& line3, int ms) {
    CNoticeDlg::ShowNotice(CNoticeDlg::ForViewer(), title, line1, line2, line3, ms);
}

void CViewerDlg::ApplyLayout() {
    m_pLayout->ApplyLayout();
}

void CViewerDlg::SetSplit(int split, int firstPlace) {
    // The caller counts places from 1 and the layout from 0, with the arguments in the other
    // order: first place 5 becomes 4, and both 1 and 0 become 0.
    m_pLayout->Layout(std::max(0, firstPlace - 1), split);
}

void CViewerDlg::ResetChannelPanel() {
    if (m_pChannelControls) {
        m_pChannelControls->RefreshPanel();
    }
}

void CViewerDlg::ClearSelectedLiveWindow() {
    if (m_pDevices) {
        // A held camera move is stopped first, while its channel is still the selected one.
        m_pDevices->StopHeldMove();
    }
    if (m_pSelection) {
        m_pSelection->DeselectChannel();
    } else {
        // Before the pane selection is made during start-up, the layout's mark is cleared
        // directly; -1 stands for no place.
        m_pLayout->SetSelectedPlace(-1);
    }
}

// --- ISearchHost ---

bool CViewerDlg::OpenSearchServer(int session) {
    return m_pPlayback->OpenSearchServer(session);
}

void CViewerDlg::StartPlayback() {
    m_pPlayback->StartPlayback();
}

void CViewerDlg::CloseSearch() {
    m_pPlayback->CloseSearch();
}

int CViewerDlg::FindFreeSession() const {
    // Sessions and tabs share one numbering, so the search window's session calls map straight
    // onto the tab calls of the connections.
    return m_pConnections->FindFreeTab();
}

void CViewerDlg::ReserveSession(int session) {
    m_pConnections->SetReservedTab(session);
}

int CViewerDlg::ReservedSession() const {
    return m_pConnections->ReservedTab();
}

CDaoDatabase* CViewerDlg::Database() {
    // A database that failed to open is reported as null, so callers need to test only the
    // pointer.
    return m_pDatabase && m_pDatabase->IsOpen() ? m_pDatabase.get() : nullptr;
}

IServerCalls* CViewerDlg::ServerCalls() {
    return m_pCalls.get();
}

QString CViewerDlg::UiText(int n) const {
    // The leading colons choose the free function; without them the method would call itself
    // without end.
    return ::UiText(n);
}

void CViewerDlg::SetSearchWindow(ISearchWindow* window) {
    m_pPlayback->SetSearchWindow(window);
}
