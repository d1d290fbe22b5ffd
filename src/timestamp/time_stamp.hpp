#pragma once

// The time stamp in field 11 of a waypoint, such as "05-MAY-09 1:20:30PM",
// and the day serial that field 5 carries for it (days since 30 December
// 1899, the time of day as the fraction).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "timestamp/calendar.hpp"

namespace tavrik {

// The date and clock time that a time stamp at the start of `text` states, as
// written: day, minutes and seconds may lie outside their ranges (second 60,
// day 0, hour 24) until day_serial carries them. Three forms are read, letters
// in any case, after any spaces or tabs:
//   day month year clock     05-MAY-09 1:20:30PM, 5/may/2009 13:20, 12 MAR 2009 10:00:00
//   month day year clock     MAY 5 2009 1:20:30PM, May 05 09 13:20:30
//   ISO 8601                 2009-05-05T13:20:30Z, 2009-05-05 13:20:30.250+02:00
// The stamp ends the text, however long the text, or is followed by a
// space, tab or CR and then any text, which is read to its end: where it
// names a part of the moment that the stamp did not read, or disagrees with
// what it did, the stamp is doubtful (stamp_readers::puts_in_doubt). None
// when the text holds no stamp: a doubtful text is refused, never guessed at.
stamp_reading decode_time_stamp(std::string_view text);

// decode_time_stamp is the short way below, as a guarded early return, and
// else the general reading; the tests hold the two to the same answers.
//
// The short way: the receiver's own two shapes read from fixed places,
// "05-MAY-09 1:20:30PM" and "05-MAY-09 11:20:30AM", letters in any case,
// as the whole text. None for any other text (a stamp followed by a remark
// included, which the general reading holds to its remark), for any text
// of these shapes that is no stamp, and for one whose clock lies past its
// range (1:60:00PM, 21:00:00PM), which the general reading carries.
stamp_reading decode_usual_shape(std::string_view text);
// The general reading of the three forms.
stamp_reading decode_time_stamp_generally(std::string_view text);

// The calendar date and clock time of the stamp itself, normalised by plain
// calendar arithmetic: no time zone and no daylight saving take part. A day
// or time past its range is carried, and the serial says so (carried).
day_serial_value day_serial(const stamp_time& time);

// The date and clock time a day serial stands for, in the Gregorian
// calendar: the way back from day_serial.
stamp_time moment_of(const day_serial_value& serial);

using serial_reading = stamp_reading_of<day_serial_value>;

// day_serial of a reading's stamp; none or doubtful as the reading is.
serial_reading serial_of(const stamp_reading& time);

// serial_of the general reading (decode_time_stamp_generally). The day
// serial of any stamp is stamp_serial (usual_stamp.hpp), which asks this
// for what its short way does not read.
serial_reading general_stamp_serial(std::string_view text);

// Room enough for any date field.
inline constexpr std::size_t longest_date_field = 32;

// Writes the date field, like std::to_chars, to `out`, which has room for
// longest_date_field characters, and returns the end of what it wrote: the
// day number, ".", and seven decimals of the fraction, rounded to the
// nearest; 13 characters, a day number of fewer than five digits
// right-aligned with spaces.
char* write_date_field(char* out, std::int32_t day_number, std::int32_t second_of_day);

}  // namespace tavrik
