// The record search calendar's 202 buttons without their widgets: a month
// sheet of 42 day buttons, 144 ten-minute slot buttons (24 hours of six) and
// 16 channel buttons, how each looks (a CButtonCol's colour, frame and
// caption) and which day, slot and channels are selected. CRecordSearchModel
// builds on it with the operator's choice and the queries that mark it.
//
// Times are local times. The month sheet is laid out by calendar dates, so
// a month that crosses a daylight-saving change starts on the right weekday.
#pragma once

#include "platform/colorref.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>

class CRecordSearchSheet {
public:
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

    // Colours of the button looks.
    static constexpr platform::COLORREF kDayEmpty = platform::MakeColorref(235, 235, 235);
    static constexpr platform::COLORREF kDayMarked = platform::MakeColorref(128, 255, 128);
    static constexpr platform::COLORREF kSlotEvenHour = platform::MakeColorref(255, 255, 255);
    static constexpr platform::COLORREF kSlotOddHour = platform::MakeColorref(235, 235, 235);
    static constexpr platform::COLORREF kSlotMarked = platform::MakeColorref(32, 255, 32);
    static constexpr platform::COLORREF kChannelNone = platform::MakeColorref(192, 192, 192);
    static constexpr platform::COLORREF kChannelSelected = platform::MakeColorref(160, 190, 220);
    static constexpr platform::COLORREF kChannelFree = platform::MakeColorref(255, 255, 255);

    CRecordSearchSheet();

    // --- plain rules ---
    // Sunday 0 to Saturday 6.
    static int Weekday(const QDate& date);
    // Index of day `day` (1-31) on a sheet whose first day falls on
    // `firstDayOfWeek`; the button's id is the first day button's plus that.
    static int DayIndex(int firstDayOfWeek, int day) { return firstDayOfWeek + day - 1; }
    // Index of slot "HHM0" (hour 0-23, tens of minutes 0-5).
    static int SlotIndex(int hour, int tens) { return 6 * hour + tens; }
    static QString SlotText(int slot);
    // The slots of `day` that a DVR range covers, as first and last index
    // (inclusive); {-1, -1} when the day lies outside the range.
    static std::pair<int, int> DvrSlots(const QDate& day, const QDateTime& begin,
                                        const QDateTime& end);

    // Shows the month of t; true when the sheet changed.
    bool ShowMonth(const QDateTime& t);

    int m_nSelDay = -1;   // index of the selected day button
    int m_nSelSlot = -1;  // index of the selected slot button
    std::uint16_t m_wChannelMask = 0;
    int m_nShownYear = 0;
    int m_nShownMonth = 0;
    int m_nFirstDayOfWeek = 0;
    std::array<Button, kDays> m_day;
    std::array<Button, kSlots> m_slot;
    std::array<Button, kChannels> m_channel;

protected:
    void ResetDays();
    void ResetSlots();
    void ResetChannels();
    // Marks day `day` (1-31) of the shown month as holding recordings.
    void MarkDay(int day);
    void MarkSlot(int slot);
    void SelectChannel(int index, bool selected);
    // Marks the days from `from` to `to` that lie in the shown month.
    void MarkDvrDays(const QDate& from, const QDate& to);
    // "N": the first `count` channels that have recordings stay choosable,
    // none selected; "A": all of those selected.
    void ClearChannels(int count);
    void SelectAllChannels(int count);
};
