/*
 * Plays recordings in the viewer's tabs, either over a search connection to a device or from
 * files. For a device, OpenSearchServer binds a server to a tab and connects, the range notice
 * connects the session's search, StartPlayback sends the chosen start time, and the ready notice
 * starts the search. For files, StartPlayback hands each chosen window its first one, and each
 * end-of-file notice looks up the next ten-minute slot from what m_slots remembers. A session
 * names its server in m_pServer and a server its tab in m_nSession. SessionOf compares the two
 * before a server's notice acts, so unbinding them is what silences late notices.
 */
#include "viewer/search/CPlaybackControl.h"

#include "common/db/CUiStringTable.h"
#include "livewnd/pipeline/LiveNotices.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "viewer/main/CRecordHousekeeping.h"
#include "viewer/search/CRecordSearchModel.h"
#include "viewer/search/IPlaybackShell.h"
#include "viewer/search/ISearchWindow.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/IServerCalls.h"
#include "viewer/session/ISessionWindow.h"

#include <algorithm>

namespace {

// Every window starts with the device's smallest picture; the first frame
// tells the real size.
constexpr int kInitWidth = 352;
constexpr int kInitHeight = 240;

// ShowPlayback tests a model against these in a fixed order: equal to 0x8003, then below 0x8000,
// then up to 0x4000 but not 0x2001. So 0x3000 gets four places, while 0x2001 and 0x5000 get one.
constexpr std::uint16_t kNineChannelDvr = 0x8003;
constexpr std::uint16_t kFirstDvr = 0x8000;
constexpr std::uint16_t kLastSmallModel = 0x4000;
constexpr std::uint16_t kOneChannelServer = 0x2001;

// The same number as WM_PLAY_FILE_END of the player's playback window.
constexpr unsigned kPlayFileEnd = platform::WM_USER + 1121;

// Bit i stands for place i counted from 0: a mask of 0x0005 holds places 0 and 2, which are
// channels 1 and 3.
bool HasBit(std::uint16_t mask, int i) {
    return (mask & (1u << i)) != 0;
}

}  // namespace

// The pointers in parts are borrowed: they are kept as given and not deleted here, so what they
// point to must outlive this object.
CPlaybackControl::CPlaybackControl(Parts parts) : m_parts(std::move(parts)) {}

QString CPlaybackControl::Text(int n) const {
    return m_parts.texts != nullptr ? m_parts.texts->GetAt(n) : UiText(n);
}

// A missing connections object counts as closing. The notice handlers ask this first and may then
// use the connections without a test of their own.
bool CPlaybackControl::Closing() const {
    return m_parts.connections == nullptr || m_parts.connections->IsClosing();
}

// The tab is checked before it is used as an index, since a server that is in no tab carries -1.
// The server is only compared, not read, so a pointer that matches no session is refused without
// being followed.
CServerSession* CPlaybackControl::SessionOf(const CInfoServer* server, int tab) const {
    if (server == nullptr || tab < 0 || tab >= CViewerConnections::kTabs) {
        return nullptr;
    }
    CServerSession* session = m_parts.connections->Session(tab);
    return session != nullptr && session->m_pServer == server ? session : nullptr;
}

// A play notice names its window by id, so the windows now held are searched for it, and one that
// is no longer held finds nothing. tab and place are written only on a hit.
bool CPlaybackControl::FindWindow(platform::WPARAM window, int* tab, int* place) const {
    for (int t = 0; t < CViewerConnections::kTabs; ++t) {
        CServerSession* s = m_parts.connections->Session(t);
        for (int p = 0; s != nullptr && p < kPlaces; ++p) {
            if (ISessionWindow* w = s->Window(p); w != nullptr && w->NoticeId() == window) {
                *tab = t;
                *place = p;
                return true;
            }
        }
    }
    return false;
}

// --------------------------------------------------------------- rules

