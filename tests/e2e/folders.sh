# shellcheck shell=bash
# End-to-end cases of tests/e2e.sh: folders: their waypoint files, -r, links, hidden and passed-over entries, -o and its folder, deep trees and long paths.
# Sourced by tests/e2e.sh after tests/e2e/lib.sh, whose helpers they use.
# shellcheck disable=SC2317 # each case is called by its name (tests/e2e.sh)
# shellcheck disable=SC2154 # what lib.sh and tests/e2e.sh set
# shellcheck disable=SC2034 # status, which lib.sh's expect_status reads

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
