#include "ledger.hpp"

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
    ledger.record_output(replaced, "b.wpt");
    EXPECT_EQ(ledger.refusal_for(read).what, run_ledger::refusal::kind::input);
    EXPECT_EQ(ledger.refusal_for(written).what, run_ledger::refusal::kind::output);
    EXPECT_EQ(ledger.refusal_for(written).first, "a.wpt");
    EXPECT_EQ(ledger.refusal_for(file_identity{2, 10}).what, run_ledger::refusal::kind::none);
    // A number the file system gave again, to a file made later, is that file's.
    ledger.record_output(replaced, "c.wpt");
    EXPECT_EQ(ledger.refusal_for(replaced).first, "c.wpt");
}

TEST(RunLedger, KnowsTheOutputsPlannedByTheirEntries) {
    run_ledger ledger;
    EXPECT_FALSE(ledger.has_entries());
    ledger.record_output_entry(file_key{'d'}, "src/x.wpt");
    ledger.record_output_entry(file_key{'d'}, "other/x.wpt");
    EXPECT_TRUE(ledger.has_entries());
    EXPECT_EQ(ledger.source_of_entry(file_key{'d'}), std::filesystem::path{"src/x.wpt"});  // the first keeps it
    EXPECT_EQ(ledger.source_of_entry(file_key{'e'}), std::nullopt);
}

}  // namespace
}  // namespace tavrik
