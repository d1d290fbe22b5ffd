/*
 * Joins the summaries of a file's parts into one and tells whether a file held any record, leaning
 * on record_kinds being in enumerator order.
 */
#include "engine/conversion_summary.hpp"

#include <algorithm>

namespace tavrik {

namespace {
// kind_of indexes the table by enumerator value, so an entry out of place would lend its flags to
// another kind.
constexpr bool each_finding_at_its_place() {
    std::size_t at = 0;
    for (const record_kind& kind : record_kinds) {
        // cppcheck-suppress useStlAlgorithm
        if (static_cast<std::size_t>(kind.finding) != at++) return false;
    }
    return true;
}
}  // namespace
static_assert(each_finding_at_its_place(), "record_kinds lists each finding at its own place");

void add_part(conversion_summary& total, const conversion_summary& part, std::uint64_t lines_before) {
    const auto absolute = [lines_before](std::uint64_t line) { return line == 0 ? 0 : line + lines_before; };
    for (std::size_t at = 0; at < total.found.size(); ++at) {
        record_count& count = total.found[at];
        // Tested before the sum below, and right only if parts are added in file order.
        if (count.records == 0) count.first_line = absolute(part.found[at].first_line);
        count.records += part.found[at].records;
    }
    if (total.first_header_waypoint_line == 0)
        total.first_header_waypoint_line = absolute(part.first_header_waypoint_line);
    total.converted_records += part.converted_records;
    total.changed_records += part.changed_records;
    total.lone_carriage_returns = total.lone_carriage_returns || part.lone_carriage_returns;
    total.utf16 = total.utf16 || part.utf16;
}

bool holds_no_record(const conversion_summary& summary) {
    return summary.converted_records == 0 &&
           std::none_of(record_kinds.begin(), record_kinds.end(), [&](const record_kind& kind) {
               // Carried records need no look here: they are already among the converted ones.
               return kind.left_unchanged && count_of(summary, kind.finding).records > 0;
           });
}

}  // namespace tavrik
