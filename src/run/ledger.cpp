#include "run/ledger.hpp"

#include <functional>

namespace tavrik {

// A file read stays one: an output is never recorded over it, since none
// may take its place.
void run_ledger::record_input(const file_identity& identity) { files_[identity] = read_file; }

// The files of a run come one after another: an output's input is the last
// one kept, as a rule, when it has another entry.
std::uint32_t run_ledger::source_index(const std::filesystem::path& source) {
    if (sources_.empty() || sources_.back() != source.native()) sources_.push_back(source.native());
    return static_cast<std::uint32_t>(sources_.size() - 1);
}

void run_ledger::record_output_entry(const file_key& entry, const std::filesystem::path& source) {
    const auto [at, fresh] = entries_.try_emplace(entry, 0);
    if (fresh) at->second = source_index(source);
}

// The last file recorded with an identity is the one that has it: the
// file system may give a freed number (an earlier output replaced) to a
// file made later.
void run_ledger::record_output(const file_identity& identity, const std::filesystem::path& source) {
    const auto [at, fresh] = files_.try_emplace(identity, 0);
    if (fresh || at->second != read_file) at->second = source_index(source);
}

std::optional<std::filesystem::path> run_ledger::source_of_entry(const file_key& entry) const {
    const auto found = entries_.find(entry);
    if (found == entries_.end()) return std::nullopt;
    return std::filesystem::path{sources_[found->second]};
}

standing_verdict run_ledger::verdict_on(const file_identity& standing) const {
    const auto known = files_.find(standing);
    if (known == files_.end()) return {};
    if (known->second == read_file) return {output_refusal::input_of_run, {}};
    return {output_refusal::output_of_run, sources_[known->second]};
}

}  // namespace tavrik
