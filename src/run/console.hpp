#pragma once

// The console: lines of UTF-8 text on standard output (or standard error,
// when standard output carries a converted file), and, on Windows, the
// console window that Explorer opens for files dropped onto tavrik.exe.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrik {

// Prints a line. A console that cannot be written to (a closed pipe, a full
// device) changes nothing else: the files come first.
void print_line(std::string_view text);
// Each line of a text that ends in a line end.
void print_text(std::string_view text);
void print_banner();

// From now on, every line goes to standard error.
void send_messages_to_standard_error();

struct console_state {
    bool own_window = false;         // the console belongs to this process alone
    bool input_is_console = false;   // standard input and output are that console,
    bool output_is_console = false;  // not redirected
};

// A console window of its own closes with the run, so a run that has
// something to say waits for Enter there; never in a shared console (cmd,
// PowerShell, a batch file), never when redirected, never after a clean run.
bool should_wait_for_enter(const console_state& console, bool has_something_to_say);

// The console as Windows reports it; on other systems never one of its own.
console_state current_console();

// Prints "press Enter to close" and waits for a line of input.
void wait_for_enter();

}  // namespace tavrik
