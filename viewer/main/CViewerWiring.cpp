/*
 * Builds the areas of the main window and joins them with callbacks, so that areas reach each
 * other through the window's members. The callbacks capture the raw window pointer and look
 * members up when they fire; this lets areas refer to ones made later, but the window must outlive
 * them. Pointers and references handed over directly are taken at once, so what they name must
 * already exist: the connections before the playback, selection and tab switch, the device
 * controls before the sliders. A null check inside a callback covers a member that may not be made
 * yet; callbacks without one rely on start-up being finished.
 */
#include "viewer/main/CViewerWiring.h"

#include "common/db/CDaoDatabase.h"
#include "common/dialogs/CLoginDlg.h"
#include "gatewnd/CKVXGateWnd.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/settings.h"
#include "uictrl/CBitmapSlider.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CToolTipWnd.h"
#include "uictrl/CxSkinButton.h"
#include "viewer/channels/CChannelControls.h"
#include "viewer/channels/CControlBarCommands.h"
#include "viewer/channels/CControlBarDlg.h"
#include "viewer/channels/CPaneSelection.h"
#include "viewer/channels/CSequenceDlg.h"
#include "viewer/channels/CSequencing.h"
#include "viewer/channels/CWindowTickTimer.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/CServerTree.h"
#include "viewer/lists/ConfigCommand.h"
#include "viewer/log/CEventLog.h"
#include "viewer/main/CGatewayControlsProxy.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CPlaybackScreen.h"
#include "viewer/main/CRecordHousekeeping.h"
#include "viewer/main/CTabSwitch.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/main/IGatewayTiles.h"
#include "viewer/main/LayoutGeometry.h"
#include "viewer/search/CPlaybackControl.h"
#include "viewer/search/CSearchDlg.h"
#include "viewer/search/PrintAction.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CServocCalls.h"
#include "viewer/session/ISessionWindow.h"

CLiveDeviceControls::Hooks CViewerWiring::DeviceHooks() const {
    CViewerDlg* d = m_d;
    CLiveDeviceControls::Hooks h;
    h.selectedTile = [d]() -> std::optional<SteeringTarget> {
        // The selected live tile's camera: the server whose connection
        // carries the tile's channel, and the channel.
        ISessionWindow* w = d->m_pConnections ? d->m_pConnections->SelectedWindow() : nullptr;
        // A selected window can only have come from existing connections, so this branch may use
        // m_pConnections without testing it again.
        CInfoServer* server = w != nullptr ? d->m_pConnections->SelectedChannelServer() : nullptr;
        // All three are needed to steer: a selected place, a live window in it and a server for
        // its channel. With one missing the answer is nullopt, so the caller gets no half-filled
        // target.
        if (w == nullptr || w->LiveWnd() == nullptr || server == nullptr) {
            return std::nullopt;
        }
        return SteeringTarget{server, static_cast<int>(w->LiveWnd()->m_nChannel)};
    };
    h.currentTab = [d] {
        CServerSession* s = d->m_pConnections ? d->m_pConnections->CurrentSession() : nullptr;
        // Without a session the tab is reported as a null server in state 0, the state that the
        // page and tab buttons also treat as not in use.
        return CTalkSwitch::CurrentTab{s != nullptr ? s->m_pServer : nullptr,
                                       s != nullptr ? static_cast<int>(s->m_byState) : 0};
    };
    h.channelAction = [d](int action, int flag) { d->DevicePanelAction(action, flag); };
    // Whatever the line says, it is filed as kConnectionLost under the name of the current tab's
    // server, or under an empty name when that tab has no server.
    h.logEvent = [d](const QString& line) {
        CServerSession* s = d->m_pConnections ? d->m_pConnections->CurrentSession() : nullptr;
        d->m_pEventLog->Add(
            CEventLog::kConnectionLost,
            s != nullptr && s->m_pServer != nullptr ? s->m_pServer->m_strName : QString(), line);
    };
    return h;
}

// Apart from the log callback, the parts are read from the window now. The raw pointers stay owned
// by the window, so these members must be made before this call and must not be replaced while the
// connections still use them.
CViewerConnections::Parts CViewerWiring::ConnectionParts() const {
    CViewerDlg* d = m_d;
    CViewerConnections::Parts parts;
    parts.shell = &d->Shell();
    parts.gateways = d->m_pGatewayProxy.get();
    parts.tree = d->m_pLayout->Tree();
    parts.lists = d->m_pLists.get();
    parts.database = d->Database();
    parts.lock = &d->m_lock;
    parts.settings = d->m_pSettings.get();
    parts.windows = d->m_pWindowFactory.get();
    parts.programFolder = d->m_strProgramFolder;
    parts.calls = d->m_pCalls.get();
    parts.log = [d](int type, const QString& source, const QString& body) {
        d->m_pEventLog->Add(type, source, body);
    };
    return parts;
}

