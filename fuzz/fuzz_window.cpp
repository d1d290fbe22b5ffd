// Feeds arbitrary bytes, as a whole waypoint file, through an input window of
// a few bytes: however little of the file the conversion holds at a time, it
// must give the bytes and the warning of a conversion that holds all of it.
// Small windows send every line down the way for lines longer than the
// window: in pieces, with line ends split between reads, and a record's
// fields 5 to 11 held until its time stamp decides. The first byte chooses
// the window: 2 to 65 bytes, or up to 266, across the 64-byte words of the
// comma and line-feed marks; the rest is the file. The file is also cut into
// blocks of that size and converted by the worker threads, which must give
// the same. Every other file's stamps are read as clock times of a zone with
// daylight saving (--zone), so that the zone's way is held to the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/convert_bytes.hpp"

namespace {

struct conversion {
    std::string output;
    tavrik::conversion_summary summary;
};

conversion convert(const std::string& file, const tavrik::conversion_tuning& tuning,
                   const tavrik::reading_options* zone) {
    tavrik::text_source input{file};
    tavrik::text_sink output;
    const tavrik::conversion_summary summary =
        tavrik::convert_bytes(input, output, {.reading = zone, .on_finding = {}, .tuning = tuning});
    return {std::move(output.text), summary};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr std::size_t smallest_window = 2;
    constexpr std::size_t window_sizes = 64;
    constexpr std::size_t larger_steps = 67;  // no multiple of 64
    const std::size_t window = smallest_window + data[0] % window_sizes + data[0] / window_sizes * larger_steps;
    const std::string file{reinterpret_cast<const char*>(data) + 1, size - 1};
    static const tavrik::reading_options berlin{.forms = {}, .shift = {}, .zone = tavrik::find_zone("Europe/Berlin")};
    const tavrik::reading_options* const zone = size % 2 == 0 ? &berlin : nullptr;
    const conversion whole = convert(file, {}, zone);
    const conversion pieces = convert(file, {.window = window}, zone);
    if (pieces.output != whole.output || pieces.summary != whole.summary) {
        std::fprintf(stderr, "a window of %zu bytes gives another file or warning\n", window);
        std::abort();
    }
    // The same file cut into blocks of that size for the worker threads.
    const conversion blocks = convert(file, {.block = window, .way = tavrik::conversion_way::threaded}, zone);
    if (blocks.output != whole.output || blocks.summary != whole.summary) {
        std::fprintf(stderr, "blocks of %zu bytes converted in parallel give another file or warning\n", window);
        std::abort();
    }
    return 0;
}
