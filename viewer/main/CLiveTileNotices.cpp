/*
 * Sorts the notices of the live tiles by message number and passes each to the part that acts on
 * it. Record and format notices carry only a window id, so FindWindowPlace turns it into a tab and
 * place before the session is used. Closing() stops the video notices, while sound is still passed
 * on.
 */
#include "viewer/main/CLiveTileNotices.h"

#include "livewnd/pipeline/LiveNotices.h"
#include "livewnd/record/RecFile.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "outside/Servoc/CInfoServer.h"
#include "viewer/channels/CChannelControls.h"
#include "viewer/main/CMainLayout.h"
#include "viewer/main/CRecordHousekeeping.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/ISessionWindow.h"
#include "viewer/talk/LiveAudio.h"

CLiveTileNotices::CLiveTileNotices(Parts parts) : m_parts(std::move(parts)) {}

bool CLiveTileNotices::IsTileNotice(unsigned message) {
    return message == livewnd::WM_LIVE_RECORD_FILE || message == WM_LIVE_VIDEO_FORMAT ||
           message == WM_LIVE_VIDEO_CODEC || message == WM_LIVE_AUDIO;
}

void CLiveTileNotices::Handle(platform::NoticeEvent& n) {
    switch (n.Message()) {
        case livewnd::WM_LIVE_RECORD_FILE:
            OnRecordFile(n);
            return;
        case WM_LIVE_VIDEO_FORMAT:
        case WM_LIVE_VIDEO_CODEC:
            // A format notice first lets the tile join its tab's recording and then goes on to the
            // channel controls; a codec notice does only the second.
            if (n.Message() == WM_LIVE_VIDEO_FORMAT && !Closing()) {
                FollowTabRecording(n.WParam());
            }
            if (m_parts.channelControls != nullptr && !Closing()) {
                m_parts.channelControls->HandleNotice(n.Message(), n.WParam(), n.LParam());
            }
            return;
        case WM_LIVE_AUDIO: {
            // Only the selected tile is heard; the block goes in any case.
            ISessionWindow* w = m_parts.connections->SelectedWindow();
            // Called even while closing, with id 0 when no window is selected.
            PlayLiveAudio(m_parts.audio, Closing(), w != nullptr ? w->NoticeId() : 0, n);
            return;
        }
        default:
            return;
    }
}

// Returns the first match by tab, then place. Without a match both outputs stay untouched, so
// callers must test the result.
bool CLiveTileNotices::FindWindowPlace(platform::WPARAM window, int* tab, int* place) const {
    for (int t = 0; t < CMainLayout::kTabs; ++t) {
        CServerSession* s = m_parts.connections->Session(t);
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

void CLiveTileNotices::OnRecordFile(platform::NoticeEvent& notice) {
    // The texts are taken from the notice before the window lookup, so they are taken even if the
    // window is gone.
    auto texts = notice.TakeValue<livewnd::RecordFileTexts>();
    int tab = -1;
    int place = -1;
    if (!texts || !FindWindowPlace(notice.WParam(), &tab, &place)) {
        return;
    }
    // The successful lookup has shown that this session and window exist, so neither is tested
    // again.
    CServerSession* s = m_parts.connections->Session(tab);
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
    // Channel and server index must come from the same numbering. A virtual server's tile at place
    // index 5 that shows channel 2 of another server is stored as channel 5.
    closed.channel = virtualChannel ? tile->m_nPlaceIndex.load() : tile->m_nChannel.load();
    closed.startDate = texts->value.startDate;
    closed.startTime = texts->value.startTime;
    closed.recordData = texts->value.recordData;
    closed.isEvent = texts->value.isEvent;
    closed.recordPath = texts->value.recordPath;
    m_parts.housekeeping->AddRecordRow(closed);
}

void CLiveTileNotices::FollowTabRecording(platform::WPARAM window) {
    // A tile's first picture since it connected: a tab that records takes
    // it in too. (Record the whole tab reaches a tile that has no picture
    // yet to no effect, so a click soon after the login would record only
    // the channels already showing.)
    int tab = -1;
    int place = -1;
    if (!FindWindowPlace(window, &tab, &place)) {
        return;
    }
    CServerSession* s = m_parts.connections->Session(tab);
    ISessionWindow* w = s->Window(place);
    CKVXLiveWnd* tile = w->LiveWnd();
    // The m_bRecordOn test keeps a later format notice from starting a recording that already
    // runs.
    if (s->m_byState == CServerSession::kLive && s->m_bRecord != 0 && tile != nullptr &&
        tile->m_bLive != 0 && tile->m_bHasVideo != 0 && tile->m_bRecordOn == 0) {
        w->SetCHCmd(CServerSession::kCodeRecordStart, false, 0);
    }
}
