#pragma once

// What tells files apart: what they are, not how they were named. A file
// that exists is its device and inode (on Windows its volume serial number
// and file index), whatever path leads to it: a link, a hard link, a short
// 8.3 name or another letter case. A name that leads to nothing yet, such
// as an output still to be written, is its folder and its name, folded as
// the file system folds names. On the page, where one path is one file, a
// file is its path.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace tavrik {

struct file_identity {
    std::uint64_t device;
    std::uint64_t file;
    // The high half of a 128-bit file id (ReFS on Windows); 0 elsewhere.
    std::uint64_t file_high = 0;

    friend auto operator<=>(const file_identity&, const file_identity&) = default;
};

struct identity_hash {
    std::size_t operator()(const file_identity& identity) const;
};

// One file of a run, by whichever of the ways above tells it apart; two
// keys made the same way are equal exactly when they stand for one file.
// Made only by the makers below, so that no two ways can meet by chance. An
// identity, and an entry of a folder that has one, keep its numbers as they
// are, so that a key costs no text to make; only a name or a path is text.
class file_key {
public:
    file_key() = default;
    friend bool operator==(const file_key&, const file_key&) = default;
    std::size_t hash() const;

    friend file_key identity_key(const file_identity& identity);
    friend file_key folder_path_key(const std::filesystem::path& resolved_folder);
    friend file_key entry_key(const file_key& folder, const std::filesystem::path& name);
    friend file_key page_path_key(std::string_view path);

private:
    // How the key was made: 'i' an identity, 'e' an entry of a folder with
    // one, 'p' a folder's path, 'f' an entry of such a folder, 'w' a page's path.
    char way_ = 0;
    std::uint64_t numbers_[3] = {};
    std::filesystem::path::string_type text_;
};

// A file that exists, by its identity.
file_key identity_key(const file_identity& identity);
// A folder that cannot be looked at, by its path made absolute and resolved.
file_key folder_path_key(const std::filesystem::path& resolved_folder);
// An entry of a folder, whether or not a file stands there: the folder's
// key and the name as the file system compares names (compared_name).
file_key entry_key(const file_key& folder, const std::filesystem::path& name);
// A file of the page, by its path among the files the page was given.
file_key page_path_key(std::string_view path);

}  // namespace tavrik

template <>
struct std::hash<tavrik::file_key> {
    std::size_t operator()(const tavrik::file_key& key) const { return key.hash(); }
};
