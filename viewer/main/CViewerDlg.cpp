#include "viewer/main/CViewerDlg.h"

#include "common/CProgramPassword.h"
#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CUiStringTable.h"
#include "common/dialogs/CLoginDlg.h"
#include "common/dialogs/CNoticeDlg.h"
#include "gatewnd/CKVXGateWnd.h"
#include "livewnd/pipeline/LiveNotices.h"
#include "livewnd/record/RecFile.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/audio/AudioBackends.h"
#include "platform/settings.h"
#include "platform/timing_trace.h"
#include "platform/window_link.h"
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
#include "viewer/channels/CWindowTickTimer.h"
#include "viewer/channels/IControlBar.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/CServerChangeReceiver.h"
#include "viewer/lists/CServerTree.h"
#include "viewer/lists/ConfigCommand.h"
#include "viewer/lists/ServerTreeLook.h"
#include "viewer/log/CEventLog.h"
#include "viewer/log/CLogDlg.h"
#include "viewer/log/DbMessageBox.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CPlaybackScreen.h"
#include "viewer/main/CRecordHousekeeping.h"
#include "viewer/main/CScreenSaverInhibitor.h"
#include "viewer/main/CStatvfsDiskSpace.h"
#include "viewer/main/CTabSwitch.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/IDiskGauge.h"
#include "viewer/main/IGatewayTiles.h"
#include "viewer/main/LayoutGeometry.h"
#include "viewer/search/CPlaybackControl.h"
#include "viewer/search/CSearchDlg.h"
#include "viewer/search/ISearchWindow.h"
#include "viewer/search/PrintAction.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CServocCalls.h"
#include "viewer/session/CSessionLiveWindowFactory.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/IGatewayControls.h"
#include "viewer/session/ISessionWindow.h"
#include "viewer/talk/CLiveDeviceControls.h"
#include "viewer/talk/LiveAudio.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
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
    CBitmapSlider* m_slider;
};

// The connections reach the gateway tiles through this, so they can be made
// before the tiles are (the tiles come last at start-up).
class GatewayControlsProxy final : public IGatewayControls {
public:
    explicit GatewayControlsProxy(std::unique_ptr<IGatewayTiles>& tiles) : m_tiles(tiles) {}
    void ConnectMonitor(int tab, int place, const QString& address, std::uint16_t port,
                        const QString& loginId, const QString& loginPw) override {
        if (IGatewayControls* c = Target()) {
            c->ConnectMonitor(tab, place, address, port, loginId, loginPw);
        }
    }
    void ConnectGateWindow(int tab, int place) override {
        if (IGatewayControls* c = Target()) {
            c->ConnectGateWindow(tab, place);
        }
    }
    void DeselectGateWindow() override {
        if (IGatewayControls* c = Target()) {
            c->DeselectGateWindow();
        }
    }
    void CloseGateWindow(int tab, int place) override {
        if (IGatewayControls* c = Target()) {
            c->CloseGateWindow(tab, place);
        }
    }
    bool Available(int tab) const override {
        const IGatewayControls* c = Target();
        return c != nullptr && c->Available(tab);
    }

private:
    IGatewayControls* Target() const { return m_tiles ? m_tiles->Controls() : nullptr; }
    std::unique_ptr<IGatewayTiles>& m_tiles;
};

}  // namespace

