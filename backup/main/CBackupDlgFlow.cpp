// The backup flow of CBackupDlg: Get info, the notices of Servoc and
// Bakvoc, start, pause, stop, keep-alive and closing.
#include "backup/main/CBackupDlg.h"

#include "common/db/CDaoException.h"
#include "common/db/CDaoRecordInfoSet.h"
#include "outside/Bakvoc/BakvocNotices.h"
#include "outside/Bakvoc/CKVXBackWnd.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"
#include "outside/Servoc/ServocRecords.h"
#include "platform/async_socket.h"
#include "uictrl/CButtonCol.h"
#include "uictrl/CKCBusyProgressCtrl.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// A recorded range as the device sent it; nothing when a field is out of
// its range or the range does not move forward.
bool RangeTimes(const RECRANGE_DATA& r, std::int64_t* begin, std::int64_t* end) {
    // Two-digit years count from 2000: 24, 3, 5, 14, 30 gives 2024-03-05 14:30:00 local time. A
    // year above 99, an impossible date or an hour of 24 gives false and leaves *out alone.
    auto make = [](int y, int mo, int d, int h, int mi, std::int64_t* out) {
        const QDate date(y + 2000, mo, d);
        if (!date.isValid() || h < 0 || h > 23 || mi < 0 || mi > 59 || y > 99) {
            return false;
        }
        *out = QDateTime(date, QTime(h, mi, 0)).toSecsSinceEpoch();
        return true;
    };
    // The end is converted only if the begin was good, so the comparison sees two written values.
    // On false *begin may already be set, so callers must use neither time.
    return make(r.wBeginYear, r.wBeginMonth, r.wBeginDay, r.wBeginHour, r.wBeginMinute, begin) &&
           make(r.wEndYear, r.wEndMonth, r.wEndDay, r.wEndHour, r.wEndMinute, end) && *begin < *end;
}

bool IsZeroRange(const RECRANGE_DATA& r) {
    return r.wBeginYear == 0 && r.wBeginMonth == 0 && r.wBeginDay == 0 && r.wBeginHour == 0 &&
           r.wBeginMinute == 0 && r.wEndYear == 0 && r.wEndMonth == 0 && r.wEndDay == 0 &&
           r.wEndHour == 0 && r.wEndMinute == 0;
}

}  // namespace

// Sorts platform notices by message and passes other events to QDialog. WParam changes its meaning
// with the message: a server pointer, a socket, a server's m_nIndex or a window pointer, so it
// must not be dereferenced before the case has settled which.
bool CBackupDlg::event(QEvent* e) {
    platform::NoticeEvent* n = platform::AsNotice(e);
    if (n == nullptr) {
        return QDialog::event(e);
    }
    auto* server = reinterpret_cast<CInfoServer*>(n->WParam());
    // Compares addresses only and reads nothing through the pointer, so a late notice from a
    // server no longer in the list is dropped. For the messages that carry something else in
    // WParam the result is not used.
    const bool known = std::find(m_servers.begin(), m_servers.end(), server) != m_servers.end();
    switch (n->Message()) {
        case WM_SERVER_SOCKET:
            OnServerSocket(n->WParam(), n->LParam());
            break;
        case WM_SERVER_LOGIN_FAIL:
            if (known) {
                OnLoginFail(server, n->LParam());
            }
            break;
        case WM_SERVER_REC_RANGE:
            if (known) {
                // The block owns the value until this case ends, which is long enough because
                // OnRecRange copies it first. Without a block LParam itself is taken as the
                // pointer.
                auto block = n->TakeValue<RECRANGE_DATA>();
                OnRecRange(server,
                           block ? &block->value : reinterpret_cast<const void*>(n->LParam()));
            }
            break;
        case WM_SERVER_BACKUP_REPLY:
            if (known) {
                OnBackupReply(server, n->LParam());
            }
            break;
        case WM_SERVER_BACKUP_END:
            if (known) {
                OnBackupEnd(server, n->LParam());
            }
            break;
        case WM_BACKUP_PROGRESS:
            OnBackupProgress(n->WParam(), n->LParam());
            break;
        case WM_BACKUP_FILE_DONE:
            OnBackupFileDone(reinterpret_cast<CKVXBackWnd*>(n->WParam()), n->LParam());
            break;
        case WM_BACKUP_WRITE_ERROR:
            OnBackupWriteError(reinterpret_cast<CKVXBackWnd*>(n->WParam()), n->LParam());
            break;
        case WM_SERVER_CLOSED:
            if (known) {
                OnServerClosed(server, n->LParam());
            }
            break;
        default:
            break;
    }
    return true;
}

