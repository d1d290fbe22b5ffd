/*
 * Checks how a command line is read into a command_line: its request, files, settings and error
 * lines. Tests build their arguments with paths() and pass them through read(), which adds a
 * program name and calls read_command_line as main would. Two tables hold whole command lines with
 * what they come to, including the exact error texts. Another test walks the option table itself,
 * so an option added there is tried under each of its names, and compares results through the
 * one-line summary read_as() makes. Some rows differ by system, as /? and patterns mean something
 * on Windows only.
 */
#include "run/command_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rules/messages.hpp"
#include "rules/options.hpp"

namespace tavrik {
namespace {

// The pointers in argv lead into `arguments` and `program`, which outlive the call. The files and
// the output folder in the result are paths of their own, so a caller may pass a temporary list
// and keep the command.
command_line read(const std::vector<std::filesystem::path>& arguments) {
    static const std::filesystem::path program{"tavrik"};
    // The program's name fills index 0, which read_command_line skips; without it the first
    // argument would be lost. No null pointer closes the list, as the reader goes by argc alone.
    std::vector<const argument_char*> argv{program.c_str()};
    // Takes each path by reference: c_str() of a copy would dangle once the lambda returned. The
    // characters are the system's own, wide on Windows, as argument_char wants them.
    std::transform(arguments.begin(), arguments.end(), std::back_inserter(argv),
                   [](const std::filesystem::path& argument) { return argument.c_str(); });
    return read_command_line(static_cast<int>(argv.size()), argv.data());
}

// Lets a table row list plain literals; the vector's range constructor turns each into a path in
// the system's encoding.
std::vector<std::filesystem::path> paths(std::initializer_list<const char*> names) {
    return {names.begin(), names.end()};
}

TEST(CommandLine, OptionsAndFiles) {
    // Shared by the two rows that name nothing at all: no arguments, and "--" alone.
    const std::vector<std::string> usage_after_no_file{"error: no file", "usage: tavrik.exe file.wpt",
                                                       "Try 'tavrik --help' for more information."};
    const struct {
        std::vector<std::filesystem::path> arguments;
        // Stays convert for a command line in error, so error_lines has to be looked at as well as
        // the request.
        request asked;
        // Empty for a request, even after a file: "trip.wpt --version" returns a fresh command
        // that holds the request alone. An error met while reading the arguments clears the files
        // too, but one found after the last argument, such as standard input named twice, leaves
        // them in place.
        std::vector<std::filesystem::path> files;
        // Three lines as a rule: the error, the usage and the hint at --help. A lone name too
        // short to have an output gets "error: no file" and nothing more.
        std::vector<std::string> error_lines;
    } cases[] = {
        {paths({"trip.wpt"}), request::convert, paths({"trip.wpt"}), {}},
        {paths({"a.wpt", "b.wpt", "a.wpt"}), request::convert, paths({"a.wpt", "b.wpt", "a.wpt"}), {}},
        {paths({"--help"}), request::help, {}, {}},
        {paths({"-h", "trip.wpt"}), request::help, {}, {}},
        {paths({"trip.wpt", "--version"}), request::version, {}, {}},
        {paths({"--version", "-q"}), request::version, {}, {}},  // the first option decides
        {paths({"-x", "--help"}),
         request::convert,
         {},
         {"error: unknown option -x", "usage: tavrik.exe file.wpt", "Try 'tavrik --help' for more information."}},
        {paths({"trip.wpt", "--quiet=yes"}),
         request::convert,
         {},
         {"error: unknown option --quiet=yes", "usage: tavrik.exe file.wpt",
          "Try 'tavrik --help' for more information."}},
        {paths({"-qx", "trip.wpt"}),
         request::convert,
         {},
         {"error: unknown option -qx", "usage: tavrik.exe file.wpt", "Try 'tavrik --help' for more information."}},
        // Standard input, once, anywhere.
        {paths({"trip.wpt", "-"}), request::convert, paths({"trip.wpt", "-"}), {}},
        {paths({"-"}), request::convert, paths({"-"}), {}},
        {paths({"--", "-"}), request::convert, paths({"-"}), {}},
        {paths({"-", "a.wpt", "-"}),
         request::convert,
         paths({"-", "a.wpt", "-"}),
         {"error: - (standard input) is named more than once", "usage: tavrik.exe file.wpt",
          "Try 'tavrik --help' for more information."}},
        {paths({"--format"}),
         request::convert,
         {},
         {"error: --format needs a time-stamp form, such as \"%d/%m/%Y %H:%M\"", "usage: tavrik.exe file.wpt",
          "Try 'tavrik --help' for more information."}},
        {paths({"--format", "%Q", "trip.wpt"}),
         request::convert,
         {},
         {"error: bad time-stamp form \"%Q\": unknown %Q", "usage: tavrik.exe file.wpt",
          "Try 'tavrik --help' for more information."}},
        {paths({"--format=%d/%m", "trip.wpt"}),
         request::convert,
         {},
         {"error: bad time-stamp form \"%d/%m\": it names no year (%y or %Y)", "usage: tavrik.exe file.wpt",
          "Try 'tavrik --help' for more information."}},
        // After --, every argument is a file, however it looks.
        {paths({"--", "-q.wpt", "--help"}), request::convert, paths({"-q.wpt", "--help"}), {}},
        {paths({"a.wpt", "--", "--"}), request::convert, paths({"a.wpt", "--"}), {}},
        {{}, request::convert, {}, usage_after_no_file},
        {paths({"--"}), request::convert, {}, usage_after_no_file},
        // A name too short for "_.wpt": alone as ever, among others the run reports it.
        {paths({"abc"}), request::convert, paths({"abc"}), {"error: no file"}},
        {paths({"maps/abc"}), request::convert, paths({"maps/abc"}), {"error: no file"}},
        {paths({"abc", "trip.wpt"}), request::convert, paths({"abc", "trip.wpt"}), {}},
        // A folder is named by any name: the one a shell completes ends in a separator.
        {paths({"."}), request::convert, paths({"."}), {}},
        {paths({"./"}), request::convert, paths({"./"}), {}},
#ifdef _WIN32
        {paths({"/?"}), request::help, {}, {}},
        // A pattern is checked once expanded, by the run.
        {paths({"--", "/?"}), request::convert, paths({"/?"}), {}},
        {paths({"*"}), request::convert, paths({"*"}), {}},
#else
        {paths({"/?"}), request::convert, paths({"/?"}), {"error: no file"}},
#endif
    };
    // The names bind by position, so they must keep the order of the struct's fields.
    for (const auto& [arguments, asked, files, error_lines] : cases) {
        const command_line command = read(arguments);
        // The arguments joined by spaces, to tell in a failure which row it was.
        std::string shown;
        for (const auto& argument : arguments) shown += argument.string() + " ";
        EXPECT_EQ(command.asked, asked) << shown;
        // Order and repeats count: a.wpt named twice stays twice, as dropping a repeat is not the
        // reader's work.
        EXPECT_EQ(command.files, files) << shown;
        EXPECT_EQ(command.error_lines, error_lines) << shown;
    }
}

// Covers the flags apart, by long name and in clusters, then forms given more than once.
TEST(CommandLine, QuietVerboseRecursiveAndForms) {
    // The defaults, without which the checks below could pass on flags that were set from the
    // start.
    const command_line plain = read(paths({"trip.wpt"}));
    EXPECT_FALSE(plain.quiet);
    EXPECT_FALSE(plain.verbose);
    EXPECT_FALSE(plain.recursive);
    EXPECT_TRUE(plain.reading.forms.empty());
    // Files may stand between options, and the letters of a cluster may come in any order: "-qvr"
    // matches no entry of the table as a whole, so each of its letters is looked up as a short
    // flag.
    for (const auto& arguments :
         {paths({"-q", "-v", "-r", "a.wpt"}), paths({"--quiet", "a.wpt", "--verbose", "--recursive"}),
          paths({"-qvr", "a.wpt"}), paths({"-rvq", "a.wpt"})}) {
        const command_line command = read(arguments);
        EXPECT_TRUE(command.quiet && command.verbose && command.recursive) << arguments[0];
        EXPECT_EQ(command.files, paths({"a.wpt"})) << arguments[0];
        EXPECT_TRUE(command.error_lines.empty()) << arguments[0];
    }
    // The first form is the next argument, the second the text after "=", spaces included. After
    // "--" the "-q" is a file.
    const command_line forms = read(paths({"--format", "%d/%m/%Y", "a.wpt", "--format=%Y-%m-%d %H:%M", "--", "-q"}));
    // Forms add up where a second --shift, --zone or --output-dir is an error.
    EXPECT_EQ(forms.reading.forms.size(), 2U);
    EXPECT_EQ(forms.files, paths({"a.wpt", "-q"}));
    // The "-q" after "--" must not be read as a flag as well as a file.
    EXPECT_FALSE(forms.quiet);
}

// What a command line came to, as one text to compare.
std::string read_as(const command_line& command) {
    std::ostringstream text;
    // A letter before most fields keeps neighbours apart. Forms and error lines go in by their
    // number, not their text, and the files are left out. With no shift the text has s-1; --shift
    // +1 makes it s3600.
    text << static_cast<int>(command.asked) << " " << static_cast<int>(command.completion_shell) << " q"
         << command.quiet << " v" << command.verbose << " r" << command.recursive << " c" << command.check << " o"
         << command.output_folder.string() << " f" << command.reading.forms.size() << " s"
         << command.reading.shift.value_or(-1) << " z"
         << (command.reading.zone ? command.reading.zone->name() : std::string_view{}) << " e"
         << command.error_lines.size();
    return text.str();
}

// Every option of the table is read by each of its names, and, for one that
// takes a value, with the value after "=" too, to the same command; and
// each does what no other does.
TEST(CommandLine, ReadsEveryOptionOfTheTableByEachOfItsNames) {
    // What the file alone comes to: the text an option has to change to show that it did
    // something.
    const std::string plain = read_as(read(paths({"a.wpt"})));
    // One text for each option seen so far, to find two options that do the same.
    std::vector<std::string> each_alone;
    for (const option_entry& entry : command_options) {
        // Skips what option_named skips too: entries that are plain arguments, and options this
        // system does not have.
        if (entry.kind == option_kind::argument || !is_on_this_system(entry)) continue;
        std::string value;
        // The value has to suit its option, as one word cannot be a zone, a shift and a shell.
        switch (entry.id) {
            case option_id::zone:
                value = "UTC";
                break;
            case option_id::shift:
                value = "+1";
                break;
            case option_id::format:
                value = "%d";
                break;
            case option_id::output_dir:
                value = "out";
                break;
            // For --completion, a shell other than the default bash. Flags and requests land here
            // too, but their value goes unused.
            default:
                value = "fish";
        }
        // Each spelling is a list of arguments, since a value may be one of its own. For
        // --output-dir they come to three: "--output-dir out", "-o out" and "--output-dir=out".
        std::vector<std::vector<std::string>> spellings{{std::string{entry.name}}};
        if (entry.short_name != 0) spellings.push_back({std::string{"-"} + entry.short_name});
        if (entry.kind == option_kind::valued) {
            // Comes before the "=" spelling is added: that one holds its value already, and a
            // second would be read as a file.
            for (auto& spelling : spellings) spelling.push_back(value);
            spellings.push_back({std::string{entry.name} + "=" + value});
        }
        std::string first;
        // A copy, because the file is added to it below.
        for (std::vector<std::string> spelling : spellings) {
            // Without a file, a flag alone would end in the "no file" error and its text would
            // show that too.
            spelling.emplace_back("a.wpt");
            const std::string got = read_as(read({spelling.begin(), spelling.end()}));
            // The first spelling, the long name, sets the text the others must match. A summary is
            // never empty, so an empty `first` means none has been read yet.
            if (first.empty()) first = got;
            EXPECT_EQ(got, first) << entry.name << " as " << spelling[0];
        }
        // Catches an option that is recognised but sets nothing.
        EXPECT_NE(first, plain) << entry.name;
        // /? is --help by another name.
        if (entry.id == option_id::windows_help) continue;
        // Compared before it is added to the list, else each option would find itself there.
        EXPECT_EQ(std::count(each_alone.begin(), each_alone.end(), first), 0) << entry.name;
        each_alone.push_back(first);
    }
}

// Covers --check, --shift and --output-dir, alone, given twice and in conflict, and what a command
// still holds after an error.
TEST(CommandLine, CheckAndShift) {
    const command_line plain = read(paths({"trip.wpt"}));
    EXPECT_FALSE(plain.check);
    // No shift is an empty optional, which differs from a shift of zero.
    EXPECT_FALSE(plain.reading.shift.has_value());
    const struct {
        std::vector<std::filesystem::path> arguments;
        // True even where the error comes first: after "--shift 5" the rest of the line is still
        // searched for --check. The search stops at "--", so in "-x -- --check" the last is no
        // option and this stays false.
        bool check;
        // In seconds: -5:30 is -(5 * 3600 + 30 * 60) = -19800. A shift refused as bad leaves it
        // empty, but a second one leaves the first in place, 3600 for +1.
        std::optional<std::int32_t> shift;
        // A value is taken whatever it starts with, so "-0:00:15" after --shift is no unknown
        // option. --shift at the very end and "--shift=" both count as having no value and share
        // one message.
        std::vector<std::string> error_lines;
    } cases[] = {
        {paths({"--check", "a.wpt"}), true, std::nullopt, {}},
        {paths({"--shift", "+2", "a.wpt"}), false, 7200, {}},
        {paths({"a.wpt", "--shift=-5:30", "--check"}), true, -19800, {}},
        {paths({"--shift", "-0:00:15", "a.wpt"}), false, -15, {}},  // a value that starts with a dash
        {paths({"--shift", "+2h", "a.wpt"}),
         false,
         std::nullopt,
         {"error: bad shift \"+2h\": give a sign, then weeks (w), days (d) or hours with optional :minutes[:seconds], "
          "at most 3000 weeks, such as +2, -5:30 or +1024w",
          "usage: tavrik.exe file.wpt", "Try 'tavrik --help' for more information."}},
        // Nothing after it, at the end or after its =: what it needs.
        {paths({"a.wpt", "--shift"}),
         false,
         std::nullopt,
         {"error: --shift needs an offset, such as +2, -5:30 or +1024w", "usage: tavrik.exe file.wpt",
          "Try 'tavrik --help' for more information."}},
        {paths({"--check", "--shift=", "a.wpt"}),
         true,
         std::nullopt,
         {"error: --shift needs an offset, such as +2, -5:30 or +1024w", "usage: tavrik.exe file.wpt",
          "Try 'tavrik --help' for more information."}},
        // Both shifts are valid: the second is refused for being a second.
        {paths({"--shift=+1", "--shift=+2", "a.wpt"}),
         false,
         7200 / 2,
         {"error: --shift given twice", "usage: tavrik.exe file.wpt", "Try 'tavrik --help' for more information."}},
        {paths({"-o", "out", "--output-dir=x", "a.wpt"}),
         false,
         std::nullopt,
         {"error: --output-dir given twice", "usage: tavrik.exe file.wpt",
          "Try 'tavrik --help' for more information."}},
        {paths({"a.wpt", "-o"}),
         false,
         std::nullopt,
         {"error: --output-dir needs a folder, such as converted", "usage: tavrik.exe file.wpt",
          "Try 'tavrik --help' for more information."}},
        {paths({"-o", "out", "--check", "a.wpt"}),
         true,
         std::nullopt,
         {"error: --output-dir cannot be used with --check", "usage: tavrik.exe file.wpt",
          "Try 'tavrik --help' for more information."}},
        {paths({"--output-dir", "out", "-"}),
         false,
         std::nullopt,
         {"error: --output-dir cannot be used with - (standard input)", "usage: tavrik.exe file.wpt",
          "Try 'tavrik --help' for more information."}},
        // In a check a short name is read as any other file.
        {paths({"--check", "a.w"}), true, std::nullopt, {}},
        {paths({"a.w"}), false, std::nullopt, {"error: no file"}},
        // A check's wrong command line is a check's, wherever --check stands.
        {paths({"--shift", "5", "--check", "a.wpt"}),
         true,
         std::nullopt,
         {"error: bad shift \"5\": give a sign, then weeks (w), days (d) or hours with optional :minutes[:seconds], at "
          "most 3000 weeks, such as +2, -5:30 or +1024w",
          "usage: tavrik.exe file.wpt", "Try 'tavrik --help' for more information."}},
        {paths({"-x", "--", "--check"}),
         false,
         std::nullopt,
         {"error: unknown option -x", "usage: tavrik.exe file.wpt", "Try 'tavrik --help' for more information."}},
    };
    for (const auto& [arguments, check, shift, error_lines] : cases) {
        const command_line command = read(arguments);
        // Checked for the rows in error too, since a check's wrong command line has a status of
        // its own.
        EXPECT_EQ(command.check, check) << arguments[0] << " " << arguments[1];
        EXPECT_EQ(command.reading.shift, shift) << arguments[0] << " " << arguments[1];
        EXPECT_EQ(command.error_lines, error_lines) << arguments[0] << " " << arguments[1];
    }
    // The short name takes the next argument as its folder, which must not end up among the files.
    EXPECT_EQ(read(paths({"-o", "out", "a.wpt"})).output_folder, "out");
    // The text after "=" stays one value, spaces and all, as a shell hands over a quoted argument.
    EXPECT_EQ(read(paths({"a.wpt", "--output-dir=o u t"})).output_folder, "o u t");
}

// Holds the texts to their shape, not to a version, so a new release or newer zone data needs no
// change here.
TEST(CommandLine, HelpAndVersion) {
    // The number itself has its one home in CMakeLists.txt; the end-to-end cases compare.
    const std::string line = version_line();
    // rfind from position 0 can match at the start only, so this asks whether the line begins with
    // the name and a space, 7 characters. The digits are looked for from there on.
    EXPECT_EQ(line.rfind("tavrik ", 0), 0U) << line;
    // The version alone, after the line's last space: "tavrik 0.7.0"; the zone data on the next line.
    EXPECT_EQ(line.find_first_not_of("0123456789.", 7), std::string::npos) << line;
    // With nothing but digits and dots after the name, two dots mean a number in three parts, such
    // as 0.7.0.
    EXPECT_EQ(std::count(line.begin(), line.end(), '.'), 2) << line;
    // Built from the same two release names the zone code reports, so only the wording around them
    // is fixed.
    EXPECT_EQ(zone_data_line(), "tz database " + std::string{zone_release()} + ", Windows zone names of CLDR " +
                                    std::string{windows_zone_release()});
    // Both usage lines are matched as one text, with the line break and the spaces that align the
    // second under the first, so a new option in the usage has to be added here too.
    EXPECT_NE(help_text().find("usage: tavrik [-q] [-v] [-r] [--check] [-o DIR] [--zone ZONE] [--shift OFFSET]\n"
                               "              [--format FORMAT]... [--] file.wpt|folder...\n"),
              std::string::npos);
}

}  // namespace
}  // namespace tavrik
