#include "timestamp/zones.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>

#include "bits/ascii.hpp"
#include "timestamp/calendar.hpp"
#include "timestamp/zone_rule.hpp"
#include "timestamp/zone_table.hpp"

namespace tavrik {
namespace {

const zone_table::zone_entry& entry_of(std::size_t index) { return zone_table::zones[index]; }

// The LEB128 number at `at`, which is moved past it: seven bits a byte, the
// low ones first, the high bit set on all but the last.
std::int64_t next_base_128(const std::uint8_t*& at) {
    std::uint64_t number = 0;
    for (unsigned shift = 0;; shift += 7) {
        const std::uint8_t byte = *at++;
        number |= std::uint64_t{byte & 0x7FU} << shift;
        if ((byte & 0x80U) == 0) return static_cast<std::int64_t>(number);
    }
}

const char* text_at(std::uint32_t place) { return zone_table::names + place; }

// The other names a zone goes by: tz's older ones, and Windows'.
std::span<const zone_table::link_entry> links() { return {zone_table::links, zone_table::link_count}; }
std::span<const zone_table::link_entry> windows_names() {
    return {zone_table::windows_names, zone_table::windows_name_count};
}
std::string_view name_of(const zone_table::link_entry& other) { return text_at(other.name); }

char folded(char c) { return ascii_lower(c); }

constexpr std::int64_t start_of_1900 = -2208988800;
constexpr std::int64_t start_of_2101 = 4133980800;

// The stretches of clock time a zone is read in at once: 2^20 seconds from
// 1900 on, so that a clock time's stretch is a shift of it.
constexpr unsigned clock_stretch_bits = 20;
constexpr std::int64_t first_clock_time = start_of_1900;
constexpr std::int64_t clock_stretch_count = ((start_of_2101 - first_clock_time) >> clock_stretch_bits) + 1;

// Each change of a zone's offset from `from` to `to`, after the offset it
// has at `from` (the first pair): the stretches offset_at gives, walked one
// after the next.
std::vector<std::pair<std::int64_t, std::int32_t>> changes_between(const time_zone& zone, std::int64_t from,
                                                                   std::int64_t to) {
    zone_period period;
    std::int64_t moment = from;
    std::int32_t offset = zone.offset_at(moment, period);
    std::vector<std::pair<std::int64_t, std::int32_t>> changes{{moment, offset}};
    while (period.to < to && period.to > moment) {
        moment = period.to;
        const std::int32_t next = zone.offset_at(moment, period);
        if (next != offset) changes.emplace_back(moment, next);
        offset = next;
    }
    return changes;
}

// Each stretch of clock time with the zone's offsets there. A clock time
// of the stretch, read at any offset of less than a day, names a moment
// within a day of it, so the changes within a day either side are all that
// can matter: none, one, or more (the careful way then).
std::vector<time_zone::clock_stretch> clock_stretches_of(const time_zone& zone) {
    constexpr std::int64_t width = std::int64_t{1} << clock_stretch_bits;
    const auto changes = changes_between(zone, first_clock_time - seconds_per_day,
                                         first_clock_time + clock_stretch_count * width + seconds_per_day);
    const auto less_than_a_day = [](std::int32_t offset) {
        return offset > -seconds_per_day && offset < seconds_per_day;
    };
    std::vector<time_zone::clock_stretch> stretches(static_cast<std::size_t>(clock_stretch_count));
    std::size_t last = 0;  // the last change at or before the stretch's first moment that can matter
    for (std::size_t place = 0; place < stretches.size(); ++place) {
        const std::int64_t from = first_clock_time + static_cast<std::int64_t>(place) * width - seconds_per_day;
        const std::int64_t to = from + width + std::int64_t{2} * seconds_per_day;
        while (last + 1 < changes.size() && changes[last + 1].first <= from) ++last;
        std::size_t within = last + 1;
        while (within < changes.size() && changes[within].first < to) ++within;
        const std::int32_t before = changes[last].second;
        time_zone::clock_stretch& stretch = stretches[place];
        if (within == last + 1 && less_than_a_day(before)) {
            stretch = {INT64_MAX, before, before};
        } else if (within == last + 2 && less_than_a_day(before) && less_than_a_day(changes[last + 1].second)) {
            stretch = {changes[last + 1].first, before, changes[last + 1].second};
        } else {
            stretch = {0, time_zone::mixed, 0};
        }
    }
    return stretches;
}

}  // namespace

time_zone::time_zone(std::size_t index) : name_{text_at(entry_of(index).name)} {
    const zone_table::zone_entry& entry = entry_of(index);
    const auto type_offset = [&entry](std::size_t type) { return zone_table::type_offsets[entry.first_type + type]; };
    times_.reserve(entry.transition_count);
    offsets_.reserve(entry.transition_count + 1U);
    // Before the first change the zone's first type holds (RFC 8536, 3.2).
    offsets_.push_back(type_offset(0));
    std::int64_t time = entry.first_transition;
    const std::uint8_t* step = zone_table::transition_steps + entry.first_step;
    const std::uint8_t* listed = zone_table::transition_types + entry.first_listed_type;
    // The types of the last two changes: a repeated one is the older.
    std::uint8_t two_before = 0;
    std::uint8_t one_before = 0;
    for (std::uint32_t change = 0; change < entry.transition_count; ++change) {
        if (change > 0) {
            constexpr std::int64_t half_hour = 1800;
            const std::int64_t half_hours = next_base_128(step);
            time += half_hours != 0 ? half_hours * half_hour : next_base_128(step);
        }
        const std::size_t bit = std::size_t{entry.first_repeat} + change;
        const bool repeated = (zone_table::transition_repeats[bit / 8] >> (bit % 8) & 1U) != 0;
        const std::uint8_t type = repeated ? two_before : *listed++;
        two_before = one_before;
        one_before = type;
        times_.push_back(time);
        offsets_.push_back(type_offset(type));
    }
    if (*text_at(entry.rule) != '\0') rule_ = read_rule(text_at(entry.rule));
}

time_zone::time_zone(std::string name, std::vector<std::int64_t> times, std::vector<std::int32_t> offsets,
                     std::optional<zone_rule> rule)
    : name_{std::move(name)}, times_{std::move(times)}, offsets_{std::move(offsets)}, rule_{rule} {}

const std::vector<time_zone::clock_stretch>& time_zone::clock_stretches() const {
    clock_table& table = *clock_table_;
    if (!table.ready.load(std::memory_order_acquire)) work_out_clock_stretches();
    return table.stretches;
}

// Once, for the first clock time any thread reads: out of the way of the
// registers of the reading that follows every time after.
[[gnu::noinline]] void time_zone::work_out_clock_stretches() const {
    clock_table& table = *clock_table_;
    std::call_once(table.once, [this, &table] {
        table.stretches = clock_stretches_of(*this);
        table.ready.store(true, std::memory_order_release);
    });
}

std::optional<zone_reading> time_zone::reading_at_once(std::int64_t local) const {
    const std::vector<clock_stretch>& stretches = clock_stretches();
    const auto place = static_cast<std::uint64_t>(local - first_clock_time) >> clock_stretch_bits;
    if (place >= stretches.size()) return std::nullopt;
    // Told to be in range before it is an index, which on a 32-bit target could wrap.
    const clock_stretch& stretch = stretches[static_cast<std::size_t>(place)];
    if (stretch.before == mixed) return std::nullopt;
    // Read at the offset before the change, the clock time must name a
    // moment before it, and at the one after, a moment after: one of the
    // two holds, or both (the clock was put back over it), or neither (put
    // forward past it). Told apart without a branch on which one holds,
    // which clock times in no order could not foretell.
    const std::int64_t at_before = local - stretch.before;
    const std::int64_t at_after = local - stretch.after;
    const bool before_holds = at_before < stretch.change;
    const bool after_holds = at_after >= stretch.change;
    if (before_holds == after_holds)
        return zone_reading{before_holds ? zone_reading::kind::doubled : zone_reading::kind::skipped, 0};
    return zone_reading{zone_reading::kind::one, before_holds ? at_before : at_after};
}

std::int32_t time_zone::offset_at(std::int64_t utc, zone_period& period) const {
    if (utc >= period.from && utc < period.to) return period.offset;
    constexpr std::int64_t always = INT64_MAX;
    if (times_.empty() || utc >= times_.back()) {
        if (rule_) {
            offset_of_rule(*rule_, utc, period);
            if (!times_.empty()) period.from = std::max(period.from, times_.back());
            return period.offset;
        }
        period = {times_.empty() ? -always : times_.back(), always, offsets_.back()};
        return period.offset;
    }
    const auto after = std::upper_bound(times_.begin(), times_.end(), utc);
    const auto change = static_cast<std::size_t>(after - times_.begin());
    period = {change == 0 ? -always : times_[change - 1], *after, offsets_[change]};
    return period.offset;
}

std::optional<time_zone> zone_of_rule(std::string_view rule) {
    const auto read = read_rule(rule);
    if (!read) return std::nullopt;
    const auto standard = static_cast<std::int32_t>(read->standard);
    return time_zone{std::string{rule}, {}, {standard}, read};
}

namespace {

// RFC 8536's numbers: big-endian, of four or eight bytes.
std::int64_t big_endian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t number = 0;
    for (std::size_t byte = 0; byte < size; ++byte)
        number = number << 8U | static_cast<unsigned char>(bytes[at + byte]);
    if (size == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    return static_cast<std::int64_t>(number);
}

struct tzif_counts {
    std::size_t isut, isstd, leap, times, types, chars;
    std::size_t body(std::size_t time_size) const {
        return times * (time_size + 1) + types * 6 + chars + leap * (time_size + 4) + isstd + isut;
    }
};

std::optional<tzif_counts> counts_at(std::string_view bytes, std::size_t at) {
    constexpr std::size_t header = 44;
    if (bytes.size() < at + header || bytes.substr(at, 4) != "TZif") return std::nullopt;
    std::array<std::size_t, 6> counts{};
    for (std::size_t count = 0; count < counts.size(); ++count) {
        const std::int64_t value = big_endian(bytes, at + 20 + 4 * count, 4);
        if (value < 0) return std::nullopt;
        counts[count] = static_cast<std::size_t>(value);
    }
    return tzif_counts{counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]};
}

}  // namespace

