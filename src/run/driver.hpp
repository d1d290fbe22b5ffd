#pragma once

// A run of the tool over the files named: each converted into a new file
// beside it, one after another, with what there is to say about each.

#include <filesystem>
#include <vector>

#include "run/run_settings.hpp"

namespace tavrik {

// The exit status: 0 when every file was converted; 1 when one was not. A
// check: 0 when nothing would change, 1 when something would, 2 when a file
// could not be read.
int exit_status(const run_outcome& outcome, bool check);

// Converts the files and folders named, in the order given, printing an
// error, a warning or a note for each file that needs one. A folder stands
// for its waypoint files (folders.hpp), each folder planned and converted
// before the next is listed; a run that names a folder ends with a line
// that counts the files converted.
run_outcome convert_files(const std::vector<std::filesystem::path>& arguments, const run_settings& settings = {});

}  // namespace tavrik
