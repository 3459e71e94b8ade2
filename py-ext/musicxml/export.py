#!/usr/bin/env python3
# -*- coding: utf-8 -*-
"""Writes a score file of the score library as MusicXML 4.0 (score-partwise).

Usage:
    python3 export.py -l<n> -f<source> -o<target> [-r<report>]

    -l<n>      the program's language code (1 German, 3 Finnish, 5 any other
               language, 7 Dutch, 8 Czech, 11 French); it selects the language
               of the error texts: German for 1, English for every other code.
               Optional; without it the texts are English.
    -f<source> the score file without its extension ".zrdx" (a name that
               already ends with ".zrdx" is taken as it is)
    -o<target> the MusicXML file to write: ".musicxml" or ".xml" give plain
               MusicXML, ".mxl" compressed MusicXML (a zip with
               "META-INF/container.xml")
    -r<report> optional: after a successful export, a text file that lists
               what of the score MusicXML (as this script writes it) has no
               place for, one line per kind: "<kind> <count>" (see LOSS_KINDS in losses.py);
               empty when nothing was left out. Without -r the report
               goes to the file that the environment variable
               ONDIVO_MUSICXML_REPORT names, if any (the score library names
               its report file there and passes only -l, -f and -o)

The library also names, in ONDIVO_MUSICXML_PAGE_STARTS, the systems that
begin a page as it has laid the score out; each of them is written with a
new page (without the variable, the systems after a page break); and in
ONDIVO_MUSICXML_BAR_WIDTHS the width of every bar as it is laid out, written
as each measure's width (without it, or when its bars are not the measures
written, no widths).

The score library runs this script in its embedded interpreter with the same
arguments (an argument may be quoted with double quotes); there the script
does not end the interpreter with sys.exit (which would end the program) but
lets its exceptions reach the interpreter, which writes the traceback to the
library's error file. The target is written
to a temporary file beside it and takes the target's name only when complete.
Every failure raises: the traceback is the error text that the library shows,
and no target is left behind.

What is written: one part per instrument with its staves (the staves that
continue an instrument's staff-layout name, "P1", "P1-2", or that a brace
joins under the first staff's pair name), named by the staff layout's
instrument name and abbreviation (hidden when the systems show no names), its MIDI program and transposition; the
score's other brackets as part groups with their names; the voices of a part
one after the other, joined with backup; clefs, keys and time signatures per
staff where they change (a time signature at a system's start also where it
restates the metre; a staff under a percussion clef a key only where the
score holds one), a staff hidden with staff-details print-object="no" in
the systems that leave it out (also every staff of a part that a system
leaves out whole) and shown again where a system shows it, a pickup as the
implicit first measure, notes and chords with ties,
dots, tuplets, stems, beams, forced accidentals, note heads, grace and cue
notes, articulations, lyrics, rests (hidden ones with print-object="no", bars
of rest as a multiple rest), barlines, repeats and voltas; the drawn marks of
a note (slurs, wedges, octave lines, dynamics, words and rehearsal texts,
metronome marks, fermatas, trills, bowings, segno, coda, pedal marks) in the
order the import reads them back; the tempo as sound; chord symbols as
harmony (root, kind, bass); the creators, the copyright, the title and the
first page's texts as credits, the page size and the systems' layout (see
LayoutPlan in layout.py).

The work is done by the modules of the package "musicxml" beside the
program's copy of this script (listed in its __init__.py); this script reads
the command line and runs them.
"""

import os
import sys

# The modules of the export are the package "musicxml" beside the program's
# copy of this script. The library's search path holds the folder of that
# package (also when this script is a user's own copy); a run from the
# command line has the script's own folder only, and gets the folder above
# it in front, where the package lies beside the program's copy.
_PACKAGE_FOLDER = os.path.dirname(os.path.dirname(os.path.abspath(globals().get("_scriptFile") or __file__)))
if _PACKAGE_FOLDER not in sys.path:
    sys.path.insert(0, _PACKAGE_FOLDER)

from musicxml import messages  # noqa: E402
from musicxml.document import serialise, write_target  # noqa: E402
from musicxml.instruments import group_instruments  # noqa: E402
from musicxml.losses import clear_losses, losses  # noqa: E402
from musicxml.messages import ExportError, _text  # noqa: E402
from musicxml.page import count_page_losses  # noqa: E402
from musicxml.parts import read_parts  # noqa: E402
from musicxml.scorefile import read_score_xml  # noqa: E402
from musicxml.writer import Writer  # noqa: E402


def split_arguments(text):
    """Splits an argument string at blanks; double quotes group (and are dropped)."""
    args = []
    current = []
    quoted = False
    started = False
    for c in text:
        if c == '"':
            quoted = not quoted
            started = True
        elif c.isspace() and not quoted:
            if started:
                args.append("".join(current))
            current = []
            started = False
        else:
            current.append(c)
            started = True
    if started:
        args.append("".join(current))
    return args


def parse_arguments(argv):
    """The language code, the source file, the target and the report file
    (None without -r) of the argument list.

    A list of one element holding several arguments (the form in which the
    embedded interpreter may hand them over) is split first."""
    if len(argv) == 1 and (" -f" in argv[0] or '"-f' in argv[0]):
        argv = split_arguments(argv[0])
    language = 5
    source = None
    target = None
    report = None
    for arg in argv:
        if arg.startswith("-l"):
            try:
                language = int(arg[2:])
            except ValueError:
                raise ExportError(_text("badArgument", arg))
        elif arg.startswith("-f"):
            source = arg[2:]
        elif arg.startswith("-o"):
            target = arg[2:]
        elif arg.startswith("-r") and len(arg) > 2:
            report = arg[2:]
        else:
            raise ExportError(_text("badArgument", arg))
    messages.set_language(language)
    if not source or not target:
        raise ExportError(_text("usage"))
    if not source.lower().endswith(".zrdx"):
        source += ".zrdx"
    return language, source, target, report


def export(source, target):
    """Reads the score file source and writes target as MusicXML; what it
    leaves out is then in losses()."""
    clear_losses()
    root = read_score_xml(source)
    parts = [p for p in read_parts(root) if p.voices]
    if not parts:
        raise ExportError(_text("noParts", source))
    lower = target.lower()
    if not (lower.endswith(".mxl") or lower.endswith(".musicxml") or lower.endswith(".xml")):
        raise ExportError(_text("badTarget", target))
    score = Writer(root, group_instruments(root, parts)).build()
    count_page_losses(root)
    write_target(target, serialise(score))


def write_report(report):
    """Writes what the export left out to the report file, one "<kind> <count>" a line."""
    with open(report, "w", encoding="utf-8") as stream:
        for kind, count in losses():
            stream.write("%s %d\n" % (kind, count))


def main(argv):
    _, source, target, report = parse_arguments(argv)
    if not report:
        report = os.environ.get("ONDIVO_MUSICXML_REPORT")
    export(source, target)
    if report:
        write_report(report)
    return 0


def _embedded():
    """True in the score library's interpreter, which puts the global
    _scriptFile (the script's path) in front of the script."""
    return "_scriptFile" in globals()


if __name__ == "__main__":
    if _embedded():
        main(sys.argv[1:])
    else:
        sys.exit(main(sys.argv[1:]))
