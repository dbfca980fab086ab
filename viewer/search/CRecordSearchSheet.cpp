/*
 * Keeps the looks and selection of the day, slot and channel buttons as plain data. ShowMonth lays
 * out a month and wipes the day and slot marks, so the Mark methods have to run after it. A day or
 * channel with recordings is known by its dbIndex, a slot by its time text. Channels are
 * independent of the month: SelectChannel keeps a button's look and its bit in m_wChannelMask in
 * step, and the bulk methods go by dbIndex.
 */
#include "viewer/search/CRecordSearchSheet.h"

CRecordSearchSheet::CRecordSearchSheet() {
    for (int i = 0; i < kChannels; ++i) {
        m_channel[static_cast<std::size_t>(i)].caption = QString::number(i + 1);
    }
    ResetDays();
    ResetSlots();
    ResetChannels();
}

// ------------------------------------------------------------ plain rules

int CRecordSearchSheet::Weekday(const QDate& date) {
    // Qt counts Monday 1 to Sunday 7, so the remainder turns only Sunday into 0.
    return date.dayOfWeek() % 7;
}

QString CRecordSearchSheet::SlotText(int slot) {
    // Slot 87 gives hour 14 and 87 % 6 = 3 tens, hence "1430"; the padding keeps slot 0 at "0000".
    return QStringLiteral("%1%2")
        .arg(slot / 6, 2, 10, QLatin1Char('0'))
        .arg((slot % 6) * 10, 2, 10, QLatin1Char('0'));
}

std::pair<int, int> CRecordSearchSheet::DvrSlots(const QDate& day, const QDateTime& begin,
                                                 const QDateTime& end) {
    if (!begin.isValid() || !end.isValid() || day < begin.date() || day > end.date()) {
        return {-1, -1};
    }
    if (day == begin.date()) {
        // Minutes round down to their slot: a range beginning at 22:47 starts at 6 * 22 + 4 = 136.
        return {SlotIndex(begin.time().hour(), begin.time().minute() / 10), kSlots - 1};
    }
    if (day == end.date()) {
        return {0, SlotIndex(end.time().hour(), end.time().minute() / 10)};
    }
    return {0, kSlots - 1};
}

// ------------------------------------------------------------ button looks

bool CRecordSearchSheet::ShowMonth(const QDateTime& t) {
    const QDate date = t.date();
    // The same month keeps its marks and selection; a caller that wants them gone must reset them
    // itself.
    if (date.year() == m_nShownYear && date.month() == m_nShownMonth) {
        return false;
    }
    ResetDays();
    ResetSlots();
    m_nSelDay = -1;
    m_nSelSlot = -1;
    m_nShownYear = date.year();
    m_nShownMonth = date.month();
    // By calendar date, not by stepping back whole days of seconds: across
    // a daylight-saving change that would land on the wrong day.
    const QDate first(m_nShownYear, m_nShownMonth, 1);
    m_nFirstDayOfWeek = Weekday(first);
    for (Button& b : m_day) {
        b.caption.clear();
        b.visible = false;
    }
    // In a month starting on Wednesday, day 1 takes index 3 and day 31 index 33. The worst case,
    // 31 days from a Saturday, ends at index 36, inside the 42 buttons.
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        Button& b = m_day[static_cast<std::size_t>(DayIndex(m_nFirstDayOfWeek, d))];
        b.caption = QString::number(d);
        b.visible = true;
    }
    return true;
}

// Captions and visibility stay, because they belong to the month layout and not to the marks.
void CRecordSearchSheet::ResetDays() {
    for (Button& b : m_day) {
        b.colour = kDayEmpty;
        b.status = 0;
        b.dbIndex = -1;
        b.time.clear();
    }
}

void CRecordSearchSheet::ResetSlots() {
    for (int i = 0; i < kSlots; ++i) {
        Button& b = m_slot[static_cast<std::size_t>(i)];
        // Alternating the colour every six slots makes the hours readable as bands: slots 0-5 are
        // white, 6-11 grey.
        b.colour = (i / 6) % 2 == 0 ? kSlotEvenHour : kSlotOddHour;
        b.status = 0;
        b.dbIndex = -1;
        b.time.clear();
    }
}

void CRecordSearchSheet::ResetChannels() {
    for (Button& b : m_channel) {
        b.colour = kChannelNone;
        b.status = 0;
        b.dbIndex = -1;
    }
}

void CRecordSearchSheet::MarkDay(int day) {
    // Year 0 means that no month has been laid out yet, so there is no button to mark.
    if (m_nShownYear == 0 || day < 1 || day > QDate(m_nShownYear, m_nShownMonth, 1).daysInMonth()) {
        return;
    }
    Button& b = m_day[static_cast<std::size_t>(DayIndex(m_nFirstDayOfWeek, day))];
    b.colour = kDayMarked;
    b.dbIndex = day;
}

void CRecordSearchSheet::MarkSlot(int slot) {
    if (slot < 0 || slot >= kSlots) {
        return;
    }
    Button& b = m_slot[static_cast<std::size_t>(slot)];
    b.colour = kSlotMarked;
    b.time = SlotText(slot);
}

// The index must be 0 to 15, as it is not checked here. Channel index 4 is bit 0x0010. Deselecting
// still leaves dbIndex at 1, so the channel stays choosable.
void CRecordSearchSheet::SelectChannel(int index, bool selected) {
    Button& b = m_channel[static_cast<std::size_t>(index)];
    b.dbIndex = 1;
    const auto bit = static_cast<std::uint16_t>(1u << index);
    if (selected) {
        b.colour = kChannelSelected;
        b.status = 1;
        m_wChannelMask = static_cast<std::uint16_t>(m_wChannelMask | bit);
    } else {
        b.colour = kChannelFree;
        b.status = 0;
        m_wChannelMask = static_cast<std::uint16_t>(m_wChannelMask & ~bit);
    }
}

void CRecordSearchSheet::MarkDvrDays(const QDate& from, const QDate& to) {
    // The walk covers the whole range day by day, even outside the shown month; a `from` later
    // than `to` marks nothing.
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
        if (d.year() == m_nShownYear && d.month() == m_nShownMonth) {
            MarkDay(d.day());
        }
    }
}

void CRecordSearchSheet::ClearChannels(int count) {
    for (int i = 0; i < kChannels; ++i) {
        Button& b = m_channel[static_cast<std::size_t>(i)];
        // A channel at or beyond count loses its dbIndex here, so a later SelectAllChannels skips
        // it.
        if (b.dbIndex != -1 && i < count) {
            b.colour = kChannelFree;
            b.status = 0;
            b.dbIndex = 1;
        } else {
            b.colour = kChannelNone;
            b.status = 0;
            b.dbIndex = -1;
        }
    }
    m_wChannelMask = 0;
}

void CRecordSearchSheet::SelectAllChannels(int count) {
    for (int i = 0; i < kChannels; ++i) {
        Button& b = m_channel[static_cast<std::size_t>(i)];
        if (b.dbIndex == -1) {
            b.colour = kChannelNone;
        } else if (i < count) {
            SelectChannel(i, true);
        }
    }
}
