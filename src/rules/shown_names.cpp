#include "rules/shown_names.hpp"

#include "rules/messages.hpp"
#include "rules/names.hpp"

namespace tavrik {

// A control character that a terminal may act on: below 0x20, DEL, and the
// C1 controls (U+0080 to U+009F; U+009B starts an escape sequence).
std::string display_name(const std::filesystem::path& path) {
    const std::string text = utf8_text(path);
    // In UTF-8 a C1 control is 0xC2 and a byte of 0x80 to 0x9F; in other
    // bytes, that byte alone.
    const bool utf8 = is_utf8(text);
    const auto is_c1 = [](unsigned char byte) { return byte >= 0x80 && byte <= 0x9f; };
    std::string shown;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7f || (!utf8 && is_c1(byte))) {
            append_escaped(shown, byte);
        } else if (utf8 && byte == 0xc2 && at + 1 < text.size() && is_c1(static_cast<unsigned char>(text[at + 1]))) {
            append_escaped(shown, byte);
            append_escaped(shown, static_cast<unsigned char>(text[++at]));
        } else {
            shown += text[at];
        }
    }
    return shown;
}

}  // namespace tavrik
