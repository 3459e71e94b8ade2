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
               place for, one line per kind: "<kind> <count>" (see LOSS_KINDS);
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
LayoutPlan).
"""

import copy
import datetime
import os
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile
from fractions import Fraction
from math import gcd

# The shipped modules are the package "musicxml" of the folder above this
# script's. The library's search path holds that folder; a run from the
# command line has only the script's own folder, so the folder above is put
# in front. In the library's interpreter the script's path is _scriptFile.
_PACKAGE_FOLDER = os.path.dirname(os.path.dirname(os.path.abspath(globals().get("_scriptFile") or __file__)))
if _PACKAGE_FOLDER not in sys.path:
    sys.path.insert(0, _PACKAGE_FOLDER)

from musicxml.losses import LOSS_KINDS, _lose, clear_losses, losses  # noqa: E402

# ---------------------------------------------------------------------------
# Messages

_MESSAGES = {
    "usage": ("Aufruf: export.py -l<Sprache> -f<Quelldatei ohne .zrdx> -o<Zieldatei>",
              "usage: export.py -l<language> -f<source without .zrdx> -o<target>"),
    "badArgument": ("Unbekanntes Argument: %s", "unknown argument: %s"),
    "noSource": ("Die Partiturdatei fehlt: %s", "the score file is missing: %s"),
    "notZip": ("Die Partiturdatei ist kein gültiges Archiv: %s", "the score file is not a valid archive: %s"),
    "noScoreXml": ("Die Partiturdatei enthält keine score.xml: %s", "the score file holds no score.xml: %s"),
    "badXml": ("Die score.xml der Partiturdatei ist fehlerhaft (%s): %s",
               "the score.xml of the score file is malformed (%s): %s"),
    "notScore": ("Die Partiturdatei enthält keine Partitur: %s", "the score file holds no score: %s"),
    "badTarget": ("Unbekannte Endung der Zieldatei (erwartet .musicxml, .xml oder .mxl): %s",
                  "unknown extension of the target (expected .musicxml, .xml or .mxl): %s"),
    "noParts": ("Die Partitur enthält keine Notenzeilen: %s", "the score holds no staves: %s"),
}

_language = 5


def _text(key, *values):
    german, english = _MESSAGES[key]
    text = german if _language == 1 else english
    return text % values if values else text


class ExportError(Exception):
    """A failure of the export with a text for the user."""


# ---------------------------------------------------------------------------
# Arguments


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
    global _language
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
    _language = language
    if not source or not target:
        raise ExportError(_text("usage"))
    if not source.lower().endswith(".zrdx"):
        source += ".zrdx"
    return language, source, target, report


# ---------------------------------------------------------------------------
# Reading the score file


def _local(tag):
    return tag.rsplit("}", 1)[-1] if "}" in tag else tag


def _strip_namespaces(root):
    for e in root.iter():
        e.tag = _local(e.tag)
    return root


def read_score_xml(source):
    if not os.path.isfile(source):
        raise ExportError(_text("noSource", source))
    try:
        archive = zipfile.ZipFile(source)
    except zipfile.BadZipFile:
        raise ExportError(_text("notZip", source))
    with archive:
        names = [n for n in archive.namelist() if n.lower() == "score.xml"]
        if not names:
            raise ExportError(_text("noScoreXml", source))
        data = archive.read(names[0])
    try:
        root = ET.fromstring(data)
    except ET.ParseError as error:
        raise ExportError(_text("badXml", error, source))
    root = _strip_namespaces(root)
    if root.tag != "score" or root.find("systems") is None:
        raise ExportError(_text("notScore", source))
    return root


def _attr_bool(e, name):
    return e is not None and e.get(name) == "true"


def _attr_float(e, name, default):
    if e is None or e.get(name) is None:
        return default
    try:
        return float(e.get(name).replace(",", "."))
    except ValueError:
        return default


def _attr_int(e, name, default):
    if e is None or e.get(name) is None:
        return default
    try:
        return int(e.get(name))
    except ValueError:
        return default


def _first_tempo(text):
    """The first entry above 0 of a tempo list ("96" or "96 0 120"), or None."""
    if not text:
        return None
    for part in text.split():
        try:
            value = float(part.replace(",", "."))
        except ValueError:
            continue
        if value > 0.001:
            return value
    return None


# ---------------------------------------------------------------------------
# Musical values

_STEPS = "CDEFGAB"
_MAJOR = (0, 2, 4, 5, 7, 9, 11)
_TYPES = {-1: "breve", 0: "whole", 1: "half", 2: "quarter", 3: "eighth", 4: "16th", 5: "32nd", 6: "64th",
          7: "128th", 8: "256th"}
# Tuplet factors by count, ordinary and tripartite (the written values the
# tuplet's notes stand for).
_TUPLET_FACTOR = ((0, 0, 1, 2, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8),
                  (0, 0, 3, 3, 3, 3, 6, 6, 6, 6, 6, 6, 12, 12, 12, 12))


def step_of_base(base):
    """The duration step of a "base" value: -1 breve, 0 whole, 1 half, 2 quarter ..."""
    if not base:
        return 2
    if base.startswith("2"):
        return -1
    if not base.startswith("1/"):
        return 2
    try:
        n = int(base[2:])
    except ValueError:
        return 2
    step = 0
    while n > 1:
        n >>= 1
        step += 1
    return min(step, 8)


def tuplet_ratio(tuplet):
    """(actual, normal) of a "tuplet" element, or None for none."""
    if tuplet is None:
        return None
    count = _attr_int(tuplet, "count", 0)
    if count < 2 or count > 15:
        return None
    tripartite = _attr_bool(tuplet, "tripartite")
    factor = _TUPLET_FACTOR[1 if tripartite else 0][count]
    if _attr_bool(tuplet, "prolong"):
        factor *= 2
    actual = 4 if tripartite and count == 2 else count
    if factor == 0 or factor == actual:
        return None
    if actual == 4 and count == 2 and factor % 2 == 0:
        # A duplet of dotted values: two notes in the time of three.
        return 2, factor // 2
    return actual, factor


def _one_note_tuplet(ev, value):
    """True for a tuplet note whose drawn bracket spans it alone and whose
    written value holds all the tuplet's actual notes (a dotted half as six
    eighths in the time of four); a dotted quarter of a triplet of dotted
    quarters has a bracket over all three."""
    bracket = [m for m in getattr(ev, "marks", []) if m.kind == "tuplet"]
    return bool(bracket) and bracket[0].span == 0 and _is_plain_value(value / ev.ratio[0])


def _is_plain_value(value):
    """True for an undotted note value (a whole, a half, ... as a Fraction of wholes)."""
    return value > 0 and value.numerator == 1 and value.denominator & (value.denominator - 1) == 0


def written_duration(step, dots):
    value = Fraction(2) if step < 0 else Fraction(1, 1 << step)
    total = value
    for i in range(1, dots + 1):
        total += value / (1 << i)
    return total


# Clef names of the score file: "treble", "bass", "alto", "tenor", or a form
# letter (G, C, F, P percussion, N none, U unchanged), the line counted from
# the bottom and "+" or "-" for an octave up or down.
def clef_of(text):
    if text == "treble":
        return ("G", 2, 0)
    if text == "bass":
        return ("F", 4, 0)
    if text == "alto":
        return ("C", 3, 0)
    if text == "tenor":
        return ("C", 4, 0)
    if not text or text[0] == "U":
        return None
    sign = {"G": "G", "C": "C", "F": "F", "P": "percussion", "N": "none"}.get(text[0], "G")
    line = 3
    if len(text) >= 2 and text[1] in "12345":
        line = int(text[1])
    octave = 0
    if len(text) >= 3:
        octave = 1 if text[2] == "+" else -1 if text[2] == "-" else 0
    return (sign, line, octave)


def meter_of(text):
    """(beats, beat type, symbol) of a "time" value; None for the open meter."""
    if not text or text == "infinite":
        return None
    if text == "C":
        return (4, 4, "common")
    if text == "allaBreve":
        return (2, 2, "cut")
    if text == "longAllaBreve":
        return (4, 2, "cut")
    parts = text.split("/")
    try:
        beats, beat_type = int(parts[0]), int(parts[1])
    except (ValueError, IndexError):
        return (4, 4, None)
    if beats <= 0 or beat_type <= 0:
        return (4, 4, None)
    return (beats, beat_type, None)


def meter_length(meter):
    return None if meter is None else Fraction(meter[0], meter[1])


def pitch_of_head(head):
    """(step letter, alteration, octave) of a "head". The score file counts
    octaves one higher than MusicXML: its "C5" is middle C (MusicXML C4). The
    alteration is absolute."""
    text = head.get("pitch") or "C5"
    letter = text[0] if text[0] in _STEPS else "C"
    try:
        digit = int(text[1:2])
    except ValueError:
        digit = 5
    alter = _attr_int(head.find("alter"), "step", 0)
    return letter, alter, digit - 1


# ---------------------------------------------------------------------------
# Chord symbols

# Roots as positions on the line of fifths (C 0, G 1, F -1, ...).
def _root_of_fifths(position):
    letter = "FCGDAEB"[(position + 1) % 7]
    alter = (position + 1) // 7
    return letter, alter


_KINDS_BY_SUFFIX = {
    "": "major", "maj": "major", "M": "major",
    "m": "minor", "mi": "minor", "min": "minor", "-": "minor",
    "7": "dominant", "dom7": "dominant",
    "maj7": "major-seventh", "Maj7": "major-seventh", "j7": "major-seventh", "M7": "major-seventh",
    "\u0394": "major-seventh", "\u03947": "major-seventh",
    "m7": "minor-seventh", "mi7": "minor-seventh", "min7": "minor-seventh", "-7": "minor-seventh",
    "dim": "diminished", "\u00b0": "diminished", "o": "diminished",
    "dim7": "diminished-seventh", "\u00b07": "diminished-seventh", "o7": "diminished-seventh",
    "aug": "augmented", "+": "augmented",
    "m7b5": "half-diminished", "\u00f8": "half-diminished", "\u00f87": "half-diminished",
    "mmaj7": "major-minor", "mMaj7": "major-minor",
    "6": "major-sixth", "m6": "minor-sixth",
    "9": "dominant-ninth", "maj9": "major-ninth", "m9": "minor-ninth",
    "11": "dominant-11th", "m11": "minor-11th", "13": "dominant-13th", "maj13": "major-13th",
    "sus2": "suspended-second", "sus4": "suspended-fourth", "sus": "suspended-fourth",
    "5": "power", "no3": "power",
    "+7": "augmented-seventh", "7+": "augmented-seventh", "aug7": "augmented-seventh",
    "Maj9": "major-ninth", "M9": "major-ninth", "maj11": "major-11th", "Maj11": "major-11th",
    "Maj13": "major-13th", "M13": "major-13th", "m13": "minor-13th", "mi13": "minor-13th", "min13": "minor-13th",
    "N6": "Neapolitan", "It+6": "Italian", "Fr+6": "French", "Ger+6": "German", "Tristan": "Tristan",
}


def _kind_of_suffix(suffix):
    key = suffix.replace(" ", "")
    return _KINDS_BY_SUFFIX.get(key, "other")


def _root_of_name(name):
    """(step, alter) of a root or bass name ("C", "Bb", "F#", German "H"), or None."""
    name = name.strip()
    if not name:
        return None
    letter = name[0].upper()
    if letter == "H":
        letter = "B"
    if letter not in _STEPS:
        return None
    alter = 0
    for c in name[1:]:
        if c == "#":
            alter += 1
        elif c == "b":
            alter -= 1
        else:
            break
    return letter, alter


class Harmony:
    def __init__(self, root, kind, text, bass=None):
        self.root = root      # (step, alter)
        self.kind = kind      # MusicXML kind value
        self.text = text      # the suffix as shown
        self.bass = bass      # (step, alter) or None


def _glyph_text(text, music_font):
    """The text of a chord-symbol run with its music-font accidentals as "#" and "b"."""
    out = []
    for c in text:
        code = ord(c)
        low = code & 0xFF
        if code in (0xE262, 0x266F) or (music_font and low == 0x53):
            out.append("#")
        elif code in (0xE260, 0x266D) or (music_font and low == 0x51):
            out.append("b")
        elif code in (0xE261, 0x266E):
            continue
        else:
            out.append(c)
    return "".join(out)


def _text_runs(element):
    """The text objects of a drawing object (a group or a single text), in order:
    (text, is music font, font height)."""
    runs = []
    for e in element.iter("text"):
        font = e.find("font")
        face = (font.get("face") if font is not None else "") or ""
        music = face.lower().startswith("zovadav") or face.lower().startswith("bravura")
        height = _attr_float(font, "height", 0.0)
        content = "".join(child.text or "" for child in e if child.tag != "font")
        if not content and e.text:
            content = e.text.strip()
        runs.append((_glyph_text(content, music), music, height))
    return runs


def harmony_of_runs(runs):
    """A chord symbol from its text runs: the root letter with its accidentals
    (set at least as large as the letter), the suffix, then "/" and the bass."""
    if not runs:
        return None
    first_text = runs[0][0]
    if not first_text or first_text[0].upper() not in _STEPS + "H":
        return None
    root_height = runs[0][2]
    root = first_text[0]
    rest_of_first = first_text[1:]
    suffix = []
    bass = []
    in_bass = False
    root_open = True
    # The signs right after the letter are the root's ("Bb6" is B-flat six); an
    # altered tone follows the chord's number ("C7b9").
    while root_open and rest_of_first[:1] in ("#", "b"):
        root += rest_of_first[0]
        rest_of_first = rest_of_first[1:]
    if rest_of_first:
        root_open = False
        suffix.append(rest_of_first)
    for text, music, height in runs[1:]:
        if in_bass:
            bass.append(text)
            continue
        if text == "/":
            in_bass = True
            continue
        if text.startswith("/") and not music:
            in_bass = True
            bass.append(text[1:])
            continue
        if root_open and music and text in ("#", "b", "##", "bb") and height >= root_height:
            root += text
            continue
        root_open = False
        suffix.append(text)
    root_value = _root_of_name(root)
    if root_value is None:
        return None
    suffix_text = "".join(suffix)
    bass_value = _root_of_name("".join(bass)) if bass else None
    if not bass and "/" in suffix_text:
        # A symbol written as one text ("Dm/F"): the bass is the note name
        # after the last "/" ("6/9" has none).
        head, _, tail = suffix_text.rpartition("/")
        if tail[:1].upper() in _STEPS + "H" and tail[1:] in ("", "#", "b", "##", "bb"):
            suffix_text = head
            bass_value = _root_of_name(tail)
    return Harmony(root_value, _kind_of_suffix(suffix_text), suffix_text, bass_value)


def _hint_is_chord_symbol(frame):
    basic = frame.find("basic")
    hint = basic.get("placementHint") if basic is not None else None
    return hint in ("chordSymbol", "11")


def harmonies_of_draw_objects(element):
    """The chord symbols among the drawing objects of a chord or rest element."""
    result = []
    objects = element.find("drawObjects")
    if objects is None:
        return result
    for frame in objects.findall("drawObj"):
        if not _hint_is_chord_symbol(frame):
            continue
        transposable = frame.find("transposable")
        if transposable is not None:
            shown = transposable.get("base")
            chosen = None
            for variant in transposable.findall("drawObj"):
                if variant.get("base") == shown:
                    chosen = variant
            if chosen is None:
                _lose("chordSymbol")
                continue
            harmony = harmony_of_runs(_text_runs(chosen))
            if harmony is not None and _root_of_name(shown) is not None:
                harmony.root = _root_of_name(shown)
        else:
            harmony = harmony_of_runs(_text_runs(frame))
        if harmony is not None:
            result.append(harmony)
        elif any(text for text, *_ in _text_runs(frame)):
            _lose("chordSymbol")
    return result


# Music-font letters of the drawn marks and what they are in MusicXML.
_DYNAMICS_OF_GLYPH = {"r": "ppp", "q": "pp", "p": "p", "i": "mp", "j": "mf", "f": "f", "g": "ff", "h": "fff",
                      "s": "sf", "z": "sfz", "{": "fz", "|": "fp"}
# The music font's single dynamics letters, of which the other dynamics are composed.
_DYNAMICS_LETTER_OF_GLYPH = {"p": "p", "f": "f", "\u00d4": "m", "\u00d5": "r", "\u00d6": "s", "\u00d7": "z"}
# The dynamics MusicXML names by an element of their own; any other is "other-dynamics".
_DYNAMICS_NAMES = frozenset(["pppppp", "ppppp", "pppp", "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff", "ffff",
                             "fffff", "ffffff", "sf", "sfp", "sfpp", "fp", "rf", "rfz", "sfz", "sffz", "fz", "n",
                             "pf", "sfzp"])


def dynamics_of_glyphs(content):
    """The letters of a dynamic drawn in the music font: a whole mark or a
    row of the font's dynamics letters; None for any other text."""
    if content in _DYNAMICS_OF_GLYPH:
        return _DYNAMICS_OF_GLYPH[content]
    if content and all(c in _DYNAMICS_LETTER_OF_GLYPH for c in content):
        return "".join(_DYNAMICS_LETTER_OF_GLYPH[c] for c in content)
    return None
