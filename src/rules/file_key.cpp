#include "rules/file_key.hpp"

#include <string>

#include "rules/names.hpp"

namespace tavrik {
namespace {

// Each way begins with a mark of its own: "i" an identity, "p" a path,
// "w" a page's path; an entry is its folder's key, "/" and its name.
std::filesystem::path::string_type key_text(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::size_t identity_hash::operator()(const file_identity& identity) const {
    const std::hash<std::uint64_t> hash;
    return hash(identity.file) ^ (hash(identity.device) * 31U) ^ (hash(identity.file_high) * 961U);
}

file_key identity_key(const file_identity& identity) {
    return file_key{key_text("i" + std::to_string(identity.device) + ":" + std::to_string(identity.file_high) + ":" +
                             std::to_string(identity.file))};
}

file_key folder_path_key(const std::filesystem::path& resolved_folder) {
    return file_key{key_text("p") + compared_name(resolved_folder)};
}

file_key entry_key(const file_key& folder, const std::filesystem::path& name) {
    return file_key{folder.text_ + key_text("/") + compared_name(name)};
}

file_key page_path_key(std::string_view path) { return file_key{key_text("w") + key_text(path)}; }

}  // namespace tavrik
