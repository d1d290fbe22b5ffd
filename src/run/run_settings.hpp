#pragma once

// What a run is asked to do, and what it came to: the driver runs with the
// one and gives the other, which the tally fills as it goes.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/conversion_settings.hpp"

namespace tavrik {

struct run_settings {
    bool quiet = false;                     // no note and no summary line
    bool verbose = false;                   // a line for each record left unchanged and each file converted
    bool recursive = false;                 // folders named are entered at every depth
    bool check = false;                     // say what would change, write nothing
    std::filesystem::path output_folder{};  // -o: every output goes there; empty: beside its input
    // --format, --shift and --zone; nothing: the built-in forms, no shift, no zone.
    const reading_options* reading = nullptr;
    std::string shift_text{};  // the shift as given, as -v shows it
    std::string zone_line{};   // for --zone local, the line -v shows: the zone it stands for and where from

    shift_seconds shift() const { return reading != nullptr ? reading->shift.value_or(0) : 0; }
    // The zone's name, as the lines name it; empty without one.
    std::string_view zone_name() const {
        return reading != nullptr && reading->zone ? reading->zone->name() : std::string_view{};
    }
};

struct run_outcome {
    bool all_converted = true;          // every file was converted (in a check: read)
    bool has_something_to_say = false;  // an error or a warning was printed
    bool changes_found = false;         // in a check: some record would change
};

}  // namespace tavrik
