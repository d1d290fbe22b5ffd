#include "driver.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <streambuf>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "command_line.hpp"
#include "console.hpp"
#include "interrupt.hpp"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tavrik {
namespace {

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

// A name in the output's own folder, so that the final rename stays on one file system.
std::filesystem::path temporary_path_beside(const std::filesystem::path& output_path) {
    static std::random_device random;
    const std::uint64_t tag = (std::uint64_t{random()} << 32U) | random();
    std::string name(16, '0');
    for (std::size_t digit = 0; digit < name.size(); ++digit) {
        name[digit] = "0123456789abcdef"[(tag >> (4 * digit)) & 0xFU];
    }
    return output_path.parent_path() / ("~tavrik-" + name + ".tmp");
}

#ifdef _WIN32
int write_some(int descriptor, const char* data, std::size_t size) {
    return _write(descriptor, data, static_cast<unsigned>(std::min<std::size_t>(size, 1U << 30U)));
}
int close_descriptor(int descriptor) { return _close(descriptor); }

// The errno of the few reasons a new file cannot be made.
int error_number_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

// Shared for deletion, so that an interrupted run can remove it while it is open.
int create_new_file(const std::filesystem::path& path, std::filesystem::perms /*permissions*/) {
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = error_number_of(GetLastError());
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    if (descriptor < 0) CloseHandle(handle);
    return descriptor;
}
#else
int write_some(int descriptor, const char* data, std::size_t size) {
    return static_cast<int>(::write(descriptor, data, std::min<std::size_t>(size, 1U << 30U)));
}
int close_descriptor(int descriptor) { return ::close(descriptor); }

// Made by this call alone (never through a link), with the permissions given,
// less the umask, from the start.
int create_new_file(const std::filesystem::path& path, std::filesystem::perms permissions) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(permissions));
}
#endif

// Creates a new file beside the output, watched from before it exists until
// forget_temporary_file: its descriptor, or -1 with errno set.
int create_temporary_file(const std::filesystem::path& output_path, std::filesystem::perms permissions,
                          std::filesystem::path& temporary) {
    while (true) {
        temporary = temporary_path_beside(output_path);
        watch_temporary_file(temporary);
        const int descriptor = create_new_file(temporary, permissions);
        if (descriptor >= 0) return descriptor;
        forget_temporary_file();  // the name may be another's
        if (errno != EEXIST) return -1;
    }
}

// Writes straight to a file descriptor, keeping errno from the failing write.
// The conversion hands over large blocks, so it needs no buffer of its own.
class descriptor_output : public std::streambuf {
public:
    explicit descriptor_output(int descriptor) : descriptor_{descriptor} {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        std::streamsize written = 0;
        while (written < size) {
            const int count = write_some(descriptor_, data + written, static_cast<std::size_t>(size - written));
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                if (count == 0) errno = EIO;
                break;
            }
            written += count;
        }
        return written;
    }

    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

private:
    int descriptor_;
};

// The permissions of a new copy, as cp gives them: the input's, less the
// umask that creating the file applies.
std::filesystem::perms permissions_of(const std::filesystem::path& input_path) {
    std::error_code ignored;
    const auto permissions = std::filesystem::status(input_path, ignored).permissions();
    constexpr auto read_write = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    if (permissions == std::filesystem::perms::unknown) return read_write;
    return permissions & std::filesystem::perms::all;
}

void remove_quietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

std::string warning_for(const std::filesystem::path& input_path, const conversion_summary& summary) {
    return "warning: " + display_name(input_path) + ": " + std::to_string(summary.unchanged_records) +
           " record(s) left unchanged: field 11 holds no time stamp (first at line " +
           std::to_string(summary.first_unchanged_line) + ")";
}

// A path made absolute and resolved as far as it exists: links, "." and "..".
std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path.empty() ? "." : path, error);
    std::filesystem::path result = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : result;
}

// On Windows, names are the same in either letter case.
std::filesystem::path::string_type key_of(const std::filesystem::path& path) {
    std::filesystem::path::string_type key = path.native();
#ifdef _WIN32
    std::transform(key.begin(), key.end(), key.begin(),
                   [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; });
#endif
    return key;
}

// The file an input path reads: two paths with the same key name one file.
std::filesystem::path::string_type file_key(const std::filesystem::path& input_path) {
    return key_of(resolved(input_path));
}

// The file an output path comes to name. The new output is renamed over the
// path, so a link there is replaced, not followed; and a second hard link to
// an earlier output keeps the old file. So a file named is written by another
// conversion exactly when its key is the key of that output.
std::filesystem::path::string_type output_key(const std::filesystem::path& output_path) {
    return key_of(resolved(output_path.parent_path()) / output_path.filename());
}

