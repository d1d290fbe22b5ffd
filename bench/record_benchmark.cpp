// Nanoseconds per record for the rewriting of record lines, over a block of
// realistic records held as the conversion holds them: the block's commas
// and line feeds marked, each line found from the marks, its fields found,
// its time stamp decoded and the new record gathered into an output buffer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bits/marks.hpp"
#include "waypoint/record.hpp"
#include "waypoints.hpp"

namespace {

constexpr std::uint32_t records = 4096;

std::string realistic_block() {
    std::string block;
    waypoints::sequence random;
    waypoints::clock time;
    for (std::uint32_t number = 1; number <= records; ++number) waypoints::append_record(block, random, time, number);
    return block;
}

char* gather(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// cppcheck-suppress constParameterCallback ; Google Benchmark hands over a state to run
void rewrite_records(benchmark::State& state) {
    const std::string block = realistic_block();
    std::vector<std::uint64_t> commas(tavrik::mark_room_for(block.size()));
    std::vector<std::uint64_t> line_feeds(tavrik::mark_room_for(block.size()));
    std::vector<char> output(block.size() + records * tavrik::longest_date_field);
    for (auto _ : state) {
        tavrik::mark_block(block, commas.data(), line_feeds.data());
        char* out = output.data();
        for (std::size_t start = 0; start < block.size();) {
            const std::size_t end = tavrik::next_mark(line_feeds.data(), start, block.size());
            const std::string_view line{block.data() + start, end - 1 - start};  // without CR LF
            if (const auto record = tavrik::rewrite_record({line, commas.data(), start})) {
                out = tavrik::write_record(out, *record);
            } else {
                out = gather(out, line);
            }
            start = end + 1;
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.counters["per_record"] =
        benchmark::Counter(records, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The machine is shared: besides the median, the least disturbed repetition.
BENCHMARK(rewrite_records)->ComputeStatistics("min", [](const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
});

}  // namespace

BENCHMARK_MAIN();
