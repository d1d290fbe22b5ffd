/*
 * Pins the exact wording of the messages, so a reworded one fails here. The quoting cases come
 * first, since the lines about records embed a field in that quoted form; the last test checks
 * whole lines with file, line number and reason.
 */
#include "rules/messages.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

using namespace std::string_literals;

TEST(Quoted, ShowsPrintableAsciiAsItIsAndEveryOtherByteEscaped) {
    // The text is a std::string, not a const char*, because one case holds a zero byte that would
    // end a C string.
    const struct {
        std::string text;
        const char* shown;
    } cases[] = {
        {"05-MAY-09 1:20:30PM.", R"("05-MAY-09 1:20:30PM.")"},
        {"", R"("")"},
        {"say \"noon\"", R"("say \"noon\"")"},
        {"a\\b", R"("a\\b")"},
        {"\t\r\x7f\x1a"s + "\0\xe9\xff"s, R"("\x09\x0d\x7f\x1a\x00\xe9\xff")"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(quoted_text(text), shown) << text;
}

TEST(Quoted, CutsAFieldTooLongForALineAndSaysSo) {
    // 61 spaces and 20 characters make 81 bytes, one over the limit, so only the final x is cut.
    // Without its first space the field has exactly 80 and is shown whole.
    const std::string padded = std::string(longest_quoted_field - 19, ' ') + "05-MAY-09 1:20:30PMx";
    EXPECT_EQ(quoted_field(padded), quoted_text(padded.substr(0, longest_quoted_field)) + "... (81 bytes)");
    EXPECT_EQ(quoted_field(padded.substr(1)), quoted_text(padded.substr(1)));
}

TEST(Messages, NameTheFileAndTheLine) {
    EXPECT_EQ(record_finding_line("trip.wpt", record_finding::no_stamp, 17, "05-MAY-09 1:20:30PM."),
              R"(trip.wpt:17: field 11 holds no time stamp: "05-MAY-09 1:20:30PM.")");
    EXPECT_EQ(record_finding_line("trip.wpt", record_finding::doubtful_stamp, 18, "05-MAY-09 1:20 30PM"),
              R"(trip.wpt:18: field 11 holds a doubtful time stamp: "05-MAY-09 1:20 30PM")");
    EXPECT_EQ(record_finding_line("trip.wpt", record_finding::carried, 19, "29-FEB-09 1:20:30PM"),
              R"(trip.wpt:19: field 11 carried: "29-FEB-09 1:20:30PM")");
    EXPECT_EQ(same_output_error("trip.txt", "trip.wpt", "trip_.wpt"),
              "error: cannot convert trip.txt: trip.wpt gives the same output trip_.wpt");
    // An error code of 0 gives no reason of its own, so EIO's text is expected.
    EXPECT_EQ(cannot_read_error(standard_input_name, 0), "error: cannot read standard input: " + reason(EIO));
}

}  // namespace
}  // namespace tavrik
