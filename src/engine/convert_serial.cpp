#include "engine/convert_serial.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "bits/marks.hpp"
#include "timestamp/time_shift.hpp"
#include "waypoint/record.hpp"

namespace tavrik {
namespace {

// The input seen through a window: the bytes from `begin` to `end` of the
// buffers' input block are read and not yet used, and their commas and line
// feeds marked (marks.hpp). Lines are taken from it in place.
struct input_window {
    byte_source& source;
    conversion_buffers& buffers;
    std::size_t capacity;  // the bytes it may hold at a time
    std::size_t begin = 0;
    std::size_t end = 0;
    bool exhausted = false;  // the source gave no more bytes: end of input, or a failed read
    // Whether the file holds a line feed, and a CR before the first one.
    bool line_feed_seen = false;
    bool carriage_return_seen = false;
    // Whether the bytes in the window may hold a CR that no LF follows.
    bool lone_cr_held = false;

    char* data() const { return buffers.input.data(); }
    const std::uint64_t* commas() const { return buffers.commas.data(); }
    const std::uint64_t* line_feeds() const { return buffers.line_feeds.data(); }
};

// The output gathered into blocks, so that the sink sees few, large writes.
struct output_block {
    byte_sink& sink;
    conversion_buffers& buffers;
    std::size_t capacity;
    std::size_t size = 0;