CViewerDlg::CViewerDlg(Options options, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), m_options(std::move(options)) {
    setObjectName(QStringLiteral("dlg_%1").arg(IDD));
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
    qApp->removeEventFilter(this);
    m_pSequencing.reset();
    m_pSelection.reset();
    m_minuteTimer.stop();
    m_loginTimer.stop();
    m_holdTimer.stop();
    m_pLink.reset();
    // Talk and its capture end before the servers and the audio device go.
    m_pDevices.reset();
    m_pAudio.reset();
    // Sessions first (they close their windows), then what they used.
    if (m_pConnections) {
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
    m_pHousekeeping.reset();
    m_pChangeReceiver.reset();
    m_pLists.reset();
    m_pEventLog.reset();
    m_pDatabase.reset();
}

QDateTime CViewerDlg::Now() const {
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTime();
}

int CViewerDlg::DoModal() {
    if (!OnInitDialog()) {
        return IDCANCEL;
    }
    return exec();
}

bool CViewerDlg::OnInitDialog() {
    m_bInitialised = true;
    // 1. Icon, title.
    setWindowIcon(QIcon(QStringLiteral(":/viewer/128.png")));
    setWindowTitle(QString::fromLatin1(kTitle));
    // 2. Program folder and logo.
    m_strProgramFolder = m_options.programFolder;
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
    if (m_options.screenSize.isValid()) {
        screen.setSize(m_options.screenSize);
    }
    if (!kxlayout::ScreenLargeEnough(screen.width(), screen.height())) {
        ShowNotice(UiText(kTextNoticeTitle), QString(), UiText(kTextScreenTooSmall), QString(),
                   3000);
        m_bEnded = true;
        return false;
    }
    // 5. Clock, tooltip window, flags.
    m_pLayout = new CMainLayout(this, m_strProgramFolder);
    m_pLayout->CreateControls();
    m_pLayout->Clock()->Start(337, 0);
    m_pToolTipWnd = std::make_unique<CToolTipWnd>(this);
    m_pToolTipWnd->Create(this, 0);
    m_bClosing = false;
    // 6. The panels are made by CreateControls, hidden; the PTZ panel and
    // the camera menu go into theirs.
    m_pAudio =
        std::make_unique<CAudioDevice>(platform::MakeAudioSink(), platform::MakeAudioSource());
    CLiveDeviceControls::Hooks deviceHooks;
    deviceHooks.selectedTile = [this] { return SelectedTarget(); };
    deviceHooks.currentTab = [this] {
        CServerSession* s = m_pConnections ? m_pConnections->CurrentSession() : nullptr;
        return CTalkSwitch::CurrentTab{s != nullptr ? s->m_pServer : nullptr,
                                       s != nullptr ? static_cast<int>(s->m_byState) : 0};
    };
    deviceHooks.channelAction = [this](int action, int flag) { DevicePanelAction(action, flag); };
    deviceHooks.logEvent = [this](const QString& line) {
        CServerSession* s = m_pConnections ? m_pConnections->CurrentSession() : nullptr;
        m_pEventLog->Add(
            CEventLog::kConnectionLost,
            s != nullptr && s->m_pServer != nullptr ? s->m_pServer->m_strName : QString(), line);
    };
    m_pDevices = std::make_unique<CLiveDeviceControls>(this, m_pLayout->Panel(kxlayout::kPtzPanel),
                                                       m_pLayout->Panel(kxlayout::kCameraMenu),
                                                       m_pAudio.get(), std::move(deviceHooks));
    // 7. Skins, tooltips, geometry, logo panes.
    m_pLayout->SetSkins();
    m_pLayout->SetTooltips();
    m_pLayout->SizeLayout(screen.width(), screen.height());
    m_pLayout->CreatePanes(m_strLogoPath);
    CreateControlBar();
    // 8. The five sessions with their windows, each laid out once.
    m_pWindowFactory = std::make_unique<CSessionLiveWindowFactory>(this, m_options.settingsFile);
    m_pGatewayProxy = std::make_unique<GatewayControlsProxy>(m_pGatewayTiles);
    CViewerConnections::Parts parts;
    parts.shell = this;
    parts.gateways = m_pGatewayProxy.get();
    parts.tree = m_pLayout->Tree();
    parts.lists = m_pLists.get();
    parts.database = m_pDatabase->IsOpen() ? m_pDatabase.get() : nullptr;
    parts.lock = &m_lock;
    parts.settings = m_pSettings.get();
    parts.windows = m_pWindowFactory.get();
    parts.programFolder = m_strProgramFolder;
    m_pCalls = std::make_unique<CServocCalls>();
    parts.calls = m_pCalls.get();
    m_pEventLog =
        std::make_unique<CEventLog>(m_pDatabase->IsOpen() ? m_pDatabase.get() : nullptr, &m_lock);
    parts.log = [this](int type, const QString& source, const QString& body) {
        m_pEventLog->Add(type, source, body);
    };
    m_pConnections = std::make_unique<CViewerConnections>(std::move(parts));
    m_pLayout->SetConnections(m_pConnections.get());
    m_pPlaybackScreen = std::make_unique<CPlaybackScreen>(
        *m_pLayout, *this, [this]() -> IControlBar* { return m_pControlBar; },
        [this] { return m_pPlayback ? m_pPlayback->SearchWindow() : nullptr; });
    CPlaybackControl::Parts playback;
    playback.connections = m_pConnections.get();
    playback.calls = m_pCalls.get();
    playback.shell = m_pPlaybackScreen.get();
    playback.notify = this;
    playback.lookup = [this](int server, int channel, const QString& date, const QString& slot,
                             int steps) {
        return m_pHousekeeping ? m_pHousekeeping->LookupRecord(server, channel, date, slot, steps)
                               : QString();
    };
    m_pPlayback = std::make_unique<CPlaybackControl>(std::move(playback));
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
    CreateChannelControls();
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
    m_pHousekeeping = std::make_unique<CRecordHousekeeping>(
        m_pDatabase->IsOpen() ? m_pDatabase.get() : nullptr, *m_pDisk, m_lock);
    m_pHousekeeping->SetStopRecording([this] {
        for (int tab = 0; tab < CMainLayout::kTabs; ++tab) {
            CServerSession* s = m_pConnections->Session(tab);
            if (s != nullptr && s->m_byState == CServerSession::kLive) {
                s->RecordEnd();
            }
        }
    });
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
    m_pEventLog->Add(CEventLog::kProgramStart, QString(), QString());
    // 15. Sliders.
    struct SliderSetup {
        int id;
        unsigned channel, active, thumb;
        int pos, l, t, r, b;
    };
    const SliderSetup sliders[] = {{1134, 461, 460, 0, 50, 1, 1, 1, 1},
                                   {1136, 462, 463, 464, 100, 1, 0, 1, 0},
                                   {1135, 465, 466, 0, 50, 1, 1, 1, 1}};
    for (const SliderSetup& s : sliders) {
        CBitmapSlider* slider = m_pLayout->Slider(s.id);
        slider->SetBitmapChannel(s.channel, s.active);
        if (s.thumb != 0) {
            slider->SetBitmapThumb(s.thumb, 0, true);
        }
        slider->SetRange(0, 100);
        slider->SetPos(s.pos);
        slider->SetMargin(s.l, s.t, s.r, s.b);
        slider->Enable(true);
        slider->DrawFocusRect(false);
    }
    m_pDevices->InitMixer({m_pLayout->Button(1198), m_pLayout->Button(1199),
                           m_pLayout->Slider(1135), m_pLayout->Slider(1136)});
    m_pGauge = std::make_unique<SliderGauge>(m_pLayout->Slider(1134));
    m_pHousekeeping->SetGauge(m_pGauge.get());
    // 16. Timers; the gauge.
    m_minuteTimer.start();
    RefreshDiskGauge();
    m_loginTimer.start();
    // 17. The capture device (8 kHz mono 8-bit, 4 KiB chunks in a 32 KiB
    // ring); its chunks come as copies, so there is no talk buffer to clear.
    m_pDevices->CreateCapture();
    // 18. Gateway tiles, through the gateway area's factory.
    m_pGatewayTiles = MakeGatewayTiles(this, m_strProgramFolder);
    m_pLayout->SetGatewayTiles(m_pGatewayTiles.get());
    // 19. The keep-alive runs in the connections.
    CreatePaneSelection();
    CreateTabSwitch();
    ConnectButtons();
    // Other programs find the viewer by its title; the tray lock.
    m_pLink = std::make_unique<platform::WindowLinkListener>(
        [this](const platform::WindowFrame& frame) { return OnWindowLink(frame); });
    m_pLink->Listen(QString::fromLatin1(kTitle));
    m_pChangeReceiver = std::make_unique<CServerChangeReceiver>(*m_pLists, m_pLayout->Tree());
    CTrayLock::Hooks hooks;
    hooks.hide = [this] {
        m_pLayout->HideCurrentWindows();
        hide();
    };
    hooks.show = [this] {
        show();
        raise();
        activateWindow();
        ApplyLayout();
    };
    hooks.askPassword = [this] {
        CLoginDlg dlg(
            CLoginDlg::ForViewer(), [this](const QString& t) { return VerifyPassword(t); },
            CLoginDlg::kUnlock);
        return dlg.exec() == CLoginDlg::IDOK;
    };
    m_pTrayLock = std::make_unique<CTrayLock>(std::move(hooks), windowIcon());
    qApp->installEventFilter(this);
    return true;
}

void CViewerDlg::ConnectButtons() {
    auto on = [this](int id, auto handler) {
        connect(m_pLayout->Button(id), &QAbstractButton::clicked, this, handler);
    };
    on(1000, [this] { OnExit(); });
    on(1008, [this] { OnStartManager(); });
    on(1027, [this] { OnStartBackup(); });
    on(1009, [this] { OnShowLog(); });
    on(1198, [this] { m_pDevices->OnTalk(); });
    on(1199, [this] { m_pDevices->OnSpeaker(); });
    on(1119, [this] { OnLock(); });
    on(1019, [this] { OnFullScreen(); });
    on(1032, [this] { OnSequence(); });
    on(1078, [this] { m_pBarCommands->SessionPause(); });
    on(1010, [this] { m_pConnections->ConnectSelected(); });
    on(1011, [this] {
        CSearchDlg::OnSearch(*this, m_pSearchDlg, this, Now());
        SetSearchWindow(m_pSearchDlg.get());
    });
    on(1006, [this] { kxlists::RunConfigCommand(*this, *m_pSettings, m_strProgramFolder, this); });
    on(1017, [this] { m_pLayout->OnPageButton(false); });
    on(1018, [this] { m_pLayout->OnPageButton(true); });
    for (int split = 1; split <= 4; ++split) {
        on(1094 + split, [this, split] { m_pLayout->OnSplitButton(split); });
    }
    for (int tab = 0; tab < CMainLayout::kTabs; ++tab) {
        connect(m_pLayout->TabButton(tab), &QAbstractButton::clicked, this, [this, tab] {
            StopSequence();
            SelectTab(tab);
        });
    }
    for (int id : {1200, 1201, 1202, 1203, 1204, 1205, 1012, 1021}) {
        on(id, [this, id] { m_pChannelControls->OnCommand(id); });
    }
}

void CViewerDlg::CreateTabSwitch() {
    CTabSwitch::Hooks h;
    h.leaveTab = [this] {
        // A held key's stop and the talk's end go to the tab being left.
        if (m_pDevices) {
            m_pDevices->StopHeldMove();
            m_pDevices->TalkOff();
            m_pDevices->HidePanels();
        }
    };
    h.clearSelection = [this] {
        if (m_pSelection) {
            m_pSelection->ClearSelection();
        }
    };
    h.resetChannelPanel = [this] { ResetChannelPanel(); };
    h.showBar = [this] { m_pBarCommands->ShowCurrentTab(); };
    h.stopEventBlink = [this] { m_pControlBar->StopEventBlink(); };
    h.showEvent = [this](int place) { m_pControlBar->SetChannelEvent(1, place); };
    m_pTabSwitch = std::make_unique<CTabSwitch>(*m_pLayout, *m_pConnections, std::move(h));
}

void CViewerDlg::CreatePaneSelection() {
    CPaneSelection::Hooks h;
    h.paneView = [this](int pane) { return m_pLayout->Pane(pane).View(); };
    h.gateWindow = [this](int tab, int place) {
        return m_pGatewayTiles ? m_pGatewayTiles->GateWindow(tab, place) : nullptr;
    };
    h.hideTooltip = [this] { m_pToolTipWnd->hide(); };
    h.refreshPanel = [this] {
        // A new selection: a camera move still held stops where it went.
        if (m_pDevices) {
            m_pDevices->StopHeldMove();
        }
        ResetChannelPanel();
    };
    h.controlBar = [this]() -> IControlBar* { return m_pControlBar; };
    h.zoomPlace = [this](int place, int mode) { m_pLayout->ZoomPlace(place, mode); };
    h.setButtonBitmaps = [this](int id, unsigned normal, unsigned selected, unsigned disabled) {
        if (CSkinButton* b = m_pLayout->Button(id)) {
            b->LoadBitmaps(normal, selected, 0, disabled);
            b->SetRollOver(selected);
            b->update();
        }
    };
    h.enableButton = [this](int id, bool enable) {
        if (CSkinButton* b = m_pLayout->Button(id)) {
            b->setEnabled(enable);
        }
    };
    h.playStatus = [this](const QString& slot, const QString& channelTime) {
        const CStatusLabels& st = m_pLayout->Status();
        m_pLayout->SetStatusTimes(slot, channelTime, st.Text(CStatusLabels::kText1),
                                  st.Text(CStatusLabels::kText2));
    };
    h.command = [this](int id) { OnCommand(id); };
    h.fullScreen = [this] { return m_pLayout->IsFullScreen(); };
    h.sequencing = [this] { return m_pSequencing && m_pSequencing->IsRunning(); };
    m_pSelection = std::make_unique<CPaneSelection>(this, *m_pConnections, *this, std::move(h));

    CSequencing::Hooks s;
    s.currentTab = [this] { return m_pConnections->CurrentTab(); };
    s.tabState = [this](int tab) { return m_pConnections->GetSessionState(tab); };
    s.split = [this] {
        const CServerSession* cur = m_pConnections->CurrentSession();
        return cur != nullptr ? static_cast<int>(cur->m_bySplit) : 4;
    };
    s.page = [this] {
        const CServerSession* cur = m_pConnections->CurrentSession();
        return cur != nullptr ? cur->m_nPage : 0;
    };
    s.channelCount = [this] {
        const CServerSession* cur = m_pConnections->CurrentSession();
        return cur != nullptr && cur->m_pServer != nullptr ? cur->m_pServer->m_nMaxChannel : -1;
    };
    s.layout = [this](int page, int split) { m_pLayout->Layout(page, split); };
    s.selectTab = [this](int tab) { SelectTab(tab); };
    s.showButton = [this](bool running) {
        CSkinButton* b = m_pLayout->Button(1032);
        b->LoadBitmaps(running ? 274 : 273, 274, 0, 0);
        b->update();
    };
    s.closing = [this] { return m_bClosing; };
    m_pSequencing =
        std::make_unique<CSequencing>(std::move(s), std::make_unique<CWindowTickTimer>());
    CSequenceDlg::Hooks d;
    d.startSequence = [this](const std::array<bool, CSequenceDlg::kTabs>& tabs, int wait) {
        m_pSequencing->StartSequence(tabs, wait);
    };
    m_pSequenceDlg = new CSequenceDlg(this, std::move(d));
    m_pSequenceDlg->setGeometry(m_pLayout->Panel(kxlayout::kSequenceDlg)->geometry());
    m_pSequenceDlg->OnInitDialog();
    m_pSequenceDlg->hide();
}

void CViewerDlg::OnSequence() {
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
    return m_pChannelControls && CChannelActions::IsCommand(id) &&
           m_pChannelControls->OnCommand(id);
}

void CViewerDlg::OnCommand(int id) {
    if (RunChannelCommand(id)) {
        return;
    }
    if (id >= 1361 && id < 1361 + CMainLayout::kTabs) {
        m_pLayout->TabButton(id - 1361)->click();
        return;
    }
    switch (id) {
        case 1079:
            RunCloseCommand();
            return;
        case 1032:
            OnSequence();
            return;
        case 1020:
            m_pSelection->OnTileLine();
            return;
        default:
            if (CSkinButton* b = m_pLayout->Button(id)) {
                b->click();
            }
            return;
    }
}

void CViewerDlg::CreateChannelControls() {
    using Pane = CChannelActions::Pane;
    CChannelControls::Host host;
    host.window = this;
    host.selectedLive = [this] { return m_pLayout->SelectedLiveWnd(); };
    host.selectedGate = [this] { return m_pLayout->SelectedGateWnd(); };
    host.currentSession = [this] { return m_pConnections->CurrentSession(); };
    host.session = [this](int tab) { return m_pConnections->Session(tab); };
    host.servers = [this] { return m_pLists->Servers(); };
    host.pane = [this](Pane pane) {
        return m_pLayout->Panel(pane == Pane::Channel ? kxlayout::kChannelPanel
                                : pane == Pane::Ptz   ? kxlayout::kPtzPanel
                                                      : kxlayout::kCameraMenu);
    };
    host.button = [this](int id) { return m_pLayout->Button(id); };
    host.tooltip = m_pToolTipWnd.get();
    host.fullScreen = [this] { return m_pLayout->IsFullScreen(); };
    host.screenHeight = [this] { return m_pLayout->ScreenHeight(); };
    host.recordFolder = [this] { return m_strRecordFolder; };
    host.print = [this] {
        RunPrintAction(m_pLayout->SelectedLiveWnd(), m_pLayout->SelectedGateWnd(), *m_pSettings,
                       this);
    };
    m_pChannelControls = std::make_unique<CChannelControls>(std::move(host));
}

void CViewerDlg::CreateControlBar() {
    m_pBarCalls = std::make_unique<CServocCalls>();
    CControlBarCommands::Hooks h;
    h.currentSession = [this] {
        return m_pConnections ? m_pConnections->CurrentSession() : nullptr;
    };
    h.currentTab = [this] { return m_pConnections ? m_pConnections->CurrentTab() : 0; };
    h.setModeText = [this](const QString& text) {
        m_pLayout->UpdateStatus(-1, QString(), QString(), text, QString());
    };
    h.setPauseLook = [this](bool paused) {
        CSkinButton* pause = m_pLayout->Button(1078);
        pause->LoadBitmaps(paused ? 489 : 264, paused ? 489 : 265, 0, 0);
        pause->SetRollOver(paused ? 489 : 265);
    };
    h.pauseGatewayTiles = [this](int tab, bool pause) {
        for (int p = 0; p < CServerSession::kPlaces && m_pGatewayTiles; ++p) {
            if (CKVXGateWnd* tile = m_pGatewayTiles->GateWindow(tab, p)) {
                tile->SetPause(pause);
            }
        }
    };
    h.showPage = [this](int first, int split) { m_pLayout->Layout(first, split); };
    h.deselectTile = [this] { ClearSelectedLiveWindow(); };
    h.selectTile = [this](int place) {
        // As a click on that tile: its border, the panel, a file's time.
        CServerSession* s = m_pConnections->CurrentSession();
        ISessionWindow* w = s != nullptr ? s->Window(place) : nullptr;
        if (w != nullptr && m_pSelection) {
            m_pSelection->OnLiveClick(w->NoticeId(), 0);
        }
    };
    h.refreshChannelPanel = [this] { ResetChannelPanel(); };
    m_pBarCommands = std::make_unique<CControlBarCommands>(*m_pBarCalls, std::move(h));
    QWidget* place = m_pLayout->Panel(kxlayout::kControlBar);
    m_pControlBar = new CControlBarDlg(m_pBarCommands.get(), place);
    m_pBarCommands->SetBar(m_pControlBar);
    m_pControlBar->SetBarWidth(place->width());
    m_pControlBar->show();
    m_pLayout->SetLivePageHook([this] { m_pBarCommands->ShowCurrentTab(); });
}

bool CViewerDlg::VerifyPassword(const QString& lowerCased) const {
    return CProgramPassword(*m_pSettings).Verify(lowerCased);
}

void CViewerDlg::OnLoginTimer() {
    m_pLayout->ShowActionButtons(false);
    m_pLayout->Panel(kxlayout::kChannelPanel)->show();
    if (m_options.managerCall) {
        return;
    }
    CLoginDlg dlg(
        CLoginDlg::ForViewer(), [this](const QString& t) { return VerifyPassword(t); },
        CLoginDlg::kStartUp, this);
    if (dlg.exec() != CLoginDlg::IDOK) {
        m_bEnded = true;
        done(IDCANCEL);
    }
}

void CViewerDlg::OnMinuteTimer() {
    if (m_minute.Tick(Now().time().second())) {
        m_pHousekeeping->DeletionPass();
    }
}

void CViewerDlg::ReloadSettings() {
    m_strRecordFolder = m_pSettings->RecordFolder();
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
        s->SetCHCmd(static_cast<std::uint8_t>(command), true, 0);
    }
}

