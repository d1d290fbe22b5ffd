/*
 * Orders names and split paths for a folder walk; a folder's own files come before what lies in
 * its subfolders.
 */
#include "rules/walk_order.hpp"

#include "rules/names.hpp"

namespace tavrik {

bool comes_before(const std::filesystem::path& left, const std::filesystem::path& right) {
#ifdef _WIN32
    const std::wstring left_folded = compared_name(left);
    const std::wstring right_folded = compared_name(right);
    // Names equal in this form are told apart below by their native text.
    if (left_folded != right_folded) return left_folded < right_folded;
#endif
    return left.native() < right.native();
}

bool comes_first_in_walk(const std::vector<std::string>& left, const std::vector<std::string>& right) {
    // The loop stops at either path's last name, so neither path may be empty. For {b.wpt} and {a,
    // c.wpt}, at stays 0 and b.wpt comes first.
    std::size_t at = 0;
    while (at + 1 < left.size() && at + 1 < right.size() && left[at] == right[at]) ++at;
    const bool left_is_file = at + 1 == left.size();
    const bool right_is_file = at + 1 == right.size();
    if (left_is_file != right_is_file) return left_is_file;
    return left[at] < right[at];  // std::string compares bytes as unsigned
}

}  // namespace tavrik
