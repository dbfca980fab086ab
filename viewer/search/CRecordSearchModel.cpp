/*
 * Holds the state behind the record search page and the rules for changing it. Backup and Record
 * kinds are read from the database by Query, whose level narrows the search from month (0) to day
 * (1) to ten-minute slot (2), each relying on the choice kept by the one before. For the DVR kind
 * the host is asked to connect, and the recorded range comes in later through SetRecordRange; days
 * and slots are then worked out from it without a query. Changed tells the page to show the
 * result. GetStartTime finally turns the chosen slot into m_tStart.
 */
#include "viewer/search/CRecordSearchModel.h"

#include "common/CGroupInfo.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoRecordInfoSet.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocRecords.h"
#include "viewer/search/ISearchHost.h"
#include "viewer/session/IServerCalls.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kTextSearchTitle = 188;
constexpr int kTextCannotConnect = 177;
constexpr int kNoticeMs = 3000;
// Pauses between closing the channels and closing the connection; model 0x8003 gets the longer
// one.
constexpr int kCloseWait8003Ms = 1000;
constexpr int kCloseWaitMs = 500;

// Stands for "no time" in the time texts. GetStartTime cannot read a number from it and so refuses
// it as a DVR start.
const QString kNone = QStringLiteral("-");

// "YYYY-MM-DD HH:M0:00" from a RecordInfo date "YYYYMMDD" and slot "HHM0".
QString RowStartText(const QString& date, const QString& slot) {
    return QStringLiteral("%1-%2-%3 %4:%5:00")
        .arg(date.mid(0, 4), date.mid(4, 2), date.mid(6, 2), slot.mid(0, 2), slot.mid(2, 2));
}

// Drops the seconds: 14:23:45 becomes 14:23:00.
QString MinuteText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:00"));
}

// The local time of a wall-clock reading; one that a spring change skips
// becomes the instant it would have been without the change (02:10 on the
// day the clocks jump from 02:00 to 03:00 is 03:10).
QDateTime LocalAt(const QDate& d, int hour, int minute) {
    const QDateTime t(d, QTime(hour, minute));
    // An invalid date is handed back as it is, because there is no midnight to count from.
    if (t.isValid() || !d.isValid()) {
        return t;
    }
    // Counts elapsed seconds from midnight, 2 * 3600 + 10 * 60 = 7800 for 02:10, and so steps over
    // the gap.
    return QDateTime(d, QTime(0, 0)).addSecs(hour * 3600LL + minute * 60LL);
}

// Uses the layout that GetStartTime cuts up by position, so the two must change together.
QString DayStartText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

}  // namespace

// The second half of a DVR close, waiting for its pause to end. Either the timer or
// FlushPendingClose may run it, and done lets only the first of them close the server. Both
// pointers are borrowed and must stay valid until then.
struct CRecordSearchModel::PendingClose {
    IServerCalls* calls = nullptr;
    CInfoServer* server = nullptr;
    bool done = false;

    void Run() {
        if (!done) {
            // Set before the call, so that a Run entered again from within ServerClose does
            // nothing.
            done = true;
            calls->ServerClose(*server);
        }
    }
};

CRecordSearchModel::CRecordSearchModel(ISearchHost* host) : m_pHost(host) {}

CRecordSearchModel::~CRecordSearchModel() {
    // Closes now what the timer has not closed yet. Once the pending object is gone the timer
    // finds nothing to run, so the host's calls and the server must still exist here.
    FlushPendingClose();
}

// ------------------------------------------------------------ plain rules

int CRecordSearchModel::ChannelCount(WORD model) {
    // This one model must be tested before the range that starts at 0x8000, which would give it
    // 16. Models that no test names also get 16: 0x4001 has 1 channel, but 0x4000 falls through to
    // the end.
    if (model == 0x8003) {
        return 9;
    }
    if (model >= 0x8000) {
        return 16;
    }
    if (model == 0x2001 || (model >= 0x4001 && model <= 0x7FFF)) {
        return 1;
    }
    if (model == 0x2002) {
        return 4;
    }
    return 16;
}

