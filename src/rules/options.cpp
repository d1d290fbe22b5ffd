/*
 * Holds the command line's options in one constant table and builds the help text from it.
 * option_of uses an id as an index, so the table must keep the order of option_id, which is
 * checked while compiling. options_help goes through the table in that same order, leaves out
 * entries that is_on_this_system refuses, and sets option_label's text before the first line of
 * each entry. Changing an entry therefore changes the help with no other edit here.
 */
#include "rules/options.hpp"

#include <algorithm>

namespace tavrik {
namespace {

// The help's column where each entry's lines start.
constexpr std::size_t help_column = 23;

}  // namespace

// The order is that of option_id and also the order of the help. A short name of 0 means there is
// none, and an empty value name means the label shows no value. The last text of each entry is its
// help, which may have several lines; every one, the last included, must end in a newline, because
// options_help advances from newline to newline.
constexpr std::array<option_entry, 15> command_options{{
    {option_id::quiet, option_kind::flag, "--quiet", 'q', "", value_completion::none, false,
     "no banner; warnings and errors are still shown",
     "no banner; warnings and errors are still shown\n"
     "(tavrik -q *.wpt)\n"},
    {option_id::verbose, option_kind::flag, "--verbose", 'v', "", value_completion::none, false,
     "a line for each record left unchanged and each file converted",
     "also one line for each record left unchanged, as\n"
     "trip.wpt:17: field 11 holds no time stamp: \"...\",\n"
     "and one for each file converted (tavrik -v trip.wpt)\n"},
    {option_id::recursive, option_kind::flag, "--recursive", 'r', "", value_completion::none, false,
     "a folder named stands for the waypoint files of its subfolders too",
     "a folder named stands for the waypoint files in its\n"
     "subfolders too, at any depth (tavrik -r maps)\n"},
    {option_id::check, option_kind::flag, "--check", 0, "", value_completion::none, false,
     "write nothing; list each record whose date field would change",
     "write nothing; list each record whose date field a\n"
     "conversion would change, and count them per file;\n"
     "status 0 when nothing would change, 1 when something\n"
     "would, 2 when a file cannot be read or the command\n"
     "line is wrong (tavrik --check -r maps)\n"},
    {option_id::output_dir, option_kind::valued, "--output-dir", 'o', "DIR", value_completion::folder, false,
     "write the outputs under DIR instead of beside their inputs",
     "write the outputs under DIR instead of beside their\n"
     "inputs, a folder's subfolders as folders below DIR,\n"
     "made where missing (tavrik -r -o converted maps);\n"
     "not with --check or -\n"},
    {option_id::zone, option_kind::valued, "--zone", 0, "ZONE", value_completion::zone, false,
     "the time stamps state clock times of ZONE: date fields in UTC",
     "the time stamps state clock times of ZONE, with its\n"
     "daylight saving: each date field gets its moment in\n"
     "UTC; ZONE is a name of the tz database or of a\n"
     "Windows zone, in any case, or local, this computer's\n"
     "(tavrik --zone Europe/Berlin trip.wpt); a clock time\n"
     "the zone skips or shows twice is left unchanged, with\n"
     "a warning; a stamp's own offset (Z, +02:00, or UTC\n"
     "or GMT+2 written after it) is taken instead, and one\n"
     "followed by a zone's abbreviation (CEST) is doubtful;\n"
     "local is the zone this computer's programs keep\n"
     "(-v says which), or an error\n"},
    {option_id::list_zones, option_kind::request, "--list-zones", 0, "", value_completion::none, false,
     "print every tz name --zone takes, one a line", "print every tz name --zone takes, one a line\n"},
    {option_id::shift, option_kind::valued, "--shift", 0, "OFFSET", value_completion::none, false,
     "add OFFSET (+2, -5:30, +1024w) to the moment of every time stamp",
     "add OFFSET to the moment of every time stamp before\n"
     "its date field is written: a sign, then weeks (w),\n"
     "days (d) and hours with optional :minutes[:seconds]\n"
     "(tavrik --shift +2 trip.wpt, --shift -5:30, --shift\n"
     "+1024w for a receiver that lost 1024 weeks); field 11\n"
     "stays as it is\n"},
    {option_id::format, option_kind::valued, "--format", 0, "FORMAT", value_completion::none, false,
     "read time stamps in this form (\"%d/%m/%Y %H:%M\") instead of the built-in ones",
     "read time stamps in the forms given, in that order,\n"
     "instead of the built-in ones: %d day, %m month number,\n"
     "%b month name, %y and %Y year, %H hour, %I and %p\n"
     "twelve-hour clock, %M minutes, %S seconds, %z zone,\n"
     "%T %H:%M:%S, %% a %; a space matches blanks\n"
     "(tavrik --format \"%d/%m/%Y %H:%M\" trip.wpt)\n"},
    {option_id::standard_input, option_kind::argument, "-", 0, "", value_completion::none, false,
     "standard input, converted to standard output",
     "standard input, converted to standard output; the\n"
     "messages go to standard error (tavrik - <a.wpt >b.wpt)\n"},
    {option_id::help, option_kind::request, "--help", 'h', "", value_completion::none, false, "show the help and exit",
     "show this help and exit\n"},
    {option_id::windows_help, option_kind::request, "/?", 0, "", value_completion::none, true, "show the help and exit",
     "the same\n"},
    {option_id::version, option_kind::request, "--version", 0, "", value_completion::none, false,
     "show the version and exit", "show the version and exit\n"},
    {option_id::completion, option_kind::valued, "--completion", 0, "SHELL", value_completion::shell, false,
     "print the script that completes tavrik in SHELL",
     "print the script that completes tavrik's options,\n"
     "zones and files in SHELL: bash, zsh, fish or\n"
     "powershell (source <(tavrik --completion bash))\n"},
    {option_id::end_of_options, option_kind::argument, "--", 0, "", value_completion::none, false,
     "end of options: every argument after it is a file name",
     "end of options: every argument after it is a file name\n"},
}};

namespace {

// Each entry is found by its id, which stands for its place.
constexpr bool ids_are_places() {
    // This also catches a table with too few entries for its declared size: the places left over
    // are zero-filled, so their id is 0 and does not equal their place.
    for (std::size_t at = 0; at < command_options.size(); ++at)
        if (static_cast<std::size_t>(command_options[at].id) != at) return false;
    return true;
}
// Checked while compiling, so an entry inserted or moved out of order stops the build instead of
// making option_of return the wrong option.
static_assert(ids_are_places());

}  // namespace

// The index is not checked, so the id must be one the table holds. The reference is into the
// static table and stays valid for the whole run.
const option_entry& option_of(option_id id) { return command_options[static_cast<std::size_t>(id)]; }

// A windows_only entry, such as "/?", counts only on Windows; the others count everywhere.
bool is_on_this_system(const option_entry& entry) { return !entry.windows_only || on_windows; }

std::string option_label(const option_entry& entry) {
    std::string label;
    // With both parts present the label reads "-o, --output-dir DIR"; without a short name it
    // starts at the long one, as in "--zone ZONE".
    if (entry.short_name != 0) label.append("-").append(1, entry.short_name).append(", ");
    label.append(entry.name);
    if (!entry.value_name.empty()) label.append(" ").append(entry.value_name);
    return label;
}

std::string options_help() {
    std::string help;
    for (const option_entry& entry : command_options) {
        if (!is_on_this_system(entry)) continue;
        const std::string label = "  " + option_label(entry);
        // Only this view shrinks as lines are taken; the entry's own text stays as it is.
        std::string_view lines = entry.help;
        bool first = true;
        while (!lines.empty()) {
            // One past the newline, so each piece carries its own line end. Without a newline,
            // npos + 1 would wrap to 0, nothing would be removed and the loop would never end.
            const std::size_t end = lines.find('\n') + 1;
            const std::string head = first ? label : std::string{};
            // Pads the head to help_column, or by one space when it is too long to fit. "  -q,
            // --quiet" has 13 characters and gets 10 spaces, "  -o, --output-dir DIR" has 22 and
            // gets 1, and a following line has an empty head and gets 23. Taking the maximum first
            // keeps the unsigned subtraction from going below zero.
            help.append(head).append(std::max(help_column - 1, head.size()) + 1 - head.size(), ' ');
            help.append(lines.substr(0, end));
            lines.remove_prefix(end);
            // Later lines of the entry get blanks in place of the label.
            first = false;
        }
    }
    return help;
}

}  // namespace tavrik
