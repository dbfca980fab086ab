// What the playback control asks of the main window: its screen (tabs,
// layout, logo panes, status labels, the pause and record buttons), the
// control bar's playback face, the record search calendar and the search
// window. The main window carries it out; tests write it down.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

class CInfoServer;

class IPlaybackShell {
public:
    virtual ~IPlaybackShell() = default;

    // --- tabs ---
    virtual void SelectTab(int tab) = 0;
    virtual void SetTabText(int tab, const QString& text) = 0;
    virtual void RepaintTabs() = 0;

    // --- layout of the current tab ---
    // Places page `page` of the current tab in a split (1 to 4 a side).
    virtual void SetLayout(int page, int split) = 0;
    // The 2 x 2, 3 x 3 and 4 x 4 buttons.
    virtual void EnableSplitButtons(bool twoByTwo, bool threeByThree, bool fourByFour) = 0;
    // The cell of a place (0-15) in a split, where its logo pane sits.
    struct Cell {
        int x = 0, y = 0, w = 0, h = 0;
    };
    virtual Cell PlaceCell(int place, int split) const = 0;
    virtual void ShowLogoPane(int place, bool show) = 0;
    // The logo panes of places 1 to count of the current tab.
    virtual void ShowLogoPanes(int count) = 0;
    // The selected live window's place in the current tab; -1 when none.
    virtual int SelectedPlace() const = 0;
    virtual void SetSelectedPlace(int place) = 0;

    // --- controls ---
    virtual void EnableRecordButton(bool enable) = 0;
    // The five channel action buttons shown, the channel panel hidden.
    virtual void ShowActionButtons() = 0;
    // Button 1078: the paused look (489) or the play look (264 / 265).
    virtual void SetPauseButton(bool paused) = 0;

    // --- status labels ---
    virtual void SetStatus(const QString& name, const QString& time, const QString& text1,
                           const QString& text2) = 0;
    virtual void UpdateStatus(int flag, const QString& time, const QString& now,
                              const QString& text1, const QString& text2) = 0;
    virtual void SetStatusTimes(const QString& time, const QString& now, const QString& text1,
                                const QString& text2) = 0;

    // --- the timed notice ---
    virtual void ShowNotice(const QString& title, const QString& line1, const QString& line2,
                            const QString& line3, int ms) = 0;

    // --- control bar ---
    // The playback face; local: stop, steps and pause enabled too.
    virtual void ShowPlaybackBar(bool local) = 0;
    // Speed 1 and play forward, no button lit.
    virtual void StartPlay() = 0;
    // Speed 1 lit and the current tab's windows at 1x; nothing plays.
    virtual void ResetSpeed() = 0;
    // Shows the play controls again as they stand; asks nothing of the
    // session or the device.
    virtual void RefreshPlayControls() = 0;
    // Stop, step back, step forward and pause.
    virtual void EnablePlayButtons(bool enable) = 0;
    // The record-time bar: cleared, or the position (0-599 s) in its slot.
    virtual void ResetRecordTime() = 0;
    virtual void SetRecordTimePos(int seconds) = 0;

    // --- search window and calendar ---
    virtual void SetRecordRange(CInfoServer* server, const QDateTime& begin,
                                const QDateTime& end) = 0;
    virtual void HideSearchWindow() = 0;

protected:
    IPlaybackShell() = default;
    IPlaybackShell(const IPlaybackShell&) = default;
    IPlaybackShell& operator=(const IPlaybackShell&) = default;
};