std::vector<CRecordSearchModel::TreeGroup> CRecordSearchModel::TreeOf(
    const std::vector<CGroupInfo*>& groups, const std::vector<CInfoServer*>& servers) {
    // Groups and servers keep the order of their lists, and a group without a fitting server still
    // gets its entry. Servers are matched by group pointer, so one whose group is not in the list
    // appears nowhere.
    std::vector<TreeGroup> tree;
    for (CGroupInfo* group : groups) {
        TreeGroup item;
        item.group = group;
        for (CInfoServer* server : servers) {
            if (server->m_pGroup != group) {
                continue;
            }
            const WORD model = server->String2Model();
            // Offers models below 0x9000 and the single model 0xFF00, and only while the connect
            // mode is 0. The result is a snapshot: a mode that changes later shows at the next
            // call.
            if ((model < 0x9000 || model == 0xFF00) && server->m_byConnectMode == 0) {
                item.servers.push_back(server);
            }
        }
        tree.push_back(std::move(item));
    }
    return tree;
}

// ---------------------------------------------------------------- helpers

void CRecordSearchModel::MarkDvrSlots(const QDate& day) {
    const auto [first, last] = DvrSlots(day, m_tRangeBegin, m_tRangeEnd);
    // A negative first slot marks nothing; otherwise both ends are included.
    for (int s = first; s >= 0 && s <= last; ++s) {
        MarkSlot(s);
    }
}

int CRecordSearchModel::ServerChannelCount() const {
    // With no server chosen all 16 channels count.
    return m_pServer != nullptr ? ChannelCount(m_pServer->String2Model()) : kChannels;
}

// Tells whether the ten-minute slot of this time is the one in which the recorded range begins.
// For a range from 14:33 it is true for 14:30, as 30 / 10 and 33 / 10 are both 3. Callers then
// take the range's own beginning, because 14:30 lies before the recording.
bool CRecordSearchModel::IsRangeFirstSlot(const QDate& day, int hour, int minute) const {
    return m_tRangeBegin.isValid() && day == m_tRangeBegin.date() &&
           hour == m_tRangeBegin.time().hour() && minute / 10 == m_tRangeBegin.time().minute() / 10;
}

void CRecordSearchModel::Changed() {
    // The callback may be empty: the page takes it away while it is being destroyed.
    if (m_onChanged) {
        m_onChanged();
    }
}

// ------------------------------------------------------------- operations

void CRecordSearchModel::Init(const QDateTime& now) {
    m_nShownYear = 0;
    m_nShownMonth = 0;
    m_nSelDay = -1;
    m_nSelSlot = -1;
    m_pServer = nullptr;
    m_nRecordType = kKindNone;
    m_kinds.clear();
    m_nKindItem = -1;
    m_strSelDate.clear();
    m_strSelTime.clear();
    m_wChannelMask = 0;
    m_strStartTime = kNone;
    ResetDays();
    ResetSlots();
    ResetChannels();
    m_bDeviceSearch = 0;
    m_pickDate = now.date();
    ShowMonth(now);
    Changed();
}

void CRecordSearchModel::SelectGroup() {
    // Leaving a server ends its DVR search too: nothing else would close it.
    StopDeviceSearch();
    // Only the search mode is taken back; any other connect mode is left alone. TreeOf offers
    // servers in mode 0 only, so one left in search mode would be missing from the next tree.
    if (m_pServer != nullptr && m_pServer->m_byConnectMode == CONNECT_SEARCH) {
        m_pServer->m_byConnectMode = 0;
    }
    m_pServer = nullptr;
    Changed();
}

