#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "fs/local_zone.hpp"

namespace tavrik {
namespace {

// The tz name in a path to a zone file: what follows zoneinfo/, without the
// posix/ that some systems put before it.
std::string name_in_path(std::string_view path) {
    const std::size_t at = path.rfind("zoneinfo/");
    if (at == std::string_view::npos) return {};
    std::string_view name = path.substr(at + 9);
    if (name.starts_with("posix/")) name.remove_prefix(6);
    return std::string{name};
}

// The link's target whole, however long: readlink says nothing of a target
// it cut short but that it filled the room given.
std::string link_target(const char* link) {
    for (std::size_t room = 256;; room *= 2) {
        std::string target(room, '\0');
        const ssize_t length = ::readlink(link, target.data(), target.size());
        if (length <= 0) return {};
        if (static_cast<std::size_t>(length) < room) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
    }
}

}  // namespace

// TZ first, as every program of this computer reads it: ":NAME", "NAME" or
// a path ending in zoneinfo/NAME; empty is UTC. Without TZ, the link
// /etc/localtime (absolute or relative), else /etc/timezone.
local_zone this_computers_zone() {
    if (const char* tz = std::getenv("TZ"); tz != nullptr) {
        std::string_view given = tz;
        if (given.empty()) return {"UTC", {}};
        if (given.starts_with(':')) given.remove_prefix(1);
        if (std::string name = name_in_path(given); !name.empty()) return {name, {}};
        return {std::string{given}, std::string{tz}};
    }
    if (std::string name = name_in_path(link_target("/etc/localtime")); !name.empty()) return {name, {}};
    std::ifstream file{"/etc/timezone"};
    std::string name;
    if (file && std::getline(file, name)) {
        while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
        if (!name.empty()) return {name, {}};
    }
    return {};
}

}  // namespace tavrik
