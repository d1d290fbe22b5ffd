#pragma once

// Forms of time stamp that the user names (--format), for stamps the
// built-in forms refuse because they are ambiguous without being told, such
// as "05/05/2009 13:20": "%d/%m/%Y %H:%M".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timestamp/time_stamp.hpp"

namespace tavrik {

// One part of a form: a directive or a character to match.
struct form_step {
    enum class part {
        day,           // %d: 1 or 2 digits
        month_number,  // %m: 1 or 2 digits, 1 to 12
        month_name,    // %b: JAN to DEC in any case
        short_year,    // %y: 2 digits, 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068
        long_year,     // %Y: 4 digits, 1900 to 2099
        hour,          // %H: 1 or 2 digits
        twelve_hour,   // %I: 1 or 2 digits, read with %p
        minute,        // %M: 2 digits
        second,        // %S: 2 digits, a fraction after them dropped
        half_day,      // %p: AM, PM, A.M. or P.M. in any case
        zone,          // %z: Z, +02:00, +0200 or +02, read and not applied
        blanks,        // a space: one or more spaces or tabs
        character,     // any other character, %% a %: itself
    };
    part what;
    char character = '\0';
};

struct stamp_form {
    std::vector<form_step> steps;
    bool names_clock = false;    // it names an hour
    bool names_seconds = false;  // and seconds
};
using stamp_forms = std::vector<stamp_form>;

// The form that `text` describes, or, in `error`, why it is none ("unknown
// %Q", "it names the day twice", "%I needs %p").
struct form_reading {
    stamp_form form;
    std::string error;  // empty when the text is a form
};
form_reading read_stamp_form(std::string_view text);

// Forms given one a line (the page's box of forms), each line read as
// read_stamp_form reads a --format, a CR before its LF and blank lines
// passed over; the first line that is no form stops it, kept with its error.
struct forms_reading {
    stamp_forms forms;
    std::string_view wrong_line;  // the line that is no form
    std::string error;            // empty when every line is a form
};
forms_reading read_stamp_forms(std::string_view lines);

// The date and clock time that a stamp of the first of `forms` that fits
// states, as decode_time_stamp(text) gives them for the built-in forms: the
// same characters examined, the same ends, values out of range left for
// day_serial to carry. A form without a clock reads a date alone, as
// 00:00:00: a field that goes on, after the date and blanks, with a time of
// day (a digit) holds a clock the form would drop, and is refused; other
// text after the stamp is held to it as for the built-in forms, so that a
// time of day or a half-day word further on makes it doubtful. A form that
// reads a moment wins over one that finds a doubtful stamp.
stamp_reading decode_time_stamp(std::string_view text, const stamp_forms& forms);

}  // namespace tavrik
