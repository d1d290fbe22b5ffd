#pragma once

// The terms of the calendar that a time stamp and the date field are read
// and written in: the month names, a date and clock time as a stamp states
// them, and the day serial.

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrik {

// The index is the month as stamp_time counts it (0 to 11).
inline constexpr std::array<std::string_view, 12> month_names{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// A stamp that states no offset from UTC of its own.
inline constexpr std::int32_t no_stated_offset = INT32_MIN;
// A stamp followed by a zone's abbreviation ("CEST", which places share for
// different offsets) or by an offset that disagrees with its own: doubtful
// where the run reads a zone's clock (--zone); without one, the clock time
// as written is all that is read.
inline constexpr std::int32_t doubtful_offset = INT32_MIN + 1;

// The date and clock time a stamp states, as written.
struct stamp_time {
    int year;
    int month;  // 0 to 11
    int day;
    int hour;
    int minute;
    int second;
    // The offset east of UTC, in seconds, that the stamp states (ISO 8601's
    // Z or +02:00, a form's %z, or the first word after it: offset_after);
    // no_stated_offset where it states none, doubtful_offset where its zone
    // is in doubt.
    std::int32_t offset = no_stated_offset;

    friend bool operator==(const stamp_time&, const stamp_time&) = default;
};

// The Gregorian calendar's leap years, proleptic: every fourth, but for the
// centuries not divisible by 400.
constexpr bool is_leap_year(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Days from 1 March of year -4000 to a date of the proleptic Gregorian
// calendar (month 1 to 12, year -3999 or later), in the manner of Neri and
// Schneider, "Euclidean affine functions and their application to calendar
// algorithms" (2022): the year counted from March, so that the leap day
// ends it; 365.25 days a year less the leap days of the centuries but every
// fourth; and the days before each month, from March, as (979M - 2919)/32.
// Multiplies and shifts only; a test holds it to std::chrono for every day
// of the years 1 to 9999.
constexpr std::uint32_t days_from_march_of_year_minus_4000(int year, int month, int day) {
    const bool january_or_february = month <= 2;
    const auto march_year = static_cast<std::uint32_t>(year + 4000 - (january_or_february ? 1 : 0));
    const auto march_month = static_cast<std::uint32_t>(month + (january_or_february ? 12 : 0));
    const std::uint32_t century = march_year / 100;
    return 1461 * march_year / 4 - century + century / 4 + (979 * march_month - 2919) / 32 +
           static_cast<std::uint32_t>(day - 1);
}

// The days of a month (1 to 12).
constexpr int last_day_of_month(int year, int month) {
    constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// The day serial of 1 January 1970, from which UTC's seconds are counted.
inline constexpr std::int32_t serial_of_1970 = 25569;
inline constexpr std::int32_t seconds_per_day = 86400;

// Division that rounds down, so that a time before the start of what is
// counted falls in the stretch before it.
constexpr std::int64_t floor_div(std::int64_t value, std::int64_t by) { return value / by - (value % by < 0 ? 1 : 0); }

// The day a moment falls on, counted in seconds from a midnight: the
// seconds before it fall on the day before.
constexpr std::int64_t day_of(std::int64_t seconds) { return floor_div(seconds, seconds_per_day); }

struct day_serial_value {
    std::int32_t day_number;     // whole days since 30 December 1899
    std::int32_t second_of_day;  // the time of day: the fraction is second_of_day / 86400
    // The stamp's day of month, hour, minute or second lay past its range
    // (29-FEB-09, 24:00, 1:60) and was carried into the next or the one before.
    bool carried = false;
    std::int32_t stated_offset = no_stated_offset;  // the stamp's own offset (stamp_time::offset)

    friend bool operator==(const day_serial_value&, const day_serial_value&) = default;
};

// A day serial's moment in seconds since 1970, as UTC counts them.
constexpr std::int64_t seconds_since_1970(std::int32_t day_number, std::int32_t second_of_day) {
    return (std::int64_t{day_number} - serial_of_1970) * std::int64_t{seconds_per_day} + second_of_day;
}

// What a field 11 is found to hold: one moment beyond doubt; no time stamp;
// or a stamp that the text after it puts in doubt, by naming a part of the
// moment that the stamp did not read ("1:20 30PM", "1:20:30 (PM)") or one
// that disagrees with what it did ("1:20:30PM AM"). Only a moment is
// converted; the other two are left as they stand, each counted apart.
enum class stamp_verdict : std::uint8_t { none, moment, doubtful };

// A reading of a field: like an optional, which holds a value only for a
// moment, that also tells a doubtful stamp from none.
template <class value_type>
class stamp_reading_of {
public:
    constexpr stamp_reading_of() = default;
    // Implicit, as optional's: a reader returns std::nullopt or its value.
    // cppcheck-suppress noExplicitConstructor
    constexpr stamp_reading_of(std::nullopt_t /*none*/) {}  // NOLINT(google-explicit-constructor)
    // cppcheck-suppress noExplicitConstructor
    constexpr stamp_reading_of(const value_type& value)  // NOLINT(google-explicit-constructor)
        : value_{value}, verdict_{stamp_verdict::moment} {}
    static constexpr stamp_reading_of doubtful() {
        stamp_reading_of reading;
        reading.verdict_ = stamp_verdict::doubtful;
        return reading;
    }
    // The verdict of a reading of another kind that holds no value: none or doubtful.
    template <class other>
    static constexpr stamp_reading_of without_value(const stamp_reading_of<other>& reading) {
        return reading.is_doubtful() ? doubtful() : stamp_reading_of{};
    }

    constexpr stamp_verdict verdict() const { return verdict_; }
    constexpr bool is_doubtful() const { return verdict_ == stamp_verdict::doubtful; }
    constexpr bool has_value() const { return verdict_ == stamp_verdict::moment; }
    constexpr explicit operator bool() const { return has_value(); }
    constexpr const value_type& operator*() const { return value_; }
    constexpr value_type& operator*() { return value_; }
    constexpr const value_type* operator->() const { return &value_; }
    constexpr value_type* operator->() { return &value_; }

    friend constexpr bool operator==(const stamp_reading_of& left, const stamp_reading_of& right) {
        return left.verdict_ == right.verdict_ && (!left.has_value() || left.value_ == right.value_);
    }

private:
    value_type value_{};
    stamp_verdict verdict_ = stamp_verdict::none;
};

using stamp_reading = stamp_reading_of<stamp_time>;

}  // namespace tavrik
