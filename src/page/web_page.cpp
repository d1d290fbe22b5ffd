/*
 * Turns the web page's raw input into plain results and writes those results as JSON text. The
 * page's packed list of files becomes entries, the entries become a plan of steps, and each step
 * points back to its entry by index. The three typed fields become options or one error, and a
 * file's bytes then run through the conversion with these options, giving the output, its CRC,
 * warnings and a short preview. The wording of errors and notes comes from the shared message
 * functions, so little text is made here. No state is kept between calls: each function works from
 * its arguments alone.
 */
#include "page/web_page.hpp"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <unordered_map>

#include "bits/ascii.hpp"
#include "engine/convert_bytes.hpp"
#include "page/zip_crc.hpp"
#include "rules/messages.hpp"
#include "rules/names.hpp"
#include "rules/plan_rules.hpp"
#include "rules/shown_names.hpp"
#include "rules/step_report.hpp"
#include "rules/walk_order.hpp"
#include "rules/zone_choice.hpp"
#include "timestamp/time_shift.hpp"
#include "timestamp/time_stamp.hpp"

namespace tavrik {
namespace {

// The output on its way to the page, its CRC-32 worked out as it passes,
// for the page's zip: once here, rather than again in JavaScript.
class crc_sink final : public byte_sink {
public:
    explicit crc_sink(byte_sink& output) : output_{output} {}
    bool write(std::string_view data) override {
        // The CRC runs on from the value of the write before, so the blocks must pass in output
        // order. It is taken before the write is tried, so after a failed write it also covers
        // bytes that did not arrive; convert_for_page reports the error in that case.
        crc_ = zip_crc32(crc_, data);
        if (output_.write(data)) return true;
        // The inner sink's error is taken over, so that the conversion, which sees this sink
        // alone, finds the same error on it.
        fail(output_.error());
        return false;
    }
    std::uint32_t crc() const { return crc_; }

private:
    byte_sink& output_;
    std::uint32_t crc_ = 0;
};

// A field's text without the blanks around it.
std::string_view trimmed(std::string_view text) {
    // A text of blanks alone gives an empty view here, so the search from the end below is sure to
    // find a character. For " +2 " the first is at 1 and the last at 2, so 2 - 1 + 1 = 2
    // characters are kept.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Indexed by a month counted from 0: moment_in_words looks up 4 for May.
const char* const full_month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};

// The text has two places and no more, so the value has to lie from 0 to 99, as hours, minutes and
// seconds do.
std::string two_digits(std::int32_t value) {
    std::string digits(2, '0');
    put_two_digits(digits.data(), static_cast<unsigned>(value));
    return digits;
}

// A record the conversion converted, as the preview shows it: its
// moments marked where they are in UTC (a zone was given).
preview_row converted_row(const converted_record& record, bool in_utc) {
    // The blank belongs to the mark, so that without a zone nothing trails the moment.
    const std::string mark = in_utc ? " " + utc_mark() : "";
    preview_row row;
    row.line_number = record.line_number;
    row.stamp = quoted_field(record.stamp_text);
    row.converted = true;
    row.read_moment = moment_in_words(record.read) + mark;
    row.written_moment = moment_in_words(record.written) + mark;
    row.date_field = record.date_field;
    return row;
}

// A record the conversion left as it stands.
preview_row unchanged_row(record_finding finding, std::uint64_t line_number, std::string_view stamp_text) {
    // The fields not set here keep their defaults: `converted` stays false, and both moments and
    // the date field stay empty.
    preview_row row;
    row.line_number = line_number;
    row.stamp = quoted_field(stamp_text);
    row.left_unchanged = preview_finding(finding);
    return row;
}

// JSON's form of a text: quotes and backslashes escaped, and control
// characters. Other bytes stay as they are: the texts are UTF-8, or ASCII
// where they come from a file (quoted_field).
std::string json_text(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        // Where char is signed, a byte of a UTF-8 sequence is negative and would pass for a
        // control character below 0x20; as unsigned it is 0x80 or more and is copied as it stands.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            json += "\\u00";
            json += hex_digit(byte >> 4U);
            json += hex_digit(byte);
        } else {
            json += c;
        }
    }
    return json + "\"";
}

