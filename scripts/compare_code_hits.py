#!/usr/bin/env python3
"""Compares the hits of `zav find NAME DIR...` with grep's.

grep -rnw finds NAME on every line that holds it as a word, in comments and
string literals too; zav finds it only where it stands in the code. This
script runs grep over the same files zav searches (*.c and *.h below each
DIR, hidden files and directories left out), keeps the lines on which NAME
stands outside comments, string literals and character literals (C's own
rules: block comments do not nest, a backslash at a line's end continues
it), and compares them with the FILE:LINE lines zav printed. The files that
zav could not search to their end (its messages "FILE: searched to line N
of M only" and "FILE: not searched") are taken into account: grep's lines
past the stop are counted apart.

    scripts/compare_code_hits.py NAME ZAV_STDOUT ZAV_STDERR DIR...

Run it in the directory zav ran in. Prints the counts, then every line
found by one side alone; exits with 1 when a searched line differs.
"""
import os
import re
import subprocess
import sys


def code_lines(path, name):
    """Line numbers on which `name` stands as a word in the code."""
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    lines = set()
    word = re.compile(r"[A-Za-z0-9_]")
    n = len(text)
    i = 0
    line = 1
    state = "code"
    while i < n:
        c = text[i]
        if c == "\\" and i + 1 < n and text[i + 1] == "\n":
            i += 2
            line += 1
            continue
        if c == "\n":
            line += 1
            if state == "line_comment":
                state = "code"
            i += 1
            continue
        if state == "code":
            if c == "/" and i + 1 < n and text[i + 1] == "*":
                state = "block_comment"
                i += 2
                continue
            if c == "/" and i + 1 < n and text[i + 1] == "/":
                state = "line_comment"
                i += 2
                continue
            if c == '"':
                state = "string"
                i += 1
                continue
            if c == "'":
                state = "char"
                i += 1
                continue
            if word.match(c):
                j = i
                while j < n and word.match(text[j]):
                    j += 1
                if text[i:j] == name:
                    lines.add(line)
                i = j
                continue
            i += 1
            continue
        if state == "block_comment":
            if c == "*" and i + 1 < n and text[i + 1] == "/":
                state = "code"
                i += 2
                continue
            i += 1
            continue
        if state == "line_comment":
            i += 1
            continue
        # A string or character literal; an unclosed one ends at its line.
        if c == "\\":
            i += 2 if i + 1 < n and text[i + 1] != "\n" else 1
            continue
        if (state == "string" and c == '"') or (state == "char" and c == "'"):
            state = "code"
        i += 1
    return lines


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    name, out_path, err_path, dirs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    grep = subprocess.run(
        ["grep", "-rnw", "--include=*.c", "--include=*.h", "--exclude=.?*", "--exclude-dir=.?*", name, *dirs],
        stdout=subprocess.PIPE, env=dict(os.environ, LC_ALL="C"), check=False)
    grep_lines = []
    for raw in grep.stdout.decode("latin-1").splitlines():
        m = re.match(r"^(.*?):(\d+):", raw)
        if m:
            grep_lines.append((os.path.normpath(m.group(1)), int(m.group(2))))

    # Where zav stopped: the last line searched of each such file (0: none),
    # and the single lines it could not search.
    searched_to = {}
    lines_out = set()
    with open(err_path, encoding="latin-1") as f:
        for raw in f:
            m = re.match(r"^zav: (.*?):(\d+): line not searched: ", raw)
            if m:
                lines_out.add((os.path.normpath(m.group(1)), int(m.group(2))))
                continue
            m = re.match(r"^zav: (.*?): searched to line (\d+)(?: of \d+)? only: ", raw)
            if m:
                searched_to[os.path.normpath(m.group(1))] = int(m.group(2))
                continue
            m = re.match(r"^zav: (.*?): not searched", raw)
            if m:
                searched_to[os.path.normpath(m.group(1))] = 0

    zav_lines = set()
    with open(out_path, encoding="latin-1") as f:
        for raw in f:
            m = re.match(r"^(.*?):(\d+):", raw)
            if m:
                zav_lines.add((os.path.normpath(m.group(1)), int(m.group(2))))

    cache = {}
    in_code, in_comments, past_stop = set(), 0, 0
    for path, line in grep_lines:
        if path not in cache:
            cache[path] = code_lines(path, name)
        if line not in cache[path]:
            in_comments += 1
            continue
        if (path in searched_to and line > searched_to[path]) or (path, line) in lines_out:
            past_stop += 1
            continue
        in_code.add((path, line))

    missing = sorted(in_code - zav_lines)
    extra = sorted(zav_lines - in_code)
    print(f"grep -rnw {name}: {len(grep_lines)} lines in {len(cache)} files")
    print(f"  inside comments or literals only: {in_comments}")
    print(f"  in the code, on a line zav could not search or past where it stopped: {past_stop}")
    print(f"  in the code, in what zav searched: {len(in_code)}")
    print(f"zav: {len(zav_lines)} lines; lines it could not search: {len(lines_out)}; files it searched only "
          f"in part or not at all: {len(searched_to)}")
    print(f"  lines of grep's in the code that zav did not print: {len(missing)}")
    print(f"  lines zav printed that grep has not in the code: {len(extra)}")
    for path, line in missing:
        print(f"missing {path}:{line}")
    for path, line in extra:
        print(f"extra {path}:{line}")
    sys.exit(1 if missing or extra else 0)


if __name__ == "__main__":
    main()
