// The record search calendar without its widgets: which server, kind of
// record, month, day, ten-minute slot and channels the operator picked, and
// how each of the 202 calendar buttons looks. CRecordSearchDlg (dialog 390)
// shows it and forwards the clicks; the main window's playback control
// reads the choice (m_pServer, m_nRecordType, m_strSelDate, m_strSelTime,
// m_wChannelMask, m_tStart) and reports a DVR's range with SetRecordRange.
//
// Times are local times. The month sheet is laid out by calendar dates, so
// a month that crosses a daylight-saving change starts on the right weekday.
#pragma once

#include "outside/Servoc/ServocTypes.h"
#include "platform/colorref.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDaoRecordInfoSet;
class CGroupInfo;
class CInfoServer;
class ISearchHost;

class CRecordSearchModel {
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
    static constexpr int kDays = 42;
    static constexpr int kSlots = 144;
    static constexpr int kChannels = 16;

    // The look of one calendar button (a CButtonCol).
    struct Button {
        platform::COLORREF colour = 0;
        int status = 0;    // 1 draws the selection frame
        int dbIndex = -1;  // -1: nothing there
        QString time;      // a slot's "HHM0" while it has recordings
        QString caption;
        bool visible = true;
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

    // Colours of the button looks.
    static constexpr platform::COLORREF kDayEmpty = platform::MakeColorref(235, 235, 235);
    static constexpr platform::COLORREF kDayMarked = platform::MakeColorref(128, 255, 128);
    static constexpr platform::COLORREF kSlotEvenHour = platform::MakeColorref(255, 255, 255);
    static constexpr platform::COLORREF kSlotOddHour = platform::MakeColorref(235, 235, 235);
    static constexpr platform::COLORREF kSlotMarked = platform::MakeColorref(32, 255, 32);
    static constexpr platform::COLORREF kChannelNone = platform::MakeColorref(192, 192, 192);
    static constexpr platform::COLORREF kChannelSelected = platform::MakeColorref(160, 190, 220);
    static constexpr platform::COLORREF kChannelFree = platform::MakeColorref(255, 255, 255);

    // host may be null (no database, no DVR search).
    explicit CRecordSearchModel(ISearchHost* host);
    ~CRecordSearchModel();
    CRecordSearchModel(const CRecordSearchModel&) = delete;
    CRecordSearchModel& operator=(const CRecordSearchModel&) = delete;

    // --- plain rules ---
    // Channels of a server by model code.
    static int ChannelCount(WORD model);
    // Sunday 0 to Saturday 6.
    static int Weekday(const QDate& date);
    // Index of day `day` (1-31) on a sheet whose first day falls on
    // `firstDayOfWeek`; the button's id is kFirstDayId plus that.
    static int DayIndex(int firstDayOfWeek, int day) { return firstDayOfWeek + day - 1; }
    // Index of slot "HHM0" (hour 0-23, tens of minutes 0-5).
    static int SlotIndex(int hour, int tens) { return 6 * hour + tens; }
    static QString SlotText(int slot);
    // The slots of `day` that a DVR range covers, as first and last index
    // (inclusive); {-1, -1} when the day lies outside the range.
    static std::pair<int, int> DvrSlots(const QDate& day, const QDateTime& begin,
                                        const QDateTime& end);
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
    // Shows the month of t; true when the sheet changed.
    bool ShowMonth(const QDateTime& t);
    // Queries of local and backup records: 0 month, 1 day, 2 slot.
    void Query(int level);

    // Called after every change that the controls should show (the dialog
    // moves the members into its controls).
    std::function<void()> m_onChanged;
    // Test hook: the pause before ServerClose; the default uses a QTimer.
    std::function<void(int ms, std::function<void()>)> m_schedule;

    // --- the choice (read by the playback control) ---
    CInfoServer* m_pServer = nullptr;
    int m_nRecordType = kKindNone;
    int m_nSelDay = -1;    // index of the selected day button
    int m_nSelSlot = -1;   // index of the selected slot button
    QString m_strSelDate;  // "YYYYMMDD"
    QString m_strSelTime;  // "HHM0"
    std::uint16_t m_wChannelMask = 0;
    int m_nShownYear = 0;
    int m_nShownMonth = 0;
    int m_nFirstDayOfWeek = 0;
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
    std::array<Button, kDays> m_day;
    std::array<Button, kSlots> m_slot;
    std::array<Button, kChannels> m_channel;

private:
    void Changed();
    void ResetDays();
    void ResetSlots();
    void ResetChannels();
    void MarkDay(int day);
    void MarkSlot(int slot);
    void SelectChannel(int index, bool selected);
    void MarkDvrDays(const QDate& from, const QDate& to);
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
