#pragma once

// A whole waypoint file: four header lines, copied as they are, then one
// record per line. Works on any streams, so that a run can happen in memory.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>

namespace tavrik {

struct conversion_summary {
    std::uint64_t unchanged_records = 0;     // records whose field 11 holds no time stamp
    std::uint64_t first_unchanged_line = 0;  // its line number in the file, 0 when none
};

// The bytes read and written at a time; memory stays within a few of these
// whatever the size of the file or the length of its lines.
inline constexpr std::size_t block_size = std::size_t{1} << 18;

// Copies the header and converts every record, each line keeping its own line
// end. Stops at the first failure of either stream; the caller reads their
// states to tell a complete run from a failed one. `window` is the number of
// input bytes held at a time, at least 2; only its default matters outside tests.
conversion_summary convert_file(std::istream& input, std::ostream& output, std::size_t window = block_size);

}  // namespace tavrik
