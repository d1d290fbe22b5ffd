#pragma once

// This computer's zone, as its system names it, for --zone local.

#include <string>

namespace tavrik {

// The name of the zone this computer's clock follows: a tz name, or on
// Windows its own ("W. Europe Standard Time", with "_dstoff" where its
// daylight saving is turned off); or, where none can be told, nothing as
// the name and what was found instead, for the message that asks for the
// zone by its name. Never a guess.
struct local_zone {
    std::string name;   // "Europe/Berlin"; empty: none could be told
    std::string found;  // what the system holds instead: a TZ rule, or nothing
};
local_zone this_computers_zone();

}  // namespace tavrik
