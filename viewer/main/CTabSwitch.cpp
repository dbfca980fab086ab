/*
 * Moves the main window from one tab to another and sets the controls to suit the new tab's state.
 * SelectTab first clears the selection and hides the old windows, then changes the current tab,
 * lays it out and calls ShowTabControls, which picks the idle, playback or live set. The session
 * list in m_connections is the shared state: the control methods read the current session from it,
 * so they show the new tab only after SetCurrentTab. Other areas of the window are reached through
 * hooks, and a hook left empty is skipped.
 */
#include "viewer/main/CTabSwitch.h"

#include "common/db/CUiStringTable.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "outside/Servoc/CInfoServer.h"
#include "uictrl/CSkinButton.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/LayoutGeometry.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/ISessionWindow.h"

#include <QDateTime>
#include <QWidget>

namespace {

constexpr int kRecordButton = 1021;
constexpr int kPauseButton = 1078;
// Status texts of a tab that plays recordings: the mode and the play state.
constexpr int kTextPlaybackMode = 200;
constexpr int kTextPlayState = 194;
// The last state a tab plays recordings in.
constexpr int kLastPlaybackState = 9;

// A gateway tab counts as live here, so it gets the channel panel and not the playback buttons.
bool IsLive(const CServerSession& s) {
    return s.m_byState == CServerSession::kLive || s.m_byState == CServerSession::kGateway;
}

}  // namespace

CTabSwitch::CTabSwitch(CMainLayout& layout, CViewerConnections& connections, Hooks hooks)
    : m_layout(layout), m_connections(connections), m_hooks(std::move(hooks)) {}

void CTabSwitch::SelectTab(int tab) {
    const int oldTab = m_connections.CurrentTab();
    CServerSession* next = m_connections.Session(tab);
    // An unknown tab number gives no session and ends here, before anything of the old tab has
    // been touched.
    if (m_bClosing || next == nullptr || tab == oldTab) {
        return;
    }
    CServerSession* old = m_connections.CurrentSession();
    // Nothing of the old tab stays selected or open in the panel area.
    if (m_hooks.leaveTab) {
        m_hooks.leaveTab();
    }
    // Looked up before clearSelection runs, because that hook deselects the live pane. Only a tile
    // playing a file has the action buttons disabled.
    if (CKVXLiveWnd* tile = m_layout.SelectedLiveWnd(); tile != nullptr && tile->m_bFilePlay != 0) {
        for (int id = CMainLayout::kFirstActionButton;
             id < CMainLayout::kFirstActionButton + CMainLayout::kActionButtons; ++id) {
            m_layout.Button(id)->setEnabled(false);
        }
    }
    if (m_hooks.clearSelection) {
        m_hooks.clearSelection();
    }
    m_connections.ClearSelection();
    if (m_hooks.resetChannelPanel) {
        m_hooks.resetChannelPanel();
    }
    // The old tab's button and split look.
    m_layout.SetTabLook(oldTab, false);
    // With equal splits the button is left lit, as the new tab lights the same one below.
    if (old != nullptr && old->m_bySplit != next->m_bySplit) {
        m_layout.SetSplitButtonLook(old->m_bySplit, false);
    }
    // The old tab's windows go; a tab that plays recordings pauses.
    if (old != nullptr) {
        const int state = old->m_byState;
        // The test takes the states from kSearch to kLastPlaybackState as one unbroken range, so a
        // new state numbered between them would be paused too. A tab already paused is left as it
        // is.
        if (state >= CServerSession::kSearch && state <= kLastPlaybackState && old->m_bPause == 0) {
            old->SetPause(true, true);
        }
        // Has to come before SetCurrentTab, while the old tab is still the current one.
        m_layout.HideCurrentWindows();
    }
    // The new tab, its server the selected one, laid out.
    m_connections.SetCurrentTab(tab);
    m_connections.m_pSelectGroup = nullptr;
    m_connections.m_pSelectServer = next->m_pServer;
    // Called here as well as from ShowTabControls, because that call is skipped in full screen and
    // the button would keep the old tab's state.
    RefreshRecordButton();
    m_layout.ApplyLayout();
    // Its button and split look.
    m_layout.SetTabLook(tab, true);
    m_layout.SetSplitButtonLook(next->m_bySplit, true);
    // Its controls.
    if (!m_layout.IsFullScreen()) {
        ShowTabControls();
    }
    // Its button repaints once the others have (timer 1235).
    m_layout.StartTabRepaint();
}

void CTabSwitch::ShowTabControls() {
    const CServerSession* s = m_connections.CurrentSession();
    if (s == nullptr || m_bClosing) {
        return;
    }
    if (s->m_byState == CServerSession::kIdle) {
        ShowIdleControls();
    } else if (!IsLive(*s)) {
        // Any state that is neither idle, live nor gateway ends up here, file playback included.
        ShowPlaybackControls(*s);
    } else {
        ShowLiveControls(*s);
    }
}

