#pragma once

// What a conversion is given besides its input and output: the forms and
// the shift the user chose, what to be told of as records are found, the
// memory to work in, and how to go about it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/conversion_summary.hpp"
#include "timestamp/stamp_form.hpp"
#include "timestamp/time_shift.hpp"
#include "timestamp/zones.hpp"

namespace tavrik {

// The bytes read and written at a time; memory stays within a few of these
// whatever the size of the file or the length of its lines, but for one
// case: the stretch of a record from its date field to the end of its time
// stamp is held whole, so a record whose fields 5 to 11 are longer than a
// block makes the window grow to hold them, by doubling (a 64 MiB date
// field peaks at about 154 MiB).
inline constexpr std::size_t block_size = std::size_t{1} << 18;

// Bytes that are always written before they are read, so not cleared first.
class raw_bytes {
public:
    raw_bytes() = default;
    // new[] with no initialiser leaves the bytes as they are, as
    // make_unique_for_overwrite does, which the C++ library of the
    // WebAssembly build (libc++ 14) does not have yet.
    explicit raw_bytes(std::size_t size) : bytes_{new char[size]}, size_{size} {}
    char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

// The memory a conversion works in: the input block with the marks of its
// commas and line feeds, and the output block. Kept from one file of a run
// to the next, so that no file pays for allocating them.
struct conversion_buffers {
    raw_bytes input;
    std::vector<std::uint64_t> commas;
    std::vector<std::uint64_t> line_feeds;
    std::vector<std::uint64_t> lone_cr_words;  // the words of marks that hold a lone CR (mark_block)
    raw_bytes output;
};

// Told of each such record, as it is found: what it is told of, its line
// number and the whole of its field 11 (time_stamp_text).
using finding_callback =
    std::function<void(record_finding finding, std::uint64_t line_number, std::string_view stamp_text)>;
// Told of each record whose date field changes, as it is found: its line
// number, the date field it had and the one written.
using changed_record_callback =
    std::function<void(std::uint64_t line_number, std::string_view old_field, std::string_view new_field)>;

// A record whose date field was written, as converted_record_callback is
// told of it: the views are good until the call returns.
struct converted_record {
    std::uint64_t line_number;
    std::string_view stamp_text;  // the whole of its field 11 (time_stamp_text)
    day_serial_value read;        // the moment field 11 names
    day_serial_value written;     // the moment of the date field written: `read` moved by the shift
    std::string_view date_field;  // as written
};
// Told of each record converted, as it is found (the first records of the
// page's preview).
using converted_record_callback = std::function<void(const converted_record& record)>;

// The way a file is converted: by the calling thread, or a block at a time
// by worker threads (convert_parallel.hpp).
enum class conversion_way {
    by_size,   // worker threads for a file large enough to pay for them
    serial,    // the calling thread, as the input arrives
    threaded,  // worker threads, however small the file
};

// How a conversion goes about its work, which no option of the tool sets:
// a run leaves it as it is, but for standard input, which is converted as
// it arrives; the tests and fuzz targets reach every path with small
// windows and blocks.
struct conversion_tuning {
    std::size_t window = block_size;  // the input bytes held at a time, at least 2
    std::size_t block = block_size;   // the blocks the worker threads take
    conversion_way way = conversion_way::by_size;
};

// Starts the worker threads by calling `start`, with whatever the caller
// holds around the start of a thread: the tool blocks interrupts there, so
// that only the thread that watches the temporary file takes one.
using thread_start = void (*)(const std::function<void()>& start);

// How the user asked the stamps to be read and moved, the command line's
// --format, --shift and --zone and the page's fields alike.
struct reading_options {
    stamp_forms forms;                   // in the order given; none: the built-in forms
    std::optional<shift_seconds> shift;  // seconds added to every moment; none: not given ("+0" is given)
    std::optional<time_zone> zone;       // the zone of the stamps' clock times; none: the clock time as written
};

struct conversion_settings {
    const reading_options* reading = nullptr;     // nothing: the built-in forms, no shift, no zone
    finding_callback on_finding;                  // may be empty
    conversion_buffers* buffers = nullptr;        // kept by the caller; nothing: the conversion's own
    bool compare = false;                         // count the records whose date field changes (--check)
    changed_record_callback on_changed = {};      // with compare; may be empty
    converted_record_callback on_converted = {};  // may be empty
    conversion_tuning tuning = {};
    thread_start start_threads = nullptr;  // nothing: the threads are started as they are
};

// What a conversion reads with: the forms named, or nothing for the
// built-in ones; the shift, 0 for none; the zone, or nothing: the clock
// time as written, under which every moment is written in UTC.
inline const stamp_forms* forms_of(const conversion_settings& settings) {
    return settings.reading != nullptr && !settings.reading->forms.empty() ? &settings.reading->forms : nullptr;
}
inline shift_seconds shift_of(const conversion_settings& settings) {
    return settings.reading != nullptr ? settings.reading->shift.value_or(0) : 0;
}
inline const time_zone* zone_of(const conversion_settings& settings) {
    return settings.reading != nullptr && settings.reading->zone ? &*settings.reading->zone : nullptr;
}

}  // namespace tavrik
