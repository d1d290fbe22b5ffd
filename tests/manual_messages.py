#!/usr/bin/python3
"""Every message tavrik can print is in its manual page.

Takes the fixed words of each message from the functions of
src/rules/messages.cpp that make one (names ending in _error, _warning, _note or
_line; the command line's errors are among them): each string literal,
adjacent literals joined, is a piece of fixed words between the parts a
message fills in (a file name, a count, the system's reason). Each piece of
three letters or more must be found in the manual page as man renders it,
blanks normalised, so that a new message cannot go undocumented.

    tests/manual_messages.py SOURCE_DIR MANUAL_PAGE
"""

import os
import re
import subprocess
import sys

FUNCTION = re.compile(r"^std::string (\w+_(?:error|warning|note|line))\(", re.M)
# A string literal, its escapes kept for decoding.
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def function_bodies(source):
    """Each message function's name and its body, by matching braces."""
    for found in FUNCTION.finditer(source):
        start = source.index("{", found.end())
        depth, at = 0, start
        while True:
            if source[at] == "{":
                depth += 1
            elif source[at] == "}":
                depth -= 1
                if depth == 0:
                    break
            elif source[at] == '"':
                at = LITERAL.match(source, at).end() - 1
            at += 1
        yield found.group(1), source[start + 1:at]


def pieces(body):
    """The fixed words of a message: its literals, those with only blanks between them joined."""
    joined = []
    last_end = None
    for literal in LITERAL.finditer(body):
        text = bytes(literal.group(1), "utf-8").decode("unicode_escape")
        if last_end is not None and body[last_end:literal.start()].strip() == "":
            joined[-1] += text
        else:
            joined.append(text)
        last_end = literal.end()
    return [piece.strip() for piece in joined if len(re.findall(r"[A-Za-z]", piece)) >= 3]


def normalised(text):
    text = text.replace("\u2010", "-").replace("\u2212", "-").replace("\u2018", "'").replace("\u2019", "'")
    text = text.replace("\u201c", '"').replace("\u201d", '"')
    return " ".join(text.split())


def rendered(manual):
    environment = dict(os.environ, MANWIDTH="10000", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    page = subprocess.run(["man", "-l", "-E", "UTF-8", manual], env=environment, capture_output=True, check=True,
                          text=True).stdout
    return normalised(re.sub(".\b", "", page))


def main():
    source_dir, manual = sys.argv[1], sys.argv[2]
    with open(os.path.join(source_dir, "src", "rules", "messages.cpp"), encoding="utf-8") as file:
        source = file.read()
    page = rendered(manual)
    missing = []
    checked = 0
    for name, body in function_bodies(source):
        for piece in pieces(body):
            checked += 1
            if normalised(piece) not in page:
                missing.append(f"{name}: {piece!r}")
    if checked == 0:
        sys.exit("no message found in src/rules/messages.cpp")
    if missing:
        print("not in the manual page:", *missing, sep="\n  ")
        sys.exit(1)
    print(f"{checked} pieces of fixed words, each in the manual page")


if __name__ == "__main__":
    main()
