#!/usr/bin/env bash
# A clone of the commit builds with CMake alone, once the Debian packages
# that build are there: in a mount and network namespace of its own, with
# no network, /usr/share/zoneinfo empty and no npm that runs, the default
# preset configures and builds everything, and the tavrik it builds names
# the zone data of the repository.
#   tests/build_alone.sh SOURCE_DIR
set -euo pipefail
source=$1
skipped=77  # CTest's SKIP_RETURN_CODE
if ! unshare --map-root-user --mount --net true 2>/dev/null; then
    echo "skipped: no user namespace here to hide the network, the zone files and npm"
    exit $skipped
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 143' TERM INT HUP
# The commit as a fresh clone has it: what is not committed is not in it.
# A source without git (an export) is taken as it stands, but its builds.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git clone -q --no-hardlinks "$source" "$scratch/source"
else
    mkdir "$scratch/source"
    tar -C "$source" --exclude=./build --exclude=./dist -cf - . | tar -C "$scratch/source" -xf -
fi
# shellcheck disable=SC2016 # expanded by the namespace's shell
unshare --map-root-user --mount --net bash -c '
    set -euo pipefail
    [ ! -d /usr/share/zoneinfo ] || mount -t tmpfs tmpfs /usr/share/zoneinfo
    for npm in $(type -ap npm); do mount --bind /dev/null "$npm"; done
    ! npm --version >/dev/null 2>&1 || { echo "npm still runs" >&2; exit 1; }
    [ -z "$(ls -A /usr/share/zoneinfo 2>/dev/null)" ] || { echo "/usr/share/zoneinfo is not empty" >&2; exit 1; }
    cd "$1"
    cmake --preset default >"$2/configure.log" 2>&1 || { tail -n 20 "$2/configure.log" >&2; exit 1; }
    cmake --build --preset default --parallel "$(nproc)" >"$2/build.log" 2>&1 ||
        { tail -n 20 "$2/build.log" >&2; exit 1; }
    build/default/tavrik --version' bash "$scratch/source" "$scratch" >"$scratch/version"
tz=$(sed -n 's/^# version //p' "$source/data/tzdata.zi")
expected="tz database $tz, Windows zone names of CLDR"
grep -q "^$expected " "$scratch/version" || { echo "the clone's tavrik --version says: $(cat "$scratch/version")" >&2; exit 1; }
echo "a clone built with CMake alone, without network, zone files or npm: $(tr '\n' ' ' <"$scratch/version")"
