#pragma once

// What the web page (web/) asks of tavrik: its fields read as the
// command line reads --format, --shift and --zone, a file converted with what the
// command line would say of it, and a preview of the file's first records.
// The page's WebAssembly module (web/module.cpp) calls these with the bytes
// the browser gives; nothing here knows of the browser, so the tests run
// them here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bytes.hpp"
#include "engine/conversion_settings.hpp"
#include "engine/conversion_summary.hpp"

namespace tavrik {

struct page_options {
    // The fields' forms, shift and zone. A shift typed, "+0" too, makes the
    // preview show the moment it gives.
    reading_options reading;
    std::string error;        // the command line's error for a field that is wrong; empty when all are right
    std::string wrong_field;  // "forms", "shift" or "zone", with the error
};

// The page's fields as the command line reads --format, --shift and --zone:
// the forms, one a line (blank lines passed over), the shift and the zone
// (blanks around each passed over; empty: none). `browser_zone` is the
// zone the browser names, which `local` stands for.
page_options read_page_options(std::string_view forms, std::string_view shift, std::string_view zone,
                               std::string_view browser_zone);

// A file the page was given: its path ("maps/2019/hut.wpt" for a file
// within a folder chosen or dropped, its name alone otherwise) and whether
// it came within a folder.
struct page_entry {
    std::string path;
    bool in_folder = false;
};

// What the page does with an entry, in the order the command line would.
struct page_step {
    enum class action { convert, skipped, error };
    std::size_t entry = 0;  // its index among the entries given
    action what = action::convert;
    std::string output{};    // convert: the output's path, unique among the steps ("maps/2019/hut_.wpt")
    std::string download{};  // convert: the name its download is given ("hut_.wpt")
    std::string message{};   // skipped, error: the line the command line prints
};

// The plan of the page's files, with the command's own rules (plan.hpp,
// folders.hpp, names.hpp), a path standing for a file's identity: files
// given together, which have no order of their own, and folders as the
// walk of -r orders them (comes_first_in_walk), hidden entries and names
// that do not end in .wpt passed over. A file given alone that is the
// output of another is skipped with the command line's line; in a folder,
// an earlier output beside its input is passed over without one. Of two
// files with one output, the first is converted and the second is an
// error; a name too short is one too.
std::vector<page_step> plan_page(const std::vector<page_entry>& entries);

// The entries as the page hands them over: each a kind ('f' a file given
// alone, 'd' a file within a folder) and its path, ended by a NUL.
std::vector<page_entry> read_page_entries(std::string_view packed);

// A record among the first of a file, as the page shows it.
struct preview_row {
    std::uint64_t line_number = 0;
    std::string stamp;  // field 11 as the command line quotes it: "\"05-MAY-09 1:20:30PM\""
    bool converted = false;
    std::string left_unchanged;  // why a record was not converted: "no time stamp: left unchanged"
    // The moment read from field 11, in words: "5 May 2009, 13:20:30";
    // with a zone, that moment in UTC: "5 May 2009, 11:20:30 UTC".
    std::string read_moment;
    std::string written_moment;  // the moment the date field was given, the shift added
    std::string date_field;      // as written: "39938.5559028"
};

struct page_result {
    std::string output_name;
    std::string error;  // the one error line of a file that was not converted; empty when it was
    std::vector<std::string> warnings;
    std::string converted_line;  // "converted trip.wpt -> trip_.wpt: 12 record(s)"
    conversion_summary summary;
    std::uint32_t output_crc = 0;  // the output's CRC-32, as a zip gives it
    // The first records, as the conversion met them; none for a file that
    // was not converted or that could not be read at all (UTF-16).
    std::vector<preview_row> preview;
};

// The file named `name` converted from `input` into `output`, which the
// plan named `output_name`, by the conversion the command line runs on
// standard input, which tells the preview's records as it meets them.
page_result convert_for_page(std::string_view name, std::string_view output_name, byte_source& input, byte_sink& output,
                             const page_options& options);

// How many records the preview shows: the first of the file.
inline constexpr std::size_t preview_rows = 10;

// A moment in words, as the preview shows it: "5 May 2009, 13:20:30".
std::string moment_in_words(const day_serial_value& moment);

// The page's own lines as JSON, for the page to show: each from
// messages.cpp, those it fills in as templates ("{n}", "{name}", "{reason}").
std::string json_of_page_texts();

// The names the Zone field offers: every tz name, as --list-zones prints
// them but for local, which the page offers with the browser's zone.
std::string json_of_zone_names();

// The names of the JSON the module gives the page, each written here once:
// the module writes every member by them, and the page's scripts
// (web/worker.js, web/page.js) read them under the same names.
namespace page_json {
// The options' reading (json_of(page_options)): the error, the field it is
// in (one of the three field names), whether a shift was typed.
inline constexpr std::string_view options_error = "error";
inline constexpr std::string_view options_field = "field";
inline constexpr std::string_view shift_given = "shift_given";
inline constexpr std::string_view forms_field = "forms";
inline constexpr std::string_view shift_field = "shift";
inline constexpr std::string_view zone_field = "zone";
// A step of the plan (json_of(plan)), its action one of the three below.
inline constexpr std::string_view step_entry = "entry";
inline constexpr std::string_view step_action = "action";
inline constexpr std::string_view step_output = "output";
inline constexpr std::string_view step_download = "download";
inline constexpr std::string_view step_message = "message";
inline constexpr std::array<std::string_view, 3> actions{"convert", "skipped", "error"};  // by page_step::action
// A file's result (json_of(page_result)).
inline constexpr std::string_view output_name = "output_name";
inline constexpr std::string_view result_error = "error";
inline constexpr std::string_view warnings = "warnings";
inline constexpr std::string_view converted_line = "converted_line";
inline constexpr std::string_view converted_records = "converted_records";
inline constexpr std::string_view crc = "crc";
inline constexpr std::string_view preview = "preview";
// A row of the preview.
inline constexpr std::string_view row_line = "line";
inline constexpr std::string_view row_stamp = "stamp";
inline constexpr std::string_view row_converted = "converted";
inline constexpr std::string_view row_left_unchanged = "left_unchanged";
inline constexpr std::string_view row_read = "read";
inline constexpr std::string_view row_written = "written";
inline constexpr std::string_view row_date_field = "date_field";
}  // namespace page_json

// The result, and the options' error, as JSON, the form in which the page
// takes them.
std::string json_of(const page_result& result);
std::string json_of(const page_options& options);
std::string json_of(const std::vector<page_step>& plan);

}  // namespace tavrik