    char* data() const { return buffers.output.data(); }
};

// Room for `capacity` bytes in the block; the first `kept` bytes it holds
// stay.
void make_room(raw_bytes& block, std::size_t capacity, std::size_t kept) {
    if (block.size() >= capacity) return;
    raw_bytes larger{capacity};
    std::copy(block.data(), block.data() + kept, larger.data());
    block = std::move(larger);
}

void make_room_for_marks(conversion_buffers& buffers, std::size_t capacity) {
    if (buffers.commas.size() >= mark_room_for(capacity) &&
        buffers.lone_cr_words.size() >= word_set_words_for(capacity))
        return;
    buffers.commas.resize(mark_room_for(capacity));
    buffers.line_feeds.resize(mark_room_for(capacity));
    buffers.lone_cr_words.resize(word_set_words_for(capacity));
}

// One file's conversion under way.
struct conversion {
    input_window in;
    output_block out;
    const conversion_settings& settings;
    // What the records are read with, from the settings (forms_of, zone_of,
    // shift_of), once a file.
    const stamp_forms* forms = nullptr;
    const time_zone* zone = nullptr;
    shift_seconds shift = 0;
    conversion_summary summary;
    std::uint64_t line_number = 0;
    bool past_header = false;
    std::string_view added_line_end = "\n";
    // The input ended in a DOS end-of-file mark, which the output ends in too.
    bool end_of_file_mark = false;
    // A file tavrik does not read (UTF-16) was copied as it stands.
    bool copied_unchanged = false;
    // The moment the last record rewritten names, before the shift.
    day_serial_value read_moment{};
    // Why the last record rewritten, which names a moment, is left as it
    // stands all the same; none: it is converted.
    std::optional<record_finding> set_aside{};
    // What the careful reading of the run's zone looked up last: the few
    // clock times its stretches do not tell at once (utc_of_local).
    zone_period zone_offsets{};
};

// After a failed write nothing more is written.
void write_text(byte_sink& sink, std::string_view text) {
    if (sink.error() == 0) sink.write(text);
}

std::string_view unread(const input_window& window) {
    return {window.data() + window.begin, window.end - window.begin};
}

// A text that lies in the window, with its comma marks.
marked_text marked(const input_window& window, std::string_view text) {
    return {text, window.commas(), static_cast<std::size_t>(text.data() - window.data())};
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
        std::copy(window.data() + window.begin, window.data() + window.end, window.data());
        window.end -= window.begin;
        window.begin = 0;
    }
    if (window.end == window.capacity) {
        window.capacity *= 2;
        make_room(window.buffers.input, window.capacity, window.end);
        make_room_for_marks(window.buffers, window.capacity);
    }
    const std::size_t count = window.source.read(window.data() + window.end, window.capacity - window.end);
    look_for_line_ends(window, {window.data() + window.end, count});
    window.end += count;
    window.exhausted = count == 0;
    // All of it again: what moved to the front is a part of a line, as a rule.
    window.lone_cr_held = mark_block({window.data(), window.end}, window.buffers.commas.data(),
                                     window.buffers.line_feeds.data(), window.buffers.lone_cr_words.data());
}

void flush(output_block& block) {
    write_text(block.sink, {block.data(), block.size});
    block.size = 0;
}

// Room for `size` more bytes, after flushing the block if need be. The block
// grows only for a record that the input window had to grow for.
char* room_for(output_block& block, std::size_t size) {
    if (size > block.capacity - block.size) flush(block);
    if (size > block.capacity) {
        block.capacity = size;
        make_room(block.buffers.output, size, 0);
    }
    return block.data() + block.size;
}

void append(output_block& block, std::string_view text) {
    if (text.size() > block.capacity - block.size) {
        flush(block);
        if (text.size() >= block.capacity) {
            write_text(block.sink, text);
            return;
        }
    }
    std::copy(text.begin(), text.end(), block.data() + block.size);
    block.size += text.size();
}

// The bytes from `first` up to `last`: what string_view's constructor from
// two pointers does, which the C++ library of the WebAssembly build (libc++
// 14) does not have yet.
std::string_view between(const char* first, const char* last) {
    return {first, static_cast<std::size_t>(last - first)};
}

// The record's date field, written into `field`.
std::string_view date_field_text(const rewritten_record& record, std::array<char, longest_date_field>& field) {
    return between(field.data(), write_date_field(field.data(), record.day_number, record.second_of_day));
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
    const char* const start = window.data() + window.begin;
    const std::size_t newline = next_mark(window.line_feeds(), window.begin, window.end) - window.begin;
    if (window.begin + newline == window.end) {
        if (window.exhausted) return line_view{{start, newline}, {}};
        return std::nullopt;
    }
    if (newline > 0 && start[newline - 1] == '\r') return line_view{{start, newline - 1}, "\r\n"};
    return line_view{{start, newline}, "\n"};
}

// The next line, refilling the window as needed; nothing when it is longer
// than the window or when the input has failed.
std::optional<line_view> whole_line(input_window& window) {
    while (true) {
        const std::string_view bytes = unread(window);
        if (auto line = line_at_front(window)) return line;
        if (bytes.size() == window.capacity) return std::nullopt;
        refill(window);
        if (failed(window)) return std::nullopt;
    }
}

// Whether a line follows; an empty window is refilled first.
bool more_lines(input_window& window) {
    if (window.begin == window.end && !window.exhausted) refill(window);
    return window.begin != window.end && !failed(window);
}

// The record's moment moved by the run's shift.
void shift(rewritten_record& record, shift_seconds seconds) {
    const day_serial_value moment = shifted({record.day_number, record.second_of_day}, seconds);
    record.day_number = moment.day_number;
    record.second_of_day = moment.second_of_day;
}

// The record's clock time taken in the run's zone: its moment in UTC; set
// aside where the zone skips that clock time or shows it twice, and as
// doubtful where the stamp's own zone is in doubt.
void to_utc(conversion& run, rewritten_record& record) {
    // A zone's abbreviation or two offsets that disagree: no one moment.
    if (record.stated_offset == doubtful_offset) {
        run.set_aside = record_finding::doubtful_stamp;
        return;
    }
    const std::int64_t local = seconds_since_1970(record.day_number, record.second_of_day);
    // A stamp that states its own offset is taken at it, never skipped or doubled.
    const zone_reading reading = record.stated_offset != no_stated_offset
                                     ? zone_reading{zone_reading::kind::one, local - record.stated_offset}
                                     : utc_of_local(*run.zone, local, run.zone_offsets);
    if (reading.what != zone_reading::kind::one) {
        run.set_aside = record_finding::zone_gap;
        return;
    }
    // The clock time moved by the offset found, as --shift moves a moment.
    const day_serial_value utc = shifted({record.day_number, record.second_of_day}, reading.utc - local);
    record.day_number = utc.day_number;
    record.second_of_day = utc.second_of_day;
}

// Whether the run asks nothing of a record beyond its conversion but
// perhaps its clock time taken in a zone: no shift, nothing compared,
// nothing told of each record converted. Its lines, where no lone CR lies
// near them, go a way that tests for none of those (`plain`).
bool asks_nothing_more(const conversion& run) {
    return run.shift == 0 && !run.settings.compare && !run.settings.on_converted;
}

// (Each of these changes the record through its reading's operator*, which
// cppcheck takes for the const one.)

// The record read, in UTC where the run names a zone; set aside where the
// zone leaves it as it stands. All that a plain run does with it.
// cppcheck-suppress constParameter
void take_in_zone(conversion& run, record_rewriting& record) {
    run.set_aside.reset();
    if (record && run.zone != nullptr) to_utc(run, *record);
}

// What the run does with a record read: in UTC where it names a zone, and
// moved by its shift. A record whose moment is set aside keeps its reading.
// cppcheck-suppress constParameter
void take_in(conversion& run, record_rewriting& record) {
    take_in_zone(run, record);
    if (!record) return;
    run.read_moment = {record->day_number, record->second_of_day};
    if (run.shift != 0) {
        shift(*record, run.shift);
        if (!run.set_aside && !fits_date_field({record->day_number, record->second_of_day}))
            run.set_aside = record_finding::shifted_out;
    }
}

// The record rewritten, or nothing: a line whole (`rewrite`:
// rewrite_record), or the part of a long line from its date field on
// (rewrite_from_date_field), and taken in by the run.
template <auto rewrite>
record_rewriting rewritten(conversion& run, const marked_text& text) {
    auto record = rewrite(text, run.forms);
    take_in(run, record);
    return record;
}

// A record converted, told of where it was asked for.
[[gnu::noinline]] void tell_converted(const conversion& run, const rewritten_record& record,
                                      std::string_view stamp_text, std::string_view date_field) {
    run.settings.on_converted(
        {run.line_number, stamp_text, run.read_moment, {record.day_number, record.second_of_day}, date_field});
}

// A record whose date field was written, held against the one it had when
// the run compares.
void compare_date_field(conversion& run, std::string_view old_field, std::string_view new_field) {
    if (old_field == new_field) return;
    ++run.summary.changed_records;
    if (run.settings.on_changed) run.settings.on_changed(run.line_number, old_field, new_field);
}

// A record that names a moment, left as it stands all the same.
bool set_aside(const conversion& run, const record_rewriting& record) { return record && run.set_aside; }

// A record of a kind counted, and told of.
[[gnu::noinline]] void tell_finding(conversion& run, record_finding finding, std::string_view stamp_text) {
    count_finding(run.summary, finding, run.line_number);
    if (run.settings.on_finding) run.settings.on_finding(finding, run.line_number, stamp_text);
}

// What becomes of a line that holds a waypoint, or would if it were no
// header line: counted, and told of when it is left unchanged or its stamp
// was carried. The stamp text is a view into the window, good until it is
// next refilled; it is looked for only where it is told.
void count_record(conversion& run, bool header, const record_rewriting& record, const marked_text& text,
                  std::string_view (*stamp_text_of)(const marked_text&)) {
    conversion_summary& summary = run.summary;
    if (header) {
        if (record && summary.first_header_waypoint_line == 0) summary.first_header_waypoint_line = run.line_number;
        return;
    }
    switch (record.verdict()) {
        case stamp_verdict::moment:
            if (run.set_aside) {
                tell_finding(run, *run.set_aside, stamp_text_of(text));
                break;
            }
            ++summary.converted_records;
            if (record->carried) tell_finding(run, record_finding::carried, stamp_text_of(text));
            break;
        case stamp_verdict::none:
            tell_finding(run, record_finding::no_stamp, stamp_text_of(text));
            break;
        case stamp_verdict::doubtful:
            tell_finding(run, record_finding::doubtful_stamp, stamp_text_of(text));
            break;
    }
}

// A lone CR inside a record line is no line end to this reader. Where a
// record stands before it and another after it, the line is read as the
// first, the one after is not converted, and the line is counted; a CR among
// the bytes of one record is only a byte. The bytes of the line are seen in
// order, its line end not among them, whole or as the pieces of a long line
// pass: the first CR after the line's tenth comma, with ten commas after it.
class lone_cr_watch {
public:
    void see(std::string_view bytes) {
        for (const char c : bytes) {
            if (c == ',') {
                ++commas_;
            } else if (c == '\r' && !found_ && commas_ >= time_stamp_field - 1) {
                found_ = true;
                commas_ = 0;  // from here on, those after it
            }
        }
    }
    bool record_after() const { return found_ && commas_ >= time_stamp_field - 1; }

private:
    std::size_t commas_ = 0;
    bool found_ = false;
};

void count_record_after_lone_cr(conversion& run, const lone_cr_watch& watch) {
    if (watch.record_after()) tell_finding(run, record_finding::after_lone_cr, {});
}

[[gnu::noinline]] void look_for_record_after_lone_cr(conversion& run, std::string_view line) {
    lone_cr_watch watch;
    watch.see(line);
    count_record_after_lone_cr(run, watch);
}

// Whether the line lies in a word of marks that holds a lone CR. A CR that
// matters has ten commas after it in the line, so that the word that marks
// it, its own or the next, is one the line covers.
bool holds_lone_cr(const input_window& window, std::string_view text) {
    const auto first = static_cast<std::size_t>(text.data() - window.data());
    return any_word_marked(window.buffers.lone_cr_words.data(), first, first + text.size());
}

// A whole line in the window, its record read (`record`), written out: as
// it stands, a header line or one left unchanged, or converted. `plain`:
// the run asks nothing more of it (asks_nothing_more), no lone CR lies near
// it and the record is not set aside, so that none of those is tested for.
// Everything it calls is written in it (flatten), the record's copy and date
// field included: 3 instructions a record fewer than GCC's own choice.
template <bool plain>
[[gnu::flatten]] std::string_view write_line(conversion& run, const line_view& line, bool header,
                                             const marked_text& text, record_rewriting& record) {
    output_block& block = run.out;
    if (header || !record || (!plain && set_aside(run, record))) {
        if (header || !is_blank_line(line.text)) count_record(run, header, record, text, time_stamp_text);
        append(block, {line.text.data(), line.text.size() + line.end.size()});
        return line.end;
    }
    if (record->carried) {
        count_record(run, header, record, text, time_stamp_text);
    } else {
        ++run.summary.converted_records;
    }
    char* out = room_for(block, line.text.size() + line.end.size() + longest_date_field);
    char* const date = out + record->before_date.size();
    // The rest of the line and its line end follow each other in the window: one piece.
    record->after_date = {record->after_date.data(), record->after_date.size() + line.end.size()};
    out = write_record(out, *record);
    if constexpr (!plain) {
        const std::string_view old_date =
            between(record->before_date.data() + record->before_date.size(), record->after_date.data());
        const std::string_view new_date{date, static_cast<std::size_t>(out - date) - record->after_date.size()};
        if (run.settings.compare) compare_date_field(run, old_date, new_date);
        if (run.settings.on_converted) tell_converted(run, *record, time_stamp_text(text), new_date);
    }
    block.size = static_cast<std::size_t>(out - block.data());
    return line.end;
}

// A line whose record the zone leaves as it stands, out of the plain way.
[[gnu::noinline]] std::string_view write_set_aside_line(conversion& run, const line_view& line, bool header,
                                                        const marked_text& text, record_rewriting& record) {
    return write_line<false>(run, line, header, text, record);
}

// A whole line in the window. A header line is copied as it stands, and only
// looked at for a waypoint. Returns the line end it came with. `plain_run`:
// the run asks nothing more of a record (asks_nothing_more).
std::string_view convert_line(conversion& run, const line_view& line, bool header, bool plain_run) {
    input_window& window = run.in;
    // The views stay valid: the window moves only when it is refilled.
    window.begin += line.text.size() + line.end.size();
    const marked_text text = marked(window, line.text);
    auto record = rewrite_record(text, run.forms);
    // Only a line in a word of 64 bytes that holds a lone CR is looked at
    // byte by byte.
    const bool near_lone_cr = window.lone_cr_held && !header && holds_lone_cr(window, line.text);
    if (plain_run && !near_lone_cr) {
        if (run.zone != nullptr) {
            // Taken in the zone; one it leaves as it stands (a clock time the
            // zone skips or shows twice) goes the way that counts it.
            take_in_zone(run, record);
            if (run.set_aside) return write_set_aside_line(run, line, header, text, record);
        }
        return write_line<true>(run, line, header, text, record);
    }
    take_in(run, record);
    if (near_lone_cr) look_for_record_after_lone_cr(run, line.text);
    return write_line<false>(run, line, header, text, record);
}

// Lines longer than the window go through in pieces. The window keeps the
// last byte of each piece back: it may be the CR of a CR LF.

// Copies the rest of the current line as it arrives, its line end included,
// and shows `watch` its bytes.
std::string_view copy_rest_of_line(input_window& window, output_block& block, lone_cr_watch& watch) {
    while (true) {
        const std::string_view bytes = unread(window);
        if (const auto line = line_at_front(window)) {
            watch.see(line->text);
            pass_on(window, block, line->text.size() + line->end.size());
            return line->end;
        }
        if (!bytes.empty()) {
            watch.see(bytes.substr(0, bytes.size() - 1));
            pass_on(window, block, bytes.size() - 1);
        }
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
    // The old date field, passed over, holds no comma: what the watch needs is all it sees.
    lone_cr_watch watch;
    while (true) {
        const std::string_view bytes = unread(window);
        const auto line = line_at_front(window);
        const std::string_view text = line ? line->text : bytes;
        const std::size_t date_start = after_commas(marked(window, text), commas_before_date);
        if (date_start != std::string_view::npos) {
            watch.see(text.substr(0, date_start));
            pass_on(window, block, date_start);
            break;
        }
        if (line) {
            if (!(blank && is_blank_line(line->text)))
                count_record(run, header, {}, {}, [](const marked_text&) { return std::string_view{}; });
            return copy_rest_of_line(window, block, watch);  // too few commas for two records
        }
        const std::string_view piece = bytes.substr(0, bytes.size() - 1);
        blank = blank && is_blank_line(piece);
        commas_before_date -= static_cast<std::size_t>(std::count(piece.begin(), piece.end(), ','));
        watch.see(piece);
        pass_on(window, block, piece.size());
        refill(window);
        if (failed(window)) return {};
    }
    while (true) {
        const std::string_view bytes = unread(window);
        const auto line = line_at_front(window);
        const std::string_view text = line ? line->text : bytes;
        if (line || holds_whole_time_stamp(marked(window, text))) {
            const auto record = rewritten<rewrite_from_date_field>(run, marked(window, text));
            count_record(run, header, record, marked(window, text), time_stamp_text_from_date_field);
            if (record && !header && !set_aside(run, record)) {
                // The old date field is passed over; the copy goes on from the comma that closed it.
                std::array<char, longest_date_field> field{};
                const std::string_view date = date_field_text(*record, field);
                if (run.settings.compare)
                    compare_date_field(run, between(text.data(), record->after_date.data()), date);
                if (run.settings.on_converted)
                    tell_converted(run, *record, time_stamp_text_from_date_field(marked(window, text)), date);
                append(block, date);
                window.begin += static_cast<std::size_t>(record->after_date.data() - text.data());
            }
            const std::string_view end = copy_rest_of_line(window, block, watch);
            if (!header) count_record_after_lone_cr(run, watch);
            return end;
        }
        refill(window);
        if (failed(window)) return {};
    }
}

// Whether the file's lines end in CR alone, which this reader does not take
// for line ends: the whole file is one line, and nothing is converted.
bool lone_carriage_returns(const input_window& window) { return window.carriage_return_seen && !window.line_feed_seen; }

// Every byte to the end of the input, as it stands: the output of a file
// that converts nothing is an exact copy of it.
void copy_unchanged(conversion& run) {
    run.copied_unchanged = true;
    while (run.out.sink.error() == 0 && more_lines(run.in)) {
        append(run.out, unread(run.in));
        run.in.begin = run.in.end;
    }
}

// Every line that follows, until the input ends or either side fails.
void convert_lines(conversion& run) {
    const bool first_lines = !run.past_header && run.line_number == 0;
    if (first_lines && more_lines(run.in)) run.summary.utf16 = starts_with_utf16_mark(unread(run.in));
    if (run.summary.utf16) {
        copy_unchanged(run);
        return;
    }
    const bool plain_run = asks_nothing_more(run);
    while (run.out.sink.error() == 0 && more_lines(run.in)) {
        // A whole line comes only from a source that has not failed; a
        // longer one is read on, and may fail, as it is converted.
        const auto line = whole_line(run.in);
        if (!line && failed(run.in)) break;
        if (line && line->end.empty() && is_end_of_file_mark(line->text)) {
            ++run.in.begin;
            run.end_of_file_mark = true;
            break;
        }
        ++run.line_number;
        const bool header = !run.past_header && run.line_number <= header_lines;
        const std::string_view end =
            line ? convert_line(run, *line, header, plain_run) : convert_long_line(run, header);
        if (!line && failed(run.in)) break;
        if (first_lines && run.line_number == 1 && end == "\r\n") run.added_line_end = "\r\n";
        // The last line's line end, unless the file has none that is read as one.
        if (end.empty() && !lone_carriage_returns(run.in)) append(run.out, run.added_line_end);
    }
}

// After the last line: a file of fewer than four lines still gives a whole
// header, and a DOS end-of-file mark stays last. A block of a larger file,
// which holds the header or follows it, only ends in the mark.
void end_lines(conversion& run) {
    if (run.copied_unchanged || lone_carriage_returns(run.in)) return;
    if (!run.past_header) {
        for (; run.line_number < header_lines && !failed(run.in); ++run.line_number)
            append(run.out, run.added_line_end);
    }
    if (run.end_of_file_mark) append(run.out, {&end_of_file_mark, 1});
}

// Room for the blocks of a conversion whose input window holds `window`
// bytes and whose output block `output` bytes.
void prepare(conversion_buffers& buffers, std::size_t window, std::size_t output) {
    make_room(buffers.input, window, 0);
    make_room_for_marks(buffers, window);
    make_room(buffers.output, output, 0);
}

// Blocks no larger than the input needs: a small file in memory gets small
// ones, an input of unknown size whole ones.
std::size_t block_size_for(const byte_source& input) {
    constexpr std::size_t smallest_block = std::size_t{1} << 16;
    const std::uint64_t size = input.size_hint();
    if (size == byte_source::unknown_size) return block_size;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(size, smallest_block, block_size));
}

}  // namespace

