/*
 * Carries out the playback control's requests by handing them to the main layout, the viewer
 * shell, the control bar or the search window. Layout and shell are references, so both must
 * outlive this object. Bar and window are fetched again through their functions, and a request
 * that finds null is dropped without a report. Nothing is queued or remembered here, so a caller
 * that needs the state on a bar opened later must ask again.
 */
#include "viewer/main/CPlaybackScreen.h"

#include "uictrl/CSkinButton.h"
#include "viewer/channels/IControlBar.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/LayoutGeometry.h"
#include "viewer/search/CRecordSearchModel.h"
#include "viewer/search/ISearchWindow.h"
#include "viewer/session/IViewerShell.h"

#include <QWidget>

namespace {

constexpr int kRecordButton = 1021;
constexpr int kPauseButton = 1078;
constexpr unsigned kPausedLook = 489;
constexpr unsigned kPlayLook = 264;
constexpr unsigned kPlayRollOver = 265;

}  // namespace

// Both functions must hold a target: they are called without a test, and calling an empty
// std::function throws. Returning null is the way to say that there is no bar or window at the
// moment.
CPlaybackScreen::CPlaybackScreen(CMainLayout& layout, IViewerShell& shell,
                                 std::function<IControlBar*()> bar,
                                 std::function<ISearchWindow*()> window)
    : m_layout(layout), m_shell(shell), m_bar(std::move(bar)), m_window(std::move(window)) {}

void CPlaybackScreen::SelectTab(int tab) {
    m_shell.SelectTab(tab);
}

void CPlaybackScreen::SetTabText(int tab, const QString& text) {
    m_layout.SetTabText(tab, text);
}

void CPlaybackScreen::RepaintTabs() {
    m_layout.RepaintCurrentTab();
}

void CPlaybackScreen::SetLayout(int page, int split) {
    m_layout.Layout(page, split);
}

void CPlaybackScreen::EnableSplitButtons(bool twoByTwo, bool threeByThree, bool fourByFour) {
    m_layout.EnableSplitButtons(twoByTwo, threeByThree, fourByFour);
}

// Worked out afresh from the screen size and the full screen state at the time of the call. A cell
// kept by the caller is out of date once either of them changes.
IPlaybackShell::Cell CPlaybackScreen::PlaceCell(int place, int split) const {
    const kxlayout::Rect r = kxlayout::CellRect(m_layout.ScreenWidth(), m_layout.ScreenHeight(),
                                                split, place, m_layout.IsFullScreen());
    return Cell{r.x, r.y, r.w, r.h};
}

void CPlaybackScreen::ShowLogoPane(int place, bool show) {
    m_layout.Pane(place).Show(show);
}

void CPlaybackScreen::ShowLogoPanes(int count) {
    m_layout.ShowLogoPanes(count);
}

int CPlaybackScreen::SelectedPlace() const {
    return m_layout.SelectedPlace();
}

void CPlaybackScreen::SetSelectedPlace(int place) {
    m_layout.SetSelectedPlace(place);
}

void CPlaybackScreen::EnableRecordButton(bool enable) {
    if (CSkinButton* b = m_layout.Button(kRecordButton)) {
        b->setEnabled(enable);
    }
}

// The action buttons and the channel panel take turns: this shows the one and hides the other, and
// CMainWindowShell::ShowChannelPanel does the reverse. Changing only one of the two would leave
// both on screen or neither.
void CPlaybackScreen::ShowActionButtons() {
    m_layout.ShowActionButtons(true);
    if (QWidget* panel = m_layout.Panel(kxlayout::kChannelPanel)) {
        panel->hide();
    }
}

void CPlaybackScreen::SetPauseButton(bool paused) {
    CSkinButton* b = m_layout.Button(kPauseButton);
    if (b == nullptr) {
        return;
    }
    // While paused, one bitmap serves for every look set here, so rolling over the button does not
    // change it. Otherwise 264 is paired with 265 for the roll-over. Both branches set the
    // roll-over, since the one from the previous state would otherwise stay.
    if (paused) {
        b->LoadBitmaps(kPausedLook, kPausedLook);
        b->SetRollOver(kPausedLook);
    } else {
        b->LoadBitmaps(kPlayLook, kPlayRollOver);
        b->SetRollOver(kPlayRollOver);
    }
    b->update();
}

void CPlaybackScreen::SetStatus(const QString& name, const QString& time, const QString& text1,
                                const QString& text2) {
    m_layout.SetStatus(name, time, text1, text2);
}

void CPlaybackScreen::UpdateStatus(int flag, const QString& time, const QString& now,
                                   const QString& text1, const QString& text2) {
    m_layout.UpdateStatus(flag, time, now, text1, text2);
}

void CPlaybackScreen::SetStatusTimes(const QString& time, const QString& now, const QString& text1,
                                     const QString& text2) {
    m_layout.SetStatusTimes(time, now, text1, text2);
}

void CPlaybackScreen::ShowNotice(const QString& title, const QString& line1, const QString& line2,
                                 const QString& line3, int ms) {
    m_shell.ShowNotice(title, line1, line2, line3, ms);
}

void CPlaybackScreen::ShowPlaybackBar(bool local) {
    if (IControlBar* bar = m_bar()) {
        bar->SetLiveMode(0, local ? 1 : 0);
    }
}

void CPlaybackScreen::StartPlay() {
    if (IControlBar* bar = m_bar()) {
        bar->StartPlay();
    }
}

void CPlaybackScreen::ResetSpeed() {
    if (IControlBar* bar = m_bar()) {
        bar->ResetSpeed();
    }
}

void CPlaybackScreen::RefreshPlayControls() {
    // IControlBar is not used as a widget elsewhere here, so the cast looks for the QWidget side
    // of the same object. It gives null both when there is no bar and when the bar is not a
    // widget, so one test covers both.
    if (auto* bar = dynamic_cast<QWidget*>(m_bar())) {
        bar->update();
    }
}

void CPlaybackScreen::EnablePlayButtons(bool enable) {
    if (IControlBar* bar = m_bar()) {
        bar->EnablePlayButtons(enable ? 1 : 0);
    }
}

void CPlaybackScreen::ResetRecordTime() {
    if (IControlBar* bar = m_bar()) {
        bar->InitRecordTime();
    }
}

void CPlaybackScreen::SetRecordTimePos(int seconds) {
    if (IControlBar* bar = m_bar()) {
        bar->SetRecordPosition(seconds);
    }
}

void CPlaybackScreen::SetRecordRange(CInfoServer* server, const QDateTime& begin,
                                     const QDateTime& end) {
    // The range goes straight into the open window's calendar; with no window open it is not kept
    // for the next one.
    if (ISearchWindow* w = m_window()) {
        w->Calendar().SetRecordRange(server, begin, end);
    }
}

void CPlaybackScreen::HideSearchWindow() {
    if (ISearchWindow* w = m_window()) {
        w->HideWindow();
    }
}
