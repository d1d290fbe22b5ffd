#pragma once

// A whole waypoint file: four header lines, copied as they are, then one
// record per line. Works on any byte source and sink, so that a run can
// happen in memory.

#include "engine/bytes.hpp"
#include "engine/conversion_settings.hpp"
#include "engine/conversion_summary.hpp"

namespace tavrik {

// The bytes of a waypoint file converted from a source into a sink (the
// file on disk is convert_waypoint_file's, file_conversion.hpp): copies the header
// and converts every record, each line keeping its own line
// end. Stops at the first failure of either side; their error() tells a
// complete run from a failed one.
conversion_summary convert_bytes(byte_source& input, byte_sink& output, const conversion_settings& settings = {});

}  // namespace tavrik
