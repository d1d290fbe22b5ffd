#!/usr/bin/env bash
# End-to-end cases: tavrik run as a user runs it, in a fresh folder, with its
# console text, exit status and the bytes it writes checked. The cases are
# in tests/e2e/, one file a topic (names, folders, outputs, signals,
# console, options, zones, line_ends), with what they share in
# tests/e2e/lib.sh; this runs them.
#
#   TAVRIK="command that starts tavrik" tests/e2e.sh [CASE...]
#   tests/e2e.sh --list
#
# TAVRIK may put an emulator in front of the program ("wine tavrik.exe");
# it is split at spaces. Without a CASE, every case of every topic runs.
set -u

# Absolute, since the cases run in a folder of their own.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
topics=()
for topic in "$here"/e2e/*.sh; do
    [ "$(basename "$topic")" == lib.sh ] || topics+=("$topic")
done
case_names() { sed -n 's/^case_\([a-z0-9_]*\)() {$/\1/p' "${topics[@]}"; }
if [ "${1:-}" == --list ]; then
    case_names
    exit 0
fi
# shellcheck disable=SC2034 # the cases' (tests/e2e/*.sh)
read -r -a tavrik <<<"${TAVRIK:?set TAVRIK to the command that starts tavrik}"
# shellcheck disable=SC2034 # the cases'
source_dir=$(dirname "$here")
case_name=
# shellcheck source=tests/e2e/lib.sh
source "$here/e2e/lib.sh"
for topic in "${topics[@]}"; do
    # shellcheck disable=SC1090 # each topic's file, found at run time
    source "$topic"
done

if [ $# -eq 0 ]; then
    mapfile -t every_case < <(case_names)
    set -- "${every_case[@]}"
fi
[ $# -gt 0 ] || { echo "no cases found in $here/e2e"; exit 1; }
for case_name in "$@"; do
    rm -rf "$scratch/files" && mkdir "$scratch/files" && cd "$scratch/files" || exit 1
    before=$failures
    skips_before=$skips
    "case_$case_name"
    [ "$failures" -eq "$before" ] && [ "$skips" -eq "$skips_before" ] && echo "ok [$case_name]"
done
[ "$failures" -gt 0 ] && exit 1
# Skipped only when every case asked for was.
[ "$skips" -gt 0 ] && [ "$skips" -eq $# ] && exit $skipped_status
exit 0
