#pragma once

// The zone a run's clock times are read in, as the command's --zone and
// the page's Zone field take it: one rule for both.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "timestamp/zones.hpp"

namespace tavrik {

// This computer's zone, as its system names it: a tz name, or on Windows
// its own ("W. Europe Standard Time", with "_dstoff" where its daylight
// saving is turned off); or, where none can be told, nothing as the name
// and what was found instead, for the message that asks for the zone by its
// name. Never a guess.
struct local_zone {
    std::string name;   // "Europe/Berlin"; empty: none could be told
    std::string found;  // what the system holds instead: a TZ rule, or nothing
};

// A zone, or the error that says why the name given names none.
struct zone_choice {
    std::optional<time_zone> zone;
    std::string error;
};

// The zone `given` names (UTF-8, as typed; `shown`: as the error quotes
// it): a tz name, an older one it keeps, a Windows zone's name, or `local`,
// for which `this_computers_zone` is asked. A name it does not know says
// which it knows that come closest; a Windows zone with its daylight saving
// turned off is refused, named or this computer's.
zone_choice choose_zone(std::string_view given, std::string_view shown,
                        const std::function<local_zone()>& this_computers_zone);

}  // namespace tavrik
