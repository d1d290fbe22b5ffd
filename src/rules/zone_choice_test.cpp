#include "rules/zone_choice.hpp"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// Each name as --zone and the page's Zone field take it, with this
// computer's zone as its system would tell it.
TEST(ZoneChoice, NamesAZoneOrSaysWhyNot) {
    struct {
        const char* given;
        local_zone computer;
        const char* zone;   // the zone chosen, or
        const char* error;  // the error
    } const cases[] = {
        {"europe/berlin", {}, "Europe/Berlin", ""},
        {"W. Europe Standard Time", {}, "Europe/Berlin", ""},
        {"Local", {"Asia/Calcutta", {}}, "Asia/Kolkata", ""},
        {"local", {"Tokyo Standard Time", {}}, "Asia/Tokyo", ""},
        {"local",
         {"", "CET-1CEST,M3.5.0,M10.5.0/3"},
         nullptr,
         "error: cannot tell this computer's zone from \"CET-1CEST,M3.5.0,M10.5.0/3\": name it with --zone, such as "
         "--zone Europe/Berlin (tavrik --list-zones lists them all)"},
        {"local",
         {"Etc/Unknown", {}},
         nullptr,
         "error: cannot tell this computer's zone from \"Etc/Unknown\": name it with --zone, such as --zone "
         "Europe/Berlin (tavrik --list-zones lists them all)"},
        {"local",
         {},
         nullptr,
         "error: cannot tell this computer's zone: name it with --zone, such as --zone Europe/Berlin (tavrik "
         "--list-zones lists them all)"},
        {"local",
         {"W. Europe Standard Time_dstoff", {}},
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
        const zone_choice chosen = choose_zone(c.given, c.given, [&] {
            asked = true;
            return c.computer;
        });
        EXPECT_EQ(asked, same_zone_name(c.given, "local")) << c.given;
        if (c.zone != nullptr) {
            ASSERT_TRUE(chosen.zone.has_value()) << c.given << ": " << chosen.error;
            EXPECT_EQ(chosen.zone->name(), c.zone);
            EXPECT_EQ(chosen.error, "");
        } else {
            EXPECT_FALSE(chosen.zone.has_value()) << c.given;
            EXPECT_EQ(chosen.error, c.error);
        }
    }
}

}  // namespace
}  // namespace tavrik
