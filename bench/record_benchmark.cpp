// Nanoseconds per record for the rewriting of one record line, over a mix of
// realistic records: find the fields, decode the time stamp, and gather the
// new record into an output buffer the way a whole-file conversion does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "waypoint/record.hpp"
#include "waypoints.hpp"

namespace {

std::vector<std::string> realistic_records(std::uint32_t count) {
    std::vector<std::string> records;
    waypoints::sequence random;
    waypoints::clock time;
    for (std::uint32_t number = 1; number <= count; ++number) {
        std::string record;
        waypoints::append_record(record, random, time, number);
        record.resize(record.size() - 2);  // the CR LF line end is not part of the record
        records.push_back(std::move(record));
    }
    return records;
}

char* gather(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// One record per iteration, so that the time per iteration is the time per record.
// cppcheck-suppress constParameterCallback ; Google Benchmark hands over a state to run
void rewrite_records(benchmark::State& state) {
    const std::vector<std::string> records = realistic_records(4096);
    std::vector<char> output(4096);
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& line = records[next];
        next = (next + 1) % records.size();
        char* out = output.data();
        if (const auto record = tavrik::rewrite_record(line)) {
            out = tavrik::write_record(out, *record);
        } else {
            out = gather(out, line);
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
// The machine is shared: besides the median, the least disturbed repetition.
BENCHMARK(rewrite_records)->ComputeStatistics("min", [](const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
});

}  // namespace

BENCHMARK_MAIN();