void CRecordSearchModel::SelectServer(CInfoServer* server) {
    if (server == nullptr) {
        SelectGroup();
        return;
    }
    StopDeviceSearch();
    if (m_pServer != nullptr && m_pServer->m_byConnectMode == CONNECT_SEARCH) {
        m_pServer->m_byConnectMode = 0;
    }
    m_pServer = server;
    m_kinds.clear();
    m_nKindItem = -1;
    m_strFirstTime = kNone;
    m_strLastTime = kNone;
    const WORD model = server->String2Model();
    // Models 0x8001 to 0x8FFF with a non-zero right offer three kinds, and nothing is read until
    // OnKindChanged brings the choice. Every other server, 0x8000 included, has the one kind
    // Record and is queried at once.
    if (model >= 0x8001 && model <= 0x8FFF && server->m_byRight != 0) {
        m_kinds = {{QStringLiteral("DVR"), kKindDvr},
                   {QStringLiteral("Backup"), kKindBackup},
                   {QStringLiteral("Record"), kKindRecord}};
        m_nRecordType = kKindNone;
        ResetDays();
        ResetSlots();
        ResetChannels();
        m_nSelDay = -1;
        m_nSelSlot = -1;
        m_wChannelMask = 0;
        m_strStartTime = kNone;
        m_bPickerEnabled = false;
        Changed();
        return;
    }
    m_kinds = {{QStringLiteral("Record"), kKindRecord}};
    m_nKindItem = 0;
    m_nRecordType = kKindRecord;
    Query(0);
}

void CRecordSearchModel::OnKindChanged(int item) {
    // The list box reports -1 when it has no selection.
    if (item < 0 || item >= static_cast<int>(m_kinds.size())) {
        return;
    }
    m_nKindItem = item;
    m_nRecordType = m_kinds[static_cast<std::size_t>(item)].kind;
    if (m_nRecordType == kKindDvr) {
        // The connection stays open while the operator looks at Backup or Record, so coming back
        // to DVR only shows the known range again.
        if (m_bDeviceSearch != 0) {
            SetRecordRange(m_pServer, m_tRangeBegin, m_tRangeEnd);
            return;
        }
        // Until the range arrives the sheet shows nothing of the other kinds.
        ResetDays();
        ResetSlots();
        ResetChannels();
        m_nSelDay = -1;
        m_nSelSlot = -1;
        m_wChannelMask = 0;
        m_strStartTime = kNone;
        Changed();
        // A close still waiting for its pause would end the new connection.
        FlushPendingClose();
        // Success shows nothing yet, as the days appear when SetRecordRange is called. The sheet
        // was cleared before this call, so a range that arrives during it is not wiped out. On
        // failure a notice stands for three seconds.
        if (m_pHost != nullptr && m_pServer != nullptr && !m_pHost->OpenSearchServer(m_nSession)) {
            m_pHost->ShowNotice(m_pHost->UiText(kTextSearchTitle), m_pServer->m_strName,
                                m_pHost->UiText(kTextCannotConnect), QString(), kNoticeMs);
        }
        return;
    }
    Query(0);
}

void CRecordSearchModel::OnDateChanged(const QDate& date) {
    if (!date.isValid()) {
        return;
    }
    m_pickDate = date;
    // Without a server the date is only remembered; the month query of the server chosen later
    // starts from it.
    if (m_pServer == nullptr) {
        return;
    }
    if (m_nRecordType == kKindBackup || m_nRecordType == kKindRecord) {
        // The database kinds use just the month of the picked date: the query marks that month's
        // days and selects none of them.
        ShowMonth(LocalAt(date, 0, 0));
        Query(0);
        return;
    }
    if (m_nRecordType != kKindDvr) {
        Changed();
        return;
    }
    if (ShowMonth(LocalAt(date, 0, 0)) && m_tRangeBegin.isValid()) {
        const QDate first(m_nShownYear, m_nShownMonth, 1);
        const QDate last(m_nShownYear, m_nShownMonth, first.daysInMonth());
        // Marks only the part of the range inside the shown month. With a range from 20 March to 5
        // April and April shown, the days run from the later of 1 April and 20 March to the
        // earlier of 30 April and 5 April, so 1 to 5.
        MarkDvrDays(std::max(first, m_tRangeBegin.date()), std::min(last, m_tRangeEnd.date()));
    }
    ResetSlots();
    // With no slot chosen GetStartTime returns false, although the text already shows the day's
    // midnight.
    m_nSelSlot = -1;
    m_strStartTime = DayStartText(date);
    MarkDvrSlots(date);
    Changed();
}

