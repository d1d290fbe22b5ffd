#include "fs/wildcards.hpp"

namespace tavrik {

// The shell has expanded them: an argument is what it names.
std::vector<std::filesystem::path> files_meant(const std::filesystem::path& argument) { return {argument}; }

}  // namespace tavrik
