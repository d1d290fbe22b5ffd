/*
 * Works out names from their text alone, without touching the disk. An output name is made by
 * finding where the last four characters begin, in last_characters, and putting the new ending
 * there; has_short_name asks the same function, so both agree on which names are too short. The
 * narrow and wide overloads share templates where the rule is the same and differ where characters
 * are counted. Letter case is ignored in two ways: ASCII folding done here, and folded_name for
 * comparisons that follow the system.
 */
#include "rules/names.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <system_error>
#include <type_traits>

#include "rules/system_text.hpp"

namespace tavrik {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// A character as its code unit: char and wchar_t are signed on some systems
// and unsigned on others.
template <class Char>
std::uint32_t code_unit(Char unit) {
    // Widening a signed char directly would extend its sign: byte 0xE9 would become 0xFFFFFFE9 and
    // fail every range test. Going through the unsigned type keeps it 0xE9.
    return static_cast<std::make_unsigned_t<Char>>(unit);
}

bool is_high_surrogate(wchar_t unit) { return code_unit(unit) >= 0xD800 && code_unit(unit) <= 0xDBFF; }
bool is_low_surrogate(wchar_t unit) { return code_unit(unit) >= 0xDC00 && code_unit(unit) <= 0xDFFF; }

// Whether every surrogate of the text stands in a pair.
bool is_utf16(std::wstring_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A pair's low half is skipped below together with its high half, so one met here stands
        // alone.
        if (is_low_surrogate(text[at])) return false;
        if (is_high_surrogate(text[at])) {
            if (at + 1 == text.size() || !is_low_surrogate(text[at + 1])) return false;
            ++at;
        }
    }
    return true;
}

template <class Char>
bool begins_with_dot(std::basic_string_view<Char> name) {
    return !name.empty() && name.front() == '.';
}

// The folder itself and its parent.
template <class Char>
bool is_self_or_parent(std::basic_string_view<Char> name) {
    // The empty name needs its own test, since find_first_not_of gives npos for it too.
    return name.size() <= 2 && !name.empty() && name.find_first_not_of(Char{'.'}) == std::basic_string_view<Char>::npos;
}

// Whether the name ends in `ending`, given in lower case, its letters in either case.
template <class Char>
bool ends_in_folded(std::basic_string_view<Char> name, std::string_view ending) {
    // Must come first: the subtraction below would otherwise step before the start of the name.
    if (name.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char wanted, Char given) {
                          // Only letters have a second form. Shifting '_' by the same distance
                          // would give '?', and "trip?.wpt" would pass for an output name.
                          const bool letter = wanted >= 'a' && wanted <= 'z';
                          const char upper = letter ? static_cast<char>(wanted - 'a' + 'A') : wanted;
                          return code_unit(given) == code_unit(wanted) || code_unit(given) == code_unit(upper);
                      });
}

template <class Char>
bool ends_in_wpt(std::basic_string_view<Char> name) {
    return ends_in_folded(name, ".wpt");
}

}  // namespace

std::filesystem::path::string_type compared_name(const std::filesystem::path& name) {
#ifdef _WIN32
    return folded_name(name.native());
#else
    return name.native();
#endif
}

bool is_ascii_name(name_view name) {
    return std::all_of(name.begin(), name.end(), [](auto unit) { return code_unit(unit) < 0x80; });
}

namespace {

std::uint32_t blind_unit(std::filesystem::path::value_type unit) {
    const std::uint32_t value = code_unit(unit);
    // Both the hash and the equality go through this fold, so names that compare equal also hash
    // equal, as an unordered container requires.
    return value >= 'A' && value <= 'Z' ? value - 'A' + 'a' : value;
}

}  // namespace

// FNV-1a over the folded units.
std::size_t case_blind_hash::operator()(name_view name) const {
    return static_cast<std::size_t>(
        std::accumulate(name.begin(), name.end(), std::uint64_t{14695981039346656037ULL},
                        [](std::uint64_t hash, auto unit) { return (hash ^ blind_unit(unit)) * 1099511628211ULL; }));
}

bool case_blind_equal::operator()(name_view left, name_view right) const {
    // Given both ends, std::equal returns false for names of different lengths instead of reading
    // past the shorter one.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](auto one, auto other) { return blind_unit(one) == blind_unit(other); });
}

// Whether the text is well-formed UTF-8 (Unicode's table 3-7): no stray
// continuation byte, no overlong form, no surrogate, nothing past U+10FFFF.
bool is_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        // These bounds apply to the second byte alone. Some leads narrow them: after 0xE0 anything
        // below 0xA0 would be overlong, after 0xED anything above 0x9F a surrogate, after 0xF0
        // anything below 0x90 overlong, and after 0xF4 anything above 0x8F past U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // A character cut short by the end of the text is refused before its missing bytes are
        // read.
        if (text.size() - at < length) return false;
        for (std::size_t next = 1; next < length; ++next) {
            const auto byte = static_cast<unsigned char>(text[at + next]);
            if (next == 1 ? (byte < low || byte > high) : !is_continuation(byte)) return false;
        }
        at += length;
    }
    return true;
}

