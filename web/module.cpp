// The page's WebAssembly module: the conversion of web_page.hpp, with the
// file read and the output written through the page's worker (page_io.js),
// a block at a time, so that a file of any size the browser holds goes
// through the few blocks that a conversion keeps.

#include <emscripten/emscripten.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/bytes.hpp"
#include "page/web_page.hpp"
#include "rules/messages.hpp"

extern "C" {
// Fills at most `size` bytes of `data` from the file being converted; the
// count read, 0 at its end, -1 when the browser could not read it.
int page_read(char* data, std::size_t size);
// Hands `size` bytes of the output to the worker; 0 when it could not take them.
int page_write(const char* data, std::size_t size);
}

namespace {

class page_source final : public tavrik::byte_source {
public:
    std::size_t read(char* data, std::size_t size) override {
        const int count = page_read(data, size);
        if (count < 0) {
            fail(EIO);
            return 0;
        }
        return static_cast<std::size_t>(count);
    }
};

class page_sink final : public tavrik::byte_sink {
public:
    bool write(std::string_view data) override {
        if (page_write(data.data(), data.size()) != 0) return true;
        fail(ENOMEM);
        return false;
    }
};

// What the page set last, and the last text handed back: valid until the
// next call, which the page makes only once it has copied it.
tavrik::page_options options;
std::string answer;

}  // namespace

extern "C" {

// Takes the page's fields, and the zone the browser names for `local`;
// returns, as JSON, the command line's error for a field that is wrong and
// which field it is ("" and "" when all are right).
EMSCRIPTEN_KEEPALIVE const char* tavrik_set_options(const char* forms, const char* shift, const char* zone,
                                                    const char* browser_zone) {
    options = tavrik::read_page_options(forms, shift, zone, browser_zone);
    answer = tavrik::json_of(options);
    return answer.c_str();
}

// The names the Zone field offers, as JSON (json_of_zone_names).
EMSCRIPTEN_KEEPALIVE const char* tavrik_zone_names() {
    answer = tavrik::json_of_zone_names();
    return answer.c_str();
}

// The page's own lines, as JSON (json_of_page_texts).
EMSCRIPTEN_KEEPALIVE const char* tavrik_page_texts() {
    answer = tavrik::json_of_page_texts();
    return answer.c_str();
}

// The page's line once every file is done: how many were converted, how
// many of them with a warning, how many not.
EMSCRIPTEN_KEEPALIVE const char* tavrik_summary(double converted, double warned, double not_converted) {
    answer = tavrik::page_summary_line(static_cast<std::uint64_t>(converted), static_cast<std::uint64_t>(warned),
                                       static_cast<std::uint64_t>(not_converted));
    return answer.c_str();
}

// The plan of the files the page was given (`size` bytes at `packed`, as
// read_page_entries reads them): what becomes of each, in which order,
// under which output name, as JSON.
EMSCRIPTEN_KEEPALIVE const char* tavrik_plan(const char* packed, std::size_t size) {
    answer = tavrik::json_of(tavrik::plan_page(tavrik::read_page_entries({packed, size})));
    return answer.c_str();
}

// Converts the file named `name`, which page_read gives, into the output
// the plan named `output_name`, its first records kept for the preview.
// Returns the result as JSON.
EMSCRIPTEN_KEEPALIVE const char* tavrik_convert(const char* name, const char* output_name) {
    page_source input;
    page_sink output;
    answer = tavrik::json_of(tavrik::convert_for_page(name, output_name, input, output, options));
    return answer.c_str();
}
}
