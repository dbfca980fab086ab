#include "viewer/main/CMainWindowShell.h"

#include "outside/Servoc/CInfoServer.h"
#include "uictrl/CSkinButton.h"
#include "viewer/channels/CControlBarCommands.h"
#include "viewer/channels/CControlBarDlg.h"
#include "viewer/channels/CPaneSelection.h"
#include "viewer/lists/CServerTree.h"
#include "viewer/lists/ServerTreeLook.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CTabSwitch.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/main/LayoutGeometry.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/talk/CLiveDeviceControls.h"

// The calls the window itself answers too (its buttons, its start-up and
// its areas make them) go to the window.

void CMainWindowShell::SelectTab(int tab) {
    m_d.SelectTab(tab);
}

void CMainWindowShell::ShowNotice(const QString& title, const QString& line1, const QString& line2,
                                  const QString& line3, int ms) {
    m_d.ShowNotice(title, line1, line2, line3, ms);
}

void CMainWindowShell::ApplyLayout() {
    m_d.ApplyLayout();
}

void CMainWindowShell::SetSplit(int split, int firstPlace) {
    m_d.SetSplit(split, firstPlace);
}

void CMainWindowShell::ResetChannelPanel() {
    m_d.ResetChannelPanel();
}

void CMainWindowShell::ClearSelectedLiveWindow() {
    m_d.ClearSelectedLiveWindow();
}

// The rest is carried out here.

void CMainWindowShell::SetTabText(int tab, const QString& text) {
    m_d.m_pLayout->SetTabText(tab, text);
}

void CMainWindowShell::EnableSplitButtons(bool threeByThree, bool fourByFour) {
    m_d.m_pLayout->EnableSplitButtons(true, threeByThree, fourByFour);
}

void CMainWindowShell::EnableRecordButton(bool enable) {
    m_d.m_pLayout->Button(1021)->setEnabled(enable);
}

void CMainWindowShell::EnableLayoutButtons() {
    m_d.m_pLayout->EnableSplitButtons(true, true, true);
}

void CMainWindowShell::ShowLiveTabControls(int tab) {
    // A tab that logs in is the current one; full screen shows no controls.
    if (m_d.m_pTabSwitch && tab == m_d.m_pConnections->CurrentTab() &&
        !m_d.m_pLayout->IsFullScreen()) {
        m_d.m_pTabSwitch->ShowTabControls();
    }
}

void CMainWindowShell::ShowChannelPanel() {
    m_d.m_pLayout->ShowActionButtons(false);
    m_d.m_pLayout->Panel(kxlayout::kChannelPanel)->show();
}

void CMainWindowShell::SetRecordButtonIdle() {
    // The tab is being closed: nothing is left to record.
    m_d.m_pLayout->Button(1021)->LoadBitmaps(271, 272, 0, 270);
    m_d.m_pLayout->Button(1021)->setEnabled(false);
}

void CMainWindowShell::ClearControlBar() {
    m_d.m_pBarCommands->ClearBar();
}

void CMainWindowShell::ResetControlBarIndicators() {
    m_d.m_pControlBar->StopEventBlink();
}

void CMainWindowShell::SetEventIndicator(int place, int state) {
    m_d.m_pControlBar->SetChannelEvent(static_cast<std::uint8_t>(state), place);
}

void CMainWindowShell::CloseCameraMenu() {
    // The device's own menu closes before the tab changes. The close travels
    // on the server's connection ahead of anything sent later, so no wait
    // is needed for the device to take it first.
    if (m_d.m_pDevices && m_d.m_pDevices->IsCameraMenuShown()) {
        m_d.m_pDevices->CloseDeviceMenu();
    }
}

void CMainWindowShell::RunCloseCommand() {
    if (m_d.m_pSelection) {
        m_d.m_pSelection->RunCloseCommand();
    }
}

void CMainWindowShell::TalkOff() {
    // Called before a live tab is disconnected or hidden: a held camera
    // move stops first, while its server is still connected.
    if (m_d.m_pDevices) {
        m_d.m_pDevices->StopHeldMove();
        m_d.m_pDevices->TalkOff();
    }
}

void CMainWindowShell::ShowLogoPanes(int count) {
    m_d.m_pLayout->ShowLogoPanes(count);
}

void CMainWindowShell::ShowPageLogos() {
    m_d.m_pLayout->ShowPageLogos();
}

void CMainWindowShell::RepaintTree() {
    m_d.m_pLayout->Tree()->RefreshStates();
    // The sessions' states changed: a tab that closed or failed its login
    // has nothing to record any more.
    if (m_d.m_pTabSwitch) {
        m_d.m_pTabSwitch->RefreshRecordButton(false);
    }
}

void CMainWindowShell::UpdateServerImage(CInfoServer* server) {
    if (server != nullptr && server->m_hTreeItem != nullptr) {
        m_d.m_pLayout->Tree()->SetItemImage(server->m_hTreeItem, kxlayout::TreeImage(server));
    }
}

void CMainWindowShell::StartHoldTimer() {
    m_d.m_holdTimer.start();
}
