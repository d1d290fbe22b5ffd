/*
 * Lists one folder, without entering its subfolders, and keeps the names that match the argument's
 * last part.
 */
#include "fs/wildcards.hpp"

#include <algorithm>
#include <string>
#include <system_error>

#include "rules/names.hpp"

namespace tavrik {

std::vector<std::filesystem::path> expand_wildcards(const std::filesystem::path& argument) {
    if (!holds_wildcard(argument)) return {argument};
    const std::wstring pattern = argument.filename().wstring();
    const std::filesystem::path folder = argument.parent_path();
    std::vector<std::filesystem::path> matches;
    std::error_code error;
    for (std::filesystem::directory_iterator entry{folder.empty() ? "." : folder, error}, end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path name = entry->path().filename();
        // An error from these checks only skips the entry, since increment overwrites it before
        // the loop tests it.
        const bool taken = entry->is_regular_file(error) || entry->is_directory(error);
        if (taken && matches_wildcard(pattern, name.wstring())) {
            // Built on folder, not on ".", so *.wpt gives a.wpt rather than ./a.wpt.
            matches.push_back(folder / name);
        }
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

}  // namespace tavrik
