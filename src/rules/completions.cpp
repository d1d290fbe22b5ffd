/*
 * Generates the text of a completion script for bash, zsh, fish or PowerShell by splicing names
 * from the option and shell tables into fixed shell code. offered_options filters the option
 * table, names_of spells an entry's names, and names_completing groups them by what may follow the
 * option. The script builders join or quote these lists for their shell and set them between
 * string literals. completion_script picks the builder from the same enum that shell_named returns
 * for a typed name. No state is kept between calls; each script is built afresh from the tables.
 */
#include "rules/completions.hpp"

#include <algorithm>
#include <vector>

#include "bits/ascii.hpp"
#include "rules/options.hpp"

namespace tavrik {
namespace {

// The options a shell offers: every entry of every system's but /?, which
// Windows' own shells would read as a path; the arguments (-, --) are no
// options to offer, but for -- in bash, where it ends them.
std::vector<const option_entry*> offered_options() {
    // The pointers lead into command_options itself, in table order, and none is null, so callers
    // dereference them unchecked. That order carries through to the scripts.
    std::vector<const option_entry*> offered;
    for (const option_entry& entry : command_options)
        if (!entry.windows_only && entry.kind != option_kind::argument) offered.push_back(&entry);
    return offered;
}

// Call this only when short_name is not 0, or the word would end in a NUL character. The
// std::string is needed because "-" plus a char would be pointer arithmetic.
std::string short_option(const option_entry& entry) { return std::string{"-"} + entry.short_name; }

// The entry's names as shell words, the long one first.
std::vector<std::string> names_of(const option_entry& entry) {
    std::vector<std::string> names{std::string{entry.name}};
    // A short_name of 0 means the entry has none, so the result holds one word or two and is never
    // empty.
    if (entry.short_name != 0) names.push_back(short_option(entry));
    return names;
}

// Puts the separator before every word but the first: --output-dir and -o with "|" give
// "--output-dir|-o". An empty list gives an empty text.
std::string joined(const std::vector<std::string>& words, std::string_view between) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += between;
        text += word;
    }
    return text;
}

// The names of the valued options that complete so, each a shell word.
std::vector<std::string> names_completing(value_completion completes) {
    std::vector<std::string> names;
    for (const option_entry* entry : offered_options()) {
        // The kind is tested first because completes is read only for options that take a value.
        // Without that test, a plain flag whose completes is none would be listed with --shift and
        // --format, and the scripts would offer nothing after it.
        if (entry->kind != option_kind::valued || entry->completes != completes) continue;
        // Held in a local so that begin and end belong to one vector; two calls of names_of would
        // give iterators of two different ones.
        const std::vector<std::string> own = names_of(*entry);
        names.insert(names.end(), own.begin(), own.end());
    }
    return names;
}

std::vector<std::string> shell_names() {
    // Sized beforehand because std::transform writes over existing elements and does not append.
    std::vector<std::string> names(shells.size());
    std::transform(shells.begin(), shells.end(), names.begin(),
                   [](const shell_entry& entry) { return std::string{entry.name}; });
    return names;
}

// A text inside a shell's single quotes: bash's, zsh's and fish's close the
// quote for a quote; PowerShell's doubles it.
std::string single_quoted(std::string_view text, std::string_view quote_in_quotes) {
    // Only the quote character is replaced. For the text it's, quoted_posix gives 'it'\''s' and
    // quoted_powershell gives 'it''s'.
    std::string quoted = "'";
    for (const char letter : text) {
        if (letter == '\'')
            quoted += quote_in_quotes;
        else
            quoted += letter;
    }
    return quoted + "'";
}
// The replacement is four characters once C++ has read the literal: close the quote, a backslash
// and a quote outside it, open the quote again.
std::string quoted_posix(std::string_view text) { return single_quoted(text, "'\\''"); }
std::string quoted_powershell(std::string_view text) { return single_quoted(text, "''"); }

// An option's description in zsh's _arguments, where brackets end it.
std::string zsh_description(std::string_view text) {
    std::string escaped;
    for (const char letter : text) {
        // The backslash is escaped too, so that one in the text is not read as escaping what
        // follows: "a [b]" becomes "a \[b\]". zsh_spec quotes the result for the shell afterwards,
        // which leaves these backslashes as they are.
        if (letter == '[' || letter == ']' || letter == '\\') escaped += '\\';
        escaped += letter;
    }
    return escaped;
}