// The screen and the playback need each other. The screen is made first because the playback takes
// a plain pointer to it; the screen finds the playback through a callback instead.
void CViewerWiring::MakePlayback() const {
    CViewerDlg* d = m_d;
    // The control bar and the playback are looked up at each call, so neither has to exist yet.
    // Until the playback is made, the search window is reported as null.
    d->m_pPlaybackScreen = std::make_unique<CPlaybackScreen>(
        *d->m_pLayout, d->Shell(), [d]() -> IControlBar* { return d->m_pControlBar; },
        [d] { return d->m_pPlayback ? d->m_pPlayback->SearchWindow() : nullptr; });
    CPlaybackControl::Parts playback;
    playback.connections = d->m_pConnections.get();
    playback.calls = d->m_pCalls.get();
    // The window keeps ownership of the screen, so it has to stay alive for as long as the
    // playback uses it.
    playback.shell = d->m_pPlaybackScreen.get();
    playback.notify = d;
    // A lookup without the housekeeping yields a null QString, so the playback can be made before
    // it.
    playback.lookup = [d](int server, int channel, const QString& date, const QString& slot,
                          int steps) {
        return d->m_pHousekeeping
                   ? d->m_pHousekeeping->LookupRecord(server, channel, date, slot, steps)
                   : QString();
    };
    d->m_pPlayback = std::make_unique<CPlaybackControl>(std::move(playback));
}

// Makes the bar's calls, then its commands, then the bar itself, and last ties the layout to them.
// Each step uses the result of the one before.
void CViewerWiring::MakeControlBar() const {
    CViewerDlg* d = m_d;
    d->m_pBarCalls = std::make_unique<CServocCalls>();
    CControlBarCommands::Hooks h;
    h.currentSession = [d] {
        return d->m_pConnections ? d->m_pConnections->CurrentSession() : nullptr;
    };
    h.currentTab = [d] { return d->m_pConnections ? d->m_pConnections->CurrentTab() : 0; };
    h.setModeText = [d](const QString& text) {
        d->m_pLayout->UpdateStatus(-1, QString(), QString(), text, QString());
    };
    // While paused, the normal, selected and roll-over pictures are all 489, so the button keeps
    // one look under the mouse. Otherwise it shows 264 at rest and 265 when selected or rolled
    // over.
    h.setPauseLook = [d](bool paused) {
        CSkinButton* pause = d->m_pLayout->Button(1078);
        pause->LoadBitmaps(paused ? 489 : 264, paused ? 489 : 265, 0, 0);
        pause->SetRollOver(paused ? 489 : 265);
    };
    h.pauseGatewayTiles = [d](int tab, bool pause) {
        // The tiles pointer is part of the loop condition, so a window without gateway tiles skips
        // the loop entirely. Places whose gateway window was not made are passed over one by one.
        for (int p = 0; p < CServerSession::kPlaces && d->m_pGatewayTiles; ++p) {
            if (CKVXGateWnd* tile = d->m_pGatewayTiles->GateWindow(tab, p)) {
                tile->SetPause(pause);
            }
        }
    };
    h.showPage = [d](int first, int split) { d->m_pLayout->Layout(first, split); };
    h.deselectTile = [d] { d->ClearSelectedLiveWindow(); };
    h.selectTile = [d](int place) {
        // As a click on that tile: its border, the panel, a file's time.
        CServerSession* s = d->m_pConnections->CurrentSession();
        ISessionWindow* w = s != nullptr ? s->Window(place) : nullptr;
        // The selection is made by MakePaneSelection, so a request that comes before that, or for
        // a place without a window, does nothing.
        if (w != nullptr && d->m_pSelection) {
            d->m_pSelection->OnLiveClick(w->NoticeId(), 0);
        }
    };
    h.refreshChannelPanel = [d] { d->ResetChannelPanel(); };
    d->m_pBarCommands = std::make_unique<CControlBarCommands>(*d->m_pBarCalls, std::move(h));
    QWidget* place = d->m_pLayout->Panel(kxlayout::kControlBar);
    d->m_pControlBar = new CControlBarDlg(d->m_pBarCommands.get(), place);
    // The bar gets the commands in its constructor, but the commands can learn of the bar only
    // afterwards. This call closes the circle and has to come before anything makes the commands
    // act on the bar.
    d->m_pBarCommands->SetBar(d->m_pControlBar);
    // The width is read from the panel once, here, so the layout must have made and sized the
    // panel before.
    d->m_pControlBar->SetBarWidth(place->width());
    d->m_pControlBar->show();
    // Set last, because the layout may call it on any live page from now on and it needs both the
    // commands and their bar.
    d->m_pLayout->SetLivePageHook([d] { d->m_pBarCommands->ShowCurrentTab(); });
}

