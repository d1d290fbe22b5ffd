#pragma once

// The ledger of a run: the files it reads and the outputs it writes, so
// that no output takes the place of a file the run read or wrote, and no
// walk reads what the run wrote. It records, as the run goes:
// - the identity of each file read, standard input's file among them;
// - the entry of each output that a later folder of the run may meet (the
//   outputs of the files named, and with -o every output), from the moment
//   it is planned: its folder's identity and its name;
// - the identity of each output that another output may come to (the files
//   named, and with -o every file) once written, and of the earlier output
//   that one waiting in the batch is to replace, with the path of the file
//   it is written from, for the message that names it.
// Its memory grows with the files of the run: a few tens of bytes for each
// file read, and for each output it records, its identity and its input's
// path (bench/README.md has the figures).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

#include "fs/output_file.hpp"
#include "rules/file_key.hpp"

namespace tavrik {

class run_ledger {
public:
    void record_input(const file_identity& identity);
    // An output planned, by its entry, with the file it is written from.
    void record_output_entry(const file_key& entry, const std::filesystem::path& source);
    // A file at an output's name once written: the output itself, or the
    // earlier output that an output waiting in the batch replaces.
    void record_output(const file_identity& identity, const std::filesystem::path& source);

    bool has_entries() const { return !entries_.empty(); }
    // The file whose output the entry is; nothing when it is none.
    std::optional<std::filesystem::path> source_of_entry(const file_key& entry) const;

    // Whether an output may take the place of the file standing at its
    // name: not of a file the run read or wrote.
    standing_verdict verdict_on(const file_identity& standing) const;

private:
    std::uint32_t source_index(const std::filesystem::path& source);

    // Each file's identity, with the index of the file it is written from
    // among sources_ for an output, or read_file for a file the run read.
    static constexpr std::uint32_t read_file = UINT32_MAX;
    std::unordered_map<file_identity, std::uint32_t, identity_hash> files_;
    // The paths the outputs are written from, each kept once in a row.
    std::vector<std::filesystem::path::string_type> sources_;
    std::unordered_map<file_key, std::uint32_t> entries_;
};

}  // namespace tavrik