std::string bash_script() {
    const std::vector<const option_entry*> offered = offered_options();
    std::vector<std::string> words(offered.size());
    std::transform(offered.begin(), offered.end(), words.begin(),
                   [](const option_entry* entry) { return std::string{entry->name}; });
    // offered_options drops arguments, so -- is fetched by its id and added by hand to the words
    // offered after a dash.
    words.emplace_back(option_of(option_id::end_of_options).name);
    for (const option_entry* entry : offered_options())
        if (entry->short_name != 0) words.push_back(short_option(*entry));
    std::vector<std::string> typed_values;
    // Makes case patterns such as --format=* for a value that is still in one word with its
    // option. Short names are left out, since the = form belongs to long ones.
    for (const std::string& name : names_completing(value_completion::none))
        if (name.starts_with("--")) typed_values.push_back(name + "=*");
    // Each joined list becomes a case pattern, so each needs at least one name: bash cannot parse
    // a bare ")" there. The = patterns must stand before -*, because case takes the first match.
    // For --format=%d split at "=", the words are tavrik, --format, = and %d with COMP_CWORD 3;
    // before is "=", so the script steps back to index 1 and finds --format. The options_end loop
    // covers only the words before the current one, so a -- still being typed does not end the
    // options.
    return "# shellcheck shell=bash\n"
           "# bash completion for tavrik, as tavrik --completion bash writes it: its\n"
           "# options after \"-\"; otherwise folders and waypoint files (names ending in\n"
           "# .wpt in any letter case). A form or a shift is the user's to type; after\n"
           "# -o a folder; after --zone a name tavrik --list-zones prints, matched in\n"
           "# any letter case.\n"
           "\n"
           "_tavrik() {\n"
           "    local current=${COMP_WORDS[COMP_CWORD]} before=${COMP_WORDS[COMP_CWORD - 1]}\n"
           "    # \"--format=%d\" is split by bash at \"=\": the option is one word further back.\n"
           "    if [[ $before == \"=\" && $COMP_CWORD -ge 2 ]]; then\n"
           "        before=${COMP_WORDS[COMP_CWORD - 2]}\n"
           "    fi\n"
           "    local word options_end=no\n"
           "    for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
           "        [[ $word == -- ]] && options_end=yes\n"
           "    done\n"
           "    if [[ $options_end == no ]]; then\n"
           "        case $before in\n"
           "        " +
           joined(names_completing(value_completion::none), "|") +
           ")\n"
           "            COMPREPLY=()\n"
           "            return\n"
           "            ;;\n"
           "        " +
           joined(names_completing(value_completion::zone), "|") +
           ")\n"
           "            # Zone names in any letter case: europe/be gives Europe/Berlin.\n"
           "            local zone\n"
           "            COMPREPLY=()\n"
           "            while IFS= read -r zone; do\n"
           "                [[ ${zone,,} == \"${current,,}\"* ]] && COMPREPLY+=(\"$zone\")\n"
           "            done < <(\"${COMP_WORDS[0]}\" --list-zones 2>/dev/null)\n"
           "            return\n"
           "            ;;\n"
           "        " +
           joined(names_completing(value_completion::folder), "|") +
           ")\n"
           "            compopt -o filenames 2>/dev/null\n"
           "            mapfile -t COMPREPLY < <(compgen -d -- \"$current\")\n"
           "            return\n"
           "            ;;\n"
           "        " +
           joined(names_completing(value_completion::shell), "|") +
           ")\n"
           "            mapfile -t COMPREPLY < <(compgen -W '" +
           joined(shell_names(), " ") +
           "' -- \"$current\")\n"
           "            return\n"
           "            ;;\n"
           "        esac\n"
           "        case $current in\n"
           "        " +
           joined(typed_values, "|") +
           ")\n"
           "            COMPREPLY=()\n"
           "            return\n"
           "            ;;\n"
           "        -*)\n"
           "            mapfile -t COMPREPLY < <(compgen -W '" +
           joined(words, " ") +
           "' -- \"$current\")\n"
           "            return\n"
           "            ;;\n"
           "        esac\n"
           "    fi\n"
           "\n"
           "    # Names are quoted and folders given their slash as bash does for files.\n"
           "    compopt -o filenames 2>/dev/null\n"
           "    COMPREPLY=()\n"
           "    local name\n"
           "    while IFS= read -r name; do\n"
           "        if [[ -d $name || ${name,,} == *.wpt ]]; then\n"
           "            COMPREPLY+=(\"$name\")\n"
           "        fi\n"
           "    done < <(compgen -f -- \"$current\")\n"
           "}\n"
           "complete -F _tavrik tavrik\n";
}

