# shellcheck shell=bash
# shellcheck disable=SC2034 # what it sets is the cases'
# shellcheck disable=SC2154 # tavrik, source_dir and case_name: tests/e2e.sh's
# What every end-to-end case shares: the case's own folder, the checks of
# its console, status and bytes, the records it writes, and the helpers
# that more than one topic calls. Sourced by tests/e2e.sh, which has set
# tavrik, source_dir and case_name.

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

# A path as the console shows it: with backslashes from a Windows build.
shown() { if $windows_build; then printf '%s' "${1//\//\\}"; else printf '%s' "$1"; fi; }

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