bool CPlaybackControl::RangeOf(const RECRANGE_DATA& r, QDateTime* begin, QDateTime* end) {
    const WORD words[] = {r.wBeginYear, r.wBeginMonth, r.wBeginDay, r.wBeginHour, r.wBeginMinute,
                          r.wEndYear,   r.wEndMonth,   r.wEndDay,   r.wEndHour,   r.wEndMinute};
    if (std::all_of(std::begin(words), std::end(words), [](WORD w) { return w == 0; })) {
        return false;
    }
    // The words come from the device: a date that does not exist is no range.
    auto make = [](WORD year, WORD month, WORD day, WORD hour, WORD minute, QDateTime* out) {
        // Years count from 2000: the words 24, 3, 5, 14, 30 become 2024-03-05 14:30:00. QDate
        // refuses month 0 or 31 April; the hour and minute need only an upper limit, as the words
        // are unsigned.
        const QDate date(2000 + year, month, day);
        if (!date.isValid() || hour > 23 || minute > 59) {
            return false;
        }
        *out = QDateTime(date, QTime(hour, minute, 0));
        // A valid date and a valid time can still make no valid local time, where a clock change
        // skips that hour.
        return out->isValid();
    };
    // Both ends are built in locals first, so a failed call leaves the caller's begin and end as
    // they were.
    QDateTime b;
    QDateTime e;
    if (!make(r.wBeginYear, r.wBeginMonth, r.wBeginDay, r.wBeginHour, r.wBeginMinute, &b) ||
        !make(r.wEndYear, r.wEndMonth, r.wEndDay, r.wEndHour, r.wEndMinute, &e) || !(b < e)) {
        return false;
    }
    *begin = b;
    *end = e;
    return true;
}

// The minute is cut down to its tens digit and the rest is written as zeros: 14:37:25 gives
// "14:30:00", the start of the ten-minute slot the time falls in.
QString CPlaybackControl::SlotText(const QDateTime& time) {
    const QTime t = time.time();
    return time.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(t.hour(), 2, 10, QLatin1Char('0')) + QLatin1Char(':') +
           QString::number(t.minute() / 10) + QStringLiteral("0:00");
}

QString CPlaybackControl::ChannelTimeText(int channel, const QDateTime& time) {
    return QStringLiteral("%1 CH, %2").arg(channel).arg(time.toString(QStringLiteral("HH:mm:ss")));
}

// The result runs from 0 to 599: 14:37:25 lies 7 minutes and 25 seconds into its slot, so it gives
// 7 * 60 + 25 = 445.
int CPlaybackControl::SlotPosition(const QDateTime& time) {
    const QTime t = time.time();
    return (t.minute() % 10) * 60 + t.second();
}

// ------------------------------------------------------- search window

CPlaybackControl::Choice CPlaybackControl::ChoiceOf(ISearchWindow& window) {
    // The choice is taken as a copy, so StartPlayback no longer depends on the window, which it
    // hides at its end. Only the server stays a pointer.
    Choice c;
    c.session = window.SessionIndex();
    // Whatever is not the file page counts as the server page, so the choice holds one of this
    // class's two values.
    c.page = window.PageChoice() == ISearchWindow::kFilePage ? kFilePage : kServerPage;
    const CRecordSearchModel& calendar = window.Calendar();
    c.server = calendar.m_pServer;
    c.recordType = calendar.m_nRecordType;
    c.date = calendar.m_strSelDate;
    c.slotTime = calendar.m_strSelTime;
    c.start = calendar.m_tStart;
    c.channelMask = calendar.m_wChannelMask;
    c.slotMask = window.FileSlotMask();
    for (int i = 0; i < kPlaces; ++i) {
        // This comes from the same mask that StartPlayback tests as well, so the two agree in a
        // choice made here. They can differ only in a choice filled in by hand.
        c.slotUsed[static_cast<std::size_t>(i)] = HasBit(c.slotMask, i);
        c.slotPath[static_cast<std::size_t>(i)] = window.FileSlotPath(i);
    }
    return c;
}

bool CPlaybackControl::OpenSearchServer(int session) {
    return m_pWindow != nullptr && OpenSearchServer(session, m_pWindow->Calendar().m_pServer);
}

void CPlaybackControl::StartPlayback() {
    if (m_pWindow != nullptr) {
        StartPlayback(ChoiceOf(*m_pWindow));
    }
}

void CPlaybackControl::CloseSearch() {
    if (m_pWindow != nullptr) {
        CloseSearch(m_pWindow->SessionIndex(), m_pWindow->Calendar().m_pServer);
    }
}

