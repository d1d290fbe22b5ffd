/*
 * Both shorthands lead to look_at(place, links), which each system defines; the path form follows
 * links.
 */
#include "fs/file_identity.hpp"

namespace tavrik {

std::optional<file_identity> identity_of(const file_place& place, links how) { return look_at(place, how).identity; }

file_look look_at(const std::filesystem::path& path) { return look_at(file_place{path}, links::followed); }

}  // namespace tavrik
