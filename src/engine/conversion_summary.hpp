#pragma once

// What a conversion found in a file: the counts that its messages and its
// exit status are made of.

#include <cstdint>

namespace tavrik {

// What a record is told of for: left unchanged, its field 11 holding no time
// stamp or a doubtful one; or converted from a stamp whose day or time was
// carried past its range.
enum class record_note { no_stamp, doubtful_stamp, carried, shifted_out, zone_gap };

struct conversion_summary {
    std::uint64_t converted_records = 0;     // records whose date field was written
    std::uint64_t unchanged_records = 0;     // records whose field 11 holds no time stamp
    std::uint64_t first_unchanged_line = 0;  // the line number of the first of them, 0 when none
    // The first header line that holds a waypoint with a time stamp, which
    // was copied unchanged as header lines are; 0 when none does.
    std::uint64_t first_header_waypoint_line = 0;
    // The file holds a CR and no LF at all: it was read as one header line.
    bool lone_carriage_returns = false;
    // The file begins with a UTF-16 byte-order mark (FF FE or FE FF), as an
    // editor writes it when it saves "Unicode": none of it can be read.
    bool utf16 = false;
    // Of the records converted, with conversion_settings::compare, those
    // whose date field was not already, byte for byte, what was written.
    std::uint64_t changed_records = 0;
    // Records left unchanged because the text after their time stamp puts it
    // in doubt (stamp_verdict::doubtful), and the first of them.
    std::uint64_t doubtful_records = 0;
    std::uint64_t first_doubtful_line = 0;
    // Records converted whose stamp names a day or time past its range,
    // carried into the next (29-FEB-09 as 1 March), and the first of them.
    std::uint64_t carried_records = 0;
    std::uint64_t first_carried_line = 0;
    // Records left unchanged because the shift takes their moment outside
    // what the date field holds (fits_date_field), and the first of them.
    std::uint64_t shifted_out_records = 0;
    std::uint64_t first_shifted_out_line = 0;
    // Records left unchanged because their clock time is one the run's zone
    // skips (clocks put forward) or shows twice (put back), and the first.
    std::uint64_t zone_gap_records = 0;
    std::uint64_t first_zone_gap_line = 0;
    // Record lines in which a lone CR, not read as a line end, is followed by
    // what holds a record of its own (ten commas), which is not converted.
    std::uint64_t records_after_lone_cr = 0;
    std::uint64_t first_record_after_lone_cr_line = 0;

    friend bool operator==(const conversion_summary&, const conversion_summary&) = default;
};

// Whether a file converted nothing because it holds no record: no line after
// the header that is not blank.
inline bool holds_no_record(const conversion_summary& summary) {
    return summary.converted_records == 0 && summary.unchanged_records == 0 && summary.doubtful_records == 0 &&
           summary.shifted_out_records == 0 && summary.zone_gap_records == 0;
}

}  // namespace tavrik
