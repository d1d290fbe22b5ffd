#pragma once

// A waypoint record: one line of comma-separated fields, numbered from 1.
// A comma always separates fields; there is no quoting. Field 5 is the date
// field, field 11 the time stamp as text; every other field is opaque.

#include <optional>
#include <ostream>
#include <string_view>

namespace tavrik {

// The first characters of field 11, never more than 30, up to the next comma
// or the end of the line; nothing when the record has fewer than ten commas.
std::optional<std::string_view> time_stamp_text(std::string_view line);

// Writes the record (without its line end) with field 5 replaced by the day
// serial of the time stamp in field 11, every other byte as it stands. A record
// whose field 11 holds no time stamp is written exactly as it stands. Returns
// whether the date field was rewritten.
bool convert_record(std::string_view line, std::ostream& output);

inline void write_text(std::ostream& output, std::string_view text) {
    output.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace tavrik
