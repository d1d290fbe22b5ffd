# shellcheck shell=bash
# End-to-end cases of tests/e2e.sh: --zone: the zones' clock times, local, the zone table held to the tz data.
# Sourced by tests/e2e.sh after tests/e2e/lib.sh, whose helpers they use.
# shellcheck disable=SC2317 # each case is called by its name (tests/e2e.sh)
# shellcheck disable=SC2154 # what lib.sh and tests/e2e.sh set
# shellcheck disable=SC2034 # status, which lib.sh's expect_status reads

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