void CRecordSearchModel::OnDayClicked(int index) {
    if (index < 0 || index >= kDays) {
        return;
    }
    const Button& b = m_day[static_cast<std::size_t>(index)];
    // dbIndex is the day of the month, or -1 for a cell that cannot be chosen. A second click on
    // the selected day changes nothing.
    if (b.dbIndex == -1 || index == m_nSelDay) {
        return;
    }
    if (m_nSelDay >= 0) {
        m_day[static_cast<std::size_t>(m_nSelDay)].status = 0;
    }
    if (m_nRecordType == kKindDvr) {
        // In the DVR kind the chosen day lives in m_pickDate and not in m_nSelDay, and its slots
        // come from the range in memory.
        m_nSelDay = -1;
        m_pickDate = QDate(m_nShownYear, m_nShownMonth, b.dbIndex);
        ResetSlots();
        m_nSelSlot = -1;
        m_strStartTime = DayStartText(m_pickDate);
        MarkDvrSlots(m_pickDate);
        Changed();
        return;
    }
    if (m_nRecordType != kKindBackup && m_nRecordType != kKindRecord) {
        return;
    }
    ResetSlots();
    // Has to be set before Query(1), which takes the day from this cell and gives up when none is
    // selected.
    m_nSelDay = index;
    m_day[static_cast<std::size_t>(index)].status = 1;
    Query(1);
}

void CRecordSearchModel::OnSlotClicked(int index) {
    if (index < 0 || index >= kSlots) {
        return;
    }
    Button& b = m_slot[static_cast<std::size_t>(index)];
    // A slot without a time has not been marked as recorded and takes no click.
    if (b.time.isEmpty()) {
        return;
    }
    if (m_nRecordType == kKindBackup || m_nRecordType == kKindRecord) {
        if (index == m_nSelSlot) {
            return;
        }
        if (m_nSelSlot >= 0) {
            m_slot[static_cast<std::size_t>(m_nSelSlot)].status = 0;
        }
        m_nSelSlot = index;
        b.status = 1;
        m_wChannelMask = 0;
        Query(2);
        return;
    }
    if (m_nRecordType != kKindDvr) {
        return;
    }
    if (m_nSelSlot >= 0) {
        m_slot[static_cast<std::size_t>(m_nSelSlot)].status = 0;
    }
    // Slot 87 gives hour 87 / 6 = 14 and minute 3 * 10 = 30. If the range begins on that day at
    // 14:33, the text below says 14:33 instead.
    const int hour = index / 6;
    const int minute = (index % 6) * 10;
    // Built from the slot's own numbers: an hour that a spring change skips
    // has no local time of its own to format.
    m_strStartTime =
        QStringLiteral("%1 %2:%3:00")
            .arg(m_pickDate.toString(QStringLiteral("yyyy-MM-dd")))
            .arg(hour, 2, 10, QLatin1Char('0'))
            .arg(
                IsRangeFirstSlot(m_pickDate, hour, minute) ? m_tRangeBegin.time().minute() : minute,
                2, 10, QLatin1Char('0'));
    m_nSelSlot = index;
    b.status = 1;
    const int count = ServerChannelCount();
    // The range says nothing about single channels, so all that the server has are selected, for
    // example 9 for model 0x8003. A repeated click on the slot selects them again.
    for (int n = 0; n < count && n < kChannels; ++n) {
        SelectChannel(n, true);
    }
    Changed();
}

void CRecordSearchModel::OnChannelClicked(int index) {
    if (index < 0 || index >= kChannels) {
        return;
    }
    const Button& b = m_channel[static_cast<std::size_t>(index)];
    if (b.dbIndex == -1) {
        return;
    }
    SelectChannel(index, b.status == 0);
    Changed();
}

