#include "rules/names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tavrik {
namespace {

TEST(OutputPath, ReplacesTheLastFourCharactersOfTheNameWhateverTheyAre) {
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"trip.wpt", "trip_.wpt"},
        {"trip.txt", "trip_.wpt"},
        {"maps/trip.wpt", "maps/trip_.wpt"},
        {"a.wp", "_.wpt"},
        {"trip", "_.wpt"},
        {"../x y.wpt", "../x y_.wpt"},
        {"maps/abcd", "maps/_.wpt"},
        {"./trip.wpt", "./trip_.wpt"},
        {"ma.ps/trip", "ma.ps/_.wpt"},
    };
    for (const auto& [input, output] : cases) EXPECT_EQ(output_path_beside(input), output) << input;
}

TEST(OutputName, ReplacesTheLastFourCharactersNotBytes) {
    const struct {
        std::string name, output;
    } cases[] = {
        {"trip.wpt", "trip_.wpt"},
        {"TRIP.WPT", "TRIP_.wpt"},
        {"trip.txt", "trip_.wpt"},
        {".wpt", "_.wpt"},
        {"\xc3\xa9t\xc3\xa9.wpt", "\xc3\xa9t\xc3\xa9_.wpt"},  // été.wpt
        {"trip.wp\xc3\xa9", "trip_.wpt"},                     // trip.wpé: four characters, five bytes
        {"ab\xe2\x82\xac\xe2\x82\xac", "_.wpt"},              // ab€€
        {"abc", ""},
        {"a\xe2\x82\xac\xe2\x82\xac", ""},  // a€€: six bytes, three characters
        {"", ""},
        {"w\xc3\xb1"
         "abc",
         "w_.wpt"},                                     // wñabc: never a cut inside a character
        {"\xc3\xb1\xc3\xb1", ""},                       // ññ: four bytes, two characters
        {"ab\xff.wpt", "ab\xff_.wpt"},                  // not UTF-8: counted in bytes
        {"abcd\xc3", "a_.wpt"},                         // a character cut short: not UTF-8
        {"ab\xed\xa0\x80.wpt", "ab\xed\xa0\x80_.wpt"},  // a surrogate is no UTF-8
    };
    for (const auto& [name, output] : cases) EXPECT_EQ(output_name_for(name), output) << name;
}

TEST(OutputName, CountsAUtf16SurrogatePairAsOneCharacter) {
    const struct {
        std::wstring name, output;
    } cases[] = {
        {L"trip.wpt", L"trip_.wpt"},
        {L"ab\xd83d\xde00.wp", L"ab_.wpt"},              // ab😀.wp: the pair is one character
        {L"\xd83d\xde00\xd83d\xde00\xd83d\xde00", L""},  // three characters, six units
        {L"ab\xd83d.wpt", L"ab\xd83d_.wpt"},             // an unpaired surrogate: counted in units
        {L"abc\xde00", L"_.wpt"},
    };
    for (const auto& [name, output] : cases) EXPECT_EQ(output_name_for(std::wstring_view{name}), output);
}

TEST(ShortName, HasFewerThanFourCharacters) {
    using path = std::filesystem::path;
    for (const path& name : {path{"abc"}, path{"maps/a.w"}, path{u8"\u00f1\u00f1"}, path{"-"}})
        EXPECT_TRUE(has_short_name(name)) << name;
    for (const path& name : {path{"abcd"}, path{"x/a.wp"}, path{u8"\u00f1\u00f1\u00f1\u00f1"}})
        EXPECT_FALSE(has_short_name(name)) << name;
#ifndef _WIN32
    EXPECT_FALSE(has_short_name("\xc3\xb1\xff\xff"));  // not UTF-8: four bytes
#endif
}

TEST(WaypointFileName, EndsInDotWptInAnyLetterCase) {
    for (const char* name : {"trip.wpt", "TRIP.WPT", "a.Wpt", "x_.wpT", "x.y.wpt"}) {
        EXPECT_TRUE(is_waypoint_file_name(name)) << name;
    }
    for (const char* name : {"trip.wp", "trip.wpt.bak", "trip.gpx", "wpt", "trip_wpt", ""}) {
        EXPECT_FALSE(is_waypoint_file_name(name)) << name;
    }
}

TEST(Wildcards, MatchAsWindowsMatchesNames) {
    const struct {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {L"*.wpt", L"trip.wpt", true},
        {L"*.wpt", L"TRIP.WPT", true},
        {L"*.wpt", L"trip.wpt.bak", false},
        {L"*.wpt", L".wpt", true},
        {L"t?ip.wpt", L"trip.wpt", true},
        {L"t?ip.wpt", L"tip.wpt", false},
        {L"*", L"", true},
        {L"a*b*c", L"aXbYbZc", true},
        {L"a*b*c", L"aXbYbZ", false},
        {L"*_.wpt", L"trip_.wpt", true},
        {L"trip", L"trip.wpt", false},
        {L"**x", L"x", true},
#ifdef _WIN32
        // Letters of every alphabet, as the file system folds them.
        {L"маршрут*", L"МАРШРУТ.wpt", true},
        {L"Ä*.wpt", L"ärger.wpt", true},
#else
        {L"маршрут*", L"МАРШРУТ.wpt", false},  // the portable fold takes A to Z alone
#endif
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        EXPECT_EQ(matches_wildcard(cases[index].pattern, cases[index].name), cases[index].matches) << "case " << index;
    }
}

}  // namespace
}  // namespace tavrik