// The items as a JSON array, each in the form `json_of_item` gives it.
template <class Item, class Json>
std::string json_list(const std::vector<Item>& items, Json json_of_item) {
    std::string json = "[";
    // The text is longer than its opening bracket once an item is in it, so the comma comes before
    // the second item and those after it. No items give "[]".
    for (const Item& item : items) json += (json.size() > 1 ? "," : "") + json_of_item(item);
    return json + "]";
}

// The name is quoted here but the value is not: it must be JSON already, a number, true or false,
// a list, or a text passed through json_text.
std::string json_member(std::string_view name, std::string_view value) {
    return json_text(name) + ":" + std::string{value};
}

// A path of the page's, cut at its slashes.
std::vector<std::string> parts_of(std::string_view path) {
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t slash = path.find('/', at);
        // At the last part `slash` is npos, and npos - at is still far more than what is left, so
        // substr takes the rest. "m/b/x.wpt" gives "m", "b" and "x.wpt". An empty path gives one
        // empty part, so the list is not empty and page_file::name() has a last part to return.
        parts.emplace_back(path.substr(at, slash - at));
        if (slash == std::string_view::npos) return parts;
        at = slash + 1;
    }
}

// An entry while it is being planned. `entry` is its index in the page's list, kept because
// sorting moves the files about and the steps must still name the entry they came from.
struct page_file {
    std::size_t entry;
    std::vector<std::string> parts;  // the folders, then the name
    bool in_folder;

    const std::string& name() const { return parts.back(); }
    // Ends in a slash unless it is empty, so a name can be put straight after it: "m/b/x.wpt"
    // gives "m/b/". A file given alone has one part and so the folder "".
    std::string folder() const {
        std::string path;
        for (std::size_t part = 0; part + 1 < parts.size(); ++part) path += parts[part] + "/";
        return path;
    }
};

// What a folder's walk takes, at every depth.
bool walk_takes(const page_file& file) {
    // The parts tested include the topmost folder and the file's own name, so "m/.git/h.wpt" falls
    // out by its folder and "m/b/.h.wpt" by its name.
    return std::none_of(file.parts.begin(), file.parts.end(),
                        [](const std::string& part) { return walk_passes_over(part); }) &&
           is_waypoint_file_name(file.name());
}

}  // namespace

// Cuts the text at its NULs, one entry a turn, and drops the first character of each as its kind.
// Any kind but 'd' is read as a file given alone.
std::vector<page_entry> read_page_entries(std::string_view packed) {
    std::vector<page_entry> entries;
    while (!packed.empty()) {
        const std::size_t end = packed.find('\0');
        const std::string_view entry = packed.substr(0, end);
        // An empty entry, as two NULs in a row leave, is passed over; front() and substr(1) need
        // at least one character.
        if (!entry.empty()) entries.push_back({std::string{entry.substr(1)}, entry.front() == 'd'});
        // A last entry without its NUL has been taken by now, and nothing follows it.
        if (end == std::string_view::npos) break;
        packed.remove_prefix(end + 1);
    }
    return entries;
}