// Each session has its own running flag, while m_bBackupRunning covers the whole dialog; the end
// handlers recompute that one from here. No sessions gives false.
bool CBackupDlg::AnySessionRunning() const {
    return std::any_of(m_sessions.begin(), m_sessions.end(),
                       [](const auto& s) { return s->m_bRunning != 0; });
}

// Opens a backup connection to the selected server and adds a session for it. Nothing is enabled
// yet: that waits for OnRecRange, which also sets m_bHasSession and so closes this path for the
// shown server.
void CBackupDlg::OnGetInfo() {
    CInfoServer* server = ServerAt(m_nSelected);
    if (server == nullptr || m_bHasSession) {
        return;
    }
    // The size before the push is the new session's place in m_sessions. The server and the
    // session both get this number, and OnServerClosed later uses it as an index, so sessions must
    // not be removed or reordered.
    const int n = static_cast<int>(m_sessions.size());
    server->m_byConnectMode = CONNECT_BACKUP;
    server->ServerConnect(this, 1, n);
    auto session = std::make_unique<CBackupSession>(this, n, m_nSelected);
    session->m_pServer = server;
    // The windows must exist before the range arrives, because BackConnectAll skips empty places.
    session->CreateBackWnds(m_strProgramFolder);
    session->m_bWindows = 1;
    m_sessions.push_back(std::move(session));
}

// Finds the server by its socket handle, since this notice carries no server pointer. A readable
// socket has its control packet read, and a finished connect sends the login.
void CBackupDlg::OnServerSocket(std::uintptr_t socket, std::intptr_t lParam) {
    for (CInfoServer* server : m_servers) {
        // Socket 0 matches no server, even one whose handle is 0.
        if (static_cast<std::uintptr_t>(server->m_hSocket) != socket || socket == 0) {
            continue;
        }
        if (platform::SelectError(lParam) != 0) {
            return;
        }
        const unsigned what = platform::SelectEvent(lParam);
        if (what == platform::FD_READ) {
            server->ReceivePacketControl();
        } else if (what == platform::FD_CONNECT) {
            server->SendLogin();
        }
        return;
    }
}

void CBackupDlg::OnLoginFail(CInfoServer* server, std::intptr_t lParam) {
    int text = -1;
    // The reason is in the low 16 bits, one bit per reason: 1, 2, 4, 8 and 16 pick texts 16 to 20.
    // For example 0x10004 is read as 4 and gives text 18; other values keep -1.
    switch (lParam & 0xFFFF) {
        case 1:
            text = 16;
            break;
        case 2:
            text = 17;
            break;
        case 4:
            text = 18;
            break;
        case 8:
            text = 19;
            break;
        case 16:
            text = 20;
            break;
        default:
            break;
    }
    // The session is looked up before m_nSession is cleared, because that field is what leads from
    // a server to its session.
    CBackupSession* session = SessionOf(server);
    server->m_nSession = -1;
    if (session != nullptr && session->m_nListItem == m_nSelected) {
        ShowServerState(m_nSelected);
    }
    Message(QStringLiteral("%1 : %2").arg(server->m_strName, Text(text)));
}

