// Prints every change of offset that tavrik's zone table gives each zone
// from 1900 to 2100 (zone_changes), for tests/zones_model.py to hold against
// zdump's: one line a change, "NAME MOMENT OFFSET" (seconds since 1970 UTC,
// seconds east of UTC), the first of each zone the offset it begins 1900
// with. The walk goes from each stretch the table says an offset holds
// through to the next, so a change it misses is a stretch the table draws
// too long.

#include <cstdio>
#include <string>
#include <string_view>

#include "timestamp/zones.hpp"

namespace {

bool print_changes(std::string_view name) {
    const auto zone = tavrik::find_zone(name);
    if (!zone) {
        std::fprintf(stderr, "zone_changes: %.*s is no zone of the table\n", static_cast<int>(name.size()),
                     name.data());
        return false;
    }
    const std::string shown{name};
    for (const auto& [moment, offset] : tavrik::zone_changes(*zone))
        std::printf("%s %lld %d\n", shown.c_str(), static_cast<long long>(moment), offset);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool fine = true;
    if (argc > 1) {
        for (int at = 1; at < argc; ++at) fine = print_changes(argv[at]) && fine;
    } else {
        for (const std::string_view name : tavrik::zone_names()) fine = print_changes(name) && fine;
    }
    return fine ? 0 : 1;
}
