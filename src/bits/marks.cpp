#include "bits/marks.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "bits/word_bits.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif
// AVX2 is no part of the x86-64 baseline: compiled for one function alone
// and used where the processor says it has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVRIK_AVX2 1
#include <immintrin.h>
#endif

namespace tavrik {
namespace {

// Sixteen bytes at a time, with the vector extensions that GCC and Clang
// share: plain code for every target, which the compiler maps onto the
// vector instructions there are.
using byte_vector = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t vector_size = sizeof(byte_vector);

// 0xff in every byte that equals `wanted`, 0 in every other.
byte_vector bytes_equal(byte_vector bytes, unsigned char wanted) {
    return reinterpret_cast<byte_vector>(bytes == wanted);  // NOLINT: the comparison's own 0/-1 bytes
}

// One bit for each of the sixteen flag bytes (0 or 0xff), by the code of
// every target: a multiply-gather for each half.
std::uint64_t flag_bits(byte_vector flags) {
    std::array<std::uint64_t, 2> halves{};
    std::memcpy(halves.data(), &flags, sizeof flags);
    return word_bits::top_bits(halves[0]) | (std::uint64_t{word_bits::top_bits(halves[1])} << 8U);
}

struct mark_pair {
    std::uint64_t commas = 0;
    std::uint64_t line_feeds = 0;
    std::uint64_t carriage_returns = 0;  // not kept: only whether one stands without its LF
};

// The CRs that no LF follows, word by word: a CR in a word's last byte waits
// for the next word's first. One that ends the bytes counts, since its LF
// may come with the next block.
// `words`, where given, gets a bit for each word of marks that has one.
struct lone_carriage_returns {
    std::uint64_t found = 0;
    std::uint64_t waiting = 0;
    std::uint64_t* words = nullptr;
    std::size_t word = 0;  // the word of marks added next

    void add(const mark_pair& marks) {
        constexpr std::uint64_t last_byte = std::uint64_t{1} << (bytes_per_mark_word - 1);
        const std::uint64_t here =
            (waiting & ~marks.line_feeds) | (marks.carriage_returns & ~(marks.line_feeds >> 1U) & ~last_byte);
        found |= here;
        if (here != 0) note_word(word);
        waiting = marks.carriage_returns >> (bytes_per_mark_word - 1);
        ++word;
    }
    // Word `at`, looked at by other means with the byte after each CR at
    // hand, has lone CRs (`bits`: where they lie): one in its last byte
    // counts with the next word, as add counts it.
    void found_in(std::size_t at, std::uint64_t bits) {
        constexpr std::uint64_t last_byte = std::uint64_t{1} << (bytes_per_mark_word - 1);
        found |= bits;
        if ((bits & ~last_byte) != 0) note_word(at);
        if ((bits & last_byte) != 0) note_word(at + 1);
    }
    // Whether there was one, the bytes ended: a CR that ends them is one.
    bool any() {
        if (waiting != 0 && word > 0) note_word(word - 1);
        return (found | waiting) != 0;
    }

private:
    void note_word(std::size_t at) const {
        if (words != nullptr) words[at / bytes_per_mark_word] |= std::uint64_t{1} << (at % bytes_per_mark_word);
    }
};

// A set of words of lone_cr_words for `bytes`, cleared before the marking.
lone_carriage_returns watching(std::string_view bytes, std::uint64_t* lone_cr_words) {
    if (lone_cr_words != nullptr) std::fill_n(lone_cr_words, word_set_words_for(bytes.size()), 0);
    return {.found = 0, .waiting = 0, .words = lone_cr_words, .word = 0};
}

// The marks of 64 bytes, sixteen at a time by `sixteen` (the marks of
// sixteen bytes, in their low bits), gathered in registers: written through
// pointers, each part would go to memory, since the bytes might lie under
// them.
template <mark_pair (*sixteen)(const char*)>
mark_pair mark_sixteens(const char* bytes) {
    mark_pair marks;
    for (std::size_t part = 0; part < bytes_per_mark_word / vector_size; ++part) {
        const mark_pair found = sixteen(bytes + part * vector_size);
        const unsigned shift = static_cast<unsigned>(part * vector_size);
        marks.commas |= found.commas << shift;
        marks.line_feeds |= found.line_feeds << shift;
        marks.carriage_returns |= found.carriage_returns << shift;
    }
    return marks;
}

// Sixteen bytes by the code of every target.
mark_pair sixteen_portable(const char* bytes) {
    byte_vector chunk;
    std::memcpy(&chunk, bytes, vector_size);
    return {flag_bits(bytes_equal(chunk, ',')), flag_bits(bytes_equal(chunk, '\n')),
            flag_bits(bytes_equal(chunk, '\r'))};
}

mark_pair mark_word_portable(const char* bytes) { return mark_sixteens<sixteen_portable>(bytes); }

#if defined(__SSE2__)
// The same with SSE2, which every x86-64 processor has: one instruction
// gathers the top bit of each of sixteen bytes (_mm_movemask_epi8).
mark_pair sixteen_sse2(const char* bytes) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const auto bits = [](__m128i flags) { return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(flags))}; };
    return {bits(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(','))), bits(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))),
            bits(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')))};
}

