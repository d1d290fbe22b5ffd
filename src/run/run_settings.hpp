#pragma once

// What a run is asked to do, and what it came to: the driver runs with the
// one and gives the other, which the tally fills as it goes.

#include <cstdint>
#include <filesystem>
#include <string>

#include "timestamp/stamp_form.hpp"
#include "timestamp/zones.hpp"

namespace tavrik {

struct run_settings {
    bool quiet = false;               // no note and no summary line
    bool verbose = false;             // a line for each record left unchanged and each file converted
    bool recursive = false;           // folders named are entered at every depth
    bool check = false;               // say what would change, write nothing
    std::int64_t shift = 0;           // seconds added to the moment of every time stamp
    std::string shift_text{};         // the shift as given, as -v shows it
    const time_zone* zone = nullptr;  // --zone: the zone of the stamps' clock times; nothing: as written
    std::string zone_line{};          // for --zone local, the line -v shows: the zone it stands for and where from

    // The zone's name, as the lines name it; empty without one.
    std::string_view zone_name() const { return zone != nullptr ? zone->name() : std::string_view{}; }
    const stamp_forms* forms = nullptr;     // the forms the user named; nothing: the built-in forms
    std::filesystem::path output_folder{};  // -o: every output goes there; empty: beside its input
};

struct run_outcome {
    bool all_converted = true;          // every file was converted (in a check: read)
    bool has_something_to_say = false;  // an error or a warning was printed
    bool changes_found = false;         // in a check: some record would change
};

}  // namespace tavrik
