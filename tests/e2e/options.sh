# shellcheck shell=bash
# End-to-end cases of tests/e2e.sh: the options: --help, --version, a usage error, --, --check, --shift, --format, the completions.
# Sourced by tests/e2e.sh after tests/e2e/lib.sh, whose helpers they use.
# shellcheck disable=SC2317 # each case is called by its name (tests/e2e.sh)
# shellcheck disable=SC2154 # what lib.sh and tests/e2e.sh set
# shellcheck disable=SC2034 # status, which lib.sh's expect_status reads

case_help() {
    local option
    local options=(--help -h)
    $windows_build && options+=(/?)
    for option in "${options[@]}"; do
        run "$option" trip.wpt
        expect_status 0
        grep -qxF 'usage: tavrik [-q] [-v] [-r] [--check] [-o DIR] [--zone ZONE] [--shift OFFSET]' "$console" ||
            fail "$option: no usage line in:"$'\n'"$(cat "$console")"
        ! grep -q Pellundra "$console" || fail "$option: the banner is shown"
    done
    # The manual it names is the one the packages carry.
    if $windows_build; then
        grep -qxF 'The full manual: tavrik-manual.html, beside tavrik.exe.' "$console" || fail "no manual named on Windows"
    else
        grep -qxF 'The full manual: man tavrik.' "$console" || fail "no manual named"
    fi
    expect_entries ""
}