mark_pair mark_word(const char* bytes) { return mark_sixteens<sixteen_sse2>(bytes); }
#elif defined(__wasm_simd128__)
// The same with WebAssembly's SIMD, which the page's module is built with:
// i8x16.bitmask gathers the top bit of each of sixteen bytes.
mark_pair sixteen_wasm(const char* bytes) {
    const v128_t chunk = wasm_v128_load(bytes);
    const auto bits = [](v128_t flags) { return std::uint64_t{wasm_i8x16_bitmask(flags)}; };
    return {bits(wasm_i8x16_eq(chunk, wasm_i8x16_splat(','))), bits(wasm_i8x16_eq(chunk, wasm_i8x16_splat('\n'))),
            bits(wasm_i8x16_eq(chunk, wasm_i8x16_splat('\r')))};
}

mark_pair mark_word(const char* bytes) { return mark_sixteens<sixteen_wasm>(bytes); }
#else
mark_pair mark_word(const char* bytes) { return mark_word_portable(bytes); }
#endif

// `lone`: what the bytes before these left waiting.
template <mark_pair (*mark)(const char*)>
bool mark_words(std::string_view bytes, std::uint64_t* commas, std::uint64_t* line_feeds,
                lone_carriage_returns lone = {}) {
    const std::size_t whole_words = bytes.size() / bytes_per_mark_word;
    for (std::size_t word = 0; word < whole_words; ++word) {
        const mark_pair marks = mark(bytes.data() + word * bytes_per_mark_word);
        commas[word] = marks.commas;
        line_feeds[word] = marks.line_feeds;
        lone.add(marks);
    }
    const std::size_t rest = bytes.size() % bytes_per_mark_word;
    if (rest == 0) return lone.any();
    // The last bytes through a copy with no commas or line feeds after them.
    std::array<char, bytes_per_mark_word> last{};
    std::memcpy(last.data(), bytes.data() + whole_words * bytes_per_mark_word, rest);
    const mark_pair marks = mark(last.data());
    commas[whole_words] = marks.commas;
    line_feeds[whole_words] = marks.line_feeds;
    lone.add(marks);
    return lone.any();
}

// The way every processor of the target has: SSE2 on x86-64, WebAssembly
// SIMD in the page's module, the portable code elsewhere.
bool mark_block_baseline(std::string_view bytes, std::uint64_t* commas, std::uint64_t* line_feeds,
                         std::uint64_t* lone_cr_words) {
    return mark_words<mark_word>(bytes, commas, line_feeds, watching(bytes, lone_cr_words));
}

#if defined(TAVRIK_AVX2)
__attribute__((target("avx2"), always_inline)) inline std::uint64_t bits(__m256i flags) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(flags))};
}

// The marks of one byte value in a word of 64 bytes, read as two halves.
__attribute__((target("avx2"), always_inline)) inline std::uint64_t marks_of(__m256i low, __m256i high,
                                                                             __m256i wanted) {
    return bits(_mm256_cmpeq_epi8(low, wanted)) | bits(_mm256_cmpeq_epi8(high, wanted)) << 32U;
}

