/*
 * Compiles stamp forms that a user writes, such as "%d/%m/%Y %H:%M", into lists of steps, and
 * reads texts by running those steps. A form is checked as a whole when it is compiled, so the
 * reading side can rely on its having one date and, if it has a clock, one that makes sense.
 * Decoding pads the text once, then runs each form over it from the start; the steps of a form
 * share one cursor and one set of values. Only after the last step is the text behind the stamp
 * weighed, for doubt and for a zone.
 */
#include "timestamp/stamp_form.hpp"

#include <algorithm>
#include <array>

#include "timestamp/readers.hpp"

namespace tavrik {
namespace {

using namespace stamp_readers;
using part = form_step::part;

// The step of a directive letter, and the part of the stamp it names for the
// rule that each part is named once.
enum class named { day, month, year, hour, minute, second, half_day, zone, count };

struct directive {
    char letter;
    part what;
    named names;
};

// Letters that state the same part share a named value, so %m with %b, or %H with %I, counts as
// naming it twice.
constexpr std::array<directive, 11> directives{{
    {'d', part::day, named::day},
    {'m', part::month_number, named::month},
    {'b', part::month_name, named::month},
    {'y', part::short_year, named::year},
    {'Y', part::long_year, named::year},
    {'H', part::hour, named::hour},
    {'I', part::twelve_hour, named::hour},
    {'M', part::minute, named::minute},
    {'S', part::second, named::second},
    {'p', part::half_day, named::half_day},
    {'z', part::zone, named::zone},
}};

// Indexed by named, so the order here must follow that enum.
constexpr std::array<const char*, static_cast<std::size_t>(named::count)> part_names{
    "day", "month", "year", "hour", "minutes", "seconds", "half-day suffix", "zone"};

struct form_builder {
    stamp_form form;
    std::array<bool, static_cast<std::size_t>(named::count)> seen{};
    std::string error;

