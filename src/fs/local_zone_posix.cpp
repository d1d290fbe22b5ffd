#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include "fs/local_zone.hpp"
#include "rules/messages.hpp"

namespace tavrik {
namespace {

constexpr std::string_view localtime_path = "/etc/localtime";

// The tz name in a path to a zone file: what follows zoneinfo/, without the
// posix/ that some systems put before it; right/ is told apart, since its
// zones count leap seconds.
struct path_name {
    std::string name;
    bool leap_seconds = false;
};
path_name name_in_path(std::string_view path) {
    const std::size_t at = path.rfind("zoneinfo/");
    if (at == std::string_view::npos) return {};
    std::string_view name = path.substr(at + 9);
    if (name.starts_with("posix/")) name.remove_prefix(6);
    if (name.starts_with("right/")) return {std::string{name}, true};
    return {std::string{name}, false};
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

// A file's bytes whole, or the reason they cannot be read.
struct file_bytes {
    std::string bytes;
    int error = 0;
};
file_bytes read_whole(const std::string& path) {
    std::ifstream file{path, std::ios::binary};
    if (!file) return {{}, errno != 0 ? errno : ENOENT};
    std::string bytes{std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{}};
    if (file.bad()) return {{}, EIO};
    return {std::move(bytes), 0};
}

// /etc/timezone's first line, a hint only: some systems leave it stale.
std::string timezone_hint() {
    std::ifstream file{"/etc/timezone"};
    std::string name;
    if (!file || !std::getline(file, name)) return {};
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
    return name;
}

// A zone file the system's programs read, decided by what it holds.
local_zone zone_file(const std::string& path, std::string source) {
    const path_name named = name_in_path(path);
    if (named.leap_seconds) return {local_zone::kind::leap_seconds, named.name, std::move(source), {}, {}};
    file_bytes read = read_whole(path);
    if (read.error != 0) {
        return {local_zone::kind::none,
                source + " names " + path + ", which cannot be read (" + reason(read.error) + ")",
                std::move(source),
                {},
                {}};
    }
    return {local_zone::kind::file, named.name, std::move(source), std::move(read.bytes), timezone_hint()};
}

local_zone zone_of_tz(std::string_view given) {
    // Empty, TZ is UTC itself, as the C library takes it.
    if (given.empty()) return {local_zone::kind::name, "UTC", "TZ", {}, {}};
    if (given.starts_with(':')) given.remove_prefix(1);
    if (given.starts_with('/')) return zone_file(std::string{given}, "TZ");
    std::string_view name = given;
    if (name.starts_with("posix/")) name.remove_prefix(6);
    if (name.starts_with("right/")) return {local_zone::kind::leap_seconds, std::string{given}, "TZ", {}, {}};
    if (find_zone(name)) return {local_zone::kind::name, std::string{name}, "TZ", {}, {}};
    // No name of the table: a POSIX rule, which the C library reads in the
    // same way when it finds no zone file of that name.
    return {local_zone::kind::rule, std::string{given}, "TZ", {}, {}};
}

}  // namespace

// TZ first, as every program of this computer reads it: ":NAME", "NAME", a
// path to a zone file, or a POSIX rule; empty is UTC. Without TZ, the link
// /etc/localtime names its zone, and a copy of a zone file is matched to the
// zone whose data it holds; without it, the C library keeps UTC.
local_zone this_computers_zone() {
    if (const char* tz = std::getenv("TZ"); tz != nullptr) return zone_of_tz(tz);
    const std::string path{localtime_path};
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return {local_zone::kind::none,
                errno == ENOENT ? "there is no " + path : path + " cannot be read (" + reason(errno) + ")",
                path,
                {},
                {}};
    }
    if (S_ISLNK(status.st_mode)) {
        const std::string target = link_target(path.c_str());
        const path_name named = name_in_path(target);
        if (named.leap_seconds) return {local_zone::kind::leap_seconds, named.name, path, {}, {}};
        // A link that leads nowhere is no zone to the C library, which keeps UTC.
        if (struct stat target_status{}; ::stat(path.c_str(), &target_status) != 0) return zone_file(path, path);
        if (find_zone(named.name)) return {local_zone::kind::name, named.name, path, {}, {}};
        return zone_file(path, path);
    }
    return zone_file(path, path);
}

}  // namespace tavrik
