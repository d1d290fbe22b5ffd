#pragma once

// The tz database as scripts/make-zone-table writes it into the build
// (zone_table.cpp there), read by zones.cpp alone.

#include <cstddef>
#include <cstdint>

namespace tavrik::zone_table {

// Names and rules are places in `names`, each ended by a NUL.
struct zone_entry {
    std::int64_t first_transition;  // seconds since 1970 (UTC) of its first change of offset
    std::uint16_t name;
    // The POSIX TZ rule of every moment after its last change (RFC 8536's
    // footer): "CET-1CEST,M3.5.0,M10.5.0/3"; empty: the last offset stays.
    std::uint16_t rule;
    // Its later changes: each the half hours since the one before, from this
    // byte of transition_steps on, as LEB128 (seven bits a byte, the low
    // ones first, the high bit set on all but the last); a 0 there is a
    // step of seconds that are no whole half hours, which follow it so.
    std::uint16_t first_step;
    // Its changes' types: from this bit of transition_repeats on, a bit a
    // change, set where the change's type is that of the change two before;
    // the others in turn from this byte of transition_types on.
    std::uint16_t first_repeat;
    std::uint16_t first_listed_type;
    std::uint16_t transition_count;
    std::uint16_t first_type;  // its offsets, in type_offsets
    std::uint16_t type_count;
};

struct link_entry {
    std::uint16_t name;  // an older or other name that tz keeps: "Asia/Calcutta"
    std::uint16_t zone;
};

extern const char release[];          // tzdata's, such as "2026f"
extern const char windows_release[];  // CLDR's, whose Windows names these are: "49"
extern const char names[];
extern const std::uint8_t transition_steps[];
// Each change's offset, as an index among its zone's type_offsets: a bit
// a change, the low bit of each byte first, set where it is the index of
// the change two before; the other indexes listed.
extern const std::uint8_t transition_repeats[];
extern const std::uint8_t transition_types[];
extern const std::int32_t type_offsets[];  // seconds east of UTC
// The zones' abbreviations of letters ("CEST", "EST"), places in `names`,
// in the order of their bytes.
extern const std::uint16_t abbreviations[];
extern const zone_entry zones[];
extern const link_entry links[];
// A Windows zone's name, as tzutil /g prints it ("W. Europe Standard
// Time"), with the zone CLDR gives it by default.
extern const link_entry windows_names[];
extern const std::size_t zone_count;
extern const std::size_t link_count;
extern const std::size_t windows_name_count;
extern const std::size_t abbreviation_count;

}  // namespace tavrik::zone_table