void CRecordSearchModel::OnClearChannels() {
    if (m_pServer == nullptr) {
        return;
    }
    ClearChannels(ServerChannelCount());
    Changed();
}

void CRecordSearchModel::OnAllChannels() {
    if (m_pServer == nullptr) {
        return;
    }
    SelectAllChannels(ServerChannelCount());
    Changed();
}

// Leaves the start in m_tStart and returns whether it may be used; after false that member may
// still have been changed.
bool CRecordSearchModel::GetStartTime() {
    if (m_nSelSlot < 0) {
        return false;
    }
    if (m_nRecordType == kKindDvr) {
        if (m_slot[static_cast<std::size_t>(m_nSelSlot)].time.isEmpty()) {
            return false;
        }
        const QString& s = m_strStartTime;
        bool ok[5] = {};
        // The positions are those of "YYYY-MM-DD HH:MM:00": year at 0, month at 5, day at 8, hour
        // at 11, minute at 14.
        const int year = s.mid(0, 4).toInt(&ok[0]);
        const int month = s.mid(5, 2).toInt(&ok[1]);
        const int day = s.mid(8, 2).toInt(&ok[2]);
        const int hour = s.mid(11, 2).toInt(&ok[3]);
        const int minute = s.mid(14, 2).toInt(&ok[4]);
        if (!(ok[0] && ok[1] && ok[2] && ok[3] && ok[4])) {
            return false;
        }
        const QDate date(year, month, day);
        const QDateTime parsed = LocalAt(date, hour, minute);
        // The hour and minute need a test of their own, as LocalAt can return a valid time for a
        // reading such as hour 25.
        if (!parsed.isValid() || !QTime::isValid(hour, minute, 0)) {
            return false;
        }
        // The text has no seconds. For a range from 14:33:20 it says 14:33:00, which the check
        // below would refuse as too early, so the exact beginning is used.
        m_tStart = IsRangeFirstSlot(date, hour, minute) ? m_tRangeBegin : parsed;
        return m_tRangeBegin.isValid() && m_tRangeBegin <= m_tStart && m_tStart <= m_tRangeEnd;
    }
    if (m_nRecordType != kKindBackup && m_nRecordType != kKindRecord) {
        return false;
    }
    // For the database kinds the start is the day and time kept by the last day and slot queries,
    // such as "20240315" and "1430".
    const QDate date = QDate::fromString(m_strSelDate, QStringLiteral("yyyyMMdd"));
    const int hour = m_strSelTime.mid(0, 2).toInt();
    const int minute = m_strSelTime.mid(2, 2).toInt();
    if (!QTime::isValid(hour, minute, 0)) {
        return false;
    }
    m_tStart = LocalAt(date, hour, minute);
    return m_tStart.isValid();
}

void CRecordSearchModel::SetRecordRange(CInfoServer* server, const QDateTime& begin,
                                        const QDateTime& end) {
    // The range comes in some time after the request, so it is dropped when another server, or
    // none, has been chosen meanwhile. Servers are compared by index and not by pointer.
    if (server == nullptr || m_pServer == nullptr || server->m_nIndex != m_pServer->m_nIndex ||
        !begin.isValid() || !end.isValid()) {
        return;
    }
    m_strFirstTime = MinuteText(begin);
    m_strLastTime = MinuteText(end);
    m_tRangeBegin = begin;
    m_tRangeEnd = end;
    m_pickDate = begin.date();
    m_tStart = begin;
    m_bChannelKeysEnabled = true;
    m_bPickerEnabled = true;
    ShowMonth(begin);
    ResetDays();
    ResetSlots();
    ResetChannels();
    m_nSelDay = -1;
    m_nSelSlot = -1;
    m_wChannelMask = 0;
    m_bDeviceSearch = 1;
    m_strStartTime = kNone;
    const QDate monthEnd(m_nShownYear, m_nShownMonth,
                         QDate(m_nShownYear, m_nShownMonth, 1).daysInMonth());
    // Stops at the end of the shown month: of a range from 20 March to 5 April, 20 to 31 March are
    // marked. OnDateChanged marks the rest when its month is opened.
    MarkDvrDays(begin.date(), std::min(monthEnd, end.date()));
    Changed();
}

