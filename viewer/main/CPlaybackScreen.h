// The playback control's view of the main window: the layout, the tab
// buttons, the status labels, the pause and record buttons, the control
// bar's playback face, and the open search window's calendar.
#pragma once

#include "viewer/search/IPlaybackShell.h"

#include <functional>

class CMainLayout;
class IControlBar;
class ISearchWindow;
class IViewerShell;

class CPlaybackScreen final : public IPlaybackShell {
public:
    // bar and window are asked for at each call: both come and go.
    CPlaybackScreen(CMainLayout& layout, IViewerShell& shell, std::function<IControlBar*()> bar,
                    std::function<ISearchWindow*()> window);

    void SelectTab(int tab) override;
    void SetTabText(int tab, const QString& text) override;
    void RepaintTabs() override;
    void SetLayout(int page, int split) override;
    void EnableSplitButtons(bool twoByTwo, bool threeByThree, bool fourByFour) override;
    Cell PlaceCell(int place, int split) const override;
    void ShowLogoPane(int place, bool show) override;
    void ShowLogoPanes(int count) override;
    int SelectedPlace() const override;
    void SetSelectedPlace(int place) override;
    void EnableRecordButton(bool enable) override;
    void ShowActionButtons() override;
    void SetPauseButton(bool paused) override;
    void SetStatus(const QString& name, const QString& time, const QString& text1,
                   const QString& text2) override;
    void UpdateStatus(int flag, const QString& time, const QString& now, const QString& text1,
                      const QString& text2) override;
    void SetStatusTimes(const QString& time, const QString& now, const QString& text1,
                        const QString& text2) override;
    void ShowNotice(const QString& title, const QString& line1, const QString& line2,
                    const QString& line3, int ms) override;
    void ShowPlaybackBar(bool local) override;
    void StartPlay() override;
    void ResetSpeed() override;
    void RefreshPlayControls() override;
    void EnablePlayButtons(bool enable) override;
    void ResetRecordTime() override;
    void SetRecordTimePos(int seconds) override;
    void SetRecordRange(CInfoServer* server, const QDateTime& begin, const QDateTime& end) override;
    void HideSearchWindow() override;

private:
    CMainLayout& m_layout;
    IViewerShell& m_shell;
    std::function<IControlBar*()> m_bar;
    std::function<ISearchWindow*()> m_window;
};