// Binds the tab to the server and starts the connection. Playing does not begin here: it follows
// from the notices and from StartPlayback.
bool CPlaybackControl::OpenSearchServer(int tab, CInfoServer* server) {
    CServerSession* session =
        tab >= 0 && tab < CViewerConnections::kTabs ? m_parts.connections->Session(tab) : nullptr;
    if (Closing() || session == nullptr || server == nullptr || m_parts.calls == nullptr) {
        return false;
    }
    // A tab still bound to a server closes its channels before the new server takes its place.
    if (session->m_pServer != nullptr) {
        session->CloseChannels();
        session->m_pServer = nullptr;
    }
    // OnRecRange acts only if the session holds this server and the mode is CONNECT_SEARCH, so
    // both are set before the connection can send its first notice. A failed start takes both
    // back.
    session->m_pServer = server;
    server->m_byConnectMode = CONNECT_SEARCH;
    if (!m_parts.calls->ServerConnect(*server, m_parts.notify, 1, tab)) {
        // Nothing started: the tab and the server are free again.
        session->m_pServer = nullptr;
        server->m_byConnectMode = 0;
        return false;
    }
    return true;
}

// Does nothing unless the tab's server is connected for a search, so a server connected for
// another purpose keeps its connection. The session must still hold its server when this is
// called.
void CPlaybackControl::CloseDeviceSearch(CServerSession& session) {
    CInfoServer* server = session.m_pServer;
    if (server == nullptr || server->m_byConnectMode != CONNECT_SEARCH) {
        return;
    }
    // A search left open in the tab would otherwise keep the server's
    // notices pointing here, and its end would close what plays now.
    session.CloseChannels();
    if (m_parts.calls != nullptr) {
        m_parts.calls->SetSearchStop(*server);
        m_parts.calls->ServerClose(*server);
    }
    // Undoing both sides makes SessionOf refuse what is still on its way: the server names no tab
    // and the session names no server.
    server->m_byConnectMode = 0;
    server->m_nSession = -1;
    session.m_pServer = nullptr;
}

