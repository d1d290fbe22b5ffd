/*
 * Checks the two records a run ledger keeps, using made-up identities and no files on disk:
 * identities decide whether an output may replace a standing file, entries tell which input a
 * planned output comes from.
 */
#include "run/ledger.hpp"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(RunLedger, RefusesTheFilesTheRunReadAndWrote) {
    run_ledger ledger;
    const file_identity read{1, 10};
    const file_identity written{1, 11};
    const file_identity replaced{1, 12};
    ledger.record_input(read);
    ledger.record_output(written, "a.wpt");
    ledger.record_output(read, "a.wpt");  // a file read stays one
    // Kept as source 1, after a.wpt at 0; recording c.wpt later appends source 2 and points this
    // identity to it.
    ledger.record_output(replaced, "b.wpt");
    EXPECT_EQ(ledger.verdict_on(read).refused, output_refusal::input_of_run);
    EXPECT_EQ(ledger.verdict_on(written).refused, output_refusal::output_of_run);
    EXPECT_EQ(ledger.verdict_on(written).standing_source, "a.wpt");
    // Shares only its second number with the file read: both must match.
    EXPECT_EQ(ledger.verdict_on(file_identity{2, 10}).refused, output_refusal::none);
    // A number the file system gave again, to a file made later, is that file's.
    ledger.record_output(replaced, "c.wpt");
    EXPECT_EQ(ledger.verdict_on(replaced).standing_source, "c.wpt");
}

TEST(RunLedger, KnowsTheOutputsPlannedByTheirEntries) {
    run_ledger ledger;
    EXPECT_FALSE(ledger.has_entries());
    ledger.record_output_entry(entry_key(identity_key({1, 1}), "x_.wpt"), "src/x.wpt");
    // The entry exists already, so this path is not even added to the sources.
    ledger.record_output_entry(entry_key(identity_key({1, 1}), "x_.wpt"), "other/x.wpt");
    EXPECT_TRUE(ledger.has_entries());
    EXPECT_EQ(ledger.source_of_entry(entry_key(identity_key({1, 1}), "x_.wpt")),
              std::filesystem::path{"src/x.wpt"});  // the first keeps it
    EXPECT_EQ(ledger.source_of_entry(entry_key(identity_key({1, 1}), "y_.wpt")), std::nullopt);
}

}  // namespace
}  // namespace tavrik
