/*
 * Takes a finished temporary file to its output's name by the steps both systems share, calling
 * the system's half for the flush, the keeping or naming, and the rename. The pending_output
 * carries the state between them: descriptor and temporary name are cleared once they no longer
 * hold, so its destructor cleans up only what is left.
 */
#include "fs/output_file.hpp"

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>

#include "bits/ascii.hpp"
#include "fs/descriptors.hpp"
#include "fs/interrupt.hpp"
#include "fs/output_file_halves.hpp"

namespace tavrik {

file_place temporary_place_beside(const file_place& output) {
    static std::random_device random;
    const std::uint64_t tag = (std::uint64_t{random()} << 32U) | random();
    std::string name(16, '0');
    for (std::size_t digit = 0; digit < name.size(); ++digit) {
        // Digit 0 comes from the lowest four bits, digit 15 from bits 60 to 63.
        name[digit] = hex_digit(static_cast<unsigned>(tag >> (4 * digit)));
    }
    return output.beside(system_path(output.path).parent_path() / ("~tavrik-" + name + ".tmp"));
}

void forget_name(pending_output& output) {
    forget_temporary_file();
    output.temporary = {};
}

fs_status claim_fresh_name(pending_output& output, const file_place& output_place, bool watched,
                           const std::function<fs_status(const file_place&)>& make) {
    while (true) {
        output.temporary = temporary_place_beside(output_place);
        if (watched) watch_temporary_file(output.temporary);
        const fs_status made = make(output.temporary);
        if (made.ok()) return made;
        // After EEXIST the name is another's file: forgotten here, neither the interrupt handler
        // nor the destructor deletes it.
        forget_name(output);
        if (made.error != EEXIST) return made;
    }
}

fs_status refusal_of(const standing_file& standing, const standing_judge& judge, pending_output& output) {
    // The judge goes first: a read-only input of the run is refused as input_of_run with EEXIST,
    // not as read_only.
    if (judge && standing.identity) {
        output.refusal = judge(*standing.identity);
        if (output.refusal.refused != output_refusal::none) return fs_status::failed(EEXIST);
    }
    if (standing.access == EACCES) output.refusal.refused = output_refusal::read_only;
    return {standing.access};
}

fs_status replace_output(pending_output& output, const file_place& output_place, bool flush) {
    fs_status step = flush ? flush_to_disk(output.descriptor) : fs_status{};
    if (step.ok()) step = ready_to_rename(output, output_place);
    // Closed before the rename: the output path may lead to the input itself.
    const fs_status closed = close_descriptor(output.descriptor);
    if (step.ok()) step = closed;
    // Cleared even after a failed close, or the destructor would close the number again.
    output.descriptor = -1;
    if (step.ok()) step = rename_output(output.temporary, output_place);
    if (!step.ok() && !output.temporary.path.empty()) remove_quietly(output.temporary);
    forget_name(output);
    output.kind = temporary_kind::none;
    return step;
}

pending_output::~pending_output() {
    // Abandoned: its temporary is removed next, so a failed close loses nothing.
    if (descriptor >= 0) static_cast<void>(close_descriptor(descriptor));
    if (!temporary.path.empty()) {
        // Removed before it is forgotten, so an interrupt in between still finds the name watched.
        remove_quietly(temporary);
        forget_temporary_file();
    }
}

}  // namespace tavrik