std::size_t last_characters(std::string_view name, std::size_t count) {
    if (!is_utf8(name)) return name.size() < count ? std::string_view::npos : name.size() - count;
    std::size_t at = name.size();
    for (std::size_t found = 0; found < count; ++found) {
        // Steps back over continuation bytes to the byte that leads the character. In
        // "trip.wp\xc3\xa9", nine bytes long, the four steps land on 7, 6, 5 and 4, so the cut
        // falls before the dot.
        do {
            if (at == 0) return std::string_view::npos;
            --at;
        } while (is_continuation(static_cast<unsigned char>(name[at])));
    }
    return at;
}

std::size_t last_characters(std::wstring_view name, std::size_t count) {
    const bool paired = is_utf16(name);
    std::size_t at = name.size();
    for (std::size_t found = 0; found < count; ++found) {
        if (at == 0) return std::wstring_view::npos;
        --at;
        // In paired text a low surrogate always follows its high one, so one more step reaches the
        // pair's start. For ab, a pair and .wp, the cut goes 6, 5, 4, then past 3 to 2.
        if (paired && at > 0 && is_low_surrogate(name[at])) --at;
    }
    return at;
}

std::string output_name_for(std::string_view name) {
    const std::size_t cut = last_characters(name, shortest_file_name);
    if (cut == std::string_view::npos) return {};
    return std::string{name.substr(0, cut)} + "_.wpt";
}

std::wstring output_name_for(std::wstring_view name) {
    const std::size_t cut = last_characters(name, shortest_file_name);
    if (cut == std::wstring_view::npos) return {};
    return std::wstring{name.substr(0, cut)} + L"_.wpt";
}

std::filesystem::path output_path_beside(const std::filesystem::path& input_path) {
    std::filesystem::path output_path = input_path;
    // For a name under four characters the new name is empty and "maps/abc" would become "maps/",
    // so has_short_name must be false for the input.
    output_path.replace_filename(output_name_for(input_path.filename().native()));
    return output_path;
}

bool has_short_name(const std::filesystem::path& file) {
    const std::filesystem::path name = file.filename();  // held: native() refers into it
    return last_characters(name.native(), shortest_file_name) == std::filesystem::path::string_type::npos;
}

bool is_standard_input(const std::filesystem::path& file) {
    const auto& text = file.native();
    // The whole path is compared, so "./-" names a file.
    return text.size() == 1 && text[0] == '-';
}

bool is_hidden_name(std::string_view name) { return begins_with_dot(name); }
bool is_hidden_name(std::wstring_view name) { return begins_with_dot(name); }

bool walk_passes_over(std::string_view name) { return is_self_or_parent(name) || is_hidden_name(name); }
bool walk_passes_over(std::wstring_view name) { return is_self_or_parent(name) || is_hidden_name(name); }

bool is_waypoint_file_name(std::string_view name) { return ends_in_wpt(name); }
bool is_waypoint_file_name(std::wstring_view name) { return ends_in_wpt(name); }

bool is_output_name(std::string_view name) { return ends_in_folded(name, "_.wpt"); }
bool is_output_name(std::wstring_view name) { return ends_in_folded(name, "_.wpt"); }

bool holds_wildcard(const std::filesystem::path& file) {
    // Only the last part counts: a * in a folder's name does not make the path a pattern.
    return file.filename().wstring().find_first_of(L"*?") != std::wstring::npos;
}

bool is_pattern(const std::filesystem::path& file) {
#ifdef _WIN32
    return holds_wildcard(file);
#else
    static_cast<void>(file);
    return false;
#endif
}

bool matches_wildcard(std::wstring_view pattern_given, std::wstring_view name_given) {
    // Folding both sides first lets the loop compare units directly.
    const std::wstring pattern = folded_name(pattern_given);
    const std::wstring name = folded_name(name_given);
    // Greedy, with one place to go back to: the last * and what it took.
    std::size_t at = 0;
    std::size_t in_name = 0;
    std::size_t star = std::wstring_view::npos;
    std::size_t after_star = 0;
    while (in_name < name.size()) {
        if (at < pattern.size() && (pattern[at] == L'?' || pattern[at] == name[in_name])) {
            ++at;
            ++in_name;
        } else if (at < pattern.size() && pattern[at] == L'*') {
            // The star takes nothing at first; its place is kept so that it can take more later.
            star = at++;
            after_star = in_name;
        } else if (star != std::wstring_view::npos) {
            // On a mismatch the last star takes one more unit and the rest of the pattern starts
            // again. For a*b*c and aXbYbZc, the second star grows over Y, b and Z until c fits.
            // Earlier stars need no second try, as their shortest match leaves the most name for
            // what follows.
            at = star + 1;
            in_name = ++after_star;
        } else {
            return false;
        }
    }
    while (at < pattern.size() && pattern[at] == L'*') ++at;
    // The name is used up, so whatever remains of the pattern after trailing stars has nothing to
    // match.
    return at == pattern.size();
}

}  // namespace tavrik