void CRecordSearchModel::StopDeviceSearch() {
    if (m_bDeviceSearch != 0 && m_pServer != nullptr && m_pHost != nullptr &&
        m_pHost->ServerCalls() != nullptr) {
        // Only one close can wait at a time, so an earlier one is finished before its place is
        // taken.
        FlushPendingClose();
        IServerCalls* calls = m_pHost->ServerCalls();
        // The search and its channels are ended at once, the connection itself only after the
        // pause.
        calls->SetSearchStop(*m_pServer);
        calls->ServerCHClose(*m_pServer);
        auto pending = std::make_shared<PendingClose>();
        pending->calls = calls;
        pending->server = m_pServer;
        m_pending = pending;
        const int ms = m_pServer->String2Model() == 0x8003 ? kCloseWait8003Ms : kCloseWaitMs;
        // The timer holds no ownership. If the model is destroyed or the close is flushed first,
        // lock() fails and the late timer does nothing.
        std::weak_ptr<PendingClose> weak = pending;
        auto run = [weak] {
            if (auto p = weak.lock()) {
                p->Run();
            }
        };
        if (m_schedule) {
            m_schedule(ms, run);
        } else {
            QTimer::singleShot(ms, run);
        }
    }
    // Cleared even when there was nobody to tell, so the next choice of DVR asks for a new
    // connection. The page is not notified here; that is left to the caller.
    m_bDeviceSearch = 0;
}

void CRecordSearchModel::FlushPendingClose() {
    if (m_pending != nullptr) {
        // After a timer that already fired, Run does nothing and only the spent object is dropped.
        m_pending->Run();
        m_pending.reset();
    }
}

// ---------------------------------------------------------------- queries

CDaoRecordInfoSet* CRecordSearchModel::RecordSet() {
    // Made at the first need and kept for later queries. Without a host or database the result is
    // null and Query reads nothing.
    if (m_pRecordSet == nullptr && m_pHost != nullptr && m_pHost->Database() != nullptr) {
        m_pRecordSet = std::make_unique<CDaoRecordInfoSet>(m_pHost->Database());
    }
    return m_pRecordSet.get();
}

void CRecordSearchModel::Query(int level) {
    if (m_pServer != nullptr && RecordSet() != nullptr) {
        try {
            QueryLocked(level);
        } catch (const CDaoException&) {
            // The sheet keeps what was marked before the failure; the next
            // query starts with a fresh recordset.
            m_pRecordSet.reset();
        }
    }
    // Reached on every path, also after a failure or without a server, so callers of Query need
    // not report the change themselves.
    Changed();
}