_BEAT_UNIT_OF_GLYPH = {"\u00a2": "quarter", "\u00a4": "eighth", "\u00ae": "half", "\u00a6": "16th",
                       "\u00a8": "32nd", "\u00e2": "whole"}


class Mark:
    """A drawn object of a note: kind "slur", "wedge", "volta", "bracket"
    (a volta without numbers), "octave", "dynamics", "words", "metronome", "trill", "fermata", "bow", "segno",
    "coda" or "pedal", with what the kind needs; span is the number of
    following objects of the voice it reaches over (0 for none)."""

    def __init__(self, kind, **values):
        self.kind = kind
        self.span = 0
        self.above = True
        self.__dict__.update(values)


def _mark_of_text(text_element, hint=None):
    font = text_element.find("font")
    face = (font.get("face") if font is not None else "") or ""
    content = text_element.findtext("content") or ""
    # Where the text stands: staff spaces right of its note and below the
    # staff's middle line (negative above).
    place = {"x": _attr_float(text_element, "x", 0.0), "y": _attr_float(text_element, "y", None)}
    above = (place["y"] if place["y"] is not None else -1.0) < 0
    if face.lower().startswith("zovadav") or face.lower().startswith("bravura"):
        value = dynamics_of_glyphs(content)
        if value is not None:
            return Mark("dynamics", value=value, above=above, size=_attr_float(font, "height", 18.0), **place)
        if len(content) > 4 and content[1:4] == '"="' and content[0] in _BEAT_UNIT_OF_GLYPH:
            return Mark("metronome", unit=_BEAT_UNIT_OF_GLYPH[content[0]], per_minute=content[4:], above=above,
                        **place)
        simple = {"t": "trill", "u": "fermata", "k": "fermata-inverted", "Z": "up-bow", "Y": "down-bow",
                  "y": "segno", "n": "coda", "a": "pedal-start", "b": "pedal-stop", "W": "measure-repeat"}
        if content in simple:
            return Mark(simple[content], above=above, **place)
        return None
    if not content:
        return None
    if hint == "dynamics":
        # A dynamic kept as its text (one the music font has no letters for).
        return Mark("dynamics", value=content.strip(), above=above, size=_attr_float(font, "height", 10.0), **place)
    return Mark("words", text=content, above=above, face=face, size=_attr_float(font, "height", 10.0),
                bold=_attr_int(font, "weight", 400) >= 600, italic=_attr_bool(font, "italic"),
                align=text_element.get("align"), **place)


def marks_of_draw_objects(element):
    """The drawn marks of a chord or rest element other than its chord symbols."""
    result = []
    objects = element.find("drawObjects")
    if objects is None:
        return result
    for frame in objects.findall("drawObj"):
        if _hint_is_chord_symbol(frame) or _is_continued_copy(frame):
            continue
        basic = frame.find("basic")
        span = _attr_int(basic, "noteRange", 0)
        mark = None
        for child in frame:
            if child.tag == "slur":
                below = _attr_float(child, "y1", -1.0) > 0
                mark = Mark("slur", above=not below)
            elif child.tag == "wedge":
                mark = Mark("wedge", decrescendo=_attr_bool(child, "decrescendo"),
                            above=_attr_float(child, "y1", 1.0) < 0)
            elif child.tag == "volta" and child.get("firstNumber") is None:
                mark = _line_bracket_of_volta(child)
            elif child.tag == "volta":
                mark = Mark("volta", first=_attr_int(child, "firstNumber", 1),
                            last=_attr_int(child, "lastNumber", _attr_int(child, "firstNumber", 1)),
                            all=_attr_bool(child, "allNumbers"),
                            open=child.get("rightBent") == "false")
            elif child.tag == "bracket" and child.get("number") is not None:
                mark = Mark("tuplet", number=_attr_int(child, "number", 3))
            elif child.tag == "octaveClef":
                # 1 an octave higher than written (8va), -1 lower (8vb), 2 and -2 two octaves.
                octave = _attr_int(child, "octave", 1)
                mark = Mark("octave", shift=octave, above=octave > 0)
            elif child.tag == "text":
                mark = _mark_of_text(child, basic.get("placementHint") if basic is not None else None)
            if mark is not None:
                break
        if mark is not None:
            mark.span = span
            result.append(mark)
        elif _holds_drawing(frame):
            _lose("drawing")
    return result


def _is_continued_copy(frame):
    """True for the copy of a spanning mark that the library puts on the first
    note of a system when it breaks a system inside the mark: the mark itself
    keeps its whole range, so the copy is no mark of its own."""
    return _attr_bool(frame.find("basic"), "continued")


def _line_bracket_of_volta(volta):
    """A volta without numbers, a bracket line over the notes (MusicXML
    "bracket"): its ends bent up or down or left open, dashed when dotted."""
    bend = "up" if _attr_bool(volta, "upBent") else "down"
    return Mark("bracket", above=_attr_float(volta, "y", -1.0) < 0, dashed=_attr_bool(volta, "dotted"),
                start_end="none" if volta.get("leftBent") == "false" else bend,
                stop_end="none" if volta.get("rightBent") == "false" else bend)


def _holds_drawing(frame):
    """True when a drawing object frame holds something to see (an empty text
    is nothing)."""
    for child in frame:
        if child.tag == "basic":
            continue
        if child.tag == "text" and not (child.findtext("content") or "").strip():
            continue
        return True
    return False


# Chord kinds by their tones above the root: (degree, alteration) pairs.
_KINDS_BY_TONES = {
    ((1, 0), (3, 0), (5, 0)): "major",
    ((1, 0), (3, -1), (5, 0)): "minor",
    ((1, 0), (3, 0), (5, 1)): "augmented",
    ((1, 0), (3, -1), (5, -1)): "diminished",
    ((1, 0), (3, 0), (5, 0), (7, -1)): "dominant",
    ((1, 0), (3, 0), (5, 0), (7, 0)): "major-seventh",
    ((1, 0), (3, -1), (5, 0), (7, -1)): "minor-seventh",
    ((1, 0), (3, -1), (5, -1), (7, -2)): "diminished-seventh",
    ((1, 0), (3, -1), (5, -1), (7, -1)): "half-diminished",
    ((1, 0), (3, -1), (5, 0), (7, 0)): "major-minor",
    ((1, 0), (3, 0), (5, 0), (6, 0)): "major-sixth",
    ((1, 0), (3, -1), (5, 0), (6, 0)): "minor-sixth",
    ((1, 0), (2, 0), (5, 0)): "suspended-second",
    ((1, 0), (4, 0), (5, 0)): "suspended-fourth",
    ((1, 0), (5, 0)): "power",
}


def harmony_of_record(element):
    """The chord of a "harmony" note object (its "tones": root on the line of
    fifths, the tones and the bass as degrees above the root)."""
    tones = element.find("tones")
    if tones is None:
        return None
    root = _root_of_fifths(_attr_int(tones, "base", 0))
    degrees = sorted({(_attr_int(t, "degree", 1), _attr_int(t, "alteration", 0)) for t in tones.findall("tone")})
    if degrees and degrees[0][0] != 1:
        degrees = sorted(set(degrees) | {(1, 0)})
    kind = _KINDS_BY_TONES.get(tuple(degrees), "other" if degrees else "major")
    bass = None
    b = tones.find("bass")
    if b is not None:
        degree = _attr_int(b, "degree", 1)
        alteration = _attr_int(b, "alteration", 0)
        if degree > 1 or alteration != 0:
            root_index = _STEPS.index(root[0])
            letter_index = (root_index + degree - 1) % 7
            root_pc = _MAJOR[root_index] + root[1]
            bass_pc = root_pc + _MAJOR[(degree - 1) % 7] + alteration
            alter = (bass_pc - _MAJOR[letter_index]) % 12
            if alter > 6:
                alter -= 12
            bass = (_STEPS[letter_index], alter)
    text = element.get("text") or ""
    return Harmony(root, kind, "" if kind != "other" else text, bass)


# ---------------------------------------------------------------------------
# The score as voices of events


class Event:
    """One object of a voice: kind "clef", "key", "time", "barline", "note",
    "harmony" (a harmony note object, which takes time) or "tempo"."""

    def __init__(self, kind, **values):
        self.kind = kind
        self.duration = Fraction(0)
        self.__dict__.update(values)


def _durational(element, kind):
    duration = element.find("duration")
    base = duration.get("base") if duration is not None else "1/4"
    dots = _attr_int(duration, "dots", 0)
    ratio = tuplet_ratio(duration.find("tuplet") if duration is not None else None)
    bars = 0
    if base and "/" not in base:
        try:
            bars = max(1, int(base))
        except ValueError:
            bars = 1
    step = step_of_base(base) if not bars else 0
    no_duration = _attr_bool(duration, "noDuration")
    value = written_duration(step, dots)
    if ratio:
        value = value * ratio[1] / ratio[0]
    display = element.find("display")
    event = Event(kind, step=step, dots=dots, ratio=ratio, bars=bars, grace=no_duration,
                  hidden=_attr_bool(display, "invisible") or _attr_bool(display, "filler"),
                  tempo=_first_tempo(element.get("tempo")), heads=[], harmonies=[])
    event.duration = Fraction(0) if no_duration else value
    # A grace note after the note it belongs to, before the bar line.
    event.post_grace = no_duration and _attr_bool(display, "postGrace")
    return event


def lyrics_of_chord(element, hyphens):
    """The verses of a chord as (number, syllabic, text, extend), numbers from 1.
    The syllabic follows from the hyphens: a syllable after a hyphen continues
    a word (middle or end), one with a hyphen goes on (begin or middle).
    hyphens keeps the last hyphen of each verse of the voice."""
    out = []
    lyric = element.find("lyric")
    if lyric is None:
        return out
    for verse in lyric.findall("verse"):
        number = _attr_int(verse, "i", 0)
        hyphen = _attr_bool(verse, "hyphen")
        after = hyphens.get(number, False)
        if hyphen:
            syllabic = "middle" if after else "begin"
        else:
            syllabic = "end" if after else "single"
        hyphens[number] = hyphen
        text = verse.text or ""
        if text or _attr_bool(verse, "extender"):
            out.append((number + 1, syllabic, text, _attr_bool(verse, "extender")))
    return out