// The selected windows, sessions and panels are asked for at each use, so the controls follow a
// change of tab or selection without being told.
void CViewerWiring::MakeChannelControls() const {
    using Pane = CChannelActions::Pane;
    CViewerDlg* d = m_d;
    CChannelControls::Host host;
    host.window = d;
    host.selectedLive = [d] { return d->m_pLayout->SelectedLiveWnd(); };
    host.selectedGate = [d] { return d->m_pLayout->SelectedGateWnd(); };
    host.currentSession = [d] { return d->m_pConnections->CurrentSession(); };
    host.session = [d](int tab) { return d->m_pConnections->Session(tab); };
    host.servers = [d] { return d->m_pLists->Servers(); };
    // Any value other than Channel and Ptz ends up at the camera menu, so a new kind of pane needs
    // its own branch here.
    host.pane = [d](Pane pane) {
        return d->m_pLayout->Panel(pane == Pane::Channel ? kxlayout::kChannelPanel
                                   : pane == Pane::Ptz   ? kxlayout::kPtzPanel
                                                         : kxlayout::kCameraMenu);
    };
    host.button = [d](int id) { return d->m_pLayout->Button(id); };
    // Unlike the callbacks around it, this pointer is read now, so the tooltip window must exist
    // before this method runs.
    host.tooltip = d->m_pToolTipWnd.get();
    host.fullScreen = [d] { return d->m_pLayout->IsFullScreen(); };
    host.screenHeight = [d] { return d->m_pLayout->ScreenHeight(); };
    host.recordFolder = [d] { return d->m_strRecordFolder; };
    host.print = [d] {
        RunPrintAction(d->m_pLayout->SelectedLiveWnd(), d->m_pLayout->SelectedGateWnd(),
                       *d->m_pSettings, d);
    };
    d->m_pChannelControls = std::make_unique<CChannelControls>(std::move(host));
}

void CViewerWiring::MakePaneSelection() const {
    CViewerDlg* d = m_d;
    CPaneSelection::Hooks h;
    h.paneView = [d](int pane) { return d->m_pLayout->Pane(pane).View(); };
    h.gateWindow = [d](int tab, int place) {
        // Null stands both for a window without gateway tiles and for a place whose window was not
        // made.
        return d->m_pGatewayTiles ? d->m_pGatewayTiles->GateWindow(tab, place) : nullptr;
    };
    h.hideTooltip = [d] { d->m_pToolTipWnd->hide(); };
    h.refreshPanel = [d] {
        // A new selection: a camera move still held stops where it went.
        if (d->m_pDevices) {
            d->m_pDevices->StopHeldMove();
        }
        d->ResetChannelPanel();
    };
    h.controlBar = [d]() -> IControlBar* { return d->m_pControlBar; };
    h.zoomPlace = [d](int place, int mode) { d->m_pLayout->ZoomPlace(place, mode); };
    h.setButtonBitmaps = [d](int id, unsigned normal, unsigned selected, unsigned disabled) {
        if (CSkinButton* b = d->m_pLayout->Button(id)) {
            b->LoadBitmaps(normal, selected, 0, disabled);
            // The roll-over picture is set to the selected one along with the bitmaps; left alone,
            // it would still belong to the previous look of the button.
            b->SetRollOver(selected);
            b->update();
        }
    };
    h.enableButton = [d](int id, bool enable) {
        if (CSkinButton* b = d->m_pLayout->Button(id)) {
            b->setEnabled(enable);
        }
    };
    h.playStatus = [d](const QString& slot, const QString& channelTime) {
        // SetStatusTimes takes the two times together with the two free texts. The texts now
        // showing are read and handed back, so that only the times change.
        const CStatusLabels& st = d->m_pLayout->Status();
        d->m_pLayout->SetStatusTimes(slot, channelTime, st.Text(CStatusLabels::kText1),
                                     st.Text(CStatusLabels::kText2));
    };
    h.command = [d](int id) { d->OnCommand(id); };
    h.fullScreen = [d] { return d->m_pLayout->IsFullScreen(); };
    // Sequencing is made after this hook can already be asked, so a missing one counts as not
    // running.
    h.sequencing = [d] { return d->m_pSequencing && d->m_pSequencing->IsRunning(); };
    // The connections are dereferenced here and not in a callback, so they must exist by now.
    d->m_pSelection =
        std::make_unique<CPaneSelection>(d, *d->m_pConnections, d->Shell(), std::move(h));
}