// Works in three passes: the entries are filtered and sorted, each folder's files are planned as a
// group, and the file_steps are turned into page_steps. `files`, `downloads` and `plan` run side
// by side, so one index must mean the same file in all three. A change that adds or drops an
// element in one of them has to do so in the others.
std::vector<page_step> plan_page(const std::vector<page_entry>& entries) {
    std::vector<page_file> files;
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        page_file file{
            entry,
            entries[entry].in_folder ? parts_of(entries[entry].path) : std::vector<std::string>{entries[entry].path},
            entries[entry].in_folder};
        // The walk's rules hold for files in folders. A file given alone was chosen by name, so
        // "trip.txt" is planned too.
        if (!file.in_folder || walk_takes(file)) files.push_back(std::move(file));
    }
    // As if the files given alone lay in one folder with the folders given.
    std::stable_sort(files.begin(), files.end(), [](const page_file& left, const page_file& right) {
        // The order compares part by part rather than the joined paths, which puts "m/b.wpt"
        // before "m/b/x.wpt". The sort is stable, so entries that compare equal keep the order in
        // which the page gave them.
        return comes_first_in_walk(left.parts, right.parts);
    });
    // The command's plan, group by group: the files given alone, then each
    // folder's files, which lie together in that order.
    std::vector<file_step> plan;
    std::vector<std::string> downloads;  // each step's output name, below its folder
    // A group ends at the first file with another folder or another `in_folder`. This relies on
    // the sort: were a folder's files not side by side, they would fall into two plans, and
    // neither would see the other's outputs.
    for (auto group = files.begin(); group != files.end();) {
        const std::string folder = group->folder();
        const bool in_folder = group->in_folder;
        const auto end = std::find_if(group, files.end(), [&](const page_file& file) {
            // Both are compared because a path without a slash has the folder "" even when it came
            // within a folder, the same as a file given alone.
            return file.folder() != folder || file.in_folder != in_folder;
        });
        // Names that look like outputs are passed over in a folder but not among files given
        // alone: "c/x_.wpt" is left, while "q_.wpt" becomes "q__.wpt".
        group_plan planned{{.passes_over_output_names = in_folder}};
        for (auto file = group; file != end; ++file) {
            std::filesystem::path path{folder + file->name()};
            // Added before the test below can skip the rest, so that `downloads` gets an element
            // for every file, one without an output name too, and stays in step with `files`.
            downloads.push_back(output_name_for(file->name()));
            if (!planned.has_output_name(path)) continue;
            const std::string output = folder + downloads.back();
            // Braces are evaluated from left to right, so `path` is already moved from when its
            // key is made; the key is therefore built from the folder and the name again.
            planned.add({std::move(path), std::filesystem::path{output}, page_path_key(folder + file->name()),
                         page_path_key(output)});
        }
        std::vector<file_step> group_steps = std::move(planned).finish();
        std::move(group_steps.begin(), group_steps.end(), std::back_inserter(plan));
        group = end;
    }

    std::vector<page_step> steps;
    // Each folder's files named as outputs: how many, and the step that tells of them.
    std::unordered_map<std::string, std::pair<std::uint64_t, std::size_t>> output_names;
    for (std::size_t index = 0; index < plan.size(); ++index) {
        const file_step& step = plan[index];
        // The step, the file and the download name are matched by this index alone.
        const page_file& file = files[index];
        if (step.what == file_step::action::convert) {
            // The download is the bare name, so it can be the same for two folders: "a/x_.wpt" and
            // "b/x_.wpt" both download as "x_.wpt". The output path tells them apart.
            steps.push_back(
                {file.entry, page_step::action::convert, file.folder() + downloads[index], downloads[index]});
            continue;
        }
        if (step.what == file_step::action::named_as_output) {
            // The command's note for the folder, with its first such file;
            // the others, as earlier outputs in a folder, without a word.
            const std::string folder = display_name(step.path.parent_path());
            // A folder met for the first time gets a count of 0, which marks that its step has yet
            // to be added.
            auto& [count, first] = output_names[folder];
            if (count == 0) {
                // The size before the push is the new step's index. An index stays good while
                // `steps` grows, where a pointer or reference to the step could be left dangling.
                first = steps.size();
                steps.push_back({file.entry, page_step::action::skipped});
            }
            // The message is written anew for each further file, so the one step ends with the
            // full count: two such files leave "2 file(s)".
            steps[first].message = output_names_passed_over_note(folder, ++count);
            continue;
        }
        // The page never shows -v's lines: an earlier output in a folder passes without a word.
        step_report report = report_of(step, file.in_folder, false);
        if (report.what == step_report::kind::silent) continue;
        const auto what =
            report.what == step_report::kind::error ? page_step::action::error : page_step::action::skipped;
        // Output and download stay empty, since such a step makes no file.
        steps.push_back({file.entry, what, {}, {}, std::move(report.line)});
    }
    return steps;
}

