#pragma once

// The fixed offset that --shift adds to the moment every time stamp states:
// a receiver that stamps in UTC for a user who wants local time, or a
// clock that was off by a known amount.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "timestamp/time_stamp.hpp"

namespace tavrik {

// "+2", "-5:30", "+0:00:15": a sign, hours below 10,000, then optional
// minutes and, after them, optional seconds, two digits each, 00 to 59. The
// offset in seconds; nothing for any other text.
std::optional<std::int32_t> read_time_shift(std::string_view text);

// The offset as -v shows it: "+02:00:00", "-05:30:00".
std::string time_shift_text(std::int32_t seconds);

// The moment moved by the offset, the day carried either way.
day_serial_value shifted(day_serial_value moment, std::int32_t seconds);

}  // namespace tavrik
