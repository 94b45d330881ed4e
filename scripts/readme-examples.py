#!/usr/bin/env python3
"""The README's printed examples, made by the build's zolrun.

    scripts/readme-examples.py [--update] ZOLRUN [README]

A printed example in the README is an indented block right after a line

    <!-- printed by zolrun: ARGS [| command] [| columns N] -->

ARGS are zolrun's arguments as a shell would split them, run from the
repository's folder. "command" shows the command line (as
./build-bench/zolrun ARGS) as the block's first line; "columns N" keeps the
first N columns of a row table and marks the rest with "...".

Without --update the blocks are compared with what ZOLRUN prints: the words
must be the same, numbers within the samples' relative tolerance of 1e-6
(as scripts/check-sample.sh compares them); every difference is named and the
exit status is 1. With --update the blocks are written anew.

The README's ctypes examples (indented blocks that load the library with
ctypes) are checked too: every function of include/zolapi.h that returns
uint8_t and that a block calls must get its restype there, else ctypes
reads an int whose upper bytes are garbage and a failed call can pass for
a success.
"""
import os
import re
import shlex
import subprocess
import sys

MARKER = re.compile(r"^<!-- printed by zolrun: (.*?) -->\s*$")
TOLERANCE = 1e-6
SHOWN_BINARY = "./build-bench/zolrun"


def parse_marker(text):
    parts = [p.strip() for p in text.split(" | ")]
    args = shlex.split(parts[0])
    command, columns = False, None
    for option in parts[1:]:
        if option == "command":
            command = True
        elif option.startswith("columns "):
            columns = int(option.split()[1])
        else:
            raise SystemExit("readme-examples: unknown option '%s' in: %s" % (option, text))
    return parts[0], args, command, columns


def cut_columns(lines, columns):
    """Keeps the first COLUMNS columns of zolrun's row table (right-aligned
    columns two blanks apart, as wide as the header's cells)."""
    out = []
    end = None
    for line in lines:
        if end is None and not line.startswith("flight condition: "):
            cells = [m for m in re.finditer(r"\S+(?: \S+)*", line)]
            if len(cells) > columns:
                end = cells[columns - 1].end()
        if end is not None and len(line) > end:
            line = line[:end] + "  ..."
        out.append(line)
    return out


def printed(zolrun, root, args, columns):
    run = subprocess.run([zolrun] + args, cwd=root, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        raise SystemExit("readme-examples: zolrun %s failed (%d):\n%s" %
                         (shlex.join(args), run.returncode, run.stderr))
    lines = run.stdout.rstrip("\n").split("\n")
    return cut_columns(lines, columns) if columns else lines


def number(word):
    try:
        return float(word)
    except ValueError:
        return None


def differences(want, got):
    """The lines where the README's block and zolrun's output differ."""
    found = []
    if len(want) != len(got):
        found.append("%d lines where zolrun prints %d" % (len(want), len(got)))
    for n, (w, g) in enumerate(zip(want, got), 1):
        ww, gw = w.split(), g.split()
        same = len(ww) == len(gw)
        for a, b in zip(ww, gw):
            x, y = number(a.rstrip(",")), number(b.rstrip(","))
            if x is not None and y is not None:
                if abs(x - y) > TOLERANCE * max(abs(x), abs(y)):
                    same = False
            elif a != b:
                same = False
        if not same:
            found.append("line %d: README '%s', zolrun '%s'" % (n, w.strip(), g.strip()))
    return found


def uint8_functions(root):
    """The functions of include/zolapi.h that return uint8_t."""
    with open(os.path.join(root, "include", "zolapi.h"), encoding="utf-8") as f:
        return set(re.findall(r"typedef\s+uint8_t\s*\(\s*\*\s*(\w+)_fn\s*\)", f.read()))


def ctypes_blocks(lines):
    """The indented blocks that load the library with ctypes, as text."""
    blocks, i = [], 0
    while i < len(lines):
        if lines[i].startswith("    ") and (i == 0 or not lines[i - 1].startswith("    ")):
            start = i
            while i < len(lines) and (lines[i].startswith("    ") or lines[i].strip() == ""):
                i += 1
            text = "\n".join(l[4:] for l in lines[start:i])
            if "CDLL(" in text:
                blocks.append(text)
            continue
        i += 1
    return blocks


def missing_restypes(block, uint8):
    """The uint8_t functions that BLOCK calls without setting their restype."""
    typed = set(re.findall(r"zol\.(\w+)\.restype\s*=\s*C\.c_uint8", block))
    for names in re.findall(r"for\s+\w+\s+in\s+\(([^)]*)\):\s*\n\s+getattr\(zol,\s*\w+\)"
                            r"\.restype\s*=\s*C\.c_uint8", block):
        typed.update(re.findall(r"\"(\w+)\"", names))
    called = set(re.findall(r"zol\.(\w+)\(", block))
    return sorted((called & uint8) - typed)


def main():
    argv = sys.argv[1:]
    update = bool(argv) and argv[0] == "--update"
    if update:
        argv = argv[1:]
    if len(argv) not in (1, 2):
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    zolrun = os.path.abspath(argv[0])
    readme = argv[1] if len(argv) == 2 else os.path.join(root, "README.md")
    with open(readme, encoding="utf-8") as f:
        lines = f.read().split("\n")

    out, failed, examples, i = [], 0, 0, 0
    while i < len(lines):
        line = lines[i]
        out.append(line)
        i += 1
        m = MARKER.match(line)
        if not m:
            continue
        examples += 1
        shown, args, command, columns = parse_marker(m.group(1))
        # The blank line after the marker, then the block's indented lines.
        while i < len(lines) and lines[i].strip() == "":
            out.append(lines[i])
            i += 1
        start = i
        while i < len(lines) and lines[i].startswith("    "):
            i += 1
        block = [l[4:] for l in lines[start:i]]
        got = printed(zolrun, root, args, columns)
        if command:
            got = ["%s %s" % (SHOWN_BINARY, shown)] + got
        if update:
            out.extend("    " + l for l in got)
            continue
        out.extend(lines[start:i])
        found = differences(block, got)
        if found:
            failed += 1
            print("README example 'zolrun %s' differs from what zolrun prints:" % shown)
            for d in found:
                print("  " + d)
    if examples == 0:
        print("readme-examples: %s has no printed example" % readme, file=sys.stderr)
        return 1
    uint8 = uint8_functions(root)
    for block in ctypes_blocks(lines):
        missing = missing_restypes(block, uint8)
        if missing:
            failed += 1
            print("README ctypes example calls %s, which return uint8_t, without setting "
                  "restype = C.c_uint8" % ", ".join(missing))
    if update:
        with open(readme, "w", encoding="utf-8") as f:
            f.write("\n".join(out))
        print("readme-examples: %d examples written" % examples)
        return 0
    if failed:
        print("readme-examples: %d of %d examples differ; rerun with --update" % (failed, examples))
        return 1
    print("readme-examples: %d examples match" % examples)
    return 0


if __name__ == "__main__":
    sys.exit(main())
