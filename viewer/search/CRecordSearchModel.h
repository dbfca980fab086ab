// The record search calendar without its widgets: which server, kind of
// record, month, day, ten-minute slot and channels the operator picked.
// CRecordSearchDlg (dialog 390) shows it and forwards the clicks; the main
// window's playback control reads the choice (m_pServer, m_nRecordType,
// m_strSelDate, m_strSelTime, m_wChannelMask, m_tStart) and reports a DVR's
// range with SetRecordRange.
//
// Where the rest lives: the 202 buttons' looks and the month sheet in
// CRecordSearchSheet, which the model is built on; the RecordInfo rows it
// marks them by come from the host's database.
#pragma once

#include "outside/Servoc/ServocTypes.h"
#include "viewer/search/CRecordSearchSheet.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDaoRecordInfoSet;
class CGroupInfo;
class CInfoServer;
class ISearchHost;

class CRecordSearchModel : public CRecordSearchSheet {
public:
    // Kinds of record (RecordInfo.RecordType, and 3 for a search on the DVR).
    enum Kind { kKindNone = 0, kKindBackup = 1, kKindRecord = 2, kKindDvr = 3 };

    // Control ids of dialog 390.
    enum Id {
        kTreeId = 1056,
        kKindId = 1165,
        kPickerId = 1031,
        kFirstDayId = 1525,  // 42 day buttons, a sheet of six weeks
        kFirstWeekdayLabelId = 1567,
        kFirstSlotId = 1381,      // 144 slot buttons, 24 hours of six slots
        kFirstChannelId = 1574,   // 16 channel buttons
        kClearChannelsId = 1590,  // "N"
        kAllChannelsId = 1591,    // "A"
        kFirstTimeLabelId = 1005,
        kStartTimeLabelId = 1006,
        kLastTimeLabelId = 1008,
    };
    // The tree of servers by group.
    struct TreeGroup {
        CGroupInfo* group = nullptr;
        std::vector<CInfoServer*> servers;
    };

    struct KindItem {
        QString text;
        int kind = kKindNone;
    };

    // host may be null (no database, no DVR search).
    explicit CRecordSearchModel(ISearchHost* host);
    ~CRecordSearchModel();
    CRecordSearchModel(const CRecordSearchModel&) = delete;
    CRecordSearchModel& operator=(const CRecordSearchModel&) = delete;

    // --- plain rules ---
    // Channels of a server by model code.
    static int ChannelCount(WORD model);
    // The servers the tree offers, under their groups: model below 0x9000
    // or exactly 0xFF00, and not connected.
    static std::vector<TreeGroup> TreeOf(const std::vector<CGroupInfo*>& groups,
                                         const std::vector<CInfoServer*>& servers);

    // --- operations (the dialog's handlers) ---
    // Initialisation: clears the sheet and the choice and shows the month of
    // `now`.
    void Init(const QDateTime& now);
    // The session the search window reserved (for the DVR search).
    void SetSession(int session) { m_nSession = session; }
    int Session() const { return m_nSession; }
    // Tree click on a group item.
    void SelectGroup();
    // Tree click on a server item.
    void SelectServer(CInfoServer* server);
    // The kind list's selection changed to item `item` (-1 none).
    void OnKindChanged(int item);
    // The picker's date changed.
    void OnDateChanged(const QDate& date);
    void OnDayClicked(int index);
    void OnSlotClicked(int index);
    void OnChannelClicked(int index);
    void OnClearChannels();  // "N"
    void OnAllChannels();    // "A"
    // Play: computes m_tStart; false when nothing is chosen to play.
    bool GetStartTime();
    // The DVR reported its recorded range; used only for the selected server.
    void SetRecordRange(CInfoServer* server, const QDateTime& begin, const QDateTime& end);
    // Closes an open DVR search connection. Its ServerClose follows the
    // channels' close after a pause (1,000 ms for model 0x8003, 500 ms
    // otherwise), on a timer rather than by blocking.
    void StopDeviceSearch();
    // Runs a ServerClose still waiting for its pause now.
    void FlushPendingClose();
    bool HasPendingClose() const { return m_pending != nullptr; }
    // Queries of local and backup records: 0 month, 1 day, 2 slot.
    void Query(int level);

    // Called after every change that the controls should show (the dialog
    // moves the members into its controls).
    std::function<void()> m_onChanged;
    // Test hook: the pause before ServerClose; the default uses a QTimer.
    std::function<void(int ms, std::function<void()>)> m_schedule;

    // --- the choice (read by the playback control; the selected day, slot
    // and channels are the sheet's) ---
    CInfoServer* m_pServer = nullptr;
    int m_nRecordType = kKindNone;
    QString m_strSelDate;  // "YYYYMMDD"
    QString m_strSelTime;  // "HHM0"
    std::uint8_t m_bDeviceSearch = 0;
    QDateTime m_tRangeBegin;
    QDateTime m_tRangeEnd;
    QDateTime m_tStart;
    QString m_strStartTime = QStringLiteral("-");

    // --- what the controls show ---
    std::vector<KindItem> m_kinds;
    int m_nKindItem = -1;
    QDate m_pickDate;
    bool m_bPickerEnabled = true;
    bool m_bChannelKeysEnabled = true;             // "N" and "A"
    QString m_strFirstTime = QStringLiteral("-");  // label 1005
    QString m_strLastTime = QStringLiteral("-");   // label 1008

private:
    void Changed();
    void MarkDvrSlots(const QDate& day);
    int ServerChannelCount() const;
    bool IsRangeFirstSlot(const QDate& day, int hour, int minute) const;
    CDaoRecordInfoSet* RecordSet();
    void QueryLocked(int level);

    struct PendingClose;
    ISearchHost* m_pHost;
    int m_nSession = -1;
    std::unique_ptr<CDaoRecordInfoSet> m_pRecordSet;
    std::shared_ptr<PendingClose> m_pending;
};
