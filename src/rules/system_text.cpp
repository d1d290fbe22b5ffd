#include "rules/system_text.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <algorithm>
#endif

namespace tavrik {

#ifdef _WIN32
std::wstring folded_name(std::wstring_view name) {
    // CompareStringOrdinal ignores case by upper-casing both texts with the
    // system's own table, unit by unit, then comparing them as numbers
    // ([MS-UCODEREF] 3.1.5.5.1); LCMapStringEx with the invariant locale
    // applies that upper-casing.
    std::wstring folded(name);
    const int length = static_cast<int>(folded.size());
    if (length > 0 && LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), length, folded.data(), length,
                                    nullptr, nullptr, 0) != length) {
        folded.assign(name);
    }
    return folded;
}

std::string utf8_text(const std::filesystem::path& path) {
    // A Windows name may hold an unpaired surrogate, which path::u8string
    // refuses to convert.
    const std::wstring& wide = path.native();
    const int length = static_cast<int>(wide.size());
    std::string text(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
    return text;
}
#else
std::wstring folded_name(std::wstring_view name) {
    std::wstring folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; });
    return folded;
}

std::string utf8_text(const std::filesystem::path& path) { return path.string(); }
#endif

}  // namespace tavrik
