#!/usr/bin/env python3
"""tavrik --zone against a model of every zone: Python's zoneinfo, reading
the same tzdata, finds each change of each zone's offset from 1900 to 2099
itself (sampled every 12 hours, bisected to the second; no two changes of a
zone lie closer than four days), and for each change the real command
converts the clock times just before and just after it and the first and
last second of the hour it skips or shows twice: one file a zone. A clock
time the model reads as one moment must be that moment in UTC; one it
reads as none or two must be left as it stands.

    zones_model.py TAVRIK [EVERY_NTH_ZONE]

EVERY_NTH_ZONE (1: every zone) takes a sample, for an emulator.
"""

import datetime
import os
import subprocess
import sys
import tempfile
import zoneinfo

FIRST = int(datetime.datetime(1900, 1, 2, tzinfo=datetime.timezone.utc).timestamp())
LAST = int(datetime.datetime(2099, 12, 30, tzinfo=datetime.timezone.utc).timestamp())
HEADER = "H1\r\nH2\r\nH3\r\nH4\r\n"
FORM = "%Y-%m-%d %H:%M:%S"


def offset_at(zone, utc):
    return int(datetime.datetime.fromtimestamp(utc, tz=zone).utcoffset().total_seconds())


def changes(zone):
    """Each moment from which the zone's offset differs from the second before."""
    found = []
    step = 12 * 3600
    before = offset_at(zone, FIRST)
    for moment in range(FIRST + step, LAST, step):
        now = offset_at(zone, moment)
        if now == before:
            continue
        low, high = moment - step, moment  # the change lies in (low, high]
        while high - low > 1:
            middle = (low + high) // 2
            if offset_at(zone, middle) == before:
                low = middle
            else:
                high = middle
        found.append((high, before, now))
        before = now
    return found


def readings(zone, local):
    """The moments a clock time names in the zone: every UTC second a day
    either side whose own offset gives that clock time."""
    candidates = {offset_at(zone, local - 86400), offset_at(zone, local + 86400)}
    return sorted({local - offset for offset in candidates if offset_at(zone, local - offset) == offset})


def clock_text(local):
    return datetime.datetime.fromtimestamp(local, tz=datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S")


def check_zone(tavrik, name, folder):
    zone = zoneinfo.ZoneInfo(name)
    cases = []
    for moment, before, after in changes(zone):
        low, high = min(before, after), max(before, after)
        locals_ = [moment + low - 1, moment + high]
        if high - low > 1:
            locals_ += [moment + low, moment + high - 1]
        cases += [local for local in locals_ if FIRST <= local <= LAST]
    if not cases:
        return 0, []
    path = os.path.join(folder, "zone.wpt")
    with open(path, "w", encoding="ascii", newline="") as file:
        file.write(HEADER)
        for number, local in enumerate(cases):
            file.write(f"WP,{number},X,0,,0,0,0,0,0,{clock_text(local)},r\r\n")
    result = subprocess.run(tavrik + ["-q", "--zone", name, "--format", FORM, path], capture_output=True, text=True)
    if result.returncode != 0:
        return len(cases), [f"{name}: status {result.returncode}: {result.stdout}{result.stderr}"]
    with open(os.path.join(folder, "zone_.wpt"), encoding="ascii", newline="") as file:
        records = file.read().split("\r\n")[4:-1]
    problems = []
    for local, record in zip(cases, records):
        field = record.split(",")[4]
        moments = readings(zone, local)
        if len(moments) == 1:
            expected = moments[0] / 86400 + 25569
            if not field or abs(float(field) - expected) > 1e-6:
                problems.append(f"{name} {clock_text(local)}: {field!r}, the model {expected:.7f}")
        elif field:
            problems.append(f"{name} {clock_text(local)}: {field!r}, the model: {len(moments)} moments")
    return len(cases), problems


def main():
    tavrik = sys.argv[1].split()
    every = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    names = subprocess.run(tavrik + ["--list-zones"], capture_output=True, text=True, check=True).stdout.split()
    names = [name for name in names if name != "local"][::every]
    checked = 0
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        for name in names:
            count, found = check_zone(tavrik, name, folder)
            checked += count
            problems += found
    if problems:
        print(f"{len(problems)} clock times the command reads otherwise than the model:", *problems[:40], sep="\n  ")
        sys.exit(1)
    print(f"{checked} clock times around the changes of {len(names)} zones, each as the model reads it")


if __name__ == "__main__":
    main()