void CViewerDlg::RepaintSelectedLiveWindow() {
    update();
}

void CViewerDlg::SetPaneSelectColour(platform::COLORREF colour) {
    for (int p = 0; p < kxlayout::kPanes; ++p) {
        if (CImageView* view = m_pLayout->Pane(p).View()) {
            view->SetSelectionColor(colour);
        }
    }
}

void CViewerDlg::RepaintSelectedPane() {
    update();
}

std::optional<SteeringTarget> CViewerDlg::SelectedTarget() const {
    ISessionWindow* w = m_pConnections ? m_pConnections->SelectedWindow() : nullptr;
    CInfoServer* server = w != nullptr ? m_pConnections->SelectedChannelServer() : nullptr;
    if (w == nullptr || w->LiveWnd() == nullptr || server == nullptr) {
        return std::nullopt;
    }
    return SteeringTarget{server, static_cast<int>(w->LiveWnd()->m_nChannel)};
}

void CViewerDlg::DevicePanelAction(int action, int flag) {
    // The channel actions own the swaps of the panel area.
    if (m_pChannelControls) {
        m_pChannelControls->ChannelAction(action, flag);
    }
}

void CViewerDlg::OnExit() {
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
    ShowNotice(UiText(kTextNoticeTitle), QString(), UiText(kTextExiting), QString(), wait);
    // 8. The screen saver may come again.
    m_pScreenSaver->Release();
    done(IDOK);
}

