#!/usr/bin/env python3
"""The layers of tavrik's code, held: every file of a library's folder
includes only headers of that library and of those it links, directly or
through another, and the programs made for the page and the fuzzers link
nothing of the layers they must stay apart from.

    layers.py SOURCE_DIR LAYERS_FILE

LAYERS_FILE is the build's layers.txt, written by CMakeLists.txt from the
links it gives each library, so that the links have one home. Its lines:

    library NAME FOLDER USES...          a library, its folder below src/
    program NAME FILES... : USES...      a program, its own files and what it links
    apart PROGRAMS... : LIBRARIES...     programs that may link none of the libraries
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def read_layers(path):
    libraries, programs, apart = {}, {}, []
    with open(path, encoding="utf-8") as file:
        for line in file:
            words = line.split()
            if not words:
                continue
            if words[0] == "library":
                libraries[words[1]] = (words[2], words[3:])
            elif words[0] == "program":
                at = words.index(":")
                programs[words[1]] = (words[2:at], words[at + 1:])
            elif words[0] == "apart":
                at = words.index(":")
                apart.append((words[1:at], words[at + 1:]))
    return libraries, programs, apart


def reached(uses, libraries):
    """The libraries a link to `uses` brings in, those they link included."""
    seen = set()
    pending = list(uses)
    while pending:
        name = pending.pop()
        if name in seen or name not in libraries:
            continue
        seen.add(name)
        pending.extend(libraries[name][1])
    return seen


def library_of_header(header, by_folder):
    """The library whose folder holds the header named as src/ names it."""
    folder = header.split("/")[0] if "/" in header else "."
    return by_folder.get(folder)


def check_file(path, own, allowed, by_folder, problems, source_dir):
    with open(path, encoding="utf-8") as file:
        text = file.read()
    beside = os.path.dirname(path)
    outside_src = os.path.relpath(path, source_dir).split(os.sep)[0] != "src"
    for header in INCLUDE.findall(text):
        if outside_src and os.path.exists(os.path.join(beside, header)):
            continue  # a program's own header, beside it
        library = library_of_header(header, by_folder)
        if library is None or not os.path.exists(os.path.join(source_dir, "src", header)):
            problems.append(f"{os.path.relpath(path, source_dir)}: \"{header}\" is no header of src/")
        elif library != own and library not in allowed:
            problems.append(
                f"{os.path.relpath(path, source_dir)}: includes \"{header}\" of {library}, "
                f"which {own} does not link")


def main():
    source_dir, layers_file = sys.argv[1], sys.argv[2]
    libraries, programs, apart = read_layers(layers_file)
    by_folder = {folder: name for name, (folder, _) in libraries.items()}
    problems = []
    checked = 0
    # A program's own files may stand in src/ itself (the entry point).
    program_files = {file for files, _ in programs.values() for file in files}
    src = os.path.join(source_dir, "src")
    for root, _, names in os.walk(src):
        folder = os.path.relpath(root, src).split(os.sep)[0]
        own = by_folder.get(folder)
        for name in sorted(names):
            if not name.endswith((".cpp", ".hpp")):
                continue
            path = os.path.join(root, name)
            if own is None and os.path.relpath(path, source_dir).replace(os.sep, "/") in program_files:
                continue  # checked below, with what its program links
            if own is None:
                problems.append(f"{os.path.relpath(path, source_dir)}: in a folder that is no library")
                continue
            check_file(path, own, reached(libraries[own][1], libraries), by_folder, problems, source_dir)
            checked += 1
    for name, (files, uses) in programs.items():
        for file in files:
            parts = file.split("/")
            if parts[0] == "src" and len(parts) > 2 and parts[1] in by_folder:
                continue  # a library's own file, checked above
            check_file(os.path.join(source_dir, file), name, reached(uses, libraries), by_folder, problems,
                       source_dir)
            checked += 1
    for names, kept_out in apart:
        for name in names:
            for library in sorted(reached(programs[name][1], libraries) & set(kept_out)):
                problems.append(f"{name} links {library}")
    if problems:
        print("layers broken:", *problems, sep="\n  ")
        sys.exit(1)
    print(f"{checked} files, each including only what its library links")


if __name__ == "__main__":
    main()