def voice_events(note_objects):
    events = []
    hyphens = {}
    for e in note_objects:
        tag = e.tag
        if tag == "clefSign":
            clef = clef_of(e.get("clef") or "treble")
            if clef is not None:
                events.append(Event("clef", clef=clef))
        elif tag == "keySign":
            events.append(Event("key", fifths=_attr_int(e, "fifths", 0), minor=e.get("mode") == "minor"))
        elif tag == "timeSign":
            # An invisible meter keeps a bar that is longer than its meter
            # (as the file it came from has it) from being split: it counts
            # the bars but is not written.
            events.append(Event("time", meter=meter_of(e.get("time") or "4/4"), text=e.get("time") or "4/4",
                                hidden=_attr_bool(e, "invisible")))
        elif tag == "barline":
            events.append(Event("barline", type=e.get("type") or "single"))
        elif tag == "chord":
            event = _durational(e, "note")
            event.forced = []
            heads = e.find("heads")
            if heads is not None:
                for head in heads.findall("head"):
                    tie = head.find("tie")
                    event.heads.append((pitch_of_head(head), _attr_bool(tie, "end"), _attr_bool(tie, "begin")))
                    alter = head.find("alter")
                    event.forced.append(alter is not None and alter.get("display") == "force")
            event.harmonies = harmonies_of_draw_objects(e)
            event.marks = marks_of_draw_objects(e)
            stem = e.find("stem")
            event.stem = stem.get("dir") if stem is not None else None
            event.tremolo = _attr_int(stem, "tremoloBars", 0)
            beam = e.find("beam")
            event.split = beam is not None and beam.get("group") == "split"
            event.small = _attr_bool(e.find("display"), "small")
            # A chord of the voice drawn on the staff above or below its own.
            event.notation_staff = (e.find("display").get("notationStaff")
                                    if e.find("display") is not None else None)
            event.shapes = [head.get("shape") for head in heads.findall("head")] if heads is not None else []
            articulation = e.find("articulation")
            event.articulations = (articulation.get("type") or "").split() if articulation is not None else []
            event.lyrics = lyrics_of_chord(e, hyphens)
            events.append(event)
        elif tag == "rest":
            event = _durational(e, "note")
            event.harmonies = harmonies_of_draw_objects(e)
            event.marks = marks_of_draw_objects(e)
            if event.bars:
                event.duration = Fraction(0)  # one bar each, set when the bars are known
            events.append(event)
        elif tag == "harmony":
            event = _durational(e, "harmony")
            harmony = harmony_of_record(e)
            event.harmonies = [harmony] if harmony else []
            events.append(event)
    # A clef after the system's last note changes the clef at the end of the
    # system, where the score draws it: it ends the bar that note ends.
    for ev in reversed(events):
        if ev.kind in ("note", "harmony"):
            break
        if ev.kind == "clef":
            ev.system_end = True
    return events


def _notation_staff(ev, staff, count):
    """The staff (of count) a note of the voice of staff is drawn on: the
    staff below or above where the chord says so."""
    shift = {"down": 1, "up": -1}.get(getattr(ev, "notation_staff", None), 0)
    return min(max(1, staff + shift), max(count, staff))


class Measure:
    def __init__(self):
        self.events = []
        self.length = Fraction(0)
        self.left = None    # barline type at the start
        self.right = None   # barline type at the end


def split_measures(events, meter):
    """Splits a voice's events into measures by the meter in effect and the
    explicit barlines; a meter or an explicit barline starts a new bar count."""
    measures = []
    current = Measure()
    bar = meter_length(meter)

    def close():
        nonlocal current
        measures.append(current)
        current = Measure()

    def has_music(m):
        return any(ev.kind in ("note", "harmony") for ev in m.events)

    for ev in events:
        if ev.kind == "barline":
            if (current.events and measures and ev.type != "repBegin" and measures[-1].right is None
                    and all(e.kind == "clef" for e in current.events)):
                # A clef after a bar's last note, before the bar line that
                # closes that bar, is drawn before the bar line: it ends that
                # bar, not begins the next one after the bar line (a clef
                # after a bar line that closed the bar stays after it).
                measures[-1].events.extend(current.events)
                current.events = []
            if current.length == 0 and not has_music(current):
                if ev.type == "repBegin" or not measures:
                    current.left = ev.type
                else:
                    if ev.type == "repEndBegin":
                        measures[-1].right = "repEnd"
                        current.left = "repBegin"
                    elif ev.type != "single" or measures[-1].right is None:
                        # A plain bar line at a system's start does not
                        # undo the one that closed the bar before it.
                        measures[-1].right = ev.type
            else:
                if ev.type == "repEndBegin":
                    current.right = "repEnd"
                    close()
                    current.left = "repBegin"
                elif ev.type == "repBegin":
                    # A repeat's start opens the next bar (a bar shorter
                    # than its metre, such as a pickup, ends at it).
                    close()
                    current.left = "repBegin"
                else:
                    current.right = ev.type
                    close()
            continue
        if ev.kind == "time":
            if current.length > 0:
                close()
            meter = ev.meter
            bar = meter_length(meter)
            current.events.append(ev)
            continue
        if ev.kind == "note" and ev.bars:
            # A rest of several bars: one whole-bar rest per bar.
            if current.length > 0:
                close()
            for k in range(ev.bars):
                single = Event("note", step=0, dots=0, ratio=None, bars=1, grace=False, hidden=ev.hidden,
                               tempo=ev.tempo, heads=[], harmonies=ev.harmonies, measure_rest=True)
                single.duration = bar if bar else Fraction(1)
                single.time = ev.time + k * single.duration
                if k == 0 and ev.bars > 1:
                    single.multi = ev.bars
                # The rest's marks start at its first bar and end at its last.
                single.marks = getattr(ev, "marks", []) if k == 0 else []
                single.ends = getattr(ev, "ends", []) if k == ev.bars - 1 else []
                current.events.append(single)
                current.length += single.duration
                close()
                ev.tempo = None
                ev.harmonies = []
            continue
        if (getattr(ev, "post_grace", False) or getattr(ev, "system_end", False)) and not current.events and measures:
            # It ends the bar its note ends.
            measures[-1].events.append(ev)
            continue
        current.events.append(ev)
        current.length += ev.duration
        if bar is not None and current.length >= bar and ev.duration > 0:
            close()
    # Signatures after the last bar line change nothing that sounds; a voice
    # of signatures alone keeps them in one measure.
    if current.left or current.length > 0 or has_music(current) or (current.events and not measures):
        measures.append(current)
    return measures


class Part:
    def __init__(self, key, name):
        self.key = key
        self.name = name
        self.voices = []    # per voice of the staff: the list of events across systems
        self.lengths = []   # per voice: its length so far (whole notes)
        self.meters = []    # per voice: the meter in effect at the end of its events so far
        self.hidden = False  # a staff no system shows (it rests, hidden, throughout)
        self.systems = set()  # the indices of the systems that show the staff


def read_parts(root):
    """The parts (one per staff) with their voices' events across all systems.
    Staves are matched across systems by their staff layout's name (and its
    occurrence within the system). A staff (or a voice) that is missing from
    some systems gets whole-bar rests for them, so that every part keeps the
    piece's time: a staff that starts in a later system starts there, not at
    the beginning."""
    names = {}
    layout = root.find("layout")
    staves = layout.find("staves") if layout is not None else None
    if staves is not None:
        for staff_layout in staves.findall("staffLayout"):
            description = staff_layout.get("description") or ""
            instrument = staff_layout.find("instrument")
            name = (instrument.get("name") if instrument is not None else "") or ""
            names[description] = name or description
    parts = []
    by_key = {}
    tempo_marks = []   # (system index, tempo) at a system start
    system_start = Fraction(0)
    systems = root.find("systems")
    system_list = systems.findall("system")
    for index, system in enumerate(system_list):
        tempo_marks.append((index, _first_tempo(system.get("tempo")) or 120.0))
        staves_element = system.find("staves")
        if staves_element is None:
            continue
        system_end = system_start
        seen = {}
        keys = []
        for staff in staves_element.findall("staff"):
            layout_name = staff.get("layout") or ""
            occurrence = seen.get(layout_name, 0)
            seen[layout_name] = occurrence + 1
            keys.append((layout_name, occurrence))
        for position, staff in enumerate(staves_element.findall("staff")):
            key = keys[position]
            layout_name = key[0]
            part = by_key.get(key)
            if part is None:
                part = Part(key, names.get(layout_name, layout_name))
                by_key[key] = part
                # A staff that enters in a later system takes its place
                # there: above the first staff below it that came before.
                below = [by_key[k] for k in keys[position + 1:] if k in by_key and by_key[k] is not part]
                at = min((parts.index(p) for p in below), default=len(parts))
                parts.insert(at, part)
            part.systems.add(index)
            voices = staff.find("voices")
            voice_elements = voices.findall("voice") if voices is not None else []
            for v, voice in enumerate(voice_elements):
                while len(part.voices) <= v:
                    part.voices.append([])
                    part.lengths.append(Fraction(0))
                    # A staff that enters in a later system writes no metre
                    # there: its bar rests last the staff's bars.
                    part.meters.append(meter_of(staff.get("defaultTime") or ""))
                objects = voice.find("noteObjects")
                events = voice_events(list(objects) if objects is not None else [])
                if v == 0 and index + 1 < len(system_list):
                    _count_courtesy_signatures(events)
                _mark_system_meter(events)
                _open_with_staff_meter(events, staff.get("defaultTime"), not part.voices[v])
                _open_with_system_key(events)
                # The system's first staff carries its start and tempo.
                if v == 0 and position == 0:
                    events.insert(0, Event("tempo", value=tempo_marks[-1][1], system=index))
                _pad_voice(part, v, system_start)
                part.voices[v].extend(events)
                part.lengths[v], part.meters[v] = _voice_length(events, part.lengths[v], part.meters[v])
                system_end = max(system_end, part.lengths[v])
        system_start = system_end
    _add_hidden_staves(parts, by_key, names)
    for part in parts:
        for v in range(len(part.voices)):
            _pad_voice(part, v, system_start)
        _open_with_own_signatures(part)
    _fill_gaps(parts)
    for part in parts:
        for events in part.voices:
            assign_times(events)
    return parts


def _add_hidden_staves(parts, by_key, names):
    """A staff of an instrument that no system shows, between staves that
    some system shows ("P1-2" of "P1" and "P1-3"), is a part of its own that
    rests hidden throughout: the instrument's staves keep their numbers."""
    shown = {key[0] for key in by_key if key[1] == 0}
    for description in names:
        head, _, number = description.rpartition("-")
        if (description, 0) in by_key or not head or not number.isdigit():
            continue
        later = [p for p in parts if p.key[1] == 0 and _staff_number(p.key[0], head) > int(number)]
        if head not in shown or not later:
            continue
        part = Part((description, 0), names[description])
        part.hidden = True
        # In the key of the staff below it (the instrument's staves share it).
        keys = [ev for ev in later[0].voices[0] if ev.kind == "key"][:1] if later[0].voices else []
        part.voices.append([copy.copy(ev) for ev in keys])
        part.lengths.append(Fraction(0))
        part.meters.append(None)
        by_key[part.key] = part
        parts.insert(min(parts.index(p) for p in later), part)


def _open_with_own_signatures(part):
    """A staff that enters in a later system rests until then in its own
    clef and key: the clef and key it enters with stand at its start too."""
    for events in part.voices[:1]:
        if not events or events[0].kind != "gap":
            continue
        leading = []
        for ev in events[1:]:
            if ev.kind in ("note", "harmony"):
                break
            if ev.kind in ("clef", "key") and all(e.kind != ev.kind for e in leading):
                leading.append(copy.copy(ev))
        events[0:0] = leading


def _open_with_staff_meter(events, meter_text, first):
    """A voice's first events whose only time signatures before their first
    note are invisible ones (a first bar longer than its metre) begin with
    the staff's meter."""
    if not first or not meter_text:
        return
    leading = []
    for ev in events:
        if ev.kind in ("note", "harmony"):
            break
        if ev.kind == "time":
            leading.append(ev)
    if leading and all(getattr(ev, "hidden", False) for ev in leading):
        events.insert(0, Event("time", meter=meter_of(meter_text), text=meter_text, hidden=False))


def _count_courtesy_signatures(events):
    """Counts the key and shown time signatures of a staff after its system's
    last note: the export writes a change of them where the next system
    begins, and none at this system's end."""
    for ev in reversed(events):
        if ev.kind in ("note", "harmony"):
            break
        if ev.kind == "key" or (ev.kind == "time" and not ev.hidden):
            _lose("courtesySignature")


def _mark_system_meter(events):
    """A time signature a system's voice holds before its first note is
    written even where it restates the meter in effect: the import keeps a
    meter at a system's start, changed or not."""
    for ev in events:
        if ev.kind in ("note", "harmony", "barline"):
            break
        if ev.kind == "time" and not ev.hidden:
            ev.system_start = True


def _open_with_system_key(events):
    """A system's voice without a key before its first note is in C (the score
    writes no key sign for C at a system's start): it begins with that key, so
    that a key back to C where a system begins is written. The key is the
    score's own only where it changes one (implied)."""
    for ev in events:
        if ev.kind in ("note", "harmony"):
            break
        if ev.kind == "key":
            return
    events.insert(0, Event("key", fifths=0, minor=False, implied=True))


class StaffLayout:
    """What the score's staff layout says of one staff: its description (the
    name staves refer to), instrument names, the transposition."""

    def __init__(self, element):
        self.description = element.get("description") or ""
        instrument = element.find("instrument")
        self.name = (instrument.get("name") if instrument is not None else "") or ""
        self.abbrev = (instrument.get("abbrev") if instrument is not None else "") or ""
        self.pair_name = (instrument.get("pairName") if instrument is not None else "") or ""
        self.pair_abbrev = (instrument.get("pairAbbrev") if instrument is not None else "") or ""
        sound = element.find("sound")
        self.transpose = _attr_int(sound, "transpose", 0)
        self.program = _attr_int(sound, "instr", 0)
        # A percussion staff (marked so, with a percussion clef or of one
        # line) holds unpitched notes.
        notation = element.find("notation")
        clef = (notation.get("defaultClef") if notation is not None else None) or ""
        lines = (notation.get("notelines") if notation is not None else None) or "5"
        self.one_line = lines == "1"
        self.percussion = _attr_bool(sound, "percussion") or clef.startswith("P") or self.one_line