// Binds the tab to the chosen source, sets up the chosen windows and, for files, starts each one.
// ShowPlayback then brings the shared controls in line with it.
void CPlaybackControl::StartPlayback(const Choice& c) {
    CServerSession* session = c.session >= 0 && c.session < CViewerConnections::kTabs
                                  ? m_parts.connections->Session(c.session)
                                  : nullptr;
    if (Closing() || session == nullptr) {
        return;
    }
    // The file page needs no server, so only the server page is tested. Record type 0, which an
    // unfilled Choice holds, is refused here along with anything above 3.
    if (c.page != kFilePage &&
        (c.server == nullptr || c.recordType < kBackupFiles || c.recordType > kDeviceSearch)) {
        return;
    }
    const int s = c.session;
    IPlaybackShell& shell = *m_parts.shell;
    shell.SelectTab(s);
    const QString t1 = Text(kTextPlayback);
    const QString t2 = Text(kTextPaused);
    shell.EnablePlayButtons(true);
    const int split = session->m_bySplit;
    if (c.page == kFilePage) {
        // This finds the old search through the session's server, so it has to run before that
        // pointer is cleared below.
        CloseDeviceSearch(*session);
        session->StopPump();
        session->m_byState = CServerSession::kFilePlayback;
        session->m_pServer = nullptr;
        // The picked slots take the place of the channel mask, so that ShowPlayback shows and
        // readies the same windows that get a file here.
        session->m_wChannelMask = c.slotMask;
        const QString name = QStringLiteral("File Search");
        shell.SetTabText(s, name);
        for (int i = 0; i < kPlaces; ++i) {
            ISessionWindow* w = session->Window(i);
            // A file picked by hand has no slot to go on from. The empty date left here makes
            // OnPlayFileEnd pause the window instead of looking for a next file. Places without a
            // file are cleared too, so nothing of an earlier playback remains.
            m_slots[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)] = Slot{};
            if (w == nullptr || !HasBit(c.slotMask, i) ||
                !c.slotUsed[static_cast<std::size_t>(i)]) {
                continue;
            }
            w->InitView(0, 0, kInitWidth, kInitHeight, kInitWidth, kInitHeight);
            const IPlaybackShell::Cell cell = shell.PlaceCell(i, split);
            w->SetShowRect(cell.x, cell.y, cell.w, cell.h, static_cast<std::uint8_t>(split));
            const QString& path = c.slotPath[static_cast<std::size_t>(i)];
            if (!path.isEmpty()) {
                w->PlayFile(s, i + 1, -1, path, false);
            }
        }
        shell.SetStatus(name, QString(), t1, t2);
    } else {
        CInfoServer& server = *c.server;
        // Record types 1 and 2 play files and need no connection of their own. Type 3 plays from
        // the device, which here gets only the start time; the session's SearchStart follows in
        // OnSearchReady.
        const bool local = c.recordType != kDeviceSearch;
        if (local) {
            session->StopPump();
            session->m_byState = c.recordType == kBackupFiles ? CServerSession::kBackupPlayback
                                                              : CServerSession::kRecordPlayback;
            // A server connected elsewhere keeps its connection's mode and
            // tab; local files need no connection.
            if (server.m_byConnectMode == 0 || server.m_byConnectMode == CONNECT_PLAYBACK) {
                server.m_byConnectMode = CONNECT_PLAYBACK;
                server.m_nSession = s;
            }
        } else {
            session->m_byState = CServerSession::kSearch;
            if (m_parts.calls != nullptr) {
                m_parts.calls->SetSearchTime(server, c.start.toSecsSinceEpoch());
            }
            server.m_nSession = s;
        }
        session->m_pServer = &server;
        session->m_wChannelMask = c.channelMask;
        session->m_tSearchTime = c.start.toSecsSinceEpoch();
        shell.SetTabText(s, server.m_strName);
        if (local) {
            // For model 0x8003 the places from 9 up are left out, even if the mask has a bit for
            // channels 10 to 16.
            const int places = server.String2Model() == kNineChannelDvr ? 9 : kPlaces;
            for (int i = 0; i < kPlaces; ++i) {
                // Each of the sixteen entries is cleared before the window is tested, so a skipped
                // place cannot keep the slot of an earlier playback.
                Slot& slot = m_slots[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)];
                slot = Slot{};
                ISessionWindow* w = session->Window(i);
                if (w == nullptr || i >= places || !HasBit(c.channelMask, i)) {
                    continue;
                }
                w->SetSearchTime(server.m_nIndex, i + 1, c.date, c.slotTime);
                slot = Slot{server.m_nIndex, i + 1, c.date, c.slotTime};
                w->InitView(0, 0, kInitWidth, kInitHeight, kInitWidth, kInitHeight);
                const IPlaybackShell::Cell cell = shell.PlaceCell(i, split);
                w->SetShowRect(cell.x, cell.y, cell.w, cell.h, static_cast<std::uint8_t>(split));
                // A step count of 0 asks for the chosen slot itself; OnPlayFileEnd asks with 1 for
                // the one after it. Without a file the window is still laid out, but plays
                // nothing.
                const QString path =
                    m_parts.lookup ? m_parts.lookup(server.m_nIndex, i + 1, c.date, c.slotTime, 0)
                                   : QString();
                if (!path.isEmpty()) {
                    w->PlayFile(s, i + 1, -1, path, false);
                }
            }
        }
        shell.SetStatus(server.m_strName, c.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:00")),
                        t1, t2);
    }
    // The bar, the layout and the selected place belong to the tab on screen, so a tab that is not
    // shown must not change them.
    if (s == m_parts.connections->CurrentTab()) {
        ShowPlayback(*session, c);
    }
    shell.HideSearchWindow();
    shell.RepaintTabs();
}

