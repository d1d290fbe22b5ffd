/*
 * Turns the program's arguments into a request, a list of files or error lines, and supplies the
 * texts for help and version. The arguments are read once from left to right, and the first help,
 * version or unknown option settles the result at once. Wildcard expansion is separate: it lists
 * one folder and keeps the regular files whose names the pattern matcher accepts. The functions
 * share no mutable state, and errors in the arguments come back as lines to print.
 */
#include "command_line.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "console.hpp"

namespace tavrik {
namespace {

#ifdef _WIN32
constexpr bool on_windows = true;
#else
constexpr bool on_windows = false;
#endif

// Whether an argument is exactly this ASCII text.
bool is(std::basic_string_view<argument_char> argument, std::string_view text) {
    // The four-iterator form compares lengths too, so a mere prefix such as "--he" is not taken
    // for "--help".
    return std::equal(argument.begin(), argument.end(), text.begin(), text.end(),
                      [](argument_char given, char wanted) { return given == static_cast<argument_char>(wanted); });
}

// A lone "-" counts as an option as well, and so ends as an unknown one; an empty argument does
// not.
bool is_option(std::basic_string_view<argument_char> argument) { return !argument.empty() && argument[0] == '-'; }

// The spelling of --help that Windows users type.
bool is_windows_help(std::basic_string_view<argument_char> argument) {
#ifdef _WIN32
    return is(argument, "/?");
#else
    static_cast<void>(argument);
    return false;
#endif
}

std::vector<std::string> usage_error(std::string error) { return {std::move(error), "usage: tavrik.exe file.wpt"}; }

}  // namespace

// Only the last path component counts, measured in the path's native units, so a long folder does
// not make up for a short name.
bool has_short_name(const std::filesystem::path& file) { return file.filename().native().size() < shortest_file_name; }

command_line read_command_line(int argc, const argument_char* const argv[]) {
    command_line command;
    bool options_ended = false;
    for (int index = 1; index < argc; ++index) {
        const std::basic_string_view<argument_char> argument{argv[index]};
        const bool windows_help = is_windows_help(argument);
        // Tested before the options, so that after "--" even "--help" or a second "--" is a file
        // name.
        if (options_ended || (!is_option(argument) && !windows_help)) {
            command.files.emplace_back(argument);
        } else if (is(argument, "--")) {
            options_ended = true;
        } else if (windows_help || is(argument, "-h") || is(argument, "--help")) {
            // Drops the files gathered so far: "a.wpt --help" only asks for help.
            return {request::help, {}, {}};
        } else if (is(argument, "--version")) {
            return {request::version, {}, {}};
        } else {
            return {request::convert, {}, usage_error("error: unknown option " + display_name(argument))};
        }
    }
    if (command.files.empty()) {
        command.error_lines = usage_error("error: no file");
    } else if (command.files.size() == 1 && has_short_name(command.files[0])) {
        command.error_lines = {"error: no file"};
    }
    return command;
}

std::string help_text() {
    std::string text =
        "tavrik fills in the date field (field 5) of every waypoint in a waypoint file\n"
        "with the day serial of the time stamp in its field 11, and leaves every other\n"
        "byte as it was.\n"
        "\n"
        "usage: tavrik [--help] [--version] [--] file.wpt...\n"
        "\n"
        "  -h, --help   show this help and exit\n";
    if (on_windows) text += "  /?           the same\n";
    text +=
        "  --version    show the version and exit\n"
        "  --           end of options: every argument after it is a file name\n"
        "\n"
        "Each file gets a new file beside it, named after it with its last four\n"
        "characters replaced by \"_.wpt\": trip.wpt gives trip_.wpt. The input is never\n"
        "changed, and an earlier output is replaced only once the new one is complete;\n"
        "an interrupted run leaves nothing of its own behind. Files are converted in\n"
        "the order given; a file named twice is converted once, and one that is the\n"
        "output of another file named is left alone.\n";
    if (on_windows) {
        text +=
            "A name with * or ? stands for the files it matches (tavrik *.wpt); files\n"
            "dropped onto tavrik.exe are converted too.\n";
    }
    text +=
        "\n"
        "Exit status: 0 when every file was converted (warnings included), 1 when\n"
        "any was not or the command line was wrong.\n";
    return text;
}

// Joined by the preprocessor's literal concatenation, so TAVRIK_VERSION has to be a string
// literal.
std::string version_line() { return "tavrik " TAVRIK_VERSION; }

bool matches_wildcard(std::wstring_view pattern, std::wstring_view name) {
    // Folds A to Z only; other letters must match in case.
    const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    // Greedy, with one place to go back to: the last * and what it took.
    std::size_t at = 0;
    std::size_t in_name = 0;
    std::size_t star = std::wstring_view::npos;
    std::size_t after_star = 0;
    while (in_name < name.size()) {
        if (at < pattern.size() && (pattern[at] == L'?' || fold(pattern[at]) == fold(name[in_name]))) {
            ++at;
            ++in_name;
        } else if (at < pattern.size() && pattern[at] == L'*') {
            star = at++;
            after_star = in_name;
        } else if (star != std::wstring_view::npos) {
            // A mismatch lets the last * take one more character and retries from just after it.
            // With "*ab" and "aab", the b fails against the second a, so the retry starts at index
            // 1 and matches.
            at = star + 1;
            in_name = ++after_star;
        } else {
            return false;
        }
    }
    while (at < pattern.size() && pattern[at] == L'*') ++at;
    // The name is used up, so only stars may remain: "a*" matches "a", "a?" does not.
    return at == pattern.size();
}

std::vector<std::filesystem::path> expand_wildcards(const std::filesystem::path& argument) {
    const std::wstring pattern = argument.filename().wstring();
    // A plain name is passed on without a look at the disk, so a missing file stays in the list; a
    // pattern without matches gives an empty one.
    if (pattern.find_first_of(L"*?") == std::wstring::npos) return {argument};
    const std::filesystem::path folder = argument.parent_path();
    std::vector<std::filesystem::path> matches;
    std::error_code error;
    // The error_code overloads make an unreadable folder end the loop instead of throwing.
    for (std::filesystem::directory_iterator entry{folder.empty() ? "." : folder, error}, end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path name = entry->path().filename();
        if (entry->is_regular_file(error) && matches_wildcard(pattern, name.wstring())) {
            // Joined to the folder as given, so "*.wpt" yields "a.wpt", not "./a.wpt".
            matches.push_back(folder / name);
        }
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(matches.begin(), matches.end());
    return matches;
}

}  // namespace tavrik