class Instrument:
    """One MusicXML part: the staves (Part objects) of one instrument."""

    def __init__(self, staves, layouts):
        self.staves = staves
        self.layouts = layouts
        first = layouts[0]
        several = len(staves) > 1
        self.name = first.name or (first.pair_name if several else "")
        self.abbrev = first.abbrev or (first.pair_abbrev if several else "")
        self.transpose = first.transpose
        self.program = first.program
        self.id = None


def staff_layouts(root):
    layout = root.find("layout")
    staves = layout.find("staves") if layout is not None else None
    return [StaffLayout(e) for e in staves.findall("staffLayout")] if staves is not None else []


def brackets_of(root):
    """The score's brackets as (from staff, to staff, symbol) with symbol
    "bracket", "brace" or "square"."""
    layout = root.find("layout")
    brackets = layout.find("brackets") if layout is not None else None
    out = []
    for b in (brackets.findall("bracket") if brackets is not None else []):
        symbol = "brace" if _attr_bool(b, "curly") else "square" if _attr_bool(b, "line") else "bracket"
        out.append((_attr_int(b, "from", 0), _attr_int(b, "to", 0), symbol))
    return out


def names_shown_of(root):
    """True when the score's first system shows instrument names (its
    instrNotation is "short" or "long"; without it a system shows none)."""
    systems = root.find("systems")
    first = systems.find("system") if systems is not None else None
    return first is None or first.get("instrNotation") in ("short", "long")


def _staff_number(description, first):
    """The number of a staff of the instrument whose first staff's
    description is first ("P1" 1, "P1-2" 2); 0 for a staff of another."""
    if description == first:
        return 1
    prefix = first + "-"
    rest = description[len(prefix):] if description.startswith(prefix) else ""
    return int(rest) if rest.isdigit() and int(rest) > 1 else 0


def group_instruments(root, parts):
    """The staves grouped into instruments: a staff joins the one before when
    its description continues the instrument's ("P1", "P1-2", ...), or when a
    brace starts at the instrument's first staff and reaches it, the first
    staff carrying the instrument's name as the name of the pair and the
    staff no name of its own."""
    layouts = {}
    order = staff_layouts(root)
    for index, layout in enumerate(order):
        layouts.setdefault(layout.description, (index, layout))
    braces = [(a, b) for a, b, symbol in brackets_of(root) if symbol == "brace"]
    instruments = []
    for part in parts:
        index, layout = layouts.get(part.key[0], (-1, StaffLayout(ET.Element("staffLayout"))))
        if not layout.description:
            layout.description = part.key[0]
        if instruments and index >= 0:
            current = instruments[-1]
            first_index = current[0][0]
            first = current[0][2]
            count = len(current)
            # A later staff of the instrument ("P1-3" after "P1"): the staves
            # between may be hidden in every system, so the score has none.
            number = _staff_number(layout.description, first.description)
            joins = part.key[1] == current[-1][1].key[1] and (
                number > _staff_number(current[-1][2].description, first.description) > 0
                or (first_index >= 0 and first.pair_name and not first.name and not layout.name
                    and not layout.pair_name and index == first_index + count
                    and any(a == first_index and b >= index for a, b in braces)))
            if joins:
                current.append((index, part, layout))
                continue
        instruments.append([(index, part, layout)])
    result = []
    used = set()
    for number, members in enumerate(instruments, 1):
        instrument = Instrument([m[1] for m in members], [m[2] for m in members])
        instrument.first_staff = members[0][0]
        instrument.last_staff = members[-1][0]
        wanted = members[0][2].description
        valid = wanted and (wanted[0].isalpha() or wanted[0] == "_") and all(
            c.isalnum() or c in "-_." for c in wanted)
        instrument.id = wanted if valid and wanted not in used else "P%d" % number
        while instrument.id in used:
            instrument.id += "x"
        used.add(instrument.id)
        result.append(instrument)
    return result


def part_groups(root, instruments):
    """The part groups of the score's brackets as (first instrument, last
    instrument, symbol, name, abbreviation); the brace the import draws
    around an instrument's own staves is no group."""
    groups = []
    layouts = staff_layouts(root)
    named = set()
    # The name of a group stands at its first staff; it names the widest
    # group that starts there.
    brackets = sorted(brackets_of(root), key=lambda g: (g[0], -g[1]))
    for a, b, symbol in brackets:
        first = next((i for i, ins in enumerate(instruments) if ins.first_staff <= a <= ins.last_staff), None)
        last = next((i for i, ins in enumerate(instruments) if ins.first_staff <= b <= ins.last_staff), None)
        if first is None or last is None or last < first:
            continue
        if first == last and symbol == "brace" and len(instruments[first].staves) > 1:
            continue
        name = abbrev = ""
        head = instruments[first]
        if len(head.staves) == 1 and 0 <= a < len(layouts) and first not in named:
            name, abbrev = layouts[a].pair_name, layouts[a].pair_abbrev
            if name or abbrev:
                named.add(first)
        groups.append((first, last, symbol, name, abbrev))
    return groups


def _voice_length(events, length, meter):
    """The length of a voice after the events (whole notes) and the meter then
    in effect; a rest of several bars counts its bars in that meter."""
    for ev in events:
        if ev.kind == "time":
            meter = ev.meter
        if ev.kind == "note" and ev.bars:
            length += (meter_length(meter) or Fraction(1)) * ev.bars
        else:
            length += ev.duration
    return length, meter


def _pad_voice(part, v, start):
    """Marks the time from the end of voice v of the part up to start, where
    its next events begin, as a gap; _fill_gaps turns it into rests by the
    piece's bars once all voices are read. A gap of a staff's first voice is
    a time the staff is missing from the score: it rests there with rests
    that show, on a staff the writer hides in those systems; a gap
    of another voice is a time the staff has no such voice: it is filled with
    hidden rests that keep the voice's time and are not written."""
    gap = start - part.lengths[v]
    if gap <= 0:
        return
    part.voices[v].append(Event("gap", duration=gap, visible=v == 0, absent=v > 0))
    part.lengths[v] = start


def _event_length(ev, meter):
    if ev.kind == "note" and ev.bars:
        return (meter_length(meter) or Fraction(1)) * ev.bars
    return ev.duration


def _bar_grid(parts):
    """The bar starts of the piece as time -> meter in effect from there,
    from every voice's own events split into measures as the export splits
    them (each stretch between gaps starts at a bar, with the meter the
    voices read before give that time)."""
    grid = {}
    for part in parts:
        for events in part.voices:
            time = Fraction(0)
            meter = None
            stretch = []
            for ev in events + [Event("gap", duration=Fraction(0))]:
                if ev.kind != "gap":
                    # split_measures changes what it splits: it gets copies.
                    mine = copy.copy(ev)
                    mine.time = Fraction(0)
                    stretch.append(mine)
                    continue
                if stretch:
                    at = time
                    meter = grid.get(at, meter) or _leading_meter(stretch)
                    for measure in split_measures(stretch, meter):
                        for e in measure.events:
                            if e.kind == "time" and e.meter is not None:
                                meter = e.meter
                        grid.setdefault(at, meter)
                        at += measure.length
                    grid.setdefault(at, meter)
                    time = at
                    stretch = []
                time += ev.duration
    return grid


def _fill_gaps(parts):
    """Replaces every gap of a voice with rests bar by bar: the bars (and
    their meters) the other voices have in that time, whole-bar rests where
    a gap covers a whole bar, hidden ones in a voice whose staff plays, and
    the meter the bars have where it is not the voice's own."""
    grid = _bar_grid(parts)
    starts = sorted(grid)

    def meter_at(time, fallback):
        found = fallback
        for t in starts:
            if t > time:
                break
            found = grid[t] or found
        return found

    for part in parts:
        for v, events in enumerate(part.voices):
            if not any(ev.kind == "gap" for ev in events):
                continue
            out = []
            time = Fraction(0)
            meter = None
            for ev in events:
                if ev.kind != "gap":
                    out.append(ev)
                    if ev.kind == "time":
                        meter = ev.meter
                    time += _event_length(ev, meter)
                    continue
                end = time + ev.duration
                at = time
                while at < end:
                    wanted = meter_at(at, meter) or (4, 4, None)
                    if wanted != meter:
                        out.append(Event("time", meter=wanted, text="%d/%d" % (wanted[0], wanted[1])))
                        meter = wanted
                    bar = meter_length(meter) or (end - at)
                    cut = min([t for t in starts if at < t < end] + [at + bar, end])
                    whole = at in grid and cut - at == bar
                    rest = Event("note", step=0, dots=0, ratio=None, bars=0, grace=False,
                                 hidden=not ev.visible, tempo=None, heads=[], harmonies=[],
                                 measure_rest=whole, absent=getattr(ev, "absent", False))
                    rest.duration = cut - at
                    out.append(rest)
                    if cut in grid or cut - at == bar:
                        out.append(Event("barline", type="single"))
                    at = cut
                time = end
                wanted = meter_at(end, meter)
                if wanted is not None and wanted != meter:
                    out.append(Event("time", meter=wanted, text="%d/%d" % (wanted[0], wanted[1])))
                    meter = wanted
            events[:] = out


def assign_times(events):
    """Gives every event of a voice its start time (whole notes from the start
    of the piece) and a rest of several bars its length."""
    time = Fraction(0)
    bar = Fraction(1)
    for ev in events:
        if ev.kind == "time":
            bar = meter_length(ev.meter) or Fraction(1)
        if ev.kind == "note" and ev.bars:
            ev.duration = bar * ev.bars
            ev.bar = bar
        ev.time = time
        time += ev.duration


def tempo_changes(parts):
    """The tempo changes of the piece in time order: the tempo of each system
    at its start and the tempo marks of the notes of every voice (a mark on a
    note wins over the system's tempo at the same time); repeated values are
    left out."""
    marks = []
    for part in parts:
        for events in part.voices:
            for ev in events:
                if ev.kind == "tempo":
                    marks.append((ev.time, 0, ev.value))
                elif ev.kind in ("note", "harmony") and ev.tempo is not None:
                    marks.append((ev.time, 1, ev.tempo))
    by_time = {}
    for time, _, value in sorted(marks, key=lambda m: (m[0], m[1])):
        by_time[time] = value
    changes = []
    for time in sorted(by_time):
        if not changes or changes[-1][1] != by_time[time]:
            changes.append((time, by_time[time]))
    return changes


# ---------------------------------------------------------------------------
# Page, title


# Paper formats of the score file in millimetres (the library's table).
_PAPER = {
    "A4": (210.0, 297.0), "B5": (182.0, 257.0), "Letter": (216.0, 279.0), "Letter / ANSI A": (216.0, 279.0),
    "Legal": (216.0, 356.0), "A3": (297.0, 420.0), "A5": (148.0, 210.0), "B4": (250.0, 354.0),
    "Tabloid": (279.0, 432.0), "Tabloid / ANSI B": (279.0, 432.0),
}


def _is_placeholder(content, basic):
    """True for a page text that holds a field filled in when it is shown: a
    name field "$(", or a page number "#" on a text shown on more pages than
    the first (a text of the first page only, as the import writes credits,
    keeps a "#" of its own, such as a title "Study #2")."""
    if "$(" in content:
        return True
    if "#" not in content:
        return False
    first_only = basic is not None and basic.get("oddPagesExceptFirst") == "false" \
        and basic.get("evenPages") == "false"
    return not first_only


def page_of(root):
    """(staff space mm, page width mm, page height mm, margins left, right, top, bottom mm)."""
    layout = root.find("layout")
    pages = layout.find("pages") if layout is not None else None
    distances = layout.find("distances") if layout is not None else None
    lines = distances.find("staffLines") if distances is not None else None
    space = _attr_float(lines, "normal", 1.8)
    if space <= 0:
        space = 1.8
    name = pages.get("paperSize") if pages is not None else None
    if name:
        width, height = _PAPER.get(name, _PAPER["A4"])
    elif pages is not None and pages.get("paperSizeX") and pages.get("paperSizeY"):
        width = _attr_float(pages, "paperSizeX", 210.0)
        height = _attr_float(pages, "paperSizeY", 297.0)
    else:
        width, height = _PAPER["A4"]
    if _attr_bool(pages, "landscape"):
        width, height = height, width
    margins = tuple(_attr_float(pages, n, 20.0) for n in ("left", "right", "top", "bottom"))
    return space, width, height, margins


def title_of(root):
    """The title: the largest text among the page objects shown on the first
    page (page-number and other placeholder texts left out)."""
    page_objects = root.find("pageObjects")
    if page_objects is None:
        return None
    best = None
    for frame in page_objects.findall("drawObj"):
        text = frame.find("text")
        if text is None:
            continue
        basic = frame.find("basic")
        if basic is not None and basic.get("firstPage") == "false":
            continue
        runs = _text_runs(frame)
        if not runs:
            continue
        content = runs[0][0].strip()
        if not content or _is_placeholder(content, basic):
            continue
        height = runs[0][2]
        if best is None or height > best[0]:
            best = (height, content)
    return best[1] if best else None


