# shellcheck shell=bash
# End-to-end cases of tests/e2e.sh: the console: standard input and output, -q, -v, a console that went away, the console's files never read.
# Sourced by tests/e2e.sh after tests/e2e/lib.sh, whose helpers they use.
# shellcheck disable=SC2317 # each case is called by its name (tests/e2e.sh)
# shellcheck disable=SC2154 # what lib.sh and tests/e2e.sh set
# shellcheck disable=SC2034 # status, which lib.sh's expect_status reads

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
