#!/usr/bin/env bash
# End-to-end cases: tavrik run as a user runs it, in a fresh folder, with its
# console text, exit status and the bytes it writes checked.
#
#   TAVRIK="command that starts tavrik" tests/e2e.sh [CASE...]
#   tests/e2e.sh --list
#
# TAVRIK may put an emulator in front of the program ("wine tavrik.exe");
# it is split at spaces. Without a CASE, every case runs.
#
# Each case_NAME function is called by a name made from its own
# (case_names, at the end), which shellcheck cannot follow: it would call
# every line of every case unreachable.
# shellcheck disable=SC2317
set -u

# Absolute, since the cases run in a folder of their own.
script=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")
case_names() { sed -n 's/^case_\([a-z_]*\)() {$/\1/p' "$script"; }
if [ "${1:-}" == --list ]; then
    case_names
    exit 0
fi
read -r -a tavrik <<<"${TAVRIK:?set TAVRIK to the command that starts tavrik}"
source_dir=$(dirname "$(dirname "$script")")
banner=$'Pellundra\ntavrik: waypoint date fields from their time stamps, by the tavrik developers'

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Killed by CTest's time-out, the case still leaves no scratch folder behind.
trap 'exit 143' TERM INT HUP
mkdir "$scratch/files"
cd "$scratch/files" || exit 1
console="$scratch/console"

failures=0
fail() {
    echo "FAIL [$case_name]: $*"
    failures=$((failures + 1))
}
# A case that cannot check what it exists for here says so, and the run
# ends with the status CTest reads as skipped (SKIP_RETURN_CODE).
skipped_status=77
skips=0
skip() {
    echo "skipped [$case_name]: $*"
    skips=$((skips + 1))
}

# Runs tavrik in the case's folder; `run_limited` runs it under a file-size limit in
# KiB, with SIGXFSZ ignored so that the write fails instead of killing it.
run() {
    "${tavrik[@]}" "$@" >"$console.raw"
    status=$?
    take_console_line_ends
}
# Standard output into FILE ($1), the rest the arguments.
run_to() {
    local file=$1
    shift
    "${tavrik[@]}" "$@" >"$file"
    status=$?
}
run_limited() {
    local kib=$1
    shift
    # Through a pipe, since the limit would also stop the console file.
    (ulimit -f "$kib" && trap '' XFSZ && "${tavrik[@]}" "$@") | cat >"$console.raw"
    status=${PIPESTATUS[0]}
    take_console_line_ends
}

# Console lines end as text mode writes them: CR LF from a Windows build, LF
# elsewhere. The checks below read the lines without their CRs.
windows_build=false
[[ ${tavrik[-1]} == *.exe ]] && windows_build=true
take_console_line_ends() {
    if $windows_build; then
        ! grep -qv $'\r$' "$console.raw" || fail "a console line does not end in CR LF"
    else
        ! grep -q $'\r' "$console.raw" || fail "a console line holds a CR"
    fi
    sed 's/\r$//' "$console.raw" >"$console"
}

expect_status() { [ "$status" -eq "$1" ] || fail "status $status, expected $1"; }

