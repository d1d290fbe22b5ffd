#pragma once

// The fixed offset that --shift adds to the moment every time stamp states:
// a receiver that stamps in UTC for a user who wants local time, or a
// clock that was off by a known amount.

#include <cstdint>
#include <optional>
#include <string_view>

#include "timestamp/time_stamp.hpp"

namespace tavrik {

// A shift in seconds: wide enough for the longest, 3000 weeks either way
// (a receiver that lost the GPS week number's 1024 weeks is one).
using shift_seconds = std::int64_t;
inline constexpr shift_seconds longest_shift = shift_seconds{3000} * 7 * 86400;

// "+1024w", "-3d", "+1d2:30", "+2", "-5:30", "+0:00:15": a sign, then
// optional weeks (digits and w), optional days (digits and d) and optional
// hours below 10,000 with optional minutes and, after them, optional
// seconds, two digits each, 00 to 59; at least one of the three, and
// longest_shift at most in all. The offset in seconds; nothing for any
// other text.
std::optional<shift_seconds> read_time_shift(std::string_view text);

// The moment moved by the offset, the day carried either way.
day_serial_value shifted(day_serial_value moment, shift_seconds seconds);

// Whether a moment lies where the 13 characters of a date field hold it:
// day -9999 (14 August 1872) to day 99999 (13 October 2173).
bool fits_date_field(const day_serial_value& moment);

}  // namespace tavrik
