#pragma once

// Every text that tavrik shows: the banner, the help, and each message line
// of a run, made in one place. File names arrive as the console shows them
// (display_name), standard input as standard_input_name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_summary.hpp"

namespace tavrik {

inline constexpr std::string_view standard_input_name = "standard input";
inline constexpr std::string_view standard_output_name = "standard output";
inline constexpr std::string_view standard_error_name = "standard error";

std::string title_line();
std::string credit_line();
std::string help_text();
// --version, as GNU's standard has it: "tavrik 0.7.0" alone on the first
// line, the version after its last space; the zone data on the next.
std::string version_line();
std::string zone_data_line();
std::string press_enter_line();

// A command line that cannot be run.
std::string usage_line();
// After the usage line: the way on from a command line that cannot be run.
std::string help_hint_line();
std::string no_file_error();
std::string unknown_option_error(std::string_view option);
std::string missing_form_error(std::string_view option);
// --completion without a shell, or with one it does not write for.
std::string missing_shell_error(std::string_view option);
std::string unknown_shell_error(std::string_view option, std::string_view name);
std::string missing_folder_error(std::string_view option);
std::string missing_shift_error(std::string_view option);
std::string bad_form_error(std::string_view form, std::string_view reason);
std::string standard_input_twice_error();
std::string bad_shift_error(std::string_view offset);
std::string missing_zone_error(std::string_view option);
// Who asks for a zone: the command line (--zone), whose errors send the user
// to tavrik --list-zones, or the page's Zone field, whose send them to its
// list.
enum class zone_asker { command_line, page };
// A zone the table does not hold, with the names it holds that come closest.
std::string unknown_zone_error(std::string_view zone, const std::vector<std::string_view>& closest,
                               zone_asker asker = zone_asker::command_line);
// `found`: what the system names instead of a tz name (a TZ rule, a
// Windows zone), or nothing.
std::string local_zone_unknown_error(std::string_view found, zone_asker asker = zone_asker::command_line);
// --zone local where the system's programs keep UTC for want of a zone
// (`cause`: "there is no /etc/localtime"), where its zone file holds none
// of the table's zones (`read`) or is no zone file, or where its clock
// counts leap seconds.
std::string local_zone_missing_error(std::string_view cause);
std::string local_zone_file_error(std::string_view file, bool read);
std::string local_zone_leap_seconds_error(std::string_view zone);
// -v: the zone --zone local stands for, and where it was found.
std::string local_zone_line(std::string_view zone, std::string_view source);
// A Windows zone with its daylight saving turned off ("…_dstoff"), named
// or this computer's.
std::string daylight_saving_off_error(std::string_view zone, zone_asker asker = zone_asker::command_line);
// --list-zones: every zone's name and local, one a line.
std::string zone_list_text();
// An option that takes a value, given a second time.
std::string given_twice_error(std::string_view option);
std::string option_conflict_error(std::string_view option, std::string_view other);

// The errno's text; a failure that left none still says something true.
std::string reason(int error_number);

// A file of a run that is not converted.
std::string cannot_read_error(std::string_view file, int error_number);
std::string cannot_write_error(std::string_view output, int error_number);
std::string short_name_error(std::string_view file);
std::string no_match_error(std::string_view pattern);
std::string same_output_error(std::string_view file, std::string_view first, std::string_view output);
std::string output_is_itself_error(std::string_view file, std::string_view output);
// An output that would take the place of a file the run read, or of the
// file behind standard output.
std::string output_is_input_error(std::string_view file, std::string_view output);
std::string output_is_standard_output_error(std::string_view file, std::string_view output);
// `tavrik - <g.wpt >>g.wpt`: the output would grow with what it reads.
std::string same_stream_error();
// A file named, or found in a folder, that a console stream writes to:
// `stream` is standard_output_name or standard_error_name.
std::string is_console_file_error(std::string_view file, std::string_view stream);
std::string is_console_file_warning(std::string_view file, std::string_view stream);
std::string output_is_standard_error_error(std::string_view file, std::string_view output);
// The input's size or times changed between its opening and its last read.
std::string changed_while_read_error(std::string_view file);
// A waypoint name in a folder that leads to nothing that can be read: no file of the run.
std::string passed_over_warning(std::string_view file, int error_number);
// A name in a folder that, once open, is a FIFO, a device or a socket.
std::string not_regular_file_warning(std::string_view file);
// An earlier output that the user may not write is kept.
std::string read_only_output_error(std::string_view output, int error_number);
std::string output_of_another_note(std::string_view file, std::string_view source);

// A folder named.
std::string no_waypoint_file_warning(std::string_view folder);
// The folder of -o inside a folder walked, not entered, where it holds
// waypoint files that are not outputs.
std::string output_folder_not_entered_warning(std::string_view folder, std::uint64_t files);
// A folder's files named as outputs whose input is not beside them.
std::string output_names_passed_over_note(std::string_view folder, std::uint64_t files);
std::string subfolders_not_entered_note(std::string_view folder, std::uint64_t subfolders);
// The last line of a run that named a folder.
std::string folders_summary_line(std::uint64_t converted, std::uint64_t folders, std::uint64_t not_converted);
std::string checked_summary_line(std::uint64_t checked, std::uint64_t folders, std::uint64_t would_change,
                                 std::uint64_t not_checked);

// A check: each record whose date field would change, then the count for the file.
std::string changed_record_line(std::string_view file, std::uint64_t line_number, std::string_view old_field,
                                std::string_view new_field);
std::string would_change_line(std::string_view file, std::uint64_t records);

// -v with --shift, once a run.
std::string shift_line(std::string_view offset);

// A file converted, with something to say about it.
// The count of one kind of record and the line of its first (`zone`: the
// run's zone, for the clock times it skips or shows twice).
std::string records_warning(std::string_view file, const conversion_summary& summary, record_finding finding,
                            std::string_view zone = {});
std::string lone_carriage_returns_warning(std::string_view file);
std::string no_record_warning(std::string_view file);
std::string utf16_warning(std::string_view file);
std::string header_waypoint_warning(std::string_view file, std::uint64_t line_number);
// What a file converted has to say, in order: why nothing was converted,
// each kind of record counted (record_kinds, in its order), a header that
// seems to be missing.
// `zone`: the zone the run reads clock times in (--zone), for the records
// whose clock time it skips or shows twice.
std::vector<std::string> conversion_warnings(std::string_view file, const conversion_summary& summary,
                                             std::string_view zone = {});

// The lines of a verbose run: each record left unchanged or carried, in the
// FILE:LINE: form that compilers and editors use, and each file converted.
std::string record_finding_line(std::string_view file, record_finding finding, std::uint64_t line_number,
                                std::string_view stamp_text, std::string_view zone = {});
std::string converted_line(std::string_view file, std::string_view output, std::uint64_t records);
// The page's preview's words for a record of a kind: "no time stamp: left
// unchanged"; empty for a kind the preview shows as converted.
std::string preview_finding(record_finding finding);

// The web page's own lines (the manual's THE WEB PAGE), which the page
// takes from its module: its status while it converts and once done, a
// conversion the module stopped, what was dropped or chosen, the zip.
// A count the page fills in itself is a text: "{n}" gives the page its template.
std::string converting_files_line(std::string_view files);
std::string options_wrong_line();
std::string page_summary_line(std::uint64_t converted, std::uint64_t warned, std::uint64_t not_converted);
std::string conversion_stopped_error(std::string_view file, std::string_view reason);
std::string no_file_there_line();
std::string dropped_unreadable_error(std::string_view reason);
std::string zip_of_all_line(std::string_view files);
std::string zip_name_twice_line(std::string_view name);
std::string zip_too_large_line();
// The progress bar of a file, as a screen reader names it.
std::string converting_file_label(std::string_view file);
// The Zone field's entry for `local`: the zone the browser names.
std::string local_zone_entry(std::string_view zone);
// A file's line before its conversion begins.
std::string waiting_line();
// The preview's table: its caption and the heads of its columns.
std::string preview_caption_line(std::string_view file);
enum class preview_column { line, stamp, read, shifted, written };
std::string preview_column_line(preview_column column);
// The preview's date field of a record left unchanged.
std::string unchanged_cell_line();
// The name of the zip of every output.
std::string zip_name_line();
// The preview's mark of a moment in UTC, written after it.
std::string utc_mark();

// A text as a double-quoted string of printable ASCII: other bytes as \xNN,
// a quote as \" and a backslash as \\.
std::string quoted_text(std::string_view text);
// Appends a byte as \xNN, as messages show a byte that may not be printed.
void append_escaped(std::string& shown, unsigned char byte);

// A field quoted for a message line: one that would fill more than a line
// shows its first longest_quoted_field bytes, then "..." and its length,
// as "05-MAY-09   "... (4096 bytes).
inline constexpr std::size_t longest_quoted_field = 80;
std::string quoted_field(std::string_view text);

}  // namespace tavrik
