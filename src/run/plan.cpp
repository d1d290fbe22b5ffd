#include "run/plan.hpp"

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "fs/file_identity.hpp"
#include "fs/folders.hpp"
#include "fs/wildcards.hpp"

namespace tavrik {
namespace {

// Whether the file system takes two names for one: on Windows, in any letter case.
bool same_name(const std::filesystem::path& left, const std::filesystem::path& right) {
    return compared_name(left) == compared_name(right);
}

}  // namespace

file_key file_keys::of(const file_place& place, links how) { return of(place.path, identity_of(place, how)); }

file_key file_keys::of(const std::filesystem::path& path, const std::optional<file_identity>& identity) {
    return identity ? identity_key(*identity) : entry_key(path);
}

file_key file_keys::entry_key(const std::filesystem::path& path) {
    return tavrik::entry_key(folder_key(path.parent_path()), path.filename());
}

const file_key& file_keys::folder_key(const std::filesystem::path& folder) {
    auto known = folders_.find(folder.native());
    if (known == folders_.end()) {
        const auto identity = identity_of(file_place{folder.empty() ? "." : folder}, links::followed);
        file_key key = identity ? identity_key(*identity) : folder_path_key(resolved(folder));
        known = folders_.emplace(folder.native(), std::move(key)).first;
    }
    return known->second;
}

std::size_t key_pair_hash::operator()(const std::pair<file_key, file_key>& keys) const {
    const std::hash<file_key> hash;
    return hash(keys.first) ^ (hash(keys.second) * 31U);
}

std::vector<file_step> plan_run(const std::vector<std::filesystem::path>& arguments) {
    return run_planner{}.plan_named(arguments);
}

void run_planner::set_console_files(const std::optional<file_identity>& output,
                                    const std::optional<file_identity>& error) {
    if (output) standard_output_ = identity_key(*output);
    if (error) standard_error_ = identity_key(*error);
}

std::optional<file_step::action> run_planner::console_input(const file_key& input) const {
    if (input == standard_output_) return file_step::action::is_standard_output;
    if (input == standard_error_) return file_step::action::is_standard_error;
    return std::nullopt;
}

plan_context run_planner::console_context() const {
    return {.standard_output = standard_output_, .standard_error = standard_error_};
}

std::vector<file_step> run_planner::plan_named(const std::vector<std::filesystem::path>& arguments) {
    plan_context context = console_context();
    context.written_in_folder = [this](const std::filesystem::path& file) { return source_in_folder(file); };
    group_plan group{std::move(context)};
    for (const auto& argument : arguments) {
        if (is_standard_input(argument)) {
            group.add({file_step::action::standard_input, argument});
            continue;
        }
        const auto meant = files_meant(argument);
        if (meant.empty()) group.add({file_step::action::no_match, argument});
        for (const auto& file : meant) {
            const file_look look = look_at(file);
            if (look.folder) {
                walk_.name_folder(look.identity);
                named_a_folder_ = true;
                group.add({file_step::action::folder, file});
                continue;
            }
            file_key input = keys_.of(file, look.identity);
            if (const auto console = console_input(input)) {
                group.add({*console, file});
                continue;
            }
            if (checking_) {
                // Read once, whatever its name: nothing is written.
                if (named_.emplace(std::move(input), file_key{}).second) group.add({file_step::action::convert, file});
                continue;
            }
            // A path that ends in a separator names no file: the system says why it cannot be read.
            if (!file.has_filename()) {
                group.add({file_step::action::convert, file, {}, file});
                continue;
            }
            if (!group.has_output_name(file)) continue;
            std::filesystem::path output = output_destination(file, output_folder_);
            file_key output_key = keys_.of(file_place{output}, links::replaced);
            // A name merges with an earlier one only when both read one file and
            // write one output: a link in another folder has an output of its own.
            if (!named_.emplace(input, output_key).second) continue;
            // Without -o its output is the one beside it.
            std::optional<file_key> beside;
            if (!output_folder_.empty()) beside = keys_.of(file_place{output_path_beside(file)}, links::replaced);
            group.add({file, std::move(output), std::move(input), std::move(output_key), true, std::move(beside)});
        }
    }
    std::vector<file_step> plan = std::move(group).finish();
    if (named_a_folder_) remember_named(plan);
    if (!named_a_folder_ && output_folder_.empty()) mark_outputs_met_again(plan);
    return plan;
}

// Without a folder or -o, the only other outputs of the run are those of
// the files named, and one can come to another's file by another name only
// where their names fold together on a file system that ignores letter
// case (trip_.wpt and TRIP_.wpt on a FAT card): only those are kept once
// written, whatever folders they are in.
void run_planner::mark_outputs_met_again(std::vector<file_step>& plan) {
    // Either separator on Windows: a name as typed may hold a slash.
    static constexpr std::filesystem::path::value_type separators[] = {'/', std::filesystem::path::preferred_separator,
                                                                       0};
    const auto name_of = [](const file_step& step) {
        const name_view whole = step.output.native();
        const std::size_t separator = whole.find_last_of(separators);
        return separator == name_view::npos ? whole : whole.substr(separator + 1);
    };
    // The outputs to convert by their case-blind names' hashes, sorted, so
    // that names that fold together stand side by side; a name beyond
    // ASCII may meet any other, and stays marked.
    std::vector<std::pair<std::size_t, file_step*>> spelled;
    spelled.reserve(plan.size());
    for (file_step& step : plan) {
        if (step.what != file_step::action::convert || !is_ascii_name(name_of(step))) continue;
        step.output_may_be_met_again = false;
        spelled.emplace_back(case_blind_hash{}(name_of(step)), &step);
    }
    std::sort(spelled.begin(), spelled.end(),
              [](const auto& left, const auto& right) { return left.first < right.first; });
    for (std::size_t at = 0; at < spelled.size(); ++at) {
        for (std::size_t next = at + 1; next < spelled.size() && spelled[next].first == spelled[at].first; ++next) {
            if (!case_blind_equal{}(name_of(*spelled[at].second), name_of(*spelled[next].second))) continue;
            spelled[at].second->output_may_be_met_again = true;
            spelled[next].second->output_may_be_met_again = true;
        }
    }
}

// What the plans of the folders meet of the files named, by entry.
void run_planner::remember_named(const std::vector<file_step>& plan) {
    for (const file_step& step : plan) {
        switch (step.what) {
            case file_step::action::convert:
                if (!checking_) ledger_.record_output_entry(keys_.entry_key(step.output), step.path);
                [[fallthrough]];
            case file_step::action::output_of_another:
            case file_step::action::same_output:
            case file_step::action::output_is_itself:
            case file_step::action::output_is_standard_output:
            case file_step::action::output_is_standard_error:
            case file_step::action::is_standard_output:
            case file_step::action::is_standard_error:
                named_entries_.insert(keys_.entry_key(step.path));
                break;
            case file_step::action::standard_input:
            case file_step::action::folder:
            case file_step::action::name_too_short:
            case file_step::action::no_match:
            case file_step::action::named_as_output:
                break;
        }
    }
}

std::vector<file_step> run_planner::plan_folder(const folder_visit& visit) {
    const std::filesystem::path& folder = visit.path;
    const folder_listing& listing = visit.listing;
    const int descriptor = visit.descriptor;
    const bool elsewhere = !output_folder_.empty();
    std::unordered_map<file_key, std::filesystem::path> taken;  // outputs of the run a file planned before keeps
    plan_context context = console_context();
    context.passes_over_output_names = true;
    context.taken = &taken;
    group_plan group{std::move(context)};
    const bool console_files = standard_output_ || standard_error_;
    for (const auto& name : listing.files) {
        std::filesystem::path file = folder / name;
        // What the file is, looked up once: here where a console's file may
        // be among them, else only for a file to convert.
        std::optional<file_key> input;
        if (console_files) {
            input = keys_.of({file, descriptor}, links::followed);
            if (const auto console = console_input(*input)) {
                group.add({*console, std::move(file)});
                continue;
            }
        }
        if (checking_) {
            if (named_entries_.count(keys_.entry_key(file)) == 0) group.add({file_step::action::convert, file});
            continue;
        }
        if (!named_entries_.empty() || ledger_.has_entries()) {
            const file_key entry = keys_.entry_key(file);
            if (named_entries_.count(entry) > 0) continue;  // converted at its place among the names
            // An output of this run, written or waiting in the batch: never read.
            if (auto source = ledger_.source_of_entry(entry)) {
                group.add({file_step::action::output_of_another, std::move(file), std::move(*source)});
                continue;
            }
        }
        const std::filesystem::path beside = output_path_beside(file);
        std::filesystem::path output = elsewhere ? output_destination(file, output_folder_, visit.relative) : beside;
        // An output beside its input that is no file of the folder can be
        // no other file's input: it needs no look, and no place among the
        // outputs to match.
        const bool listed = holds_name(listing, beside.filename());
        file_key beside_key = listed ? keys_.of({beside, descriptor}, links::replaced) : keys_.entry_key(beside);
        file_key output_key = elsewhere ? keys_.of(file_place{output}, links::replaced) : beside_key;
        if (ledger_.has_entries()) {
            if (auto writer = ledger_.source_of_entry(keys_.entry_key(output)))
                taken.emplace(output_key, std::move(*writer));
        }
        std::optional<file_key> beside_elsewhere;
        if (elsewhere && listed) beside_elsewhere = std::move(beside_key);
        file_key input_key = input ? std::move(*input) : keys_.of({file, descriptor}, links::followed);
        group.add({std::move(file), std::move(output), std::move(input_key), std::move(output_key),
                   listed && !elsewhere, std::move(beside_elsewhere)});
    }
    std::vector<file_step> plan = std::move(group).finish();
    // Under -o the files of two folders may share an output, and a folder
    // walked later may hold it: the first keeps it, and no walk reads it.
    if (elsewhere) {
        for (const file_step& step : plan) {
            if (step.what == file_step::action::convert)
                ledger_.record_output_entry(keys_.entry_key(step.output), step.path);
        }
    }
    return plan;
}

// The waypoint file of a folder the run enters that writes the file named,
// as trip.wpt writes trip_.wpt; nothing when there is none.
std::optional<std::filesystem::path> run_planner::source_in_folder(const std::filesystem::path& file) {
    if (!named_a_folder_ || !is_waypoint_file_name(file.filename().native())) return std::nullopt;
    const std::filesystem::path folder = file.parent_path();
    if (!walk_.would_enter(folder)) return std::nullopt;
    if (!listed_ || listed_folder_ != folder.native()) {
        listed_ = true;
        listed_folder_ = folder.native();
        listed_names_ = list_folder(folder).value().files;
    }
    const auto source = std::find_if(listed_names_.begin(), listed_names_.end(), [&file](const auto& name) {
        return same_name(output_path_beside(name), file.filename());
    });
    if (source == listed_names_.end()) return std::nullopt;
    return folder / *source;
}

}  // namespace tavrik
