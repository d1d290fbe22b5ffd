/*
 * Makes the keys that tell files apart and hashes them. Each maker sets way_ and only the fields
 * it uses, leaving the others zero or empty, because the defaulted equality compares them all.
 * entry_key builds on a folder's key, so that one comes first.
 */
#include "rules/file_key.hpp"

#include <string>

#include "rules/names.hpp"

namespace tavrik {

std::size_t identity_hash::operator()(const file_identity& identity) const {
    const std::hash<std::uint64_t> hash;
    return hash(identity.file) ^ (hash(identity.device) * 31U) ^ (hash(identity.file_high) * 961U);
}

std::size_t file_key::hash() const {
    const std::hash<std::uint64_t> number;
    // Covers every field that equality compares, in a fixed order, so equal keys hash alike.
    std::size_t combined = std::hash<std::filesystem::path::string_type>{}(text_);
    for (const std::uint64_t part : numbers_) combined = combined * 31U + number(part);
    return combined * 31U + static_cast<unsigned char>(way_);
}

file_key identity_key(const file_identity& identity) {
    file_key key;
    key.way_ = 'i';
    key.numbers_[0] = identity.device;
    key.numbers_[1] = identity.file_high;
    key.numbers_[2] = identity.file;
    return key;
}

file_key folder_path_key(const std::filesystem::path& resolved_folder) {
    file_key key;
    key.way_ = 'p';
    key.text_ = compared_name(resolved_folder);
    return key;
}

file_key entry_key(const file_key& folder, const std::filesystem::path& name) {
    // The copy keeps the folder's numbers or path; below, text_ is set for 'i' but appended to
    // otherwise.
    file_key key = folder;
    if (folder.way_ == 'i') {
        key.way_ = 'e';
        key.text_ = compared_name(name);
    } else {
        key.way_ = 'f';
        key.text_ += std::filesystem::path::preferred_separator;
        key.text_ += compared_name(name);
    }
    return key;
}

file_key page_path_key(std::string_view path) {
    file_key key;
    key.way_ = 'w';
    key.text_.assign(path.begin(), path.end());
    return key;
}

}  // namespace tavrik
