#pragma once

// The structure of a block of a waypoint file, found in one pass: every comma
// and every line feed marked, one bit per byte, 64 bytes to a word (bit i of
// word w marks byte 64w + i). Lines and fields are then found from the marks
// a word at a time, not byte by byte.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrik {

inline constexpr std::size_t bytes_per_mark_word = 64;

constexpr std::size_t mark_words_for(std::size_t bytes) {
    return (bytes + bytes_per_mark_word - 1) / bytes_per_mark_word;
}

// The words an array of marks for `bytes` bytes holds: a word more than they
// fill, so that the 64 marks from any place up to the end can be read as two
// words without a test for the last.
constexpr std::size_t mark_room_for(std::size_t bytes) { return mark_words_for(bytes) + 1; }

// The words of a bit set of the words of marks, one bit a word of marks
// (lone_cr_words): bit i of word w stands for the word of marks 64w + i.
constexpr std::size_t word_set_words_for(std::size_t bytes) {
    return (mark_words_for(bytes) + bytes_per_mark_word - 1) / bytes_per_mark_word;
}

// Marks `bytes` into mark_words_for(bytes.size()) words of each kind; the
// bits past the end of the bytes are 0. Returns whether the bytes may hold a
// lone CR: one that no LF follows, or one that ends them (its LF may come
// with the next block). Where `lone_cr_words` is given (word_set_words_for
// words, cleared here), each word of 64 bytes that holds such a CR, or
// begins with the LF-less byte after one in the word before, has its bit
// set, so that only the lines of those words need a look of their own.
// Processor-specific instructions where there are: SSE2 on x86-64, and AVX2
// where the processor has it.
bool mark_block(std::string_view bytes, std::uint64_t* commas, std::uint64_t* line_feeds,
                std::uint64_t* lone_cr_words = nullptr);
// The same by the code of every target, which mark_block uses elsewhere.
bool mark_block_portable(std::string_view bytes, std::uint64_t* commas, std::uint64_t* line_feeds,
                         std::uint64_t* lone_cr_words = nullptr);

// Whether a word of marks from `first` to `last` (bytes, `last` past the
// end) has its bit in a set that lone_cr_words gave; inline, for a test on
// every line of a block that holds a lone CR.
inline bool any_word_marked(const std::uint64_t* words, std::size_t first, std::size_t last) {
    if (first >= last) return false;
    const std::size_t to = (last - 1) / bytes_per_mark_word;
    for (std::size_t word = first / bytes_per_mark_word; word <= to; ++word)
        if ((words[word / bytes_per_mark_word] >> (word % bytes_per_mark_word) & 1U) != 0) return true;
    return false;
}

// Every way of marking that this build and this processor have, the portable
// one first: each must mark as the others do.
using mark_function = bool (*)(std::string_view, std::uint64_t*, std::uint64_t*, std::uint64_t*);
std::vector<mark_function> mark_block_ways();

// Where the first mark at or after bit `from` and before bit `to` stands, or
// `to` when there is none.
std::size_t next_mark(const std::uint64_t* marks, std::size_t from, std::size_t to);

}  // namespace tavrik
