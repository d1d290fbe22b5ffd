#pragma once

// A POSIX TZ rule ("CET-1CEST,M3.5.0,M10.5.0/3"), which gives a zone's
// offsets after its table's last change, or stands for a zone of its own:
// read with the stamp's own small readers, and the offset it gives at a
// moment.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrik {

// When in a year a POSIX rule's daylight time begins or ends.
struct rule_date {
    char form = 'M';  // 'M': Mm.w.d; 'J': Jn, no leap day counted; 'n': a day of the year from 0
    std::int64_t month = 0, week = 0, weekday = 0, day = 0;
    std::int64_t time = std::int64_t{2} * 3600;  // the local time of the change
};

// A POSIX TZ rule, read: the offsets east of UTC and when daylight time holds.
struct zone_rule {
    std::int64_t standard = 0;
    std::optional<std::int64_t> daylight;
    rule_date start, end;
};

// A year of a rule as it was worked out: the stretch of UTC it covers, and
// the moments daylight time begins and ends in it.
struct rule_year {
    std::int64_t year = INT64_MIN;  // none until it is worked out
    std::int64_t from = 1;
    std::int64_t to = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// The stretch of time around the last moment looked up, through which a
// zone's offset stays, and the rule's years worked out last: a walk over a
// zone's changes, or a conversion's clock times that need the careful way,
// look up little (a conversion keeps one of its own, each thread its own).
struct zone_period {
    std::int64_t from = 1;  // empty until the first look
    std::int64_t to = 0;
    std::int32_t offset = 0;
    std::array<rule_year, 8> years{};  // by year, eight apart: a file of up to eight years finds each at once
};

// A rule read whole, or nothing: RFC 8536's extensions too (hours from
// -167 to 167 in a change's time); a rule without dates is refused, since
// the tz database never leaves them to the system.
std::optional<zone_rule> read_rule(std::string_view text);

// The offset a rule gives at a moment, and the stretch of the rule's year
// around it through which it holds.
std::int32_t offset_of_rule(const zone_rule& rule, std::int64_t utc, zone_period& period);

// A rule's offset at a moment; nothing for a rule it cannot read.
std::optional<std::int32_t> rule_offset_at(std::string_view rule, std::int64_t utc);

}  // namespace tavrik
