#include <string>

#include "fs/local_zone.hpp"
#include "rules/system_text.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tavrik {

// Windows names its zones its own way ("W. Europe Standard Time"): the key
// name is what it can tell, for the message that asks for the tz name.
local_zone this_computers_zone() {
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return {};
    return {{}, utf8_text(std::filesystem::path{std::wstring{zone.TimeZoneKeyName}})};
}

}  // namespace tavrik
