#include "rules/file_key.hpp"

#include <cstring>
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

// The identity's three numbers as they lie in memory, after its mark: a
// key of fixed length, made without a conversion to text.
file_key identity_key(const file_identity& identity) {
    const std::uint64_t numbers[] = {identity.device, identity.file_high, identity.file};
    constexpr std::size_t units = sizeof numbers / (sizeof(std::filesystem::path::value_type));
    std::filesystem::path::string_type text(1 + units, 'i');
    std::memcpy(text.data() + 1, numbers, sizeof numbers);
    return file_key{std::move(text)};
}

file_key folder_path_key(const std::filesystem::path& resolved_folder) {
    return file_key{key_text("p") + compared_name(resolved_folder)};
}

file_key entry_key(const file_key& folder, const std::filesystem::path& name) {
    return file_key{folder.text_ + key_text("/") + compared_name(name)};
}

file_key page_path_key(std::string_view path) { return file_key{key_text("w") + key_text(path)}; }

}  // namespace tavrik
