#pragma once

// This computer's zone, as its system names it, for --zone local.

#include "rules/zone_choice.hpp"

namespace tavrik {

local_zone this_computers_zone();

}  // namespace tavrik
