/*
 * Gives files_meant its Windows form: every argument goes through expand_wildcards.
 */
#include "fs/wildcards.hpp"

namespace tavrik {

std::vector<std::filesystem::path> files_meant(const std::filesystem::path& argument) {
    return expand_wildcards(argument);
}

}  // namespace tavrik
