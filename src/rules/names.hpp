#pragma once

// The rules that name the files of a run, in one place for the command line,
// the plan of a run and the web page: the output's name, a name too short to
// have one, "-" for standard input, the names a folder's walk takes, and on
// Windows the wildcards that tavrik expands itself.
//
// Names are counted in characters: a Unicode code point where the name is
// valid UTF-8 (POSIX systems, the page) or valid UTF-16 (Windows, where a
// surrogate pair is one character); a name that is neither is counted in
// bytes or UTF-16 units, which is all that can be said of it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// A file name must have four characters or more, since the last four give
// way to "_.wpt".
inline constexpr std::size_t shortest_file_name = 4;

// A name as the file system compares names: folded_name on Windows, as it
// stands elsewhere.
std::filesystem::path::string_type compared_name(const std::filesystem::path& name);

// Names as a file system that ignores letter case may take them, for the
// outputs that may meet under another spelling: ASCII letters folded. A name
// with a character beyond ASCII, which such a system may fold by rules of
// its own, may meet any other name: only names that are ASCII throughout
// (is_ascii_name) are compared so.
using name_view = std::basic_string_view<std::filesystem::path::value_type>;
bool is_ascii_name(name_view name);
struct case_blind_hash {
    std::size_t operator()(name_view name) const;
};
struct case_blind_equal {
    bool operator()(name_view left, name_view right) const;
};

// Whether the text is well-formed UTF-8 (Unicode's table 3-7).
bool is_utf8(std::string_view text);

// Where the last `count` characters of a name begin; npos when it has fewer.
std::size_t last_characters(std::string_view name, std::size_t count);
std::size_t last_characters(std::wstring_view name, std::size_t count);

// The name with its last four characters, whatever they are, replaced by
// "_.wpt"; empty for a name of fewer than four characters, which has none.
std::string output_name_for(std::string_view name);
std::wstring output_name_for(std::wstring_view name);

// The input path with its file name replaced by output_name_for's; the
// folder stays. The name has at least four characters (has_short_name).
std::filesystem::path output_path_beside(const std::filesystem::path& input_path);

bool has_short_name(const std::filesystem::path& file);

// "-", among the files, even after "--": a file of that name could never be
// converted, its name being shorter than four characters.
bool is_standard_input(const std::filesystem::path& file);

// Whether a file name is hidden by the convention every system shares: it
// begins with a dot. In the system's characters, or in UTF-8 (the page).
bool is_hidden_name(std::string_view name);
bool is_hidden_name(std::wstring_view name);

// Whether a folder's walk passes over an entry by its name alone, file or
// folder: a hidden one, and the folder itself and its parent whatever the
// rule for hidden names, since entering them would walk the whole file
// system. Of the files it takes, only those with a waypoint name count.
bool walk_passes_over(std::string_view name);
bool walk_passes_over(std::wstring_view name);

// Whether a file name ends in .wpt in any letter case.
bool is_waypoint_file_name(std::string_view name);
bool is_waypoint_file_name(std::wstring_view name);

// Whether a file name is one that outputs have: it ends in _.wpt in any
// letter case. A folder's walk that converts takes it for an earlier output,
// whether or not its input stands beside it.
bool is_output_name(std::string_view name);
bool is_output_name(std::wstring_view name);

// Whether the last part of a path holds * or ?.
bool holds_wildcard(const std::filesystem::path& file);

// On Windows, whether the last part of a path holds * or ?, which no file
// name there can: a pattern for expand_wildcards. Never elsewhere.
bool is_pattern(const std::filesystem::path& file);

// Whether `name`, a file name, matches `pattern`, in which * stands for any
// run of characters and ? for any one; letters in either case match, as
// Windows matches names (folded_name).
bool matches_wildcard(std::wstring_view pattern, std::wstring_view name);

}  // namespace tavrik