// What zsh's _arguments offers after an option's value: for a value the
// user types, its name alone ("offset").
std::string zsh_action(const option_entry& entry) {
    // Each result is a message, a colon and an action, as _arguments expects after an option.
    // _tavrik_zones is a function that zsh_script defines, so the two names must change together.
    switch (entry.completes) {
        case value_completion::folder:
            return "folder:_files -/";
        case value_completion::zone:
            return "zone:_tavrik_zones";
        case value_completion::shell:
            // Parentheses list the literal matches: "shell:(bash zsh fish powershell)".
            return "shell:(" + joined(shell_names(), " ") + ")";
        case value_completion::none:
            break;
    }
    // The space after the colon is itself the action: _arguments then shows the message and offers
    // no matches.
    std::string name;
    for (const char letter : entry.value_name) name += ascii_lower(letter);
    return name + ": ";
}

// One option's spec for zsh's _arguments: a request stands alone (- *),
// --format may come again (*), every other excludes its own names.
std::string zsh_spec(const option_entry& entry) {
    const std::vector<std::string> names = names_of(entry);
    std::string exclusions;
    // The dash in the list excludes all other options and the star excludes the operands. --format
    // gets no exclusions, since excluding its own name would prevent the repetition.
    if (entry.kind == option_kind::request)
        exclusions = "(- *)";
    else if (entry.id != option_id::format)
        exclusions = "(" + joined(names, " ") + ")";
    const std::string description = "[" + zsh_description(entry.summary) + "]";
    std::string value;
    if (entry.kind == option_kind::valued) value = ":" + zsh_action(entry);
    std::string spec;
    // Each name gets a spec of its own. An option with two names, such as --output-dir and -o,
    // yields '(--output-dir -o)--output-dir=[...]:folder:_files -/' and then the same for -o
    // without the "=".
    for (const std::string& name : names) {
        // A long option's value follows "=" or comes as the next word.
        const std::string written = name.starts_with("--") && entry.kind == option_kind::valued ? name + "=" : name;
        const std::string repeat = entry.id == option_id::format ? "*" : "";
        // Continues the shell line between two names, with the indent zsh_script gives the first.
        // The continuation after the last name is the caller's to add.
        if (!spec.empty()) spec += " \\\n        ";
        // _arguments reads the parts in this order: exclusions, star, option name, description in
        // brackets, value. The whole is quoted once at the end, so that spaces, brackets and
        // parentheses reach it as one word.
        std::string whole = exclusions;
        whole.append(repeat).append(written).append(description).append(value);
        spec += quoted_posix(whole);
    }
    return spec;
}

std::string zsh_script() {
    std::string specs;
    // Every spec ends in a backslash and a newline, so the fixed operand line must follow directly
    // to finish the _arguments command.
    for (const option_entry* entry : offered_options()) specs += "        " + zsh_spec(*entry) + " \\\n";
    // The #compdef line must stay first, as zsh's completion system looks for it there. The
    // closing call of _tavrik is needed because zsh runs the whole text as the function's body on
    // first use. With -S, no options are offered after --, and the (f) flag splits the zone list
    // at line ends.
    return "#compdef tavrik\n"
           "# zsh completion for tavrik, as tavrik --completion zsh writes it: its\n"
           "# options; after --zone a name tavrik --list-zones prints, in any letter\n"
           "# case; after -o a folder; otherwise folders and waypoint files (names\n"
           "# ending in .wpt in any letter case).\n"
           "\n"
           "_tavrik_zones() {\n"
           "    local -a zones\n"
           "    zones=(${(f)\"$(_call_program zones ${words[1]} --list-zones 2>/dev/null)\"})\n"
           "    compadd -M 'm:{[:lower:][:upper:]}={[:upper:][:lower:]}' -a zones\n"
           "}\n"
           "\n"
           "_tavrik() {\n"
           "    _arguments -S \\\n" +
           specs +
           "        '*:waypoint file or folder:_files -g \"*.(#i)wpt(-.)\"'\n"
           "}\n"
           "\n"
           "_tavrik \"$@\"\n";
}