def page_texts(root):
    """The texts among the page objects shown on the first page, in order:
    dicts of text, x, y (staff spaces), size, face, bold, italic, align."""
    page_objects = root.find("pageObjects")
    out = []
    if page_objects is None:
        return out
    for frame in page_objects.findall("drawObj"):
        text = frame.find("text")
        if text is None:
            continue
        basic = frame.find("basic")
        if basic is not None and basic.get("firstPage") == "false":
            continue
        content = text.findtext("content") or ""
        # Page numbers and other placeholders are the page's, not the piece's.
        if not content.strip() or _is_placeholder(content, basic):
            continue
        font = text.find("font")
        out.append({"text": content, "x": _attr_float(text, "x", 0.0), "y": _attr_float(text, "y", 0.0),
                    "size": _attr_float(font, "height", 12.0),
                    "face": (font.get("face") if font is not None else None) or "Times New Roman",
                    "bold": _attr_int(font, "weight", 400) >= 600, "italic": _attr_bool(font, "italic"),
                    "align": text.get("align") or "left"})
    return out


def count_page_losses(root):
    """Notes the page objects that are not written as credits: texts shown
    only on later pages (page numbers and other fields aside) and every page
    object that is not a plain text."""
    page_objects = root.find("pageObjects")
    if page_objects is None:
        return
    for frame in page_objects.findall("drawObj"):
        text = frame.find("text")
        if text is None:
            if _holds_drawing(frame):
                _lose("pageObject")
            continue
        basic = frame.find("basic")
        content = text.findtext("content") or ""
        if basic is not None and basic.get("firstPage") == "false" and content.strip() \
                and not _is_placeholder(content, basic):
            _lose("laterPageText")


def reading_order(texts):
    """The indices of page texts in the order they are read: top to bottom,
    texts on one line left to right."""
    return sorted(range(len(texts)), key=lambda i: (round(texts[i]["y"]), texts[i]["x"]))


def credit_kinds(texts, creators, depth):
    """The credit type of each page text as a reader takes it from its place,
    size and words (None where none fits): the largest text in the upper
    half is the title; texts in the lower half and copyright notes are the
    rights; a text naming a creator is of that creator's type; of the other
    texts in the upper half, a right-aligned one is the composer, a left-
    aligned one the lyricist and a centred one below the title the subtitle.
    creators are (type, name) pairs, depth is the height between the page
    margins in staff spaces."""
    kinds = [None] * len(texts)
    order = reading_order(texts)
    upper = [i for i in order if texts[i]["y"] < depth / 2]
    for i in order:
        if _is_rights(texts[i]["text"]) or i not in upper:
            kinds[i] = "rights"
    candidates = [i for i in upper if kinds[i] is None]
    title = None
    if candidates:
        largest = max(texts[i]["size"] for i in candidates)
        title = next(i for i in candidates if texts[i]["size"] == largest)
        kinds[title] = "title"
    for i in upper:
        if kinds[i] is not None:
            continue
        text = texts[i]["text"]
        named = [kind for kind, name in creators if name and name in text]
        if named:
            kinds[i] = named[0]
        elif texts[i]["align"] == "right":
            kinds[i] = "composer"
        elif texts[i]["align"] == "left":
            kinds[i] = "lyricist"
        elif title is not None and texts[i]["y"] > texts[title]["y"]:
            kinds[i] = "subtitle"
    return kinds


def _is_rights(text):
    lower = text.lower()
    return text.startswith("\u00a9") or "copyright" in lower or lower.startswith("(c)")


def _ending(mark, kind):
    """The number attribute and the text of an ending: the numbers it stands
    for, and the text shown when the import would not show them that way (a
    range of two as "1.-2.", every one of three or more as "1., 2., 3.")."""
    last = max(mark.first, mark.last)
    numbers = ", ".join(str(n) for n in range(mark.first, last + 1))
    text = None
    if last - mark.first < 2 and not mark.all and last > mark.first:
        text = "%d.-%d." % (mark.first, last)
    elif last - mark.first >= 2 and mark.all:
        text = ", ".join("%d." % n for n in range(mark.first, last + 1))
    if kind == "stop" and getattr(mark, "open", False):
        kind = "discontinue"
    return numbers, kind, text


# ---------------------------------------------------------------------------
# The systems' layout

# The score keeps its vertical layout in staff spaces: the first system's
# distance from the top margin ("top"), the distance between systems
# ("between"), above and below each staff the distances of its staff layout
# and, per system and staff, an extra distance; a system may end its page.
# The import reads MusicXML's distances (tenths) into these by rules of its
# own, which the values below invert:
#   defaults top-system-distance t    systems top     t / 10 + 2
#   defaults system-distance d        systems between d / 10 + 4, unless a
#       print gives system-distances: then the smallest of them, less the
#       first staff's top and the last staff's bottom (4)
#   the smallest staff-distance s of a staff in any print: the staff's top
#       and the staff above's bottom share s / 10 + 4 (the top the larger
#       half); the first staff's top is 4 unless a print gives its distance
#       d (then d / 10 + 2), the last staff's bottom is 4
#   per system, the top staff: top-system-distance (a first system or a new
#       page; t / 10 + 2) or system-distance (d / 10 + 4) against the distance
#       the systems' defaults give there: the difference becomes the staff's
#       extra distance (on a first system and a new page only a larger one)
#   per system, a lower staff: staff-distance s / 10 + 2 against its staff
#       layouts' distances: a larger one adds the difference.
# Each system thus gets its distances back, and a reopened export lays out
# its pages as the score does.


class _LayoutSystem:
    """One system of the score as the layout sees it: its staves (layout
    names in order) with their extra distances above and below, whether a
    page break follows it, and its indents (staff spaces, -1 for none)."""

    def __init__(self, element):
        self.staves = []
        self.extra_top = {}
        self.extra_bottom = {}
        staves = element.find("staves")
        for staff in (staves.findall("staff") if staves is not None else []):
            name = staff.get("layout") or ""
            if name in self.extra_top:
                continue
            extra = staff.find("extraDistance")
            self.staves.append(name)
            self.extra_top[name] = _attr_int(extra, "top", 0)
            self.extra_bottom[name] = _attr_int(extra, "bottom", 0)
        self.page_break = _attr_bool(element, "pageBreak")
        self.left = _attr_int(element, "leftIndent", -1)
        self.right = _attr_int(element, "rightIndent", 0)


def page_starts():
    """The systems (numbered from 0) that begin a page as the score library
    has laid the score out, from the environment variable
    ONDIVO_MUSICXML_PAGE_STARTS (numbers separated by blanks); the library
    names them there when it runs the export. Without it only the systems
    after a page break begin a page."""
    starts = set()
    for word in os.environ.get("ONDIVO_MUSICXML_PAGE_STARTS", "").split():
        try:
            starts.add(int(word))
        except ValueError:
            continue
    return starts


def bar_widths(space, count):
    """Each measure's width in tenths as text, from the bars' widths as the
    score library has laid them out (environment variable
    ONDIVO_MUSICXML_BAR_WIDTHS: 1/100 mm per bar, separated by blanks; the
    library names them there when it runs the export); space is the staff
    space in mm. Empty when the variable is missing or its bars are not the
    count measures written."""
    words = os.environ.get("ONDIVO_MUSICXML_BAR_WIDTHS", "").split()
    if len(words) != count or space <= 0:
        return []
    try:
        return ["%.2f" % (int(word) / 100.0 * 10.0 / space) for word in words]
    except ValueError:
        return []


class LayoutPlan:
    """What the export writes of the systems' layout: the defaults' system
    and staff distances, and per system of the score the content of its
    first measure's print (all values in tenths)."""

    def __init__(self, root, order):
        """order: the layout names of the staves in the order the export
        writes them (part by part)."""
        layout = root.find("layout")
        distances = layout.find("distances") if layout is not None else None
        systems = distances.find("systems") if distances is not None else None
        top = _attr_int(systems, "top", 4)
        between = _attr_int(systems, "between", 4)
        own = {}
        staves = layout.find("staves") if layout is not None else None
        for e in (staves.findall("staffLayout") if staves is not None else []):
            d = e.find("distances")
            own.setdefault(e.get("description") or "",
                           (_attr_int(d, "top", 4), _attr_int(d, "bottom", 4), _attr_int(d, "group", 0)))
        self.order = order
        self.systems = [_LayoutSystem(e) for e in root.find("systems").findall("system")]
        starts = page_starts()

        def top_of(name):
            return own.get(name, (4, 4, 0))[0]

        def bottom_of(name):
            return own.get(name, (4, 4, 0))[1]

        # The staves' distances: the first staff's top, and per further staff
        # the room between its neighbour's bottom line and its top line with
        # the smallest extra distance any system gives it (the rest of a
        # system's extra distance stays per system).
        first = order[0] if order else ""
        self.first_top = max(2, top_of(first))
        self.gaps = {}         # position in order -> staff spaces
        extras = {}            # (system, position) -> extra staff spaces
        for j in range(1, len(order)):
            above = own.get(order[j - 1], (4, 4, 0))
            gap = top_of(order[j]) + above[1] + above[2] - 4
            found = []
            for k, system in enumerate(self.systems):
                if order[j] in system.extra_top:
                    extra = system.extra_top[order[j]] + system.extra_bottom.get(order[j - 1], 0)
                    extras[(k, j)] = extra
                    found.append(extra)
            least = min(found) if found else 0
            self.gaps[j] = max(0, gap + least)
            for k in range(len(self.systems)):
                if (k, j) in extras:
                    extras[(k, j)] -= least

        # The lines of each system's top staff below the top margin (the
        # first system) or below the end of the system before.
        self.prints = []
        for k, system in enumerate(self.systems):
            head = system.staves[0] if system.staves else first
            place = {"new_page": k > 0 and (self.systems[k - 1].page_break or k in starts),
                     "left": max(0, system.left) * 10, "right": max(0, system.right) * 10,
                     "top_system_distance": None, "system_distance": None, "staff_distances": {}}
            for j in range(1, len(order)):
                if (k, j) in extras:
                    extra = extras[(k, j)]
                    gap = self.gaps[j]
                    place["staff_distances"][j] = (gap + 2 + extra) * 10 if extra > 0 else max(1, gap * 10)
            if k == 0:
                place["line"] = top + system.extra_top.get(head, 0) + top_of(head)
            elif place["new_page"]:
                place["line"] = system.extra_top.get(head, 0) + top_of(head)
            else:
                before = self.systems[k - 1]
                last = before.staves[-1] if before.staves else first
                place["room"] = (bottom_of(last) + before.extra_bottom.get(last, 0) + between
                                 + system.extra_top.get(head, 0) + top_of(head))
            self.prints.append(place)

        # The first system: its top line from the systems' top and its extra
        # distance, which can only add. A staff's top line lies 2 spaces above
        # its middle line, which the score places.
        self.top = min(top, self.prints[0]["line"] - self.first_top) if self.prints else top
        if self.prints:
            extra = max(0, self.prints[0]["line"] - self.first_top - self.top)
            self.prints[0]["top_system_distance"] = (self.top + self.first_top + extra - 2) * 10
        # Later systems: a system-distance where the room differs from the
        # systems' distance (a system without one stands where the defaults'
        # distance puts it); when the smallest is below the systems'
        # distance, which the import then takes, every system gets its own.
        # The room runs from middle line to middle line, the system distance
        # from the bottom line of the system before to the top line; the
        # re-read last staff has 4 spaces below its middle line.
        self.between = between

        def settle(every):
            for k, place in enumerate(self.prints):
                if "room" not in place:
                    continue
                plain = 4 + self.between + self.first_top
                wanted = every or place["room"] != plain
                place["system_distance"] = (place["room"] - 4) * 10 if wanted else None
            given = [p["system_distance"] for p in self.prints if p["system_distance"] and p["system_distance"] > 0]
            if not given:
                return True
            read = min(given) // 10 - self.first_top
            return read < 0 or read >= self.between

        if not settle(False):
            settle(True)
            given = [p["system_distance"] for p in self.prints if p["system_distance"] and p["system_distance"] > 0]
            read = min(given) // 10 - self.first_top
            if read >= 0:
                self.between = read
        # The first system of a new page: its top line below the top margin.
        for place in self.prints:
            if place["new_page"]:
                place["top_system_distance"] = (max(place["line"], self.first_top) - 2) * 10
        # The written staff distance of a staff without one in a print.
        counts = {}
        for gap in self.gaps.values():
            counts[gap] = counts.get(gap, 0) + 1
        self.staff_distance = max(1, max(counts, key=lambda g: (counts[g], -g)) * 10) if counts else None
        # The defaults' system distance: the systems' distance, the room of
        # every system whose print gives none.
        self.system_distance = (self.between + self.first_top) * 10

    def system_of(self, index):
        return self.prints[index] if 0 <= index < len(self.prints) else None


# ---------------------------------------------------------------------------
# Writing MusicXML


def _sub(parent, tag, content=None, **attributes):
    """A new child element with its text content and attributes ("_" in an
    attribute name stands for "-")."""
    e = ET.SubElement(parent, tag, {k.replace("_", "-"): str(v) for k, v in attributes.items()})
    if content is not None:
        e.text = str(content)
    return e


def _lcm(a, b):
    return a * b // gcd(a, b)


_BAR_STYLES = {"double": "light-light", "end": "light-heavy", "repEnd": "light-heavy", "repBegin": "heavy-light",
               "dashed": "dashed"}


def _signature_value(ev):
    if ev.kind == "clef":
        return ev.clef
    if ev.kind == "key":
        return (ev.fifths, ev.minor)
    return ev.text


def _leading_meter(events):
    """The meter at the start of a voice: its time signature before the first
    note, else the common 4/4."""
    for ev in events:
        if ev.kind == "time":
            return ev.meter
        if ev.kind in ("note", "harmony"):
            break
    return (4, 4, None)


def _rests_only(measures):
    """True when none of the measures (one per voice; None for a voice
    without one) holds a note or a chord symbol."""
    for m in measures:
        for ev in (m.events if m else []):
            if (ev.kind == "note" and ev.heads) or ev.kind == "harmony":
                return False
    return True


def _voice_absent(measure):
    """True when the measure of a staff's later voice holds only the rests
    that stand for the systems without that voice: the import, which makes
    a voice for each system that writes it, would bring back a voice of
    rests there."""
    notes = [ev for ev in measure.events if ev.kind in ("note", "harmony")]
    return bool(notes) and all(getattr(ev, "absent", False) for ev in notes)


