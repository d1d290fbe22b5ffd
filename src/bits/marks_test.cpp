#include "bits/marks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tavrik {
namespace {

// The marks the slow, obvious way: byte by byte.
std::vector<std::uint64_t> reference_marks(std::string_view bytes, char wanted) {
    std::vector<std::uint64_t> marks(mark_words_for(bytes.size()));
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == wanted) marks[at / 64] |= std::uint64_t{1} << (at % 64);
    }
    return marks;
}

// Whether a CR stands without an LF after it, the slow, obvious way.
bool reference_lone_cr(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n')) return true;
    }
    return false;
}

// The words of 64 bytes that hold a lone CR, the slow way: a CR in a word's
// last byte is found with the next word, which its LF would begin, unless it
// ends the bytes.
std::vector<std::uint64_t> reference_lone_cr_words(std::string_view bytes) {
    std::vector<std::uint64_t> words(word_set_words_for(bytes.size()));
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\r' || (at + 1 < bytes.size() && bytes[at + 1] == '\n')) continue;
        const std::size_t word = at % 64 == 63 && at + 1 < bytes.size() ? at / 64 + 1 : at / 64;
        words[word / 64] |= std::uint64_t{1} << (word % 64);
    }
    return words;
}

// Random blocks of every length from 0 to 200 bytes, at every alignment in
// memory, of bytes that are commas, line feeds and CRs or differ from them in
// one bit, and bytes above 127, marked by every way this processor has.
TEST(MarkBlock, MarksEveryCommaAndLineFeedAndNothingElse) {
    const std::string alphabet = ",\n\x2d\x0a\x0b\x08\xac\x8a\x80\xff\r.0a";
    std::mt19937 random{64};
    std::string buffer(200 + 16, ' ');
    for (std::size_t length = 0; length <= 200; ++length) {
        for (std::size_t alignment = 0; alignment < 16; ++alignment) {
            for (std::size_t at = 0; at < length; ++at) buffer[alignment + at] = alphabet[random() % alphabet.size()];
            const std::string_view bytes{buffer.data() + alignment, length};
            // One word more than needed, to see that nothing is written past the end.
            for (const auto mark : mark_block_ways()) {
                std::vector<std::uint64_t> commas(mark_words_for(length) + 1, 0x5a5a);
                std::vector<std::uint64_t> line_feeds(mark_words_for(length) + 1, 0x5a5a);
                std::vector<std::uint64_t> lone_words(word_set_words_for(length), 0x5a5a);
                const bool lone = mark(bytes, commas.data(), line_feeds.data(), lone_words.data());
                ASSERT_EQ(lone, reference_lone_cr(bytes)) << "length " << length << ", alignment " << alignment;
                ASSERT_EQ(lone_words, reference_lone_cr_words(bytes))
                    << "length " << length << ", alignment " << alignment;
                EXPECT_EQ(commas.back(), 0x5a5aU);
                commas.pop_back();
                line_feeds.pop_back();
                ASSERT_EQ(commas, reference_marks(bytes, ',')) << "length " << length << ", alignment " << alignment;
                ASSERT_EQ(line_feeds, reference_marks(bytes, '\n'))
                    << "length " << length << ", alignment " << alignment;
            }
        }
    }
}

// CR LF at every place, across the words of 64 bytes and the sixteen-byte
// steps, is no lone CR; a CR moved off its LF, at any place, is one.
TEST(MarkBlock, TellsALoneCarriageReturnFromCrLf) {
    std::string lines;
    for (std::size_t length = 0; lines.size() < 260; ++length) lines += std::string(length % 70, 'x') + "\r\n";
    for (const auto mark : mark_block_ways()) {
        std::vector<std::uint64_t> commas(mark_words_for(lines.size()));
        std::vector<std::uint64_t> line_feeds(mark_words_for(lines.size()));
        EXPECT_FALSE(mark(lines, commas.data(), line_feeds.data(), nullptr));
        for (std::size_t at = 0; at + 1 < lines.size(); ++at) {
            if (lines[at] != '\r') continue;
            std::string moved = lines;
            std::swap(moved[at], moved[at - 1 < at ? at - 1 : at]);
            if (moved == lines) continue;
            ASSERT_TRUE(mark(moved, commas.data(), line_feeds.data(), nullptr)) << at;
        }
        EXPECT_TRUE(mark(lines + "\r", commas.data(), line_feeds.data(), nullptr))
            << "its LF may come in the next block";
    }
}

// The bytes from `first` to `last` touch a word that is marked, across the
// 64 words each word of the set holds.
TEST(AnyWordMarked, LooksAtEveryWordTheBytesTouch) {
    const std::vector<std::uint64_t> words{std::uint64_t{1} << 3U, std::uint64_t{1}};  // words 3 and 64
    constexpr std::size_t word = bytes_per_mark_word;
    EXPECT_TRUE(any_word_marked(words.data(), 3 * word, 3 * word + 1));
    EXPECT_TRUE(any_word_marked(words.data(), 2 * word + 10, 3 * word + 1));
    EXPECT_FALSE(any_word_marked(words.data(), 2 * word + 10, 3 * word));
    EXPECT_FALSE(any_word_marked(words.data(), 4 * word, 64 * word));
    EXPECT_TRUE(any_word_marked(words.data(), 4 * word, 64 * word + 1));
    EXPECT_FALSE(any_word_marked(words.data(), 100, 100));
}

TEST(NextMark, FindsTheFirstMarkInARange) {
    const std::string bytes = std::string(70, 'x') + "\n" + std::string(100, 'x') + "\n";
    std::vector<std::uint64_t> commas(mark_words_for(bytes.size()));
    std::vector<std::uint64_t> line_feeds(mark_words_for(bytes.size()));
    mark_block(bytes, commas.data(), line_feeds.data());
    const struct {
        std::size_t from, to, expected;
    } cases[] = {{0, bytes.size(), 70},
                 {70, bytes.size(), 70},
                 {71, bytes.size(), 171},
                 {0, 70, 70},
                 {71, 171, 171},
                 {172, bytes.size(), bytes.size()},
                 {5, 5, 5},
                 {0, 64, 64}};
    for (const auto& [from, to, expected] : cases) {
        EXPECT_EQ(next_mark(line_feeds.data(), from, to), expected) << from << " to " << to;
    }
}

}  // namespace
}  // namespace tavrik
