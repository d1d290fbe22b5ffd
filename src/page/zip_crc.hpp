#pragma once

// The CRC-32 that a zip file gives each of its files (ISO 3309, the
// polynomial 0xedb88320 reflected): the page's "all files as one .zip"
// takes it from the module, which works it out as the output is written.

#include <cstdint>
#include <string_view>

namespace tavrik {

// The CRC-32 of bytes that follow those whose CRC-32 is `crc` (0 for none).
std::uint32_t zip_crc32(std::uint32_t crc, std::string_view bytes);

}  // namespace tavrik
