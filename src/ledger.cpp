#include "ledger.hpp"

#include <functional>

namespace tavrik {

std::size_t identity_hash::operator()(const file_identity& identity) const {
    const std::hash<std::uint64_t> hash;
    return hash(identity.file) ^ (hash(identity.device) * 31U) ^ (hash(identity.file_high) * 961U);
}

void run_ledger::record_input(const file_identity& identity) { inputs_.insert(identity); }

// The files of a run come one after another: an output's input is the last
// one kept, as a rule, when it has another entry.
std::size_t run_ledger::source_index(const std::filesystem::path& source) {
    if (sources_.empty() || sources_.back() != source) sources_.push_back(source);
    return sources_.size() - 1;
}

void run_ledger::record_output_entry(const file_key& entry, const std::filesystem::path& source) {
    const auto [at, fresh] = entries_.try_emplace(entry, 0);
    if (fresh) at->second = source_index(source);
}

// The last file recorded with an identity is the one that has it: the
// file system may give a freed number (an earlier output replaced) to a
// file made later.
void run_ledger::record_output(const file_identity& identity, const std::filesystem::path& source) {
    outputs_[identity] = source_index(source);
}

const std::filesystem::path* run_ledger::source_of_entry(const file_key& entry) const {
    const auto found = entries_.find(entry);
    return found == entries_.end() ? nullptr : &sources_[found->second];
}

run_ledger::refusal run_ledger::refusal_for(const file_identity& standing) const {
    if (inputs_.count(standing) > 0) return {refusal::kind::input, nullptr};
    const auto output = outputs_.find(standing);
    if (output != outputs_.end()) return {refusal::kind::output, &sources_[output->second]};
    return {};
}

}  // namespace tavrik
