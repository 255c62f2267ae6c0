#!/usr/bin/env python3
"""Prints every SQL statement written as a literal in the project's C++ sources (code and
tests), NUL-separated: string literals, adjacent ones joined, and arrays of lines joined as a
query joins them. A literal counts when one of its first words starts a statement."""
import re
import sys
from pathlib import Path

FOLDERS = ["platform", "server", "data", "framework", "reports", "lookups", "errors", "module",
           "tools", "tests", "bench"]
STARTS = re.compile(r"^\W*(select|insert|update|delete|begin|declare|create|set\s+role|with|drop|alter)\b",
                    re.IGNORECASE)
LITERAL = re.compile(r'(?:u8|u|L|U)?R"([^(\s]*)\((.*?)\)\1"|(?:u8|u|L|U)?"((?:[^"\\\n]|\\.)*)"', re.DOTALL)
ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'", "r": "\r", "0": "\0"}


def unescape(s):
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), "\\" + m.group(1)), s)


def literals(text):
    """(start, end, value) of each literal, comments skipped."""
    out = []
    pos = 0
    comment = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)
    while pos < len(text):
        m = LITERAL.search(text, pos)
        c = comment.search(text, pos)
        if c and (not m or c.start() < m.start()):
            pos = c.end()
            continue
        if not m:
            break
        value = m.group(2) if m.group(2) is not None else unescape(m.group(3))
        out.append((m.start(), m.end(), value))
        pos = m.end()
    return out


def statements(text):
    lits = literals(text)
    found = []
    # Runs of literals separated only by blanks, commas of an array, or the wrappers that
    # make them strings; a run inside { } joined by line breaks, else joined as written.
    glue = re.compile(r"^[\s]*(\)\s*)?(QStringLiteral\(|u|_s|\))?[\s]*$")
    i = 0
    while i < len(lits):
        run = [lits[i]]
        commas = False
        j = i + 1
        while j < len(lits):
            between = text[run[-1][1]:lits[j][0]]
            between_clean = re.sub(r"_s|_L1|QStringLiteral\(|QLatin1String\(|\)", "", between)
            if between_clean.strip() == "":
                run.append(lits[j])
            elif between_clean.strip() == ",":
                commas = True
                run.append(lits[j])
            else:
                break
            j += 1
        joined = ("\n" if commas else "").join(v for _, _, v in run)
        for k, (_, _, v) in enumerate(run):
            if STARTS.search(v):
                found.append(v)
        if STARTS.search(joined):
            found.append(joined)
        i = j
    return found


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    seen = set()
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h", ".c"):
                continue
            for s in statements(path.read_text(encoding="utf-8", errors="replace")):
                if s not in seen:
                    seen.add(s)
                    sys.stdout.write(s + "\0")


main()