def _starts_with_pickup(voices):
    """True when the first measure of a part is shorter than its bar."""
    longest = max((m[0].length for m in voices if m), default=Fraction(0))
    bar = None
    for m in voices:
        for ev in (m[0].events if m else []):
            if ev.kind == "time" and ev.meter is not None:
                bar = meter_length(ev.meter)
    return bar is not None and 0 < longest < bar


# The score's articulation names and their MusicXML elements.
_ARTICULATIONS = {"staccato": "staccato", "tenuto": "tenuto", "staccatissimo": "staccatissimo",
                  "normalAccent": "accent", "accent": "accent", "strongAccent": "strong-accent",
                  "weakBeat": "unstress", "strongBeat": "stress"}

_TRANSPOSE_STEPS = (0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6)


def link_marks(events):
    """Gives every mark that spans objects its end: the event that many
    durational objects further in the voice gets it in its ends."""
    durational = [ev for ev in events if ev.kind == "note"]
    for position, ev in enumerate(durational):
        ev.ends = getattr(ev, "ends", [])
    for position, ev in enumerate(durational):
        for mark in getattr(ev, "marks", []):
            if mark.kind in ("slur", "wedge", "volta", "octave", "bracket"):
                end = durational[min(len(durational) - 1, position + max(0, mark.span))]
                end.ends = getattr(end, "ends", [])
                end.ends.append(mark)


_SEMITONES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def _sounding(pitch):
    letter, alter, octave = pitch
    return 12 * octave + _SEMITONES.get(letter, 0) + alter


def link_ties(events):
    """Ties head by head, as the score draws them. Each head of a chord
    carries its own ends of the chord's tie (a chord tied in the program ties
    every head; one opened from a file ties the heads the file ties). A head
    starts a tie where the voice's next chord (across bar lines and systems;
    grace notes aside) has its pitch, or ends no tie at all (a tie into
    nothing, as a file may leave one: drawn short and written without its
    stop); it ends one where the chord before started a tie at its pitch, or
    started none (a tie from nothing). A tie to a chord that ends ties on
    other heads only is not drawn and not written. Grace notes keep their
    flags."""
    chords = [ev for ev in events if ev.kind == "note" and ev.heads and not ev.grace]
    started = set()     # the pitches the previous chord ties on
    begins = False      # whether the previous chord ties anything on
    for position, ev in enumerate(chords):
        following = chords[position + 1] if position + 1 < len(chords) else None
        ahead = {_sounding(p) for p, _, _ in following.heads} if following is not None else set()
        open_ended = following is None or not any(end for _, end, _ in following.heads)
        heads = []
        for pitch, end, begin in ev.heads:
            sound = _sounding(pitch)
            heads.append((pitch, end and (sound in started or not begins),
                          begin and (sound in ahead or open_ended)))
        begins = any(begin for _, _, begin in ev.heads)
        ev.heads = heads
        started = {_sounding(h[0]) for h in heads if h[2]}


_ACCIDENTALS = {-2: "flat-flat", -1: "flat", 0: "natural", 1: "sharp", 2: "double-sharp"}

# Head shapes of the score and their MusicXML note heads (text, filled).
_NOTEHEADS = {"diamond": ("diamond", None), "crossCircle": ("x", None), "crossDiamond": ("circle-x", None),
              "triangle": ("triangle", None), "square": ("square", None), "none": ("none", None),
              "openDiamond": ("diamond", "no"), "crossCircle2": ("circle-x", None),
              "openTriangle": ("triangle", "no"), "openSquare": ("square", "no"), "thickCross": ("cross", None),
              "slash": ("slash", None), "filledDiamond": ("diamond", "yes"), "filledTriangle": ("triangle", "yes"),
              "filledSquare": ("square", "yes")}


def _flags(ev):
    return max(0, ev.step - 2) if ev.kind == "note" and ev.heads and not ev.grace and not ev.bars else 0


def beam_marks(events):
    """Per event index the beams of its note as {level: "begin" | "continue" |
    "end" | "forward hook" | "backward hook"}: notes with flags are beamed
    together until a note whose beam the score splits after it, a rest or a
    note without flags."""
    result = {}
    group = []

    def finish():
        if len(group) >= 2:
            for k, (index, ev) in enumerate(group):
                flags = _flags(ev)
                levels = {}
                for level in range(1, flags + 1):
                    before = k > 0 and _flags(group[k - 1][1]) >= level
                    after = k + 1 < len(group) and _flags(group[k + 1][1]) >= level
                    if before and after:
                        levels[level] = "continue"
                    elif before:
                        levels[level] = "end"
                    elif after:
                        levels[level] = "begin"
                    else:
                        levels[level] = "backward hook" if k > 0 else "forward hook"
                result[index] = levels
        del group[:]

    for index, ev in enumerate(events):
        if ev.kind != "note":
            continue
        if ev.grace:
            continue
        if _flags(ev) == 0:
            finish()
            continue
        group.append((index, ev))
        if getattr(ev, "split", False):
            finish()
    finish()
    return result