// Sets the shared controls for the tab on screen, chooses a layout that fits the model and the
// chosen windows, then shows those windows. It relies on the session's state, server and channel
// mask, which StartPlayback sets first.
void CPlaybackControl::ShowPlayback(CServerSession& session, const Choice& c) {
    IPlaybackShell& shell = *m_parts.shell;
    const int state = session.m_byState;
    m_parts.connections->m_pSelectServer = session.m_pServer;
    m_parts.connections->m_pSelectGroup = nullptr;
    shell.EnableRecordButton(false);
    shell.ShowActionButtons();
    // The playback face with no lit mode; the bar's play buttons start the
    // windows, which stay paused until then (a DVR search starts once the
    // device is ready).
    shell.ShowPlaybackBar(state > CServerSession::kSearch);
    // Whatever speed the last playback ended at, this one starts at 1x.
    shell.ResetSpeed();
    shell.ResetRecordTime();
    shell.EnableSplitButtons(true, true, true);

    // A split of n lays out n * n windows. places limits which windows are looked at, and largest
    // is the split to fall back on when the chosen windows do not fit. The file page keeps these
    // starting values; the server page adapts them to the model.
    int split = session.m_bySplit;
    int places = kPlaces;
    bool alwaysReady = false;
    int largest = 4;
    if (c.page != kFilePage && session.m_pServer != nullptr) {
        const std::uint16_t model = session.m_pServer->String2Model();
        if (model == kNineChannelDvr) {
            shell.EnableSplitButtons(true, true, false);
            split = std::min(split, 3);
            places = 9;
            largest = 3;
        } else if (model < kFirstDvr) {
            // Models below 0x8000 have their windows made ready at once, even in a device search,
            // where other windows are not readied here.
            alwaysReady = true;
            if (model <= kLastSmallModel && model != kOneChannelServer) {
                shell.EnableSplitButtons(true, false, false);
                split = 2;
                places = 4;
                largest = 2;
            } else {
                shell.EnableSplitButtons(false, false, false);
                split = 1;
                places = 1;
                largest = 1;
            }
        } else {
            // The other models from 0x8000 up get all sixteen places, whatever split the tab had.
            split = 4;
        }
    }
    const std::uint16_t mask = session.m_wChannelMask;
    int count = 0;
    int first = -1;
    for (int i = 0; i < places; ++i) {
        ISessionWindow* w = session.Window(i);
        if (w == nullptr || !HasBit(mask, i)) {
            continue;
        }
        ++count;
        if (first < 0) {
            first = i;
            // Selected before it gets ready, so the time of the picture it
            // shows reaches the status labels.
            w->SelectChannel();
        }
        shell.ShowLogoPane(i, false);
        w->Show(true);
        if (state > CServerSession::kSearch || alwaysReady) {
            w->PlayReady();
        }
    }
    // Five chosen windows do not fit a split of 2, as 5 > 4. Model 0x8003 then goes to 3 and the
    // file page to 4.
    if (count > split * split) {
        split = largest;
    }
    shell.SetLayout(0, split);
    if (first >= 0) {
        // OnPlayTime accepts times only from the shell's selected place, so the first window shown
        // has to be that place for its time to reach the status line.
        shell.SetSelectedPlace(first);
        session.Window(first)->SelectChannel();
    }
    if (state > CServerSession::kSearch) {
        shell.EnablePlayButtons(true);
    }
}

void CPlaybackControl::CloseSearch(int tab, CInfoServer* server) {
    CServerSession* session =
        tab >= 0 && tab < CViewerConnections::kTabs ? m_parts.connections->Session(tab) : nullptr;
    if (Closing() || session == nullptr) {
        return;
    }
    // The tab may have been taken by something else since: leave it then.
    if (session->m_pServer != nullptr && session->m_pServer != server) {
        return;
    }
    if (server != nullptr) {
        // The server may belong to another tab by now, and then its m_nSession must stay as it is.
        if (server->m_nSession == tab) {
            server->m_nSession = -1;
        }
        // Only a search connection that this tab still holds is closed. In the other cases
        // stopping the pump is enough, and the server keeps its connect mode. The test needs the
        // session's server, which is cleared only at the end.
        if (server->m_byConnectMode == CONNECT_SEARCH && session->m_pServer == server) {
            session->CloseChannels();
            server->m_byConnectMode = 0;
        } else {
            session->StopPump();
        }
    }
    session->m_byState = CServerSession::kIdle;
    session->m_pServer = nullptr;
}

// ------------------------------------------------------------- notices

