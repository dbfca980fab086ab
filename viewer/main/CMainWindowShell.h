// The main window's side of what the server connections decide: tab texts
// and tab changes, notices, the current tab's layout and controls, the
// control bar's indicators, the logo panes, the server tree's states and
// the display hold timer, carried out on the window's areas. The
// connections, the pane selection and the playback screen hold it as their
// IViewerShell.
#pragma once

#include "viewer/session/IViewerShell.h"

class CViewerDlg;

class CMainWindowShell final : public IViewerShell {
public:
    explicit CMainWindowShell(CViewerDlg& window) : m_d(window) {}

    void SetTabText(int tab, const QString& text) override;
    void SelectTab(int tab) override;
    void ShowNotice(const QString& title, const QString& line1, const QString& line2,
                    const QString& line3, int ms) override;
    void ApplyLayout() override;
    void SetSplit(int split, int firstPlace) override;
    void EnableSplitButtons(bool threeByThree, bool fourByFour) override;
    void EnableRecordButton(bool enable) override;
    void EnableLayoutButtons() override;
    void ShowLiveTabControls(int tab) override;
    void ShowChannelPanel() override;
    void ResetChannelPanel() override;
    void SetRecordButtonIdle() override;
    void ClearSelectedLiveWindow() override;
    void ClearControlBar() override;
    void ResetControlBarIndicators() override;
    void SetEventIndicator(int place, int state) override;
    void CloseCameraMenu() override;
    void RunCloseCommand() override;
    void TalkOff() override;
    void ShowLogoPanes(int count) override;
    void ShowPageLogos() override;
    void RepaintTree() override;
    void UpdateServerImage(CInfoServer* server) override;
    void StartHoldTimer() override;

private:
    CViewerDlg& m_d;
};
