#include "engine/convert_bytes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "timestamp/time_stamp.hpp"

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace tavrik {
namespace {

using namespace std::string_literals;

struct converted_file {
    std::string bytes;
    conversion_summary summary;
};

// Blocks of `block` bytes for the worker threads, so that any input, however
// small, goes their way.
conversion_tuning threaded(std::size_t block) { return {.block = block, .way = conversion_way::threaded}; }

converted_file convert(const std::string& input_bytes, const conversion_settings& settings = {}) {
    text_source input{input_bytes};
    text_sink output;
    const conversion_summary summary = convert_bytes(input, output, settings);
    return {output.text, summary};
}

const std::string header = "H1\r\nH2\r\nH3\r\nH4\r\n";
const std::string record = "a,b,c,d,old,f,g,h,i,j,05-MAY-09 1:20:30PM,l";
const std::string converted = "a,b,c,d,39938.5559028,f,g,h,i,j,05-MAY-09 1:20:30PM,l";

TEST(ConvertFile, EachLineKeepsItsBytesAndItsLineEnd) {
    const struct {
        std::string input;
        std::string output;
    } cases[] = {
        {header + record + "\r\n", header + converted + "\r\n"},
        {"H1\nH2\nH3\nH4\n" + record + "\n", "H1\nH2\nH3\nH4\n" + converted + "\n"},
        // Mixed line ends stay mixed.
        {header + record + "\n" + record + "\r\n", header + converted + "\n" + converted + "\r\n"},
        // The header is copied even where it looks like a record.
        {record + "\n" + record + "\r\nH3\nH4\n", record + "\n" + record + "\r\nH3\nH4\n"},
        // A lone CR, NUL, Ctrl-Z and bytes above 127 are ordinary characters.
        {"H\r1\r\n\0\r\n\x1a\r\n\xff\xfe\r\n"s + record + ",\r\0\x1a\xe9\r\r\n"s + record + "\r\n",
         "H\r1\r\n\0\r\n\x1a\r\n\xff\xfe\r\n"s + converted + ",\r\0\x1a\xe9\r\r\n"s + converted + "\r\n"},
        // A CR is a line end only right before LF.
        {header + record + "\r", header + converted + "\r\r\n"},
        // A DOS end-of-file mark ends the file as it stands, after a header completed.
        {header + record + "\r\n\x1a", header + converted + "\r\n\x1a"},
        {"H1\r\n\x1a", "H1\r\n\r\n\r\n\r\n\x1a"},
        {header + record + "\r\n\x1a\x1a", header + converted + "\r\n\x1a\x1a\r\n"},
        // The whole of field 11 is read: a stamp padded past its 30th character.
        {header + "a,b,c,d,,f,g,h,i,j," + std::string(40, ' ') + "05-MAY-09 1:20:30PM\r\n",
         header + "a,b,c,d,39938.5559028,f,g,h,i,j," + std::string(40, ' ') + "05-MAY-09 1:20:30PM\r\n"},
    };
    for (const auto& [input, output] : cases) EXPECT_EQ(convert(input).bytes, output) << input;
}

TEST(ConvertFile, AddsLineEndsInTheFilesOwnStyle) {
    const struct {
        std::string input;
        std::string output;
    } cases[] = {
        {header + record, header + converted + "\r\n"},
        {"H1\nH2\nH3\nH4\n" + record, "H1\nH2\nH3\nH4\n" + converted + "\n"},
        {"H1\r\nH2\nH3", "H1\r\nH2\nH3\r\n\r\n"},
        {"H1\nH2\r\n", "H1\nH2\r\n\n\n"},
        {"H1", "H1\n\n\n\n"},
        {"", "\n\n\n\n"},
    };
    for (const auto& [input, output] : cases) EXPECT_EQ(convert(input).bytes, output) << input;
}

TEST(ConvertFile, CountsRecordsLeftUnchangedButNotBlankLines) {
    const converted_file file =
        convert(header + record + "\r\n\r\n \t \r\nnot a record\r\n" + record + "\r\na,b,c,d,e,f,g,h,i,j,k\r\n");
    EXPECT_EQ(count_of(file.summary, record_finding::no_stamp), (record_count{2, 8}));
    EXPECT_EQ(count_of(convert(header + record + "\r\n\r\n").summary, record_finding::no_stamp).records, 0U);
}

TEST(ConvertFile, HandlesALineOfAMegabyteWhole) {
    const std::string remark(std::size_t{1} << 20, 'x');
    EXPECT_EQ(convert(header + record + remark + "\r\n").bytes, header + converted + remark + "\r\n");
    EXPECT_EQ(convert(remark + "\n" + header + record).bytes, remark + "\n" + header + converted + "\n");
}

// However few bytes the window holds at a time, the file comes out the same:
// lines longer than the window go through in pieces, and a record whose
// fields 5 to 11 alone outgrow it makes the window grow.
TEST(ConvertFile, AnyWindowGivesTheSameFile) {
    const std::string wide(70, 'w');
    const std::string inputs[] = {
        header + record + "\r\n" + record + "\n",
        header + record,
        "H1\r\nH2\nH3",
        wide + "\r\nH2\r\nH3\r\nH4\r\n" + record + "\r\n",  // a long first line: CR LF added below
        wide + "\r\n",
        header + wide + "," + record + "\r\n",                                 // long field 1
        header + "a,b,c,d," + wide + ",f,g,h,i,j,05-MAY-09 1:20:30PM,l\r\n",   // long date field
        header + "a,b,c,d,e,f" + wide + ",g,h,i,j,05-MAY-09 1:20:30PM,l\r\n",  // long field 6
        header + "a,b,c,d,e,f,g,h,i,j,05-MAY-09 1:20:30PM" + wide + ",l\r\n",  // long time-stamp field
        header + record + wide + "\r\n" + record + wide,                       // long remarks
        header + "a,b,c,d,e,f,g,h,i,j,05-MAY-09 1:20:30PM\r" + wide + "\r\r\n",
        header + std::string(70, ' ') + "\r\n" + std::string(70, '\t') + "\n" + record + "\r\n",  // blank
        header + wide + "\r\n" + "a,b,c,d,e,f,g,h,i," + wide + "\n",                              // no time stamp
        header + "a,b,c,d," + wide,                                                               // cut short
        header + "a,b,c,d,e,f,g,h,i,j," + wide + "\r",
        // A stamp that ends past the 30th character of its field decides only there.
        header + "a,b,c,d,e,f,g,h,i,j," + std::string(40, ' ') + "05-MAY-09 1:20:30PM\r\n" + record,
        header + "a,b,c,d,e,f,g,h,i,j," + std::string(11, ' ') + "2009-05-05 13:20:30x,l\n",
        header + "a,b,c,d,e,f,g,h,i,j,05-MAY-09 1:20:30" + std::string(40, ' ') + "PM",
    };
    for (const std::string& input : inputs) {
        const converted_file expected = convert(input);
        for (std::size_t window = 2; window <= 100; ++window) {
            const converted_file file = convert(input, {.on_finding = {}, .tuning = {.window = window}});
            ASSERT_EQ(file.bytes, expected.bytes) << "window " << window << ": " << input;
            ASSERT_EQ(file.summary, expected.summary) << "window " << window << ": " << input;
        }
    }
}

// Cut into blocks of whole lines and converted by worker threads, a file
// comes out as the serial conversion gives it, however its lines fall on the
// blocks: lines longer than a block, a header longer than the first, a last
// line without its line end, records that grow by more than half, whose
// block's output spills past its room.
TEST(ConvertFile, InParallelGivesTheSameFileWhateverTheBlocks) {
    std::string many = header;
    for (int line = 0; line < 40; ++line) many += (line % 7 == 3 ? "no stamp" : record) + (line % 2 ? "\r\n" : "\n");
    std::string growing = header;
    for (int line = 0; line < 400; ++line) growing += ",,,,,,,,,,5-MAY-09 1:00\n";
    const std::string wide(150, 'w');
    const std::string inputs[] = {
        many,
        many + record,
        header + record + wide + "\r\n" + many.substr(header.size()) + wide + "," + record + "\r\n",
        wide + "\r\nH2\r\nH3\r\nH4\r\n" + many.substr(header.size()),
        "H1\nH2\nH3\nH4",
        "H1\rH2\rH3\rH4\r" + record + "\r",
        record + "\r\n" + record + "\r\n" + many,
        growing,
        "",
    };
    for (const std::string& input : inputs) {
        const converted_file expected = convert(input);
        // Blocks of 2 to 120 bytes, and one whose output outgrows the room
        // a block's output has (half as much again and 64 bytes).
        std::vector<std::size_t> blocks{4096};
        for (std::size_t block = 2; block <= 120; ++block) blocks.push_back(block);
        for (const std::size_t block : blocks) {
            const converted_file file = convert(input, {.on_finding = {}, .tuning = threaded(block)});
            ASSERT_EQ(file.bytes, expected.bytes) << "block " << block << ": " << input;
            ASSERT_EQ(file.summary, expected.summary) << "block " << block << ": " << input;
        }
    }
}

#ifdef __linux__
// The threads of this process, as the kernel counts them.
int thread_count() {
    std::ifstream status{"/proc/self/status"};
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
    }
    return 0;
}

// Bytes in memory that note, at each read, how many threads the process has.
class thread_counting_source final : public byte_source {
public:
    explicit thread_counting_source(std::string_view text) : text_{text} {}
    std::size_t read(char* data, std::size_t size) override {
        most = std::max(most, thread_count());
        return text_.read(data, size);
    }
    std::uint64_t size_hint() const override { return text_.size_hint(); }
    int most = 0;

private:
    text_source text_;
};

// A file of several blocks is converted by worker threads, which run while
// the next blocks are read; a small one, and one whose records are told of
// as they are found, by the thread that reads it.
TEST(ConvertFile, ALargeFileIsConvertedByWorkerThreads) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: one thread";
    std::string large = header;
    while (large.size() < 6 * block_size) large += record + "\r\n";
    const struct {
        std::string input;
        bool verbose;
        bool threads;
    } cases[] = {
        {large, false, true},
        {large, true, false},
        {header + record + "\r\n", false, false},
    };
    for (const auto& [input, verbose, threads] : cases) {
        thread_counting_source source{input};
        text_sink output;
        conversion_settings settings;
        if (verbose) settings.on_finding = [](record_finding, std::uint64_t, std::string_view) {};
        const int before = thread_count();
        convert_bytes(source, output, settings);
        EXPECT_EQ(source.most > before, threads) << input.size() << " bytes, verbose " << verbose;
    }
}

