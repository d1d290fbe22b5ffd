#pragma once

// This computer's zone, as its system names it, for --zone local.

#include <string>

namespace tavrik {

// The tz name this computer's clock follows; or, where none can be told,
// nothing as the name and what was found instead, for the message that asks
// for the zone by its name. Never a guess.
struct local_zone {
    std::string name;   // "Europe/Berlin"; empty: none could be told
    std::string found;  // what the system holds instead: a TZ rule, a Windows zone, or nothing
};
local_zone this_computers_zone();

}  // namespace tavrik
