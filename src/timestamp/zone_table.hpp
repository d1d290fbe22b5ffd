#pragma once

// The tz database as scripts/make-zone-table writes it into the build
// (zone_table.cpp there), read by zones.cpp alone.

#include <cstddef>
#include <cstdint>

namespace tavrik::zone_table {

struct zone_entry {
    const char* name;
    std::int64_t first_transition;  // seconds since 1970 (UTC) of its first change of offset
    std::uint32_t first_step;       // its later changes: steps from the one before, in transition_steps
    std::uint32_t first_change;     // its changes' offsets, in transition_types
    std::uint32_t transition_count;
    std::uint32_t first_type;  // its offsets, in type_offsets
    std::uint32_t type_count;
    // The POSIX TZ rule of every moment after its last change (RFC 8536's
    // footer): "CET-1CEST,M3.5.0,M10.5.0/3"; empty: the last offset stays.
    const char* rule;
};

struct link_entry {
    const char* name;  // an older or other name that tz keeps: "Asia/Calcutta"
    std::uint32_t zone;
};

extern const char release[];  // tzdata's, such as "2025b"
extern const std::uint32_t transition_steps[];
// Each change's offset, as an index among its zone's type_offsets.
extern const std::uint8_t transition_types[];
extern const std::int32_t type_offsets[];  // seconds east of UTC
extern const zone_entry zones[];
extern const link_entry links[];
extern const std::size_t zone_count;
extern const std::size_t link_count;

}  // namespace tavrik::zone_table
