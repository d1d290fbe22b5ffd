// Feeds arbitrary bytes, as a whole waypoint file, to the conversion the tool
// runs, and aborts on any output that breaks the promises of the tool:
//   1. nothing but date fields changes: every line keeps its bytes and its line
//      end, a rewritten record differs from its input only in field 5;
//   2. a rewritten field 5 is 13 characters: the day number (five digits, or
//      fewer right-aligned with spaces), ".", seven digits;
//   3. a record is rewritten exactly when its field 11 names one moment,
//      and the summary counts each kind (a moment, carried or not; no stamp;
//      a doubtful one), the first header line that holds a stamp, the record
//      lines with a record after a lone CR, and a file of lone CRs;
//   4. converting the output again gives the same bytes.
// The tool may add only a line end to a last line that has none, and empty
// header lines to a file shorter than four lines. A last line that is only a
// Ctrl-Z (the DOS end-of-file mark) stays last, as it stands, and is no record.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/convert_bytes.hpp"
#include "timestamp/time_stamp.hpp"
#include "timestamp/usual_stamp.hpp"

namespace {

struct line {
    std::string_view text;
    std::string_view end;  // "\r\n", "\n", or empty for a last line without one
};

// Split on its own, not by the tool's reader, so that the two can disagree.
std::vector<line> split_lines(std::string_view file) {
    std::vector<line> lines;
    while (!file.empty()) {
        const std::size_t newline = file.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back({file, {}});
            break;
        }
        const bool crlf = newline > 0 && file[newline - 1] == '\r';
        const std::size_t text_length = crlf ? newline - 1 : newline;
        lines.push_back({file.substr(0, text_length), file.substr(text_length, newline + 1 - text_length)});
        file.remove_prefix(newline + 1);
    }
    return lines;
}

[[noreturn]] void breach(const char* promise, std::size_t line_index) {
    std::fprintf(stderr, "breach at line %zu: %s\n", line_index + 1, promise);
    std::abort();
}

void require(bool kept, const char* promise, std::size_t line_index) {
    if (!kept) breach(promise, line_index);
}

struct fields {
    std::string_view before_date;  // fields 1 to 4 with the comma after field 4
    std::string_view after_date;   // from the comma after field 5 on
};

