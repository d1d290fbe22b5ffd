#include "timestamp/zone_rule.hpp"

#include <algorithm>
#include <chrono>

#include "bits/ascii.hpp"
#include "timestamp/calendar.hpp"
#include "timestamp/readers.hpp"

namespace tavrik {
namespace {

using stamp_readers::cursor;
using stamp_readers::read_char;
using stamp_readers::read_number;

// Days since 1970-01-01 of a date, by the standard library's calendar, as
// the time stamp counts its days.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(year)}, std::chrono::month{month},
                                           std::chrono::day{day}};
    return std::chrono::sys_days{date}.time_since_epoch().count();
}

// The year of a day since 1970.
std::int64_t year_of_day(std::int64_t days) {
    return static_cast<int>(std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{days}}}.year());
}

// A number of a rule, of up to three digits, at most `most`.
std::optional<std::int64_t> read_rule_number(cursor& text, std::int64_t most) {
    const auto value = read_number(text, 1, 3);
    if (!value || *value > most) return std::nullopt;
    return *value;
}

// A zone's abbreviation: three letters or more, or anything between < and >.
bool read_name(cursor& text) {
    if (read_char(text, '<')) {
        while (text.at != text.end && *text.at != '>') ++text.at;
        return read_char(text, '>');
    }
    const char* const start = text.at;
    while (is_letter(*text.at)) ++text.at;
    return text.at - start >= 3;
}

// [+-]hh[:mm[:ss]], hours up to `most_hours`: in seconds.
std::optional<std::int64_t> read_rule_clock(cursor& text, std::int64_t most_hours) {
    const int sign = stamp_readers::read_sign(text);
    const auto seconds = stamp_readers::read_hours_clock(text, {.hour_digits = 3, .fewest_part_digits = 1});
    if (!seconds || *seconds / 3600 > most_hours) return std::nullopt;
    return (sign == 0 ? 1 : sign) * *seconds;
}

std::optional<rule_date> read_date(cursor& text) {
    rule_date date;
    if (read_char(text, 'M')) {
        const auto month = read_rule_number(text, 12);
        if (!month || *month < 1 || !read_char(text, '.')) return std::nullopt;
        const auto week = read_rule_number(text, 5);
        if (!week || *week < 1 || !read_char(text, '.')) return std::nullopt;
        const auto weekday = read_rule_number(text, 6);
        if (!weekday) return std::nullopt;
        date.month = *month;
        date.week = *week;
        date.weekday = *weekday;
    } else {
        date.form = read_char(text, 'J') ? 'J' : 'n';
        const auto day = read_rule_number(text, 365);
        if (!day || (date.form == 'J' && *day < 1)) return std::nullopt;
        date.day = *day;
    }
    if (read_char(text, '/')) {
        const auto time = read_rule_clock(text, 167);
        if (!time) return std::nullopt;
        date.time = *time;
    }
    return date;
}

// The day, since 1970, on which a rule's date falls in a year.
std::int64_t day_in_year(const rule_date& date, std::int64_t year) {
    const std::int64_t first_of_year = days_from_civil(year, 1, 1);
    if (date.form == 'n') return first_of_year + date.day;
    if (date.form == 'J') return first_of_year + date.day - 1 + (is_leap_year(year) && date.day >= 60 ? 1 : 0);
    const std::int64_t first = days_from_civil(year, static_cast<unsigned>(date.month), 1);
    const std::int64_t weekday_of_first = ((first % 7) + 11) % 7;  // 1970-01-01 was a Thursday
    std::int64_t day = first + (date.weekday - weekday_of_first + 7) % 7 + (date.week - 1) * 7;
    const std::int64_t next_month = date.month == 12 ? days_from_civil(year + 1, 1, 1)
                                                     : days_from_civil(year, static_cast<unsigned>(date.month) + 1, 1);
    while (day >= next_month) day -= 7;  // week 5: the last such day of the month
    return day;
}

std::optional<zone_rule> read_whole_rule(cursor text) {
    zone_rule rule;
    if (!read_name(text)) return std::nullopt;
    const auto standard = read_rule_clock(text, 24);
    if (!standard) return std::nullopt;
    rule.standard = -*standard;  // POSIX counts west of UTC
    if (text.at == text.end) return rule;
    if (!read_name(text)) return std::nullopt;
    rule.daylight = rule.standard + 3600;
    if (text.at != text.end && *text.at != ',') {
        const auto daylight = read_rule_clock(text, 24);
        if (!daylight) return std::nullopt;
        rule.daylight = -*daylight;
    }
    // Without dates, POSIX leaves them to the system: the tz database never does.
    if (!read_char(text, ',')) return std::nullopt;
    auto start = read_date(text);
    if (!start || !read_char(text, ',')) return std::nullopt;
    auto end = read_date(text);
    if (!end || text.at != text.end) return std::nullopt;
    rule.start = *start;
    rule.end = *end;
    return rule;
}

