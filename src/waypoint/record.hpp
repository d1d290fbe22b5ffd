#pragma once

// A waypoint record: one line of comma-separated fields, numbered from 1.
// A comma always separates fields; there is no quoting. Field 5 is the date
// field, field 11 the time stamp as text; every other field is opaque.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "timestamp/stamp_form.hpp"
#include "timestamp/time_stamp.hpp"

namespace tavrik {

// A waypoint file begins with this many header lines, copied as they are.
inline constexpr std::uint64_t header_lines = 4;

// Blank lines between records are no waypoints, so they are not worth a warning.
inline bool is_blank_line(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// DOS programs end a text file with a Ctrl-Z: alone on a last line without a
// line end, it is no record, and nothing is added after it.
inline constexpr char end_of_file_mark = '\x1a';
inline bool is_end_of_file_mark(std::string_view last_line) {
    return last_line.size() == 1 && last_line[0] == end_of_file_mark;
}

inline constexpr std::size_t date_field = 5;
inline constexpr std::size_t time_stamp_field = 11;

// A text with the marks of its commas (see marks.hpp): text[i] is a comma
// exactly when bit first_mark + i of comma_marks is set. The fields of a
// record are found from the marks, a word of 64 bytes at a time. The marks
// go on one word past the word of the text's end (mark_room_for); what they
// say of the bytes after the text does not matter.
struct marked_text {
    std::string_view text;
    const std::uint64_t* comma_marks;
    std::size_t first_mark;
};

// Where `text` goes on after its `count`-th comma; npos when it holds fewer.
std::size_t after_commas(const marked_text& text, std::size_t count);

// A record with its date field replaced. The new record is before_date, the
// date field that write_date_field makes of the day serial, and after_date;
// the two views point into the line that was rewritten.
struct rewritten_record {
    std::string_view before_date;  // fields 1 to 4 and the comma after each
    std::int32_t day_number;       // the day serial of the time stamp
    std::int32_t second_of_day;
    std::string_view after_date;                    // from the comma that closed the old date field to the end
    bool carried = false;                           // field 11 names a day or time past its range, carried (day_serial)
    std::int32_t stated_offset = no_stated_offset;  // the stamp's own offset from UTC, if it states one
};

// A record rewritten; or none, its field 11 holding no time stamp; or
// doubtful, its time stamp put in doubt by the text after it.
using record_rewriting = stamp_reading_of<rewritten_record>;

// Writes the rewritten record to `out`, which has room for its two views and
// longest_date_field more characters; returns the end of what it wrote.
char* write_record(char* out, const rewritten_record& record);

// The record rewritten, where its field 11 names one moment. The stamp is
// read in the built-in forms, or in the forms given.
record_rewriting rewrite_record(const marked_text& line, const stamp_forms* forms = nullptr);

// The same for the part of a record from its date field on, for a line that
// is too long to hold whole: its fields 1 to 4 have gone out already, so
// before_date is empty. The time stamp stands in field 7 of this text.
record_rewriting rewrite_from_date_field(const marked_text& text, const stamp_forms* forms = nullptr);

// The whole of field 11, up to the comma that closes it or the end of the
// line, which is read for a time stamp; empty when the record has no field 11.
std::string_view time_stamp_text(const marked_text& line);
// The same for the part of a record from its date field on.
std::string_view time_stamp_text_from_date_field(const marked_text& text);

// Whether `text`, the part of a record from its date field on, cut off at an
// arbitrary byte, already holds all of the time-stamp text: no byte after the
// cut could change what rewrite_from_date_field makes of it.
bool holds_whole_time_stamp(const marked_text& text);

}  // namespace tavrik