// Makes the sequence first and its dialog second, as the dialog's start callback goes to the
// sequence. The hooks let the sequence switch tabs and pages as a user would.
void CViewerWiring::MakeSequencing() const {
    CViewerDlg* d = m_d;
    CSequencing::Hooks s;
    s.currentTab = [d] { return d->m_pConnections->CurrentTab(); };
    s.tabState = [d](int tab) { return d->m_pConnections->GetSessionState(tab); };
    s.split = [d] {
        const CServerSession* cur = d->m_pConnections->CurrentSession();
        // With no session the split counts as 4, the grid that shows 4 x 4 = 16 places on one
        // page.
        return cur != nullptr ? static_cast<int>(cur->m_bySplit) : 4;
    };
    s.page = [d] {
        const CServerSession* cur = d->m_pConnections->CurrentSession();
        return cur != nullptr ? cur->m_nPage : 0;
    };
    s.channelCount = [d] {
        const CServerSession* cur = d->m_pConnections->CurrentSession();
        // A tab without a server gives -1, which keeps it apart from a server that reports 0
        // channels.
        return cur != nullptr && cur->m_pServer != nullptr ? cur->m_pServer->m_nMaxChannel : -1;
    };
    s.layout = [d](int page, int split) { d->m_pLayout->Layout(page, split); };
    s.selectTab = [d](int tab) { d->SelectTab(tab); };
    s.showButton = [d](bool running) {
        CSkinButton* b = d->m_pLayout->Button(1032);
        // While running, both pictures are 274, so the button looks held down; when stopped it
        // rests at 273 and shows 274 only when selected.
        b->LoadBitmaps(running ? 274 : 273, 274, 0, 0);
        b->update();
    };
    s.closing = [d] { return d->m_bClosing; };
    d->m_pSequencing =
        std::make_unique<CSequencing>(std::move(s), std::make_unique<CWindowTickTimer>());
    CSequenceDlg::Hooks dh;
    dh.startSequence = [d](const std::array<bool, CSequenceDlg::kTabs>& tabs, int wait) {
        d->m_pSequencing->StartSequence(tabs, wait);
    };
    d->m_pSequenceDlg = new CSequenceDlg(d, std::move(dh));
    // The panel only marks the dialog's place. Its geometry is copied once here, so a later move
    // of the panel does not carry the dialog along.
    d->m_pSequenceDlg->setGeometry(d->m_pLayout->Panel(kxlayout::kSequenceDlg)->geometry());
    d->m_pSequenceDlg->OnInitDialog();
    d->m_pSequenceDlg->hide();
}

void CViewerWiring::MakeTabSwitch() const {
    CViewerDlg* d = m_d;
    CTabSwitch::Hooks h;
    h.leaveTab = [d] {
        // A held key's stop and the talk's end go to the tab being left.
        if (d->m_pDevices) {
            d->m_pDevices->StopHeldMove();
            d->m_pDevices->TalkOff();
            d->m_pDevices->HidePanels();
        }
    };
    h.clearSelection = [d] {
        if (d->m_pSelection) {
            d->m_pSelection->ClearSelection();
        }
    };
    h.resetChannelPanel = [d] { d->ResetChannelPanel(); };
    // This and the two event hooks use the bar unchecked, so MakeControlBar must have run before
    // the first switch of tabs.
    h.showBar = [d] { d->m_pBarCommands->ShowCurrentTab(); };
    h.stopEventBlink = [d] { d->m_pControlBar->StopEventBlink(); };
    h.showEvent = [d](int place) { d->m_pControlBar->SetChannelEvent(1, place); };
    d->m_pTabSwitch = std::make_unique<CTabSwitch>(*d->m_pLayout, *d->m_pConnections, std::move(h));
}

void CViewerWiring::StopRecordingOnFullDisk() const {
    CViewerDlg* d = m_d;
    d->m_pHousekeeping->SetStopRecording([d] {
        // Goes through every tab and not just the current one, since a tab in the background can
        // be recording to the same disk. Tabs without a session or in a state other than live are
        // left alone.
        for (int tab = 0; tab < CMainLayout::kTabs; ++tab) {
            CServerSession* s = d->m_pConnections->Session(tab);
            if (s != nullptr && s->m_byState == CServerSession::kLive) {
                s->RecordEnd();
            }
        }
    });
}

