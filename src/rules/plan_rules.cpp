/*
 * Plans a group of files in two passes, because whether a file is another's output is known only
 * once the whole group has been added. While files are added, each gets a step at once, and those
 * still to convert are remembered with their keys and their step's index. finish() then goes over
 * the remembered files and rewrites their steps in place, so it must come last.
 */
#include "rules/plan_rules.hpp"

#include "rules/names.hpp"

namespace tavrik {

std::filesystem::path output_destination(const std::filesystem::path& file, const std::filesystem::path& output_folder,
                                         const std::filesystem::path& relative) {
    if (output_folder.empty()) return output_path_beside(file);
    return output_folder / relative / output_name_for(file.filename().native());
}

bool group_plan::has_output_name(const std::filesystem::path& path) {
    if (!has_short_name(path)) return true;
    plan_.push_back({file_step::action::name_too_short, path});
    return false;
}

std::optional<file_step::action> group_plan::refused_output(const plan_candidate& candidate) const {
    if (candidate.input == candidate.output_key) return file_step::action::output_is_itself;
    // An empty optional equals no key, so a context without console files refuses nothing in the
    // next two tests.
    if (candidate.output_key == context_.standard_output) return file_step::action::output_is_standard_output;
    if (candidate.output_key == context_.standard_error) return file_step::action::output_is_standard_error;
    return std::nullopt;
}

void group_plan::add(plan_candidate candidate) {
    // Both ways out below push exactly one step, so this index is that step's. The outputs are
    // recorded before the refusal, so even a refused file marks them as earlier outputs; emplace
    // keeps the first writer of a key.
    const std::size_t step = plan_.size();
    if (candidate.output_in_group) written_by_.emplace(candidate.output_key, step);
    if (candidate.beside) written_by_.emplace(std::move(*candidate.beside), step);
    if (const auto refused = refused_output(candidate)) {
        plan_.push_back({*refused, std::move(candidate.path), {}, std::move(candidate.output)});
        return;
    }
    keyed_.push_back({step, std::move(candidate.input), std::move(candidate.output_key)});
    plan_.push_back({file_step::action::convert, std::move(candidate.path), {}, std::move(candidate.output)});
}

std::vector<file_step> group_plan::finish() && {
    const auto still_to_convert = [this](const keyed_file& file) {
        return plan_[file.step].what == file_step::action::convert;
    };
    for (const keyed_file& file : keyed_) {
        // With a_.wpt and then a.wpt added, the second recorded a_.wpt as written by step 1, so
        // step 0 becomes output_of_another naming a.wpt.
        if (const auto writer = written_by_.find(file.input); writer != written_by_.end()) {
            plan_[file.step] = {file_step::action::output_of_another, plan_[file.step].path,
                                plan_[writer->second].path};
            continue;
        }
        if (!context_.written_in_folder) continue;
        file_step& step = plan_[file.step];
        if (auto source = context_.written_in_folder(step.path))
            step = {file_step::action::output_of_another, step.path, std::move(*source)};
    }
    if (context_.passes_over_output_names) {
        for (const keyed_file& file : keyed_) {
            file_step& step = plan_[file.step];
            if (still_to_convert(file) && is_output_name(step.path.filename().native()))
                step = {file_step::action::named_as_output, step.path};
        }
    }
    // Filled only now, so that a file found above to be an earlier output claims no output of its
    // own: its step is no longer convert.
    std::unordered_map<file_key, std::size_t> first_with;  // each output: the step of the file that keeps it
    for (const keyed_file& file : keyed_) {
        if (!still_to_convert(file)) continue;
        file_step& step = plan_[file.step];
        if (context_.taken != nullptr) {
            if (const auto known = context_.taken->find(file.output); known != context_.taken->end()) {
                step = {file_step::action::same_output, step.path, known->second, step.output};
                continue;
            }
        }
        const auto [first, fresh] = first_with.emplace(file.output, file.step);
        if (!fresh) step = {file_step::action::same_output, step.path, plan_[first->second].path, step.output};
    }
    return std::move(plan_);
}

}  // namespace tavrik
