#include "convert_file.hpp"

#include <string>
#include <string_view>

#include "waypoint/record.hpp"

namespace tavrik {
namespace {

constexpr std::uint64_t header_lines = 4;

// A line ends at LF, and a CR right before that LF belongs to the line end.
// The last line of a file may have no line end; it then gets an empty one.
// Any other byte, a lone CR, NUL or Ctrl-Z included, belongs to the line.
bool read_line(std::istream& input, std::string& text, std::string_view& line_end) {
    if (!std::getline(input, text)) return false;
    if (input.eof()) {
        line_end = {};
    } else if (!text.empty() && text.back() == '\r') {
        text.pop_back();
        line_end = "\r\n";
    } else {
        line_end = "\n";
    }
    return true;
}

// Blank lines between records are no waypoints, so they are not worth a warning.
bool is_blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

conversion_summary convert_file(std::istream& input, std::ostream& output) {
    conversion_summary summary;
    std::string text;
    std::string_view line_end;
    // The line end the tool adds itself follows the file's own first line.
    std::string_view added_line_end = "\n";
    std::uint64_t line_number = 0;

    while (output && read_line(input, text, line_end)) {
        ++line_number;
        if (line_number == 1 && line_end == "\r\n") added_line_end = line_end;
        if (line_number <= header_lines) {
            write_text(output, text);
        } else if (!convert_record(text, output) && !is_blank(text)) {
            if (summary.unchanged_records == 0) summary.first_unchanged_line = line_number;
            ++summary.unchanged_records;
        }
        write_text(output, line_end.empty() ? added_line_end : line_end);
    }
    // A file of fewer than four lines still gives a whole header.
    for (; line_number < header_lines && !input.bad(); ++line_number) write_text(output, added_line_end);
    return summary;
}

}  // namespace tavrik
