#pragma once

// The zones of the tz database, built into tavrik (zone_table.hpp): a
// zone's offset from UTC at any moment, with its daylight saving and every
// change of its rules, and the moment a clock time of the zone names. No
// zone file is read: the same stamps give the same moments on every
// machine.

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "timestamp/zone_rule.hpp"

namespace tavrik {

// What a clock time of a zone names: one moment; none, where the zone's
// clocks were put forward past it (skipped); or two, where they were put
// back over it (doubled).
struct zone_reading {
    enum class kind { one, skipped, doubled };
    kind what = kind::one;
    std::int64_t utc = 0;  // the moment, for one
};

// A zone: of the table, by its place there; or one that a zone file
// (TZif, RFC 8536) or a POSIX TZ rule describes.
class time_zone {
public:
    explicit time_zone(std::size_t index);
    std::string_view name() const { return name_; }
    // Seconds east of UTC at a moment, in seconds since 1970 (UTC), and the
    // stretch around it through which that offset holds.
    std::int32_t offset_at(std::int64_t utc, zone_period& period) const;

    // A zone that changes at `times` (in order) to offsets[1...], offsets[0]
    // before the first, and follows `rule` after the last.
    time_zone(std::string name, std::vector<std::int64_t> times, std::vector<std::int32_t> offsets,
              std::optional<zone_rule> rule);

    // The moment a clock time names, at once, from the stretch of clock
    // time it falls in; nothing for a clock time before 1900 or after 2100,
    // or in a stretch around which the zone changes more than once.
    std::optional<zone_reading> reading_at_once(std::int64_t local) const;

    // The clock times of 1900 to 2100 in stretches of 2^20 seconds (about
    // twelve days): each with the offsets the zone can have been read at
    // there, which a clock time of it tells apart with two compares and no
    // search, in whatever order the clock times come. Worked out at the
    // first clock time read, once for every thread and every copy: a zone
    // only compared with others (a zone file matched to the table's) never
    // pays for them.
    struct clock_stretch {
        std::int64_t change = 0;  // in UTC; none: after every moment
        std::int32_t before = 0;  // the offset before it; `mixed`: more than one change
        std::int32_t after = 0;
    };
    static constexpr std::int32_t mixed = INT32_MIN;

private:
    std::string name_;
    std::vector<std::int64_t> times_;    // its changes
    std::vector<std::int32_t> offsets_;  // before the first change, then after each
    std::optional<zone_rule> rule_;      // after its last change
    struct clock_table {
        std::once_flag once;
        std::atomic<bool> ready{false};
        std::vector<clock_stretch> stretches;
    };
    std::shared_ptr<clock_table> clock_table_ = std::make_shared<clock_table>();
    const std::vector<clock_stretch>& clock_stretches() const;
    void work_out_clock_stretches() const;
};

// The zone a POSIX TZ rule gives, where it is exact: an offset alone
// ("UTC0", "EST5", "<+0330>-3:30") or with its daylight time's dates written
// out ("CET-1CEST,M3.5.0,M10.5.0/3"); nothing where the C library would
// take the dates from a default of its own ("CET-1CEST") or cannot read it.
std::optional<time_zone> zone_of_rule(std::string_view rule);

// The zone a TZif file's bytes hold (their 64-bit data and footer), named
// `name`; nothing for bytes that are no such file.
std::optional<time_zone> zone_of_tzif(std::string_view bytes, std::string name);

// Each change of a zone's offset from 1900 to 2100, after the offset it
// begins 1900 with (the first pair): the stretches offset_at gives, walked
// one after the next.
std::vector<std::pair<std::int64_t, std::int32_t>> zone_changes(const time_zone& zone);
// Whether two zones keep the same offset at every second from 1900 to 2100.
bool same_offsets(const time_zone& one, const time_zone& other);

// Whether two zone names are one, in any letter case, as --zone takes them.
bool same_zone_name(std::string_view left, std::string_view right);

// The zone a name of the tz database stands for, or one of the older names
// it keeps as links ("Asia/Calcutta"), or a Windows zone's name as tzutil /g
// prints it ("W. Europe Standard Time": its default zone in CLDR's table,
// Europe/Berlin, whose past rules need not be those of every country the
// Windows zone covers), in any letter case;
// nothing for any other name.
std::optional<time_zone> find_zone(std::string_view name);

// Whether a name is a Windows zone with its daylight saving turned off
// ("W. Europe Standard Time_dstoff"): a clock that no zone of the table
// follows, since it keeps standard time all year.
bool turns_daylight_saving_off(std::string_view name);

// Every tz name of the table, zones and links, in their order.
std::vector<std::string_view> zone_names();

// The names of the table nearest to a name it does not hold, tz and
// Windows names alike, the nearest first (edits of one letter, in any
// case): at most `count`.
std::vector<std::string_view> closest_zone_names(std::string_view name, std::size_t count);

// Whether a word is one of the zones' abbreviations of letters in the tz
// database ("CEST", "EST", "IST"), as written there: a name that tells no
// offset by itself, since places share it for different ones.
bool is_zone_abbreviation(std::string_view word);

// The tz database's release the table was made from: "2026f".
std::string_view zone_release();
// CLDR's release its Windows names come from: "49".
std::string_view windows_zone_release();

// `local`: the clock time as seconds since 1970 would count it in UTC.
zone_reading utc_of_local(const time_zone& zone, std::int64_t local, zone_period& period);

}  // namespace tavrik
