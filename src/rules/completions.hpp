#pragma once

// What completes tavrik's options, zones and files in each shell, made
// from the table of options (options.hpp): tavrik --completion SHELL
// prints it, and the build installs it where each shell looks.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

enum class shell { bash, zsh, fish, powershell };

struct shell_entry {
    shell which;
    std::string_view name;  // as --completion takes it, in any letter case
};

inline constexpr std::array<shell_entry, 4> shells{{
    {shell::bash, "bash"},
    {shell::zsh, "zsh"},
    {shell::fish, "fish"},
    {shell::powershell, "powershell"},
}};

// The shell a name names, in any letter case ("PowerShell"); none.
std::optional<shell> shell_named(std::string_view name);

// The shells' names as a message lists them: "bash, zsh, fish or powershell".
std::string shell_list();

// The script that completes tavrik in the shell.
std::string completion_script(shell which);

}  // namespace tavrik
