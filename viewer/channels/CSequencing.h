// Sequencing: the video area pages through the current tab on its own and,
// after its last page, moves on to the next ticked tab that is live. The
// sequence dialog (CSequenceDlg) starts it; button 1032, a tab button and
// the exit stop it. The main window is reached through hooks and the step
// timer through a TickTimer, so the rules run on a hand-ticked timer.
#pragma once

#include "platform/tick_timer.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class CSequencing {
public:
    static constexpr int kTabs = 5;
    static constexpr int kMinWait = 3;
    static constexpr int kMaxWait = 60;
    static constexpr int kTimerId = 110;

    struct Hooks {
        std::function<int()> currentTab;
        // The state of a tab's session (0 idle, 1 live, 11 gateway, ...).
        std::function<int(int tab)> tabState;
        // The current tab's split (windows a side), first place shown, and
        // its server's channel count (-1 without a server).
        std::function<int()> split;
        std::function<int()> page;
        std::function<int()> channelCount;
        std::function<void(int page, int split)> layout;
        std::function<void(int tab)> selectTab;
        // Button 1032's look: pressed while sequencing.
        std::function<void(bool running)> showButton;
        // True while the program is closing: a late tick does nothing.
        std::function<bool()> closing;
    };

    CSequencing(Hooks hooks, std::unique_ptr<platform::TickTimer> timer);
    ~CSequencing();
    CSequencing(const CSequencing&) = delete;
    CSequencing& operator=(const CSequencing&) = delete;

    // The wait of the dialog's edit: 3 to 60 seconds; nothing for any other
    // text.
    static std::optional<int> ParseWait(const QString& text);

    // Starts with the ticked tabs and a wait of 3-60 s; a wait outside that
    // range starts nothing.
    void StartSequence(const std::array<bool, kTabs>& tabs, int waitSeconds);
    // One step (timer 110).
    void SequenceStep();
    // Stops a running sequence (button 1032, a tab button, the exit).
    void Stop();
    bool IsRunning() const { return m_bRunning; }
    int WaitSeconds() const { return m_nWait; }
    const std::array<bool, kTabs>& TabFlags() const { return m_bTab; }

private:
    // The first ticked tab after the current one whose session is live or a
    // gateway; -1 when none.
    int NextTab() const;
    // Makes a tab current, at its first page.
    void MoveTo(int tab);

    Hooks m_hooks;
    std::unique_ptr<platform::TickTimer> m_pTimer;
    std::array<bool, kTabs> m_bTab{};
    int m_nWait = kMinWait;
    bool m_bRunning = false;
};
