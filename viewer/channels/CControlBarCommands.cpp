/*
 * Turns control bar and pause commands into changes on the current tab's session, calls to its
 * server and updates on screen. Each command asks the currentSession hook afresh, so it acts on
 * the tab that is current at that moment. Hooks that are not set are skipped. ShowCurrentTab goes
 * the other way: it reads the session's state and sets the bar to match.
 */
#include "viewer/channels/CControlBarCommands.h"

#include "common/db/CUiStringTable.h"
#include "outside/Servoc/CInfoServer.h"
#include "viewer/channels/IControlBar.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/IServerCalls.h"

namespace {

constexpr int kTextPlayState = 194;

}  // namespace

CControlBarCommands::CControlBarCommands(IServerCalls& calls, Hooks hooks)
    : m_calls(calls), m_hooks(std::move(hooks)) {}

CServerSession* CControlBarCommands::CurrentSession() {
    return m_hooks.currentSession ? m_hooks.currentSession() : nullptr;
}

// Modes 2 and 3 end a pause first, on the session and on the pause button alike, so the two agree.
// The text is shown for every mode, even without a session.
void CControlBarCommands::ShowPlaybackMode(const QString& text, int mode) {
    if (mode == 2 || mode == 3) {
        if (CServerSession* s = CurrentSession()) {
            s->SetPause(false, true);
            if (m_hooks.setPauseLook) {
                m_hooks.setPauseLook(false);
            }
        }
    }
    if (m_hooks.setModeText) {
        m_hooks.setModeText(text);
    }
}

void CControlBarCommands::SelectChannel(int position) {
    CServerSession* s = CurrentSession();
    if (s == nullptr || position < 0 || position >= CServerSession::kPlaces) {
        return;
    }
    const int split = s->m_bySplit;
    if (split != 4) {
        // The page start is the position rounded down to a full page: with split 3, position 10
        // gives 10 - 10 % 9 = 9, so the page starting at 9 is shown. Split 4 has all 16 places on
        // one page, so it only drops the old selection.
        const int perPage = split * split;
        if (perPage > 0 && m_hooks.showPage) {
            m_hooks.showPage(position - position % perPage, split);
        }
        if (split == 1) {
            // In 1 x 1 the layout moves the selection with the page.
            return;
        }
    } else if (m_hooks.deselectTile) {
        m_hooks.deselectTile();
    }
    if (m_hooks.selectTile) {
        m_hooks.selectTile(position);
    }
}

// The server check also protects Relay, which dereferences m_pServer once this returns true.
bool CControlBarCommands::RelaysReachDevice(const CServerSession* session) {
    return session != nullptr && session->m_byState == CServerSession::kLive &&
           session->m_pServer != nullptr && !session->IsVirtual();
}

void CControlBarCommands::Relay(int relay) {
    CServerSession* s = CurrentSession();
    if (relay < 1 || relay > 4 || !RelaysReachDevice(s)) {
        return;
    }
    std::uint8_t& on = s->m_bRelay[static_cast<std::size_t>(relay - 1)];
    // The relay number goes in the high byte and the low bit is set when the stored flag was 1:
    // relay 3 sends 0x0301 then, and 0x0300 otherwise. The flag flips before the call and does not
    // depend on its outcome.
    auto value = static_cast<std::uint16_t>(relay << 8);
    if (on == 1) {
        value = static_cast<std::uint16_t>(value | 1);
        on = 0;
    } else {
        on = 1;
    }
    m_calls.SetRelayCmd(*s->m_pServer, value);
}

void CControlBarCommands::SessionPause() {
    CServerSession* s = CurrentSession();
    if (s == nullptr || s->m_byState == CServerSession::kIdle) {
        return;
    }
    // Both values are taken before SetPause runs, so every step below works from the same
    // decision.
    const bool pause = s->m_bPause == 0;
    const int state = s->m_byState;
    if (state == CServerSession::kGateway) {
        s->SetPause(pause, false);
        if (m_hooks.pauseGatewayTiles) {
            m_hooks.pauseGatewayTiles(m_hooks.currentTab ? m_hooks.currentTab() : 0, pause);
        }
    } else {
        s->SetPause(pause, true);
        // The play controls follow only where something is played back: no server, or a state past
        // kLive. A plain live tab leaves the bar alone. ResumePlay takes the opposite sense, 0 for
        // a pause.
        if (s->m_pServer == nullptr || state > CServerSession::kLive) {
            if (m_hooks.setModeText) {
                m_hooks.setModeText(UiText(kTextPlayState));
            }
            if (m_pBar != nullptr) {
                m_pBar->ResumePlay(pause ? 0 : 1);
            }
        }
        // Only a search session with a server has the pause sent on to that server.
        if (state == CServerSession::kSearch && s->m_pServer != nullptr) {
            m_calls.SetSearchPause(*s->m_pServer, pause ? 1 : 0);
        }
    }
    if (m_hooks.setPauseLook) {
        m_hooks.setPauseLook(pause);
    }
    if (m_hooks.refreshChannelPanel) {
        m_hooks.refreshChannelPanel();
    }
}

void CControlBarCommands::ClearBar() {
    if (m_pBar == nullptr) {
        return;
    }
    m_pBar->EnableChannelButtons(0, CServerSession::kPlaces);
    m_pBar->ShowPage(0, 0, CServerSession::kPlaces);
    m_pBar->SetLiveMode(1, 0);
    m_pBar->EnableRelayButtons(true);
    m_pBar->InitRecordTime();
}

void CControlBarCommands::ShowCurrentTab() {
    CServerSession* s = CurrentSession();
    if (m_pBar == nullptr) {
        return;
    }
    if (s == nullptr || s->m_byState == CServerSession::kIdle) {
        ClearBar();
        return;
    }
    // The cases run from idle through playback to live and gateway, each narrowing what is left.
    // The page values are used only by the last two.
    const int page = s->m_nPage;
    const int perPage = s->m_bySplit * s->m_bySplit;
    const int state = s->m_byState;
    if (state != CServerSession::kLive && state != CServerSession::kGateway) {
        // The second argument is 1 only for states numbered above kSearch, so the numeric order of
        // the states matters here.
        m_pBar->SetLiveMode(0, state > CServerSession::kSearch ? 1 : 0);
        return;
    }
    m_pBar->SetLiveMode(1, 0);
    m_pBar->EnableRelayButtons(RelaysReachDevice(s));
    const bool up = s->m_bEstablished != 0 && s->m_bDisconnected == 0;
    if (state == CServerSession::kGateway) {
        m_pBar->EnableChannelButtons(1, CServerSession::kPlaces);
        m_pBar->ShowPage(page, perPage, CServerSession::kPlaces);
    } else if (!up) {
        // Not logged in yet, or the connection is lost: nothing to pick.
        m_pBar->EnableChannelButtons(0, CServerSession::kPlaces);
        m_pBar->ShowPage(page, perPage, CServerSession::kPlaces);
    } else if (s->IsVirtual()) {
        m_pBar->EnableChannelButtons(1, CServerSession::kPlaces);
        m_pBar->SetChannelMask(page, perPage, s->m_wChannelMask.load());
    } else {
        // Read once, so that the enabled buttons and the page agree even if the count changes in
        // between.
        const int count = s->m_nCount.load();
        m_pBar->EnableChannelButtons(1, count);
        m_pBar->ShowPage(page, perPage, count);
    }
}
