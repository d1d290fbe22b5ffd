#!/usr/bin/env python3
"""tavrik --zone held to the tz data, every zone at every second of 1900 to
2099, by oracles that share no code with the zone table's generator or
with tavrik: zdump (glibc's, reading the TZif files itself) lists every
change of offset of every zone, and Python's zoneinfo gives the offset
each zone begins 1900 with.

1. The table itself: tests/zone_changes walks tavrik's zone table and
   prints every change it gives from 1900 to 2100; that list must be
   zdump's, change for change. Two offsets that change at the same
   moments to the same values agree at every second.
2. The command: for each zone, tavrik converts one clock time a day
   (12:17) from 1900 to 2099, and the clock times a second either side
   of each change of either list and both ends of the hour it skips or
   shows twice. A clock time that names one moment (from zdump's changes)
   must be written as that moment in UTC; one that names none or two must
   be left as it stands.

    zones_model.py TAVRIK ZONE_CHANGES ZONEINFO [EVERY_NTH_ZONE]

TAVRIK and ZONE_CHANGES are commands (an emulator may stand in front);
ZONEINFO the folder of TZif files the table was made from; EVERY_NTH_ZONE
(1: every zone) takes a sample, for an emulator.
"""

import bisect
import calendar
import concurrent.futures
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import zoneinfo

FIRST_DAY = datetime.date(1900, 1, 1)
LAST_DAY = datetime.date(2099, 12, 31)
EPOCH = datetime.date(1970, 1, 1)
START = calendar.timegm((1900, 1, 1, 0, 0, 0))
END = calendar.timegm((2101, 1, 1, 0, 0, 0))
CLOCK = 12 * 3600 + 17 * 60  # 12:17, the daily clock time
HEADER = "H1\r\nH2\r\nH3\r\nH4\r\n"
FORM = "%Y-%m-%d %H:%M:%S"
MONTHS = {name: number for number, name in enumerate(calendar.month_abbr) if name}
TWO_DAYS = 2 * 86400


def zdump_changes(names, zoneinfo_folder):
    """Each zone's changes of offset from 1900 to 2100 as zdump -v lists
    them: (moment, offset from then on)."""
    paths = [os.path.join(zoneinfo_folder, name) for name in names]
    output = subprocess.run(["zdump", "-v", "-c", "1899,2102", *paths], capture_output=True, text=True,
                            check=True).stdout
    by_path = {path: [] for path in paths}
    for line in output.splitlines():
        if " = NULL" in line or "gmtoff=" not in line:
            continue
        path, rest = line.split(None, 1)
        # "Thu Jan 31 22:21:00 1918 UT = ... gmtoff=3600"
        _, month, day, clock, year = rest.split(" UT = ")[0].split()
        hour, minute, second = (int(part) for part in clock.split(":"))
        moment = calendar.timegm((int(year), MONTHS[month], int(day), hour, minute, second))
        offset = int(line.rsplit("gmtoff=", 1)[1])
        by_path[path].append((moment, offset))
    changes = {}
    for name, path in zip(names, paths):
        seen = by_path[path]
        # zdump prints a change as its last second before and its first after.
        found = [seen[at] for at in range(1, len(seen)) if seen[at][1] != seen[at - 1][1]]
        changes[name] = [(moment, offset) for moment, offset in found if START <= moment < END]
    return changes


def first_offset(name, zoneinfo_folder):
    """The offset at 1900-01-01 00:00 UTC, from Python's zoneinfo."""
    with open(os.path.join(zoneinfo_folder, name), "rb") as file:
        zone = zoneinfo.ZoneInfo.from_file(file, key=name)
    moment = datetime.datetime(1900, 1, 1, tzinfo=datetime.timezone.utc)
    return int(moment.astimezone(zone).utcoffset().total_seconds())


def table_changes(command):
    """Each zone's first offset and changes as tavrik's table gives them."""
    output = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    table = {}
    for line in output.splitlines():
        name, moment, offset = line.split()
        if name not in table:
            table[name] = (int(offset), [])
        else:
            table[name][1].append((int(moment), int(offset)))
    return table


class Offsets:
    """A zone's offset at any moment, from its first offset and its changes."""

    def __init__(self, first, changes):
        self.moments = [moment for moment, _ in changes]
        self.offsets = [first] + [offset for _, offset in changes]

    def at(self, moment):
        return self.offsets[bisect.bisect_right(self.moments, moment)]

    def readings(self, local):
        """The moments a clock time names: every offset that holds within two
        days of it, where the moment it gives has that offset."""
        low = bisect.bisect_right(self.moments, local - TWO_DAYS)
        high = bisect.bisect_right(self.moments, local + TWO_DAYS)
        candidates = set(self.offsets[low:high + 1])
        return sorted({local - offset for offset in candidates if self.at(local - offset) == offset})


def day_serial_field(moment):
    """The date field of a moment, as tavrik writes it: whole days since
    1899-12-30 and seven digits of the day, by integers, right-aligned to 13."""
    days, seconds = divmod(moment, 86400)
    seventh = (seconds * 10 ** 7 * 2 + 86400) // (2 * 86400)
    return f"{days + 25569}.{seventh:07d}".rjust(13)


