#!/usr/bin/env python3
"""CONTRIBUTING.md's code map held to the tree: it names every source and
header file of src/ (a file's .cpp stands for its .hpp), names no file of
src/ that is gone, and names as folders of src/ only the libraries'.

    code_map.py SOURCE_DIR LAYERS_FILE
"""

import os
import re
import sys

NAMED = re.compile(r"`(src/[^`\s]*)`")


def code_map(source_dir):
    with open(os.path.join(source_dir, "CONTRIBUTING.md"), encoding="utf-8") as file:
        text = file.read()
    start = text.index("## Code map\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def library_folders(layers_file):
    folders = set()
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
    if problems:
        print("CONTRIBUTING.md's code map and the tree differ:", *problems, sep="\n  ")
        sys.exit(1)
    print(f"{len(named)} paths of src/ in the code map, each in the tree")


if __name__ == "__main__":
    main()
