#pragma once

// A large file converted by worker threads: the input cut into blocks of
// whole lines, each block converted on its own by the serial conversion's
// pieces (convert_serial.hpp), the outputs written in order and the block
// summaries merged.

#include "engine/bytes.hpp"
#include "engine/conversion_settings.hpp"
#include "engine/conversion_summary.hpp"

namespace tavrik {

// Converts the file in blocks by worker threads; where threads cannot be
// had, or a line or the header is longer than a block, the rest goes the
// serial way.
conversion_summary convert_in_parallel(byte_source& input, byte_sink& output, const conversion_settings& settings);

}  // namespace tavrik