// Takes the recorded range a device reports, gives it to the session's windows and, for the
// selected server, opens the controls for a copy. An empty or unusable range leaves the session
// and the controls as they were.
void CBackupDlg::OnRecRange(CInfoServer* server, const void* data) {
    if (data == nullptr) {
        return;
    }
    // A copy of its own, so nothing below depends on how long the sender's block lives.
    const RECRANGE_DATA range = *static_cast<const RECRANGE_DATA*>(data);
    if (IsZeroRange(range)) {
        return;
    }
    std::int64_t begin = 0;
    std::int64_t end = 0;
    if (!RangeTimes(range, &begin, &end)) {
        return;
    }
    CBackupSession* session = SessionOf(server);
    // A range again while copying (the device reconnected) must not cut the
    // running copy loose from its windows.
    if (session == nullptr || session->m_bRunning) {
        return;
    }
    // The windows are connected even when another server is selected; the pickers, buttons and
    // status belong to the selected one and stay untouched then.
    session->BackConnectAll(begin, end, server->m_byConnNo);
    if (session->m_nListItem != m_nSelected) {
        return;
    }
    SetPickers(begin, end);
    EnableButtons({1590, 1591, 1103, 4, 6, 3}, true);
    SetStatus(Text(22));
    OnChannelAll();
    // OnBackupStart and OnBackupPause do nothing until this is set, and OnGetInfo does nothing
    // once it is.
    m_bHasSession = 1;
    ShowRange(*session);
}

// The format writes the seconds as a fixed 00. That loses nothing, since RangeTimes builds both
// ends on whole minutes.
void CBackupDlg::ShowRange(const CBackupSession& session) {
    const QDateTime b = QDateTime::fromSecsSinceEpoch(session.m_tRangeBegin);
    const QDateTime e = QDateTime::fromSecsSinceEpoch(session.m_tRangeEnd);
    findChild<QLabel*>(QStringLiteral("ctl_1005"))
        ->setText(b.toString(QStringLiteral("yyyy-MM-dd HH:mm:00")));
    findChild<QLabel*>(QStringLiteral("ctl_1008"))
        ->setText(e.toString(QStringLiteral("yyyy-MM-dd HH:mm:00")));
    RefreshRangeColours();
}

// Checks the selection and asks the device for it. The windows are not started here but in
// OnBackupReply, so m_bBackupRunning is set from the request on, while the session's m_bRunning
// follows with the reply.
void CBackupDlg::OnBackupStart() {
    CInfoServer* server = ServerAt(m_nSelected);
    // The lookup comes before the null check, so SessionOf has to accept a null server.
    CBackupSession* session = SessionOf(server);
    if (server == nullptr || session == nullptr || !m_bHasSession) {
        return;
    }
    // The flag is dialog-wide, so a second copy cannot start while another server's copy runs. For
    // the shown session's own paused copy this button resumes instead.
    if (m_bBackupRunning) {
        if (session->m_bRunning && session->m_bPaused) {
            server->SetBackupPause(0);
            session->SetPaused(false);
        }
        return;
    }
    if (m_wChannelMask == 0) {
        Message(QStringLiteral("Channel not selected."));
        return;
    }
    const std::int64_t begin = PickedBegin();
    const std::int64_t end = PickedEnd();
    // A range that does not move forward is refused like an empty one.
    if (begin >= end) {
        Message(Text(14));
        return;
    }
    // The picked range may touch the ends of the recorded one but not pass them.
    if (begin < session->m_tRangeBegin || end > session->m_tRangeEnd) {
        Message(Text(5));
        return;
    }
    // The selection is stored before the device is asked, because StartBackupAll reads the mask
    // and times from the session when the reply comes.
    session->SetSelection(m_wChannelMask, begin, end);
    server->SetBackupTime(begin, end);
    // The bar counts seconds of recording: one hour picked gives 0 to 3600. OnBackupEnd reads the
    // upper end back to show a full bar.
    m_pProgress->SetRange(0, static_cast<int>(end - begin));
    m_pProgress->SetCurPos(0);
    m_pProgress->update();
    session->m_nDuration = static_cast<int>(end - begin);
    for (CButtonCol* b : m_channelButtons) {
        b->SetDBIndex(-1);
    }
    m_bBackupRunning = 1;
    EnableButtons({1004}, false);
}