void CViewerDlg::StartSibling(const QString& title, const QString& file, const QStringList& args,
                              bool withToken, int missingText) {
    const platform::WindowLinkReply reply =
        platform::SendWindowCopyData(title, 0, CLaunchToken::kRaiseDwData, QByteArray(), 2000);
    if (reply.status != platform::WindowLinkStatus::NoListener) {
        return;
    }
    const QString path = m_strProgramFolder + file;
    if (!QFileInfo(path).isExecutable()) {
        QMessageBox box(QMessageBox::Information, QString::fromLatin1(kTitle), UiText(missingText),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msg_sibling"));
        box.exec();
        return;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(args);
    process.setWorkingDirectory(m_strProgramFolder);
    if (withToken) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(CLaunchToken::kEnvironmentName), m_launchTokens.Issue());
        process.setProcessEnvironment(env);
    }
    process.startDetached();
}

void CViewerDlg::OnStartManager() {
    StartSibling(QString::fromLatin1(kManagerTitle), QStringLiteral("Manzor"),
                 {QStringLiteral("VIEWCALL")}, true, kTextManagerMissing);
}

void CViewerDlg::OnStartBackup() {
    StartSibling(QString::fromLatin1(kBackupTitle), QStringLiteral("Bakmor"), {}, false,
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

std::uint32_t CViewerDlg::OnWindowLink(const platform::WindowFrame& frame) {
    std::uint32_t answer = 0;
    if (m_launchTokens.HandleFrame(frame, &answer)) {
        return answer;
    }
    if (frame.dwData == WM_TRAY_NOTIFY || frame.dwData == CLaunchToken::kRaiseDwData) {
        // Answered at once: the restore may ask for the password, and the
        // other program must not wait for that.
        long lParam = kWmLButtonDblClk;
        if (frame.dwData == WM_TRAY_NOTIFY && frame.data.size() == 4) {
            lParam = static_cast<std::int32_t>(
                static_cast<std::uint8_t>(frame.data[0]) |
                (static_cast<std::uint8_t>(frame.data[1]) << 8) |
                (static_cast<std::uint8_t>(frame.data[2]) << 16) |
                (static_cast<std::uint32_t>(static_cast<std::uint8_t>(frame.data[3])) << 24));
        }
        platform::PostNotice(this, WM_TRAY_NOTIFY, 0, lParam);
        return 1;
    }
    if (m_bClosing || !m_pChangeReceiver) {
        return 0;
    }
    return m_pChangeReceiver->OnCopyData(frame.data) ? 1 : 0;
}

bool CViewerDlg::FindWindowPlace(platform::WPARAM window, int* tab, int* place) const {
    for (int t = 0; t < CMainLayout::kTabs; ++t) {
        CServerSession* s = m_pConnections->Session(t);
        for (int p = 0; s != nullptr && p < CServerSession::kPlaces; ++p) {
            if (ISessionWindow* w = s->Window(p); w != nullptr && w->NoticeId() == window) {
                *tab = t;
                *place = p;
                return true;
            }
        }
    }
    return false;
}

void CViewerDlg::OnRecordFile(platform::NoticeEvent& notice) {
    auto texts = notice.TakeValue<livewnd::RecordFileTexts>();
    int tab = -1;
    int place = -1;
    if (!texts || !FindWindowPlace(notice.WParam(), &tab, &place)) {
        return;
    }
    CServerSession* s = m_pConnections->Session(tab);
    ISessionWindow* w = s->Window(place);
    CKVXLiveWnd* tile = w->LiveWnd();
    if (tile == nullptr) {
        return;
    }
    CRecordHousekeeping::ClosedRecording closed;
    const bool virtualChannel = tile->m_bVirtualChannel != 0;
    // A virtual server's channels are indexed under the virtual server, where
    // its record search looks for them.
    closed.serverIndex = virtualChannel && s->m_pServer != nullptr ? s->m_pServer->m_nIndex
                                                                   : tile->m_nServerIndex.load();
    closed.channel = virtualChannel ? tile->m_nPlaceIndex.load() : tile->m_nChannel.load();
    closed.startDate = texts->value.startDate;
    closed.startTime = texts->value.startTime;
    closed.recordData = texts->value.recordData;
    closed.isEvent = texts->value.isEvent;
    closed.recordPath = texts->value.recordPath;
    m_pHousekeeping->AddRecordRow(closed);
}

void CViewerDlg::FollowTabRecording(platform::WPARAM window) {
    // A tile's first picture since it connected: a tab that records takes
    // it in too. (Record the whole tab reaches a tile that has no picture
    // yet to no effect, so a click soon after the login would record only
    // the channels already showing.)
    int tab = -1;
    int place = -1;
    if (!FindWindowPlace(window, &tab, &place)) {
        return;
    }
    CServerSession* s = m_pConnections->Session(tab);
    ISessionWindow* w = s->Window(place);
    CKVXLiveWnd* tile = w->LiveWnd();
    if (s->m_byState == CServerSession::kLive && s->m_bRecord != 0 && tile != nullptr &&
        tile->m_bLive != 0 && tile->m_bHasVideo != 0 && tile->m_bRecordOn == 0) {
        w->SetCHCmd(CServerSession::kCodeRecordStart, false, 0);
    }
}

bool CViewerDlg::event(QEvent* e) {
    if (platform::NoticeEvent* n = platform::AsNotice(e)) {
        switch (n->Message()) {
            case WM_TRAY_NOTIFY:
                n->SetResult(OnTrayNotify(static_cast<long>(n->LParam())));
                return true;
            case livewnd::WM_LIVE_RECORD_FILE:
                OnRecordFile(*n);
                return true;
            case WM_LIVE_VIDEO_FORMAT:
            case WM_LIVE_VIDEO_CODEC:
                if (n->Message() == WM_LIVE_VIDEO_FORMAT && !m_bClosing) {
                    FollowTabRecording(n->WParam());
                }
                if (m_pChannelControls && !m_bClosing) {
                    m_pChannelControls->HandleNotice(n->Message(), n->WParam(), n->LParam());
                }
                return true;
            case WM_LIVE_AUDIO: {
                // Only the selected tile is heard; the block goes in any case.
                ISessionWindow* w = m_pConnections ? m_pConnections->SelectedWindow() : nullptr;
                PlayLiveAudio(m_pAudio.get(), m_bClosing, w != nullptr ? w->NoticeId() : 0, *n);
                return true;
            }
            default:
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
    if (e->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            if (m_pLayout != nullptr && m_pLayout->IsFullScreen()) {
                m_pLayout->LeaveFullScreen();
            }
            return true;
        }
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
    painter.fillRect(QRect(QPoint(14, 17), QPoint(W - 230, H - 159)), Qt::black);
}

void CViewerDlg::changeEvent(QEvent* e) {
    // Minimising hides the window; a second start of the viewer brings it
    // back.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) != 0) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        hide();
    }
    QDialog::changeEvent(e);
}

void CViewerDlg::reject() {
    // Esc and the close box do not end the viewer; button 1000 does.
    if (m_bEnded) {
        QDialog::reject();
    }
}

// --- IViewerShell ---

void CViewerDlg::SetTabText(int tab, const QString& text) {
    m_pLayout->SetTabText(tab, text);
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
    m_pLayout->Layout(std::max(0, firstPlace - 1), split);
}

void CViewerDlg::EnableSplitButtons(bool threeByThree, bool fourByFour) {
    m_pLayout->EnableSplitButtons(true, threeByThree, fourByFour);
}

void CViewerDlg::EnableRecordButton(bool enable) {
    m_pLayout->Button(1021)->setEnabled(enable);
}

void CViewerDlg::EnableLayoutButtons() {
    m_pLayout->EnableSplitButtons(true, true, true);
}

void CViewerDlg::ShowLiveTabControls(int tab) {
    // A tab that logs in is the current one; full screen shows no controls.
    if (m_pTabSwitch && tab == m_pConnections->CurrentTab() && !m_pLayout->IsFullScreen()) {
        m_pTabSwitch->ShowTabControls();
    }
}

void CViewerDlg::ShowChannelPanel() {
    m_pLayout->ShowActionButtons(false);
    m_pLayout->Panel(kxlayout::kChannelPanel)->show();
}

void CViewerDlg::ResetChannelPanel() {
    if (m_pChannelControls) {
        m_pChannelControls->RefreshPanel();
    }
}

void CViewerDlg::SetRecordButtonIdle() {
    // The tab is being closed: nothing is left to record.
    m_pLayout->Button(1021)->LoadBitmaps(271, 272, 0, 270);
    m_pLayout->Button(1021)->setEnabled(false);
}

void CViewerDlg::ClearSelectedLiveWindow() {
    if (m_pDevices) {
        m_pDevices->StopHeldMove();
    }
    if (m_pSelection) {
        m_pSelection->DeselectChannel();
    } else {
        m_pLayout->SetSelectedPlace(-1);
    }
}

void CViewerDlg::ClearControlBar() {
    m_pBarCommands->ClearBar();
}

void CViewerDlg::ResetControlBarIndicators() {
    m_pControlBar->StopEventBlink();
}

void CViewerDlg::SetEventIndicator(int place, int state) {
    m_pControlBar->SetChannelEvent(static_cast<std::uint8_t>(state), place);
}

void CViewerDlg::CloseCameraMenu() {
    // The device's own menu closes before the tab changes. The close travels
    // on the server's connection ahead of anything sent later, so no wait
    // is needed for the device to take it first.
    if (m_pDevices && m_pDevices->IsCameraMenuShown()) {
        m_pDevices->CloseDeviceMenu();
    }
}

void CViewerDlg::RunCloseCommand() {
    if (m_pSelection) {
        m_pSelection->RunCloseCommand();
    }
}

void CViewerDlg::TalkOff() {
    // Called before a live tab is disconnected or hidden: a held camera
    // move stops first, while its server is still connected.
    if (m_pDevices) {
        m_pDevices->StopHeldMove();
        m_pDevices->TalkOff();
    }
}

void CViewerDlg::ShowLogoPanes(int count) {
    m_pLayout->ShowLogoPanes(count);
}

void CViewerDlg::ShowPageLogos() {
    m_pLayout->ShowPageLogos();
}

void CViewerDlg::RepaintTree() {
    m_pLayout->Tree()->RefreshStates();
    // The sessions' states changed: a tab that closed or failed its login
    // has nothing to record any more.
    if (m_pTabSwitch) {
        m_pTabSwitch->RefreshRecordButton(false);
    }
}

void CViewerDlg::UpdateServerImage(CInfoServer* server) {
    if (server != nullptr && server->m_hTreeItem != nullptr) {
        m_pLayout->Tree()->SetItemImage(server->m_hTreeItem, kxlayout::TreeImage(server));
    }
}

void CViewerDlg::StartHoldTimer() {
    m_holdTimer.start();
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
    return m_pConnections->FindFreeTab();
}

void CViewerDlg::ReserveSession(int session) {
    m_pConnections->SetReservedTab(session);
}

int CViewerDlg::ReservedSession() const {
    return m_pConnections->ReservedTab();
}

CDaoDatabase* CViewerDlg::Database() {
    return m_pDatabase && m_pDatabase->IsOpen() ? m_pDatabase.get() : nullptr;
}

IServerCalls* CViewerDlg::ServerCalls() {
    return m_pCalls.get();
}

QString CViewerDlg::UiText(int n) const {
    return ::UiText(n);
}

void CViewerDlg::SetSearchWindow(ISearchWindow* window) {
    m_pPlayback->SetSearchWindow(window);
}