__attribute__((target("avx2"), always_inline)) inline __m256i load(const char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// The CRs of a word of 64 bytes that no LF follows, as 32-byte flags: the
// same bytes read again one byte on give each CR's next byte in the same
// place, the next word's first included.
__attribute__((target("avx2"), always_inline)) inline __m256i lone_crs(__m256i bytes, __m256i next_bytes) {
    return _mm256_andnot_si256(_mm256_cmpeq_epi8(next_bytes, _mm256_set1_epi8('\n')),
                               _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')));
}

// Thirty-two bytes to an instruction: half the work of mark_word for each
// word. A word whose next byte lies in the block is looked at for lone CRs
// by one test of the flags, and their places gathered only where there are
// any; the last word of a block that ends with a word, and the last bytes,
// less than a word, go the SSE2 way.
__attribute__((target("avx2"))) bool mark_block_avx2(std::string_view bytes, std::uint64_t* commas,
                                                     std::uint64_t* line_feeds, std::uint64_t* lone_cr_words) {
    const __m256i comma = _mm256_set1_epi8(',');
    const __m256i line_feed = _mm256_set1_epi8('\n');
    // The words whose next byte lies in the block: all but one that ends it.
    const std::size_t with_next_byte = bytes.empty() ? 0 : (bytes.size() - 1) / bytes_per_mark_word;
    lone_carriage_returns lone = watching(bytes, lone_cr_words);
    std::size_t word = 0;
    for (; word < with_next_byte; ++word) {
        const char* const at = bytes.data() + word * bytes_per_mark_word;
        const __m256i low = load(at);
        const __m256i high = load(at + 32);
        commas[word] = marks_of(low, high, comma);
        line_feeds[word] = marks_of(low, high, line_feed);
        const __m256i lone_low = lone_crs(low, load(at + 1));
        const __m256i lone_high = lone_crs(high, load(at + 33));
        const __m256i either = _mm256_or_si256(lone_low, lone_high);
        if (_mm256_testz_si256(either, either) == 0) lone.found_in(word, bits(lone_low) | bits(lone_high) << 32U);
    }
    lone.word = word;
    const std::size_t done = word * bytes_per_mark_word;
    return mark_words<mark_word>(bytes.substr(done), commas + word, line_feeds + word, lone);
}

bool has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

}  // namespace

bool mark_block(std::string_view bytes, std::uint64_t* commas, std::uint64_t* line_feeds,
                std::uint64_t* lone_cr_words) {
#if defined(TAVRIK_AVX2)
    static const bool avx2 = has_avx2();
    if (avx2) return mark_block_avx2(bytes, commas, line_feeds, lone_cr_words);
#endif
    return mark_block_baseline(bytes, commas, line_feeds, lone_cr_words);
}

bool mark_block_portable(std::string_view bytes, std::uint64_t* commas, std::uint64_t* line_feeds,
                         std::uint64_t* lone_cr_words) {
    return mark_words<mark_word_portable>(bytes, commas, line_feeds, watching(bytes, lone_cr_words));
}

std::vector<mark_function> mark_block_ways() {
    std::vector<mark_function> ways{mark_block_portable, mark_block_baseline};
#if defined(TAVRIK_AVX2)
    if (has_avx2()) ways.push_back(mark_block_avx2);
#endif
    return ways;
}

std::size_t next_mark(const std::uint64_t* marks, std::size_t from, std::size_t to) {
    if (from >= to) return to;
    std::size_t word = from / bytes_per_mark_word;
    // The marks of the first word from `from` on, shifted down to bit 0.
    std::uint64_t bits = marks[word] >> (from % bytes_per_mark_word);
    std::size_t found = from;
    const std::size_t last_word = (to - 1) / bytes_per_mark_word;
    while (bits == 0) {
        if (++word > last_word) return to;
        bits = marks[word];
        found = word * bytes_per_mark_word;
    }
    return std::min(found + static_cast<std::size_t>(std::countr_zero(bits)), to);
}

}  // namespace tavrik
