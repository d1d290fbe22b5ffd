# shellcheck shell=bash
# End-to-end cases of tests/e2e.sh: line ends and the records' text: CR LF, LF, CR alone, no final line end, a short header, the time stamp field, odd bytes, records left unchanged.
# Sourced by tests/e2e.sh after tests/e2e/lib.sh, whose helpers they use.
# shellcheck disable=SC2317 # each case is called by its name (tests/e2e.sh)
# shellcheck disable=SC2154 # what lib.sh and tests/e2e.sh set
# shellcheck disable=SC2034 # status, which lib.sh's expect_status reads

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