// What fish offers after an option's value.
std::string fish_values(value_completion completes) {
    // Each result starts with a space because fish_line appends it straight after -x. The single
    // quotes delay the command substitutions until the user completes, so the zones are not listed
    // while the script loads.
    switch (completes) {
        case value_completion::folder:
            return " -a '(__fish_complete_directories (commandline -ct))'";
        case value_completion::zone:
            return " -a '(tavrik --list-zones 2>/dev/null)'";
        case value_completion::shell:
            return " -a '" + joined(shell_names(), " ") + "'";
        case value_completion::none:
            break;
    }
    return "";
}

std::string fish_line(const option_entry& entry) {
    std::string line = "complete -c tavrik";
    // fish takes the bare letter after -s, without its dash.
    if (entry.short_name != 0) line += std::string{" -s "} + entry.short_name;
    // fish's -l wants the name without dashes: --zone gives zone. Every offered name must
    // therefore begin with two dashes; substr would throw on a name shorter than two characters.
    line += " -l " + std::string{entry.name.substr(2)};
    // -x: the option takes a value, and no file is offered for it.
    if (entry.kind == option_kind::valued) line += " -x" + fish_values(entry.completes);
    return line + " -d " + quoted_posix(entry.summary) + "\n";
}

std::string fish_script() {
    std::string lines;
    for (const option_entry* entry : offered_options()) lines += fish_line(*entry);
    // The erasing line comes before the rest so that loading the script again replaces the old
    // completions. Next, -f turns off fish's own file completion, leaving __tavrik_waypoint_files
    // to supply folders and .wpt files, and the option lines follow.
    return "# fish completion for tavrik, as tavrik --completion fish writes it: its\n"
           "# options; after --zone a name tavrik --list-zones prints; after -o a\n"
           "# folder; otherwise folders and waypoint files (names ending in .wpt in any\n"
           "# letter case).\n"
           "\n"
           "function __tavrik_waypoint_files\n"
           "    for name in (commandline -ct)*\n"
           "        if test -d $name\n"
           "            echo $name/\n"
           "        else if string match -qi -- '*.wpt' $name\n"
           "            echo $name\n"
           "        end\n"
           "    end\n"
           "end\n"
           "\n"
           "complete -c tavrik -e\n"
           "complete -c tavrik -f -a '(__tavrik_waypoint_files)'\n" +
           lines;
}

// Even a single word is written as an array, @('--zone'), and an empty list as @().
std::string powershell_list(const std::vector<std::string>& words) {
    std::vector<std::string> quoted(words.size());
    // The function is passed by name, which works while quoted_powershell has no overloads.
    std::transform(words.begin(), words.end(), quoted.begin(), quoted_powershell);
    return "@(" + joined(quoted, ", ") + ")";
}

std::string powershell_options() {
    std::string rows;
    for (const option_entry* entry : offered_options())
        for (const std::string& name : names_of(*entry))
            rows += "        @(" + quoted_powershell(name) + ", " + quoted_powershell(entry->summary) + ")\n";
    return rows;
}

