#include "page/zip_crc.hpp"

#include <array>
#include <cstddef>

namespace tavrik {
namespace {

using crc_tables = std::array<std::array<std::uint32_t, 256>, 8>;

// made[0] is the usual table of one byte; made[k] carries a byte k places
// further on through the polynomial.
constexpr crc_tables make_tables() {
    crc_tables made{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1U) != 0 ? 0xedb88320U ^ (crc >> 1U) : crc >> 1U;
        made[0][byte] = crc;
    }
    for (std::size_t k = 1; k < made.size(); ++k) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const std::uint32_t before = made[k - 1][byte];
            made[k][byte] = (before >> 8U) ^ made[0][before & 0xffU];
        }
    }
    return made;
}

constexpr crc_tables tables = make_tables();

std::uint32_t four_bytes(const unsigned char* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8U | std::uint32_t{at[2]} << 16U |
           std::uint32_t{at[3]} << 24U;
}

}  // namespace

// Eight bytes a step, each through a table of its own ("slicing-by-8",
// Kounavis and Berry, Intel, 2005): about four times the speed of a byte a
// step, in the page's module too.
std::uint32_t zip_crc32(std::uint32_t crc, std::string_view bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    crc = ~crc;
    for (; left >= 8; left -= 8, at += 8) {
        const std::uint32_t low = four_bytes(at) ^ crc;
        crc = tables[7][low & 0xffU] ^ tables[6][(low >> 8U) & 0xffU] ^ tables[5][(low >> 16U) & 0xffU] ^
              tables[4][low >> 24U] ^ tables[3][at[4]] ^ tables[2][at[5]] ^ tables[1][at[6]] ^ tables[0][at[7]];
    }
    for (; left > 0; --left, ++at) crc = tables[0][(crc ^ *at) & 0xffU] ^ (crc >> 8U);
    return ~crc;
}

}  // namespace tavrik
