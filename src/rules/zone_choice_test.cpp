/*
 * Checks the one rule that turns a typed zone name, or what a system tells of its own zone, into a
 * zone or an exact error text. Each row of the main table goes through choose_zone with a callback
 * that hands back the row's own local_zone, so the result does not hang on the zone of the machine
 * that runs the test. Rows that stand for a zone file get their bytes from a small builder, and
 * choose_zone parses them and looks for a zone with the same offsets. A shorter test covers the
 * name made from Windows' key and its daylight saving flag.
 */
#include "rules/zone_choice.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tavrik {
namespace {

// A zone file (RFC 8536, version 2) of one offset and a footer, written
// out byte by byte: no transition, one type, one abbreviation.
std::string tzif_of_one_offset(std::int32_t offset, std::string_view footer) {
    // Used twice, since a version 2 file holds a version 1 block and then a second one with 64-bit
    // times. With no transition there is no time to store, so both blocks come out as the same
    // bytes.
    const auto header = [] {
        // Magic, version and 15 reserved bytes, 20 in all. The zeros need the constructor that
        // takes a count: a literal of NULs would end at its first.
        std::string bytes = "TZif2" + std::string(15, '\0');
        // Six counts, high byte first; the last two are one type and 4 bytes of abbreviation,
        // "ZZZ" with its NUL, so the 4 must follow any change to that text. They bring the header
        // to 20 + 6 * 4 = 44 bytes.
        for (const std::uint32_t count : {0U, 0U, 0U, 0U, 1U, 4U})
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += static_cast<char>(count >> static_cast<unsigned>(shift) & 0xFFU);
        return bytes;
    };
    std::string type;
    // Seconds east of UTC, high byte first: 3600 is 0x0E10 and gives 00 00 0E 10. The cast to
    // unsigned keeps the bits of a negative offset as they are through the shifts.
    for (int shift = 24; shift >= 0; shift -= 8)
        type += static_cast<char>(static_cast<std::uint32_t>(offset) >> static_cast<unsigned>(shift) & 0xFFU);
    // Standard time, with its abbreviation at index 0. Both NULs are listed in braces because a
    // "\0\0" literal would make an empty string.
    type += std::string{'\0', '\0'} + "ZZZ" + '\0';
    // The footer, between newlines, gives the rule for times after the last transition, so it has
    // to agree with the type's offset: 3600 goes with "<+01>-1", whose sign is reversed because
    // POSIX counts west as positive.
    return header() + type + header() + type + "\n" + std::string{footer} + "\n";
}

TEST(ZoneChoice, WindowsKeyNamesWithTheirDaylightSavingFlag) {
    EXPECT_EQ(windows_zone_key("W. Europe Standard Time", false), "W. Europe Standard Time");
    EXPECT_EQ(windows_zone_key("W. Europe Standard Time", true), "W. Europe Standard Time_dstoff");
    // A key that carries the suffix already does not get a second one.
    EXPECT_EQ(windows_zone_key("W. Europe Standard Time_dstoff", true), "W. Europe Standard Time_dstoff");
    // An empty key stays empty: with the suffix added it would pass for a name.
    EXPECT_EQ(windows_zone_key("", true), "");
}

// Each name as --zone and the page's Zone field take it, with this
// computer's zone as its system would tell it.
TEST(ZoneChoice, NamesAZoneOrSaysWhyNot) {
    using enum local_zone::kind;
    struct {
        const char* given;
        // Filled in the order of local_zone's fields: kind, text, source, bytes, hint. A file's
        // hint counts only where its offsets agree: one hour all year with the hint Europe/Paris
        // ends at Etc/GMT-1, since the Etc/ names are tried before the others.
        local_zone computer;
        // The name the table keeps, which may differ from the one told: Asia/Calcutta gives
        // Asia/Kolkata. A nullptr marks a row that expects an error.
        const char* zone;   // the zone chosen, or
        const char* error;  // the error
    } const cases[] = {
        {"europe/berlin", {}, "Europe/Berlin", ""},
        {"W. Europe Standard Time", {}, "Europe/Berlin", ""},
        {"Local", {name, "Asia/Calcutta", "TZ", {}, {}}, "Asia/Kolkata", ""},
        {"local", {name, "Tokyo Standard Time", "Windows", {}, {}}, "Asia/Tokyo", ""},
        // A POSIX rule where it is exact, as the C library reads it.
        {"local", {rule, "UTC0", "TZ", {}, {}}, "UTC0", ""},
        {"local", {rule, "CET-1CEST,M3.5.0,M10.5.0/3", "TZ", {}, {}}, "CET-1CEST,M3.5.0,M10.5.0/3", ""},
        {"local",
         {rule, "CET-1CEST", "TZ", {}, {}},
         nullptr,
         "error: cannot tell this computer's zone from \"CET-1CEST\": name it with --zone, such as --zone "
         "Europe/Berlin (tavrik --list-zones lists them all)"},
        {"local",
         {name, "Etc/Unknown", "the browser", {}, {}},
         nullptr,
         "error: cannot tell this computer's zone from \"Etc/Unknown\": name it with --zone, such as --zone "
         "Europe/Berlin (tavrik --list-zones lists them all)"},
        {"local",
         {name, "", "the browser", {}, {}},
         nullptr,
         "error: cannot tell this computer's zone: name it with --zone, such as --zone Europe/Berlin (tavrik "
         "--list-zones lists them all)"},
        {"local",
         {none, "there is no /etc/localtime", "/etc/localtime", {}, {}},
         nullptr,
         "error: cannot tell this computer's zone: there is no /etc/localtime, so its programs keep UTC for want of "
         "one: name it with --zone, such as --zone UTC or --zone Europe/Berlin (tavrik --list-zones lists them all)"},
        {"local",
         {leap_seconds, "right/Europe/Paris", "TZ", {}, {}},
         nullptr,
         "error: cannot tell this computer's zone from \"right/Europe/Paris\": its clock counts leap seconds, which "
         "day serials do not: name it with --zone, such as --zone Europe/Berlin (tavrik --list-zones lists them all)"},
        // A zone file decides by what it holds: /etc/timezone's hint where it agrees, never where it does not.
        {"local", {file, "", "/etc/localtime", tzif_of_one_offset(3600, "<+01>-1"), "Europe/Paris"}, "Etc/GMT-1", ""},
        {"local", {file, "", "/etc/localtime", tzif_of_one_offset(0, "UTC0"), "Etc/UCT"}, "Etc/UTC", ""},
        {"local",
         {file, "", "/etc/localtime", tzif_of_one_offset(1234, "<+0020>-0:20:34"), "Europe/Paris"},
         nullptr,
         "error: cannot tell this computer's zone: /etc/localtime holds a zone whose rules are none of the tz "
         "database's: name it with --zone, such as --zone Europe/Berlin (tavrik --list-zones lists them all)"},
        {"local",
         {file, "", "/etc/localtime", "TZif2 but not much", "Europe/Paris"},
         nullptr,
         "error: cannot tell this computer's zone: /etc/localtime is no zone file: name it with --zone, such as "
         "--zone Europe/Berlin (tavrik --list-zones lists them all)"},
        {"local",
         {name, "W. Europe Standard Time_dstoff", "Windows", {}, {}},
         nullptr,
         "error: zone \"W. Europe Standard Time_dstoff\" is a Windows zone with its daylight saving turned off, which "
         "no tz zone follows: name the zone your clock keeps all year, such as --zone Etc/GMT-1 for UTC+1 (tavrik "
         "--list-zones lists them all)"},
        {"Romance Standard Time_dstoff",
         {},
         nullptr,
         "error: zone \"Romance Standard Time_dstoff\" is a Windows zone with its daylight saving turned off, which no "
         "tz zone follows: name the zone your clock keeps all year, such as --zone Etc/GMT-1 for UTC+1 (tavrik "
         "--list-zones lists them all)"},
        {"Europe/Berln",
         {},
         nullptr,
         "error: unknown zone \"Europe/Berln\"; the closest: Europe/Berlin, Europe/Dublin, Europe/Jersey (tavrik "
         "--list-zones lists them all)"},
    };
    for (const auto& c : cases) {
        bool asked = false;
        // The name serves as both `given` and `shown`, so an error quotes it as typed. The asker
        // is left at its default, the command line, which is why the expected errors speak of
        // --zone.
        const zone_choice chosen = choose_zone(c.given, c.given, [&] {
            asked = true;
            return c.computer;
        });
        // The system is asked for "local" in either letter case and for no other name, so a zone
        // typed out works even where the computer's own cannot be told.
        EXPECT_EQ(asked, same_zone_name(c.given, "local")) << c.given;
        if (c.zone != nullptr) {
            // Ends the test on failure, because the next line reads the optional.
            ASSERT_TRUE(chosen.zone.has_value()) << c.given << ": " << chosen.error;
            EXPECT_EQ(chosen.zone->name(), c.zone);
            EXPECT_EQ(chosen.error, "");
            if (same_zone_name(c.given, "local")) {
                // The line shows the zone settled on, not the text the system gave: Asia/Kolkata,
                // from TZ.
                EXPECT_EQ(chosen.local_line, "zone: local is " + std::string{c.zone} + ", from " + c.computer.source);
            }
        } else {
            EXPECT_FALSE(chosen.zone.has_value()) << c.given;
            EXPECT_EQ(chosen.error, c.error);
        }
    }
}

}  // namespace
}  // namespace tavrik