// The sanitizers reserve address space of their own, which a limit on it
// would cut short.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The memory this process has mapped, as the kernel counts it.
rlim_t mapped_bytes() {
    std::ifstream status{"/proc/self/status"};
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    }
    return RLIM_INFINITY;
}

// Converts `input` in blocks where no thread can be had (no stack for one
// fits in the address space left) and exits with 0 when it gives `expected`.
[[noreturn]] void convert_without_threads(const std::string& input, const converted_file& expected) {
    const rlim_t room = mapped_bytes() + (rlim_t{2} << 20U);
    const rlimit limit{room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
    try {
        std::thread{[] {}}.join();
        std::_Exit(3);  // the limit left room for a thread: the test would show nothing
    } catch (const std::system_error&) {
    }
    const converted_file file = convert(input, {.on_finding = {}, .tuning = threaded(64)});
    std::_Exit(file.bytes == expected.bytes && file.summary == expected.summary ? 0 : 1);
}

// Where no thread can be had, the file is converted all the same, by the
// calling thread.
TEST(ConvertFileDeathTest, FallsBackToTheCallingThreadWhereNoThreadCanBeHad) {
    // An emulator (qemu-user) keeps the guest's address space apart from the
    // process's: a limit on the process leaves the guest its threads.
    if (std::getenv("TAVRIK_TEST_EMULATOR") != nullptr)
        GTEST_SKIP() << "a limit on address space reaches no thread under an emulator";
    const std::string input = header + record + "\r\n" + record + "\r\nno stamp\r\n";
    EXPECT_EXIT(convert_without_threads(input, convert(input)), testing::ExitedWithCode(0), "");
}
#endif
#endif

// Gives its bytes, as many at a time as are asked for, then fails the next
// read as a file can: with EIO.
class failing_read final : public byte_source {
public:
    explicit failing_read(std::string bytes) : bytes_{std::move(bytes)}, rest_{bytes_} {}
    std::size_t read(char* data, std::size_t size) override {
        const std::size_t count = rest_.read(data, size);
        if (count == 0) fail(EIO);
        return count;
    }

private:
    std::string bytes_;
    text_source rest_;
};

TEST(ConvertFile, StopsAtAReadThatFails) {
    // The failure comes in the middle of the second record and of the header.
    const struct {
        std::string readable;
        std::string output;
    } cases[] = {
        {header + record + "\r\n" + "a,b,c,d,old,f", header + converted + "\r\n"},
        {"H1\r\nH2", "H1\r\n"},
    };
    for (const auto& [readable, output] : cases) {
        failing_read input{readable};
        text_sink written;
        convert_bytes(input, written);
        EXPECT_EQ(input.error(), EIO) << readable;
        EXPECT_EQ(written.text, output) << readable;
    }
    // In blocks, the failure stops the conversion all the same. The block
    // being filled when the read failed is dropped, with the whole lines it
    // had: the file is not converted either way. What was written is a part
    // of what the serial way writes, and counted as it; never the line the
    // failure cut, taken for a last line without a line end.
    const std::string readable = header + record + "\r\n" + record + "\r\n" + "a,b,c,d,old,f";
    const std::string serial = header + converted + "\r\n" + converted + "\r\n";
    for (const std::size_t block : {std::size_t{8}, std::size_t{64}, std::size_t{100}, std::size_t{4096}}) {
        failing_read input{readable};
        text_sink written;
        const conversion_summary summary = convert_bytes(input, written, {.on_finding = {}, .tuning = threaded(block)});
        EXPECT_EQ(input.error(), EIO) << block;
        EXPECT_TRUE(serial.starts_with(written.text)) << block << ": " << written.text;
        std::size_t records_written = 0;
        for (std::size_t at = written.text.find(converted); at != std::string::npos;
             at = written.text.find(converted, at + 1)) {
            ++records_written;
        }
        EXPECT_EQ(summary.converted_records, records_written) << block;
        EXPECT_EQ(count_of(summary, record_finding::no_stamp).records, 0U) << block;
    }
}

// Takes `room` bytes, then fails every write as a full disk does.
class failing_write final : public byte_sink {
public:
    explicit failing_write(std::size_t room) : room_{room} {}
    bool write(std::string_view data) override {
        if (data.size() > room_) {
            fail(ENOSPC);
            return false;
        }
        room_ -= data.size();
        return true;
    }

private:
    std::size_t room_;
};

TEST(ConvertFile, StopsAtAWriteThatFails) {
    std::string many = header;
    for (int line = 0; line < 200; ++line) many += record + "\r\n";
    for (const conversion_tuning& tuning :
         {conversion_tuning{.window = 64, .way = conversion_way::serial},
          conversion_tuning{.window = 64, .block = 100, .way = conversion_way::threaded}}) {
        text_source input{many};
        failing_write output{1000};
        convert_bytes(input, output, {.on_finding = {}, .tuning = tuning});
        EXPECT_EQ(output.error(), ENOSPC) << tuning.block;
    }
}

// A summary of records converted, records without a stamp and the first of
// them, the first header line with a waypoint, CRs alone, UTF-16.
conversion_summary summary_of(std::uint64_t converted_records, std::uint64_t no_stamp, std::uint64_t first_no_stamp,
                              std::uint64_t header_waypoint, bool lone_carriage_returns, bool utf16 = false) {
    conversion_summary summary{.converted_records = converted_records,
                               .first_header_waypoint_line = header_waypoint,
                               .lone_carriage_returns = lone_carriage_returns,
                               .utf16 = utf16};
    summary.found[static_cast<std::size_t>(record_finding::no_stamp)] = {no_stamp, first_no_stamp};
    return summary;
}

conversion_summary with_finding(conversion_summary summary, record_finding finding, std::uint64_t records,
                                std::uint64_t first_line) {
    summary.found[static_cast<std::size_t>(finding)] = {records, first_line};
    return summary;
}

// What a file has to show for itself: records converted and left unchanged,
// a header line that holds a waypoint, lines that end in CR alone.
TEST(ConvertFile, SummarisesWhatItConverted) {
    const std::string cr_header = "H1\rH2\rH3\rH4\r";
    const struct {
        std::string input;
        conversion_summary summary;
    } cases[] = {
        {header + record + "\r\n" + record + "\r\nno stamp\r\n", summary_of(2, 1, 7, 0, false)},
        {header, summary_of(0, 0, 0, 0, false)},
        {"", summary_of(0, 0, 0, 0, false)},
        {header + "\r\n \t\r\n", summary_of(0, 0, 0, 0, false)},
        // A file without its header: its first four records pass as one.
        {"no stamp\r\n" + record + "\r\n" + record + "\r\nH4\r\n" + record, summary_of(1, 0, 0, 2, false)},
        // Lines that end in CR alone make one line, and a header line at that.
        {cr_header + record + "\r" + record + "\r", summary_of(0, 0, 0, 1, true)},
        {"\r", summary_of(0, 0, 0, 0, true)},
        {"H1\r\nH2\rH3\r\n", summary_of(0, 0, 0, 0, false)},
        // A DOS end-of-file mark on the last line is no record.
        {header + record + "\r\n\x1a", summary_of(1, 0, 0, 0, false)},
        {header + "\x1a", summary_of(0, 0, 0, 0, false)},
        // A UTF-16 byte-order mark, either way round, at the start of the file only.
        {"\xff\xfeH\0\r\0\n\0"s, summary_of(0, 0, 0, 0, false, true)},
        {"\xfe\xff\0H\0\r\0\nH2\nH3\nH4\n"s + record, summary_of(0, 0, 0, 0, false, true)},
        {header + "\xff\xfe\r\n", summary_of(0, 1, 5, 0, false)},
        // A record after a lone CR in a record line is not converted, and said
        // so; a lone CR among other bytes, or CR CR LF, is only a byte.
        {header + record + "\r" + record + "\r" + record + "\r\nx\ry\r\n" + record + "\r\r\n" + record + "\r" + record,
         with_finding(summary_of(3, 1, 6, 0, false), record_finding::after_lone_cr, 2, 5)},
        // The CR must follow the line's tenth comma, and ten commas must follow it.
        {header + "a,b,c,d,,f,g,h,i,j,05-MAY-09 1:20:30PM\r1,2,3,4,5,6,7,8,9,10,11\r\n",
         with_finding(summary_of(1, 0, 0, 0, false), record_finding::after_lone_cr, 1, 5)},
        {header + "a,b,c,d,,f,g,h,i,j,05-MAY-09 1:20:30PM\r1,2,3,4,5,6,7,8,9,10\r\n", summary_of(1, 0, 0, 0, false)},
        {header + "a,b,c,d,,f,g,h,i,j\r,1,2,3,4,5,6,7,8,9,10,11\r\n", summary_of(0, 1, 5, 0, false)},
        {header + "a,b,c,d,,f,g,h,i\r,j,1,2,3,4,5,6,7,8,9,10,11\r\n", summary_of(0, 1, 5, 0, false)},
    };
    for (const auto& [input, summary] : cases) EXPECT_EQ(convert(input).summary, summary) << input;
}

// A file that converts nothing, because it cannot be read as lines, gets
// an exact copy: no line end and no header line added.
TEST(ConvertFile, CopiesAFileItCannotReadByteForByte) {
    std::string lone_carriage_returns = "H1\rH2\rH3\rH4\r";
    lone_carriage_returns.append(record).append("\r").append(record);
    for (const std::string& input :
         {"\xff\xfeH\0\r\0\n\0x\0"s, "\xfe\xff\0H\0\r\0\nH2\nH3\nH4\n"s + record, lone_carriage_returns, "\r"s}) {
        EXPECT_EQ(convert(input).bytes, input) << input;
        EXPECT_EQ(convert(input, {.on_finding = {}, .tuning = threaded(16)}).bytes, input) << input;
    }
    // A short file that is read as lines still gets its header completed.
    EXPECT_EQ(convert("H1\r\nH2").bytes, "H1\r\nH2\r\n\r\n\r\n");
}

// The page's preview: each record converted, with the moment read, the
// moment written after the shift and the date field, whole lines and long
// ones alike.
TEST(ConvertFile, TellsOfEachRecordConvertedAsItIsFound) {
    const std::string input = header + record + "\r\nno stamp\r\n" + "a,b,c,d,old,f,g,h,i,j,29-FEB-09 1:20:30PM,l\n";
    for (const std::size_t window : {block_size, std::size_t{7}}) {
        std::vector<std::tuple<std::uint64_t, std::string, day_serial_value, day_serial_value, std::string>> told;
        const reading_options hour_later{.forms = {}, .shift = 3600, .zone = {}};
        const conversion_settings settings{.reading = &hour_later,
                                           .on_finding = {},
                                           .on_converted =
                                               [&told](const converted_record& met) {
                                                   told.emplace_back(met.line_number, met.stamp_text, met.read,
                                                                     met.written, met.date_field);
                                               },
                                           .tuning = {.window = window}};
        convert(input, settings);
        const std::vector<std::tuple<std::uint64_t, std::string, day_serial_value, day_serial_value, std::string>>
            expected{{5, "05-MAY-09 1:20:30PM", {39938, 48030}, {39938, 51630}, "39938.5975694"},
                     {7, "29-FEB-09 1:20:30PM", {39873, 48030}, {39873, 51630}, "39873.5975694"}};
        EXPECT_EQ(told, expected) << window;
    }
}

// A shift that takes a moment outside the date field's days -9999 to 99999
// leaves the record as it stands and counts it, however the file is read.
TEST(ConvertFile, LeavesARecordTheShiftTakesOutsideTheDateField) {
    const std::string early = "a,b,c,d,old,f,g,h,i,j,01-JAN-1900 10:00,l";
    std::string input = header;
    input.append(early).append("\r\n").append(record).append("\r\n").append(early).append("\n");
    std::string expected = header;
    expected.append(early)
        .append("\r\na,b,c,d,18938.5559028,f,g,h,i,j,05-MAY-09 1:20:30PM,l\r\n")
        .append(early)
        .append("\n");
    for (const conversion_tuning tuning : {conversion_tuning{}, conversion_tuning{.window = 7}, threaded(16)}) {
        const reading_options earliest{.forms = {}, .shift = -longest_shift, .zone = {}};
        const converted_file file = convert(input, {.reading = &earliest, .on_finding = {}, .tuning = tuning});
        EXPECT_EQ(file.bytes, expected) << tuning.window;
        EXPECT_EQ(file.summary.converted_records, 1U);
        EXPECT_EQ(count_of(file.summary, record_finding::shifted_out), (record_count{2, 5}))
            << tuning.window << " " << tuning.block;
    }
}

// A stamp carried past its range is counted whatever else moves its moment.
TEST(ConvertFile, CountsACarriedStampUnderAShiftAndAZone) {
    const std::string input = header + "a,b,c,d,,f,g,h,i,j,29-FEB-09 1:20:30PM\r\n";
    const reading_options in_berlin{.forms = {}, .shift = 7200, .zone = find_zone("Europe/Berlin")};
    for (const conversion_tuning tuning : {conversion_tuning{}, threaded(16)}) {
        const converted_file file = convert(input, {.reading = &in_berlin, .on_finding = {}, .tuning = tuning});
        EXPECT_EQ(count_of(file.summary, record_finding::carried), (record_count{1, 5})) << tuning.block;
        EXPECT_EQ(file.summary.converted_records, 1U);
    }
}

TEST(ConvertFile, TellsOfEachRecordLeftUnchangedOrCarriedAsItIsFound) {
    const std::string long_stamp = "in the afternoon of the fifth of May after lunch, when the sun came out";
    std::vector<std::tuple<record_finding, std::uint64_t, std::string>> told;
    const conversion_settings settings{
        .on_finding = [&told](record_finding finding, std::uint64_t line, std::string_view text) {
            told.emplace_back(finding, line, text);
        }};
    const std::string input = header + record +
                              "\r\nno stamp\r\n\r\na,b,c,d,e,f,g,h,i,j,\"x\"\r\na,b,c,d,e,f,g,h,i,j," + long_stamp +
                              ",l\r\n" + record + "\na,b,c,d,,f,g,h,i,j,05-MAY-09 1:20 30PM\n" +
                              "a,b,c,d,,f,g,h,i,j,29-FEB-09 1:20:30PM,l\na,b,c,d,,f,g,h,i,j,29-FEB-09 1:20:30PM\n" +
                              record + "\r" + record + "\n" + record + std::string(300, 'x') + "\r" + record + "\n";
    const converted_file file = convert(input, settings);
    using enum record_finding;
    const std::vector<std::tuple<record_finding, std::uint64_t, std::string>> expected{
        {no_stamp, 6, ""},
        {no_stamp, 8, "\"x\""},
        {no_stamp, 9, long_stamp.substr(0, long_stamp.find(','))},
        {doubtful_stamp, 11, "05-MAY-09 1:20 30PM"},
        {carried, 12, "29-FEB-09 1:20:30PM"},
        {carried, 13, "29-FEB-09 1:20:30PM"},
        {after_lone_cr, 14, ""},
        {after_lone_cr, 15, ""}};
    EXPECT_EQ(told, expected);
    // The same counts, with the first line of each, however the file is read:
    // a window of 7 bytes takes every line in pieces (the last, with its long
    // remark before the CR, in many).
    for (const conversion_tuning tuning : {conversion_tuning{.window = 7}, threaded(16)}) {
        const conversion_summary summary = convert(input, {.on_finding = {}, .tuning = tuning}).summary;
        EXPECT_EQ(summary, file.summary) << tuning.window << " " << tuning.block;
        using enum record_finding;
        EXPECT_EQ(std::tuple(count_of(summary, no_stamp), count_of(summary, doubtful_stamp), count_of(summary, carried),
                             count_of(summary, after_lone_cr)),
                  std::tuple(record_count{3, 6}, record_count{1, 11}, record_count{2, 12}, record_count{2, 14}));
    }
}

// A check compares the date field each record has with the one it would
// get, byte for byte, and tells of each that differs; the shift moves every
// moment first. The same whether a line is held whole, in pieces by a
// small window, or converted in blocks by the worker threads.
TEST(ConvertFile, ComparesDateFieldsAndShiftsMoments) {
    const std::string right = converted;
    const std::string padded = "a,b,c,d, 39938.5559028,f,g,h,i,j,05-MAY-09 1:20:30PM,l";
    const std::string two_later = "a,b,c,d,39938.6392361,f,g,h,i,j,05-MAY-09 1:20:30PM,l";
    const std::string input =
        header + right + "\r\n" + record + "\r\nno stamp\r\n" + padded + "\n" + two_later + "\r\n";
    using told_lines = std::vector<std::tuple<std::uint64_t, std::string, std::string>>;
    const struct {
        std::int32_t shift;
        told_lines told;
        std::string last_output_record;
    } cases[] = {
        {0,
         {{6, "old", "39938.5559028"}, {8, " 39938.5559028", "39938.5559028"}, {9, "39938.6392361", "39938.5559028"}},
         converted},
        {7200,
         {{5, "39938.5559028", "39938.6392361"}, {6, "old", "39938.6392361"}, {8, " 39938.5559028", "39938.6392361"}},
         two_later},
    };
    for (const auto& [shift, told, last] : cases) {
        told_lines heard;
        const reading_options moved{.forms = {}, .shift = shift, .zone = {}};
        conversion_settings settings;
        settings.reading = &moved;
        settings.compare = true;
        settings.on_changed = [&heard](std::uint64_t line, std::string_view old_field, std::string_view new_field) {
            heard.emplace_back(line, old_field, new_field);
        };
        const converted_file whole = convert(input, settings);
        EXPECT_EQ(heard, told) << shift;
        EXPECT_EQ(whole.summary.changed_records, told.size()) << shift;
        EXPECT_EQ(whole.bytes.substr(whole.bytes.size() - last.size() - 2), last + "\r\n") << shift;
        for (std::size_t window = 2; window <= 60; window += 3) {
            heard.clear();
            settings.tuning.window = window;
            const converted_file pieces = convert(input, settings);
            EXPECT_EQ(heard, told) << shift << " window " << window;
            EXPECT_EQ(pieces.bytes, whole.bytes) << shift << " window " << window;
        }
        settings.tuning.window = block_size;
        settings.on_changed = {};
        for (std::size_t block = 2; block <= 120; block += 7) {
            settings.tuning = threaded(block);
            const converted_file blocks = convert(input, settings);
            EXPECT_EQ(blocks.summary, whole.summary) << shift << " block " << block;
            EXPECT_EQ(blocks.bytes, whole.bytes) << shift << " block " << block;
        }
    }
}

TEST(ConvertFile, ReadsTheFormsGivenInsteadOfTheBuiltInOnes) {
    const form_reading day_first = read_stamp_form("%d/%m/%Y %H:%M");
    ASSERT_EQ(day_first.error, "");
    const reading_options forms{.forms = {day_first.form}, .shift = {}, .zone = {}};
    const std::string slashed = "a,b,c,d,old,f,g,h,i,j,05/06/2009 13:20,l";
    const converted_file file = convert(header + slashed + "\r\n" + record + "\r\n", {&forms, {}});
    EXPECT_EQ(file.bytes, header + "a,b,c,d,39969.5555556,f,g,h,i,j,05/06/2009 13:20,l\r\n" + record + "\r\n");
    EXPECT_EQ(count_of(file.summary, record_finding::no_stamp).records, 1U);
}

}  // namespace
}  // namespace tavrik