# The console shows the banner and then one line for each pattern (a regex).
expect_console_line_by_line() {
    local lines=() index=0 pattern
    mapfile -t lines <"$console"
    [ ${#lines[@]} -eq $(($# + 2)) ] || fail "console shows:"$'\n'"$(cat "$console")"
    for pattern in "$@"; do
        [[ "${lines[$((index + 2))]:-}" =~ $pattern ]] || fail "line $((index + 3)) is '${lines[$((index + 2))]:-}', expected $pattern"
        index=$((index + 1))
    done
}

# The console shows the banner and then exactly these lines.
expect_console() {
    local expected=$banner
    local line
    for line in "$@"; do expected+=$'\n'$line; done
    { [ "$(cat "$console")" == "$expected" ] && [ "$(wc -l <"$console")" -eq $(($# + 2)) ]; } ||
        fail "console shows:"$'\n'"$(cat "$console")"$'\n'"expected:"$'\n'"$expected"
}

# The console shows exactly these lines, without the banner.
expect_console_without_banner() {
    local expected
    expected=$(printf '%s\n' "$@")
    [ "$(cat "$console")" == "$expected" ] ||
        fail "console shows:"$'\n'"$(cat "$console")"$'\n'"expected:"$'\n'"$expected"
}

# The console shows the banner and one line matching the pattern (a regex).
expect_console_line() {
    local shown
    shown=$(cat "$console")
    { [ "$(wc -l <"$console")" -eq 3 ] && [ "$(head -n 2 "$console")" == "$banner" ] &&
        [[ "$(tail -n 1 "$console")" =~ $1 ]]; } || fail "console shows:"$'\n'"$shown"$'\n'"expected a line like: $1"
}

# The file holds exactly the bytes that printf makes of the format.
expect_bytes() {
    local file=$1
    shift
    # shellcheck disable=SC2059
    printf "$@" >"$scratch/expected"
    cmp -s -- "$file" "$scratch/expected" || fail "$file differs: $(cmp -- "$file" "$scratch/expected" 2>&1)"
}

# The folder holds exactly these entries: nothing created, nothing left behind.
expect_entries() {
    local shown
    shown=$(find "${2:-.}" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' ')
    [ "$shown" == "$1" ] || fail "folder holds '$shown', expected '$1'"
}

# A record as receivers write it; the date field is stale and field 11 holds the stamp.
record() { printf 'WP,%s,CAMP,52.5123456,%s,13.4012345,18,1,0,34.5,%s,note' "$1" "${3:-0}" "$2"; }
header=$'Waypoints\r\nDatum,WGS 84\r\nFields,Kind,Number,Name,Latitude,Date\r\nCount,2\r\n'
# What follows the usage line of a command line that cannot be run.
try_help="Try 'tavrik --help' for more information."
one_thirty=$(record 1 '05-MAY-09 1:20:30PM')
eleven=$(record 2 '05-MAY-09 11:20:30AM' '  39000.0000000')
one_thirty_converted=$(record 1 '05-MAY-09 1:20:30PM' 39938.5559028)
eleven_converted=$(record 2 '05-MAY-09 11:20:30AM' 39938.4725694)

case_no_argument() {
    run
    expect_status 1
    expect_console "error: no file" "usage: tavrik.exe file.wpt" "$try_help"
    expect_entries ""
}

case_short_argument() {
    printf '%s' "$header" >abc
    run abc
    expect_status 1
    expect_console "error: no file"
    expect_entries "abc "
}

case_four_characters() {
    printf '%s%s\r\n' "$header" "$one_thirty" >a.wp
    run a.wp
    expect_status 0
    expect_console
    expect_bytes _.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
}

case_naming() {
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.txt
    run trip.txt
    expect_status 0
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"

    mkdir maps
    printf '%s%s\r\n' "$header" "$eleven" >maps/trip.wpt
    run maps/trip.wpt
    expect_status 0
    expect_bytes maps/trip_.wpt '%s%s\r\n' "$header" "$eleven_converted"
    expect_entries "trip.wpt trip_.wpt " maps
}

case_file_name_beyond_one_code_page() {
    # Cyrillic and Chinese: no ANSI code page holds both.
    local name='маршрут 路线'
    printf '%s%s\r\n' "$header" "$one_thirty" >"$name.wpt"
    run "$name.wpt"
    expect_status 0
    expect_console
    expect_bytes "${name}_.wpt" '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_entries "$name.wpt ${name}_.wpt "

    rm "$name.wpt"
    run "$name.wpt"
    expect_status 1
    expect_console_line "^error: cannot read $name\\.wpt: .+"
}

case_rerun_replaces_output() {
    printf '%s%s\r\n' "$header" "$eleven" >trip.wpt
    run trip.wpt
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
    chmod 600 trip_.wpt
    # The new output gets the permissions of a newly created file.
    (umask 027 && run trip.wpt && exit "$status")
    status=$?
    expect_status 0
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    # Windows files have no such mode; under wine its server creates them.
    $windows_build || [ "$(stat -c %a trip_.wpt)" == 640 ] ||
        fail "output mode $(stat -c %a trip_.wpt), expected 640"
    expect_entries "trip.wpt trip_.wpt "
}

case_several_files() {
    printf '%s%s\r\n' "$header" "$one_thirty" >a.wpt
    printf '%s%s\r\n' "$header" "$eleven" >c.wpt
    printf '%s%s\r\nno stamp\r\n' "$header" "$eleven" >d.wpt
    run a.wpt gone.wpt xy c.wpt d.wpt
    expect_status 1
    expect_console_line_by_line \
        '^error: cannot read gone\.wpt: .+' \
        '^error: cannot convert xy: its name is shorter than four characters$' \
        '^warning: d\.wpt: 1 record\(s\) left unchanged: field 11 holds no time stamp \(first at line 6\)$'
    expect_bytes a_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_bytes c_.wpt '%s%s\r\n' "$header" "$eleven_converted"
    expect_entries "a.wpt a_.wpt c.wpt c_.wpt d.wpt d_.wpt "

    # Every file converted, a warning among them: status 0.
    run a.wpt d.wpt
    expect_status 0
}

case_file_named_twice() {
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
    mkdir maps
    printf '%s%s\r\n' "$header" "$eleven" >maps/hut.wpt
    run trip.wpt ./trip.wpt maps/../trip.wpt maps/hut.wpt maps/./hut.wpt
    expect_status 0
    expect_console
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_bytes maps/hut_.wpt '%s%s\r\n' "$header" "$eleven_converted"
    if ! $windows_build; then
        # A link is the same file, but its name gives an output of its own.
        ln -s trip.wpt link.wpt
        rm trip_.wpt
        run link.wpt trip.wpt
        expect_status 0
        expect_entries "link.wpt link_.wpt maps trip.wpt trip_.wpt "
        expect_bytes link_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    fi
}

# Files are told apart by what they are: a file linked to its own output is
# not converted over itself; a link from another folder gets its own output.
case_one_identity_per_file() {
    if $windows_build; then return; fi
    mkdir e1 e2
    printf '%s%s\r\n' "$header" "$one_thirty" >e1/x.wpt
    ln -s ../e1/x.wpt e2/y.wpt
    run e1/x.wpt e2/y.wpt
    expect_status 0
    expect_console
    expect_bytes e2/y_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_entries "x.wpt x_.wpt " e1
    cp e1/x.wpt x_.wpt
    ln -s x_.wpt x.wpt
    run x.wpt
    expect_status 1
    expect_console "error: cannot convert x.wpt: its output x_.wpt is the file itself"
    expect_bytes x_.wpt '%s%s\r\n' "$header" "$one_thirty"
    expect_entries "e1 e2 x.wpt x_.wpt "
}

# After a first run, a wildcard also names the outputs; they are not converted again.
case_outputs_named_again() {
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
    printf '%s%s\r\n' "$header" "$eleven" >hut.wpt
    run trip.wpt hut.wpt
    run hut.wpt hut_.wpt trip_.wpt trip.wpt
    expect_status 0
    expect_console "skipped hut_.wpt: it is the output of hut.wpt" "skipped trip_.wpt: it is the output of trip.wpt"
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_entries "hut.wpt hut_.wpt trip.wpt trip_.wpt "
}

# The name is made within the file name, never across a folder.
case_short_names() {
    mkdir maps
    printf '%s%s\r\n' "$header" "$one_thirty" >maps/abc
    printf '%s%s\r\n' "$header" "$one_thirty" >ab
    local argument
    for argument in maps/abc ./ab; do
        run "$argument"
        expect_status 1
        expect_console "error: no file"
    done
    run maps/abc ab.wpt
    expect_status 1
    expect_console_line_by_line '^error: cannot convert maps/abc: its name is shorter than four characters$' \
        '^error: cannot read ab\.wpt: .+'
    expect_entries "ab maps "
    expect_entries "abc " maps
}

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

# Windows shells pass wildcards on as typed, and tavrik.exe expands them; the
# pattern is quoted here so that bash does not.
case_wildcards() {
    $windows_build || return
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
    printf '%s%s\r\n' "$header" "$eleven" >hut.WPT
    run '*.wpt'
    expect_status 0
    expect_console
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_bytes hut_.wpt '%s%s\r\n' "$header" "$eleven_converted"
    run '*.wpt'
    expect_status 0
    expect_console "skipped hut_.wpt: it is the output of hut.WPT" "skipped trip_.wpt: it is the output of trip.wpt"
    run 't?ip.wpt' '*.gpx'
    expect_status 1
    expect_console "error: no file matches *.gpx"
    expect_entries "hut.WPT hut_.wpt trip.wpt trip_.wpt "
    # A pattern alone is expanded before names are checked: files of short names
    # among its matches are named, the others converted.
    printf '%s%s\r\n' "$header" "$one_thirty" >a.w
    run '*'
    expect_status 1
    expect_console "error: cannot convert a.w: its name is shorter than four characters" \
        "skipped hut_.wpt: it is the output of hut.WPT" "skipped trip_.wpt: it is the output of trip.wpt"
}

# Windows takes names in any letter case, in every alphabet: one file named
# in two cases is converted once, its output named in capitals is skipped,
# and a wildcard matches across cases.
case_names_in_any_case() {
    $windows_build || return
    printf '%s%s\r\n' "$header" "$one_thirty" >ärger.wpt
    run ärger.wpt Ärger.wpt
    expect_status 0
    expect_console
    expect_entries "ärger.wpt ärger_.wpt "
    run ärger.wpt ÄRGER_.WPT
    expect_status 0
    expect_console "skipped ÄRGER_.WPT: it is the output of ärger.wpt"
    rm ärger_.wpt
    run 'Ä*.wpt'
    expect_status 0
    expect_console
    expect_bytes ärger_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
}

# Standard input to standard output, through real pipes: `from_pipe FILE
# ARGUMENT...` runs tavrik with FILE on standard input; the data it writes go
# to $scratch/stdout, its messages (standard error) to the console.
from_pipe() {
    local input=$1
    shift
    # A pipe on both sides, not the files: what this helper exists to give tavrik.
    # shellcheck disable=SC2002
    cat "$input" | "${tavrik[@]}" "$@" 2>"$console.raw" | cat >"$scratch/stdout"
    status=${PIPESTATUS[1]}
    take_console_line_ends
}

# A regular file whose size says nothing of what it holds (the files of
# /proc say 0) is read to its end, not taken for empty where its size ends.
case_file_that_says_it_is_empty() {
    $windows_build && { skip "no /proc under wine"; return; }
    if ! { [ -r /proc/filesystems ] && [ ! -s /proc/filesystems ] && [ -n "$(head -c 1 /proc/filesystems)" ]; }; then
        skip "no file here says it is empty and holds bytes"
        return
    fi
    cat /proc/filesystems >expected.txt
    "${tavrik[@]}" -q - </proc/filesystems >out.txt 2>/dev/null
    [ -s out.txt ] || fail "nothing came of /proc/filesystems"
    cmp -s expected.txt out.txt || fail "/proc/filesystems came through otherwise than it reads"
}

case_standard_input() {
    local long
    long=$(head -c 300000 /dev/zero | tr '\0' x)
    printf '%s%s\r\n%s,%s\r\nno stamp\r\n%s' "$header" "$one_thirty" "$eleven" "$long" "$one_thirty" >crlf.wpt
    printf 'H1\nH2\nH3\nH4\n%s\n%s\n' "$one_thirty" "$eleven" >lf.wpt
    run lf.wpt
    from_pipe lf.wpt -
    expect_status 0
    expect_console
    cmp -s "$scratch/stdout" lf_.wpt || fail "standard output differs from lf_.wpt"
    run crlf.wpt
    from_pipe crlf.wpt -
    expect_status 0
    expect_console "warning: standard input: 1 record(s) left unchanged: field 11 holds no time stamp (first at line 7)"
    cmp -s "$scratch/stdout" crlf_.wpt || fail "standard output differs from crlf_.wpt"
    from_pipe crlf.wpt -- -
    expect_status 0
    cmp -s "$scratch/stdout" "crlf_.wpt" || fail "after --: standard output differs from crlf_.wpt"
    expect_entries "crlf.wpt crlf_.wpt lf.wpt lf_.wpt "

    : >empty
    from_pipe empty -
    expect_status 0
    expect_console "warning: standard input: it holds no waypoint record: nothing was converted"
    expect_bytes "$scratch/stdout" '\n\n\n\n'
    # A file through the shell's redirect, which nobody touches, is the same
    # before the first read and after the last (under wine too, whose
    # handle of it answers no GetFileInformationByHandle).
    "${tavrik[@]}" -q - <crlf.wpt >redirected.wpt 2>"$console.raw"
    status=$?
    take_console_line_ends
    expect_status 0
    expect_console_without_banner "warning: standard input: 1 record(s) left unchanged: field 11 holds no time stamp (first at line 7)"
    cmp -s redirected.wpt crlf_.wpt || fail "through a redirect: standard output differs from crlf_.wpt"
}

# With other files in the same run, standard output carries the converted
# standard input and nothing else; every message goes to standard error.
case_standard_input_among_files() {
    printf '%s%s\r\n' "$header" "$one_thirty" >a.wpt
    printf '%s%s\r\nno stamp\r\n' "$header" "$eleven" >b.wpt
    printf 'H1\nH2\nH3\nH4\n%s\n' "$eleven" >piped
    from_pipe piped -v a.wpt - b.wpt gone.wpt
    expect_status 1
    expect_console "converted a.wpt -> a_.wpt: 1 record(s)" \
        "converted standard input -> standard output: 1 record(s)" \
        'b.wpt:6: field 11 holds no time stamp: ""' \
        "warning: b.wpt: 1 record(s) left unchanged: field 11 holds no time stamp (first at line 6)" \
        "converted b.wpt -> b_.wpt: 1 record(s)" \
        "error: cannot read gone.wpt: $(sed -n 's/.*gone.wpt: //p' "$console")"
    expect_bytes "$scratch/stdout" 'H1\nH2\nH3\nH4\n%s\n' "$(record 2 '05-MAY-09 11:20:30AM' 39938.4725694)"
    expect_entries "a.wpt a_.wpt b.wpt b_.wpt piped "

    from_pipe piped - a.wpt -
    expect_status 1
    expect_console "error: - (standard input) is named more than once" "usage: tavrik.exe file.wpt" "$try_help"
    [ ! -s "$scratch/stdout" ] || fail "standard output is not empty"
}

# A reader that goes away: the write fails, and the run says so.
case_standard_output_closed() {
    many_records() { printf '%s' "$header"; yes "$one_thirty"$'\r' | head -n 40000; }
    many_records >trip.wpt
    { "${tavrik[@]}" - <trip.wpt 2>"$console.raw"; echo "$?" >"$scratch/status"; } | head -c 100 >/dev/null
    status=$(cat "$scratch/status")
    take_console_line_ends
    expect_status 1
    expect_console_line '^error: cannot write standard output: .+'
    expect_entries "trip.wpt "
}

case_quiet() {
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
    printf '%s%s\r\nno stamp\r\n' "$header" "$one_thirty" >hut.wpt
    run -q trip.wpt
    expect_status 0
    [ ! -s "$console" ] || fail "a quiet run that converted everything printed:"$'\n'"$(cat "$console")"
    run --quiet hut.wpt trip.wpt
    expect_status 0
    expect_console_without_banner "warning: hut.wpt: 1 record(s) left unchanged: field 11 holds no time stamp (first at line 6)"
    # A rerun over every file meets the outputs, which need no line.
    run -q trip_.wpt trip.wpt
    expect_status 0
    [ ! -s "$console" ] || fail "a quiet rerun printed:"$'\n'"$(cat "$console")"
    run -q gone.wpt
    expect_status 1
    expect_console_without_banner "error: cannot read gone.wpt: $(sed -n 's/.*gone.wpt: //p' "$console")"
}

# Every record left unchanged, each with its line number, however many.
case_verbose() {
    local line=5 expected=() index
    {
        printf '%s' "$header"
        for index in $(seq 300); do
            printf '%s\r\n' "$one_thirty"
            record "$index" "05-MAY-09 1:20:30PM." && printf '\r\n'
            printf '\r\n'
            line=$((line + 3))
        done
        printf 'WP,1,"q\\",\377\r\n'
    } >trip.wpt
    for index in $(seq 300); do
        expected+=("trip.wpt:$((3 * index + 3)): field 11 holds no time stamp: \"05-MAY-09 1:20:30PM.\"")
    done
    expected+=('trip.wpt:905: field 11 holds no time stamp: ""')
    expected+=("warning: trip.wpt: 301 record(s) left unchanged: field 11 holds no time stamp (first at line 6)")
    expected+=("converted trip.wpt -> trip_.wpt: 300 record(s)")
    run -v trip.wpt
    expect_status 0
    expect_console "${expected[@]}"
    printf 'H1\nH2\nH3\nH4\na,b,c,d,e,f,g,h,i,j,say "\t\\"\351\n' >odd.wpt
    run --verbose --quiet odd.wpt
    expect_console_without_banner 'odd.wpt:5: field 11 holds no time stamp: "say \"\x09\\\"\xe9"' \
        "warning: odd.wpt: 1 record(s) left unchanged: field 11 holds no time stamp (first at line 5)" \
        "converted odd.wpt -> odd_.wpt: 0 record(s)"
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

# POSIX matters: a console that went away, permissions, signals.

case_console_gone() {
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
    $windows_build && { skip "a closed pipe is a POSIX one, not under wine"; return; }
    # The reader has gone before tavrik prints its banner.
    { sleep 0.2; "${tavrik[@]}" trip.wpt; echo "$?" >"$scratch/status"; } | true
    [ "$(cat "$scratch/status")" -eq 0 ] || fail "status $(cat "$scratch/status") with a closed pipe"
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    rm trip_.wpt
    "${tavrik[@]}" trip.wpt >/dev/full
    status=$?
    expect_status 0
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
}

case_permissions() {
    $windows_build && { skip "file permissions are POSIX ones, not under wine"; return; }
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
    local mode umask expected
    for mode in 600:022:600 644:022:644 644:077:600 640:002:640 755:022:755; do
        IFS=: read -r mode umask expected <<<"$mode"
        chmod "$mode" trip.wpt
        (umask "$umask" && "${tavrik[@]}" trip.wpt >/dev/null)
        [ "$(stat -c %a trip_.wpt)" == "$expected" ] ||
            fail "input $mode, umask $umask: output $(stat -c %a trip_.wpt), expected $expected"
    done
}

# The input is a FIFO that stays open after half a file, so that tavrik waits
# with its temporary file written in part; then a signal comes. Its
# temporary file has no name (Linux's O_TMPFILE) and shows only among the
# process's open files, or, where that is refused, a name beside the output.
# `hold_run SIGNAL [FILE...]` starts such a run in $pid, its input open on
# descriptor 3, the FILEs converted before it.
hold_run() {
    # Signals that a script leaves ignored for its background jobs are reset;
    # SIGKILL cannot be ignored.
    local signal=$1
    local reset=(--default-signal="$signal")
    [ "$signal" == KILL ] && reset=()
    shift
    env "${reset[@]}" "${tavrik[@]}" "$@" trip.wpt >"$console" &
    pid=$!
    exec 3>trip.wpt
    printf '%s%s\r\n' "$header" "$one_thirty" >&3
    # The outputs of the files before it that replace earlier ones wait in
    # their batch without a name too.
    local waited=0 files=$(($# + 1))
    until temporary_file_open "$pid" "$files" || [ "$waited" -ge 100 ]; do
        sleep 0.05
        waited=$((waited + 1))
    done
    temporary_file_open "$pid" "$files" || fail "SIG$signal: no temporary file appeared"
    sleep 0.1
}
# How many files without a name (O_TMPFILE) the process `$1` holds open.
unnamed_files_open() {
    local descriptor count=0
    for descriptor in "/proc/$1/fd/"*; do
        [[ "$(readlink "$descriptor" 2>/dev/null)" =~ /#[0-9]+\ \(deleted\)$ ]] && count=$((count + 1))
    done
    echo "$count"
}

# Whether the run holds its temporary files: named, or `$2` without a name.
temporary_file_open() {
    if [ -n "${TAVRIK_TEST_NAMED_TEMPORARY_FILE:-}" ]; then
        compgen -G '~tavrik-*.tmp' >/dev/null
    else
        ! compgen -G '~tavrik-*.tmp' >/dev/null &&
            [ "$(unnamed_files_open "$1")" -ge "${2:-1}" ]
    fi
}

interrupt_held_runs() {
    printf 'earlier output' >trip_.wpt
    mkfifo trip.wpt
    local name number
    for name in INT TERM HUP KILL; do
        number=$(kill -l "$name")
        hold_run "$name" "$@"
        kill -s "$name" "$pid"
        { wait "$pid"; } 2>/dev/null
        status=$?
        exec 3>&-
        expect_status $((128 + number))
        expect_bytes trip_.wpt 'earlier output'
        if [ "$name" == KILL ] && [ -n "${TAVRIK_TEST_NAMED_TEMPORARY_FILE:-}" ]; then
            # A named file outlives a kill: the earlier output is whole all the same.
            compgen -G '~tavrik-*.tmp' >/dev/null || fail "SIGKILL: the named temporary file is gone"
            rm -f ./~tavrik-*.tmp
        fi
        expect_entries "${entries:-trip.wpt trip_.wpt }"
    done
}

case_interrupted() {
    $windows_build && { skip "POSIX signals, not under wine"; return; }
    interrupt_held_runs
}

# Outputs that wait in their batch for one flush are not renamed before it:
# an interrupt or a kill with a batch half written leaves every earlier
# output as it was, and nothing of its own.
case_interrupted_with_a_batch() {
    $windows_build && { skip "POSIX signals, not under wine"; return; }
    local name
    for name in a b; do
        printf '%s%s\r\n' "$header" "$eleven" >"$name.wpt"
        printf 'earlier output' >"${name}_.wpt"
    done
    entries="a.wpt a_.wpt b.wpt b_.wpt trip.wpt trip_.wpt " interrupt_held_runs a.wpt b.wpt
    expect_bytes a_.wpt 'earlier output'
    expect_bytes b_.wpt 'earlier output'
}

# Where O_TMPFILE is refused, the temporary file has a name: an interrupt
# removes it, a kill cannot.
case_interrupted_named_temporary_file() {
    $windows_build && { skip "POSIX signals, not under wine"; return; }
    TAVRIK_TEST_NAMED_TEMPORARY_FILE=1 interrupt_held_runs
}

# A run killed under wine: the temporary file deletes itself when the process
# is gone, as on Windows.
case_killed_windows() {
    $windows_build || return
    printf 'earlier output' >trip_.wpt
    mkfifo trip.wpt
    "${tavrik[@]}" trip.wpt >"$console" &
    local pid=$!
    # Opened for reading too: tavrik opens the file once to learn its identity
    # and closes it, and a write to a FIFO that no one reads any more would
    # end this script with SIGPIPE.
    exec 3<>trip.wpt
    printf '%s%s\r\n' "$header" "$one_thirty" >&3
    local waited=0
    until compgen -G '~tavrik-*.tmp' >/dev/null || [ "$waited" -ge 200 ]; do
        sleep 0.05
        waited=$((waited + 1))
    done
    compgen -G '~tavrik-*.tmp' >/dev/null || fail "no temporary file appeared"
    kill -s KILL "$pid"
    { wait "$pid"; } 2>/dev/null
    exec 3>&-
    waited=0
    while compgen -G '~tavrik-*.tmp' >/dev/null && [ "$waited" -lt 100 ]; do
        sleep 0.05
        waited=$((waited + 1))
    done
    expect_bytes trip_.wpt 'earlier output'
    expect_entries "trip.wpt trip_.wpt "
}

# An earlier output is replaced only by data on the disk: a flush that fails
# is a failed write, and the earlier output stays whole. A new output that
# replaces nothing is not flushed.
case_flush_fails() {
    $windows_build && { skip "the failing flush is a preloaded POSIX library"; return; }
    [ -n "${TAVRIK_FAIL_FLUSH:-}" ] || { skip "TAVRIK_FAIL_FLUSH is not set"; return; }
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
    # A sanitizer runtime that wants to be loaded first lets the shim go first.
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
    LD_PRELOAD=$TAVRIK_FAIL_FLUSH run trip.wpt
    expect_status 0
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    printf 'earlier output' >trip_.wpt
    LD_PRELOAD=$TAVRIK_FAIL_FLUSH run trip.wpt
    expect_status 1
    expect_console_line '^error: cannot write trip_\.wpt: Input/output error$'
    expect_bytes trip_.wpt 'earlier output'
    expect_entries "trip.wpt trip_.wpt "
    TAVRIK_TEST_NAMED_TEMPORARY_FILE=1 LD_PRELOAD=$TAVRIK_FAIL_FLUSH run trip.wpt
    expect_status 1
    expect_bytes trip_.wpt 'earlier output'
    expect_entries "trip.wpt trip_.wpt "
    # A batch whose one flush fails: no output of it replaced, each named, a
    # new output (which needs no flush) written all the same.
    printf '%s%s\r\n' "$header" "$eleven" >hut.wpt
    printf 'earlier output' >hut_.wpt
    printf '%s%s\r\n' "$header" "$eleven" >new.wpt
    LD_PRELOAD=$TAVRIK_FAIL_FLUSH run -v trip.wpt new.wpt hut.wpt
    expect_status 1
    expect_console "converted trip.wpt -> trip_.wpt: 1 record(s)" "converted new.wpt -> new_.wpt: 1 record(s)" \
        "converted hut.wpt -> hut_.wpt: 1 record(s)" \
        "error: cannot write trip_.wpt: Input/output error" "error: cannot write hut_.wpt: Input/output error"
    expect_bytes trip_.wpt 'earlier output'
    expect_bytes hut_.wpt 'earlier output'
    expect_bytes new_.wpt '%s%s\r\n' "$header" "$eleven_converted"
    expect_entries "hut.wpt hut_.wpt new.wpt new_.wpt trip.wpt trip_.wpt "
    # A folder's summary counts the files of a failed batch as not converted.
    mkdir maps
    mv hut.wpt hut_.wpt trip.wpt trip_.wpt maps
    LD_PRELOAD=$TAVRIK_FAIL_FLUSH run maps
    expect_status 1
    expect_console "error: cannot write maps/hut_.wpt: Input/output error" \
        "error: cannot write maps/trip_.wpt: Input/output error" "converted 0 file(s) from 1 folder(s), 2 not converted"
    expect_bytes maps/trip_.wpt 'earlier output'
}

# The system calls of a re-run: no output renamed over an earlier one while
# data written before it is not yet flushed, and fewer flushes than outputs
# replaced.
case_flushes_before_renames() {
    $windows_build && { skip "system calls are traced on Linux, not under wine"; return; }
    command -v strace >/dev/null || { skip "strace is missing"; return; }
    strace -o /dev/null true 2>/dev/null || { skip "strace cannot trace here"; return; }
    local index names=()
    for index in $(seq 12); do
        printf '%s%s\r\n' "$header" "$one_thirty" >"f$index.wpt"
        printf 'earlier output' >"f${index}_.wpt"
        names+=("f$index.wpt")
    done
    # LeakSanitizer cannot run under a tracer: the sanitize build's leak check stays off here.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -o "$scratch/trace" \
        -e trace=write,fdatasync,fsync,syncfs,sync_file_range,rename,renameat,renameat2,linkat \
        "${tavrik[@]}" -q "${names[@]}" >"$console.raw"
    status=$?
    take_console_line_ends
    expect_status 0
    expect_console_without_banner
    for index in $(seq 12); do expect_bytes "f${index}_.wpt" '%s%s\r\n' "$header" "$one_thirty_converted"; done
    # Writes to the console (descriptors 1 and 2) are no data of an output.
    local verdict
    verdict=$(awk '
        / (write)\(([3-9]|[1-9][0-9]+),/ { dirty = 1 }
        / (fdatasync|fsync|syncfs)\(.*= 0$/ { dirty = 0; flushes++ }
        / (rename|renameat|renameat2)\(/ { renames++; if (dirty) early++ }
        END { printf "%d %d %d", renames, flushes, early }' "$scratch/trace")
    read -r renames flushes early <<<"$verdict"
    [ "$renames" -eq 12 ] || fail "$renames renames over earlier outputs, expected 12"
    [ "$early" -eq 0 ] || fail "$early renames came before the data written was flushed"
    [ "$flushes" -lt "$renames" ] || fail "$flushes flushes for $renames outputs replaced"
}

case_missing_input() {
    printf 'earlier output' >trip_.wpt
    run trip.wpt
    expect_status 1
    expect_console_line '^error: cannot read trip\.wpt: .+'
    expect_bytes trip_.wpt 'earlier output'
    expect_entries "trip_.wpt "
}

case_input_is_directory() {
    # A folder named stands for its waypoint files; this one holds none.
    mkdir trip.wpt
    printf 'earlier output' >trip_.wpt
    run trip.wpt
    expect_status 0
    expect_console "warning: trip.wpt: it holds no waypoint file (*.wpt)" "converted 0 file(s) from 1 folder(s)"
    expect_bytes trip_.wpt 'earlier output'
    expect_entries "trip.wpt trip_.wpt "
}

# Folders. `make_tree` makes maps/: two waypoint files in it (one named in
# capitals), one in each of two subfolders and one a level deeper, hidden
# ones, a file of another kind and a subfolder without waypoint files.
make_tree() {
    mkdir -p maps/2019/deep maps/2020 maps/.hidden maps/photos
    printf '%s%s\r\n' "$header" "$one_thirty" >maps/trip.wpt
    printf '%s%s\r\n' "$header" "$eleven" >maps/HUT.WPT
    printf '%s%s\r\n' "$header" "$one_thirty" >maps/2019/a.wpt
    printf '%s%s\r\n' "$header" "$eleven" >maps/2019/deep/b.wpt
    printf '%s%s\r\n' "$header" "$one_thirty" >maps/2020/c.wpt
    printf '%s%s\r\n' "$header" "$one_thirty" >maps/.hidden/h.wpt
    printf '%s%s\r\n' "$header" "$one_thirty" >maps/.dot.wpt
    printf 'notes' >maps/notes.txt
    printf 'jpeg' >maps/photos/p.jpg
}
# A path as the console shows it: with backslashes from a Windows build.
shown() { if $windows_build; then printf '%s' "${1//\//\\}"; else printf '%s' "$1"; fi; }

case_folder() {
    make_tree
    run maps
    expect_status 0
    expect_console "note: maps: 2 subfolder(s) not entered (-r converts their files too)" \
        "converted 2 file(s) from 1 folder(s)"
    expect_bytes maps/trip_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_bytes maps/HUT_.wpt '%s%s\r\n' "$header" "$eleven_converted"
    expect_entries ".dot.wpt .hidden 2019 2020 HUT.WPT HUT_.wpt notes.txt photos trip.wpt trip_.wpt " maps
    expect_entries "a.wpt deep " maps/2019
    # A rerun passes over the outputs of the first without a word; -q keeps
    # even the note and the summary.
    run -q maps/
    expect_status 0
    expect_console_without_banner
    expect_entries ".dot.wpt .hidden 2019 2020 HUT.WPT HUT_.wpt notes.txt photos trip.wpt trip_.wpt " maps
}

case_folder_recursive() {
    make_tree
    run -r -v maps
    expect_status 0
    expect_console "converted $(shown maps/HUT.WPT) -> $(shown maps/HUT_.wpt): 1 record(s)" \
        "converted $(shown maps/trip.wpt) -> $(shown maps/trip_.wpt): 1 record(s)" \
        "converted $(shown maps/2019/a.wpt) -> $(shown maps/2019/a_.wpt): 1 record(s)" \
        "converted $(shown maps/2019/deep/b.wpt) -> $(shown maps/2019/deep/b_.wpt): 1 record(s)" \
        "converted $(shown maps/2020/c.wpt) -> $(shown maps/2020/c_.wpt): 1 record(s)" \
        "converted 5 file(s) from 5 folder(s)"
    expect_bytes maps/2019/deep/b_.wpt '%s%s\r\n' "$header" "$eleven_converted"
    expect_entries "h.wpt " maps/.hidden
    expect_entries "p.jpg " maps/photos
    # Again, with -v: the outputs of the first run are named as passed over.
    run --recursive -v maps
    expect_status 0
    grep -qxF "skipped $(shown maps/2019/a_.wpt): it is the output of $(shown maps/2019/a.wpt)" "$console" ||
        fail "no skipped line for a_.wpt:"$'\n'"$(cat "$console")"
    grep -qF 'a__.wpt' "$console" && fail "an output was converted again"
    expect_entries "a.wpt a_.wpt deep " maps/2019
    # A hidden folder named on the command line is taken.
    mv maps/.hidden .hidden-named
    run -q .hidden-named
    expect_status 0
    expect_entries "h.wpt h_.wpt " .hidden-named
}

# One rule for every file of a run: a file named and also found in a folder,
# or in two folders that overlap, is converted once, at its first place; a
# file named that a folder's file writes is left alone; the summary counts
# the files that failed.
case_folder_with_files() {
    make_tree
    run -v "$(shown maps/trip.wpt)" maps "$(shown maps/./trip.wpt)"
    expect_status 0
    expect_console "converted $(shown maps/trip.wpt) -> $(shown maps/trip_.wpt): 1 record(s)" \
        "converted $(shown maps/HUT.WPT) -> $(shown maps/HUT_.wpt): 1 record(s)" \
        "skipped $(shown maps/trip_.wpt): it is the output of $(shown maps/trip.wpt)" \
        "note: maps: 2 subfolder(s) not entered (-r converts their files too)" \
        "converted 2 file(s) from 1 folder(s)"
    run -q -r maps maps/2019 maps/2019/deep/../../2020
    expect_status 0
    expect_console_without_banner
    printf 'edited by hand\r\n' >maps/2020/c_.wpt
    run "$(shown maps/2020/c_.wpt)" "$(shown maps/2020)"
    expect_status 0
    expect_console "skipped $(shown maps/2020/c_.wpt): it is the output of $(shown maps/2020/c.wpt)" \
        "converted 1 file(s) from 1 folder(s)"
    expect_bytes maps/2020/c_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    # A file that fails is counted, and the run goes on.
    rm maps/trip_.wpt
    mkdir maps/trip_.wpt
    run maps
    expect_status 1
    expect_console_line_by_line "^error: cannot write $(shown maps/trip_.wpt | sed 's/[\\.]/\\&/g'): .+" \
        '^note: maps: 2 subfolder' '^converted 1 file\(s\) from 1 folder\(s\), 1 not converted$'
}

case_folder_empty() {
    mkdir empty
    run empty
    expect_status 0
    expect_console "warning: empty: it holds no waypoint file (*.wpt)" "converted 0 file(s) from 1 folder(s)"
    # Its subfolders are looked into once, not entered.
    mkdir -p empty/sub
    printf '%s%s\r\n' "$header" "$one_thirty" >empty/sub/trip.wpt
    run empty
    expect_status 0
    expect_console "warning: empty: it holds no waypoint file (*.wpt)" \
        "note: empty: 1 subfolder(s) not entered (-r converts their files too)" "converted 0 file(s) from 1 folder(s)"
    run -r -q empty
    expect_status 0
    expect_console_without_banner
    expect_entries "trip.wpt trip_.wpt " empty/sub
    # A subfolder holding only earlier outputs is not counted: -r would convert nothing there.
    rm empty/sub/trip.wpt
    run empty
    expect_status 0
    expect_console "warning: empty: it holds no waypoint file (*.wpt)" "converted 0 file(s) from 1 folder(s)"
}

# Links: a link to a file is a file; a link to a folder met inside a folder
# is not entered (this one would loop), but a folder named through a link is.
case_folder_links() {
    $windows_build && { skip "links to folders are POSIX links, not under wine"; return; }
    make_tree
    ln -s .. maps/2019/up
    ln -s ../trip.wpt maps/2020/link.wpt
    ln -s 2019 maps/year
    run -r -q maps
    expect_status 0
    expect_console_without_banner
    expect_entries "c.wpt c_.wpt link.wpt link_.wpt " maps/2020
    expect_bytes maps/2020/link_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_entries "a.wpt a_.wpt deep up " maps/2019
    ln -s maps/2019/deep latest
    rm maps/2019/deep/b_.wpt
    run latest
    expect_status 0
    expect_console "converted 1 file(s) from 1 folder(s)"
    expect_entries "b.wpt b_.wpt " maps/2019/deep
}

# -o: every output under one folder, the tree's shape kept, the inputs' folders untouched.
case_output_folder() {
    make_tree
    run -r -o out maps
    expect_status 0
    expect_console "converted 5 file(s) from 5 folder(s)"
    expect_bytes out/trip_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_bytes out/2019/deep/b_.wpt '%s%s\r\n' "$header" "$eleven_converted"
    # Only folders that receive an output are made.
    expect_entries "2019 2020 HUT_.wpt trip_.wpt " out
    expect_entries "a_.wpt deep " out/2019
    expect_entries ".dot.wpt .hidden 2019 2020 HUT.WPT notes.txt photos trip.wpt " maps
    # A file named goes to the folder itself, made where missing.
    run --output-dir=new/er maps/2019/a.wpt
    expect_status 0
    expect_entries "a_.wpt " new/er
    # The output an earlier run wrote beside a file named is no file to convert, with -o as without.
    printf 'earlier output' >maps/2019/a_.wpt
    run -o beside maps/2019/a.wpt maps/2019/a_.wpt
    expect_status 0
    expect_console "skipped maps/2019/a_.wpt: it is the output of maps/2019/a.wpt"  # named: shown as typed
    expect_entries "a_.wpt " beside
    rm maps/2019/a_.wpt
    # Two folders with one output: the first keeps it.
    mkdir other
    cp maps/trip.wpt other/trip.wpt
    rm -rf out
    run -o out maps other
    expect_status 1
    expect_console "note: $(shown maps): 2 subfolder(s) not entered (-r converts their files too)" \
        "error: cannot convert $(shown other/trip.wpt): $(shown maps/trip.wpt) gives the same output $(shown out/trip_.wpt)" \
        "converted 2 file(s) from 2 folder(s), 1 not converted"
    # An output folder inside the tree is not walked, and an earlier output
    # beside its input is passed over with -o as without it.
    rm -rf out other
    printf 'earlier output' >maps/2020/c_.wpt
    run -q -r -o maps/out maps
    run -q -r -o maps/out maps
    expect_status 0
    expect_entries "2019 2020 HUT_.wpt trip_.wpt " maps/out
    expect_entries "c_.wpt " maps/out/2020
    expect_bytes maps/2020/c_.wpt 'earlier output'
    # Nor is one that the walk meets before any output was written there.
    mkdir -p tree/a tree/b
    printf '%s%s\r\n' "$header" "$one_thirty" >tree/b/x.wpt
    run -q -r -o tree/a tree
    run -q -r -o tree/a tree
    expect_status 0
    expect_entries "b " tree/a
    expect_entries "x_.wpt " tree/a/b
}

# What a folder holds that is no waypoint file to convert: a broken link, a
# link to a folder outside the tree, a link to its own output.
case_folder_entries_passed_over() {
    $windows_build && { skip "links are POSIX links, not under wine"; return; }
    make_tree
    mkdir outside
    printf '%s%s\r\n' "$header" "$one_thirty" >outside/o.wpt
    ln -s ../../outside maps/2020/away
    ln -s gone.wpt maps/b.wpt
    run -r maps
    expect_status 0
    expect_console "warning: maps/b.wpt: cannot be read: No such file or directory (passed over)" \
        "converted 5 file(s) from 5 folder(s)"
    expect_entries "o.wpt " outside
    mkdir self
    printf 'earlier output' >self/x_.wpt
    ln -s x_.wpt self/x.wpt
    run self
    expect_status 1
    expect_console "error: cannot convert self/x.wpt: its output self/x_.wpt is the file itself" \
        "converted 0 file(s) from 1 folder(s), 1 not converted"
    expect_bytes self/x_.wpt 'earlier output'
}

# Standard output appended to the file standard input reads would grow without end.
case_standard_streams_same_file() {
    printf '%s%s\r\n' "$header" "$one_thirty" >g.wpt
    cp g.wpt before.wpt
    # The same file on both sides is what this case is about.
    # shellcheck disable=SC2094
    "${tavrik[@]}" - <g.wpt >>g.wpt 2>"$console.raw"
    status=$?
    take_console_line_ends
    expect_status 1
    expect_console "error: cannot convert standard input: standard output is the same file"
    cmp -s g.wpt before.wpt || fail "g.wpt changed"
}

# Names the command line takes at their word: a path that ends in a
# separator is asked of the system; --check reads a short name.
case_names_taken_as_given() {
    $windows_build && { skip "the system's reason for a/ differs on Windows"; return; }
    printf '%s%s\r\n' "$header" "$one_thirty" >a.wpt
    run a.wpt/
    expect_status 1
    expect_console "error: cannot read a.wpt/: Not a directory"
    cp a.wpt a.w
    run --check a.w
    expect_status 1
    expect_console 'a.w:5: date field "0" but the time stamp gives "39938.5559028"' "a.w: 1 record(s) would change"
}

# Two file systems, each with a file of the same inode number: two files.
case_same_inode_on_two_file_systems() {
    $windows_build && { skip "mounts are Linux ones, not under wine"; return; }
    mkdir one two
    mount -t tmpfs tavrik-test one 2>/dev/null || { skip "no file system can be mounted here"; return; }
    mount -t tmpfs tavrik-test two 2>/dev/null || { umount one; skip "no file system can be mounted here"; return; }
    printf '%s%s\r\n' "$header" "$one_thirty" >one/a.wpt
    printf '%s%s\r\n' "$header" "$eleven" >two/a.wpt
    if [ "$(stat -c %i one/a.wpt)" == "$(stat -c %i two/a.wpt)" ]; then
        run one/a.wpt two/a.wpt
        expect_status 0
        expect_console
        expect_bytes one/a_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
        expect_bytes two/a_.wpt '%s%s\r\n' "$header" "$eleven_converted"
        rm -f one/a_.wpt two/a_.wpt
        run one two
        expect_status 0
        expect_console "converted 2 file(s) from 2 folder(s)"
        expect_bytes one/a_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
        expect_bytes two/a_.wpt '%s%s\r\n' "$header" "$eleven_converted"
    else
        skip "the two file systems gave their files different inode numbers"
    fi
    umount one two
}

# Root may read and write any file: the cases about permissions run tavrik
# as nobody then, in `as_user`, and as the user running the tests
# otherwise. nobody runs a copy of the program in the case's own folder, so
# that it reaches the program however the clone's folders are set (a clone
# in a folder only its owner may enter, as root's home is); an emulator in
# front of it (qemu-user) stays where it is.
as_another_user() {
    as_user=("${tavrik[@]}")
    [ "$(id -u)" -eq 0 ] || return 0
    command -v setpriv >/dev/null || { fail "setpriv is missing"; return 1; }
    chmod 755 "$scratch"
    chmod 777 .
    if ! cp "${tavrik[-1]}" "$scratch/tavrik-as-nobody" || ! chmod 755 "$scratch/tavrik-as-nobody"; then
        fail "the program cannot be copied for nobody"
        return 1
    fi
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${tavrik[@]:0:${#tavrik[@]}-1}"
        "$scratch/tavrik-as-nobody")
}

# The run's ledger: no output takes the place of a file the run read, and a
# walk never reads an output of the run. With -o into a folder that is also
# walked, the order of the arguments decides which of the two comes first.
case_output_folder_also_walked() {
    mkdir src d
    printf '%s%s\r\n' "$header" "$one_thirty" >src/x.wpt
    printf '%s%s\r\n' "$header" "$eleven" >d/x_.wpt
    run -v -o d src d
    expect_status 0
    expect_console "converted $(shown src/x.wpt) -> $(shown d/x_.wpt): 1 record(s)" \
        "skipped $(shown d/x_.wpt): it is the output of $(shown src/x.wpt)" "converted 1 file(s) from 2 folder(s)"
    expect_bytes d/x_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_entries "x_.wpt " d
    # The walk of d, first, passes over d/x_.wpt, named as an output: src/x.wpt's
    # output then replaces it, as a re-run replaces an earlier output.
    printf '%s%s\r\n' "$header" "$eleven" >d/x_.wpt
    run -o d d src
    expect_status 0
    expect_console "note: $(shown d): 1 file(s) named as outputs (..._.wpt) passed over; name them to convert them" \
        "converted 1 file(s) from 2 folder(s)"
    expect_bytes d/x_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_entries "x_.wpt " d
    $windows_build && return
    # An output whose name holds a hard link to a file the run read is that file.
    mkdir h1 h2
    printf '%s%s\r\n' "$header" "$one_thirty" >h1/a.wpt
    printf '%s%s\r\n' "$header" "$eleven" >h2/b.wpt
    ln h1/a.wpt h2/b_.wpt
    run h1 h2
    expect_status 1
    expect_console "error: cannot convert h2/b.wpt: its output h2/b_.wpt is an input of this run" \
        "converted 1 file(s) from 2 folder(s), 1 not converted"
    expect_bytes h2/b_.wpt '%s%s\r\n' "$header" "$one_thirty"
    [ "$(stat -c %h h1/a.wpt)" -eq 2 ] || fail "h1/a.wpt is no longer linked to h2/b_.wpt"
}

# Two names of one earlier output (hard links here, as two names of one
# file on a FAT card): the output that replaces it under one name is waiting
# in the batch when the other name comes, and the earlier file, known by its
# identity, is refused as that output's.
case_two_names_of_one_earlier_output() {
    $windows_build && { skip "hard links made by Linux, not under wine"; return; }
    # Two folders, planned one at a time: only the run's ledger can know.
    mkdir a b out
    printf '%s%s\r\n' "$header" "$one_thirty" >a/x.wpt
    cp a/x.wpt b/y.wpt
    printf 'earlier output' >out/x_.wpt
    ln out/x_.wpt out/y_.wpt
    run -q -o out a b
    expect_status 1
    expect_console_without_banner "error: cannot convert b/y.wpt: a/x.wpt gives the same output out/y_.wpt"
    expect_bytes out/x_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_bytes out/y_.wpt 'earlier output'
}

# Nothing in a folder is passed over without a word: the -o folder met in the
# tree (also with -q), files named as outputs without their input beside
# them (not with -q, and a file named is converted), waypoint files deeper
# than the subfolders of a folder named without -r.
case_every_file_of_a_folder_accounted_for() {
    mkdir -p maps/2019/deep maps/conv m2/a/b
    printf '%s%s\r\n' "$header" "$one_thirty" >maps/a.wpt
    cp maps/a.wpt maps/2019/b.wpt
    cp maps/a.wpt maps/2019/deep/c.wpt
    cp maps/a.wpt maps/2019/old_.wpt
    cp maps/a.wpt maps/conv/x_.wpt
    cp maps/a.wpt m2/a/b/x.wpt
    run -q -r -o maps/2019 maps
    expect_status 0
    expect_console_without_banner \
        "warning: $(shown maps/2019): not entered: it is the output folder (-o); its 2 waypoint file(s) are not converted"
    rm -rf maps/2019
    run -r maps
    expect_status 0
    expect_console \
        "note: $(shown maps/conv): 1 file(s) named as outputs (..._.wpt) passed over; name them to convert them" \
        "converted 1 file(s) from 2 folder(s)"
    [ ! -e maps/conv/x__.wpt ] || fail "maps/conv/x_.wpt was converted"
    run maps/conv/x_.wpt
    expect_status 0
    [ -e maps/conv/x__.wpt ] || fail "maps/conv/x_.wpt, named, was not converted"
    # A file named in the -o folder is no file of the walk, which keeps out of it.
    mkdir maps/out
    cp maps/a.wpt maps/out/x.wpt
    cp maps/a.wpt maps/out/x_.wpt
    run -q -r -o maps/out maps maps/out/x_.wpt
    expect_status 0
    [ -e maps/out/x__.wpt ] || fail "maps/out/x_.wpt, named, was taken for an output of the walk: $(cat "$console")"
    run m2
    expect_console "warning: m2: it holds no waypoint file (*.wpt)" \
        "note: m2: 1 subfolder(s) not entered (-r converts their files too)" "converted 0 file(s) from 1 folder(s)"
}

# A hidden folder is passed over by the walk and by the question whether the
# walk reads a file named: its trip_.wpt, named, is converted as any file,
# since no walk reads its trip.wpt. On Windows the hidden attribute hides it.
case_hidden_folder_one_rule() {
    local hidden=maps/.hid
    if $windows_build; then
        hidden=maps/hid
        mkdir -p "$hidden"
        wine cmd /c attrib +h 'maps\hid' >/dev/null 2>&1 || { skip "wine cannot set the hidden attribute"; return; }
    fi
    mkdir -p "$hidden"
    printf '%s%s\r\n' "$header" "$one_thirty" >"$hidden/trip.wpt"
    cp "$hidden/trip.wpt" "$hidden/trip_.wpt"
    run -v -r maps "$hidden/trip_.wpt"
    expect_status 0
    [ -e "$hidden/trip__.wpt" ] || fail "$hidden/trip_.wpt was not converted: $(cat "$console")"
    [ ! -e "$hidden/trip_.wpt" ] || cmp -s "$hidden/trip.wpt" "$hidden/trip_.wpt" || fail "$hidden/trip_.wpt changed"
}

# The file behind standard output, in a run that names "-", is no output to
# replace: wherever "-" stands, standard output keeps its conversion.
case_standard_output_is_an_output() {
    # Checked on Windows itself: wine gives a standard stream that the shell
    # opened no volume serial number, so it never matches a file opened by name.
    $windows_build && { skip "wine gives standard output's file no volume serial number"; return; }
    printf '%s%s\r\n' "$header" "$one_thirty" >a.wpt
    printf '%s%s\r\n' "$header" "$eleven" >b.wpt
    local order
    for order in "- a.wpt" "a.wpt -"; do
        # shellcheck disable=SC2086 # the two arguments, split
        "${tavrik[@]}" $order <b.wpt >a_.wpt 2>"$console.raw"
        status=$?
        take_console_line_ends
        expect_status 1
        expect_console "error: cannot convert a.wpt: its output a_.wpt is standard output"
        expect_bytes a_.wpt '%s%s\r\n' "$header" "$eleven_converted"
    done
    # Standard input's file is an input of the run: a.wpt's output may not replace it.
    cp a_.wpt piped.wpt
    "${tavrik[@]}" - a.wpt <a_.wpt >o.wpt 2>"$console.raw"
    status=$?
    take_console_line_ends
    expect_status 1
    expect_console "error: cannot convert a.wpt: its output a_.wpt is an input of this run"
    cmp -s a_.wpt piped.wpt || fail "standard input's file a_.wpt was replaced"
    # A folder's file whose output is standard output's file is refused too.
    mkdir maps
    cp a.wpt maps/a.wpt
    "${tavrik[@]}" - maps <b.wpt >maps/a_.wpt 2>"$console.raw"
    status=$?
    take_console_line_ends
    expect_status 1
    grep -qxF "error: cannot convert maps/a.wpt: its output maps/a_.wpt is standard output" "$console" ||
        fail "console shows: $(cat "$console")"
    expect_bytes maps/a_.wpt '%s%s\r\n' "$header" "$eleven_converted"
}

# The console's own files are never read, in any run: read, a file that the
# run prints to would take in its own lines and go on without end. Each row:
# the arguments, where standard output and standard error go, the status, and
# the line appended to a.wpt after its own bytes. Wine gives such files no
# volume serial number (above).
case_console_files_are_never_read() {
    $windows_build && { skip "wine gives standard output's file no volume serial number"; return; }
    printf '%s%s\r\n' "$header" "$eleven" >b.wpt
    local row arguments out err expected_status line rows=(
        "-v a.wpt|>>a.wpt||1|error: cannot convert a.wpt: it is standard output"
        "a.wpt|>>a.wpt||1|error: cannot convert a.wpt: it is standard output"
        "--check -v a.wpt|>>a.wpt||2|error: cannot convert a.wpt: it is standard output"
        "-v - a.wpt|>o.wpt|2>>a.wpt|1|error: cannot convert a.wpt: it is standard error"
        "- a.wpt|>o.wpt|2>>a.wpt|1|error: cannot convert a.wpt: it is standard error"
        "- a.wpt|>>a.wpt|2>&1|1|error: cannot convert a.wpt: it is standard output"
        "maps|>>maps/a.wpt||0|warning: cannot convert maps/a.wpt: it is standard output"
        "-r --check maps|>>maps/a.wpt||0|warning: cannot convert maps/a.wpt: it is standard output"
    )
    for row in "${rows[@]}"; do
        IFS='|' read -r arguments out err expected_status line <<<"$row"
        rm -rf maps a_.wpt && mkdir maps
        printf '%s%s\r\n' "$header" "$one_thirty" >a.wpt
        cp a.wpt maps/a.wpt
        local target=a.wpt
        [[ $out == *maps/a.wpt ]] && target=maps/a.wpt
        # A run that reads its own console's file goes on without end: ten
        # seconds and 10 MiB bound it, and what a failure shows.
        # shellcheck disable=SC2086 # the arguments, split; the redirections, as written
        (ulimit -f 10240 && timeout 10 bash -c "exec \"\$@\" $out $err" tavrik "${tavrik[@]}" $arguments <b.wpt)
        status=$?
        expect_status "$expected_status"
        cmp -s -n "$(wc -c <maps/a.wpt)" maps/a.wpt "$target" || fail "$arguments: $target lost its bytes"
        tail -n +6 "$target" | tr -d '\r' | grep -qxF "$line" ||
            fail "$arguments: $target holds: $(tail -n +6 "$target" | head -c 2000)"
        if [ -e a_.wpt ] || [ -e maps/a_.wpt ]; then fail "$arguments: an output was written from the console's file"; fi
    done
    # A folder's walk passes over standard error's file as over standard
    # output's, standard output a pipe: no file of its own to look for.
    rm -rf maps && mkdir maps
    cp a.wpt maps/a.wpt
    (ulimit -f 10240 && timeout 10 "${tavrik[@]}" -q maps 2>>maps/a.wpt) | cat >"$console.raw"
    status=${PIPESTATUS[0]}
    take_console_line_ends
    expect_status 0
    expect_console_without_banner "warning: cannot convert maps/a.wpt: it is standard error"
    [ ! -e maps/a_.wpt ] || fail "maps/a.wpt, standard error's file, was converted"
    # Its output would replace the console's file: refused, standard output's and standard error's alike.
    printf '%s%s\r\n' "$header" "$one_thirty" >a.wpt
    rm -f a_.wpt
    run_to a_.wpt a.wpt
    expect_status 1
    grep -qxF "error: cannot convert a.wpt: its output a_.wpt is standard output" a_.wpt ||
        fail "a_.wpt holds: $(head -c 2000 a_.wpt)"
    rm -f a_.wpt
    "${tavrik[@]}" -q a.wpt >"$console.raw" 2>a_.wpt
    status=$?
    take_console_line_ends
    expect_status 1
    expect_console_without_banner "error: cannot convert a.wpt: its output a_.wpt is standard error"
    [ ! -s a_.wpt ] || fail "a_.wpt, standard error's file, holds: $(head -c 2000 a_.wpt)"
}

# On a mount that folds letter case (a receiver's FAT card), x_.wpt and
# X_.wpt are one file: the second output is refused, whatever the names say.
case_case_insensitive_mount() {
    $windows_build && { skip "mounts are Linux ones, not under wine"; return; }
    command -v mkfs.vfat >/dev/null || { skip "mkfs.vfat is missing"; return; }
    if ! truncate -s 4M "$scratch/card.img" || ! mkfs.vfat "$scratch/card.img" >/dev/null 2>&1; then
        skip "no FAT image can be made here"
        return
    fi
    mkdir card
    mount -o loop "$scratch/card.img" card 2>/dev/null || { skip "no FAT file system can be mounted here"; return; }
    printf '%s%s\r\n' "$header" "$one_thirty" >card/x.wpt
    printf '%s%s\r\n' "$header" "$eleven" >card/X.txt
    (cd card && "${tavrik[@]}" x.wpt X.txt) >"$console.raw"
    status=$?
    take_console_line_ends
    expect_status 1
    expect_console "error: cannot convert X.txt: x.wpt gives the same output X_.wpt"
    expect_bytes card/x_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    umount card
}

# A tree whose deepest folder holds many files with earlier outputs, at the
# usual limit of 1024 open descriptors: the batch keeps one descriptor a
# folder and leaves room for the walk's.
case_deep_tree_at_the_descriptor_limit() {
    $windows_build && { skip "descriptor limits are POSIX ones, not under wine"; return; }
    # Each row: the limit on open files, the files with an earlier output at
    # the top and at the bottom of a chain of 70 folders. At 1024, many files
    # in the deepest folder: the batch keeps one descriptor a folder and
    # leaves room for the walk's. At 256 (192 for the batch and the walk, 64
    # kept for the rest), 185 outputs held at the top, which leave the batch
    # just short of full there: it settles as the walk goes deeper, so that
    # each folder entered still has its descriptor.
    local row limit top bottom deep index
    for row in "1024 0 490" "256 185 5"; do
        read -r limit top bottom <<<"$row"
        rm -rf tree
        deep=tree
        for index in $(seq 70); do deep+=/f$index; done
        mkdir -p "$deep"
        for index in $(seq "$top"); do
            printf '%s%s\r\n' "$header" "$one_thirty" >"tree/t$index.wpt"
            printf 'earlier output' >"tree/t${index}_.wpt"
        done
        for index in $(seq "$bottom"); do
            printf '%s%s\r\n' "$header" "$one_thirty" >"$deep/w$index.wpt"
            printf 'earlier output' >"$deep/w${index}_.wpt"
        done
        (ulimit -n "$limit" && "${tavrik[@]}" -q -r tree) >"$console.raw"
        status=$?
        take_console_line_ends
        expect_status 0
        expect_console_without_banner
        expect_bytes "$deep/w${bottom}_.wpt" '%s%s\r\n' "$header" "$one_thirty_converted"
        [ "$(find tree -name '*_.wpt' -exec grep -l 'earlier output' {} + | wc -l)" -eq 0 ] ||
            fail "at $limit descriptors an earlier output was not replaced"
    done
}

# A tree deeper than PATH_MAX, made and read a folder at a time.
make_deep_tree() {
    (
        cd "$1" || exit 1
        local index
        for index in $(seq 90); do
            mkdir "folder-$index-of-a-tree-far-deeper-than-any-path-the-system-takes" && cd "$_" || exit 1
        done
        printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
        printf 'earlier output' >trip_.wpt
    )
}
# Runs a command in the deepest folder of the tree, entered a folder at a time.
in_deep_tree() {
    (
        cd "$1" || exit 1
        local below=(folder-*)
        while [ -d "${below[0]}" ]; do
            cd "${below[0]}" || exit 1
            below=(folder-*)
        done
        "${@:2}"
    )
}

case_folder_deeper_than_path_max() {
    $windows_build && { skip "PATH_MAX is a POSIX limit, not under wine"; return; }
    mkdir tree
    make_deep_tree tree
    run -r tree
    expect_status 0
    expect_console "converted 1 file(s) from 91 folder(s)"
    in_deep_tree tree cmp -s trip_.wpt <(printf '%s%s\r\n' "$header" "$one_thirty_converted") ||
        fail "the deepest output is not the converted file"
}

# Ctrl-C in a folder deeper than PATH_MAX, while the named temporary file
# waits for its flush (held there by strace): the file goes, from its
# folder's descriptor, and the earlier output stays.
case_interrupted_deeper_than_path_max() {
    $windows_build && { skip "POSIX signals, not under wine"; return; }
    command -v strace >/dev/null || { skip "strace is missing"; return; }
    strace -o /dev/null true 2>/dev/null || { skip "strace cannot trace here"; return; }
    mkdir tree
    make_deep_tree tree
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 TAVRIK_TEST_NAMED_TEMPORARY_FILE=1 \
        env --default-signal=INT strace -f -o /dev/null -e trace=fdatasync -e inject=fdatasync:delay_enter=2000000 \
        "${tavrik[@]}" -q -r tree >"$console" 2>&1 &
    local tracer=$! waited=0 traced=""
    until [ -n "$(find tree -name '~tavrik-*.tmp')" ] || [ "$waited" -ge 200 ]; do
        sleep 0.05
        waited=$((waited + 1))
    done
    [ -n "$(find tree -name '~tavrik-*.tmp')" ] || fail "no temporary file appeared"
    traced=$(cat "/proc/$tracer/task/$tracer/children" 2>/dev/null)
    [ -n "$traced" ] && kill -s INT "$traced"
    wait "$tracer" 2>/dev/null
    [ -z "$(find tree -name '~tavrik-*.tmp')" ] || fail "the temporary file was left behind"
    in_deep_tree tree cmp -s trip_.wpt <(printf 'earlier output') || fail "the earlier output changed"
}

# A batch that writes to two file systems flushes both before it renames.
case_batch_on_two_file_systems() {
    $windows_build && { skip "mounts are Linux ones, not under wine"; return; }
    command -v strace >/dev/null || { skip "strace is missing"; return; }
    strace -o /dev/null true 2>/dev/null || { skip "strace cannot trace here"; return; }
    mkdir one two
    mount -t tmpfs tavrik-test one 2>/dev/null || { skip "no file system can be mounted here"; return; }
    mount -t tmpfs tavrik-test two 2>/dev/null || { umount one; skip "no file system can be mounted here"; return; }
    local folder
    for folder in one two; do
        printf '%s%s\r\n' "$header" "$one_thirty" >"$folder/a.wpt"
        printf 'earlier output' >"$folder/a_.wpt"
    done
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -o "$scratch/trace" -e trace=syncfs,fdatasync \
        "${tavrik[@]}" -q one/a.wpt two/a.wpt >"$console.raw"
    status=$?
    take_console_line_ends
    expect_status 0
    expect_bytes one/a_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_bytes two/a_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    # One flush of each file system, or one of each file on a kernel whose syncfs says nothing of failures.
    local flushed
    flushed=$(grep -cE '(syncfs|fdatasync)\(.*= 0$' "$scratch/trace")
    [ "$flushed" -eq 2 ] || fail "$flushed flushes for a batch on two file systems"
    umount one two
}

# Kernels older than Linux 5.8, whose syncfs says nothing of a failed
# write-back, get one fdatasync for each file of a batch; newer ones one
# syncfs for the batch's file system.
case_old_kernels_flush_each_file() {
    $windows_build && { skip "system calls are traced on Linux, not under wine"; return; }
    command -v strace >/dev/null || { skip "strace is missing"; return; }
    strace -o /dev/null true 2>/dev/null || { skip "strace cannot trace here"; return; }
    [[ ${tavrik[0]} == *qemu* ]] && { skip "system calls are traced natively, not under qemu"; return; }
    setarch x86_64 --uname-2.6 true 2>/dev/null || { skip "setarch cannot give an old kernel's version here"; return; }
    local kernel expected
    for kernel in old new; do
        printf '%s%s\r\n' "$header" "$one_thirty" >a.wpt
        cp a.wpt b.wpt
        printf 'earlier output' >a_.wpt
        printf 'earlier output' >b_.wpt
        local old_kernel=()
        [ "$kernel" == old ] && old_kernel=(setarch x86_64 --uname-2.6)
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "${old_kernel[@]}" strace -f -o "$scratch/trace" \
            -e trace=syncfs,fdatasync "${tavrik[@]}" -q a.wpt b.wpt >"$console.raw"
        status=$?
        take_console_line_ends
        expect_status 0
        expect_bytes b_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
        expected="0 1"
        [ "$kernel" == old ] && expected="2 0"
        [ "$(grep -c 'fdatasync(' "$scratch/trace") $(grep -c 'syncfs(' "$scratch/trace")" == "$expected" ] ||
            fail "$kernel kernel: flushes $(grep -oE '(fdatasync|syncfs)\(' "$scratch/trace" | tr '\n' ' '), expected fdatasync and syncfs $expected"
    done
}

# A look at what stands at the output's name that fails forbids the write:
# the earlier output is kept, never renamed over unflushed.
case_failed_look_at_the_output_keeps_it() {
    $windows_build && { skip "system calls are traced on Linux, not under wine"; return; }
    [[ ${tavrik[0]} == *qemu* ]] && { skip "system calls are traced natively, not under qemu"; return; }
    command -v strace >/dev/null || { skip "strace is missing"; return; }
    strace -o /dev/null true 2>/dev/null || { skip "strace cannot trace here"; return; }
    printf '%s%s\r\n' "$header" "$one_thirty" >a.wpt
    printf 'earlier output' >a_.wpt
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -o "$scratch/trace" -P a_.wpt \
        -e inject=newfstatat,statx:error=EIO:when=2 "${tavrik[@]}" a.wpt >"$console.raw"
    status=$?
    take_console_line_ends
    grep -q 'EIO (Input/output error) (INJECTED)' "$scratch/trace" || { skip "no look at a_.wpt was failed"; return; }
    expect_status 1
    expect_console "error: cannot write a_.wpt: Input/output error"
    expect_bytes a_.wpt 'earlier output'
}

# An output folder that the run makes inside a folder it walks later is
# not walked, and -o keeps each file's own subfolder.
case_output_folder_made_in_a_folder_walked_later() {
    mkdir a b
    printf '%s%s\r\n' "$header" "$one_thirty" >a/x.wpt
    run -r -o b/out a b
    expect_status 0
    expect_console "warning: b: it holds no waypoint file (*.wpt)" "converted 1 file(s) from 2 folder(s)"
    expect_entries "x_.wpt " b/out
    mkdir -p maps/2019 maps/2020
    printf '%s%s\r\n' "$header" "$one_thirty" >maps/2019/a.wpt
    printf '%s%s\r\n' "$header" "$eleven" >maps/2020/a.wpt
    run -q -r -o out maps
    expect_status 0
    expect_bytes out/2019/a_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_bytes out/2020/a_.wpt '%s%s\r\n' "$header" "$eleven_converted"
}

# -o into a folder the user cannot make says why it could not be made.
case_output_folder_cannot_be_made() {
    $windows_build && { skip "file permissions are POSIX ones, not under wine"; return; }
    as_another_user || return
    mkdir ro
    chmod 555 ro
    printf '%s%s\r\n' "$header" "$one_thirty" >x.wpt
    chmod 644 x.wpt
    "${as_user[@]}" -o ro/new/deeper x.wpt >"$console.raw"
    status=$?
    take_console_line_ends
    expect_status 1
    expect_console "error: cannot write ro/new/deeper/x_.wpt: Permission denied"
    expect_entries "" ro
}

# Records far longer than a receiver writes, the stamp near their end, are converted whole.
case_long_records() {
    local name pad
    for name in 300 5000; do
        pad=$(printf "%${name}s" "" | tr ' ' 'x')
        printf '%sWP,1,%s,52.5,,13.4,18,1,0,34.5,05-MAY-09 1:20:30PM,n\r\n' "$header" "$pad" >"r$name.wpt"
        run "r$name.wpt"
        expect_status 0
        expect_console
        expect_bytes "r${name}_.wpt" '%sWP,1,%s,52.5,39938.5559028,13.4,18,1,0,34.5,05-MAY-09 1:20:30PM,n\r\n' "$header" "$pad"
    done
}

# A subfolder that cannot be read is an error; the rest of the run goes on.
case_folder_unreadable() {
    $windows_build && { skip "file permissions are POSIX ones, not under wine"; return; }
    as_another_user || return
    make_tree
    chmod -R a+rwX maps
    chmod 000 maps/2019
    "${as_user[@]}" -r maps >"$console.raw"
    status=$?
    take_console_line_ends
    chmod 755 maps/2019
    expect_status 1
    expect_console "error: cannot read maps/2019: Permission denied" "converted 3 file(s) from 3 folder(s)"
    expect_entries "c.wpt c_.wpt " maps/2020
    expect_entries "a.wpt deep " maps/2019
    # A folder named that cannot be read gets its error alone.
    chmod 000 maps/2019
    "${as_user[@]}" maps/2019 >"$console.raw"
    status=$?
    take_console_line_ends
    chmod 755 maps/2019
    expect_status 1
    expect_console "error: cannot read maps/2019: Permission denied" "converted 0 file(s) from 0 folder(s)"
}

# A tree deeper than the 260 characters of an old Windows path.
case_folder_long_path() {
    local deep=tree
    while [ ${#deep} -lt 300 ]; do deep+=/folder-$((${#deep} % 10)); done
    mkdir -p "$deep"
    printf '%s%s\r\n' "$header" "$one_thirty" >"$deep/trip.wpt"
    run -r -q tree
    expect_status 0
    expect_console_without_banner
    expect_bytes "$deep/trip_.wpt" '%s%s\r\n' "$header" "$one_thirty_converted"
    rm "$deep/trip_.wpt"
    run -q "$deep/trip.wpt"
    expect_status 0
    expect_console_without_banner
    expect_bytes "$deep/trip_.wpt" '%s%s\r\n' "$header" "$one_thirty_converted"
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

# An input that grows while it is read is refused, named or through
# standard input: strace holds tavrik's first read back while the test
# appends to the file.
case_input_changed_while_read() {
    if $windows_build || [ ${#tavrik[@]} -ne 1 ] || ! strace -o /dev/null true 2>/dev/null; then
        skip "strace cannot hold a read of this tavrik back"
        return
    fi
    local way arguments first
    # LeakSanitizer cannot stop a traced process's threads to look: off here.
    local -x ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
    for way in named standard_input; do
        printf '%s%s\r\n' "$header" "$one_thirty" >grows.wpt
        arguments=(-q grows.wpt)
        [ "$way" == named ] || arguments=(-q -)
        # The reads before the file's first (the loader's), counted in a run of its own.
        first=$(strace -o "$scratch/reads" -e trace=read "${tavrik[0]}" "${arguments[@]}" <grows.wpt >/dev/null 2>&1
            grep -n Waypoints "$scratch/reads" | head -n 1 | cut -d: -f1)
        [ -n "$first" ] || { fail "$way: strace saw no read of the file"; continue; }
        rm -f grows_.wpt "$console.raw"
        (sleep 0.3 && printf '%s\r\n' "$eleven" >>grows.wpt) &
        # Standard input's conversion goes to standard output, its messages to standard error.
        local out=$console.raw
        [ "$way" == named ] || out=grows_.wpt
        timeout 20 strace -o /dev/null -e trace=read -e inject=read:delay_exit=1000000:when="$first" \
            "${tavrik[0]}" "${arguments[@]}" <grows.wpt >"$out" 2>>"$console.raw"
        status=$?
        wait
        take_console_line_ends
        expect_status 1
        local shown=grows.wpt
        [ "$way" == named ] || shown="standard input"
        expect_console_without_banner "error: cannot convert $shown: it changed while it was read"
    done
}

case_check_standard_input() {
    printf '%s%s\r\n' "$header" "$one_thirty_converted" >right.wpt
    printf '%s%s\r\n' "$header" "$one_thirty" >wrong.wpt
    from_pipe right.wpt --check -
    expect_status 0
    [ ! -s "$scratch/stdout" ] || fail "standard output holds $(cat "$scratch/stdout")"
    from_pipe wrong.wpt -q --check -
    expect_status 1
    expect_console_without_banner "standard input: 1 record(s) would change"
    [ ! -s "$scratch/stdout" ] || fail "standard output holds $(cat "$scratch/stdout")"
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

# --zone: each clock time taken in the zone, with its daylight saving, the
# date field that moment in UTC; a clock time the zone skips or shows twice
# left as it stands and counted.
case_zone() {
    printf '%s%s\r\n%s\r\n%s\r\n%s\r\n' "$header" "$(record 1 '05-MAY-09 1:20:30PM')" \
        "$(record 2 '05-MAY-09 12:30:00AM')" "$(record 3 '29-MAR-09 2:30:00AM')" "$(record 4 '25-OCT-09 2:30:00AM')" \
        >berlin.wpt
    run -v --zone europe/berlin berlin.wpt
    expect_status 0
    expect_console \
        "berlin.wpt:7: field 11 names a clock time that Europe/Berlin skips or shows twice: \"29-MAR-09 2:30:00AM\"" \
        "berlin.wpt:8: field 11 names a clock time that Europe/Berlin skips or shows twice: \"25-OCT-09 2:30:00AM\"" \
        "warning: berlin.wpt: 2 record(s) left unchanged: field 11 names a clock time that Europe/Berlin skips or shows twice (first at line 7)" \
        "converted berlin.wpt -> berlin_.wpt: 2 record(s)"
    # 13:20:30 in Berlin's summer is 11:20:30 UTC; half past midnight the day before's 22:30.
    expect_bytes berlin_.wpt '%s%s\r\n%s\r\n%s\r\n%s\r\n' "$header" \
        "$(record 1 '05-MAY-09 1:20:30PM' 39938.4725694)" "$(record 2 '05-MAY-09 12:30:00AM' 39937.9375000)" \
        "$(record 3 '29-MAR-09 2:30:00AM')" "$(record 4 '25-OCT-09 2:30:00AM')"
    run -q --check --zone Europe/Berlin berlin_.wpt
    expect_status 0
    # West of UTC: late in New York's evening is the next day in UTC.
    printf '%s%s\r\n' "$header" "$(record 1 '05-MAY-09 11:30:00PM')" >west.wpt
    run -q --zone=America/New_York west.wpt
    expect_status 0
    expect_bytes west_.wpt '%s%s\r\n' "$header" "$(record 1 '05-MAY-09 11:30:00PM' 39939.1458333)"
    # Rules that changed: Moscow kept summer time from 2011 and left it in
    # 2014; São Paulo gave up daylight saving in 2019.
    printf '%s%s\r\n%s\r\n%s\r\n' "$header" "$(record 1 '01-JUL-11 12:00:00PM')" "$(record 2 '15-JAN-12 12:00:00PM')" \
        "$(record 3 '15-JAN-15 12:00:00PM')" >moscow.wpt
    run -q --zone Europe/Moscow moscow.wpt
    expect_status 0
    expect_bytes moscow_.wpt '%s%s\r\n%s\r\n%s\r\n' "$header" "$(record 1 '01-JUL-11 12:00:00PM' 40725.3333333)" \
        "$(record 2 '15-JAN-12 12:00:00PM' 40923.3333333)" "$(record 3 '15-JAN-15 12:00:00PM' 42019.3750000)"
    printf '%s%s\r\n%s\r\n' "$header" "$(record 1 '15-DEC-18 12:00:00PM')" "$(record 2 '15-DEC-19 12:00:00PM')" >brazil.wpt
    run -q --zone America/Sao_Paulo brazil.wpt
    expect_status 0
    expect_bytes brazil_.wpt '%s%s\r\n%s\r\n' "$header" "$(record 1 '15-DEC-18 12:00:00PM' 43449.5833333)" \
        "$(record 2 '15-DEC-19 12:00:00PM' 43814.6250000)"
    # Tallinn kept EET all year 2000-2001, Famagusta +03 through the winter
    # of 2016-2017: stretches without a change inside years of daylight saving.
    printf '%s%s\r\n%s\r\n' "$header" "$(record 1 '16-JUN-01 2:02:21PM')" "$(record 2 '26-MAR-00 3:17:00AM')" >tallinn.wpt
    run -q --zone Europe/Tallinn tallinn.wpt
    expect_status 0
    expect_bytes tallinn_.wpt '%s%s\r\n%s\r\n' "$header" "$(record 1 '16-JUN-01 2:02:21PM' 37058.5016319)" \
        "$(record 2 '26-MAR-00 3:17:00AM' 36611.0534722)"
    printf '%s%s\r\n' "$header" "$(record 1 '12-MAR-17 2:18:50AM')" >famagusta.wpt
    run -q --zone Asia/Famagusta famagusta.wpt
    expect_status 0
    expect_bytes famagusta_.wpt '%s%s\r\n' "$header" "$(record 1 '12-MAR-17 2:18:50AM' 42805.9714120)"
    # The zone, then the shift: a receiver that lost 1024 weeks kept the daylight saving of the date it showed.
    printf '%s%s\r\n' "$header" "$(record 1 '04-AUG-99 1:00:00PM')" >rollover.wpt
    run -q --zone Europe/Berlin --shift +1024w rollover.wpt
    expect_status 0
    expect_bytes rollover_.wpt '%s%s\r\n' "$header" "$(record 1 '04-AUG-99 1:00:00PM' 43544.4583333)"
    # A stamp that states its own offset is taken at it with --zone, never
    # skipped or doubled; without --zone its clock time is written as it stands.
    printf '%s%s\r\n%s\r\n' "$header" "$(record 1 '2009-05-05T13:20:30Z')" "$(record 2 '2009-03-29T02:30:00+01:00')" \
        >iso.wpt
    run -q --zone Europe/Berlin iso.wpt
    expect_status 0
    expect_bytes iso_.wpt '%s%s\r\n%s\r\n' "$header" "$(record 1 '2009-05-05T13:20:30Z' 39938.5559028)" \
        "$(record 2 '2009-03-29T02:30:00+01:00' 39901.0625000)"
    run -q iso.wpt
    expect_status 0
    expect_bytes iso_.wpt '%s%s\r\n%s\r\n' "$header" "$(record 1 '2009-05-05T13:20:30Z' 39938.5559028)" \
        "$(record 2 '2009-03-29T02:30:00+01:00' 39901.1041667)"
    # A zone written after the stamp is its own, where it names an offset;
    # an abbreviation, or two offsets that disagree, make it doubtful.
    printf '%s%s\r\n%s\r\n%s\r\n%s\r\n' "$header" "$(record 1 '2009-05-05 13:20:30 +02:00')" \
        "$(record 2 '05-MAY-09 1:20:30PM UTC')" "$(record 3 '05-MAY-09 1:20:30PM CEST')" \
        "$(record 4 '2009-05-05T13:20:30+02:00 UTC')" >after.wpt
    run -q --zone America/New_York after.wpt
    expect_status 0
    expect_console_without_banner "warning: after.wpt: 2 record(s) left unchanged: field 11 holds a doubtful time stamp (first at line 7)"
    expect_bytes after_.wpt '%s%s\r\n%s\r\n%s\r\n%s\r\n' "$header" "$(record 1 '2009-05-05 13:20:30 +02:00' 39938.4725694)" \
        "$(record 2 '05-MAY-09 1:20:30PM UTC' 39938.5559028)" "$(record 3 '05-MAY-09 1:20:30PM CEST')" \
        "$(record 4 '2009-05-05T13:20:30+02:00 UTC')"
    # A name it does not know: the closest ones, an error of the command line.
    run --zone Europe/Berln west.wpt
    expect_status 1
    expect_console "error: unknown zone \"Europe/Berln\"; the closest: Europe/Berlin, Europe/Dublin, Europe/Jersey (tavrik --list-zones lists them all)" \
        "usage: tavrik.exe file.wpt" "$try_help"
    run --check --zone Europe/Berln west.wpt
    expect_status 2
    # A Windows zone's name, as tzutil /g prints it, is its default zone;
    # with its daylight saving turned off, no zone follows it.
    rm -f west_.wpt
    run -q --zone 'eastern standard time' west.wpt
    expect_status 0
    expect_bytes west_.wpt '%s%s\r\n' "$header" "$(record 1 '05-MAY-09 11:30:00PM' 39939.1458333)"
    run --zone 'Eastern Standard Time_dstoff' west.wpt
    expect_status 1
    expect_console "error: zone \"Eastern Standard Time_dstoff\" is a Windows zone with its daylight saving turned off, which no tz zone follows: name the zone your clock keeps all year, such as --zone Etc/GMT-1 for UTC+1 (tavrik --list-zones lists them all)" \
        "usage: tavrik.exe file.wpt" "$try_help"
    run -q --list-zones
    expect_status 0
    grep -qxF Europe/Berlin "$console" || fail "--list-zones names no Europe/Berlin"
    [ "$(tail -n 1 "$console")" == local ] || fail "--list-zones does not end in local"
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

# --zone local: the zone this computer's programs keep, or an error, never
# a third: TZ in each of its forms (a tz name, a path to a zone file that
# must exist, an exact POSIX rule), else /etc/localtime, a link or a copy
# (matched by its data, /etc/timezone only a hint); -v says which zone and
# from where. On Windows, as the system names it.
case_zone_local() {
    local berlin_summer paris_summer utc
    berlin_summer=$(record 1 '05-MAY-09 1:20:30PM' 39938.4725694)
    paris_summer=$berlin_summer
    utc=$(record 1 '05-MAY-09 1:20:30PM' 39938.5559028)
    printf '%s%s\r\n' "$header" "$(record 1 '05-MAY-09 1:20:30PM')" >trip.wpt
    if $windows_build; then
        # Wine takes the zone from the TZ of the Linux it runs on, and names
        # Berlin's "Central Europe Standard Time", whose CLDR zone
        # (Europe/Budapest) kept Berlin's clock in 2009.
        TZ=Europe/Berlin run -q --zone local trip.wpt
        expect_status 0
        expect_bytes trip_.wpt '%s%s\r\n' "$header" "$berlin_summer"
        return
    fi
    # The zone files of the build's tz data (TAVRIK_ZONEINFO), as a
    # computer's own would be, and a posix/ folder as some systems have.
    local tz zoneinfo=${TAVRIK_ZONEINFO:-/usr/share/zoneinfo}
    mkdir -p other/zoneinfo/posix/Europe
    cp "$zoneinfo/Europe/Berlin" other/zoneinfo/posix/Europe/Berlin
    for tz in :Europe/Berlin Europe/Berlin posix/Europe/Berlin "$zoneinfo/Europe/Berlin" \
        "$PWD/other/zoneinfo/posix/Europe/Berlin" CET-1CEST,M3.5.0,M10.5.0/3; do
        rm -f trip_.wpt
        TZ=$tz run -q --zone local trip.wpt
        expect_status 0
        expect_bytes trip_.wpt '%s%s\r\n' "$header" "$berlin_summer"
    done
    for tz in "" UTC0; do
        rm -f trip_.wpt
        TZ=$tz run -q --zone LOCAL trip.wpt
        expect_status 0
        expect_bytes trip_.wpt '%s%s\r\n' "$header" "$utc"
    done
    TZ=$zoneinfo/Europe/Berlin run -v --zone local trip.wpt
    expect_status 0
    expect_console "zone: local is Europe/Berlin, from TZ" "converted trip.wpt -> trip_.wpt: 1 record(s)"
    TZ=CET-1CEST run --zone local trip.wpt
    expect_status 1
    expect_console "error: cannot tell this computer's zone from \"CET-1CEST\": name it with --zone, such as --zone Europe/Berlin (tavrik --list-zones lists them all)" \
        "usage: tavrik.exe file.wpt" "$try_help"
    TZ=/nowhere/zoneinfo/Europe/Paris run -q --zone local trip.wpt
    expect_status 1
    expect_console_without_banner "error: cannot tell this computer's zone: TZ names /nowhere/zoneinfo/Europe/Paris, which cannot be read (No such file or directory), so its programs keep UTC for want of one: name it with --zone, such as --zone UTC or --zone Europe/Berlin (tavrik --list-zones lists them all)" \
        "usage: tavrik.exe file.wpt" "$try_help"
    TZ=right/Europe/Paris run -q --zone local trip.wpt
    expect_status 1
    # Without TZ, /etc/localtime, in a mount namespace of this test's own
    # with a folder of its own as /etc.
    if ! unshare --map-root-user --mount true 2>/dev/null; then
        skip "no user namespace to give /etc/localtime a link of its own"
        return
    fi
    mkdir etc
    # Runs tavrik with etc/ as /etc and no TZ.
    run_with_etc() {
        # shellcheck disable=SC2016 # expanded by the namespace's shell
        (unset TZ && unshare --map-root-user --mount sh -c 'mount --bind "$1" /etc && shift && exec "$@"' sh \
            "$PWD/etc" "${tavrik[@]}" "$@") >"$console.raw"
        status=$?
        take_console_line_ends
    }
    # A relative link, longer than the first room its target is read into.
    local long_way
    long_way=$(printf './%.0s' {1..200})
    ln -s "../${long_way}${zoneinfo#/}/Asia/Tokyo" etc/localtime
    rm -f trip_.wpt
    run_with_etc -q --zone local trip.wpt
    expect_status 0
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$(record 1 '05-MAY-09 1:20:30PM' 39938.1809028)"
    # A copy of Paris's file is Paris, whatever a stale /etc/timezone says.
    rm etc/localtime
    cp "$zoneinfo/Europe/Paris" etc/localtime
    echo Etc/UTC >etc/timezone
    rm -f trip_.wpt
    run_with_etc -v --zone local trip.wpt
    expect_status 0
    expect_console "zone: local is Europe/Paris, from /etc/localtime" "converted trip.wpt -> trip_.wpt: 1 record(s)"
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$paris_summer"
    # Without /etc/localtime the programs keep UTC: refused, not Paris.
    rm etc/localtime
    echo Europe/Paris >etc/timezone
    run_with_etc -q --zone local trip.wpt
    expect_status 1
    expect_console_without_banner "error: cannot tell this computer's zone: there is no /etc/localtime, so its programs keep UTC for want of one: name it with --zone, such as --zone UTC or --zone Europe/Berlin (tavrik --list-zones lists them all)" \
        "usage: tavrik.exe file.wpt" "$try_help"
}

case_output_is_directory() {
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
    mkdir trip_.wpt
    run trip.wpt
    expect_status 1
    expect_console_line '^error: cannot write trip_\.wpt: .+'
    expect_entries "trip.wpt trip_.wpt "
    expect_entries "" trip_.wpt
}

# Writing fails at the start, early, part-way and in the very last write: the
# input makes more than one output block, so that both the writes during the
# conversion and the last one when the file is closed meet the limit.
case_file_size_limits() {
    # The first header line is lengthened by $1 spaces.
    many_records() {
        printf 'H1%*s\r\nH2\r\nH3\r\nH4\r\n' "$1" ''
        yes "$one_thirty"$'\r' | head -n 40000
    }
    many_records 0 >trip.wpt
    run trip.wpt
    # Make the whole output one byte more than whole KiB, so that a limit of
    # that many KiB stops the last write one byte short.
    local padding full
    padding=$(((1 - $(stat -c %s trip_.wpt)) % 1024 + 1024))
    full=$(($(stat -c %s trip_.wpt) + padding))
    many_records "$padding" >trip.wpt

    local kib
    for kib in 0 1 64 $((full / 1024)); do
        printf 'earlier output' >trip_.wpt
        run_limited "$kib" trip.wpt
        expect_status 1
        expect_console_line '^error: cannot write trip_\.wpt: .+'
        expect_bytes trip_.wpt 'earlier output'
        expect_entries "trip.wpt trip_.wpt "
    done
    run trip.wpt
    expect_status 0
    [ "$(stat -c %s trip_.wpt)" -eq "$full" ] || fail "the output is $(stat -c %s trip_.wpt) bytes, expected $full"
}

case_output_path_too_long() {
    # The longest name a folder entry may have, one character longer for the output.
    local name
    name=$(printf '%0251d.wpt' 0)
    printf '%s%s\r\n' "$header" "$one_thirty" >"$name"
    run "$name"
    expect_status 1
    expect_console_line "^error: cannot write 0+_\\.wpt: .+"
    expect_entries "$name "
}

case_output_links_to_input() {
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
    cp trip.wpt original
    ln -s trip.wpt trip_.wpt
    run trip.wpt
    if $windows_build; then
        # wine shows a Unix link as the file it leads to, which tavrik then
        # may not replace: nothing is touched.
        expect_status 1
        expect_console "error: cannot convert trip.wpt: its output trip_.wpt is the file itself"
        cmp -s trip.wpt original || fail "the input changed"
        return
    fi
    expect_status 0
    cmp -s trip.wpt original || fail "the input changed"
    [ ! -L trip_.wpt ] || fail "trip_.wpt is still a link"
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_entries "original trip.wpt trip_.wpt "
}

case_line_ends() {
    printf '%s%s\r\n%s\r\n' "$header" "$one_thirty" "$eleven" >crlf.wpt
    run crlf.wpt
    expect_status 0
    expect_bytes crlf_.wpt '%s%s\r\n%s\r\n' "$header" "$one_thirty_converted" "$eleven_converted"

    printf 'H1\nH2\nH3\nH4\n%s\n%s\n' "$one_thirty" "$eleven" >lf.wpt
    run lf.wpt
    expect_status 0
    expect_bytes lf_.wpt 'H1\nH2\nH3\nH4\n%s\n%s\n' "$one_thirty_converted" "$eleven_converted"

    printf 'H1\r\nH2\nH3\r\nH4\n%s\n%s\r\n' "$one_thirty" "$eleven" >mixed.wpt
    run mixed.wpt
    expect_status 0
    expect_bytes mixed_.wpt 'H1\r\nH2\nH3\r\nH4\n%s\n%s\r\n' "$one_thirty_converted" "$eleven_converted"
}

case_no_final_line_end() {
    printf '%s%s\r\n%s' "$header" "$one_thirty" "$eleven" >crlf.wpt
    run crlf.wpt
    expect_status 0
    expect_console
    expect_bytes crlf_.wpt '%s%s\r\n%s\r\n' "$header" "$one_thirty_converted" "$eleven_converted"

    printf 'H1\nH2\nH3\nH4\n%s' "$one_thirty" >lf.wpt
    run lf.wpt
    expect_status 0
    expect_bytes lf_.wpt 'H1\nH2\nH3\nH4\n%s\n' "$one_thirty_converted"
}

case_fewer_than_four_lines() {
    printf 'H1\r\nH2\r\n' >two.wpt
    run two.wpt
    expect_status 0
    expect_console "warning: two.wpt: it holds no waypoint record: nothing was converted"
    expect_bytes two_.wpt 'H1\r\nH2\r\n\r\n\r\n'

    printf 'H1\nH2' >open.wpt
    run open.wpt
    expect_status 0
    expect_bytes open_.wpt 'H1\nH2\n\n\n'

    : >empty.wpt
    run empty.wpt
    expect_status 0
    expect_console "warning: empty.wpt: it holds no waypoint record: nothing was converted"
    expect_bytes empty_.wpt '\n\n\n\n'

    # The header alone, or with blank lines after it.
    printf '%s\r\n \t\r\n' "$header" >blank.wpt
    run blank.wpt
    expect_status 0
    expect_console "warning: blank.wpt: it holds no waypoint record: nothing was converted"
    expect_bytes blank_.wpt '%s\r\n \t\r\n' "$header"
    expect_entries "blank.wpt blank_.wpt empty.wpt empty_.wpt open.wpt open_.wpt two.wpt two_.wpt "
}

# Classic Mac line ends: the whole file is one line, which tavrik does not
# split at CRs; it says so.
case_lines_ending_in_cr_alone() {
    printf 'H1\rH2\rH3\rH4\r%s\r%s\r' "$one_thirty" "$eleven" >mac.wpt
    run mac.wpt
    expect_status 0
    expect_console "warning: mac.wpt: its lines end in CR alone, which are not read as line ends: nothing was converted"
    cmp -s mac.wpt mac_.wpt || fail "mac_.wpt is no exact copy of mac.wpt"
    expect_entries "mac.wpt mac_.wpt "
}

# A file without its four header lines: its first records are copied as the
# header, stale dates and all, and the warning names the first of them.
case_header_missing() {
    printf '%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "$one_thirty" "$eleven" "$one_thirty" "$eleven" "$one_thirty" >trip.wpt
    run trip.wpt
    expect_status 0
    expect_console "warning: trip.wpt: line 1 is a header line but holds a waypoint with a time stamp; it was copied unchanged (is the header missing?)"
    expect_bytes trip_.wpt '%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "$one_thirty" "$eleven" "$one_thirty" "$eleven" \
        "$one_thirty_converted"
    printf 'Waypoints\r\n%s\r\n' "$eleven" >short.wpt
    run short.wpt
    expect_status 0
    expect_console "warning: short.wpt: it holds no waypoint record: nothing was converted" \
        "warning: short.wpt: line 2 is a header line but holds a waypoint with a time stamp; it was copied unchanged (is the header missing?)"
    expect_entries "short.wpt short_.wpt trip.wpt trip_.wpt "
}

# The whole of field 11 is read: a stamp padded past its 30th character is
# read to its end, and one followed by a stray byte there is no stamp.
case_whole_time_stamp_field() {
    local padded far long
    padded="WP,1,X,46.5,,11.7,18,1,0,100.0,             05-MAY-09 1:20:30PM,r"
    far=$(record 2 '           2009-05-05 13:20:30x')
    long=$(record 3 "$(printf '%0100d' 0)")
    printf '%s%s\r\n%s\r\n%s\r\n' "$header" "$padded" "$far" "$long" >trip.wpt
    run -v trip.wpt
    expect_status 0
    expect_console 'trip.wpt:6: field 11 holds no time stamp: "           2009-05-05 13:20:30x"' \
        "trip.wpt:7: field 11 holds no time stamp: \"$(printf '%080d' 0)\"... (100 bytes)" \
        "warning: trip.wpt: 2 record(s) left unchanged: field 11 holds no time stamp (first at line 6)" \
        "converted trip.wpt -> trip_.wpt: 1 record(s)"
    expect_bytes trip_.wpt '%s%s\r\n%s\r\n%s\r\n' "$header" "${padded/,,/,39938.5559028,}" "$far" "$long"
}

# A form without a clock never reads a field that states one as midnight.
case_form_without_clock() {
    printf '%s%s\r\n%s\r\n' "$header" "$(record 1 '05.05.2009 13:20')" "$(record 2 '05.05.2009')" >trip.wpt
    run -v --format '%d.%m.%Y' trip.wpt
    expect_status 0
    expect_console 'trip.wpt:5: field 11 holds no time stamp: "05.05.2009 13:20"' \
        "warning: trip.wpt: 1 record(s) left unchanged: field 11 holds no time stamp (first at line 5)" \
        "converted trip.wpt -> trip_.wpt: 1 record(s)"
    expect_bytes trip_.wpt '%s%s\r\n%s\r\n' "$header" "$(record 1 '05.05.2009 13:20')" \
        "$(record 2 '05.05.2009' 39938.0000000)"
}

# An output the user may not write is kept as it is, and the run goes on. As
# root, the run is made as nobody, who is refused as a user would be; on
# Windows the read-only attribute (wine: no write permission) refuses.
case_read_only_output() {
    local named
    if $windows_build; then
        as_user=("${tavrik[@]}")
    else
        as_another_user || return
    fi
    # Kept on both ways of writing: the file without a name and the named one.
    for named in "" 1; do
        printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
        printf 'edited by hand\r\n' >trip_.wpt
        printf '%s%s\r\n' "$header" "$eleven" >hut.wpt
        chmod 644 trip.wpt hut.wpt
        chmod 444 trip_.wpt
        rm -f hut_.wpt
        TAVRIK_TEST_NAMED_TEMPORARY_FILE=$named "${as_user[@]}" trip.wpt hut.wpt >"$console.raw"
        status=$?
        take_console_line_ends
        expect_status 1
        expect_console "error: cannot write trip_.wpt: Permission denied (make it writable or remove it)"
        expect_bytes trip_.wpt 'edited by hand\r\n'
        expect_bytes hut_.wpt '%s%s\r\n' "$header" "$eleven_converted"
        expect_entries "hut.wpt hut_.wpt trip.wpt trip_.wpt "
        chmod 644 trip_.wpt
    done
    $windows_build && return
    # A read-only input gives an output its owner may write: the next run replaces it.
    rm -f trip_.wpt
    chmod 444 trip.wpt
    for named in 1 2; do
        "${as_user[@]}" trip.wpt >"$console.raw"
        status=$?
        take_console_line_ends
        expect_status 0
        [ "$(stat -c %a trip_.wpt)" == 644 ] || fail "trip_.wpt has mode $(stat -c %a trip_.wpt), expected 644"
    done
    chmod 644 trip.wpt
}

# A Ctrl-Z alone on the last line (DOS's end-of-file mark) stays last, as it stands.
case_end_of_file_mark() {
    printf '%s%s\r\n\032' "$header" "$one_thirty" >dos.wpt
    run dos.wpt
    expect_status 0
    expect_console
    expect_bytes dos_.wpt '%s%s\r\n\032' "$header" "$one_thirty_converted"
}

# A file saved as "Unicode" by an editor: its encoding is named.
case_unicode_text() {
    printf '\377\376H\0001\000\r\000\n\000' >le.wpt
    printf '\376\377\000H\0001\000\r\000\n' >be.wpt
    run le.wpt be.wpt
    expect_status 0
    expect_console "warning: le.wpt: it is UTF-16 text, which tavrik does not read: nothing was converted (save it as ANSI or UTF-8)" \
        "warning: be.wpt: it is UTF-16 text, which tavrik does not read: nothing was converted (save it as ANSI or UTF-8)"
    cmp -s le.wpt le_.wpt || fail "le_.wpt is no exact copy of le.wpt"
    cmp -s be.wpt be_.wpt || fail "be_.wpt is no exact copy of be.wpt"
    # -v says the warning alone, with no line for each record it could not read.
    { printf '\377\376'; printf '%s\r\n' H1 H2 H3 H4 "$(record 1 "05-MAY-09 1:20:30PM")" | sed 's/./&\x00/g'; } >wide.wpt
    run -v wide.wpt
    expect_console "warning: wide.wpt: it is UTF-16 text, which tavrik does not read: nothing was converted (save it as ANSI or UTF-8)" \
        "converted wide.wpt -> wide_.wpt: 0 record(s)"
    cmp -s wide.wpt wide_.wpt || fail "wide_.wpt is no exact copy of wide.wpt"
}

# A name cannot move the cursor or change the terminal: control characters show as \xNN.
case_control_characters_in_names() {
    $windows_build && { skip "Windows names cannot hold control characters, not under wine"; return; }
    run $'\e[2Jgone\t.wpt'
    expect_status 1
    expect_console_line '^error: cannot read \\x1b\[2Jgone\\x09\.wpt: .+'
}

# Two files with one output: the first is converted, the second not.
case_same_output() {
    printf '%s%s\r\n' "$header" "$one_thirty" >trip.wpt
    printf '%s%s\r\n' "$header" "$eleven" >trip.txt
    run trip.wpt trip.txt
    expect_status 1
    expect_console "error: cannot convert trip.txt: trip.wpt gives the same output trip_.wpt"
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$one_thirty_converted"
    expect_entries "trip.txt trip.wpt trip_.wpt "
    rm trip_.wpt
    run trip.txt ./trip.wpt
    expect_status 1
    expect_console "error: cannot convert ./trip.wpt: trip.txt gives the same output ./trip_.wpt"
    expect_bytes trip_.wpt '%s%s\r\n' "$header" "$eleven_converted"
    expect_entries "trip.txt trip.wpt trip_.wpt "
}

# A file of many blocks, which the worker threads convert, comes out as one
# thread converts it from standard input; so does its check.
case_large_file() {
    local line count=0
    {
        printf '%s' "$header"
        while [ "$count" -lt 40000 ]; do
            printf '%s\r\n%s\n%s\r\n' "$one_thirty" "$eleven" "no stamp"
            count=$((count + 1))
        done
    } >large.wpt
    run -q large.wpt
    expect_status 0
    expect_console_without_banner "warning: large.wpt: 40000 record(s) left unchanged: field 11 holds no time stamp (first at line 7)"
    "${tavrik[@]}" -q - <large.wpt >serial.wpt 2>/dev/null
    cmp -s large_.wpt serial.wpt || fail "the threads and one thread give different files"
    run -q --check large_.wpt
    expect_status 0
    run -q --check large.wpt
    expect_status 1
    expect_console_without_banner \
        "warning: large.wpt: 40000 record(s) left unchanged: field 11 holds no time stamp (first at line 7)" \
        "large.wpt: 80000 record(s) would change"
}

# Every kind of record counted alike by the worker threads (a named file of
# a megabyte or more) and the one thread (standard input), converting and
# checking, under each crossing of a zone, a shift and the forms: the same
# bytes and the same warnings, line for line. 0.6.0's threads lost the
# clock times a zone skips or shows twice.
case_every_way_counts_alike() {
    local kinds count=0 zone shift forms
    kinds=$(printf '%s\r\n' \
        "a,b,c,d,,f,g,h,i,j,05-MAY-09 1:20:30PM,converted" "a,b,c,d,,f,g,h,i,j,no stamp,none" \
        "a,b,c,d,,f,g,h,i,j,05-MAY-09 1:20 30PM,doubtful" \
        $'a,b,c,d,,f,g,h,i,j,05-MAY-09 1:20:30PM,l\ra,b,c,d,,f,g,h,i,j,05-MAY-09 1:20:30PM,after a lone CR' \
        "a,b,c,d,,f,g,h,i,j,29-FEB-09 1:20:30PM,carried" "a,b,c,d,,f,g,h,i,j,29-MAR-09 2:30:00AM,skipped in Berlin" \
        "a,b,c,d,,f,g,h,i,j,2009-10-25 02:30:00,doubled in Berlin" \
        "a,b,c,d,,f,g,h,i,j,1900-01-05 10:00:00,shifted out by -3000w" \
        "a,b,c,d,,f,g,h,i,j,2009-10-25 02:30:00 +02:00,its own offset after a blank" \
        "a,b,c,d,,f,g,h,i,j,05-MAY-09 1:20:30PM CEST,doubtful in a zone" \
        "a,b,c,d,,f,g,h,i,j,05-MAY-09 0:20:30PM,doubtful half-day word")
    {
        printf '%s' "$header"
        while [ "$count" -lt 3000 ]; do
            printf '%s' "$kinds"
            count=$((count + 1))
        done
    } >kinds.wpt
    [ "$(wc -c <kinds.wpt)" -gt 1048576 ] || fail "kinds.wpt is too small for the worker threads"
    for zone in "" Europe/Berlin; do
        for shift in "" -3000w; do
            for forms in "" "%d-%b-%y %I:%M:%S%p"; do
                local options=(-q ${zone:+--zone "$zone"} ${shift:+--shift "$shift"} ${forms:+--format "$forms"})
                rm -f kinds_.wpt
                run "${options[@]}" kinds.wpt
                sed 's/^warning: kinds\.wpt:/warning: FILE:/' "$console" >named.console
                "${tavrik[@]}" "${options[@]}" - <kinds.wpt >serial.wpt 2>"$console.raw"
                take_console_line_ends
                sed 's/^warning: standard input:/warning: FILE:/' "$console" >serial.console
                cmp -s kinds_.wpt serial.wpt || fail "${options[*]}: the threads and one thread give different files"
                cmp -s named.console serial.console ||
                    fail "${options[*]}: the threads say"$'\n'"$(cat named.console)"$'\n'"one thread"$'\n'"$(cat serial.console)"
                grep -q "skips or shows twice" named.console || [ -z "$zone" ] ||
                    fail "${options[*]}: no word of the clock times Berlin skips or shows twice"
                run "${options[@]}" --check kinds.wpt
                sed 's/^warning: kinds\.wpt:/warning: FILE:/; s/^kinds\.wpt:/FILE:/' "$console" >named.console
                "${tavrik[@]}" "${options[@]}" --check - <kinds.wpt 2>&1 >/dev/null | sed 's/\r$//' |
                    sed 's/^warning: standard input:/warning: FILE:/; s/^standard input:/FILE:/' >serial.console
                cmp -s named.console serial.console ||
                    fail "${options[*]} --check: the threads say"$'\n'"$(cat named.console)"$'\n'"one thread"$'\n'"$(cat serial.console)"
            done
        done
    done
}

case_megabyte_line() {
    local megabyte
    megabyte=$(head -c 1048576 /dev/zero | tr '\0' 'x')
    printf '%s\r\nH2\r\nH3\r\nH4\r\n%s,%s\r\n%s\r\n' "$megabyte" "$one_thirty" "$megabyte" "$eleven" >big.wpt
    run big.wpt
    expect_status 0
    expect_console
    expect_bytes big_.wpt '%s\r\nH2\r\nH3\r\nH4\r\n%s,%s\r\n%s\r\n' \
        "$megabyte" "$one_thirty_converted" "$megabyte" "$eleven_converted"
}

case_odd_bytes() {
    # NUL, Ctrl-Z, a lone CR and bytes above 127, in the header and in records.
    local odd='\000\032\r\351\377'
    printf "H1$odd\r\nH2\r\n$odd\r\nH4\r\n%s,$odd\r\n$odd%s\r\n%s\r\n" "$one_thirty" "$eleven" "$one_thirty" >odd.wpt
    run odd.wpt
    expect_status 0
    expect_console
    expect_bytes odd_.wpt "H1$odd\r\nH2\r\n$odd\r\nH4\r\n%s,$odd\r\n$odd%s\r\n%s\r\n" \
        "$one_thirty_converted" "$eleven_converted" "$one_thirty_converted"
}

case_unchanged_records() {
    local hand_typed no_field_11 half_read
    hand_typed=$(record 3 'noon on the fifth' '  39000.0000000')
    no_field_11='WP,4,CAMP,52.5,,13.4'
    half_read=$(record 5 '05-MAY-09 1:20:30 P')
    printf '%s%s\r\n%s\r\n\r\n \t \r\n%s\r\n%s\r\n%s\r\n' \
        "$header" "$one_thirty" "$hand_typed" "$no_field_11" "$eleven" "$half_read" >trip.wpt
    run trip.wpt
    expect_status 0
    expect_console "warning: trip.wpt: 3 record(s) left unchanged: field 11 holds no time stamp (first at line 6)"
    expect_bytes trip_.wpt '%s%s\r\n%s\r\n\r\n \t \r\n%s\r\n%s\r\n%s\r\n' \
        "$header" "$one_thirty_converted" "$hand_typed" "$no_field_11" "$eleven_converted" "$half_read"
}

case_doubtful_and_carried_stamps() {
    # A suffix after a clock that has none, seconds after one of hours and
    # minutes, two suffixes that disagree; then a day past the month's end and
    # an hour past 23, carried; then records after lone CRs in one line.
    local doubtful=() carried=() lone_cr
    doubtful+=("$(record 3 '05-MAY-09 1:20:30 (PM)')")
    doubtful+=("$(record 4 '05-MAY-09 1:20 30PM')")
    doubtful+=("$(record 5 '05-MAY-09 1:20:30PM AM')")
    carried+=("$(record 6 '29-FEB-09 1:20:30PM')")
    carried+=("$(record 7 '05-MAY-09 99:99:99')")
    lone_cr="$(record 8 '05-MAY-09 1:20:30PM')"$'\r'"$(record 9 '05-MAY-09 1:20:30PM')"
    printf '%s%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "$header" "$one_thirty" "${doubtful[@]}" "${carried[@]}" \
        "$lone_cr" >trip.wpt
    run trip.wpt
    expect_status 0
    expect_console \
        "warning: trip.wpt: 3 record(s) left unchanged: field 11 holds a doubtful time stamp (first at line 6)" \
        "warning: trip.wpt: 1 line(s) hold a record after a lone CR, which is not converted (first at line 11)" \
        "warning: trip.wpt: 2 record(s) carried: field 11 names a day or time past its range, such as 29-FEB-09 (first at line 9)"
    expect_bytes trip_.wpt '%s%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "$header" "$one_thirty_converted" "${doubtful[@]}" \
        "$(record 6 '29-FEB-09 1:20:30PM' 39873.5559028)" "$(record 7 '05-MAY-09 99:99:99' 39942.1948958)" \
        "$(record 8 '05-MAY-09 1:20:30PM' 39938.5559028)"$'\r'"$(record 9 '05-MAY-09 1:20:30PM')"
    # Each record with -v; each stamp carried with --check, which changes nothing.
    run --check trip.wpt
    expect_status 1
    if ! grep -qxF 'trip.wpt:9: field 11 carried: "29-FEB-09 1:20:30PM"' "$console" ||
        grep -q 'doubtful time stamp: "' "$console"; then
        fail "--check shows: $(cat "$console")"
    fi
    run -v --check trip.wpt
    expect_status 1
    local line
    for line in 'trip.wpt:6: field 11 holds a doubtful time stamp: "05-MAY-09 1:20:30 (PM)"' \
        'trip.wpt:8: field 11 holds a doubtful time stamp: "05-MAY-09 1:20:30PM AM"' \
        'trip.wpt:9: field 11 carried: "29-FEB-09 1:20:30PM"' 'trip.wpt:10: field 11 carried: "05-MAY-09 99:99:99"'; do
        grep -qxF "$line" "$console" || fail "-v --check does not show '$line': $(cat "$console")"
    done
    # A shift across midnight is no carry.
    printf '%s%s\r\n' "$header" "$(record 1 '05-MAY-09 11:20:30PM')" >late.wpt
    run --shift +2 late.wpt
    expect_status 0
    expect_console
}

case_time_stamp_forms() {
    cp "$source_dir/tests/fixtures/stamps.wpt" stamps.wpt
    run stamps.wpt
    expect_status 0
    expect_console "warning: stamps.wpt: 4 record(s) left unchanged: field 11 holds no time stamp (first at line 14)"
    cmp -s stamps_.wpt "$source_dir/tests/fixtures/stamps_converted.wpt" ||
        fail "stamps_.wpt differs from the expected file"
}

case_time_zones() {
    # Early and late hours, and 2:30 AM on the day Los Angeles skips that hour.
    local early late gap
    early=$(record 1 '05-MAY-09 1:20:30AM')
    late=$(record 2 '05-MAY-09 11:30:00PM')
    gap=$(record 3 '08-MAR-09 2:30:00AM')
    printf '%s%s\r\n%s\r\n%s\r\n' "$header" "$early" "$late" "$gap" >trip.wpt
    local zone
    for zone in UTC Europe/Moscow America/Los_Angeles; do
        TZ=$zone run trip.wpt
        expect_status 0
        expect_bytes trip_.wpt '%s%s\r\n%s\r\n%s\r\n' "$header" \
            "$(record 1 '05-MAY-09 1:20:30AM' 39938.0559028)" \
            "$(record 2 '05-MAY-09 11:30:00PM' 39938.9791667)" \
            "$(record 3 '08-MAR-09 2:30:00AM' 39880.1041667)"
    done
}

case_example_file() {
    cp "$source_dir/examples/trip.wpt" trip.wpt
    run trip.wpt
    expect_status 0
    expect_console "warning: trip.wpt: 1 record(s) left unchanged: field 11 holds no time stamp (first at line 15)"
    cmp -s trip_.wpt "$source_dir/tests/fixtures/example_converted.wpt" || fail "trip_.wpt differs from the expected file"
    cmp -s trip.wpt "$source_dir/examples/trip.wpt" || fail "the input changed"
}

if [ $# -eq 0 ]; then
    mapfile -t every_case < <(case_names)
    set -- "${every_case[@]}"
fi
[ $# -gt 0 ] || { echo "no cases found in $script"; exit 1; }
for case_name in "$@"; do
    rm -rf "$scratch/files" && mkdir "$scratch/files" && cd "$scratch/files" || exit 1
    before=$failures
    skips_before=$skips
    "case_$case_name"
    [ "$failures" -eq "$before" ] && [ "$skips" -eq "$skips_before" ] && echo "ok [$case_name]"
done
[ "$failures" -gt 0 ] && exit 1
# Skipped only when every case asked for was.
[ "$skips" -gt 0 ] && [ "$skips" -eq $# ] && exit $skipped_status
exit 0
