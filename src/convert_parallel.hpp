#pragma once

// A large file converted by worker threads: the input cut into blocks of
// whole lines, each block converted on its own and the outputs written in
// order. The pieces of the serial conversion it is built from are declared
// here too.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert_file.hpp"

namespace tavrik {

// Where a conversion stands after the lines before it.
struct conversion_state {
    std::uint64_t line_number = 0;  // the lines before
    // The line end the tool adds itself, which follows the file's first line.
    std::string_view added_line_end = "\n";
};

// A block of whole lines (the last may lack its line end at the end of the
// input) read into buffers.input, converted into buffers.output; the bytes
// that do not fit there went to `spill` first.
struct block_conversion {
    conversion_summary summary;  // line numbers as counted from state.line_number
    std::uint64_t lines = 0;
    std::size_t output_size = 0;
};
block_conversion convert_block(conversion_buffers& buffers, std::size_t size, const conversion_state& state,
                               const conversion_settings& settings, byte_sink& spill);

// The rest of a file, from a line that follows the state's lines.
conversion_summary convert_rest(byte_source& input, byte_sink& output, const conversion_settings& settings,
                                const conversion_state& state);

// Whether a file is large enough, and the conversion plain enough, to be
// worth the threads.
bool worth_converting_in_parallel(const byte_source& input, const conversion_settings& settings);
conversion_summary convert_in_parallel(byte_source& input, byte_sink& output, const conversion_settings& settings);

// Adds the counts of a part that followed `lines_before` lines; its line
// numbers count from `counted_from`.
void add_part(conversion_summary& total, const conversion_summary& part, std::uint64_t lines_before,
              std::uint64_t counted_from);

}  // namespace tavrik
