// A device's local time as the control protocol carries it: seven bytes
// (u16 year, month, day, hour, minute, second), no zone. Seven zero bytes
// mean "no time".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

class ControlTime {
public:
    ControlTime() = default;
    ControlTime(int year, int month, int day, int hour, int minute, int second);

    // Reads 7 bytes; the result may be invalid (check IsValid).
    static ControlTime FromBytes(const std::uint8_t* p);
    void AppendTo(std::vector<std::uint8_t>& out) const;

    bool IsZero() const;
    // Years 2000-2099 and a real date and time of day.
    bool IsValid() const;

    // "YYYY-MM-DDTHH:MM:SS" (a valid time), or "0" for no time.
    static bool Parse(const std::string& text, ControlTime* out);
    std::string ToString() const;

    // Seconds on a plain calendar (no zone, no leap seconds) counted from
    // 2000-01-01 00:00:00, so ranges can be stepped through.
    std::int64_t Seconds() const;
    static ControlTime FromSeconds(std::int64_t seconds);

    int Year() const { return m_year; }
    int Month() const { return m_month; }
    int Day() const { return m_day; }
    int Hour() const { return m_hour; }
    int Minute() const { return m_minute; }
    int Second() const { return m_second; }

    friend bool operator==(const ControlTime&, const ControlTime&) = default;

private:
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
};

}  // namespace devsim
