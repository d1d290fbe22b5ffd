#include "engine/convert_bytes.hpp"

#include <thread>

#include "engine/convert_parallel.hpp"
#include "engine/convert_serial.hpp"

namespace tavrik {
namespace {

// Files of fewer blocks than this are done before threads would pay.
constexpr std::uint64_t fewest_blocks = 4;

// The one place that decides between the ways: worker threads for a file
// that is large and plain enough to be worth them, the calling thread for
// the rest. Once under way, the threaded way hands the rest of the file to
// the serial one where threads cannot be had, or where a line or the header
// is longer than a block (convert_in_parallel).
bool goes_to_worker_threads(const byte_source& input, const conversion_settings& settings) {
    // Records told of as they are found come in order from one thread.
    if (settings.on_finding || settings.on_changed || settings.on_converted) return false;
    switch (settings.tuning.way) {
        case conversion_way::serial:
            return false;
        case conversion_way::threaded:
            return true;
        case conversion_way::by_size:
            break;
    }
    const std::uint64_t size = input.size_hint();
    return size != byte_source::unknown_size && size >= fewest_blocks * block_size &&
           std::thread::hardware_concurrency() > 1;
}

}  // namespace

conversion_summary convert_bytes(byte_source& input, byte_sink& output, const conversion_settings& settings) {
    if (goes_to_worker_threads(input, settings)) return convert_in_parallel(input, output, settings);
    return convert_serially(input, output, settings, {});
}

}  // namespace tavrik