std::optional<time_zone> zone_of_tzif(std::string_view bytes, std::string name) {
    constexpr std::size_t header = 44;
    const auto first = counts_at(bytes, 0);
    if (!first || bytes.size() < 5 || bytes[4] < '2') return std::nullopt;
    const std::size_t second_at = header + first->body(4);
    const auto counts = counts_at(bytes, second_at);
    if (!counts || counts->types == 0) return std::nullopt;
    const std::size_t data = second_at + header;
    if (bytes.size() < data + counts->body(8)) return std::nullopt;
    const std::size_t indexes = data + counts->times * 8;
    const std::size_t types = indexes + counts->times;
    const auto type_offset = [&](std::size_t type) -> std::optional<std::int32_t> {
        if (type >= counts->types) return std::nullopt;
        return static_cast<std::int32_t>(big_endian(bytes, types + type * 6, 4));
    };
    std::vector<std::int64_t> times;
    std::vector<std::int32_t> offsets{*type_offset(0)};
    for (std::size_t change = 0; change < counts->times; ++change) {
        const std::int64_t time = big_endian(bytes, data + change * 8, 8);
        const auto offset = type_offset(static_cast<unsigned char>(bytes[indexes + change]));
        if (!offset || (!times.empty() && time <= times.back())) return std::nullopt;
        times.push_back(time);
        offsets.push_back(*offset);
    }
    // The footer: a line of its own after the data, "\nRULE\n"; empty where the last offset stays.
    std::string_view footer = bytes.substr(data + counts->body(8));
    if (!footer.starts_with('\n')) return std::nullopt;
    footer.remove_prefix(1);
    const std::size_t end = footer.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    footer = footer.substr(0, end);
    std::optional<zone_rule> rule;
    if (!footer.empty()) {
        rule = read_rule(footer);
        if (!rule) return std::nullopt;
    }
    return time_zone{std::move(name), std::move(times), std::move(offsets), rule};
}