// Low word 1 shows text 21 and starts no window. Otherwise the windows start, provided the server
// is logged in and still has a session.
void CBackupDlg::OnBackupReply(CInfoServer* server, std::intptr_t lParam) {
    if ((lParam & 0xFFFF) == 1) {
        Message(Text(21));
        return;
    }
    CBackupSession* session = SessionOf(server);
    // The copy starts for a server in the background too; the status line changes only if its
    // session is the shown one.
    if (server->m_byLogin == 1 && session != nullptr) {
        session->StartBackupAll(m_strBackupFolder);
        // Only a copy that started is reported as started.
        if (session->m_nListItem == m_nSelected) {
            SetStatus(Text(9));
        }
    } else if (session == nullptr || session->m_nListItem == m_nSelected) {
        SetStatus(Text(7));
    }
}

// Turns a device position into a percentage. Positions are measured from the first one reported:
// with a first of 1700000000, a duration of 3600 and a report of 1700000900, pos is 900 and the
// status reads 25 %.
void CBackupDlg::OnBackupProgress(std::uintptr_t serverIndex, std::intptr_t position) {
    for (int item = 0; item < static_cast<int>(m_servers.size()); ++item) {
        CInfoServer* server = m_servers[static_cast<std::size_t>(item)];
        if (static_cast<std::uintptr_t>(server->m_nIndex) != serverIndex ||
            server->m_nSession == -1) {
            continue;
        }
        CBackupSession* session = SessionOf(server);
        if (session == nullptr) {
            continue;
        }
        // StartBackupAll sets -1, so the first report of a copy becomes the zero point and draws
        // nothing. This is done before the selection test, so that a copy in the background has
        // its zero point when its server is selected later.
        if (session->m_nFirstPos == -1) {
            session->m_nFirstPos = static_cast<int>(position);
            continue;
        }
        if (item != m_nSelected) {
            continue;
        }
        const int pos = static_cast<int>(position - session->m_nFirstPos);
        m_pProgress->SetCurPos(pos);
        m_pProgress->update();
        // The product is taken in 64 bits: times 100, a span over about 248 days in seconds would
        // not fit an int. A duration of 0 gives 0 instead of a division by zero.
        int percent =
            session->m_nDuration > 0
                ? static_cast<int>(static_cast<long long>(pos) * 100 / session->m_nDuration)
                : 0;
        // A report earlier than the first would give a negative share and one past the picked end
        // more than 100.
        percent = std::clamp(percent, 0, 100);
        SetStatus(QStringLiteral("%1 %").arg(percent));
        return;
    }
}

// Notes how far the channel has been copied and queues a table row for the finished file. The row
// copies the window's strings, so it stays right if the database takes it only after the window
// has moved on to another file.
void CBackupDlg::OnBackupFileDone(CKVXBackWnd* wnd, std::intptr_t lParam) {
    // The window must be one of ours: its members are read below.
    bool ours = false;
    for (const auto& s : m_sessions) {
        // IndexOf only compares addresses, so a window that is not ours is never read.
        const int index = s->IndexOf(wnd);
        if (index >= 0) {
            s->NoteCopied(index, wnd->m_tLastSecond);
            ours = true;
        }
    }
    if (!ours) {
        return;
    }
    const QString& path = wnd->m_strRecordPath;
    // The folder keeps its trailing slash: "/rec/a/1.dat" has its last slash at 6, so cut is 7 and
    // the parts are "/rec/a/" and "1.dat". Without a slash cut is 0 and the whole path becomes the
    // file name.
    const int cut = static_cast<int>(path.lastIndexOf(QChar('/'))) + 1;
    PendingRow row;
    row.serverIndex = wnd->m_nServerIndex;
    row.channel = wnd->m_nChannel;
    row.chIndex = static_cast<std::uint8_t>(lParam & 0xFF);
    row.startDate = wnd->m_strStartDate;
    row.startTime = wnd->m_strStartTime;
    row.recordData = wnd->m_strRecordData;
    row.isEvent = wnd->m_strIsEvent;
    row.saveFolder = path.left(cut);
    row.fileName = path.mid(cut);
    std::lock_guard<std::recursive_mutex> hold(m_recordInfoLock);
    m_pendingRows.push_back(std::move(row));
    // Takes m_recordInfoLock again while it is held here, which works because the mutex is
    // recursive.
    AddPendingRows();
}

