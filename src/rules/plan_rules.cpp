#include "rules/plan_rules.hpp"

#include "rules/names.hpp"

namespace tavrik {

std::filesystem::path output_destination(const std::filesystem::path& file, const std::filesystem::path& output_folder,
                                         const std::filesystem::path& relative) {
    if (output_folder.empty()) return output_path_beside(file);
    return output_folder / relative / output_name_for(file.filename().native());
}

void pass_over_earlier_outputs(std::vector<file_step>& plan, const std::vector<keyed_file>& files,
                               const std::unordered_map<file_key, std::filesystem::path>& written_from) {
    if (written_from.empty()) return;
    for (const keyed_file& file : files) {
        file_step& step = plan[file.step];
        if (step.what != file_step::action::convert) continue;
        const auto source = written_from.find(file.input);
        if (source != written_from.end()) step = {file_step::action::output_of_another, step.path, source->second, {}};
    }
}

void pass_over_output_names(std::vector<file_step>& plan, const std::vector<keyed_file>& files) {
    for (const keyed_file& file : files) {
        file_step& step = plan[file.step];
        if (step.what == file_step::action::convert && is_output_name(step.path.filename().native()))
            step = {file_step::action::named_as_output, step.path, {}, {}};
    }
}

void give_each_output_once(std::vector<file_step>& plan, const std::vector<keyed_file>& files,
                           std::unordered_map<file_key, const std::filesystem::path*>& taken) {
    for (const keyed_file& file : files) {
        file_step& step = plan[file.step];
        if (step.what != file_step::action::convert) continue;
        const auto [first, fresh] = taken.emplace(file.output, &step.path);
        if (!fresh) step = {file_step::action::same_output, step.path, *first->second, step.output};
    }
}

void note_output_beside(const std::filesystem::path& file, const file_key& beside,
                        std::unordered_map<file_key, std::filesystem::path>& written_from) {
    written_from.emplace(beside, file);
}

}  // namespace tavrik
