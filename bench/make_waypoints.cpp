// Writes a large waypoint file of the kind a receiver exports, to measure
// tavrik on: four header lines, then the records of waypoints.hpp.
//
//   make_waypoints FILE [RECORDS]   RECORDS defaults to 2,000,000
//
// The same arguments always give the same bytes.

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "waypoints.hpp"

int main(int argc, char* argv[]) {
    constexpr std::string_view usage = "usage: make_waypoints FILE [RECORDS]\n";
    if (argc < 2 || argc > 3) {
        std::cerr << usage;
        return 2;
    }
    // It takes no option: --help is no file to write.
    if (const std::string_view first{argv[1]}; first.size() > 1 && first.front() == '-') {
        std::cerr << "make_waypoints: unknown option " << first << '\n' << usage;
        return 2;
    }
    std::uint32_t records = 2'000'000;
    if (argc == 3) {
        const std::string_view count{argv[2]};
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), records);
        if (error != std::errc{} || end != count.data() + count.size()) {
            std::cerr << "make_waypoints: not a number of records: " << count << '\n';
            return 2;
        }
    }
    std::ofstream file(argv[1], std::ios::binary);
    std::string block = waypoints::header(records);
    waypoints::sequence random;
    waypoints::clock time;
    for (std::uint32_t number = 1; number <= records && file; ++number) {
        waypoints::append_record(block, random, time, number);
        if (block.size() >= (std::size_t{1} << 20)) {
            file.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    file.write(block.data(), static_cast<std::streamsize>(block.size()));
    file.close();
    if (!file) {
        std::cerr << "make_waypoints: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