// The year of the rule a moment falls in: its local standard time's.
std::int64_t rule_year_of(const zone_rule& rule, std::int64_t utc) {
    const std::int64_t local = utc + rule.standard;
    return year_of_day(day_of(local));
}

// A year of the rule worked out: its stretch of UTC and its changes.
rule_year year_of_rule(const zone_rule& rule, std::int64_t year) {
    rule_year worked{.year = year,
                     .from = days_from_civil(year, 1, 1) * seconds_per_day - rule.standard,
                     .to = days_from_civil(year + 1, 1, 1) * seconds_per_day - rule.standard,
                     .start = 0,
                     .end = 0};
    if (rule.daylight) {
        // The start is given in standard time, the end in daylight time.
        worked.start = day_in_year(rule.start, year) * seconds_per_day + rule.start.time - rule.standard;
        worked.end = day_in_year(rule.end, year) * seconds_per_day + rule.end.time - *rule.daylight;
    }
    return worked;
}

// The rule's year a moment falls in, from those worked out already where
// it is one of them.
const rule_year& year_around(const zone_rule& rule, std::int64_t utc, zone_period& period) {
    // The year from the Gregorian calendar's mean year, 365.2425 days, which
    // is the year itself but within a day or two of its ends: a year worked
    // out before that does not hold the moment says which way it lies.
    constexpr std::int64_t mean_year = std::int64_t{31556952};
    std::int64_t year = 1970 + floor_div(utc + rule.standard, mean_year);
    for (int tries = 0; tries < 2; ++tries) {
        const rule_year& known = period.years[static_cast<std::size_t>(year & 7)];
        if (known.year != year) break;
        if (utc >= known.from && utc < known.to) return known;
        year += utc < known.from ? -1 : 1;
    }
    year = rule_year_of(rule, utc);
    rule_year& slot = period.years[static_cast<std::size_t>(year & 7)];
    if (slot.year != year) slot = year_of_rule(rule, year);
    return slot;
}

// The stretch of the year around a moment through which its offset holds:
// between the year's changes, or from one to the year's end.
void keep_stretch(const rule_year& year, std::int64_t utc, bool daylight, std::int64_t offset, zone_period& period) {
    // Each change within the year, as a rule may put one past its end.
    const std::int64_t first = std::clamp(std::min(year.start, year.end), year.from, year.to);
    const std::int64_t last = std::clamp(std::max(year.start, year.end), year.from, year.to);
    // Daylight time lies between the two changes where it starts first.
    const bool between = daylight == (year.start < year.end);
    const bool before = utc < first;
    period.from = between ? first : (before ? year.from : last);
    period.to = between ? last : (before ? first : year.to);
    period.offset = static_cast<std::int32_t>(offset);
}

// Whether a moment of the rule's year falls in its daylight time.
bool in_daylight(const rule_year& year, std::int64_t utc) {
    const bool after_start = utc >= year.start;
    const bool before_end = utc < year.end;
    return year.start < year.end ? after_start & before_end : after_start | before_end;
}

}  // namespace

std::optional<zone_rule> read_rule(std::string_view text) { return stamp_readers::read_padded(text, read_whole_rule); }

std::int32_t offset_of_rule(const zone_rule& rule, std::int64_t utc, zone_period& period) {
    const rule_year& year = year_around(rule, utc, period);
    if (!rule.daylight) {
        period.from = year.from;
        period.to = year.to;
        period.offset = static_cast<std::int32_t>(rule.standard);
        return period.offset;
    }
    const bool daylight = in_daylight(year, utc);
    keep_stretch(year, utc, daylight, daylight ? *rule.daylight : rule.standard, period);
    return period.offset;
}

std::optional<std::int32_t> rule_offset_at(std::string_view rule, std::int64_t utc) {
    const auto read = read_rule(rule);
    if (!read) return std::nullopt;
    zone_period period;
    return offset_of_rule(*read, utc, period);
}

}  // namespace tavrik
