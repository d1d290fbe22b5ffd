#include "rules/zone_choice.hpp"

#include "rules/messages.hpp"

namespace tavrik {

zone_choice choose_zone(std::string_view given, std::string_view shown,
                        const std::function<local_zone()>& this_computers_zone) {
    if (same_zone_name(given, "local")) {
        const local_zone local = this_computers_zone();
        if (turns_daylight_saving_off(local.name)) return {std::nullopt, daylight_saving_off_error(local.name)};
        if (auto zone = find_zone(local.name); zone && !local.name.empty()) return {std::move(zone), {}};
        return {std::nullopt, local_zone_unknown_error(local.found.empty() ? local.name : local.found)};
    }
    if (turns_daylight_saving_off(given)) return {std::nullopt, daylight_saving_off_error(shown)};
    if (auto zone = find_zone(given)) return {std::move(zone), {}};
    return {std::nullopt, unknown_zone_error(shown, closest_zone_names(given, 3))};
}

}  // namespace tavrik
