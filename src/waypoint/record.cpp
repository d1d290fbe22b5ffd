#include "waypoint/record.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "bits/marks.hpp"
#include "bits/word_bits.hpp"
#include "timestamp/time_stamp.hpp"
#include "timestamp/usual_stamp.hpp"

namespace tavrik {
namespace {

// Where the commas numbered `numbers` (from 1, ascending) stand in the text,
// found in one forward walk over its marks, comma by comma (taking the
// lowest mark off its word each time). Returns how many of them the text
// holds. The marks of the bytes that follow the text in its block are
// walked as any other, and a comma found among them refused: that costs a
// test at each comma wanted instead of a mask at each word.
template <std::size_t count>
std::size_t find_commas(const marked_text& in, const std::array<std::size_t, count>& numbers,
                        std::array<std::size_t, count>& places) {
    if (in.text.empty()) return 0;
    const std::size_t end_word = mark_words_for(in.first_mark + in.text.size());
    std::size_t word = in.first_mark / bytes_per_mark_word;
    std::uint64_t bits = in.comma_marks[word] & (~std::uint64_t{0} << (in.first_mark % bytes_per_mark_word));
    // The place in the text of the word's first byte, modulo 2^64.
    std::size_t word_start = word * bytes_per_mark_word - in.first_mark;
    std::size_t wanted = 0;
    std::size_t seen = 0;
    while (true) {
        for (; bits != 0; bits &= bits - 1) {
            if (++seen < numbers[wanted]) continue;
            const std::size_t place = word_start + static_cast<std::size_t>(std::countr_zero(bits));
            if (place >= in.text.size()) return wanted;
            places[wanted] = place;
            if (++wanted == count) return count;
        }
        if (++word == end_word) return wanted;
        bits = in.comma_marks[word];
        word_start += bytes_per_mark_word;
    }
}

// The places in a record, or in its part from the date field on, that its
// rewriting needs.
struct record_places {
    std::size_t date_start;   // the first character of the date field
    std::size_t date_end;     // the comma that closes it
    std::size_t stamp_start;  // the first character of the time-stamp field
    std::size_t stamp_end;    // the comma that closes it, or the end of the text
};

// A read of eight bytes of marks from the byte that holds a place's mark
// gives the marks of at least this many bytes from that place on.
constexpr std::size_t marks_at_once = bytes_per_mark_word - 7;

// The comma marks of the text from place `from` on, bit i for text[from + i],
// for marks_at_once bytes or more; the marks past the text's end are
// cleared. The words of marks are little-endian (word_bits.hpp), so their
// bytes hold the marks in order: eight of them read from any byte, with no
// word boundary to join.
std::uint64_t marks_from(const marked_text& in, std::size_t from) {
    const std::size_t bit = in.first_mark + from;
    std::uint64_t marks = 0;
    std::memcpy(&marks, reinterpret_cast<const unsigned char*>(in.comma_marks) + bit / 8, sizeof marks);
    marks >>= bit % 8;
    const std::size_t left = in.text.size() - from;
    return left >= bytes_per_mark_word ? marks : marks & ((std::uint64_t{1} << left) - 1);
}

// The marks without their lowest `count`: a cleared mark stays cleared, so
// no test is needed until the end.
template <std::size_t count>
constexpr std::uint64_t without_lowest(std::uint64_t marks) {
    for (std::size_t cleared = 0; cleared < count; ++cleared) marks &= marks - 1;
    return marks;
}

// The places in a usual record, or nothing: its fields 1 to 4 lie within
// the first marks_at_once bytes of the line, and fields 6 to 11 within as
// many after the comma that closes the date field. Two reads of marks then
// find them, with a test for each comma wanted but none for each comma
// passed over; find_commas finds them in any record.
std::optional<record_places> usual_record_places(const marked_text& line) {
    std::uint64_t head = without_lowest<date_field - 2>(marks_from(line, 0));
    if ((head & (head - 1)) == 0) return std::nullopt;  // the commas before and after the date field
    const auto date_start = static_cast<std::size_t>(std::countr_zero(head)) + 1;
    head &= head - 1;
    const auto date_end = static_cast<std::size_t>(std::countr_zero(head));
    const std::size_t after_date = date_end + 1;
    std::uint64_t tail = without_lowest<time_stamp_field - date_field - 2>(marks_from(line, after_date));
    if (tail == 0) return std::nullopt;  // the comma before the stamp
    const std::size_t stamp_start = after_date + static_cast<std::size_t>(std::countr_zero(tail)) + 1;
    tail &= tail - 1;
    if (tail != 0)
        return record_places{date_start, date_end, stamp_start,
                             after_date + static_cast<std::size_t>(std::countr_zero(tail))};
    // No comma closes the stamp: it ends the line if the marks reached the end.
    if (line.text.size() - after_date > marks_at_once) return std::nullopt;
    return record_places{date_start, date_end, stamp_start, line.text.size()};
}

// Written into the line loop, where its result stays in registers; left to
// itself, GCC keeps it out of line, 10 instructions a record dearer.
[[gnu::always_inline]] inline record_rewriting rewrite_at(std::string_view text, const record_places& places,
                                                          const stamp_forms* forms) {
    const std::string_view stamp{text.data() + places.stamp_start, places.stamp_end - places.stamp_start};
    const serial_reading serial = forms == nullptr ? stamp_serial(stamp) : serial_of(decode_time_stamp(stamp, *forms));
    if (!serial) return record_rewriting::without_value(serial);
    return rewritten_record{{text.data(), places.date_start},
                            serial->day_number,
                            serial->second_of_day,
                            {text.data() + places.date_end, text.size() - places.date_end},
                            serial->carried,
                            serial->stated_offset};
}

// From the date field on, the date field is field 1 and the stamp field 7.
constexpr std::size_t stamp_field_from_date_field = time_stamp_field - date_field + 1;
constexpr std::array<std::size_t, 3> commas_from_date_field{1, stamp_field_from_date_field - 1,
                                                            stamp_field_from_date_field};

// The whole field after comma number `commas`.
std::string_view stamp_text_after(const marked_text& in, std::size_t commas) {
    std::array<std::size_t, 2> places{};
    const std::size_t found = find_commas(in, std::array{commas, commas + 1}, places);
    if (found == 0) return {};
    const std::size_t end = found == 2 ? places[1] : in.text.size();
    return in.text.substr(places[0] + 1, end - places[0] - 1);
}

// The bytes of a record, fields 1 to 4 or the rest of the line, are mostly
// 16 to 64 bytes long: copied as four pieces of sixteen without a call or a
// loop, two from each end, overlapping where the text is shorter than 64,
// the way memcpy routines copy short texts; how many pieces a text needs
// would be a branch that the records' lengths could not foretell.
char* put_bytes(char* out, std::string_view bytes) {
    constexpr std::size_t step = 16;
    const std::size_t size = bytes.size();
    const char* const from = bytes.data();
    if (size >= step && size <= 4 * step) {
        const std::size_t second = std::min(step, size - step);
        const std::size_t third = size >= 2 * step ? size - 2 * step : 0;
        std::memcpy(out, from, step);
        std::memcpy(out + second, from + second, step);
        std::memcpy(out + third, from + third, step);
        std::memcpy(out + size - step, from + size - step, step);
    } else {
        std::memcpy(out, from, size);
    }
    return out + size;
}

}  // namespace

char* write_record(char* out, const rewritten_record& record) {
    out = put_bytes(out, record.before_date);
    out = write_date_field(out, record.day_number, record.second_of_day);
    return put_bytes(out, record.after_date);
}

std::size_t after_commas(const marked_text& text, std::size_t count) {
    if (count == 0) return 0;
    std::array<std::size_t, 1> place{};
    return find_commas(text, std::array{count}, place) == 1 ? place[0] + 1 : std::string_view::npos;
}

record_rewriting rewrite_record(const marked_text& line, const stamp_forms* forms) {
    auto places = usual_record_places(line);
    if (!places) {
        std::array<std::size_t, 4> commas{};
        const std::size_t found =
            find_commas(line, std::array{date_field - 1, date_field, time_stamp_field - 1, time_stamp_field}, commas);
        if (found < 3) return std::nullopt;
        places = {commas[0] + 1, commas[1], commas[2] + 1, found == 4 ? commas[3] : line.text.size()};
    }
    return rewrite_at(line.text, *places, forms);
}

record_rewriting rewrite_from_date_field(const marked_text& text, const stamp_forms* forms) {
    std::array<std::size_t, 3> commas{};
    const std::size_t found = find_commas(text, commas_from_date_field, commas);
    if (found < 2) return std::nullopt;
    return rewrite_at(text.text, {0, commas[0], commas[1] + 1, found == 3 ? commas[2] : text.text.size()}, forms);
}

std::string_view time_stamp_text(const marked_text& line) { return stamp_text_after(line, time_stamp_field - 1); }

std::string_view time_stamp_text_from_date_field(const marked_text& text) {
    return stamp_text_after(text, stamp_field_from_date_field - 1);
}

bool holds_whole_time_stamp(const marked_text& text) {
    std::array<std::size_t, 3> commas{};
    // Whole once a comma closes it before the cut: until then a stamp may
    // still go on, or be followed by what makes it none.
    return find_commas(text, commas_from_date_field, commas) == 3;
}

}  // namespace tavrik