// Only called on records with at least ten commas.
fields split_at_date_field(std::string_view record) {
    std::size_t start = 0;
    for (int comma = 0; comma < 4; ++comma) start = record.find(',', start) + 1;
    const std::size_t end = record.find(',', start);
    return {record.substr(0, start), record.substr(end)};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_date_field(std::string_view field) {
    if (field.size() != 13 || field[5] != '.') return false;
    const std::size_t first_digit = std::min(field.find_first_not_of(' '), std::size_t{4});
    for (std::size_t at = first_digit; at < field.size(); ++at) {
        if (at != 5 && !is_digit(field[at])) return false;
    }
    return true;
}

// Field 11 found with a splitter of its own, not by the tool's comma scan,
// and what it names.
tavrik::stamp_reading stamp_of(std::string_view record) {
    std::size_t start = 0;
    for (int comma = 0; comma < 10; ++comma) {
        const std::size_t at = record.find(',', start);
        if (at == std::string_view::npos) return {};
        start = at + 1;
    }
    const std::string_view field = record.substr(start, record.find(',', start) - start);
    const auto time = tavrik::decode_time_stamp(field);
    // The short way for the usual shapes reads as the general way does.
    if (time != tavrik::decode_time_stamp_generally(field)) breach("the short way reads a stamp otherwise", 0);
    // And its way straight to the day serial gives the serial of the long way.
    const auto serial = tavrik::stamp_serial(field);
    if (serial.verdict() != time.verdict() || (time && *serial != tavrik::day_serial(*time)))
        breach("the short way to the day serial gives another", 0);
    return time;
}
bool holds_time_stamp(std::string_view record) { return stamp_of(record).has_value(); }

// A lone CR in a record line with ten commas before it and ten after it,
// found on its own.
bool record_after_lone_cr(std::string_view record) {
    std::size_t commas_before = 0;
    const std::size_t all = static_cast<std::size_t>(std::count(record.begin(), record.end(), ','));
    for (std::size_t at = 0; at < record.size(); ++at) {
        if (record[at] == ',') ++commas_before;
        if (record[at] == '\r' && at + 1 < record.size() && record[at + 1] != '\r' && commas_before >= 10 &&
            all - commas_before >= 10) {
            return true;
        }
    }
    return false;
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

struct conversion {
    std::string output;
    tavrik::conversion_summary summary;
};

conversion convert(std::string_view file) {
    tavrik::text_source input{file};
    tavrik::text_sink output;
    const tavrik::conversion_summary summary = tavrik::convert_bytes(input, output);
    if (output.error() != 0 || input.error() != 0) breach("the conversion failed in memory", 0);
    return {std::move(output.text), summary};
}

// Walks the output along the input: each input line must appear at its place,
// with only its date field replaced, followed by its own line end.
class output_reader {
public:
    explicit output_reader(std::string_view output) : rest_{output} {}

    void expect(std::string_view bytes, const char* promise, std::size_t line_index) {
        require(rest_.substr(0, bytes.size()) == bytes, promise, line_index);
        rest_.remove_prefix(bytes.size());
    }

    std::string_view take_date_field() {
        const std::string_view field = rest_.substr(0, std::min(rest_.find(','), rest_.size()));
        rest_.remove_prefix(field.size());
        return field;
    }

    bool at_end() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

void check_record(std::string_view record, output_reader& output, std::size_t index) {
    if (!holds_time_stamp(record)) {
        output.expect(record, "a record without a time stamp changed", index);
        return;
    }
    const fields input = split_at_date_field(record);
    output.expect(input.before_date, "a byte before the date field changed", index);
    require(is_date_field(output.take_date_field()), "a rewritten date field is not ddddd.ddddddd", index);
    output.expect(input.after_date, "a byte after the date field changed", index);
}

void check_conversion(std::string_view file, const conversion& result) {
    constexpr std::size_t header_lines = 4;
    std::vector<line> lines = split_lines(file);
    const bool end_mark = !lines.empty() && lines.back().end.empty() && lines.back().text == "\x1a";
    if (end_mark) lines.pop_back();
    const std::string_view added_end = !lines.empty() && lines[0].end == "\r\n" ? "\r\n" : "\n";
    output_reader output{result.output};
    tavrik::conversion_summary expected;
    expected.lone_carriage_returns =
        file.find('\r') != std::string_view::npos && file.find('\n') == std::string_view::npos;
    expected.utf16 = file.starts_with("\xff\xfe") || file.starts_with("\xfe\xff");
    if (expected.utf16 || expected.lone_carriage_returns) {
        // A file that cannot be read as lines converts nothing: its output is
        // the file itself, not a byte added.
        require(result.output == file, "a file that converts nothing is no exact copy", 0);
        if (!expected.utf16 && holds_time_stamp(lines.empty() ? std::string_view{} : lines[0].text))
            expected.first_header_waypoint_line = 1;
        require(result.summary == expected, "the summary of a file that converts nothing is wrong", 0);
        return;
    }

    for (std::size_t index = 0; index < std::max(lines.size(), header_lines); ++index) {
        if (index >= lines.size()) {
            output.expect(added_end, "a padding header line is not an empty line", index);
            continue;
        }
        const line& in = lines[index];
        const tavrik::stamp_reading stamp = stamp_of(in.text);
        const bool stamped = stamp.has_value();
        if (index < header_lines) {
            output.expect(in.text, "a header line changed", index);
            if (stamped && expected.first_header_waypoint_line == 0) expected.first_header_waypoint_line = index + 1;
        } else {
            check_record(in.text, output, index);
            // The target's own count, not the tool's count_finding.
            const auto count = [index, &expected](tavrik::record_finding finding) {
                auto& counted = expected.found[static_cast<std::size_t>(finding)];
                if (counted.records++ == 0) counted.first_line = index + 1;
            };
            if (record_after_lone_cr(in.text)) count(tavrik::record_finding::after_lone_cr);
            if (stamped) {
                ++expected.converted_records;
                if (tavrik::day_serial(*stamp).carried) count(tavrik::record_finding::carried);
            } else if (stamp.is_doubtful()) {
                count(tavrik::record_finding::doubtful_stamp);
            } else if (!is_blank(in.text)) {
                count(tavrik::record_finding::no_stamp);
            }
        }
        output.expect(in.end.empty() ? added_end : in.end, "a line end changed", index);
    }
    if (end_mark) output.expect("\x1a", "the end-of-file mark is not where the file ended", lines.size());
    require(output.at_end(), "the output goes on after the last line", lines.size());
    require(result.summary == expected, "the summary miscounts records, header waypoints or line ends",
            expected.found[0].first_line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file{reinterpret_cast<const char*>(data), size};
    const conversion first = convert(file);
    check_conversion(file, first);
    const conversion second = convert(first.output);
    if (second.output != first.output) breach("converting the output again changed it", 0);
    return 0;
}