bool starts_with_utf16_mark(std::string_view bytes) {
    return bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff");
}

conversion_summary convert_serially(byte_source& input, byte_sink& output, const conversion_settings& settings,
                                    const conversion_state& state) {
    conversion_buffers own{};
    conversion_buffers& buffers = settings.buffers != nullptr ? *settings.buffers : own;
    const std::size_t size = block_size_for(input);
    const std::size_t window = std::clamp<std::size_t>(settings.tuning.window, 2, size);
    prepare(buffers, window, size);
    conversion run{.in = {input, buffers, window},
                   .out = {output, buffers, size},
                   .settings = settings,
                   .forms = forms_of(settings),
                   .zone = zone_of(settings),
                   .shift = shift_of(settings),
                   .summary = {},
                   .line_number = state.line_number,
                   .past_header = state.past_header,
                   .added_line_end = state.added_line_end};
    // A file that has lines behind it has line feeds.
    run.in.line_feed_seen = state.past_header || state.line_number > 0;
    convert_lines(run);
    end_lines(run);
    flush(run.out);
    run.summary.lone_carriage_returns = lone_carriage_returns(run.in);
    return run.summary;
}

block_conversion convert_block(conversion_buffers& buffers, std::size_t size, const conversion_state& state,
                               const conversion_settings& settings, byte_sink& spill) {
    // The block read beforehand is all there is.
    text_source nothing{{}};
    conversion run{.in = {.source = nothing,
                          .buffers = buffers,
                          .capacity = size,
                          .begin = 0,
                          .end = size,
                          .exhausted = true,
                          .line_feed_seen = true},
                   .out = {spill, buffers, buffers.output.size()},
                   .settings = settings,
                   .forms = forms_of(settings),
                   .zone = zone_of(settings),
                   .shift = shift_of(settings),
                   .summary = {},
                   .line_number = state.line_number,
                   .past_header = state.past_header,
                   .added_line_end = state.added_line_end};
    run.in.lone_cr_held = mark_block({buffers.input.data(), size}, buffers.commas.data(), buffers.line_feeds.data(),
                                     buffers.lone_cr_words.data());
    convert_lines(run);
    end_lines(run);
    return {run.summary, run.line_number - state.line_number, run.out.size};
}

}  // namespace tavrik
