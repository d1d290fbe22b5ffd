# shellcheck shell=bash
# End-to-end cases of tests/e2e.sh: a run interrupted or killed: nothing of its own left behind.
# Sourced by tests/e2e.sh after tests/e2e/lib.sh, whose helpers they use.
# shellcheck disable=SC2317 # each case is called by its name (tests/e2e.sh)
# shellcheck disable=SC2154 # what lib.sh and tests/e2e.sh set
# shellcheck disable=SC2034 # status, which lib.sh's expect_status reads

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
