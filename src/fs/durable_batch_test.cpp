#include <gtest/gtest.h>

#include "fs/output_batch.hpp"

namespace tavrik {
namespace {

TEST(SyncfsReportsErrors, FromLinux58On) {
    const struct {
        const char* release;
        bool reports;
    } cases[] = {{"5.8.0", true},
                 {"5.10.0-28-amd64", true},
                 {"6.1.0", true},
                 {"7.3.0-fc-v793", true},
                 {"5.7.19", false},
                 {"4.19.0-26-amd64", false},
                 {"3.10", false},
                 // What cannot be read is taken for an old kernel: each file is flushed alone.
                 {"", false},
                 {"five", false},
                 {"5", false}};
    for (const auto& c : cases) EXPECT_EQ(syncfs_reports_errors(c.release), c.reports) << c.release;
}

}  // namespace
}  // namespace tavrik