// There are three outcomes: recording not possible disables the button and puts out its light;
// possible with mayEnable sets both from the session; possible without mayEnable changes nothing,
// so a lit button stays lit.
void CTabSwitch::RefreshRecordButton(bool mayEnable) {
    const CServerSession* s = m_connections.CurrentSession();
    CSkinButton* record = m_layout.Button(kRecordButton);
    if (s == nullptr || record == nullptr) {
        return;
    }
    const bool canRecord = ButtonsOf(*s).record;
    if (!canRecord) {
        record->setEnabled(false);
        SetRecordLook(false);
    } else if (mayEnable) {
        record->setEnabled(true);
        SetRecordLook(s->m_bRecord != 0);
    }
}

// Both the record button and the split buttons take their answer from here, so they follow the
// same rule. A session without a server counts as not quad.
kxlayout::TabButtons CTabSwitch::ButtonsOf(const CServerSession& s) const {
    const bool quad = s.m_pServer != nullptr && s.m_pServer->m_byQuad != 0;
    return kxlayout::TabButtonsFor(m_layout.PageTabOf(&s), quad, s.m_bEstablished != 0);
}

// Offers all three splits without asking ButtonsOf, unlike the playback and live controls.
void CTabSwitch::ShowIdleControls() {
    m_layout.EnableSplitButtons(true, true, true);
    RefreshRecordButton();
    m_layout.ShowActionButtons(false);
    ShowChannelPanel(true);
    if (m_hooks.showBar) {
        m_hooks.showBar();
    }
    SetPauseLook(false);
    m_layout.ResetStatus(QString());
}

void CTabSwitch::ShowPlaybackControls(const CServerSession& s) {
    SetPauseLook(s.m_bPause != 0);
    RefreshRecordButton();
    m_layout.ShowActionButtons(true);
    ShowChannelPanel(false);
    if (m_hooks.showBar) {
        m_hooks.showBar();
    }
    const QString mode = UiText(kTextPlaybackMode);
    const QString play = UiText(kTextPlayState);
    // File playback shows a fixed name and no start time. Another playback state without a server
    // leaves the status labels as they were.
    if (s.m_byState == CServerSession::kFilePlayback) {
        m_layout.SetStatus(QStringLiteral("File Search"), QString(), mode, play);
    } else if (s.m_pServer != nullptr) {
        // The time is local and its seconds are always written as 00: a search time of 14:23:45
        // shows as 14:23:00.
        const QString start = QDateTime::fromSecsSinceEpoch(s.m_tSearchTime)
                                  .toString(QStringLiteral("yyyy-MM-dd HH:mm:00"));
        m_layout.SetStatus(s.m_pServer->m_strName, start, mode, play);
    }
    const kxlayout::TabButtons b = ButtonsOf(s);
    m_layout.EnableSplitButtons(b.twoByTwo, b.threeByThree, b.fourByFour);
}

void CTabSwitch::ShowLiveControls(const CServerSession& s) {
    m_layout.ShowActionButtons(false);
    ShowChannelPanel(true);
    if (m_hooks.showBar) {
        m_hooks.showBar();
    }
    // The bar's event keys show the events of this tab's windows only.
    if (m_hooks.stopEventBlink) {
        m_hooks.stopEventBlink();
    }
    // Runs after stopEventBlink, which would otherwise put out the indicators lit here. An empty
    // place, or a window without a live tile, is passed over; without a showEvent hook the loop
    // does not start.
    for (int p = 0; p < CServerSession::kPlaces && m_hooks.showEvent; ++p) {
        ISessionWindow* w = s.Window(p);
        CKVXLiveWnd* tile = w != nullptr ? w->LiveWnd() : nullptr;
        if (tile != nullptr && tile->IsEventDisplayed()) {
            m_hooks.showEvent(p);
        }
    }
    SetPauseLook(s.m_bPause != 0);
    RefreshRecordButton();
    const kxlayout::TabButtons b = ButtonsOf(s);
    m_layout.EnableSplitButtons(b.twoByTwo, b.threeByThree, b.fourByFour);
    m_layout.ResetStatus(s.m_pServer != nullptr ? s.m_pServer->m_strName : QString());
}

void CTabSwitch::SetPauseLook(bool paused) {
    CSkinButton* pause = m_layout.Button(kPauseButton);
    if (pause == nullptr) {
        return;
    }
    // While paused, 489 serves as both bitmaps and as the roll-over, so the button looks the same
    // under the mouse.
    pause->LoadBitmaps(paused ? 489 : 264, paused ? 489 : 265, 0, 0);
    pause->SetRollOver(paused ? 489 : 265);
    pause->update();
}

void CTabSwitch::SetRecordLook(bool recording) {
    if (CSkinButton* record = m_layout.Button(kRecordButton)) {
        // Only the first bitmap depends on recording; the others are the same in both looks.
        record->LoadBitmaps(recording ? 272 : 271, 272, 0, 270);
        record->update();
    }
}

void CTabSwitch::ShowChannelPanel(bool show) {
    if (QWidget* panel = m_layout.Panel(kxlayout::kChannelPanel)) {
        panel->setVisible(show);
    }
}
