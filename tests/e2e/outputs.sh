# shellcheck shell=bash
# End-to-end cases of tests/e2e.sh: outputs and durability: an earlier output replaced, permissions, the flush before the rename, the batch, an input that changes, size limits, large files.
# Sourced by tests/e2e.sh after tests/e2e/lib.sh, whose helpers they use.
# shellcheck disable=SC2317 # each case is called by its name (tests/e2e.sh)
# shellcheck disable=SC2154 # what lib.sh and tests/e2e.sh set
# shellcheck disable=SC2034 # status, which lib.sh's expect_status reads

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

# A file of many blocks, which the worker threads convert, comes out as one
# thread converts it from standard input; so does its check.
case_large_file() {
    local count=0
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

case_example_file() {
    cp "$source_dir/examples/trip.wpt" trip.wpt
    run trip.wpt
    expect_status 0
    expect_console "warning: trip.wpt: 1 record(s) left unchanged: field 11 holds no time stamp (first at line 15)"
    cmp -s trip_.wpt "$source_dir/tests/fixtures/example_converted.wpt" || fail "trip_.wpt differs from the expected file"
    cmp -s trip.wpt "$source_dir/examples/trip.wpt" || fail "the input changed"
}