// Writes the queued rows until the queue is empty or the database fails; true means nothing waits.
// Called after a finished file, on keep-alive, after a lost connection and at closing, so a failed
// row gets further tries.
bool CBackupDlg::AddPendingRows() {
    std::lock_guard<std::recursive_mutex> hold(m_recordInfoLock);
    if (m_pDatabase == nullptr) {
        // Without a database the rows are kept, and only an empty queue counts as success.
        return m_pendingRows.empty();
    }
    // Oldest first; a row stays queued until it is in the table, so a
    // database that was busy or failed a moment takes it with the next file
    // or at the end of the copy.
    while (!m_pendingRows.empty()) {
        // A reference into the queue, so it must not be used after pop_front.
        const PendingRow& row = m_pendingRows.front();
        try {
            if (!m_pRecordInfoSet) {
                m_pRecordInfoSet = std::make_unique<CDaoRecordInfoSet>(m_pDatabase.get());
            }
            CDaoRecordInfoSet& rs = *m_pRecordInfoSet;
            rs.SetFilter(
                QStringLiteral("[ServerIndex] = ? AND [CHIndex] = ? AND [StartDate] = ? AND "
                               "[StartTime] = ? AND [RecordType] = ?"),
                {row.serverIndex, row.channel, row.startDate, row.startTime, 1});
            rs.Open();
            // When the filter finds a row the table is left as it is, and the queued row is taken
            // off all the same.
            if (rs.GetRecordCount() == 0) {
                rs.AddNew();
                rs.m_ServerIndex = row.serverIndex;
                rs.m_CHIndex = row.chIndex;
                rs.m_RecordType = 1;
                rs.m_StartDate = row.startDate;
                rs.m_StartTime = row.startTime;
                rs.m_RecordData = row.recordData;
                rs.m_IsEvent = row.isEvent;
                rs.m_SaveFolder = row.saveFolder;
                rs.m_FileName = row.fileName;
                rs.Update();
            }
            rs.Close();
            // Removed only after Update and Close came back without an exception; a throw before
            // this leaves the row at the front for the next call.
            m_pendingRows.pop_front();
            m_bRowErrorShown = false;
        } catch (const CDaoException& e) {
            // The record set may have been left open or half edited, so it is discarded and the
            // next call builds a new one.
            m_pRecordInfoSet.reset();
            // Said once while rows wait, not once per file.
            if (!m_bRowErrorShown) {
                // Set before the message, so a call made while the message is up does not report
                // again. The first row that gets through clears it.
                m_bRowErrorShown = true;
                Message(QStringLiteral("RecordInfo table open error : \n") + e.GetErrorMessage(),
                        true);
            }
            return false;
        }
    }
    return true;
}

// Handles the first write error of a copy by asking the device to stop. The session stays running
// until OnBackupEnd or OnServerClosed ends it, and errors from its other windows are ignored
// meanwhile.
void CBackupDlg::OnBackupWriteError(CKVXBackWnd* wnd, std::intptr_t) {
    for (const auto& s : m_sessions) {
        if (s->IndexOf(wnd) < 0 || s->m_pServer == nullptr) {
            continue;
        }
        // The copy cannot go on: the device stops, and the end closes the
        // other channels' files whole.
        if (s->m_bRunning && !s->m_bWriteFailed && s->m_pServer->m_nSession == s->m_nSessionIndex) {
            s->m_pServer->SetBackupStop();
        }
        if (s->m_bWriteFailed) {
            return;  // the copy is already being stopped and said so
        }
        // Set before the message, so a further error handled while it is up finds the flag and
        // returns. StartBackupAll clears it for the next copy.
        s->m_bWriteFailed = 1;
        if (s->m_nListItem == m_nSelected) {
            SetStatus(Text(7));
        }
        Message(wnd->LastError(), true);
        return;
    }
}

