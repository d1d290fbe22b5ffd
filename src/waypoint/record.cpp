#include "waypoint/record.hpp"

#include <algorithm>

#include "timestamp/time_stamp.hpp"

namespace tavrik {
namespace {

constexpr std::size_t date_field = 5;
constexpr std::size_t time_stamp_field = 11;
constexpr std::size_t longest_time_stamp = 30;

// Where field `number` begins, or npos when the line has too few commas.
std::size_t field_start(std::string_view line, std::size_t number) {
    std::size_t at = 0;
    for (std::size_t comma = 1; comma < number; ++comma) {
        at = line.find(',', at);
        if (at == std::string_view::npos) return at;
        ++at;
    }
    return at;
}

}  // namespace

std::optional<std::string_view> time_stamp_text(std::string_view line) {
    const std::size_t start = field_start(line, time_stamp_field);
    if (start == std::string_view::npos) return std::nullopt;
    const std::string_view field = line.substr(start);
    return field.substr(0, std::min(field.find(','), longest_time_stamp));
}

bool convert_record(std::string_view line, std::ostream& output) {
    const auto text = time_stamp_text(line);
    const auto time = text ? decode_time_stamp(*text) : std::nullopt;
    if (!time) {
        write_text(output, line);
        return false;
    }
    // Ten commas are there, so field 5 is closed by a comma of its own.
    const std::size_t date_start = field_start(line, date_field);
    const std::size_t date_end = line.find(',', date_start);
    const day_serial_value serial = day_serial(*time);
    write_text(output, line.substr(0, date_start));
    write_text(output, format_date_field(serial.day_number, serial.fraction));
    write_text(output, line.substr(date_end));
    return true;
}

}  // namespace tavrik