class Writer:
    def __init__(self, root, instruments):
        self.root = root
        self.instruments = instruments
        self.parts = [staff for instrument in instruments for staff in instrument.staves]
        self.divisions = 1
        self.tempo_changes = tempo_changes(self.parts)
        self.numbers = {}
        self.repeat_open = False
        self.rests_only = []   # per measure of the part being written: no voice holds music
        # Octaves the open octave lines of a staff's voice add to the written
        # pitch: MusicXML gives the sounding pitch under an octave shift.
        self.octave_shifts = {}
        self.voice_key = None
        # The staff numbers of the part being written whose notes are unpitched.
        self.unpitched_staves = set()
        self.staff_count = 1
        # The systems' layout, and the system each system of the score
        # starts (by time, from the tempo marks that each system's first
        # staff carries).
        self.layout = LayoutPlan(root, [staff.key[0] for staff in self.parts])
        self.system_at = {ev.time: ev.system for part in self.parts for ev in (part.voices[0] if part.voices else [])
                          if ev.kind == "tempo"}

    def _ticks(self, value):
        ticks = value * 4 * self.divisions
        return int(ticks)

    def _collect_divisions(self, measures_of_parts):
        divisions = 1
        for measures_of_voices in measures_of_parts:
            for measures in measures_of_voices:
                for m in measures:
                    for ev in m.events:
                        divisions = _lcm(divisions, (ev.duration * 4).denominator)
        self.divisions = divisions

    def _write_harmony(self, parent, harmony):
        h = _sub(parent, "harmony")
        root = _sub(h, "root")
        _sub(root, "root-step", harmony.root[0])
        if harmony.root[1]:
            _sub(root, "root-alter", harmony.root[1])
        if harmony.kind == "other" or harmony.text:
            _sub(h, "kind", harmony.kind, text=harmony.text)
        else:
            _sub(h, "kind", harmony.kind)
        if harmony.bass:
            bass = _sub(h, "bass")
            _sub(bass, "bass-step", harmony.bass[0])
            if harmony.bass[1]:
                _sub(bass, "bass-alter", harmony.bass[1])

    def _tuplet_marks(self, events):
        """Per event index "start", "stop" or None: the brackets of the tuplet groups."""
        marks = {}
        group = []
        written = Fraction(0)
        values = set()   # the written values of the group's notes
        remaining = None  # notes of the group's drawn bracket after its first; None without one

        def finish(complete):
            # The score draws a tuplet's number and bracket where it has the
            # drawing object; elsewhere the tuplet shows neither.
            drawn = group and any(m.kind == "tuplet" for m in getattr(events[group[0]], "marks", []))
            if len(group) >= 2 and complete:
                marks[group[0]] = (("start",), drawn)
                marks[group[-1]] = (("stop",), drawn)
            elif group and complete:
                # A tuplet of one note (a dotted half as six eighths in the
                # time of four) starts and stops on it.
                marks[group[0]] = (("start", "stop"), drawn)

        for index, ev in enumerate(events):
            if ev.kind != "note":
                continue
            if ev.grace:
                # A grace note inside a drawn bracket counts in its span.
                if remaining is not None:
                    remaining -= 1
                continue
            if not ev.ratio:
                finish(False)
                group, written, values, remaining = [], Fraction(0), set(), None
                continue
            if group and events[group[0]].ratio != ev.ratio:
                finish(False)
                group, written, values, remaining = [], Fraction(0), set(), None
            # A bracket the score draws holds its group: its first note and
            # the notes of its span.
            bracket = next((m for m in getattr(ev, "marks", []) if m.kind == "tuplet"), None)
            if bracket is not None:
                finish(False)
                group, written, values = [], Fraction(0), set()
                remaining = max(0, getattr(bracket, "span", 0) or 0)
            value = written_duration(ev.step, ev.dots)
            group.append(index)
            written += value
            values.add(value)
            if remaining is not None:
                if len(group) > remaining:
                    finish(True)
                    group, written, values, remaining = [], Fraction(0), set(), None
                continue
            # Without one, complete when its notes hold the actual count of
            # one of their values (two sixteenths and two eighths are three
            # eighths).
            if (any(written == v * ev.ratio[0] for v in values)
                    or (len(group) == 1 and _one_note_tuplet(ev, value))):
                finish(True)
                group, written, values = [], Fraction(0), set()
        return marks

    def _duration(self, value):
        e = ET.Element("duration")
        e.text = str(self._ticks(value))
        return e

    def _write_tempo(self, parent, value):
        # The piece's tempo sounds; a drawn metronome mark is a mark of its note.
        shown = int(value) if abs(value - round(value)) < 0.005 else round(value, 2)
        _sub(parent, "sound", tempo=shown)

    def _number(self, mark):
        """The number of a spanning mark (slur, wedge, octave line) while it is open."""
        if id(mark) not in self.numbers:
            taken = set(self.numbers.values())
            n = 1
            while (mark.kind, n) in taken:
                n += 1
            self.numbers[id(mark)] = (mark.kind, n)
        return self.numbers[id(mark)][1]

    def _release(self, mark):
        self.numbers.pop(id(mark), None)

    def _direction(self, parent, above, staff):
        direction = _sub(parent, "direction", placement="above" if above else "below")
        return direction, _sub(direction, "direction-type")

    def _finish_direction(self, direction, staff):
        if staff:
            _sub(direction, "staff", staff)

    @staticmethod
    def _position(mark):
        """The place of a text mark as MusicXML gives it: default-y in tenths
        above the staff's top line, relative-x in tenths right of the note;
        empty for a mark without a place of its own."""
        y = getattr(mark, "y", None)
        if y is None:
            return {}
        position = {"default-y": "%g" % round(-10 * y - 20, 2)}
        x = getattr(mark, "x", 0.0) or 0.0
        if abs(x) >= 0.005:
            position["relative-x"] = "%g" % round(10 * x, 2)
        return position

    def _write_directions_before(self, parent, ev, staff):
        """The marks of an event written as directions in front of it. The
        import puts each mark it reads before those read earlier: the marks
        go out last one first, so that they come back in their order."""
        for mark in reversed(getattr(ev, "marks", [])):
            kind = mark.kind
            if kind in ("dynamics", "words", "metronome", "segno", "coda", "pedal-start", "pedal-stop",
                        "wedge", "octave", "bracket"):
                direction, dtype = self._direction(parent, mark.above, staff)
                position = self._position(mark)
                if kind == "dynamics":
                    dynamics = ET.SubElement(dtype, "dynamics", position)
                    if mark.value in _DYNAMICS_NAMES:
                        _sub(dynamics, mark.value)
                    else:
                        _sub(dynamics, "other-dynamics", mark.value)
                elif kind == "words":
                    attributes = dict(position)
                    attributes.update({"font-family": mark.face, "font-size": "%g" % mark.size})
                    if mark.bold:
                        attributes["font-weight"] = "bold"
                    if mark.italic:
                        attributes["font-style"] = "italic"
                    if mark.align in ("center", "right"):
                        attributes["justify"] = mark.align
                    words = ET.SubElement(dtype, "words", attributes)
                    words.text = mark.text
                elif kind == "metronome":
                    metronome = ET.SubElement(dtype, "metronome", position)
                    _sub(metronome, "beat-unit", mark.unit)
                    _sub(metronome, "per-minute", mark.per_minute)
                elif kind in ("segno", "coda"):
                    ET.SubElement(dtype, kind, position)
                elif kind in ("pedal-start", "pedal-stop"):
                    pedal = ET.SubElement(dtype, "pedal", position)
                    pedal.set("type", kind[6:])
                    pedal.set("line", "no")
                elif kind == "wedge":
                    _sub(dtype, "wedge", type="diminuendo" if mark.decrescendo else "crescendo",
                         number=self._number(mark))
                elif kind == "octave":
                    # Notes sounding higher than written are shown shifted down.
                    size = 15 if abs(mark.shift) >= 2 else 8
                    _sub(dtype, "octave-shift", type="down" if mark.shift > 0 else "up", size=size,
                         number=self._number(mark))
                    self.octave_shifts[self.voice_key] = self.octave_shifts.get(self.voice_key, 0) + mark.shift
                elif kind == "bracket":
                    self._write_bracket(dtype, mark, "start")
                self._finish_direction(direction, staff)

    def _write_directions_after(self, parent, ev, staff):
        """The ends of wedges and octave lines after the event that ends them."""
        for mark in getattr(ev, "ends", []):
            if mark.kind == "wedge":
                direction, dtype = self._direction(parent, mark.above, staff)
                _sub(dtype, "wedge", type="stop", number=self._number(mark))
                self._finish_direction(direction, staff)
                self._release(mark)
            elif mark.kind == "octave":
                size = 15 if abs(mark.shift) >= 2 else 8
                direction, dtype = self._direction(parent, mark.above, staff)
                _sub(dtype, "octave-shift", type="stop", size=size, number=self._number(mark))
                self._finish_direction(direction, staff)
                self._release(mark)
                self.octave_shifts[self.voice_key] = self.octave_shifts.get(self.voice_key, 0) - mark.shift
            elif mark.kind == "bracket":
                direction, dtype = self._direction(parent, mark.above, staff)
                self._write_bracket(dtype, mark, "stop")
                self._finish_direction(direction, staff)
                self._release(mark)

    def _write_bracket(self, dtype, mark, kind):
        """The start or the stop of a bracket line, with the end it has there."""
        attributes = {"type": kind, "number": self._number(mark),
                      "line-end": mark.start_end if kind == "start" else mark.stop_end}
        if mark.dashed:
            attributes["line-type"] = "dashed"
        ET.SubElement(dtype, "bracket", {k: str(v) for k, v in attributes.items()})

    def _write_note(self, parent, ev, voice_number, tuplet_mark, staff, beams=None):
        pitches = [h for h in ev.heads] if ev.kind == "note" else []
        chords = pitches if pitches else [None]
        marks = getattr(ev, "marks", [])
        for i, head in enumerate(chords):
            attributes = {}
            if ev.hidden:
                attributes["print-object"] = "no"
            note = ET.SubElement(parent, "note", attributes)
            if ev.grace:
                if getattr(ev, "tremolo", 0) == 1:
                    _sub(note, "grace", slash="yes")
                else:
                    _sub(note, "grace")
            elif getattr(ev, "small", False):
                _sub(note, "cue")
            if i > 0:
                _sub(note, "chord")
            if head is None:
                if getattr(ev, "measure_rest", False):
                    _sub(note, "rest", measure="yes")
                else:
                    _sub(note, "rest")
            elif self.unpitched_staves and (staff or 1) in self.unpitched_staves:
                (letter, alter, octave), tie_end, tie_begin = head
                unpitched = _sub(note, "unpitched")
                _sub(unpitched, "display-step", letter)
                _sub(unpitched, "display-octave", octave)
            else:
                (letter, alter, octave), tie_end, tie_begin = head
                pitch = _sub(note, "pitch")
                _sub(pitch, "step", letter)
                if alter:
                    _sub(pitch, "alter", alter)
                _sub(pitch, "octave", octave + self.octave_shifts.get(self.voice_key, 0))
            if not ev.grace:
                _sub(note, "duration", self._ticks(ev.duration))
            if head is not None:
                if tie_end:
                    _sub(note, "tie", type="stop")
                if tie_begin:
                    _sub(note, "tie", type="start")
            _sub(note, "voice", voice_number)
            if not getattr(ev, "measure_rest", False):
                if getattr(ev, "small", False) and not ev.grace:
                    _sub(note, "type", _TYPES.get(ev.step, "quarter"), size="cue")
                else:
                    _sub(note, "type", _TYPES.get(ev.step, "quarter"))
                for _ in range(ev.dots):
                    _sub(note, "dot")
            forced = getattr(ev, "forced", [])
            if head is not None and i < len(forced) and forced[i]:
                _sub(note, "accidental", _ACCIDENTALS.get(head[0][1], "natural"))
            if ev.ratio:
                modification = _sub(note, "time-modification")
                _sub(modification, "actual-notes", ev.ratio[0])
                _sub(modification, "normal-notes", ev.ratio[1])
            if head is not None and getattr(ev, "stem", None) in ("up", "down"):
                _sub(note, "stem", ev.stem)
            shapes = getattr(ev, "shapes", [])
            shape = shapes[i] if head is not None and i < len(shapes) else None
            if shape in _NOTEHEADS:
                text, filled = _NOTEHEADS[shape]
                if filled is None:
                    _sub(note, "notehead", text)
                else:
                    _sub(note, "notehead", text, filled=filled)
            if staff:
                _sub(note, "staff", _notation_staff(ev, staff, self.staff_count))
            for number, kind in (beams or {}).items():
                _sub(note, "beam", kind, number=number)
            n = None

            def notations():
                nonlocal n
                if n is None:
                    n = _sub(note, "notations")
                return n

            if head is not None and head[1]:
                _sub(notations(), "tied", type="stop")
            if head is not None and head[2]:
                _sub(notations(), "tied", type="start")
            if i == 0:
                if tuplet_mark:
                    kinds, drawn = tuplet_mark
                    for kind in kinds:
                        if drawn:
                            _sub(notations(), "tuplet", type=kind, bracket="yes")
                        else:
                            _sub(notations(), "tuplet", type=kind, bracket="no", show_number="none")
                for mark in getattr(ev, "ends", []):
                    if mark.kind == "slur":
                        _sub(notations(), "slur", type="stop", number=self._number(mark))
                        self._release(mark)
                articulations = [_ARTICULATIONS[a] for a in getattr(ev, "articulations", []) if a in _ARTICULATIONS]
                if articulations:
                    a = _sub(notations(), "articulations")
                    for name in articulations:
                        _sub(a, name)
                # Last one first, as the directions.
                for mark in reversed(marks):
                    if mark.kind == "slur":
                        _sub(notations(), "slur", type="start", number=self._number(mark),
                             placement="above" if mark.above else "below")
                    elif mark.kind == "trill":
                        _sub(_sub(notations(), "ornaments"), "trill-mark")
                    elif mark.kind in ("fermata", "fermata-inverted"):
                        _sub(notations(), "fermata", type="inverted" if mark.kind.endswith("inverted") else "upright")
                    elif mark.kind in ("up-bow", "down-bow"):
                        _sub(_sub(notations(), "technical"), mark.kind)
                if getattr(ev, "tremolo", 0) > 0 and not ev.grace:
                    _sub(_sub(notations(), "ornaments"), "tremolo", ev.tremolo, type="single")
                for number, syllabic, text, extend in getattr(ev, "lyrics", []):
                    lyric = _sub(note, "lyric", number=number)
                    if text:
                        _sub(lyric, "syllabic", syllabic)
                        _sub(lyric, "text", text)
                    if extend:
                        _sub(lyric, "extend")

    def _write_attributes(self, parent, first, keys, meter_text, clefs, staves=None, instrument=None, shown=()):
        """An attributes element; keys and clefs are lists of (staff number or
        None, value), shown a list of (staff number, whether the system from
        here shows the staff)."""
        attributes = _sub(parent, "attributes")
        if first:
            _sub(attributes, "divisions", self.divisions)
        for number, key in keys:
            k = _sub(attributes, "key", number=number) if number else _sub(attributes, "key")
            _sub(k, "fifths", key[0])
            _sub(k, "mode", "minor" if key[1] else "major")
        if meter_text is not None:
            meter = meter_of(meter_text)
            if meter is None:
                t = _sub(attributes, "time")
                _sub(t, "senza-misura")
            else:
                t = _sub(attributes, "time", symbol=meter[2]) if meter[2] else _sub(attributes, "time")
                _sub(t, "beats", meter[0])
                _sub(t, "beat-type", meter[1])
        if staves:
            _sub(attributes, "staves", staves)
        for number, clef in clefs:
            c = _sub(attributes, "clef", number=number) if number else _sub(attributes, "clef")
            _sub(c, "sign", clef[0])
            if clef[0] not in ("percussion", "none"):
                _sub(c, "line", clef[1])
            if clef[2]:
                _sub(c, "clef-octave-change", clef[2])
        if instrument is not None:
            # A staff of one line (a percussion staff) says so.
            for number, layout in enumerate(instrument.layouts, 1):
                if layout.one_line:
                    d = (_sub(attributes, "staff-details", number=number) if staves
                         else _sub(attributes, "staff-details"))
                    _sub(d, "staff-lines", 1)
            # A staff that no system shows is hidden.
            for number, staff in enumerate(instrument.staves, 1):
                if staff.hidden:
                    _sub(attributes, "staff-details", number=number, print_object="no")
        for number, visible in shown:
            _sub(attributes, "staff-details", number=number, print_object="yes" if visible else "no")
        if instrument is not None and instrument.transpose:
            chromatic = instrument.transpose
            octaves, rest = divmod(abs(chromatic), 12)
            diatonic = octaves * 7 + _TRANSPOSE_STEPS[rest]
            t = _sub(attributes, "transpose")
            _sub(t, "diatonic", -diatonic if chromatic < 0 else diatonic)
            _sub(t, "chromatic", chromatic)
        return attributes

    def _write_barline(self, parent, location, kind, ending=None):
        style = _BAR_STYLES.get(kind)
        if style is None and ending is None:
            return
        barline = _sub(parent, "barline", location=location)
        if style is not None:
            _sub(barline, "bar-style", style)
        if ending is not None:
            numbers, type_, text = ending
            _sub(barline, "ending", text if type_ == "start" else None, number=numbers, type=type_)
        if kind == "repEnd":
            _sub(barline, "repeat", direction="backward")
        elif kind == "repBegin":
            _sub(barline, "repeat", direction="forward")

    def build(self):
        score = ET.Element("score-partwise", {"version": "4.0"})
        self._write_header(score)
        part_list = _sub(score, "part-list")
        groups = part_groups(self.root, self.instruments)
        names_shown = names_shown_of(self.root)
        for number, instrument in enumerate(self.instruments):
            starting = sorted([g for g in groups if g[0] == number], key=lambda g: -g[1])
            for g in starting:
                group = _sub(part_list, "part-group", type="start", number=groups.index(g) + 1)
                if g[3]:
                    _sub(group, "group-name", g[3])
                if g[4]:
                    _sub(group, "group-abbreviation", g[4])
                _sub(group, "group-symbol", g[2])
            score_part = _sub(part_list, "score-part", id=instrument.id)
            # A name the score does not show (none, or the systems show no
            # names) is written hidden.
            if instrument.name and names_shown:
                _sub(score_part, "part-name", instrument.name)
            else:
                _sub(score_part, "part-name", instrument.name or "", print_object="no")
            if instrument.abbrev and names_shown:
                _sub(score_part, "part-abbreviation", instrument.abbrev)
            elif instrument.abbrev:
                _sub(score_part, "part-abbreviation", instrument.abbrev, print_object="no")
            if instrument.program:
                midi = _sub(score_part, "midi-instrument", id=instrument.id + "-I1")
                _sub(midi, "midi-program", instrument.program + 1)
            ending = sorted([g for g in groups if g[1] == number], key=lambda g: -g[0])
            for g in ending:
                _sub(part_list, "part-group", type="stop", number=groups.index(g) + 1)
        for part in self.parts:
            for events in part.voices:
                link_marks(events)
                link_ties(events)
        # Per instrument: its voices as (staff number, voice of the staff, measures).
        voices_of = []
        for instrument in self.instruments:
            voices = []
            for s, staff in enumerate(instrument.staves, 1):
                for v, events in enumerate(staff.voices):
                    voices.append((s, v, split_measures(events, _leading_meter(events))))
            voices_of.append(voices)
        self._collect_divisions([[m for _, _, m in voices] for voices in voices_of])
        count = max((len(m) for voices in voices_of for _, _, m in voices), default=0)
        # A measure lasts as long as its longest voice in any part.
        lengths = [max((m[index].length for voices in voices_of for _, _, m in voices if index < len(m)),
                       default=Fraction(0)) for index in range(count)]
        pickup = count > 1 and all(_starts_with_pickup([m for _, _, m in voices]) for voices in voices_of)
        # The measures that begin a system of the score after its first: the
        # import starts a system of its own where a part asks for one.
        system_starts = {time for time, system in self.system_at.items() if system > 0}
        widths = bar_widths(page_of(self.root)[0], count)
        measure_starts = []
        start = Fraction(0)
        for length in lengths:
            measure_starts.append(start)
            start += length
        for number, (instrument, voices) in enumerate(zip(self.instruments, voices_of), 1):
            xml_part = _sub(score, "part", id=instrument.id)
            states = [{"clef": None, "key": None, "time": None} for _ in instrument.staves]
            # Per staff: whether the systems so far show it.
            shown_states = [not staff.hidden for staff in instrument.staves]
            self.rests_only = [_rests_only([m[index] if index < len(m) else None for _, _, m in voices])
                               for index in range(count)]
            for index in range(count):
                attributes = {"number": str(index if pickup else index + 1)}
                if pickup and index == 0:
                    attributes["implicit"] = "yes"
                if widths:
                    attributes["width"] = widths[index]
                xml_measure = ET.SubElement(xml_part, "measure", attributes)
                shown = []
                if index == 0 or measure_starts[index] in system_starts:
                    self._write_print(xml_measure, instrument, index == 0, measure_starts[index])
                    shown = self._staves_shown(instrument, self.system_at.get(measure_starts[index], 0), shown_states)
                measures = [(s, v, m[index] if index < len(m) else None) for s, v, m in voices]
                self._write_measure(xml_measure, number, index, measures, lengths[index], states, instrument,
                                    shown)
        return score

    def _write_header(self, score):
        """Title, identification (creators and rights), page layout and the
        page texts of the first page as credits."""
        root = self.root
        space, width, height, margins = page_of(root)
        info = root.find("info")
        author = info.findtext("author") if info is not None else None
        creators = []
        for line in (author or "").splitlines():
            line = line.strip()
            if not line:
                continue
            kind, _, name = line.partition(":")
            if name and kind.strip() and " " not in kind.strip():
                creators.append((kind.strip(), name.strip()))
            else:
                creators.append(("composer", line))
        texts = page_texts(root)
        depth = (height - margins[2] - margins[3]) / space
        kinds = credit_kinds(texts, creators, depth)
        titles = [t["text"] for t, k in zip(texts, kinds) if k == "title"]
        title = titles[0] if titles else title_of(root)
        if title:
            work = _sub(score, "work")
            _sub(work, "work-title", title)
            _sub(score, "movement-title", title)
        identification = _sub(score, "identification")
        for kind, name in creators:
            _sub(identification, "creator", name, type=kind)
        for t, kind in zip(texts, kinds):
            if kind == "rights":
                _sub(identification, "rights", t["text"])
        encoding = _sub(identification, "encoding")
        software = info.findtext("encodingSoftware") if info is not None else None
        if software:
            _sub(encoding, "software", software)
        _sub(encoding, "software", "Ondivo pro MusicXML export")
        _sub(encoding, "encoding-date", datetime.date.today().isoformat())

        # A staff of five lines is 40 tenths high.
        millimetres = 4 * space
        defaults = _sub(score, "defaults")
        scaling = _sub(defaults, "scaling")
        _sub(scaling, "millimeters", "%.4g" % millimetres)
        _sub(scaling, "tenths", 40)
        tenths = 40.0 / millimetres
        page = _sub(defaults, "page-layout")
        _sub(page, "page-height", "%.2f" % (height * tenths))
        _sub(page, "page-width", "%.2f" % (width * tenths))
        page_margins = _sub(page, "page-margins", type="both")
        for name, value in zip(("left-margin", "right-margin", "top-margin", "bottom-margin"), margins):
            _sub(page_margins, name, "%.2f" % (value * tenths))
        self._write_layout_defaults(defaults)
        # The page texts (in staff spaces from the top left margin corner,
        # as the score keeps them) become credits in tenths from the bottom
        # left page corner, in the order they are read.
        left = margins[0] * tenths
        top = (height - margins[2]) * tenths
        for i in reading_order(texts):
            t = texts[i]
            credit = _sub(score, "credit", page=1)
            if kinds[i]:
                _sub(credit, "credit-type", kinds[i])
            justify = t["align"] if t["align"] in ("center", "right") else "left"
            x = t["x"] + (2 if justify == "right" else 0)
            y = t["y"]
            attributes = {"default-x": "%.2f" % (left + x * 10), "default-y": "%.2f" % (top - y * 10),
                          "justify": justify, "valign": "baseline", "font-size": "%g" % t["size"],
                          "font-family": t["face"]}
            if t["bold"]:
                attributes["font-weight"] = "bold"
            if t["italic"]:
                attributes["font-style"] = "italic"
            words = ET.SubElement(credit, "credit-words", attributes)
            words.text = t["text"]

    def _write_layout_defaults(self, defaults):
        """The systems' and staves' distances of the defaults (see LayoutPlan)."""
        plan = self.layout
        system_layout = _sub(defaults, "system-layout")
        margins = _sub(system_layout, "system-margins")
        _sub(margins, "left-margin", 0)
        _sub(margins, "right-margin", 0)
        _sub(system_layout, "system-distance", plan.system_distance)
        _sub(system_layout, "top-system-distance", (plan.top + plan.first_top - 2) * 10)
        if plan.staff_distance is not None:
            _sub(_sub(defaults, "staff-layout"), "staff-distance", plan.staff_distance)

    def _write_print(self, xml_measure, instrument, first, start):
        """The print of a system's first measure: after the first system a
        new system or page; the system's margins and distances in the first
        part's print, each staff's distance in its part's (see LayoutPlan)."""
        place = self.layout.system_of(self.system_at.get(start, 0 if first else -1))
        attributes = {}
        if not first:
            attributes["new-page" if place and place["new_page"] else "new-system"] = "yes"
        element = ET.SubElement(xml_measure, "print", attributes)
        if place is None:
            return
        if instrument is self.instruments[0]:
            system_layout = _sub(element, "system-layout")
            margins = _sub(system_layout, "system-margins")
            _sub(margins, "left-margin", place["left"])
            _sub(margins, "right-margin", place["right"])
            if place["system_distance"] is not None:
                _sub(system_layout, "system-distance", place["system_distance"])
            if place["top_system_distance"] is not None:
                _sub(system_layout, "top-system-distance", place["top_system_distance"])
        for number, staff in enumerate(instrument.staves, 1):
            position = self.parts.index(staff)
            if position == 0:
                # The first staff's own top distance, where it is not the usual one.
                distance = max(1, (self.layout.first_top - 2) * 10) if self.layout.first_top != 4 else None
            else:
                distance = place["staff_distances"].get(position)
            if distance is not None:
                _sub(_sub(element, "staff-layout", number=number), "staff-distance", distance)

    @staticmethod
    def _staves_shown(instrument, system, shown_states):
        """The staves of a part that a system shows or leaves out where the
        system before did otherwise, as (staff number, shown): a staff the
        score leaves out of a system is hidden there, also where the system
        leaves out every staff of the part (the import leaves it out again;
        shown, the reopened system would hold the part's rests on staves the
        score does not have), and a staff it shows again is shown."""
        if system is None:
            return []
        shown = [system in staff.systems for staff in instrument.staves]
        changes = []
        for number, (now, before) in enumerate(zip(shown, shown_states), 1):
            if now != before:
                changes.append((number, now))
                shown_states[number - 1] = now
        return changes

    def _write_measure(self, xml_measure, number, index, measures, length, states, instrument, shown=()):
        """One measure of a part: its barlines and endings, the signatures
        that change at its start (each staff's first voice's), the staves
        its system shows or leaves out where that changes (shown) and the
        voices one after the other."""
        several = len(instrument.staves) > 1
        self.unpitched_staves = {s for s, layout in enumerate(instrument.layouts, 1) if layout.percussion}
        self.staff_count = len(instrument.staves)
        present = [m for _, _, m in measures if m]
        left = next((m.left for m in present if m.left), None)
        # A staff's own bar line before the plain one that its rests for a
        # system without it end with.
        rights = [m.right for m in present if m.right]
        right = next((r for r in rights if r != "single"), rights[0] if rights else None)
        starting = None
        stopping = None
        for m in present:
            for ev in m.events:
                for mark in getattr(ev, "marks", []):
                    if mark.kind == "volta" and starting is None:
                        starting = mark
                for mark in getattr(ev, "ends", []):
                    if mark.kind == "volta":
                        stopping = mark
        if left or starting is not None:
            self._write_barline(xml_measure, "left", left, _ending(starting, "start") if starting else None)
        first_voice = {}
        for s, v, m in measures:
            first_voice.setdefault(s, m)
        keys, clefs = [], []
        meter = None
        for s in sorted(first_voice):
            m = first_voice[s]
            state = states[s - 1]
            changes = {}
            sources = {}
            for ev in (m.events if m else []):
                if ev.kind in ("note", "harmony") and ev.duration > 0:
                    break
                if ev.kind in ("clef", "key", "time") and not getattr(ev, "hidden", False):
                    changes.setdefault(ev.kind, _signature_value(ev))
                    sources.setdefault(ev.kind, ev)
            if index == 0:
                changes.setdefault("key", (0, False))
                changes.setdefault("time", "4/4")
            # A meter the score holds where a system begins is written even
            # when it restates the one in effect.
            written = {k: v for k, v in changes.items()
                       if state[k] != v or (k == "time" and getattr(sources.get(k), "system_start", False))}
            # A staff that begins under a percussion clef without a key of
            # its own writes none: the import keeps a key of no accidentals
            # there as a key the score holds.
            clef = changes.get("clef", state["clef"])
            if ("key" in written and state["key"] is None and written["key"] == (0, False)
                    and clef is not None and clef[0] == "percussion"
                    and ("key" not in sources or getattr(sources["key"], "implied", False))):
                del written["key"]
            state.update(changes)
            if "key" in written:
                keys.append((s if several else None, written["key"]))
            if "clef" in written:
                clefs.append((s if several else None, written["clef"]))
            if "time" in written and meter is None:
                meter = written["time"]
        styles = []
        for m in present:
            for ev in m.events:
                multi = getattr(ev, "multi", 0)
                # A multi-bar rest only where every staff of the part rests
                # in every bar it covers.
                if (multi > 1 and ("multiple-rest", multi) not in styles and index + multi <= len(self.rests_only)
                        and all(self.rests_only[index:index + multi])):
                    styles.append(("multiple-rest", multi))
                if any(mark.kind == "measure-repeat" for mark in getattr(ev, "marks", [])):
                    if ("measure-repeat", "start") not in styles:
                        styles.append(("measure-repeat", "start"))
        if self.repeat_open and ("measure-repeat", "start") not in styles:
            styles.append(("measure-repeat", "stop"))
        self.repeat_open = ("measure-repeat", "start") in styles
        if several and keys and len(keys) == len(instrument.staves) and all(k[1] == keys[0][1] for k in keys):
            keys = [(None, keys[0][1])]
        if index == 0 or keys or clefs or meter is not None or styles or shown:
            attributes = self._write_attributes(xml_measure, index == 0, keys, meter, clefs,
                                                staves=len(instrument.staves) if index == 0 and several else None,
                                                instrument=instrument if index == 0 else None, shown=shown)
            for kind, value in styles:
                style = _sub(attributes, "measure-style")
                if kind == "multiple-rest":
                    _sub(style, kind, value)
                elif value == "start":
                    _sub(style, kind, 1, type="start")
                else:
                    _sub(style, kind, type="stop")
        # A staff's later voice is written only in the systems that have it.
        measures = [(s, v, m) for s, v, m in measures if not (v > 0 and m and _voice_absent(m))]
        for k, (s, v, m) in enumerate(measures):
            voice_number = (s - 1) * 4 + v + 1 if several else v + 1
            if m:
                position = self._write_voice(xml_measure, m, voice_number, number == 1 and k == 0,
                                             states[s - 1], v == 0, s if several else None)
            else:
                position = Fraction(0)
            if position < length:
                _sub(xml_measure, "forward").append(self._duration(length - position))
            if k + 1 < len(measures) and length > 0:
                _sub(xml_measure, "backup").append(self._duration(length))
        if right or stopping is not None:
            self._write_barline(xml_measure, "right", right, _ending(stopping, "stop") if stopping is not None else None)

    def _write_voice(self, xml_measure, measure, voice_number, with_tempo, state, first_of_staff, staff):
        """The notes, harmonies, marks and (in a staff's first voice)
        signature changes of one voice of a measure, with the tempo changes
        when asked; answers the time the voice filled."""
        position = Fraction(0)
        marks = self._tuplet_marks(measure.events)
        beams = beam_marks(measure.events)
        seen_music = False
        for i, ev in enumerate(measure.events):
            if ev.kind in ("clef", "key", "time"):
                # A signature inside the bar (those at its start are written already).
                value = _signature_value(ev)
                if seen_music and first_of_staff and state[ev.kind] != value and not getattr(ev, "hidden", False):
                    state[ev.kind] = value
                    self._write_attributes(xml_measure, False,
                                           [(staff, value)] if ev.kind == "key" else [],
                                           value if ev.kind == "time" else None,
                                           [(staff, value)] if ev.kind == "clef" else [])
                continue
            if ev.kind not in ("note", "harmony"):
                continue
            seen_music = True
            while with_tempo and self.tempo_changes and self.tempo_changes[0][0] <= ev.time:
                self._write_tempo(xml_measure, self.tempo_changes.pop(0)[1])
            for harmony in ev.harmonies:
                self._write_harmony(xml_measure, harmony)
            if ev.kind == "harmony":
                if ev.duration > 0:
                    _sub(xml_measure, "forward").append(self._duration(ev.duration))
            else:
                self.voice_key = (staff, voice_number)
                self._write_directions_before(xml_measure, ev, staff)
                self._write_note(xml_measure, ev, voice_number, marks.get(i), staff, beams.get(i))
                self._write_directions_after(xml_measure, ev, staff)
            position += ev.duration
        return position

