#include "convert_file.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "marks.hpp"
#include "waypoint/record.hpp"

namespace tavrik {
namespace {

constexpr std::uint64_t header_lines = 4;

// Bytes that are always written before they are read, so not cleared first.
class raw_bytes {
public:
    explicit raw_bytes(std::size_t size) : bytes_{std::make_unique_for_overwrite<char[]>(size)}, size_{size} {}
    char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

// The input seen through a window of fixed size: the bytes from `begin` to
// `end` are read and not yet used, and their commas and line feeds marked
// (marks.hpp). Lines are taken from it in place.
struct input_window {
    byte_source& source;
    raw_bytes bytes;
    std::vector<std::uint64_t> commas = std::vector<std::uint64_t>(mark_words_for(bytes.size()));
    std::vector<std::uint64_t> line_feeds = std::vector<std::uint64_t>(mark_words_for(bytes.size()));
    std::size_t begin = 0;
    std::size_t end = 0;
    bool exhausted = false;  // the source gave no more bytes: end of input, or a failed read
    // Whether the file holds a line feed, and a CR before the first one.
    bool line_feed_seen = false;
    bool carriage_return_seen = false;
};

// The output gathered into blocks, so that the sink sees few, large writes.
struct output_block {
    byte_sink& sink;
    raw_bytes bytes;
    std::size_t size = 0;
};

// One file's conversion under way.
struct conversion {
    input_window in;
    output_block out;
    const conversion_settings& settings;
    conversion_summary summary;
    std::uint64_t line_number = 0;
};

// After a failed write nothing more is written.
void write_text(byte_sink& sink, std::string_view text) {
    if (sink.error() == 0) sink.write(text);
}

std::string_view unread(const input_window& window) {
    return {window.bytes.data() + window.begin, window.end - window.begin};
}

// A text that lies in the window, with its comma marks.
marked_text marked(const input_window& window, std::string_view text) {
    return {text, window.commas.data(), static_cast<std::size_t>(text.data() - window.bytes.data())};
}

// Blocks no larger than the input needs: a small file in memory gets small
// ones, an input of unknown size whole ones.
std::size_t block_size_for(const byte_source& input) {
    constexpr std::size_t smallest_block = std::size_t{1} << 16;
    const std::uint64_t size = input.size_hint();
    if (size == byte_source::unknown_size) return block_size;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(size, smallest_block, block_size));
}

bool failed(const input_window& window) { return window.source.error() != 0; }

// A file whose lines end in CR alone is one line to this reader; only the
// bytes before its first line feed need looking at to tell.
void look_for_line_ends(input_window& window, std::string_view read) {
    if (window.line_feed_seen) return;
    const std::size_t line_feed = read.find('\n');
    window.line_feed_seen = line_feed != std::string_view::npos;
    if (read.substr(0, line_feed).find('\r') != std::string_view::npos) window.carriage_return_seen = true;
}

// Moves the unread bytes to the front and reads behind them. A window full of
// unread bytes doubles first: that happens only for a record whose fields 5
// to 11 alone are longer than the window.
void refill(input_window& window) {
    if (window.begin > 0) {
        std::copy(window.bytes.data() + window.begin, window.bytes.data() + window.end, window.bytes.data());
        window.end -= window.begin;
        window.begin = 0;
    }
    if (window.end == window.bytes.size()) {
        raw_bytes larger{2 * window.bytes.size()};
        std::copy(window.bytes.data(), window.bytes.data() + window.end, larger.data());
        window.bytes = std::move(larger);
        window.commas.resize(mark_words_for(window.bytes.size()));
        window.line_feeds.resize(mark_words_for(window.bytes.size()));
    }
    const std::size_t count = window.source.read(window.bytes.data() + window.end, window.bytes.size() - window.end);
    look_for_line_ends(window, {window.bytes.data() + window.end, count});
    window.end += count;
    window.exhausted = count == 0;
    // All of it again: what moved to the front is a part of a line, as a rule.
    mark_block({window.bytes.data(), window.end}, window.commas.data(), window.line_feeds.data());
}

void flush(output_block& block) {
    write_text(block.sink, {block.bytes.data(), block.size});
    block.size = 0;
}

// Room for `size` more bytes, after flushing the block if need be. The block
// grows only for a record that the input window had to grow for.
char* room_for(output_block& block, std::size_t size) {
    if (size > block.bytes.size() - block.size) flush(block);
    if (size > block.bytes.size()) block.bytes = raw_bytes{size};
    return block.bytes.data() + block.size;
}

void append(output_block& block, std::string_view text) {
    if (text.size() > block.bytes.size() - block.size) {
        flush(block);
        if (text.size() >= block.bytes.size()) {
            write_text(block.sink, text);
            return;
        }
    }
    std::copy(text.begin(), text.end(), block.bytes.data() + block.size);
    block.size += text.size();
}

void append_date_field(output_block& block, const rewritten_record& record) {
    std::array<char, longest_date_field> field{};
    append(block, {field.data(), write_date_field(field.data(), record.day_number, record.second_of_day)});
}

// Writes the next `count` unread bytes as they stand.
void pass_on(input_window& window, output_block& block, std::size_t count) {
    append(block, unread(window).substr(0, count));
    window.begin += count;
}

struct line_view {
    std::string_view text;  // without its line end
    std::string_view end;   // "\r\n", "\n", or empty for a last line without one
};

// The line at the front of the unread bytes when it ends there. A line ends
// at LF, and a CR right before that LF belongs to the line end; at the end of
// the input the last line may have none. Any other byte, a lone CR, NUL or
// Ctrl-Z included, belongs to the line.
std::optional<line_view> line_at_front(const input_window& window) {
    const std::string_view bytes = unread(window);
    const std::size_t newline = next_mark(window.line_feeds.data(), window.begin, window.end) - window.begin;
    if (newline == bytes.size()) {
        if (window.exhausted) return line_view{bytes, {}};
        return std::nullopt;
    }
    if (newline > 0 && bytes[newline - 1] == '\r') return line_view{bytes.substr(0, newline - 1), "\r\n"};
    return line_view{bytes.substr(0, newline), "\n"};
}

// The next line, refilling the window as needed; nothing when it is longer
// than the window or when the input has failed.
std::optional<line_view> whole_line(input_window& window) {
    while (true) {
        const std::string_view bytes = unread(window);
        if (auto line = line_at_front(window)) return line;
        if (bytes.size() == window.bytes.size()) return std::nullopt;
        refill(window);
        if (failed(window)) return std::nullopt;
    }
}

// Whether a line follows; an empty window is refilled first.
bool more_lines(input_window& window) {
    if (window.begin == window.end && !window.exhausted) refill(window);
    return window.begin != window.end && !failed(window);
}

// Blank lines between records are no waypoints, so they are not worth a warning.
bool is_blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// What becomes of a line that holds a waypoint, or would if it were no
// header line: counted, and told of when it is left unchanged. The stamp
// text is a view into the window, good until it is next refilled.
void count_record(conversion& run, bool header, bool holds_stamp, std::string_view stamp_text) {
    conversion_summary& summary = run.summary;
    if (header) {
        if (holds_stamp && summary.first_header_waypoint_line == 0)
            summary.first_header_waypoint_line = run.line_number;
    } else if (holds_stamp) {
        ++summary.converted_records;
    } else {
        if (summary.unchanged_records++ == 0) summary.first_unchanged_line = run.line_number;
        if (run.settings.on_unchanged) run.settings.on_unchanged(run.line_number, stamp_text);
    }
}

// A whole line in the window. A header line is copied as it stands, and only
// looked at for a waypoint. Returns the line end it came with.
std::string_view convert_line(conversion& run, const line_view& line, bool header) {
    input_window& window = run.in;
    output_block& block = run.out;
    // The views stay valid: the window moves only when it is refilled.
    window.begin += line.text.size() + line.end.size();
    const marked_text text = marked(window, line.text);
    const auto record = rewrite_record(text, run.settings.forms);
    if (header || !record) {
        if (header || !is_blank(line.text))
            count_record(run, header, record.has_value(), record ? std::string_view{} : time_stamp_text(text));
        append(block, {line.text.data(), line.text.size() + line.end.size()});
        return line.end;
    }
    count_record(run, header, true, {});
    char* out = room_for(block, line.text.size() + line.end.size() + longest_date_field);
    out = write_record(out, *record);
    out = std::copy(line.end.begin(), line.end.end(), out);
    block.size = static_cast<std::size_t>(out - block.bytes.data());
    return line.end;
}

// Lines longer than the window go through in pieces. The window keeps the
// last byte of each piece back: it may be the CR of a CR LF.

// Copies the rest of the current line as it arrives, its line end included.
std::string_view copy_rest_of_line(input_window& window, output_block& block) {
    while (true) {
        const std::string_view bytes = unread(window);
        if (const auto line = line_at_front(window)) {
            pass_on(window, block, line->text.size() + line->end.size());
            return line->end;
        }
        if (!bytes.empty()) pass_on(window, block, bytes.size() - 1);
        refill(window);
        if (failed(window)) return {};
    }
}

// Fields 1 to 4 never change, and nothing after the time stamp once it has
// decided the record: only the bytes between them are held, however long
// the line.
std::string_view convert_long_line(conversion& run, bool header) {
    input_window& window = run.in;
    output_block& block = run.out;
    std::size_t commas_before_date = date_field - 1;
    bool blank = true;
    while (true) {
        const std::string_view bytes = unread(window);
        const auto line = line_at_front(window);
        const std::string_view text = line ? line->text : bytes;
        const std::size_t date_start = after_commas(marked(window, text), commas_before_date);
        if (date_start != std::string_view::npos) {
            pass_on(window, block, date_start);
            break;
        }
        if (line) {
            if (!(blank && is_blank(line->text))) count_record(run, header, false, {});
            return copy_rest_of_line(window, block);
        }
        const std::string_view piece = bytes.substr(0, bytes.size() - 1);
        blank = blank && is_blank(piece);
        commas_before_date -= static_cast<std::size_t>(std::count(piece.begin(), piece.end(), ','));
        pass_on(window, block, piece.size());
        refill(window);
        if (failed(window)) return {};
    }
    while (true) {
        const std::string_view bytes = unread(window);
        const auto line = line_at_front(window);
        const std::string_view text = line ? line->text : bytes;
        if (line || holds_whole_time_stamp(marked(window, text))) {
            const auto record = rewrite_from_date_field(marked(window, text), run.settings.forms);
            count_record(run, header, record.has_value(),
                         record ? std::string_view{} : time_stamp_text_from_date_field(marked(window, text)));
            if (record && !header) {
                // The old date field is passed over; the copy goes on from the comma that closed it.
                append_date_field(block, *record);
                window.begin += static_cast<std::size_t>(record->after_date.data() - text.data());
            }
            return copy_rest_of_line(window, block);
        }
        refill(window);
        if (failed(window)) return {};
    }
}

}  // namespace

conversion_summary convert_file(byte_source& input, byte_sink& output, const conversion_settings& settings) {
    const std::size_t size = block_size_for(input);
    conversion run{
        {input, raw_bytes{std::clamp<std::size_t>(settings.window, 2, size)}}, {output, raw_bytes{size}}, settings, {}};
    // The line end the tool adds itself follows the file's own first line.
    std::string_view added_line_end = "\n";

    while (output.error() == 0 && more_lines(run.in)) {
        const auto line = whole_line(run.in);
        if (failed(run.in)) break;
        ++run.line_number;
        const bool header = run.line_number <= header_lines;
        const std::string_view end = line ? convert_line(run, *line, header) : convert_long_line(run, header);
        if (failed(run.in)) break;
        if (run.line_number == 1 && end == "\r\n") added_line_end = "\r\n";
        if (end.empty()) append(run.out, added_line_end);
    }
    // A file of fewer than four lines still gives a whole header.
    for (; run.line_number < header_lines && !failed(run.in); ++run.line_number) append(run.out, added_line_end);
    flush(run.out);
    run.summary.lone_carriage_returns = run.in.carriage_return_seen && !run.in.line_feed_seen;
    return run.summary;
}

}  // namespace tavrik