// Reads the forms, then the shift, then the zone, and returns at the first that is wrong, so one
// error is told at a time. What was read before it stays in `reading`; a caller must look at
// `error` before using the options.
page_options read_page_options(std::string_view forms, std::string_view shift, std::string_view zone,
                               std::string_view browser_zone) {
    page_options options;
    forms_reading read = read_stamp_forms(forms);
    if (!read.error.empty()) {
        options.error = bad_form_error(read.wrong_line, read.error);
        options.wrong_field = page_json::forms_field;
        return options;
    }
    options.reading.forms = std::move(read.forms);
    // An empty or blank field leaves the shift unset, which differs from "+0": that sets it to 0
    // seconds, and json_of then tells the page that a shift was given.
    if (const std::string_view offset = trimmed(shift); !offset.empty()) {
        const auto seconds = read_time_shift(offset);
        if (!seconds) {
            options.error = bad_shift_error(offset);
            options.wrong_field = page_json::shift_field;
            return options;
        }
        options.reading.shift = *seconds;
    }
    if (const std::string_view name = trimmed(zone); !name.empty()) {
        zone_choice chosen = choose_zone(
            name, name,
            [browser_zone] {
                // Copies the browser's name into a string, since `browser_zone` is a view of the
                // caller's text.
                return local_zone{.what = local_zone::kind::name,
                                  .text = std::string{browser_zone},
                                  .source = "the browser",
                                  .bytes = {},
                                  .hint = {}};
            },
            zone_asker::page);
        if (!chosen.zone) {
            options.error = std::move(chosen.error);
            options.wrong_field = page_json::zone_field;
            return options;
        }
        options.reading.zone = std::move(chosen.zone);
    }
    return options;
}

page_result convert_for_page(std::string_view name, std::string_view output_name, byte_source& input, byte_sink& output,
                             const page_options& options) {
    page_result result;
    // Set before the conversion, so the result names its output on failure too; the write error
    // below uses it.
    result.output_name = output_name;
    std::vector<preview_row> preview;
    // No worker threads in the page: the file is converted as it arrives,
    // as standard input is, and tells its first records as it meets them.
    const conversion_settings settings{
        .reading = &options.reading,
        .on_finding =
            [&preview](record_finding finding, std::uint64_t line_number, std::string_view stamp_text) {
                // A carried stamp's record is converted, and told of as one.
                if (!preview_finding(finding).empty() && preview.size() < preview_rows)
                    preview.push_back(unchanged_row(finding, line_number, stamp_text));
            },
        .buffers = nullptr,
        .compare = false,
        .on_changed = {},
        .on_converted =
            [&preview, in_utc = options.reading.zone.has_value()](const converted_record& record) {
                // Both callbacks add to the one list and stop at the same limit, so converted and
                // unchanged records share the ten places in the order they are met.
                if (preview.size() < preview_rows) preview.push_back(converted_row(record, in_utc));
            },
        .tuning = {.way = conversion_way::serial}};
    // The conversion writes to this sink, which passes the bytes on to `output`.
    crc_sink checked{output};
    const conversion_summary summary = convert_bytes(input, checked, settings);
    result.output_crc = checked.crc();
    // A failed read is told before a failed write when both occurred. On either, the rows gathered
    // so far are dropped and the warnings, summary and converted line stay empty, so a file that
    // failed does not look partly done.
    if (input.error() != 0) {
        result.error = cannot_read_error(name, input.error());
    } else if (output.error() != 0) {
        result.error = cannot_write_error(result.output_name, output.error());
    } else {
        result.warnings = conversion_warnings(name, summary, options.reading.zone ? options.reading.zone->name() : "");
        result.summary = summary;
        result.converted_line = converted_line(name, result.output_name, summary.converted_records);
        result.preview = std::move(preview);
    }
    return result;
}

// The day and year are written without padding and the clock in two digits each. Day 39938 with
// 48030 seconds is 13 * 3600 + 20 * 60 + 30 into the day: "5 May 2009, 13:20:30".
std::string moment_in_words(const day_serial_value& moment) {
    const stamp_time time = moment_of(moment);
    return std::to_string(time.day) + " " + full_month_names[time.month] + " " + std::to_string(time.year) + ", " +
           two_digits(time.hour) + ":" + two_digits(time.minute) + ":" + two_digits(time.second);
}