void CPlaybackControl::OnRecRange(CInfoServer* server, const RECRANGE_DATA* range) {
    if (Closing() || server == nullptr || range == nullptr) {
        return;
    }
    QDateTime begin;
    QDateTime end;
    // An empty or impossible range ends here, so the session's search is not connected and the
    // shell keeps the range it had.
    if (!RangeOf(*range, &begin, &end)) {
        return;
    }
    // The mode is tested besides the tab, because a server shown in a tab may be connected for
    // something other than a search.
    CServerSession* session = SessionOf(server, server->m_nSession);
    if (session == nullptr || server->m_byConnectMode != CONNECT_SEARCH) {
        return;
    }
    m_parts.shell->SetRecordRange(server, begin, end);
    session->ConnectSearch(server->m_byConnNo);
}

void CPlaybackControl::OnSearchReady(CInfoServer* server) {
    if (Closing() || server == nullptr) {
        return;
    }
    const int tab = server->m_nSession;
    CServerSession* session = SessionOf(server, tab);
    if (session == nullptr) {
        return;
    }
    const std::uint16_t model = server->String2Model();
    const bool shown = tab == m_parts.connections->CurrentTab();
    if (shown) {
        m_parts.shell->EnableSplitButtons(true, true, model != kNineChannelDvr);
        int split = session->m_bySplit;
        if (model == kNineChannelDvr) {
            // Model 0x8003 has nine places, so a split of 4 comes down to 3, while 2 stays 2.
            split = std::min(split, 3);
        }
        m_parts.shell->SetLayout(0, split);
    }
    // The search starts in a hidden tab too, provided the login stands at 1. Only the layout and
    // the bar wait for the tab to be on screen.
    if (server->m_byLogin == 1) {
        session->SearchStart();
    }
    // The bar plays the tab on screen: another tab's device must not start
    // or pause that one.
    if (shown) {
        m_parts.shell->StartPlay();
    }
}

void CPlaybackControl::OnSearchState(CInfoServer* server, platform::LPARAM lParam) {
    if (Closing()) {
        return;
    }
    // This notice carries its tab in lParam, unlike the others, which take it from the server. The
    // server is not read before SessionOf, which also turns away a null one.
    const int tab = static_cast<int>(lParam);
    CServerSession* session = SessionOf(server, tab);
    if (session == nullptr) {
        return;
    }
    CServerSession* current = m_parts.connections->CurrentSession();
    const bool shown = current != nullptr && current->m_pServer == server;
    // The session's own pause flag decides which state is confirmed, as the notice brings only the
    // tab.
    if (session->m_bPause != 0) {
        session->SetPause(true, true);
        if (shown) {
            if (current->m_byState > CServerSession::kLive) {
                m_parts.shell->SetStatusTimes(QString(), QString(), QString(), Text(kTextPaused));
            }
            m_parts.shell->SetPauseButton(true);
        }
    } else {
        session->SetPause(false, true);
        // Only a repaint: resuming the bar's direction here would ask the
        // device again, and its confirmation would come back here for ever.
        m_parts.shell->RefreshPlayControls();
        if (shown) {
            m_parts.shell->SetPauseButton(false);
        }
    }
}

void CPlaybackControl::OnSearchEnd(CInfoServer* server, platform::LPARAM lParam) {
    if (Closing() || server == nullptr) {
        return;
    }
    // Kept in a local, since the server's m_nSession may be set to -1 below while the tab's number
    // is still needed for its text and logo panes.
    const int tab = server->m_nSession;
    CServerSession* session = SessionOf(server, tab);
    if (session == nullptr) {
        return;
    }
    // Only a session in the search state closes its channels and takes the server out of the tab.
    // In another state the channels are left alone.
    if (session->m_byState == CServerSession::kSearch) {
        session->CloseChannels();
        session->m_byState = CServerSession::kIdle;
        session->m_pServer = nullptr;
        server->m_nSession = -1;
    } else {
        session->m_byState = CServerSession::kIdle;
        session->m_pServer = nullptr;
    }
    IPlaybackShell& shell = *m_parts.shell;
    shell.SetTabText(tab, CViewerConnections::IdleTabText(tab));
    shell.RepaintTabs();
    const auto code = static_cast<std::int64_t>(lParam);
    // The end codes map onto consecutive texts: code 4 lies 2 after the first, so it shows text
    // 195 + 2 = 197. A code above the range shows the title alone, and one below it shows no
    // notice.
    if (code >= SERVER_END_DATA && code <= SERVER_END_ERROR) {
        shell.ShowNotice(Text(kTextEndTitle), QString(),
                         Text(kTextFirstEnd + static_cast<int>(code - SERVER_END_DATA)), QString(),
                         kEndNoticeMs);
    } else if (code > SERVER_END_ERROR) {
        shell.ShowNotice(Text(kTextEndTitle), QString(), QString(), QString(), kEndNoticeMs);
    }
    if (tab == m_parts.connections->CurrentTab()) {
        shell.ShowLogoPanes(session->m_bySplit * session->m_bySplit);
    }
}

