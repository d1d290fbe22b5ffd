#include "plan.hpp"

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

std::optional<file_step::action> run_planner::refused_output(const keyed_file& file) const {
    if (file.input == file.output) return file_step::action::output_is_itself;
    if (file.output == standard_output_) return file_step::action::output_is_standard_output;
    if (file.output == standard_error_) return file_step::action::output_is_standard_error;
    return std::nullopt;
}

std::optional<file_step::action> run_planner::console_input(const file_key& input) const {
    if (input == standard_output_) return file_step::action::is_standard_output;
    if (input == standard_error_) return file_step::action::is_standard_error;
    return std::nullopt;
}

std::vector<file_step> run_planner::plan_named(const std::vector<std::filesystem::path>& arguments) {
    std::vector<file_step> plan;
    // A name merges with an earlier one only when both read one file and
    // write one output: a link in another folder has an output of its own.
    std::unordered_map<file_key, std::filesystem::path> written_from;  // output key: the first file that writes it
    std::vector<keyed_file> converted;
    for (const auto& argument : arguments) {
        if (is_standard_input(argument)) {
            plan.push_back({file_step::action::standard_input, argument, {}, {}});
            continue;
        }
        const auto meant = files_meant(argument);
        if (meant.empty()) plan.push_back({file_step::action::no_match, argument, {}, {}});
        for (const auto& file : meant) {
            const file_look look = look_at(file);
            if (look.folder) {
                walk_.name_folder(look.identity);
                named_a_folder_ = true;
                plan.push_back({file_step::action::folder, file, {}, {}});
                continue;
            }
            file_key input = keys_.of(file, look.identity);
            if (const auto console = console_input(input)) {
                plan.push_back({*console, file, {}, {}});
                continue;
            }
            if (checking_) {
                // Read once, whatever its name: nothing is written.
                if (named_.emplace(std::move(input), file_key{}).second)
                    plan.push_back({file_step::action::convert, file, {}, {}});
                continue;
            }
            // A path that ends in a separator names no file: the system says why it cannot be read.
            if (!file.has_filename()) {
                plan.push_back({file_step::action::convert, file, {}, file});
                continue;
            }
            if (has_short_name(file)) {
                plan.push_back({file_step::action::name_too_short, file, {}, {}});
                continue;
            }
            const std::filesystem::path output = output_destination(file, output_folder_);
            keyed_file keyed{plan.size(), std::move(input), keys_.of(file_place{output}, links::replaced)};
            if (!named_.emplace(keyed.input, keyed.output).second) continue;
            if (const auto refused = refused_output(keyed)) {
                plan.push_back({*refused, file, {}, output});
                continue;
            }
            written_from.emplace(keyed.output, file);
            // Without -o its output is the one beside it, noted just now.
            if (!output_folder_.empty())
                note_output_beside(file, keys_.of(file_place{output_path_beside(file)}, links::replaced), written_from);
            converted.push_back(std::move(keyed));
            plan.push_back({file_step::action::convert, file, {}, output});
        }
    }
    // Only now that every file is known: the output of one may be named before it.
    pass_over_earlier_outputs(plan, converted, written_from);
    for (const keyed_file& file : converted) {
        file_step& step = plan[file.step];
        if (step.what != file_step::action::convert) continue;
        if (auto folder_source = source_in_folder(step.path))
            step = {file_step::action::output_of_another, step.path, std::move(*folder_source), {}};
    }
    std::unordered_map<file_key, const std::filesystem::path*> taken;
    give_each_output_once(plan, converted, taken);
    if (named_a_folder_) remember_named(plan);
    if (!named_a_folder_ && output_folder_.empty()) mark_outputs_met_again(plan, converted);
    return plan;
}