std::vector<std::pair<std::int64_t, std::int32_t>> zone_changes(const time_zone& zone) {
    return changes_between(zone, start_of_1900, start_of_2101);
}

bool same_offsets(const time_zone& one, const time_zone& other) { return zone_changes(one) == zone_changes(other); }

bool same_zone_name(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char one, char other) { return folded(one) == folded(other); });
}

std::optional<time_zone> find_zone(std::string_view name) {
    for (std::size_t index = 0; index < zone_table::zone_count; ++index) {
        if (same_zone_name(text_at(zone_table::zones[index].name), name)) return time_zone{index};
    }
    for (const std::span<const zone_table::link_entry> others : {links(), windows_names()}) {
        const auto found = std::find_if(others.begin(), others.end(), [name](const zone_table::link_entry& other) {
            return same_zone_name(name_of(other), name);
        });
        if (found != others.end()) return time_zone{found->zone};
    }
    return std::nullopt;
}

bool turns_daylight_saving_off(std::string_view name) {
    constexpr std::string_view ending = "_dstoff";
    return name.size() >= ending.size() && same_zone_name(name.substr(name.size() - ending.size()), ending);
}

std::vector<std::string_view> zone_names() {
    std::vector<std::string_view> names;
    for (std::size_t index = 0; index < zone_table::zone_count; ++index)
        names.emplace_back(text_at(zone_table::zones[index].name));
    std::transform(links().begin(), links().end(), std::back_inserter(names), name_of);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// The letters to add, remove or change to make one name the other (Levenshtein's distance).
std::size_t edits_between(std::string_view left, std::string_view right) {
    std::vector<std::size_t> row(right.size() + 1);
    for (std::size_t at = 0; at < row.size(); ++at) row[at] = at;
    for (std::size_t one = 1; one <= left.size(); ++one) {
        std::size_t diagonal = row[0];
        row[0] = one;
        for (std::size_t other = 1; other <= right.size(); ++other) {
            const std::size_t above = row[other];
            const std::size_t change = folded(left[one - 1]) == folded(right[other - 1]) ? 0 : 1;
            row[other] = std::min({row[other] + 1, row[other - 1] + 1, diagonal + change});
            diagonal = above;
        }
    }
    return row[right.size()];
}

// The part of a tz name after its last slash: "Paris" of Europe/Paris, the
// place a user types first; blanks there as tz's underscores.
bool names_the_place(std::string_view name, std::string_view place) {
    const std::size_t slash = name.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return std::equal(last.begin(), last.end(), place.begin(), place.end(),
                      [](char one, char other) { return folded(one) == folded(other == ' ' ? '_' : other); });
}

}  // namespace

