#include "waypoint/record.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bits/marks.hpp"

namespace tavrik {
namespace {

struct rewritten {
    std::string text;
    bool converted;
    bool operator==(const rewritten&) const = default;
};

// A text with its commas marked as the conversion marks them, starting
// `offset` bytes into its block, so that every alignment can be had. Commas
// stand before and after it in the block, as the lines around a line do.
class marked_line {
public:
    explicit marked_line(std::string_view text, std::size_t offset = 0)
        : block_(std::string(offset, ',') + std::string{text} + std::string(70, ',')),
          commas_(mark_room_for(block_.size())),
          line_feeds_(mark_room_for(block_.size())),
          offset_{offset} {
        mark_block(block_, commas_.data(), line_feeds_.data());
    }
    marked_text text() const {
        return {std::string_view{block_}.substr(offset_, block_.size() - offset_ - 70), commas_.data(), offset_};
    }

private:
    std::string block_;
    std::vector<std::uint64_t> commas_;
    std::vector<std::uint64_t> line_feeds_;
    std::size_t offset_;
};

// The record as the conversion writes it, or as it stands without a time stamp.
rewritten convert(std::string_view line) {
    const marked_line marked{line};
    const auto record = rewrite_record(marked.text());
    if (!record) return {std::string{line}, false};
    std::string output(line.size() + longest_date_field, '\0');
    output.resize(static_cast<std::size_t>(write_record(output.data(), *record) - output.data()));
    return {output, true};
}

// GoogleTest finds the printer of a type by this name.
void PrintTo(const rewritten& record, std::ostream* os) {  // NOLINT(readability-identifier-naming)
    *os << (record.converted ? "converted " : "unchanged ") << '"' << record.text << '"';
}

TEST(RewriteRecord, ReplacesTheDateFieldAndKeepsEveryOtherByte) {
    const struct {
        const char* line;
        const char* output;
    } cases[] = {
        {"WP,0001,CAMP,52.5123456,  39000.0000000,13.4012345,0,0,1,34.5,05-MAY-09 1:20:30PM,note",
         "WP,0001,CAMP,52.5123456,39938.5559028,13.4012345,0,0,1,34.5,05-MAY-09 1:20:30PM,note"},
        // An empty date field gets the whole field inserted.
        {"a,b,c,d,,f,g,h,i,j,05-MAY-09 1:20:30PM,l", "a,b,c,d,39938.5559028,f,g,h,i,j,05-MAY-09 1:20:30PM,l"},
        // A wider old field leaves nothing of itself behind.
        {"a,b,c,d,12345678901234567890.5,f,g,h,i,j,05-MAY-09 1:20:30PM",
         "a,b,c,d,39938.5559028,f,g,h,i,j,05-MAY-09 1:20:30PM"},
        // Exactly ten commas: field 11 is the last one, up to the end of the line.
        {"a,b,c,d,e,f,g,h,i,j,05-MAY-09 11:20:30AM", "a,b,c,d,39938.4725694,f,g,h,i,j,05-MAY-09 11:20:30AM"},
        // Spaces belong to their fields.
        {" a , b ,c , d ,  e ,  f ,g,h,i, j ,05-MAY-09 1:20:30PM ,  l ",
         " a , b ,c , d ,39938.5559028,  f ,g,h,i, j ,05-MAY-09 1:20:30PM ,  l "},
        // The whole of field 11 is read: a stamp padded past its 30th character.
        {"WP,1,X,46.5,,11.7,18,1,0,100.0,             05-MAY-09 1:20:30PM,r",
         "WP,1,X,46.5,39938.5559028,11.7,18,1,0,100.0,             05-MAY-09 1:20:30PM,r"},
        // Other forms, and a stamp that ends the last field of a line ending in CR CR LF.
        {"a,b,c,d,e,f,g,h,i,j,2009-05-05T13:20:30Z,l", "a,b,c,d,39938.5559028,f,g,h,i,j,2009-05-05T13:20:30Z,l"},
        {"a,b,c,d,e,f,g,h,i,j, May 5 2009 1:20:30 p.m.\r",
         "a,b,c,d,39938.5559028,f,g,h,i,j, May 5 2009 1:20:30 p.m.\r"},
        // The comma that closes the stamp lies 65 bytes after the date field's.
        {"a,b,c,d,e,f,g,h,i,j,2009-05-05 13:20:30.1111111111111111111111111111111111,",
         "a,b,c,d,39938.5559028,f,g,h,i,j,2009-05-05 13:20:30.1111111111111111111111111111111111,"},
    };
    for (const auto& [line, output] : cases) EXPECT_EQ(convert(line), (rewritten{output, true})) << line;
}

TEST(RewriteRecord, LeavesARecordWithoutTimeStampAsItStands) {
    const char* const cases[] = {
        "",
        "a,b,c,d,e,f,g,h,i,05-MAY-09 1:20:30PM",                  // nine commas
        "a,b,c,d,e,f,g,h,i,j,",                                   // field 11 empty
        "a,b,c,d,e,f,g,h,i,j,,05-MAY-09 1:20:30PM",               // the stamp stands in field 12
        "a,b,c,d,e,f,g,h,i,j,05-MAY-09 1:20:3,0PM",               // cut short by a comma
        "a,b,c,d,e,f,g,h,i,j,05-MAY-09           1:20:30PMX",     // the X is the 30th character
        "a,b,c,d,e,f,g,h,i,j,05-MAY-09            1:20:30PMX,l",  // and the 31st
        "a,b,c,d,old,f,g,h,i,j,no time stamp here",
    };
    for (const char* line : cases) EXPECT_EQ(convert(line), (rewritten{line, false})) << line;
}

// Records of every shape, fields short and long, so that the commas fall
// anywhere in the words of marks, against a record split at its commas
// byte by byte: field 5 replaced when field 11 is the stamp.
TEST(RewriteRecord, FindsTheFieldsWhereverTheCommasFall) {
    std::uint32_t random = 54321;
    const auto next = [&random](std::uint32_t below) {
        random = random * 1103515245U + 12345U;
        return (random >> 16U) % below;
    };
    for (int sample = 0; sample < 20000; ++sample) {
        std::vector<std::string> fields(9 + next(5));
        for (std::string& field : fields) field.assign(next(4) == 0 ? next(90) : next(8), 'x');
        if (fields.size() > 10 && next(8) != 0)
            fields[10] = next(2) == 0 ? "05-MAY-09 1:20:30PM" : " 05-May-09 1:20:30pm ";
        std::string line;
        for (const std::string& field : fields) line += field + ',';
        line.pop_back();
        const bool stamped = fields.size() > 10 && fields[10].find("05-") != std::string::npos;
        std::string expected;
        for (std::size_t field = 0; field < fields.size(); ++field) {
            expected += field == 4 && stamped ? "39938.5559028" : fields[field];
            expected += ',';
        }
        expected.pop_back();
        const marked_line marked{line, next(64)};
        const auto record = rewrite_record(marked.text());
        ASSERT_EQ(record.has_value(), stamped) << line;
        if (!record) continue;
        std::string output(line.size() + longest_date_field, '\0');
        output.resize(static_cast<std::size_t>(write_record(output.data(), *record) - output.data()));
        ASSERT_EQ(output, expected);
    }
}

// The commas are found from their marks, a word at a time, from any place in
// a block; a byte-by-byte count is the measure.
// '-' follows commas in negative coordinates and is one bit away from a
// comma, as are 0xac and the other characters here.
TEST(AfterCommas, FindsTheCommaOfEachNumber) {
    const std::string dense = ",,,-a\xac+.\x80";
    const std::string sparse =
        ",-a\xac+.\x80"
        "bcdefghijklmnopqrstuvwxyz0123456789";
    std::uint32_t random = 12345;
    // Up to three words of commas and more, sparse or dense.
    for (std::size_t length = 0; length <= 200; length += length < 40 ? 1 : 7) {
        for (int sample = 0; sample < 50; ++sample) {
            const std::string& alphabet = sample % 2 == 0 ? dense : sparse;
            std::string text;
            for (std::size_t at = 0; at < length; ++at) {
                random = random * 1103515245U + 12345U;
                text += alphabet[(random >> 16U) % alphabet.size()];
            }
            const marked_line marked{text, (random >> 8U) % 70};
            for (std::size_t count = 0; count <= 40; ++count) {
                std::size_t expected = count == 0 ? 0 : std::string::npos;
                for (std::size_t at = 0, seen = 0; count > 0 && at < text.size(); ++at) {
                    if (text[at] == ',' && ++seen == count) {
                        expected = at + 1;
                        break;
                    }
                }
                EXPECT_EQ(after_commas(marked.text(), count), expected) << '"' << text << "\" " << count;
            }
        }
    }
}

}  // namespace
}  // namespace tavrik