_DOCTYPE = ('<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" '
            '"http://www.musicxml.org/dtds/partwise.dtd">\n')


def serialise(score):
    if hasattr(ET, "indent"):
        ET.indent(score, space="  ")
    body = ET.tostring(score, encoding="unicode")
    return ('<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n' + _DOCTYPE + body + "\n").encode("utf-8")


_CONTAINER = """<?xml version="1.0" encoding="UTF-8"?>
<container>
  <rootfiles>
    <rootfile full-path="%s" media-type="application/vnd.recordare.musicxml+xml"/>
  </rootfiles>
</container>
"""


def write_target(target, document):
    """Writes the document to a temporary file beside the target and gives it
    the target's name when complete; nothing is left behind on failure."""
    lower = target.lower()
    compressed = lower.endswith(".mxl")
    if not (compressed or lower.endswith(".musicxml") or lower.endswith(".xml")):
        raise ExportError(_text("badTarget", target))
    folder = os.path.dirname(os.path.abspath(target))
    handle, temporary = tempfile.mkstemp(prefix=".%s." % os.path.basename(target), suffix=".part", dir=folder)
    try:
        with os.fdopen(handle, "wb") as stream:
            if compressed:
                inner = os.path.splitext(os.path.basename(target))[0] + ".musicxml"
                with zipfile.ZipFile(stream, "w") as archive:
                    archive.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.recordare.musicxml",
                                     compress_type=zipfile.ZIP_STORED)
                    archive.writestr("META-INF/container.xml", _CONTAINER % _escape_attribute(inner),
                                     compress_type=zipfile.ZIP_DEFLATED)
                    archive.writestr(inner, document, compress_type=zipfile.ZIP_DEFLATED)
            else:
                stream.write(document)
            stream.flush()
            os.fsync(stream.fileno())
        # The temporary file is private; the target gets the mode of the file
        # it replaces, or the usual mode of a new file.
        os.chmod(temporary, _target_mode(target))
        os.replace(temporary, target)
    except BaseException:
        try:
            os.remove(temporary)
        except OSError:
            pass
        raise


def _target_mode(target):
    try:
        return os.stat(target).st_mode & 0o777
    except OSError:
        pass
    umask = None
    try:
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("Umask:"):
                    umask = int(line.split()[1], 8)
    except (OSError, ValueError):
        pass
    if umask is None:
        umask = os.umask(0o022)
        os.umask(umask)
    return 0o666 & ~umask


def _escape_attribute(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;"))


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
