#include "rules/options.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "rules/messages.hpp"

namespace tavrik {
namespace {

std::string manual_page() {
    std::ifstream file{TAVRIK_MANUAL_SOURCE};
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A name as the manual's source writes it: each hyphen "\-".
std::string in_manual(std::string_view name) {
    std::string written;
    for (const char letter : name) {
        if (letter == '-') written += '\\';
        written += letter;
    }
    return written;
}

// The heads of the manual's OPTIONS section: the line after each .TP.
std::string option_heads(const std::string& page) {
    const std::size_t start = page.find(".SH OPTIONS\n");
    const std::size_t end = page.find("\n.SH ", start + 1);
    std::istringstream section{page.substr(start, end - start)};
    std::string heads;
    std::string line;
    bool after_tp = false;
    while (std::getline(section, line)) {
        if (after_tp) heads += line + "\n";
        after_tp = line == ".TP";
    }
    return heads;
}

// Whether a head names the option whole: not as the start of a longer name.
bool names_whole(const std::string& heads, const std::string& name) {
    for (std::size_t at = heads.find(name); at != std::string::npos; at = heads.find(name, at + 1)) {
        const char after = at + name.size() < heads.size() ? heads[at + name.size()] : '\n';
        if (after != '\\' && after != '-' && (after < 'a' || after > 'z')) return true;
    }
    return false;
}

// Every option of the table has its entry in the manual's OPTIONS, by each
// of its names and, for one that takes a value, as --name=VALUE too; - and
// /? are told of where the manual speaks of standard input and of Windows.
TEST(Options, EveryOptionIsInTheManual) {
#ifdef _WIN32
    GTEST_SKIP() << "the manual's source is read where the build runs its tests natively";
#endif
    const std::string page = manual_page();
    ASSERT_NE(page.find(".SH OPTIONS\n"), std::string::npos) << TAVRIK_MANUAL_SOURCE;
    const std::string heads = option_heads(page);
    for (const option_entry& entry : command_options) {
        if (entry.id == option_id::standard_input) {
            EXPECT_NE(page.find("\n.B \\-\n"), std::string::npos);
        } else if (entry.windows_only) {
            EXPECT_NE(page.find(std::string{entry.name}), std::string::npos) << entry.name;
        } else {
            EXPECT_TRUE(names_whole(heads, in_manual(entry.name))) << entry.name;
            if (entry.short_name != 0) {
                EXPECT_TRUE(names_whole(heads, in_manual(std::string{"-"} + entry.short_name))) << entry.name;
            }
            if (entry.kind == option_kind::valued) {
                EXPECT_NE(heads.find(in_manual(entry.name) + "="), std::string::npos) << entry.name;
            }
        }
    }
}

// The help lists every option of this system, each label at the start of a
// line, in the table's order, within 80 columns.
TEST(Options, TheHelpShowsEveryOptionOfThisSystemInOrder) {
    const std::string help = help_text();
    std::size_t last = 0;
    for (const option_entry& entry : command_options) {
        const std::size_t at = help.find("\n  " + option_label(entry) + " ");
        if (!is_on_this_system(entry)) {
            EXPECT_EQ(at, std::string::npos) << entry.name;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << entry.name;
        EXPECT_GT(at, last) << entry.name;
        last = at;
    }
    std::istringstream lines{options_help()};
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), 80U) << line;
    EXPECT_EQ(option_label(option_of(option_id::output_dir)), "-o, --output-dir DIR");
    EXPECT_EQ(option_label(option_of(option_id::check)), "--check");
}

}  // namespace
}  // namespace tavrik
