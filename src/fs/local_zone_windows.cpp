#include <string>

#include "fs/local_zone.hpp"
#include "rules/system_text.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tavrik {

// Windows names its zones its own way ("W. Europe Standard Time"), which
// the zone table reads through CLDR's names; a clock whose daylight saving
// is turned off is named as tzutil /g names it, with "_dstoff", so that
// --zone local refuses it as --zone would.
local_zone this_computers_zone() {
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    constexpr std::string_view source = "Windows' time zone setting";
    if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        return {local_zone::kind::name, {}, std::string{source}, {}, {}};
    std::string name = utf8_text(std::filesystem::path{std::wstring{zone.TimeZoneKeyName}});
    return {local_zone::kind::name,
            windows_zone_key(name, zone.DynamicDaylightTimeDisabled != 0),
            std::string{source},
            {},
            {}};
}

}  // namespace tavrik
