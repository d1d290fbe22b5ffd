/*
 * Points into `path` itself, past its last separator when a folder's descriptor is set, so the
 * pointer lasts no longer than that path.
 */
#include "fs/file_place.hpp"

namespace tavrik {

const std::filesystem::path::value_type* file_place::from_folder() const {
    const auto& whole = path.native();
    if (folder == current_folder) return whole.c_str();
    const auto separator = whole.find_last_of(std::filesystem::path::preferred_separator);
    return whole.c_str() + (separator == std::filesystem::path::string_type::npos ? 0 : separator + 1);
}

}  // namespace tavrik
