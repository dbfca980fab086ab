/*
 * Converts a device's date and time between seven wire bytes, text and a count of seconds from
 * 2000. The seconds go through DaysFromCivil and CivilFromDays, which undo each other and count
 * days from 1970; kEpoch2000 shifts between the two starting points. The constructor and FromBytes
 * check nothing, so values from outside need IsValid before their Seconds mean anything, while
 * Parse does that check itself.
 */
#include "tools/devsim/ControlTime.h"

#include <cstdio>

namespace devsim {

namespace {

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must be 1-12; IsValid tests the month before it calls this.
int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 on the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years too.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    // Five months from March hold 153 days, and the formula spreads them: 1 March gives 0, 1 April
    // (153 + 2) / 5 = 31.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int* year, int* month, int* day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, gives 145999
    // / 365 = 399 and not 400.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    *day = doy - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(yoe + era * 400) + (*month <= 2 ? 1 : 0);
}

const std::int64_t kEpoch2000 = DaysFromCivil(2000, 1, 1);

}  // namespace

ControlTime::ControlTime(int year, int month, int day, int hour, int minute, int second)
    : m_year(year), m_month(month), m_day(day), m_hour(hour), m_minute(minute), m_second(second) {}

ControlTime ControlTime::FromBytes(const std::uint8_t* p) {
    // The year has its low byte first: E8 07 is 2024.
    return ControlTime(p[0] | (p[1] << 8), p[2], p[3], p[4], p[5], p[6]);
}

void ControlTime::AppendTo(std::vector<std::uint8_t>& out) const {
    out.push_back(static_cast<std::uint8_t>(m_year & 0xFF));
    out.push_back(static_cast<std::uint8_t>((m_year >> 8) & 0xFF));
    for (int v : {m_month, m_day, m_hour, m_minute, m_second}) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
}

bool ControlTime::IsZero() const {
    return *this == ControlTime();
}

bool ControlTime::IsValid() const {
    return m_year >= 2000 && m_year <= 2099 && m_month >= 1 && m_month <= 12 && m_day >= 1 &&
           m_day <= DaysInMonth(m_year, m_month) && m_hour >= 0 && m_hour <= 23 && m_minute >= 0 &&
           m_minute <= 59 && m_second >= 0 && m_second <= 59;
}

bool ControlTime::Parse(const std::string& text, ControlTime* out) {
    // Matches what ToString writes for no time; IsValid would refuse the zero value further down.
    if (text == "0") {
        *out = ControlTime();
        return true;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int used = 0;
    // %n is not counted in the result, so a full match returns 6, and used shows that the match
    // reached the end of the text.
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) !=
            6 ||
        used != 19) {
        return false;
    }
    const ControlTime t(y, mo, d, h, mi, s);
    if (!t.IsValid()) {
        return false;
    }
    *out = t;
    return true;
}

std::string ControlTime::ToString() const {
    if (IsZero()) {
        return "0";
    }
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", m_year, m_month, m_day,
                  m_hour, m_minute, m_second);
    return text;
}

std::int64_t ControlTime::Seconds() const {
    const std::int64_t days = DaysFromCivil(m_year, m_month, m_day) - kEpoch2000;
    return days * 86400 + m_hour * 3600 + m_minute * 60 + m_second;
}

ControlTime ControlTime::FromSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates towards zero, so times before 2000 need a correction: -1 becomes day -1
    // with 86399 seconds left, which is 1999-12-31T23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int y = 0, m = 0, d = 0;
    CivilFromDays(days + kEpoch2000, &y, &m, &d);
    return ControlTime(y, m, d, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                       static_cast<int>(rest % 60));
}

}  // namespace devsim