    // A repeated part does not stop the compiling: the first one is kept as the error, and
    // read_stamp_form reports it once the whole form has been gone through.
    void add(const directive& found) {
        bool& once = seen[static_cast<std::size_t>(found.names)];
        if (once && error.empty())
            error = std::string{"it names the "} + part_names[static_cast<std::size_t>(found.names)] + " twice";
        once = true;
        form.steps.push_back({found.what});
    }
    bool has(named part_named) const { return seen[static_cast<std::size_t>(part_named)]; }
    bool has(part step) const {
        return std::any_of(form.steps.begin(), form.steps.end(),
                           [step](const form_step& taken) { return taken.what == step; });
    }
};

const directive* directive_for(char letter) {
    const auto* known = std::find_if(directives.begin(), directives.end(),
                                     [letter](const directive& each) { return each.letter == letter; });
    return known == directives.end() ? nullptr : known;
}

// What a form needs as a whole: a date, and a clock that makes sense.
std::string missing_part(const form_builder& built) {
    if (!built.has(named::day)) return "it names no day (%d)";
    if (!built.has(named::month)) return "it names no month (%m or %b)";
    if (!built.has(named::year)) return "it names no year (%y or %Y)";
    if (built.has(part::twelve_hour) && !built.has(named::half_day)) return "%I needs %p";
    if (built.has(named::half_day) && !built.has(part::twelve_hour)) return "%p needs %I";
    if (built.has(named::minute) && !built.has(named::hour)) return "%M needs an hour (%H or %I)";
    // With the checks above, seconds imply minutes, minutes imply an hour and %p implies %I, so
    // the hour alone tells whether a form has a clock.
    if (built.has(named::second) && !built.has(named::minute)) return "%S needs %M";
    return {};
}

// The values a stamp of a form states, as written.
struct stated {
    int day = 0;
    // From 0 for January to 11, as both month readers return it.
    int month = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    half_day half = half_day::none;
    std::int32_t offset = no_stated_offset;
};

// Numbers may follow each other without a separator (%Y%m%d): each takes at
// most its own digits.
bool read_step(cursor& text, const form_step& step, stated& values) {
    // Doubles as the result: a step that leaves it empty has failed. Steps without a number or
    // month name return directly.
    std::optional<int> value;
    switch (step.what) {
        case part::day:
            // Takes two digits where it can and never gives one back: under %d%m, "112" is day 11
            // and month 2, not day 1 and month 12.
            value = read_number(text, 1, 2, digits_after::allowed);
            if (value) values.day = *value;
            break;
        case part::month_number:
            value = read_month_number(text, 1, digits_after::allowed);
            if (value) values.month = *value;
            break;
        case part::month_name:
            value = read_month_name(text);
            if (value) values.month = *value;
            break;
        case part::short_year:
            value = read_number(text, 2, 2, digits_after::allowed);
            if (value) values.year = two_digit_year(*value);
            break;
        case part::long_year:
            value = read_number(text, 4, 4, digits_after::allowed);
            // A year outside 1900 to 2099 empties the value, so the step fails.
            if (value) value = four_digit_year(*value);
            if (value) values.year = *value;
            break;
        case part::hour:
        case part::twelve_hour:
            value = read_number(text, 1, 2, digits_after::allowed);
            if (value) values.hour = *value;
            break;
        case part::minute:
            value = read_number(text, 2, 2, digits_after::allowed);
            if (value) values.minute = *value;
            break;
        case part::second:
            value = read_number(text, 2, 2, digits_after::allowed);
            if (value) values.second = *value;
            skip_fraction(text);
            break;
        case part::half_day: {
            // Blanks before the suffix are the form's to name.
            if (is_blank(peek(text))) return false;
            const auto half = read_half_day(text);
            // read_half_day reports a missing suffix as none, which is no error there; here the
            // form asks for one, so it fails the step.
            if (!half || *half == half_day::none) return false;
            values.half = *half;
            return true;
        }
        case part::zone:
            // An offset out of range, such as +15:00, fails the form here instead of making the
            // stamp doubtful.
            return read_zone(text, values.offset) == zone_designator::read;
        case part::blanks:
            return skip_blanks(text) > 0;
        case part::character:
            return read_char(text, step.character);
    }
    return value.has_value();
}

// After a date read alone: whether the field goes on with a time of day.
bool clock_follows(cursor text) {
    skip_blanks(text);
    return is_digit(peek(text));
}

stamp_reading read_form(cursor text, const stamp_form& form) {
    skip_blanks(text);
    stated values;
    const bool read_all = std::all_of(form.steps.begin(), form.steps.end(), [&text, &values](const form_step& step) {
        return read_step(text, step, values);
    });
    // The last step must end where a stamp may end: %d/%m/%y takes "20" from "01/02/2024" and is
    // refused at the "24". A form without a clock also refuses "01/02/2024 10:30", leaving it to a
    // form that reads the time.
    if (!read_all || !at_stamp_end(text) || (!form.names_clock && clock_follows(text))) return std::nullopt;
    const std::string_view after{text.at, static_cast<std::size_t>(text.end - text.at)};
    // The hour goes in as written, since a contradiction such as 13 AM no longer shows after
    // conversion. Under %H:%M, "03:15 PM" is doubtful because the unread PM would change the hour.
    if (puts_in_doubt(after, {form.names_clock, form.names_seconds, values.hour, values.half}))
        return stamp_reading::doubtful();
    return stamp_time{values.year,
                      values.month,
                      values.day,
                      twenty_four_hour(values.hour, values.half),
                      values.minute,
                      values.second,
                      offset_after(after, values.offset)};
}

}  // namespace

form_reading read_stamp_form(std::string_view text) {
    form_builder built;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == ' ') {
            // A run of spaces in the form is one run of blanks in the stamp.
            if (built.form.steps.empty() || built.form.steps.back().what != part::blanks)
                built.form.steps.push_back({part::blanks});
            continue;
        }
        if (c != '%') {
            built.form.steps.push_back({part::character, c});
            continue;
        }
        if (++at == text.size()) return {{}, "it ends in a lone %"};
        const char letter = text[at];
        if (letter == '%') {
            built.form.steps.push_back({part::character, '%'});
        } else if (letter == 'T') {
            // Going through add makes %T count as hour, minutes and seconds, so "%T %H" is refused
            // for naming the hour twice. The table holds all three letters, so directive_for
            // returns no null here.
            built.add(*directive_for('H'));
            built.form.steps.push_back({part::character, ':'});
            built.add(*directive_for('M'));
            built.form.steps.push_back({part::character, ':'});
            built.add(*directive_for('S'));
        } else if (const directive* known = directive_for(letter)) {
            built.add(*known);
        } else {
            return {{}, std::string{"unknown %"} + letter};
        }
    }
    // Repeats are reported before missing parts: "%d %d" is told that it names the day twice, not
    // that it has no month.
    if (!built.error.empty()) return {{}, built.error};
    if (std::string missing = missing_part(built); !missing.empty()) return {{}, missing};
    built.form.names_clock = built.has(named::hour);
    built.form.names_seconds = built.has(named::second);
    return {built.form, {}};
}

forms_reading read_stamp_forms(std::string_view lines) {
    forms_reading read;
    while (!lines.empty()) {
        const std::size_t end = std::min(lines.find('\n'), lines.size());
        std::string_view line = lines.substr(0, end);
        // Without a final newline, end is already the size; the limit keeps the removal within the
        // text and empties it, which ends the loop.
        lines.remove_prefix(std::min(end + 1, lines.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) continue;
        form_reading reading = read_stamp_form(line);
        // The first wrong line ends the reading. Forms from earlier lines stay in the result, so
        // the error has to be tested before they are used.
        if (!reading.error.empty()) {
            read.wrong_line = line;
            read.error = std::move(reading.error);
            return read;
        }
        read.forms.push_back(std::move(reading.form));
    }
    return read;
}

stamp_reading decode_time_stamp(std::string_view text, const stamp_forms& forms) {
    return read_padded(text, [&forms](cursor start) {
        // The first form that reads a moment, in the order given; else
        // doubtful where one of them found a doubtful stamp.
        stamp_reading found;
        for (const stamp_form& form : forms) {
            // The cursor is passed by value, so each form starts at the beginning again. With
            // %d/%m/%Y %H:%M before %d/%m/%Y %I:%M %p, "01/02/2024 03:15 PM" is doubtful to the
            // first, and the second still reads it as 15:15.
            const stamp_reading time = read_form(start, form);
            if (time) return time;
            if (time.is_doubtful()) found = time;
        }
        return found;
    });
}

}  // namespace tavrik