std::vector<std::string_view> closest_zone_names(std::string_view name, std::size_t count) {
    std::vector<std::string_view> known = zone_names();
    std::transform(windows_names().begin(), windows_names().end(), std::back_inserter(known), name_of);
    // The zones of the place named come first, then the names fewest edits away.
    std::vector<std::pair<std::size_t, std::string_view>> ranked(known.size());
    std::transform(known.begin(), known.end(), ranked.begin(), [name](std::string_view each) {
        return std::pair{names_the_place(each, name) ? 0 : 1 + edits_between(name, each), each};
    });
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<std::string_view> closest;
    for (std::size_t at = 0; at < ranked.size() && closest.size() < count; ++at) closest.push_back(ranked[at].second);
    return closest;
}

bool is_zone_abbreviation(std::string_view word) {
    const std::span<const std::uint16_t> places{zone_table::abbreviations, zone_table::abbreviation_count};
    const auto found =
        std::lower_bound(places.begin(), places.end(), word,
                         [](std::uint16_t place, std::string_view wanted) { return text_at(place) < wanted; });
    return found != places.end() && text_at(*found) == word;
}

std::string_view zone_release() { return zone_table::release; }

std::string_view windows_zone_release() { return zone_table::windows_release; }

namespace {

// The offsets a day either side of a clock time, each tried: out of the
// way of the conversion's own registers, for the few clock times the
// zone's stretches do not tell at once.
[[gnu::noinline]] zone_reading careful_utc_of_local(const time_zone& zone, std::int64_t local, zone_period& period) {
    // No two changes of a zone lie within two days: the offsets a day either
    // side are all the clock time can have been read at.
    const std::int32_t candidates[] = {zone.offset_at(local - seconds_per_day, period),
                                       zone.offset_at(local + seconds_per_day, period)};
    std::optional<std::int64_t> first;
    bool second = false;
    for (const std::int32_t offset : candidates) {
        const std::int64_t utc = local - offset;
        if (zone.offset_at(utc, period) != offset) continue;
        if (!first) {
            first = utc;
        } else if (*first != utc) {
            second = true;
        }
    }
    if (!first) return {zone_reading::kind::skipped, 0};
    if (second) return {zone_reading::kind::doubled, 0};
    return {zone_reading::kind::one, *first};
}

}  // namespace

zone_reading utc_of_local(const time_zone& zone, std::int64_t local, zone_period& period) {
    if (const auto reading = zone.reading_at_once(local)) return *reading;
    return careful_utc_of_local(zone, local, period);
}

}  // namespace tavrik
