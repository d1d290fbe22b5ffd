/*
 * Writes UTF-8 text a line at a time, straight to a Windows console where there is one and
 * otherwise through the C++ streams. Banner, multi-line text and the closing prompt all go through
 * print_line, so one flag picks the target for them. The console state is gathered apart from the
 * decision to wait, which depends on its arguments alone.
 */
#include "run/console.hpp"

#include <iostream>

#include "rules/messages.hpp"
#include "rules/names.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace tavrik {
namespace {

bool to_standard_error = false;

#ifdef _WIN32
bool is_console(DWORD which) {
    DWORD mode = 0;
    const HANDLE handle = GetStdHandle(which);
    // GetConsoleMode fails for a file or pipe, which is how redirection is told; the mode itself
    // is not used.
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

// A Windows console shows UTF-16 text as it is, whatever its code page. False
// when standard output is no console (redirected): that gets the UTF-8 bytes.
bool write_to_console(std::string_view text) {
    const DWORD stream = to_standard_error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    if (!is_console(stream)) return false;
    const std::string line = std::string{text} + "\r\n";
    const int length = static_cast<int>(line.size());
    // The first call only measures: "é" with its line end is 4 bytes but 3 wide characters.
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, line.data(), length, nullptr, 0)), L' ');
    MultiByteToWideChar(CP_UTF8, 0, line.data(), length, wide.data(), static_cast<int>(wide.size()));
    DWORD written = 0;
    WriteConsoleW(GetStdHandle(stream), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return true;
}
#else
bool write_to_console(std::string_view /*text*/) { return false; }
#endif

}  // namespace

void print_line(std::string_view text) {
    if (write_to_console(text)) return;
    std::ostream& stream = to_standard_error ? std::cerr : std::cout;
    stream << text << '\n' << std::flush;
}

void send_messages_to_standard_error() { to_standard_error = true; }

void print_text(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        print_line(text.substr(0, end));
        // "a\nb" leaves "b", whose npos then empties the text; "a\n" prints one line, with no
        // empty one after it.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

void print_banner() {
    print_line(title_line());
    print_line(credit_line());
}

bool should_wait_for_enter(const console_state& console, bool has_something_to_say) {
    return has_something_to_say && console.own_window && console.input_is_console && console.output_is_console;
}

console_state current_console() {
#ifdef _WIN32
    DWORD processes[2] = {};
    // Two or more attached processes, or 0 on failure, mean no window of its own.
    return {.own_window = GetConsoleProcessList(processes, 2) == 1,
            .input_is_console = is_console(STD_INPUT_HANDLE),
            .output_is_console = is_console(STD_OUTPUT_HANDLE)};
#else
    return {};
#endif
}

void wait_for_enter() {
    print_line(press_enter_line());
    std::string line;
    std::getline(std::cin, line);
}

}  // namespace tavrik
