#include "plan.hpp"

#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "command_line.hpp"
#include "file_identity.hpp"

namespace tavrik {
namespace {

using file_key = std::filesystem::path::string_type;

file_key key_text(std::string_view text) { return {text.begin(), text.end()}; }

file_key identity_key(const file_identity& identity) {
    return key_text("i" + std::to_string(identity.device) + ":" + std::to_string(identity.file));
}

// A path made absolute and resolved as far as it exists: links, "." and "..".
std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path.empty() ? "." : path, error);
    std::filesystem::path result = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : result;
}

// A name as the file system compares it: on Windows, in any letter case.
file_key folded(const std::filesystem::path& name) {
#ifdef _WIN32
    return folded_name(name.native());
#else
    return name.native();
#endif
}

// The keys that tell the files of a run apart (file_identity.hpp): the
// identity of what exists, else the folder's identity and the folded name.
// Each folder is looked at once: the files of one folder, as a wildcard or
// a shell gives them, cost a look at the file alone.
class file_keys {
public:
    // With links followed: the file that reading the path reads. With links
    // replaced: what an output renamed onto the path replaces, the entry
    // itself, a link there included; a file named is written by another
    // conversion exactly when it is that entry.
    file_key of(const std::filesystem::path& path, links how) {
        if (const auto identity = identity_of(path, how)) return identity_key(*identity);
        return entry_key(path);
    }

private:
    file_key entry_key(const std::filesystem::path& path) {
        return folder_key(path.parent_path()) + key_text("/") + folded(path.filename());
    }

    const file_key& folder_key(const std::filesystem::path& folder) {
        auto known = folders_.find(folder.native());
        if (known == folders_.end()) {
            const auto identity = identity_of(folder.empty() ? "." : folder, links::followed);
            file_key key = identity ? identity_key(*identity) : key_text("p") + folded(resolved(folder));
            known = folders_.emplace(folder.native(), std::move(key)).first;
        }
        return known->second;
    }

    std::unordered_map<file_key, file_key> folders_;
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

// Hashes the pair of keys that make a file named twice one file.
struct pair_hash {
    std::size_t operator()(const std::pair<file_key, file_key>& keys) const {
        const std::hash<file_key> hash;
        return hash(keys.first) ^ (hash(keys.second) * 31U);
    }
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
    // A name merges with an earlier one only when both read one file and
    // write one output: a link in another folder has an output of its own.
    std::unordered_set<std::pair<file_key, file_key>, pair_hash> named;
    std::unordered_map<file_key, std::filesystem::path> written_from;  // output key: the first file that writes it
    std::vector<named_file> converted;
    file_keys keys;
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
                continue;
            }
            named_file keyed{plan.size(), keys.of(file, links::followed),
                             keys.of(output_path_for(file), links::replaced)};
            if (!named.emplace(keyed.input, keyed.output).second) continue;
            if (keyed.input == keyed.output) {
                // Its output would replace the very file it reads.
                plan.push_back({file_step::action::output_is_itself, file, {}});
                continue;
            }
            written_from.emplace(keyed.output, file);
            converted.push_back(std::move(keyed));
            plan.push_back({file_step::action::convert, file, {}});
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