def clock_text(local):
    return datetime.datetime.fromtimestamp(local, tz=datetime.timezone.utc).strftime(FORM)


def daily_locals():
    first = (FIRST_DAY - EPOCH).days
    return [(first + day) * 86400 + CLOCK for day in range((LAST_DAY - FIRST_DAY).days + 1)]


def write_records(path, locals_):
    with open(path, "w", encoding="ascii", newline="") as file:
        file.write(HEADER)
        file.writelines(f"WP,{number},X,0,,0,0,0,0,0,{clock_text(local)},r\r\n" for number, local in enumerate(locals_))


def change_locals(changes, first):
    """The clock times a second either side of each change, and both ends
    of the hour it skips or shows twice."""
    locals_ = set()
    before = first
    for moment, after in changes:
        low, high = min(before, after), max(before, after)
        locals_ |= {moment + low - 1, moment + high, moment + low, moment + high - 1}
        before = after
    return sorted(local for local in locals_ if START + TWO_DAYS <= local < END - 366 * 86400)


def problems_in(name, offsets, locals_, output_path):
    with open(output_path, encoding="ascii", newline="") as file:
        records = file.read().split("\r\n")[4:-1]
    if len(records) != len(locals_):
        return [f"{name}: {len(records)} records written of {len(locals_)}"]
    problems = []
    for local, record in zip(locals_, records):
        field = record.split(",", 5)[4]
        moments = offsets.readings(local)
        expected = day_serial_field(moments[0]) if len(moments) == 1 else ""
        if field != expected:
            what = repr(expected) if expected else f"{len(moments)} moments: left as it stands"
            problems.append(f"{name} {clock_text(local)}: {field!r}, zdump's data: {what}")
    return problems


def check_zone(tavrik, name, first, oracle, table, daily_path, folder):
    """The zone's two lists compared, then its clock times converted."""
    problems = []
    table_first, table_list = table
    if table_first != first or table_list != oracle:
        both = sorted(set(table_list) ^ set(oracle))[:3]
        shown = ", ".join(f"{clock_text(moment)} UTC to {offset}" for moment, offset in both)
        problems.append(f"{name}: the table's changes are not zdump's (first offset {table_first} against "
                        f"{first}; differing: {shown})")
    offsets = Offsets(first, oracle)
    changes_path = os.path.join(folder, "changes.wpt")
    locals_ = change_locals(sorted(set(oracle) | set(table_list)), first)
    write_records(changes_path, locals_)
    shutil.copyfile(daily_path, os.path.join(folder, "daily.wpt"))
    result = subprocess.run(tavrik + ["-q", "--zone", name, "--format", FORM, "changes.wpt", "daily.wpt"],
                            capture_output=True, text=True, cwd=folder)
    if result.returncode != 0:
        return len(locals_), problems + [f"{name}: status {result.returncode}: {result.stdout[:2000]}{result.stderr[:2000]}"]
    problems += problems_in(name, offsets, locals_, os.path.join(folder, "changes_.wpt"))
    problems += problems_in(name, offsets, daily_locals(), os.path.join(folder, "daily_.wpt"))
    return len(locals_), problems


def check_zones(arguments):
    tavrik, names, zoneinfo_folder, table, daily_path = arguments
    oracle = zdump_changes(names, zoneinfo_folder)
    counted, problems = 0, []
    with tempfile.TemporaryDirectory() as folder:
        for name in names:
            if name not in table:
                problems.append(f"{name}: not in the table's walk")
                continue
            count, found = check_zone(tavrik, name, first_offset(name, zoneinfo_folder), oracle[name], table[name],
                                      daily_path, folder)
            counted += count
            problems += found
    return counted, problems


def main():
    tavrik = sys.argv[1].split()
    changes_command = sys.argv[2].split()
    zoneinfo_folder = sys.argv[3]
    every = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    names = subprocess.run(tavrik + ["--list-zones"], capture_output=True, text=True, check=True).stdout.split()
    names = [name for name in names if name != "local"][::every]
    table = table_changes(changes_command + names)
    workers = os.cpu_count() or 1
    with tempfile.TemporaryDirectory() as folder:
        daily_path = os.path.join(folder, "daily.wpt")
        write_records(daily_path, daily_locals())
        groups = [names[at::workers] for at in range(workers)]
        with concurrent.futures.ProcessPoolExecutor(workers) as pool:
            results = list(pool.map(check_zones, [(tavrik, group, zoneinfo_folder, table, daily_path)
                                                  for group in groups if group]))
    checked = sum(count for count, _ in results)
    problems = [problem for _, found in results for problem in found]
    if problems:
        print(f"{len(problems)} disagreements with the tz data:", *problems[:40], sep="\n  ")
        sys.exit(1)
    days = (LAST_DAY - FIRST_DAY).days + 1
    print(f"{len(names)} zones: every change of 1900-2100 as zdump lists it, {days} days' 12:17 and "
          f"{checked} clock times around the changes converted as the tz data gives them")


if __name__ == "__main__":
    main()
