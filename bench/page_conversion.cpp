// The page's conversion (convert_for_page) run natively on a file held in
// memory, its output let go of: what bench/page sets the WebAssembly module's
// same call against.
//
//   page_conversion FILE ROUNDS
// prints the milliseconds of each round, one a line.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/bytes.hpp"
#include "page/web_page.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: page_conversion FILE ROUNDS\n", stderr);
        return 2;
    }
    std::ifstream file{argv[1], std::ios::binary};
    const std::string bytes{std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{}};
    if (!file && !file.eof()) {
        std::perror(argv[1]);
        return 1;
    }
    const tavrik::page_options options = tavrik::read_page_options("", "", "", "");
    for (int round = 0; round < std::atoi(argv[2]); ++round) {
        tavrik::text_source input{bytes};
        tavrik::no_sink output;
        const auto start = std::chrono::steady_clock::now();
        const tavrik::page_result result = tavrik::convert_for_page("trip.wpt", "trip_.wpt", input, output, options);
        const std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - start;
        if (!result.error.empty()) {
            std::puts(result.error.c_str());
            return 1;
        }
        std::printf("%.3f\n", taken.count());
    }
}