// Each step carries all five members, with "" for those that do not apply, so the page need not
// test whether one is there. The action's number is the index into page_json::actions, so the enum
// and that array must keep the same order.
std::string json_of(const std::vector<page_step>& plan) {
    return json_list(plan, [](const page_step& step) {
        return "{" + json_member(page_json::step_entry, std::to_string(step.entry)) + "," +
               json_member(page_json::step_action, json_text(page_json::actions[static_cast<std::size_t>(step.what)])) +
               "," + json_member(page_json::step_output, json_text(step.output)) + "," +
               json_member(page_json::step_download, json_text(step.download)) + "," +
               json_member(page_json::step_message, json_text(step.message)) + "}";
    });
}

// Line numbers, the record count and the CRC go out as bare numbers and `converted` as a bare true
// or false; the other values are quoted texts or lists. A failed file has the same members, with
// an empty preview.
std::string json_of(const page_result& result) {
    const auto json_of_row = [](const preview_row& row) {
        return "{" + json_member(page_json::row_line, std::to_string(row.line_number)) + "," +
               json_member(page_json::row_stamp, json_text(row.stamp)) + "," +
               json_member(page_json::row_converted, row.converted ? "true" : "false") + "," +
               json_member(page_json::row_left_unchanged, json_text(row.left_unchanged)) + "," +
               json_member(page_json::row_read, json_text(row.read_moment)) + "," +
               json_member(page_json::row_written, json_text(row.written_moment)) + "," +
               json_member(page_json::row_date_field, json_text(row.date_field)) + "}";
    };
    return "{" + json_member(page_json::output_name, json_text(result.output_name)) + "," +
           json_member(page_json::result_error, json_text(result.error)) + "," +
           json_member(page_json::warnings, json_list(result.warnings, json_text)) + "," +
           json_member(page_json::converted_line, json_text(result.converted_line)) + "," +
           json_member(page_json::converted_records, std::to_string(result.summary.converted_records)) + "," +
           json_member(page_json::crc, std::to_string(result.output_crc)) + "," +
           json_member(page_json::preview, json_list(result.preview, json_of_row)) + "}";
}

// The placeholders are passed where a name, count or reason would go, so each message function
// gives its usual sentence with a gap for the page to fill. The member names are literals here,
// not page_json constants, so a change to one must be matched by whatever reads it.
std::string json_of_page_texts() {
    return "{" + json_member("converting", json_text(converting_files_line("{n}"))) + "," +
           json_member("options_wrong", json_text(options_wrong_line())) + "," +
           json_member("stopped", json_text(conversion_stopped_error("{name}", "{reason}"))) + "," +
           json_member("no_file", json_text(no_file_there_line())) + "," +
           json_member("dropped", json_text(dropped_unreadable_error("{reason}"))) + "," +
           json_member("zip_of_all", json_text(zip_of_all_line("{n}"))) + "," +
           json_member("zip_name_twice", json_text(zip_name_twice_line("{name}"))) + "," +
           json_member("zip_too_large", json_text(zip_too_large_line())) + "," +
           json_member("converting_file", json_text(converting_file_label("{name}"))) + "," +
           json_member("local_zone", json_text(local_zone_entry("{name}"))) + "," +
           json_member("waiting", json_text(waiting_line())) + "," +
           json_member("preview_caption", json_text(preview_caption_line("{name}"))) + "," +
           json_member("column_line", json_text(preview_column_line(preview_column::line))) + "," +
           json_member("column_stamp", json_text(preview_column_line(preview_column::stamp))) + "," +
           json_member("column_read", json_text(preview_column_line(preview_column::read))) + "," +
           json_member("column_shifted", json_text(preview_column_line(preview_column::shifted))) + "," +
           json_member("column_written", json_text(preview_column_line(preview_column::written))) + "," +
           json_member("unchanged_cell", json_text(unchanged_cell_line())) + "," +
           json_member("zip_name", json_text(zip_name_line())) + "}";
}

std::string json_of_zone_names() { return json_list(zone_names(), json_text); }

// `shift_given` tells whether a shift is set, not whether it is other than zero: "+0" gives true.
std::string json_of(const page_options& options) {
    return "{" + json_member(page_json::options_error, json_text(options.error)) + "," +
           json_member(page_json::options_field, json_text(options.wrong_field)) + "," +
           json_member(page_json::shift_given, options.reading.shift ? "true" : "false") + "}";
}

}  // namespace tavrik
