#include "rules/zone_choice.hpp"

#include "rules/messages.hpp"

namespace tavrik {
namespace {

// The zone of the table whose offsets a zone file's are at every second of
// 1900 to 2100: the one its path names, else the hint, else the first of
// the table's that is, Etc/'s fixed offsets first. Zones whose offsets
// agree are one for every stamp; the name is only what -v shows.
std::optional<time_zone> zone_holding(const time_zone& data, const local_zone& local) {
    const auto changes = zone_changes(data);  // walked once, held to each zone's
    const auto holds = [&changes](const std::optional<time_zone>& zone) {
        return zone && zone_changes(*zone) == changes;
    };
    for (const std::string& name : {local.text, local.hint}) {
        if (name.empty()) continue;
        if (auto zone = find_zone(name); holds(zone)) return zone;
    }
    for (const bool fixed : {true, false}) {
        for (const std::string_view name : zone_names()) {
            if (name.starts_with("Etc/") != fixed) continue;
            if (auto zone = find_zone(name); holds(zone)) return zone;
        }
    }
    return std::nullopt;
}

zone_choice chosen_local(const local_zone& local, zone_asker asker) {
    const auto chosen = [&local](std::optional<time_zone> zone) {
        const std::string name{zone->name()};
        return zone_choice{std::move(zone), {}, local_zone_line(name, local.source)};
    };
    switch (local.what) {
        case local_zone::kind::name:
            if (turns_daylight_saving_off(local.text))
                return {std::nullopt, daylight_saving_off_error(local.text, asker), {}};
            if (auto zone = find_zone(local.text)) return chosen(std::move(zone));
            return {std::nullopt, local_zone_unknown_error(local.text, asker), {}};
        case local_zone::kind::rule:
            if (auto zone = zone_of_rule(local.text)) return chosen(std::move(zone));
            return {std::nullopt, local_zone_unknown_error(local.text), {}};
        case local_zone::kind::file: {
            const auto data = zone_of_tzif(local.bytes, local.source);
            if (!data) return {std::nullopt, local_zone_file_error(local.source, false), {}};
            if (auto zone = zone_holding(*data, local)) return chosen(std::move(zone));
            return {std::nullopt, local_zone_file_error(local.source, true), {}};
        }
        case local_zone::kind::leap_seconds:
            return {std::nullopt, local_zone_leap_seconds_error(local.text), {}};
        case local_zone::kind::none:
            break;
    }
    return {std::nullopt, local_zone_missing_error(local.text), {}};
}

}  // namespace

std::string windows_zone_key(std::string_view key_name, bool daylight_saving_off) {
    std::string name{key_name};
    if (daylight_saving_off && !name.empty() && !turns_daylight_saving_off(name)) name += "_dstoff";
    return name;
}

zone_choice choose_zone(std::string_view given, std::string_view shown,
                        const std::function<local_zone()>& this_computers_zone, zone_asker asker) {
    if (same_zone_name(given, "local")) return chosen_local(this_computers_zone(), asker);
    if (turns_daylight_saving_off(given)) return {std::nullopt, daylight_saving_off_error(shown, asker), {}};
    if (auto zone = find_zone(given)) return {std::move(zone), {}, {}};
    return {std::nullopt, unknown_zone_error(shown, closest_zone_names(given, 3), asker), {}};
}

}  // namespace tavrik
