#pragma once

// A whole waypoint file: four header lines, copied as they are, then one
// record per line. Works on any streams, so that a run can happen in memory.

#include <cstdint>
#include <istream>
#include <ostream>

namespace tavrik {

struct conversion_summary {
    std::uint64_t unchanged_records = 0;     // records whose field 11 holds no time stamp
    std::uint64_t first_unchanged_line = 0;  // its line number in the file, 0 when none
};

// Copies the header and converts every record, each line keeping its own line
// end. Stops at the first failure of either stream; the caller reads their
// states to tell a complete run from a failed one.
conversion_summary convert_file(std::istream& input, std::ostream& output);

}  // namespace tavrik