void CViewerWiring::SetUpSliders() const {
    CViewerDlg* d = m_d;
    struct SliderSetup {
        int id;
        unsigned channel, active, thumb;
        int pos, l, t, r, b;
    };
    // A thumb of 0 means the slider gets no thumb picture. The start positions 50, 100 and 50
    // count on the common range 0 to 100 set in the loop.
    const SliderSetup sliders[] = {{1134, 461, 460, 0, 50, 1, 1, 1, 1},
                                   {1136, 462, 463, 464, 100, 1, 0, 1, 0},
                                   {1135, 465, 466, 0, 50, 1, 1, 1, 1}};
    for (const SliderSetup& s : sliders) {
        CBitmapSlider* slider = d->m_pLayout->Slider(s.id);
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
    // The mixer gets its two buttons and the two volume sliders once their pictures and range are
    // set. Slider 1134 is left out because the housekeeping drives it as the disk gauge.
    d->m_pDevices->InitMixer({d->m_pLayout->Button(1198), d->m_pLayout->Button(1199),
                              d->m_pLayout->Slider(1135), d->m_pLayout->Slider(1136)});
}

// To be called once, after the layout has made the buttons: a second call would connect everything
// again and run each handler twice per click.
void CViewerWiring::ConnectButtons() const {
    CViewerDlg* d = m_d;
    auto on = [d](int id, auto handler) {
        // The window is the context object, so Qt drops the connection when the window is
        // destroyed and no handler runs on a dead pointer.
        QObject::connect(d->m_pLayout->Button(id), &QAbstractButton::clicked, d, handler);
    };
    on(1000, [d] { d->OnExit(); });
    on(1008, [d] { d->OnStartManager(); });
    on(1027, [d] { d->OnStartBackup(); });
    on(1009, [d] { d->OnShowLog(); });
    on(1198, [d] { d->m_pDevices->OnTalk(); });
    on(1199, [d] { d->m_pDevices->OnSpeaker(); });
    on(1119, [d] { d->OnLock(); });
    on(1019, [d] { d->OnFullScreen(); });
    on(1032, [d] { d->OnSequence(); });
    on(1078, [d] { d->m_pBarCommands->SessionPause(); });
    on(1010, [d] { d->m_pConnections->ConnectSelected(); });
    on(1011, [d] {
        CSearchDlg::OnSearch(*d, d->m_pSearchDlg, d, d->Now());
        // Read after OnSearch returns, so the window is told of the dialog that the pointer holds
        // then, not the one from before the click.
        d->SetSearchWindow(d->m_pSearchDlg.get());
    });
    on(1006, [d] { kxlists::RunConfigCommand(*d, *d->m_pSettings, d->m_strProgramFolder, d); });
    on(1017, [d] { d->m_pLayout->OnPageButton(false); });
    on(1018, [d] { d->m_pLayout->OnPageButton(true); });
    for (int split = 1; split <= 4; ++split) {
        // The split buttons have consecutive ids: 1095 for split 1 up to 1098 for split 4.
        on(1094 + split, [d, split] { d->m_pLayout->OnSplitButton(split); });
    }
    for (int tab = 0; tab < CMainLayout::kTabs; ++tab) {
        QObject::connect(d->m_pLayout->TabButton(tab), &QAbstractButton::clicked, d, [d, tab] {
            // A click on a tab ends a running sequence first. The stop belongs here and not in
            // SelectTab, because the sequence itself changes tabs through SelectTab and would end
            // itself.
            d->StopSequence();
            d->SelectTab(tab);
        });
    }
    for (int id : {1200, 1201, 1202, 1203, 1204, 1205, 1012, 1021}) {
        on(id, [d, id] { d->m_pChannelControls->OnCommand(id); });
    }
}

CTrayLock::Hooks CViewerWiring::TrayLockHooks() const {
    CViewerDlg* d = m_d;
    CTrayLock::Hooks hooks;
    hooks.hide = [d] {
        // The current windows are put away before the main window, and the show hook lays them out
        // again with ApplyLayout once the main window is visible.
        d->m_pLayout->HideCurrentWindows();
        d->hide();
    };
    hooks.show = [d] {
        d->show();
        d->raise();
        d->activateWindow();
        d->ApplyLayout();
    };
    hooks.askPassword = [d] {
        CLoginDlg dlg(
            CLoginDlg::ForViewer(), [d](const QString& t) { return d->VerifyPassword(t); },
            CLoginDlg::kUnlock);
        // exec blocks this call but keeps handling events, so timers and other callbacks still run
        // while the password is asked. Only IDOK unlocks; cancelling or closing the dialog returns
        // false.
        return dlg.exec() == CLoginDlg::IDOK;
    };
    return hooks;
}