// Closes the files of a copy the device has ended and parts the server from its session. The
// session object stays in m_sessions, so the pointer taken at the top holds after m_nSession is
// cleared.
void CBackupDlg::OnBackupEnd(CInfoServer* server, std::intptr_t lParam) {
    CBackupSession* session = SessionOf(server);
    // Kept in advance, because RecordEndAll clears m_bRunning and the finish test below still
    // needs the old value.
    const bool wasRunning = session != nullptr && session->m_bRunning;
    if (wasRunning) {
        session->RecordEndAll();
    }
    m_pProgress->SetCurPos(0);
    m_pProgress->update();
    // Counted after RecordEndAll, so this session is no longer among the running ones and only
    // another server's copy keeps the flag up.
    m_bBackupRunning = AnySessionRunning() ? 1 : 0;
    server->m_nSession = -1;
    SetStatus(Text(7));
    const bool shown = session != nullptr && session->m_nListItem == m_nSelected;
    if (shown) {
        ShowServerState(m_nSelected);
    }
    // Code 2: the device sent all there was of the chosen range. The last
    // progress report comes before the last pictures, so the end itself is
    // what shows the copy whole.
    if (wasRunning && shown && lParam == kBackupEndFinished) {
        // This follows the reset to 0 and ShowServerState above; done earlier, the full bar would
        // be wiped again.
        int lower = 0;
        int upper = 0;
        m_pProgress->GetRange(lower, upper);
        m_pProgress->SetCurPos(upper);
        m_pProgress->update();
        SetStatus(QStringLiteral("100 %"));
    }
    // Said once the dialog shows how the copy ended.
    if (lParam > 1) {
        // Codes 2 to 6 map to texts 25 to 29, so 2 gives 25 and 6 gives 29; higher codes pass -1.
        // Codes 0 and 1 end without a message.
        const int text = lParam <= 6 ? static_cast<int>(lParam) + 23 : -1;
        Message(QStringLiteral("%1 : %2").arg(server->m_strName, Text(text)));
    }
}

// One button for both directions: m_bPaused decides, and the device command and the flag change
// together. SetPaused only stores the flag, so it is the device that holds the pictures back.
void CBackupDlg::OnBackupPause() {
    CInfoServer* server = ServerAt(m_nSelected);
    CBackupSession* session = SessionOf(server);
    // Only the shown server's own running copy is paused or resumed.
    if (session == nullptr || !m_bHasSession || !session->m_bRunning) {
        return;
    }
    if (session->m_bPaused) {
        server->SetBackupPause(0);
        session->SetPaused(false);
    } else {
        server->SetBackupPause(1);
        session->SetPaused(true);
    }
}

void CBackupDlg::OnBackupStop() {
    CInfoServer* server = ServerAt(m_nSelected);
    CBackupSession* session = SessionOf(server);
    // Only the shown server's own running copy is stopped; another server's
    // backup keeps the dialog marked running.
    if (session == nullptr || !m_bBackupRunning || !session->m_bRunning) {
        return;
    }
    // Only the request goes out here. The files are closed and the flags cleared when the end
    // notice reaches OnBackupEnd, or OnServerClosed if the connection goes first.
    server->SetBackupStop();
}

// Gives waiting rows another try even when no file finishes, then sends a live check for the
// sessions whose server is logged in.
void CBackupDlg::OnKeepAlive() {
    AddPendingRows();
    for (const auto& session : m_sessions) {
        if (session->m_pServer != nullptr && session->m_pServer->m_byLogin == 1) {
            session->m_pServer->SendLiveCheck();
        }
    }
}

// Here lParam is the index of the session whose connection closed, which need not be the server's
// current one. It is checked against the list and against the session's own server before anything
// changes.
void CBackupDlg::OnServerClosed(CInfoServer* server, std::intptr_t lParam) {
    if (lParam < 0 || lParam >= static_cast<std::intptr_t>(m_sessions.size())) {
        return;
    }
    CBackupSession* session = m_sessions[static_cast<std::size_t>(lParam)].get();
    if (session->m_pServer != server) {
        return;
    }
    const bool wasRunning = session->m_bRunning != 0;
    if (wasRunning) {
        session->RecordEndAll();
    }
    // If session 0 closes after the server has gone on to session 2, m_nSession stays 2 and the
    // newer session is not cut off.
    if (server->m_nSession == session->m_nSessionIndex) {
        server->m_nSession = -1;
    }
    if (wasRunning) {
        m_bBackupRunning = AnySessionRunning() ? 1 : 0;
    }
    if (session->m_nListItem == m_nSelected) {
        ShowServerState(m_nSelected);
    }
    // The device went away in the middle of the copy: what was copied is
    // said once the windows have closed their last files.
    if (wasRunning && !m_bClosed) {
        ReportEarlyEnd(static_cast<int>(lParam));
    }
}

