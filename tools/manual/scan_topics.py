#!/usr/bin/env python3
"""Collects the help topics the program can open and checks them against the manual.

    scan_topics.py --manual DIR --languages de,en --out FILE SOURCE_DIR...

A topic is the NAME of a link "help:///NAME" in a string of a source or in a
form (.ui), or of a marked name helpTopic("NAME") (gui/frame/HelpTopic.h).
The reserved names "_help_contents_" and "_help_pdf_" are the help's own
actions and no topics. The check fails (exit status 1, one line per fault on
standard error) for a literal passed to openTarget or openHelpTarget without
the marker, and for a topic that is no anchor <a name="NAME"> in the chapter
files of every language folder of the manual. On success FILE holds the
topics, one per line, sorted; it is written beside the old one and replaces
it only when complete.
"""
import argparse
import os
import re
import sys

RESERVED = {"_help_contents_", "_help_pdf_"}
SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp", ".ui")
LINK = re.compile(r"help:///([A-Za-z0-9_-]+)")
MARKED = re.compile(r"\bhelpTopic\s*\(\s*\"([^\"\\]*)\"\s*\)")
CALL = re.compile(r"\b(openTarget|openHelpTarget)\s*\(")
ANCHOR = re.compile(r"<a\s+name=\"([^\"]+)\"")


def strip_comments(text):
    """The text of a C++ source with its comments blanked (strings and line
    numbers kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def call_argument(text, start):
    """The text between the parenthesis opened before start and its match."""
    depth, i = 1, start
    while i < len(text) and depth:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < len(text) and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        i += 1
    return text[start:i - 1]


def scan_file(path, topics, faults):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if not path.endswith(".ui"):
        text = strip_comments(text)
    for m in LINK.finditer(text):
        topics.setdefault(m.group(1), path)
    for m in MARKED.finditer(text):
        topics.setdefault(m.group(1), path)
    if path.endswith(".ui"):
        return
    for m in CALL.finditer(text):
        argument = MARKED.sub("", call_argument(text, m.end()))
        if '"' in argument:
            line = text.count("\n", 0, m.start()) + 1
            faults.append("%s:%d: a help topic passed to %s as a literal without helpTopic(\"...\")"
                          % (path, line, m.group(1)))


def scan_sources(dirs):
    topics, faults = {}, []
    for top in dirs:
        for folder, subdirs, files in os.walk(top):
            subdirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    scan_file(os.path.join(folder, name), topics, faults)
    for name in RESERVED:
        topics.pop(name, None)
    return topics, faults


def anchors_of(folder):
    names = set()
    for name in sorted(os.listdir(folder)):
        if name.endswith(".html"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                names.update(ANCHOR.findall(f.read()))
    return names


def write_replacing(path, text):
    part = path + ".part"
    with open(part, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(part, path)


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the program's help topics against the manual.")
    parser.add_argument("--manual", required=True, help="the manual's folder (with one folder per language)")
    parser.add_argument("--languages", default="de,en", help="the language folders, comma-separated")
    parser.add_argument("--out", help="the file for the list of topics")
    parser.add_argument("sources", nargs="+", help="the source folders to scan")
    args = parser.parse_args(argv)

    topics, faults = scan_sources(args.sources)
    for language in [l for l in args.languages.split(",") if l]:
        folder = os.path.join(args.manual, language)
        if not os.path.isdir(folder):
            faults.append("%s: the manual has no folder for the language '%s'" % (folder, language))
            continue
        anchors = anchors_of(folder)
        for name in sorted(topics):
            if name not in anchors:
                faults.append('%s: the help topic "%s" has no anchor <a name="%s"> in the manual %s'
                              % (topics[name], name, name, folder))
    if faults:
        for fault in faults:
            print(fault, file=sys.stderr)
        return 1
    if args.out:
        write_replacing(args.out, "".join(name + "\n" for name in sorted(topics)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
