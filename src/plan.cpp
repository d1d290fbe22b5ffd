#include "plan.hpp"

#include <algorithm>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "command_line.hpp"

namespace tavrik {
namespace {

using file_key = std::filesystem::path::string_type;

// A path made absolute and resolved as far as it exists: links, "." and "..".
std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path.empty() ? "." : path, error);
    std::filesystem::path result = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : result;
}

// On Windows, names are the same in either letter case.
file_key key_of(const std::filesystem::path& path) {
    file_key key = path.native();
#ifdef _WIN32
    std::transform(key.begin(), key.end(), key.begin(),
                   [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; });
#endif
    return key;
}

// Resolves the files of a run, each folder once: the files of one folder,
// as a wildcard or a shell gives them, cost a look at the file alone.
class path_resolver {
public:
    // The file an input path reads: two paths with the same key name one
    // file. A link is followed to the file it names.
    file_key input_key(const std::filesystem::path& input_path) {
        std::error_code error;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(input_path, error)))
            return key_of(resolved(input_path));
        return key_of(folder(input_path.parent_path()) / input_path.filename());
    }

    // The file an output path comes to name. The new output is renamed over
    // the path, so a link there is replaced, not followed; and a second hard
    // link to an earlier output keeps the old file. So a file named is
    // written by another conversion exactly when its key is the key of that
    // output.
    file_key output_key(const std::filesystem::path& output_path) {
        return key_of(folder(output_path.parent_path()) / output_path.filename());
    }

private:
    const std::filesystem::path& folder(const std::filesystem::path& path) {
        auto known = folders_.find(path.native());
        if (known == folders_.end()) known = folders_.emplace(path.native(), resolved(path)).first;
        return known->second;
    }

    std::unordered_map<file_key, std::filesystem::path> folders_;
};

std::vector<std::filesystem::path> files_meant(const std::filesystem::path& argument) {
#ifdef _WIN32
    return expand_wildcards(argument);
#else
    return {argument};
#endif
}

struct named_file {
    std::size_t step;  // its place in the plan
    file_key input;
    file_key output;
};

}  // namespace

std::filesystem::path output_path_for(const std::filesystem::path& input_path) {
    const std::filesystem::path::string_type name = input_path.filename().native();
    std::filesystem::path output_path = input_path;
    output_path.replace_filename(name.substr(0, name.size() - shortest_file_name));
    output_path += "_.wpt";
    return output_path;
}

std::vector<file_step> plan_run(const std::vector<std::filesystem::path>& arguments) {
    std::vector<file_step> plan;
    std::unordered_set<file_key> named;
    std::unordered_map<file_key, std::filesystem::path> written_from;  // output key: the first file that writes it
    std::vector<named_file> converted;
    path_resolver resolver;
    for (const auto& argument : arguments) {
        if (is_standard_input(argument)) {
            plan.push_back({file_step::action::standard_input, argument, {}});
            continue;
        }
        const auto meant = files_meant(argument);
        if (meant.empty()) plan.push_back({file_step::action::no_match, argument, {}});
        for (const auto& file : meant) {
            if (has_short_name(file)) {
                plan.push_back({file_step::action::name_too_short, file, {}});
            } else if (auto key = resolver.input_key(file); named.insert(key).second) {
                auto output = resolver.output_key(output_path_for(file));
                written_from.emplace(output, file);
                converted.push_back({plan.size(), std::move(key), std::move(output)});
                plan.push_back({file_step::action::convert, file, {}});
            }
        }
    }
    // Only now that every file is known: the output of one may be named before it.
    for (const named_file& file : converted) {
        const auto source = written_from.find(file.input);
        if (source != written_from.end())
            plan[file.step] = {file_step::action::output_of_another, plan[file.step].path, source->second};
    }
    // Of the files still to be converted, the first to give an output keeps it.
    std::unordered_map<file_key, std::filesystem::path> output_taken;
    for (const named_file& file : converted) {
        file_step& step = plan[file.step];
        if (step.what != file_step::action::convert) continue;
        const auto [first, fresh] = output_taken.emplace(file.output, step.path);
        if (!fresh) step = {file_step::action::same_output, step.path, first->second};
    }
    return plan;
}

}  // namespace tavrik