std::vector<std::filesystem::path> files_meant(const std::filesystem::path& argument) {
#ifdef _WIN32
    return expand_wildcards(argument);
#else
    return {argument};
#endif
}

}  // namespace

std::filesystem::path output_path_for(const std::filesystem::path& input_path) {
    const std::filesystem::path::string_type name = input_path.filename().native();
    std::filesystem::path output_path = input_path;
    output_path.replace_filename(name.substr(0, name.size() - shortest_file_name));
    output_path += "_.wpt";
    return output_path;
}

run_result convert_waypoint_file(const std::filesystem::path& input_path, const std::filesystem::path& output_path) {
    // The conversion reads and writes in blocks of its own, past the streams' buffers.
    std::ifstream input(input_path, std::ios::binary);
    if (!input) return {cannot_read(input_path, errno), {}};

    std::filesystem::path temporary;
    const int descriptor = create_temporary_file(output_path, permissions_of(input_path), temporary);
    if (descriptor < 0) return {cannot_write(output_path, errno), {}};
    descriptor_output file{descriptor};
    std::ostream output{&file};

    errno = 0;
    const conversion_summary summary = convert_file(input, output);
    // The conversion stops at the first failure, so errno is still its reason.
    const int conversion_error = errno;
    const bool written = static_cast<bool>(output);
    const bool read = !input.bad();
    // Closed before the rename: Windows refuses to replace a file that is
    // open, and the output path may lead to the input itself.
    input.close();
    const bool closed = close_descriptor(descriptor) == 0;
    std::string failure;
    if (!read) {
        failure = cannot_read(input_path, conversion_error);
    } else if (!written || !closed) {
        failure = cannot_write(output_path, written ? errno : conversion_error);
    }
    if (failure.empty()) {
        std::error_code renamed;
        std::filesystem::rename(temporary, output_path, renamed);
        if (renamed) failure = cannot_write(output_path, renamed.value());
    }
    if (!failure.empty()) remove_quietly(temporary);
    forget_temporary_file();
    if (!failure.empty()) return {failure, {}};
    return {{}, summary};
}

std::vector<file_step> plan_run(const std::vector<std::filesystem::path>& arguments) {
    std::vector<file_step> plan;
    std::unordered_set<std::filesystem::path::string_type> named;
    std::unordered_map<std::filesystem::path::string_type, std::filesystem::path> written_from;
    std::vector<std::pair<std::size_t, std::filesystem::path::string_type>> converted;  // plan index, file key
    for (const auto& argument : arguments) {
        const auto meant = files_meant(argument);
        if (meant.empty()) plan.push_back({file_step::action::no_match, argument, {}});
        for (const auto& file : meant) {
            if (has_short_name(file)) {
                plan.push_back({file_step::action::name_too_short, file, {}});
            } else if (auto key = file_key(file); named.insert(key).second) {
                written_from.emplace(output_key(output_path_for(file)), file);
                converted.emplace_back(plan.size(), std::move(key));
                plan.push_back({file_step::action::convert, file, {}});
            }
        }
    }
    // Only now that every file is known: the output of one may be named before it.
    for (const auto& [index, key] : converted) {
        const auto source = written_from.find(key);
        if (source != written_from.end())
            plan[index] = {file_step::action::output_of_another, plan[index].path, source->second};
    }
    return plan;
}

run_outcome convert_files(const std::vector<file_step>& plan) {
    run_outcome outcome;
    const auto fail = [&outcome](const std::string& line) {
        print_line(line);
        outcome.all_converted = false;
        outcome.has_something_to_say = true;
    };
    for (const file_step& step : plan) {
        switch (step.what) {
            case file_step::action::no_match:
                fail("error: no file matches " + display_name(step.path));
                break;
            case file_step::action::name_too_short:
                fail("error: cannot convert " + display_name(step.path) + ": its name is shorter than four characters");
                break;
            case file_step::action::output_of_another:
                print_line("skipped " + display_name(step.path) + ": it is the output of " + display_name(step.source));
                break;
            case file_step::action::convert: {
                const run_result result = convert_waypoint_file(step.path, output_path_for(step.path));
                if (!result.error.empty()) {
                    fail(result.error);
                } else if (result.summary.unchanged_records > 0) {
                    print_line(warning_for(step.path, result.summary));
                    outcome.has_something_to_say = true;
                }
                break;
            }
        }
    }
    return outcome;
}

}  // namespace tavrik
