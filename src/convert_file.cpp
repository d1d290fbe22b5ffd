#include "convert_file.hpp"

#include <algorithm>
#include <array>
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
    std::istream& stream;
    raw_bytes bytes;
    std::vector<std::uint64_t> commas = std::vector<std::uint64_t>(mark_words_for(bytes.size()));
    std::vector<std::uint64_t> line_feeds = std::vector<std::uint64_t>(mark_words_for(bytes.size()));
    std::size_t begin = 0;
    std::size_t end = 0;
    bool exhausted = false;  // the stream gave no more bytes: end of input, or a failed read
};

// The output gathered into blocks, so that the stream sees few, large writes.
struct output_block {
    std::ostream& stream;
    raw_bytes bytes;
    std::size_t size = 0;
};

void write_text(std::ostream& stream, std::string_view text) {
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string_view unread(const input_window& window) {
    return {window.bytes.data() + window.begin, window.end - window.begin};
}

// A text that lies in the window, with its comma marks.
marked_text marked(const input_window& window, std::string_view text) {
    return {text, window.commas.data(), static_cast<std::size_t>(text.data() - window.bytes.data())};
}

// Blocks no larger than the input needs: a small file in memory gets small
// ones. in_avail tells what a stream holds ready, all of it for a file; it is
// only a hint (for a file of over 4 GiB, Linux may give its size modulo 4 GiB),
// so blocks never get smaller than this.
std::size_t block_size_for(std::istream& input) {
    constexpr std::size_t smallest_block = std::size_t{1} << 16;
    const std::streamsize ready = input.rdbuf()->in_avail();
    return std::clamp(ready > 0 ? static_cast<std::size_t>(ready) : 0, smallest_block, block_size);
}

bool failed(const input_window& window) { return window.exhausted && window.stream.bad(); }

// Takes what the stream holds ready first, so that the bytes before a read
// that fails still arrive; then waits for more. 0 at the end of the input.
std::size_t read_some(std::istream& stream, char* data, std::size_t size) {
    std::streamsize count = stream.readsome(data, static_cast<std::streamsize>(size));
    if (count == 0 && stream) {
        stream.read(data, static_cast<std::streamsize>(size));
        count = stream.gcount();
    }
    return static_cast<std::size_t>(count);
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
    const std::size_t count =
        read_some(window.stream, window.bytes.data() + window.end, window.bytes.size() - window.end);
    window.end += count;
    window.exhausted = count == 0;
    // All of it again: what moved to the front is a part of a line, as a rule.
    mark_block({window.bytes.data(), window.end}, window.commas.data(), window.line_feeds.data());
}

void flush(output_block& block) {
    write_text(block.stream, {block.bytes.data(), block.size});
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
            write_text(block.stream, text);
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

struct line_outcome {
    std::string_view end;  // the line end the line came with
    bool converted = false;
    bool blank = false;
};

line_outcome copy_line(input_window& window, output_block& block, const line_view& line) {
    pass_on(window, block, line.text.size() + line.end.size());
    return {line.end};
}

line_outcome convert_line(input_window& window, output_block& block, const line_view& line) {
    // The views stay valid: the window moves only when it is refilled.
    window.begin += line.text.size() + line.end.size();
    const auto record = rewrite_record(marked(window, line.text));
    if (!record) {
        append(block, {line.text.data(), line.text.size() + line.end.size()});
        return {line.end, false, is_blank(line.text)};
    }
    char* out = room_for(block, line.text.size() + line.end.size() + longest_date_field);
    out = write_record(out, *record);
    out = std::copy(line.end.begin(), line.end.end(), out);
    block.size = static_cast<std::size_t>(out - block.bytes.data());
    return {line.end, true};
}

// Lines longer than the window go through in pieces. The window keeps the
// last byte of each piece back: it may be the CR of a CR LF.

// Copies the rest of the current line as it arrives, its line end included.
std::string_view copy_rest_of_line(input_window& window, output_block& block) {
    while (true) {
        const std::string_view bytes = unread(window);
        if (const auto line = line_at_front(window)) return copy_line(window, block, *line).end;
        if (!bytes.empty()) pass_on(window, block, bytes.size() - 1);
        refill(window);
        if (failed(window)) return {};
    }
}

line_outcome copy_long_line(input_window& window, output_block& block) { return {copy_rest_of_line(window, block)}; }

// Fields 1 to 4 never change, and nothing after the time stamp once it has
// decided the record: only the bytes between them are held, however long
// the line.
line_outcome convert_long_line(input_window& window, output_block& block) {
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
        if (line) return {copy_rest_of_line(window, block), false, blank && is_blank(line->text)};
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
            const auto record = rewrite_from_date_field(marked(window, text));
            if (record) {
                // The old date field is passed over; the copy goes on from the comma that closed it.
                append_date_field(block, *record);
                window.begin += static_cast<std::size_t>(record->after_date.data() - text.data());
            }
            return {copy_rest_of_line(window, block), record.has_value()};
        }
        refill(window);
        if (failed(window)) return {};
    }
}

}  // namespace

conversion_summary convert_file(std::istream& input, std::ostream& output, std::size_t window) {
    const std::size_t size = block_size_for(input);
    input_window in{input, raw_bytes{std::clamp<std::size_t>(window, 2, size)}};
    output_block out{output, raw_bytes{size}};
    conversion_summary summary;
    // The line end the tool adds itself follows the file's own first line.
    std::string_view added_line_end = "\n";
    std::uint64_t line_number = 0;

    while (output && more_lines(in)) {
        const auto line = whole_line(in);
        if (failed(in)) break;
        ++line_number;
        const bool header = line_number <= header_lines;
        line_outcome outcome;
        if (line) {
            outcome = header ? copy_line(in, out, *line) : convert_line(in, out, *line);
        } else {
            outcome = header ? copy_long_line(in, out) : convert_long_line(in, out);
        }
        if (failed(in)) break;
        if (line_number == 1 && outcome.end == "\r\n") added_line_end = "\r\n";
        if (outcome.end.empty()) append(out, added_line_end);
        if (!header && !outcome.converted && !outcome.blank) {
            if (summary.unchanged_records == 0) summary.first_unchanged_line = line_number;
            ++summary.unchanged_records;
        }
    }
    // A file of fewer than four lines still gives a whole header.
    for (; line_number < header_lines && !input.bad(); ++line_number) append(out, added_line_end);
    flush(out);
    return summary;
}

}  // namespace tavrik