# The version alone on the first line, as programs read it (its last
# word); the releases of the zone data of the repository on the next.
case_version() {
    local version tz cldr
    version=$(sed -n 's/^project(tavrik VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
    tz=$(sed -n 's/^# version //p' "$source_dir/data/tzdata.zi")
    cldr=$(sed -n 's/^ *"_cldrVersion": "\([0-9.]*\)".*/\1/p' "$source_dir/data/windowsZones.json")
    run --version
    expect_status 0
    expect_console_without_banner "tavrik $version" "tz database $tz, Windows zone names of CLDR $cldr"
    [ "$(head -n 1 "$console" | awk '{print $NF}')" == "$version" ] || fail "the first line's last word is no version"
}

case_unknown_option() {
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
    local option
    for option in -x --quiet=yes -qx --form; do
        run trip.wpt "$option"
        expect_status 1
        expect_console "error: unknown option $option" "usage: tavrik.exe file.wpt" "$try_help"
        expect_entries "trip.wpt "
    done
    run --
    expect_status 1
    expect_console "error: no file" "usage: tavrik.exe file.wpt" "$try_help"
}

case_end_of_options() {
    printf '%s%s\r\n' "$header" "$one_thirty" >-x.wpt
    run -- -x.wpt
    expect_status 0
    expect_console
    expect_bytes -x_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
}

case_time_stamp_forms_named() {
    printf '%s%s\r\n%s\r\n%s\r\n' "$header" "$(record 1 '05/06/2009 13:20')" "$(record 2 '2009.05.05 1:20:30 pm')" \
        "$one_thirty" >trip.wpt
    run --format '%d/%m/%Y %H:%M' --format='%Y.%m.%d %I:%M:%S %p' trip.wpt
    expect_status 0
    expect_console "warning: trip.wpt: 1 record(s) left unchanged: field 11 holds no time stamp (first at line 7)"
    expect_bytes trip_.wpt '%s%s\r\n%s\r\n%s\r\n' "$header" "$(record 1 '05/06/2009 13:20' 39969.5555556)" \
        "$(record 2 '2009.05.05 1:20:30 pm' 39938.5559028)" "$one_thirty"
    rm trip_.wpt
    local form
    for form in '%Q|unknown %Q' '%d/%m|it names no year (%y or %Y)' '%d/%m/%Y %I:%M|%I needs %p'; do
        run --format "${form%%|*}" trip.wpt
        expect_status 1
        expect_console "error: bad time-stamp form \"${form%%|*}\": ${form#*|}" "usage: tavrik.exe file.wpt" "$try_help"
    done
    expect_entries "trip.wpt "
}

# --check writes nothing and says which records a conversion would change.
case_check() {
    printf '%s%s\r\n%s\r\n' "$header" "$one_thirty" "$eleven" >trip.wpt
    run -q trip.wpt
    run --check trip_.wpt
    expect_status 0
    expect_console
    run --check trip.wpt
    expect_status 1
    expect_console 'trip.wpt:5: date field "0" but the time stamp gives "39938.5559028"' \
        'trip.wpt:6: date field "  39000.0000000" but the time stamp gives "39938.4725694"' \
        "trip.wpt: 2 record(s) would change"
    run -q --check trip.wpt trip_.wpt
    expect_status 1
    expect_console_without_banner "trip.wpt: 2 record(s) would change"
    # One record right, one not; one without a stamp, which is no change.
    printf '%s%s\r\nno stamp\r\n%s\r\n' "$header" "$one_thirty_converted" "$eleven" >mixed.wpt
    run --check mixed.wpt
    expect_status 1
    expect_console 'mixed.wpt:7: date field "  39000.0000000" but the time stamp gives "39938.4725694"' \
        "warning: mixed.wpt: 1 record(s) left unchanged: field 11 holds no time stamp (first at line 6)" \
        "mixed.wpt: 1 record(s) would change"
    expect_entries "mixed.wpt trip.wpt trip_.wpt "
    # A file that cannot be read: 2, whatever else the run found.
    run --check -q trip.wpt gone.wpt
    expect_status 2
    grep -q '^error: cannot read gone\.wpt: ' "$console" || fail "no error for gone.wpt: $(cat "$console")"
    run --check --format '%Q' trip.wpt
    expect_status 2
    # A folder: every waypoint file in it, outputs of earlier runs included.
    mkdir maps
    mv trip.wpt trip_.wpt maps/
    run -q --check maps
    expect_status 1
    expect_console_without_banner "$(shown maps/trip.wpt): 2 record(s) would change"
    run --check maps/
    expect_status 1
    [ "$(tail -n 1 "$console")" == "checked 2 file(s) from 1 folder(s), 1 would change" ] ||
        fail "last line: $(tail -n 1 "$console")"
    expect_entries "trip.wpt trip_.wpt " maps
    # A check shows each stamp carried, as it shows each change; -q only the warning.
    printf '%s%s\r\n' "$header" "$(record 1 '29-FEB-09 1:20:30PM' 39873.5559028)" >carried.wpt
    run --check carried.wpt
    expect_status 0
    expect_console 'carried.wpt:5: field 11 carried: "29-FEB-09 1:20:30PM"' \
        "warning: carried.wpt: 1 record(s) carried: field 11 names a day or time past its range, such as 29-FEB-09 (first at line 5)"
    run -q --check carried.wpt
    expect_status 0
    expect_console_without_banner \
        "warning: carried.wpt: 1 record(s) carried: field 11 names a day or time past its range, such as 29-FEB-09 (first at line 5)"
}

# --shift moves every moment before its date field is written, the day
# carried; field 11 stays as the receiver wrote it.
case_shift() {
    local late late_converted
    late=$(record 1 '05-MAY-09 11:30:00PM')
    late_converted=$(record 1 '05-MAY-09 11:30:00PM' 39939.0208333)
    printf '%s%s\r\n' "$header" "$late" >late.wpt
    run -q --shift +1 late.wpt
    expect_status 0
    expect_bytes late_.wpt '%s%s\r\n' "$header" "$late_converted"
    # A file converted with a shift checks clean with it, and not without.
    run -q --check --shift=+1 late_.wpt
    expect_status 0
    run -q --check late_.wpt
    expect_status 1
    run -v --shift -5:30 late.wpt
    expect_status 0
    expect_console "dates shifted by -5:30" \
        "converted late.wpt -> late_.wpt: 1 record(s)"
    expect_bytes late_.wpt '%s%s\r\n' "$header" "$(record 1 '05-MAY-09 11:30:00PM' 39938.7500000)"
    for offset in +2h 5 +1:75; do
        printf 'earlier output' >late_.wpt
        run --shift "$offset" late.wpt
        expect_status 1
        expect_console "error: bad shift \"$offset\": give a sign, then weeks (w), days (d) or hours with optional :minutes[:seconds], at most 3000 weeks, such as +2, -5:30 or +1024w" \
            "usage: tavrik.exe file.wpt" "$try_help"
        expect_bytes late_.wpt 'earlier output'
    done
    run --shift +1 --shift +2 late.wpt
    expect_status 1
    expect_entries "late.wpt late_.wpt "
    # A --shift with nothing after it says what it needs, with a usage error's status.
    run --check late.wpt --shift
    expect_status 2
    expect_console "error: --shift needs an offset, such as +2, -5:30 or +1024w" "usage: tavrik.exe file.wpt" "$try_help"
    run --shift= late.wpt
    expect_status 1
    expect_console "error: --shift needs an offset, such as +2, -5:30 or +1024w" "usage: tavrik.exe file.wpt" "$try_help"
    # Before 30 December 1899 the serial is negative: the day, then the time of day as the fraction.
    printf '%s%s\r\n' "$header" "$(record 1 '01-JAN-1900 10:00')" >early.wpt
    run -q --shift -9999 early.wpt
    expect_status 0
    expect_bytes early_.wpt '%s%s\r\n' "$header" "$(record 1 '01-JAN-1900 10:00' ' -415.7916667')"
    # A receiver that lost the GPS week number's 1024 weeks: 05-SEP-99 was 21 April 2019.
    printf '%s%s\r\n' "$header" "$(record 1 '05-SEP-99 1:00:00PM')" >rollover.wpt
    run -v --shift +1024w rollover.wpt
    expect_status 0
    expect_console "dates shifted by +1024w" "converted rollover.wpt -> rollover_.wpt: 1 record(s)"
    expect_bytes rollover_.wpt '%s%s\r\n' "$header" "$(record 1 '05-SEP-99 1:00:00PM' 43576.5416667)"
    # A moment the shift takes outside the date field's 13 characters, before
    # 14 August 1872, is left as it stands and counted; the others convert.
    printf '%s%s\r\n%s\r\n' "$header" "$(record 1 '01-JAN-1900 10:00')" "$(record 2 '05-MAY-09 1:20:30PM')" >far.wpt
    run -v --shift -3000w far.wpt
    expect_status 0
    expect_console "dates shifted by -3000w" \
        "far.wpt:5: shifted outside the date field: \"01-JAN-1900 10:00\"" \
        "warning: far.wpt: 1 record(s) left unchanged: the shift takes their moment outside what the date field holds, 14 August 1872 to 13 October 2173 (first at line 5)" \
        "converted far.wpt -> far_.wpt: 1 record(s)"
    expect_bytes far_.wpt '%s%s\r\n%s\r\n' "$header" "$(record 1 '01-JAN-1900 10:00')" \
        "$(record 2 '05-MAY-09 1:20:30PM' 18938.5559028)"
    run -q --check --shift -3000w far.wpt
    expect_status 1
}

# The completions tavrik prints, as each shell runs them, in a folder of
# waypoint files in any letter case and of others: the zones' names after
# --zone in any letter case, from the tool's own list; folders after -o;
# the options after "-"; the shells after --completion; folders and waypoint
# files otherwise. zsh completes only inside its line editor: its script is
# held to its grammar and to the #compdef that registers it.
case_completion() {
    if $windows_build || [ ${#tavrik[@]} -ne 1 ]; then
        skip "the completions run tavrik itself, with no emulator"
        return
    fi
    mkdir -p maps && touch a.wpt B.WPT notes.txt
    "${tavrik[@]}" --completion bash >tavrik.bash || fail "--completion bash failed"
    local typed expected offered
    while IFS='|' read -r typed expected; do
        local -a words
        read -r -a words <<<"$typed"
        [[ $typed == *" " ]] && words+=("")
        # shellcheck disable=SC2016 # expanded by the inner shell
        offered=$(bash -c 'source ./tavrik.bash; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tavrik
            printf "%s\n" "${COMPREPLY[@]}"' completion _ "${tavrik[0]}" "${words[@]}" | LC_ALL=C sort | paste -s -d " ")
        [ "$offered" == "$expected" ] || fail "bash, after \"tavrik $typed\": \"$offered\", not \"$expected\""
    done <<'CASES'
--zone europe/be|Europe/Belfast Europe/Belgrade Europe/Berlin
-o m|maps
--output-dir = m|maps
--shift +|
--format %d|
--completion p|powershell
--q|--quiet
-- --q|
-q |B.WPT a.wpt maps
--check a|a.wpt
CASES

    if command -v fish >/dev/null; then
        "${tavrik[@]}" --completion fish >tavrik.fish || fail "--completion fish failed"
        while IFS='|' read -r typed expected; do
            # shellcheck disable=SC2016 # expanded by fish
            offered=$(PATH=$(dirname "${tavrik[0]}"):$PATH fish --no-config -c 'source ./tavrik.fish; complete -C $argv[1]' \
                "tavrik $typed" | cut -f1 | LC_ALL=C sort | paste -s -d " ")
            [ "$offered" == "$expected" ] || fail "fish, after \"tavrik $typed\": \"$offered\", not \"$expected\""
        done <<'CASES'
--zone europe/be|Europe/Belfast Europe/Belgrade Europe/Berlin
--completion p|powershell
--qu|--quiet
-q |B.WPT a.wpt maps/
CASES
    fi

    if command -v zsh >/dev/null; then
        mkdir -p zsh
        "${tavrik[@]}" --completion zsh >zsh/_tavrik || fail "--completion zsh failed"
        zsh -n zsh/_tavrik || fail "the zsh completion is no zsh"
        # shellcheck disable=SC2016 # expanded by zsh
        offered=$(zsh -f -c 'fpath=(./zsh $fpath); autoload -U compinit; compinit -u -d ./zcompdump; print -r -- $_comps[tavrik]')
        [ "$offered" == "_tavrik" ] || fail "zsh registers for tavrik: \"$offered\""
    fi

    local shell
    for shell in BASH PowerShell; do
        "${tavrik[@]}" --completion "$shell" >/dev/null || fail "--completion $shell failed"
    done
    run --completion ksh
    expect_status 1
    expect_console 'error: unknown shell "ksh" for --completion: bash, zsh, fish or powershell' \
        "usage: tavrik.exe file.wpt" "$try_help"
    run trip.wpt --completion
    expect_status 1
    expect_console "error: --completion needs a shell: bash, zsh, fish or powershell" "usage: tavrik.exe file.wpt" \
        "$try_help"
}

case_time_stamp_forms() {
    cp "$source_dir/tests/fixtures/stamps.wpt" stamps.wpt
    run stamps.wpt
    expect_status 0
    expect_console "warning: stamps.wpt: 4 record(s) left unchanged: field 11 holds no time stamp (first at line 14)"
    cmp -s stamps_.wpt "$source_dir/tests/fixtures/stamps_converted.wpt" ||
        fail "stamps_.wpt differs from the expected file"
}
