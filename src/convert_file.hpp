#pragma once

// A whole waypoint file: four header lines, copied as they are, then one
// record per line. Works on any byte source and sink, so that a run can
// happen in memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "bytes.hpp"
#include "timestamp/stamp_form.hpp"

namespace tavrik {

struct conversion_summary {
    std::uint64_t converted_records = 0;     // records whose date field was written
    std::uint64_t unchanged_records = 0;     // records whose field 11 holds no time stamp
    std::uint64_t first_unchanged_line = 0;  // the line number of the first of them, 0 when none
    // The first header line that holds a waypoint with a time stamp, which
    // was copied unchanged as header lines are; 0 when none does.
    std::uint64_t first_header_waypoint_line = 0;
    // The file holds a CR and no LF at all: it was read as one header line.
    bool lone_carriage_returns = false;

    friend bool operator==(const conversion_summary&, const conversion_summary&) = default;
};

// Whether a file converted nothing because it holds no record: no line after
// the header that is not blank.
inline bool holds_no_record(const conversion_summary& summary) {
    return summary.converted_records == 0 && summary.unchanged_records == 0;
}

// The bytes read and written at a time; memory stays within a few of these
// whatever the size of the file or the length of its lines.
inline constexpr std::size_t block_size = std::size_t{1} << 18;

// Told of each record left unchanged, as it is found: its line number and
// the examined text of its field 11 (time_stamp_text).
using unchanged_record_note = std::function<void(std::uint64_t line_number, std::string_view stamp_text)>;

struct conversion_settings {
    const stamp_forms* forms = nullptr;  // the forms the user named; nothing: the built-in forms
    unchanged_record_note on_unchanged;  // may be empty
    // The number of input bytes held at a time, at least 2; only the default
    // matters outside tests.
    std::size_t window = block_size;
};

// Copies the header and converts every record, each line keeping its own line
// end. Stops at the first failure of either side; their error() tells a
// complete run from a failed one.
conversion_summary convert_file(byte_source& input, byte_sink& output, const conversion_settings& settings = {});

}  // namespace tavrik
