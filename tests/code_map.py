#!/usr/bin/env python3
"""CONTRIBUTING.md's code map held to the tree: it names every source and
header file of src/ (a file's .cpp stands for its .hpp), names no file of
src/ that is gone, and names as folders of src/ only the libraries' (and
src/ itself, the entry point's). And
no comment of src/ names a source or header file that does not exist.

    code_map.py SOURCE_DIR LAYERS_FILE
"""

import os
import re
import sys

NAMED = re.compile(r"`(src/[^`\s]*)`")
# The files the build makes, which comments may name.
GENERATED = {"zone_table.cpp"}
# A file a comment names: a word ending in .cpp or .hpp, with its folders.
COMMENTED_FILE = re.compile(r"(?<![\w./-])([\w/.-]+\.[ch]pp)\b")


def stale_file_names(source_dir):
    """Each file a comment of src/ names that is no file of the tree: by its
    path below src/, or, named alone, by its name in any folder."""
    src = os.path.join(source_dir, "src")
    paths, names = set(), set()
    for root, _, files in os.walk(src):
        for name in files:
            names.add(name)
            paths.add(os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/"))
    stale = []
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".cpp", ".hpp")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as file:
                for number, line in enumerate(file, 1):
                    comment = line.partition("//")[2]
                    for named in COMMENTED_FILE.findall(comment):
                        known = (named in paths or named.removeprefix("src/") in paths
                                 or os.path.isfile(os.path.join(source_dir, named))
                                 or ("/" not in named and (named in names or named in GENERATED)))
                        if not known:
                            stale.append(f"{os.path.relpath(path, source_dir)}:{number} names {named}, "
                                         "which is no file of src/")
    return stale


def code_map(source_dir):
    with open(os.path.join(source_dir, "CONTRIBUTING.md"), encoding="utf-8") as file:
        text = file.read()
    start = text.index("## Code map\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def library_folders(layers_file):
    """The folders of src/ a row may name: each library's, and src/ itself,
    which holds the entry point."""
    folders = {"src/"}
    with open(layers_file, encoding="utf-8") as file:
        for line in file:
            words = line.split()
            if words and words[0] == "library":
                folders.add("src/" if words[2] == "." else f"src/{words[2]}/")
    return folders


def main():
    source_dir, layers_file = sys.argv[1], sys.argv[2]
    named = set(NAMED.findall(code_map(source_dir)))
    folders = library_folders(layers_file)
    problems = []
    for path in sorted(named):
        if path.endswith("/"):
            if path not in folders:
                problems.append(f"{path} is named as a folder but is no library")
        elif not os.path.isfile(os.path.join(source_dir, path)):
            problems.append(f"{path} is named but is not in the tree")
    src = os.path.join(source_dir, "src")
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".cpp", ".hpp")):
                continue
            path = os.path.relpath(os.path.join(root, name), source_dir).replace(os.sep, "/")
            stem = path[: -len(".hpp")]
            if path not in named and not (path.endswith(".hpp") and stem + ".cpp" in named):
                problems.append(f"{path} is not in the code map")
    problems += stale_file_names(source_dir)
    if problems:
        print("CONTRIBUTING.md's code map and the tree differ:", *problems, sep="\n  ")
        sys.exit(1)
    print(f"{len(named)} paths of src/ in the code map, each in the tree")


if __name__ == "__main__":
    main()
