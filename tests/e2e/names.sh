# shellcheck shell=bash
# End-to-end cases of tests/e2e.sh: the names of files and their outputs: too short, twice, in any letter case, beyond a code page, wildcards, one identity a file.
# Sourced by tests/e2e.sh after tests/e2e/lib.sh, whose helpers they use.
# shellcheck disable=SC2317 # each case is called by its name (tests/e2e.sh)
# shellcheck disable=SC2154 # what lib.sh and tests/e2e.sh set
# shellcheck disable=SC2034 # status, which lib.sh's expect_status reads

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
