#pragma once

// The serial conversion: the lines of a file converted one after another by
// the thread that calls, through an input window and an output block. It
// knows nothing of threads; the threaded conversion (convert_parallel.hpp)
// is built on its pieces.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/bytes.hpp"
#include "engine/conversion_settings.hpp"
#include "engine/conversion_summary.hpp"

namespace tavrik {

// Where a conversion stands after the lines before it.
struct conversion_state {
    std::uint64_t line_number = 0;  // the lines before, from which its line numbers count on
    // The header lies before: every line is a record's. A block of the
    // threaded way counts its lines from 0 and may still follow the header.
    bool past_header = false;
    // The line end the tool adds itself, which follows the file's first line.
    std::string_view added_line_end = "\n";
};

// A block of whole lines (the last may lack its line end at the end of the
// input) read into buffers.input, converted into buffers.output; the bytes
// that do not fit there went to `spill` first.
struct block_conversion {
    conversion_summary summary;  // line numbers as counted on from state.line_number
    std::uint64_t lines = 0;
    std::size_t output_size = 0;
};
block_conversion convert_block(conversion_buffers& buffers, std::size_t size, const conversion_state& state,
                               const conversion_settings& settings, byte_sink& spill);

// A file converted by the thread that calls, from a line that follows the
// state's lines: a whole file from the default state.
conversion_summary convert_serially(byte_source& input, byte_sink& output, const conversion_settings& settings,
                                    const conversion_state& state);

// Whether the bytes begin with a UTF-16 byte-order mark: a file tavrik does
// not read, copied as it stands.
bool starts_with_utf16_mark(std::string_view bytes);

}  // namespace tavrik