void CPlaybackControl::OnPlayTime(platform::WPARAM window, platform::LPARAM lParam) {
    int tab = -1;
    int place = -1;
    // FindWindow fills in tab and place, so it has to come before the tests that use them. Only
    // the selected window of the tab on screen may move the time display.
    if (Closing() || !FindWindow(window, &tab, &place) ||
        tab != m_parts.connections->CurrentTab() || place != m_parts.shell->SelectedPlace()) {
        return;
    }
    // Going through 32 unsigned bits keeps a time with the top bit set positive: 0x80000000 is
    // 2147483648 and not a negative number.
    const auto seconds = static_cast<std::int64_t>(static_cast<std::uint32_t>(lParam));
    // Several frames can fall into one second, and the texts change only with the second. The
    // starting value -1 matches no time, so the first one gets through.
    if (seconds == m_tLastTime) {
        return;
    }
    m_tLastTime = seconds;
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds);
    CServerSession* session = m_parts.connections->Session(tab);
    const QString slot = SlotText(time);
    const QString channel = ChannelTimeText(session->Window(place)->Channel(), time);
    m_strLastTime = slot;
    const int position = SlotPosition(time);
    m_parts.shell->SetRecordTimePos(position);
    const int state = session->m_byState;
    if (state >= CServerSession::kSearch && state <= CServerSession::kRecordPlayback) {
        m_parts.shell->UpdateStatus(position, slot, channel, QString(), QString());
    } else {
        m_parts.shell->SetStatusTimes(slot, channel, QString(), QString());
    }
}

void CPlaybackControl::OnPlayFileEnd(platform::WPARAM window, platform::LPARAM serverIndex) {
    int tab = -1;
    int place = -1;
    if (Closing() || !FindWindow(window, &tab, &place)) {
        return;
    }
    // FindWindow has just found this window, so neither the session nor the window can be null.
    // The tab need not be on screen: a hidden one goes on to its next file too.
    ISessionWindow* w = m_parts.connections->Session(tab)->Window(place);
    Slot& slot = m_slots[static_cast<std::size_t>(tab)][static_cast<std::size_t>(place)];
    QString path;
    if (!slot.date.isEmpty() && m_parts.lookup) {
        path = m_parts.lookup(static_cast<int>(serverIndex), slot.channel, slot.date, slot.slotTime,
                              1);
    }
    // With no next file only this window pauses; the others play on.
    if (path.isEmpty()) {
        w->SetPause(true);
        return;
    }
    w->SetSearchTimeChange(1);
    // The slot moves on only once a file was found, so that the next end is looked up from the
    // file starting now and not from the one that just ended.
    slot.slotTime = CRecordHousekeeping::SlotAfter(slot.slotTime, 1);
    w->PlayFile(tab, place + 1, w->Channel(), path, true);
}

bool CPlaybackControl::HandleNotice(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) {
    // For the two play notices wParam is a window id and not a server, so this pointer must be
    // used only in the server cases. A known notice returns true even when its handler ignored it.
    auto* server = reinterpret_cast<CInfoServer*>(wParam);
    switch (message) {
        case WM_SERVER_REC_RANGE:
            OnRecRange(server, reinterpret_cast<const RECRANGE_DATA*>(lParam));
            return true;
        case WM_SERVER_SEARCH_READY:
            OnSearchReady(server);
            return true;
        case WM_SERVER_SEARCH_STATE:
            OnSearchState(server, lParam);
            return true;
        case WM_SERVER_SEARCH_END:
            OnSearchEnd(server, lParam);
            return true;
        case WM_PLAY_TIME:
            OnPlayTime(wParam, lParam);
            return true;
        case kPlayFileEnd:
            OnPlayFileEnd(wParam, lParam);
            return true;
        default:
            return false;
    }
}