std::string powershell_script() {
    return "# PowerShell completion for tavrik, as tavrik --completion powershell writes\n"
           "# it: its options; after --zone a name tavrik --list-zones prints, in any\n"
           "# letter case; after -o a folder; otherwise folders and waypoint files\n"
           "# (names ending in .wpt in any letter case). Loaded by a line of $PROFILE:\n"
           "#   . \"C:\\Program Files\\tavrik\\tavrik-completion.ps1\"\n"
           "\n"
           "Register-ArgumentCompleter -Native -CommandName tavrik, tavrik.exe -ScriptBlock {\n"
           "    param($wordToComplete, $commandAst, $cursorPosition)\n"
           "    $options = @(\n" +
           powershell_options() +
           "    )\n"
           "    $typedValues = " +
           powershell_list(names_completing(value_completion::none)) +
           "\n"
           "    $zoneOptions = " +
           powershell_list(names_completing(value_completion::zone)) +
           "\n"
           "    $folderOptions = " +
           powershell_list(names_completing(value_completion::folder)) +
           "\n"
           "    $shellOptions = " +
           powershell_list(names_completing(value_completion::shell)) +
           "\n"
           "    $shells = " +
           powershell_list(shell_names()) +
           "\n"
           "    $program = $commandAst.CommandElements[0].Extent.Text\n"
           "    # The word before the one completed, and whether -- came before it.\n"
           "    $before = ''\n"
           "    $ended = $false\n"
           "    foreach ($element in $commandAst.CommandElements | Select-Object -Skip 1) {\n"
           "        if ($element.Extent.EndOffset -ge $cursorPosition) { break }\n"
           "        $before = $element.Extent.Text\n"
           "        if ($before -ceq '--') { $ended = $true }\n"
           "    }\n"
           "    $answer = { param($text, $kind, $tip) [System.Management.Automation.CompletionResult]::new($text, "
           "$text, $kind, $tip) }\n"
           "    if (-not $ended) {\n"
           "        if ($typedValues -ccontains $before) { return }\n"
           "        if ($zoneOptions -ccontains $before) {\n"
           "            # -like matches in any letter case: europe/be gives Europe/Berlin.\n"
           "            & $program --list-zones 2>$null | Where-Object { $_ -like \"$wordToComplete*\" } |\n"
           "                ForEach-Object { & $answer $_ 'ParameterValue' $_ }\n"
           "            return\n"
           "        }\n"
           "        if ($folderOptions -ccontains $before) {\n"
           "            Get-ChildItem -Directory -Path \"$wordToComplete*\" -ErrorAction SilentlyContinue |\n"
           "                ForEach-Object { & $answer (Resolve-Path -Relative $_.FullName) 'ProviderContainer' "
           "$_.Name }\n"
           "            return\n"
           "        }\n"
           "        if ($shellOptions -ccontains $before) {\n"
           "            $shells | Where-Object { $_ -like \"$wordToComplete*\" } | ForEach-Object { & $answer $_ "
           "'ParameterValue' $_ }\n"
           "            return\n"
           "        }\n"
           "        if ($wordToComplete.StartsWith('-')) {\n"
           "            $options | Where-Object { $_[0].StartsWith($wordToComplete, "
           "[System.StringComparison]::Ordinal) } |\n"
           "                ForEach-Object { & $answer $_[0] 'ParameterName' $_[1] }\n"
           "            return\n"
           "        }\n"
           "    }\n"
           "    Get-ChildItem -Path \"$wordToComplete*\" -ErrorAction SilentlyContinue |\n"
           "        Where-Object { $_.PSIsContainer -or $_.Name -like '*.wpt' } |\n"
           "        ForEach-Object {\n"
           "            $path = Resolve-Path -Relative $_.FullName\n"
           "            if ($path -match '[\\s''`$&(){};,@#]') { $path = \"'\" + ($path -replace \"'\", \"''\") + "
           "\"'\" }\n"
           "            & $answer $path 'ProviderItem' $_.Name\n"
           "        }\n"
           "}\n";
}

}  // namespace

std::optional<shell> shell_named(std::string_view name) {
    const auto* found = std::find_if(shells.begin(), shells.end(), [name](const shell_entry& entry) {
        // The form of std::equal with both ends also compares lengths, so "fis", "fishy" and an
        // empty name all fail to match fish. Only the given letter is lowered; names in the shells
        // table must be written in lower case, or they could not be found.
        return std::equal(name.begin(), name.end(), entry.name.begin(), entry.name.end(),
                          [](char given, char wanted) { return ascii_lower(given) == wanted; });
    });
    if (found == shells.end()) return std::nullopt;
    return found->which;
}

std::string shell_list() {
    std::string list;
    for (std::size_t at = 0; at < shells.size(); ++at) {
        // With four shells, positions 1 and 2 get ", " and position 3, where at + 1 is 4, gets "
        // or ". A single shell would stand alone.
        if (at > 0) list += at + 1 == shells.size() ? " or " : ", ";
        list += shells[at].name;
    }
    return list;
}

std::string completion_script(shell which) {
    // A new shell needs a case here as well as its row in the shells table; without one, its
    // script would be the empty text returned below.
    switch (which) {
        case shell::bash:
            return bash_script();
        case shell::zsh:
            return zsh_script();
        case shell::fish:
            return fish_script();
        case shell::powershell:
            return powershell_script();
    }
    return {};
}

}  // namespace tavrik