void CRecordSearchModel::QueryLocked(int level) {
    CDaoRecordInfoSet& set = *m_pRecordSet;
    const QString month = m_pickDate.toString(QStringLiteral("yyyyMM"));
    // The values must stay in the order of the question marks, so each level adds its conditions
    // and its values together.
    QList<QVariant> params{m_pServer->m_nIndex, m_nRecordType};
    QString filter = QStringLiteral("[ServerIndex] = ? AND [RecordType] = ?");
    if (level == 0) {
        // The sheet shows the picker's month, also when the date was picked
        // before any server was.
        ShowMonth(LocalAt(m_pickDate, 0, 0));
        ResetDays();
        ResetSlots();
        ResetChannels();
        m_nSelDay = -1;
        m_nSelSlot = -1;
        m_strSelDate.clear();
        m_strSelTime.clear();
        filter += QStringLiteral(" AND [StartDate] > ? AND [StartDate] < ?");
        // Both ends are exclusive texts: for March 2024 every date from "20240301" to "20240331"
        // lies between "20240300" and "20240332", however long the month is.
        params << month + QStringLiteral("00") << month + QStringLiteral("32");
        // StartTime breaks ties so that the last row is the month's latest.
        set.m_strSort = QStringLiteral("[StartDate], [StartTime]");
        m_strStartTime = kNone;
    } else if (level == 1) {
        if (m_nSelDay < 0) {
            return;
        }
        ResetSlots();
        ResetChannels();
        m_nSelSlot = -1;
        // The picker's month plus the two-digit day of the cell: "202403" and 5 give "20240305".
        // The slot query reuses it.
        m_strSelDate =
            month + QStringLiteral("%1").arg(m_day[static_cast<std::size_t>(m_nSelDay)].dbIndex, 2,
                                             10, QLatin1Char('0'));
        filter += QStringLiteral(" AND [StartDate] = ?");
        params << m_strSelDate;
        set.m_strSort = QStringLiteral("[StartTime]");
        m_strStartTime = RowStartText(m_strSelDate, QStringLiteral("0000"));
    } else {
        if (m_nSelSlot < 0) {
            return;
        }
        ResetChannels();
        // Read from the slot button, which is why this level resets the channels but leaves the
        // slots alone.
        m_strSelTime = m_slot[static_cast<std::size_t>(m_nSelSlot)].time;
        filter += QStringLiteral(" AND [StartDate] = ? AND [StartTime] = ?");
        params << m_strSelDate << m_strSelTime;
        set.m_strSort = QStringLiteral("[CHIndex]");
        m_strStartTime = RowStartText(m_strSelDate, m_strSelTime);
    }
    set.SetFilter(filter, params);
    if (set.IsOpen()) {
        set.Requery();
    } else {
        set.Open();
    }
    if (level == 0) {
        m_strFirstTime = kNone;
        m_strLastTime = kNone;
    }
    if (set.GetRecordCount() > 0) {
        m_bPickerEnabled = true;
        bool first = true;
        int lastDay = -1;
        for (set.MoveFirst(); !set.IsEOF(); set.MoveNext()) {
            if (level == 0 && first) {
                m_strFirstTime = RowStartText(set.m_StartDate, set.m_StartTime);
                first = false;
            }
            // Folder and name are joined as they stand, so the separator must be part of the
            // stored values.
            if (!QFileInfo::exists(set.m_SaveFolder + set.m_FileName)) {
                // A folder that is not there (a backup disk not mounted)
                // says nothing about its files: their rows stay.
                if (!set.m_SaveFolder.isEmpty() && QDir(set.m_SaveFolder).exists()) {
                    // Looking at a month therefore also removes rows from the database when their
                    // folder exists but their file does not. The loop's MoveNext then leaves the
                    // deleted row.
                    set.Delete();
                }
                continue;
            }
            if (level == 0) {
                const int day = set.m_StartDate.right(2).toInt();
                // The rows are sorted by date, so comparing with the previous day is enough to
                // mark each day once.
                if (day != lastDay) {
                    MarkDay(day);
                    lastDay = day;
                }
                m_strLastTime = RowStartText(set.m_StartDate, set.m_StartTime);
            } else if (level == 1) {
                bool okHour = false;
                bool okTens = false;
                // "1430" gives hour 14 and tens 3; the last digit is not looked at. A row whose
                // time cannot be read or is out of range is passed over.
                const int hour = set.m_StartTime.mid(0, 2).toInt(&okHour);
                const int tens = set.m_StartTime.mid(2, 1).toInt(&okTens);
                if (okHour && okTens && hour >= 0 && hour < 24 && tens >= 0 && tens < 6) {
                    MarkSlot(SlotIndex(hour, tens));
                }
            } else {
                const int ch = set.m_CHIndex;
                // Channels are numbered from 1 in the rows and from 0 on the buttons: channel 16
                // selects button 15, and numbers outside 1 to 16 are ignored.
                if (ch >= 1 && ch <= kChannels) {
                    SelectChannel(ch - 1, true);
                }
            }
        }
    } else if (level == 0) {
        m_bPickerEnabled = false;
    }
    set.Close();
}
