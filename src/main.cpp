#include <algorithm>
#include <csignal>

#include "fs/interrupt.hpp"
#include "rules/messages.hpp"
#include "run/command_line.hpp"
#include "run/console.hpp"
#include "run/driver.hpp"

#ifdef _WIN32
// The arguments arrive as typed: tavrik expands wildcards itself, with the
// rules of its own (see expand_wildcards), not the C runtime's.
extern "C" {
int _dowildcard = 0;  // NOLINT(readability-identifier-naming): the C runtime's name
}

// Wide arguments: a file name beyond the ANSI code page arrives whole.
int wmain(int argc, wchar_t* argv[]) {
#else
int main(int argc, char* argv[]) {
#endif
#ifdef SIGXFSZ
    // Past a file-size limit a write should fail and be reported, not kill the run.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef SIGPIPE
    // A console that went away (tavrik x.wpt | head -1) must not stop a conversion.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    tavrik::remove_temporary_file_on_interrupt();

    const tavrik::command_line command = tavrik::read_command_line(argc, argv);
    switch (command.asked) {
        case tavrik::request::help:
            tavrik::print_text(tavrik::help_text());
            return 0;
        case tavrik::request::version:
            tavrik::print_line(tavrik::version_line());
            tavrik::print_line(tavrik::zone_data_line());
            return 0;
        case tavrik::request::list_zones:
            tavrik::print_text(tavrik::zone_list_text());
            return 0;
        case tavrik::request::completion:
            tavrik::print_text(tavrik::completion_script(command.completion_shell));
            return 0;
        case tavrik::request::convert:
            break;
    }
    // Standard output may carry a converted file; then it carries nothing else.
    if (std::any_of(command.files.begin(), command.files.end(), tavrik::is_standard_input)) {
        tavrik::send_messages_to_standard_error();
    }
    if (!command.quiet) tavrik::print_banner();
    for (const auto& line : command.error_lines) tavrik::print_line(line);
    if (!command.error_lines.empty()) return tavrik::exit_status({.all_converted = false}, command.check);

    const tavrik::run_settings settings{.quiet = command.quiet,
                                        .verbose = command.verbose,
                                        .recursive = command.recursive,
                                        .check = command.check,
                                        .output_folder = command.output_folder,
                                        .reading = &command.reading,
                                        .shift_text = command.shift_text,
                                        .zone_line = command.zone_line};
    const tavrik::run_outcome outcome = tavrik::convert_files(command.files, settings);
    if (tavrik::should_wait_for_enter(tavrik::current_console(), outcome.has_something_to_say)) {
        tavrik::wait_for_enter();
    }
    return tavrik::exit_status(outcome, command.check);
}
