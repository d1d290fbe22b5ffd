#include "driver.hpp"

#include <cerrno>
#include <fstream>
#include <iostream>
#include <random>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace tavrik {
namespace {

constexpr std::size_t shortest_input_path = 4;

std::string reason(int error_number) {
    // A failed stream operation that left no errno still has to say something true.
    return std::generic_category().message(error_number != 0 ? error_number : EIO);
}

std::string cannot_read(const std::filesystem::path& path, int error_number) {
    return "error: cannot read " + display_name(path) + ": " + reason(error_number);
}

std::string cannot_write(const std::filesystem::path& path, int error_number) {
    return "error: cannot write " + display_name(path) + ": " + reason(error_number);
}

// In the output's own folder, so that the final rename stays on one file system.
std::filesystem::path temporary_path_beside(const std::filesystem::path& output_path) {
    std::random_device random;
    std::filesystem::path candidate;
    std::error_code ignored;
    do {
        const std::uint64_t tag = (std::uint64_t{random()} << 32U) | random();
        std::string name(16, '0');
        for (std::size_t digit = 0; digit < name.size(); ++digit) {
            name[digit] = "0123456789abcdef"[(tag >> (4 * digit)) & 0xFU];
        }
        candidate = output_path.parent_path() / ("~tavrik-" + name + ".tmp");
    } while (std::filesystem::exists(candidate, ignored));
    return candidate;
}

#ifdef _WIN32
// A Windows console shows UTF-16 text as it is, whatever its code page. False
// when standard output is no console (redirected): that gets the UTF-8 bytes.
bool write_to_console(std::string_view text) {
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || GetConsoleMode(console, &mode) == 0) return false;
    const std::string line = std::string{text} + "\r\n";
    const int length = static_cast<int>(line.size());
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, line.data(), length, nullptr, 0)), L' ');
    MultiByteToWideChar(CP_UTF8, 0, line.data(), length, wide.data(), static_cast<int>(wide.size()));
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return true;
}
#else
bool write_to_console(std::string_view /*text*/) { return false; }
#endif

}  // namespace

void print_line(std::string_view text) {
    if (!write_to_console(text)) std::cout << text << '\n' << std::flush;
}

void print_banner() {
    print_line("Pellundra");
    print_line("tavrik: waypoint date fields from their time stamps, by the tavrik developers");
}

std::optional<std::filesystem::path> input_path_argument(int argc, const argument_char* const argv[]) {
    if (argc < 2) {
        print_line("error: no file");
        print_line("usage: tavrik.exe file.wpt");
        return std::nullopt;
    }
    std::filesystem::path input_path{argv[1]};
    if (input_path.native().size() < shortest_input_path) {
        print_line("error: no file");
        return std::nullopt;
    }
    return input_path;
}

std::string display_name(const std::filesystem::path& path) {
#ifdef _WIN32
    // A Windows name may hold an unpaired surrogate, which path::u8string
    // refuses to convert; it shows here as U+FFFD instead.
    const std::wstring& wide = path.native();
    const int length = static_cast<int>(wide.size());
    std::string text(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
    return text;
#else
    return path.string();
#endif
}

std::filesystem::path output_path_for(const std::filesystem::path& input_path) {
    const auto& text = input_path.native();
    std::filesystem::path output_path{text.substr(0, text.size() - shortest_input_path)};
    output_path += "_.wpt";
    return output_path;
}

run_result convert_waypoint_file(const std::filesystem::path& input_path, const std::filesystem::path& output_path) {
    // The conversion reads and writes in blocks of its own, past the streams' buffers.
    std::ifstream input(input_path, std::ios::binary);
    if (!input) return {cannot_read(input_path, errno), {}};

    const std::filesystem::path temporary = temporary_path_beside(output_path);
    std::ofstream output(temporary, std::ios::binary);
    if (!output) return {cannot_write(output_path, errno), {}};

    errno = 0;
    const conversion_summary summary = convert_file(input, output);
    // The conversion stops at the first failure, so errno is still its reason.
    const int conversion_error = errno;
    const bool written = static_cast<bool>(output);
    const bool read = !input.bad();
    // Closed before the rename: Windows refuses to replace a file that is
    // open, and the output path may lead to the input itself.
    input.close();
    output.close();  // writes what is still buffered
    std::string failure;
    if (!read) {
        failure = cannot_read(input_path, conversion_error);
    } else if (!written || output.fail()) {
        failure = cannot_write(output_path, written ? errno : conversion_error);
    }
    if (failure.empty()) {
        std::error_code renamed;
        std::filesystem::rename(temporary, output_path, renamed);
        if (renamed) failure = cannot_write(output_path, renamed.value());
    }
    if (!failure.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return {failure, {}};
    }
    return {{}, summary};
}

void report(const run_result& result) {
    if (!result.error.empty()) {
        print_line(result.error);
    } else if (result.summary.unchanged_records > 0) {
        print_line("warning: " + std::to_string(result.summary.unchanged_records) +
                   " record(s) left unchanged: field 11 holds no time stamp (first at line " +
                   std::to_string(result.summary.first_unchanged_line) + ")");
    }
}

}  // namespace tavrik
