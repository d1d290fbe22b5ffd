#include "rules/completions.hpp"

#include <gtest/gtest.h>

#include <string>

#include "rules/options.hpp"

namespace tavrik {
namespace {

// The shells by their names in any letter case, and no other.
TEST(Completions, NamesTheShellsInAnyLetterCase) {
    EXPECT_EQ(shell_named("bash"), shell::bash);
    EXPECT_EQ(shell_named("PowerShell"), shell::powershell);
    EXPECT_EQ(shell_named("ZSH"), shell::zsh);
    EXPECT_EQ(shell_named("fis"), std::nullopt);
    EXPECT_EQ(shell_named("fishy"), std::nullopt);
    EXPECT_EQ(shell_named(""), std::nullopt);
    EXPECT_EQ(shell_list(), "bash, zsh, fish or powershell");
}

// Every shell's script offers every option of the table by each of its
// names, quoted as its shell reads it; the shells run in tests/e2e.sh,
// PowerShell but for this.
TEST(Completions, EveryShellOffersEveryOption) {
    for (const shell_entry& each : shells) {
        const std::string script = completion_script(each.which);
        for (const option_entry& entry : command_options) {
            if (entry.kind == option_kind::argument || entry.windows_only) continue;
            const std::string name =
                each.which == shell::fish ? " -l " + std::string{entry.name.substr(2)} : std::string{entry.name};
            EXPECT_NE(script.find(name), std::string::npos) << each.name << " " << entry.name;
            if (entry.short_name == 0) continue;
            const std::string short_name = each.which == shell::fish ? std::string{" -s "} + entry.short_name
                                                                     : std::string{"-"} + entry.short_name;
            EXPECT_NE(script.find(short_name), std::string::npos) << each.name << " " << entry.name;
        }
    }
    const std::string powershell = completion_script(shell::powershell);
    EXPECT_NE(powershell.find("Register-ArgumentCompleter -Native -CommandName tavrik, tavrik.exe"), std::string::npos);
    EXPECT_NE(powershell.find("@('--quiet', 'no banner; warnings and errors are still shown')"), std::string::npos);
    EXPECT_NE(powershell.find("$zoneOptions = @('--zone')"), std::string::npos);
    EXPECT_NE(powershell.find("$folderOptions = @('--output-dir', '-o')"), std::string::npos);
    EXPECT_NE(powershell.find("$typedValues = @('--shift', '--format')"), std::string::npos);
}

}  // namespace
}  // namespace tavrik