// Without a folder or -o, the only other outputs of the run are those of
// the files named, and one can come to another's file by another name only
// where their names fold together on a file system that ignores letter
// case (trip_.wpt and TRIP_.wpt on a FAT card): only those are kept once
// written, whatever folders they are in.
void run_planner::mark_outputs_met_again(std::vector<file_step>& plan, const std::vector<keyed_file>& files) {
    // Either separator on Windows: a name as typed may hold a slash.
    static constexpr std::filesystem::path::value_type separators[] = {'/', std::filesystem::path::preferred_separator,
                                                                       0};
    const auto name_of = [&plan](const keyed_file& file) {
        const name_view whole = plan[file.step].output.native();
        const std::size_t separator = whole.find_last_of(separators);
        return separator == name_view::npos ? whole : whole.substr(separator + 1);
    };
    // The outputs to convert by their case-blind names' hashes, sorted, so
    // that names that fold together stand side by side; a name beyond
    // ASCII may meet any other, and stays marked.
    std::vector<std::pair<std::size_t, const keyed_file*>> spelled;
    spelled.reserve(files.size());
    for (const keyed_file& file : files) {
        file_step& step = plan[file.step];
        if (step.what != file_step::action::convert || !is_ascii_name(name_of(file))) continue;
        step.output_may_be_met_again = false;
        spelled.emplace_back(case_blind_hash{}(name_of(file)), &file);
    }
    std::sort(spelled.begin(), spelled.end(),
              [](const auto& left, const auto& right) { return left.first < right.first; });
    for (std::size_t at = 0; at < spelled.size(); ++at) {
        for (std::size_t next = at + 1; next < spelled.size() && spelled[next].first == spelled[at].first; ++next) {
            if (!case_blind_equal{}(name_of(*spelled[at].second), name_of(*spelled[next].second))) continue;
            plan[spelled[at].second->step].output_may_be_met_again = true;
            plan[spelled[next].second->step].output_may_be_met_again = true;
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
    std::vector<file_step> plan;
    std::unordered_map<file_key, std::filesystem::path> written_from;
    std::unordered_map<file_key, const std::filesystem::path*> taken;  // outputs that files planned before keep
    std::deque<std::filesystem::path> writers;                         // the files that keep them
    std::vector<keyed_file> found;
    const bool console_files = standard_output_ || standard_error_;
    for (const auto& name : listing.files) {
        const std::filesystem::path file = folder / name;
        // What the file is, looked up once: here where a console's file may
        // be among them, else only for a file to convert.
        std::optional<file_key> input;
        if (console_files) {
            input = keys_.of({file, descriptor}, links::followed);
            if (const auto console = console_input(*input)) {
                plan.push_back({*console, file, {}, {}});
                continue;
            }
        }
        if (checking_) {
            if (named_entries_.count(keys_.entry_key(file)) == 0)
                plan.push_back({file_step::action::convert, file, {}, {}});
            continue;
        }
        if (!named_entries_.empty() || ledger_.has_entries()) {
            const file_key entry = keys_.entry_key(file);
            if (named_entries_.count(entry) > 0) continue;  // converted at its place among the names
            // An output of this run, written or waiting in the batch: never read.
            if (auto source = ledger_.source_of_entry(entry)) {
                plan.push_back({file_step::action::output_of_another, file, std::move(*source), {}});
                continue;
            }
        }
        const std::filesystem::path beside = output_path_beside(file);
        const std::filesystem::path output =
            elsewhere ? output_destination(file, output_folder_, visit.relative) : beside;
        // An output beside its input that is no file of the folder can be
        // no other file's input: it needs no look, and no place among the
        // outputs to match.
        const bool listed = holds_name(listing, beside.filename());
        const file_key beside_key = listed ? keys_.of({beside, descriptor}, links::replaced) : keys_.entry_key(beside);
        keyed_file keyed{plan.size(), input ? std::move(*input) : keys_.of({file, descriptor}, links::followed),
                         elsewhere ? keys_.of(file_place{output}, links::replaced) : beside_key};
        // Before anything else: the output beside it is no file to convert, whatever becomes of it.
        if (listed) note_output_beside(file, beside_key, written_from);
        if (const auto refused = refused_output(keyed)) {
            plan.push_back({*refused, file, {}, output});
            continue;
        }
        if (ledger_.has_entries()) {
            if (auto writer = ledger_.source_of_entry(keys_.entry_key(output)))
                taken.emplace(keyed.output, &writers.emplace_back(std::move(*writer)));
        }
        found.push_back(std::move(keyed));
        plan.push_back({file_step::action::convert, file, {}, output});
    }
    pass_over_earlier_outputs(plan, found, written_from);
    pass_over_output_names(plan, found);
    give_each_output_once(plan, found, taken);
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
