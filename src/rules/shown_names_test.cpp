#include "rules/shown_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tavrik {
namespace {

TEST(DisplayName, IsTheNameInUtf8) {
    const std::u8string name = u8"маршрут 路线.wpt";
    EXPECT_EQ(display_name(name), std::string(name.begin(), name.end()));
#ifdef _WIN32
    // An unpaired surrogate, which Windows allows in a name, shows as U+FFFD.
    EXPECT_EQ(display_name(L"a\xD800z.wpt"), "a\xEF\xBF\xBDz.wpt");
#endif
}

// No byte of a name may move the cursor or start a terminal escape.
TEST(DisplayName, ShowsControlCharactersAsTheirBytes) {
    const struct {
        std::filesystem::path name;
        std::string shown;
    } cases[] = {
        {u8"a\tb.wpt", "a\\x09b.wpt"},
        {u8"a\u007fb.wpt", "a\\x7fb.wpt"},
        {u8"a\u009b31mb.wpt", "a\\xc2\\x9b31mb.wpt"},  // CSI, which starts an escape sequence
        {u8"a\u0085b.wpt", "a\\xc2\\x85b.wpt"},
        {u8"\u00a0\u00ff.wpt", "\xc2\xa0\xc3\xbf.wpt"},  // printable: as they stand
#ifndef _WIN32
        {"a\x9b"
         "b\xff.wpt",
         "a\\x9bb\xff.wpt"},  // not UTF-8: the byte alone
#endif
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(display_name(name), shown) << shown;
}

}  // namespace
}  // namespace tavrik