// Polls with a timer instead of waiting in place, so the event loop keeps delivering the windows'
// file reports. These fill m_tCopiedTo, which the message reads.
void CBackupDlg::ReportEarlyEnd(int sessionIndex) {
    auto* timer = new QTimer(this);
    // Shared, because the callback runs after this method has returned. The session is captured by
    // index and looked up on each tick.
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    connect(timer, &QTimer::timeout, this, [this, timer, sessionIndex, waited] {
        const CBackupSession& session = *m_sessions[static_cast<std::size_t>(sessionIndex)];
        // Waits until the windows are idle, but no longer than kDrainMs, so a window that stays
        // busy cannot hold the message back for good.
        if (session.AnyWindowBusy() && waited->elapsed() < kDrainMs) {
            return;
        }
        // Stopped before the message, or further ticks could show it again while it is up. The
        // timer is inside its own signal here, so it is deleted later and not at once.
        timer->stop();
        timer->deleteLater();
        AddPendingRows();
        // Asked again, since the dialog may have closed while the timer waited.
        if (!m_bClosed) {
            Message(EarlyEndText(session), true);
        }
    });
    timer->start(kEarlyEndPollMs);
}

QString CBackupDlg::EarlyEndText(const CBackupSession& session) {
    QString text =
        QStringLiteral("%1 : the backup ended early: the connection to the device was lost.")
            .arg(session.m_pServer != nullptr ? session.m_pServer->m_strName : QString());
    // Bit i stands for channel i + 1: mask 0x0005 gives lines for CH01 and CH03. A copied time of
    // 0 means no file of that channel was finished.
    for (int i = 0; i < CBackupSession::kChannels; ++i) {
        if ((session.m_wChannelMask & (1u << i)) == 0) {
            continue;
        }
        const std::int64_t to = session.m_tCopiedTo[static_cast<std::size_t>(i)];
        text += QStringLiteral("\nCH%1 ").arg(i + 1, 2, 10, QChar('0'));
        text += to > 0 ? QStringLiteral("copied up to %1")
                             .arg(QDateTime::fromSecsSinceEpoch(to).toString(
                                 QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                       : QStringLiteral("nothing copied");
    }
    return text;
}

// Ends the running copies, disconnects the servers and then waits for the windows to finish. The
// order matters: files are told to end before the connections go, and rows are written after the
// windows' reports have come in.
void CBackupDlg::CloseAll() {
    // Set first, so that a close notice handled during the waits below does not bring up the early
    // end message.
    m_bClosed = true;
    for (const auto& session : m_sessions) {
        if (session->m_bRunning && session->m_pServer != nullptr) {
            session->m_pServer->SetBackupStop();
            session->RecordEndAll();
        }
    }
    for (CInfoServer* server : m_servers) {
        if (server->m_nSession >= 0) {
            server->SetBackupStop();
            server->ServerCHClose();
            // A pause between closing the channels and closing the server. It blocks the dialog's
            // thread once for each connected server, so the times add up.
            QThread::msleep(kCloseWaitMs);
            server->ServerClose();
            server->m_nSession = -1;
        }
    }
    m_bBackupRunning = 0;
    // Every file the windows close still gets its row: their reports are
    // taken before the dialog ends.
    QElapsedTimer waited;
    waited.start();
    auto busy = [this] {
        return std::any_of(m_sessions.begin(), m_sessions.end(),
                           [](const auto& s) { return s->AnyWindowBusy(); });
    };
    // Pumping events is what brings the windows' reports to event() and so into the row queue;
    // sleeping alone would leave them unhandled. kDrainMs bounds the wait.
    while (busy() && waited.elapsed() < kDrainMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // One more pass for notices posted since the last round, before the final try at the rows.
    QCoreApplication::processEvents();
    AddPendingRows();
}
