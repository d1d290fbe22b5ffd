#pragma once

// What a conversion found in a file: the counts that its messages and its
// exit status are made of.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrik {

// The kinds of records a conversion counts and tells of, besides those it
// converts plainly, in the order their warnings come. Each is one entry of
// record_kinds below and of the messages' table (rules/messages.cpp): every
// way of converting counts them through those, so that none is counted on
// one way and lost on another.
enum class record_finding : std::uint8_t {
    no_stamp,        // left unchanged: field 11 holds no time stamp
    doubtful_stamp,  // left unchanged: the text after the stamp puts it in doubt (stamp_verdict::doubtful)
    after_lone_cr,   // a line whose lone CR, not read as a line end, is followed by a record of its own, not converted
    carried,         // converted from a stamp whose day or time was carried past its range (29-FEB-09 as 1 March)
    zone_gap,        // left unchanged: a clock time the run's zone skips (clocks put forward) or shows twice
    shifted_out,     // left unchanged: the shift takes the moment outside what the date field holds
};

struct record_kind {
    record_finding finding;
    // Whether the record's date field was left as it stands: a record of
    // the file all the same, though not converted.
    bool left_unchanged;
    // Whether a check (--check) shows each such record, as it shows each
    // date field that would change; -v shows every kind.
    bool shown_by_check;
};

constexpr std::array<record_kind, 6> record_kinds{{
    {.finding = record_finding::no_stamp, .left_unchanged = true, .shown_by_check = false},
    {.finding = record_finding::doubtful_stamp, .left_unchanged = true, .shown_by_check = false},
    {.finding = record_finding::after_lone_cr, .left_unchanged = false, .shown_by_check = false},
    {.finding = record_finding::carried, .left_unchanged = false, .shown_by_check = true},
    {.finding = record_finding::zone_gap, .left_unchanged = true, .shown_by_check = false},
    {.finding = record_finding::shifted_out, .left_unchanged = true, .shown_by_check = false},
}};

constexpr const record_kind& kind_of(record_finding finding) { return record_kinds[static_cast<std::size_t>(finding)]; }

// The records of one kind: how many, and the line number of the first, 0
// when none.
struct record_count {
    std::uint64_t records = 0;
    std::uint64_t first_line = 0;

    friend bool operator==(const record_count&, const record_count&) = default;
};

struct conversion_summary {
    std::uint64_t converted_records = 0;  // records whose date field was written
    // Of the records converted, with conversion_settings::compare, those
    // whose date field was not already, byte for byte, what was written.
    std::uint64_t changed_records = 0;
    // Each kind of record_kinds, by its place there.
    std::array<record_count, record_kinds.size()> found{};
    // The first header line that holds a waypoint with a time stamp, which
    // was copied unchanged as header lines are; 0 when none does.
    std::uint64_t first_header_waypoint_line = 0;
    // The file holds a CR and no LF at all: it was read as one header line.
    bool lone_carriage_returns = false;
    // The file begins with a UTF-16 byte-order mark (FF FE or FE FF), as an
    // editor writes it when it saves "Unicode": none of it can be read.
    bool utf16 = false;

    friend bool operator==(const conversion_summary&, const conversion_summary&) = default;
};

inline record_count& count_of(conversion_summary& summary, record_finding finding) {
    return summary.found[static_cast<std::size_t>(finding)];
}
inline const record_count& count_of(const conversion_summary& summary, record_finding finding) {
    return summary.found[static_cast<std::size_t>(finding)];
}

// One more record of a kind, at a line.
inline void count_finding(conversion_summary& summary, record_finding finding, std::uint64_t line_number) {
    record_count& count = count_of(summary, finding);
    if (count.records++ == 0) count.first_line = line_number;
}

// A part of a file, converted apart, added to what came before it, whose
// lines number `lines_before`: its line numbers become the file's.
void add_part(conversion_summary& total, const conversion_summary& part, std::uint64_t lines_before);

// Whether a file converted nothing because it holds no record: no line after
// the header that is not blank.
bool holds_no_record(const conversion_summary& summary);

}  // namespace tavrik
