#!/usr/bin/env python3
"""Tests of the MusicXML script (py-ext/musicxml/export.py) on small score
files written here in the score file's XML: what the library's own writer
cannot produce yet (page objects with the title, harmony note objects) and the
rarer cases of the format (repeats, bar rests, grace notes, signature changes
across systems, other paper sizes, the open meter).

Run: python3 test_export.py <path of export.py> [unittest arguments]
"""

import array
import fcntl
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

SCRIPT = None
export = None
# The program's score tool, whose import opens every export again (beside the
# build's copy of the script unless ONDIVO_SCORE_TOOL names another).
SCORE_TOOL = None
# The C++ tests' reading of MusicXML, for its check of the schema's element order.
summary = None

_HEAD = '<?xml version="1.0" encoding="utf-8"?>\n<score xmlns="https://www.ondivo.org/ZrdXML/5.2">\n'


def chord(base, *pitches, dots=0, tuplet=None, tie=None, extra="", display="", tempo=None):
    """A "chord" element; pitches as "C5" or ("F5", 1) with an absolute alteration."""
    duration = '<duration base="%s"%s>%s</duration>' % (
        base, ' dots="%d"' % dots if dots else "", '<tuplet count="%d" />' % tuplet if tuplet else "")
    heads = ""
    for p in pitches:
        name, alter = (p, 0) if isinstance(p, str) else p
        inner = '<alter step="%d" />' % alter if alter else ""
        if tie:
            inner += '<tie %s="true" />' % tie
        heads += '<head pitch="%s">%s</head>' % (name, inner)
    return '<chord%s>%s%s%s<heads>%s</heads></chord>' % (
        ' tempo="%s"' % tempo if tempo else "", duration, display, extra, heads)


def rest(base, hidden=False, filler=False):
    display = ""
    if hidden or filler:
        display = '<display%s%s />' % (' invisible="true"' if hidden else "", ' filler="true"' if filler else "")
    return '<rest><duration base="%s" />%s</rest>' % (base, display)


def voice(*objects):
    return '<voice><noteObjects>%s</noteObjects></voice>' % "".join(objects)


def staff(layout, *voices):
    return '<staff layout="%s" defaultTime="4/4"><voices>%s</voices></staff>' % (layout, "".join(voices))


def system(*staves, tempo=None, names=None):
    return '<system%s%s><staves>%s</staves></system>' % (' tempo="%s"' % tempo if tempo else "",
                                                         ' instrNotation="%s"' % names if names else "",
                                                         "".join(staves))


def score(systems, layouts=("S",), pages='<pages left="15" top="10" right="15" bottom="10" paperSize="A4" />',
          page_objects="", info=""):
    staffs = "".join('<staffLayout description="%s"><instrument name="%s" abbrev="" /></staffLayout>' % (
        (name, "") if isinstance(name, str) else name) for name in layouts)
    return (_HEAD + info + '<layout>%s<distances><staffLines small="1.2" normal="1.75" /></distances>'
            '<staves>%s</staves></layout>%s<systems>%s</systems></score>'
            % (pages, staffs, page_objects, "".join(systems)))


def text_object(text, face="Times New Roman", height=10, basic=""):
    return ('<drawObj><text x="0" y="6"><font face="%s" height="%d" /><content>%s</content></text>%s</drawObj>'
            % (face, height, text, basic))


# The ioctls of <linux/fs.h> that read and set a file's attribute flags (as
# chattr does) and the flag that makes it immutable.
_FS_IOC_GETFLAGS = 0x80086601
_FS_IOC_SETFLAGS = 0x40086602
_FS_IMMUTABLE_FL = 0x00000010


def _set_immutable(path, on):
    """Sets or clears the immutable flag of a folder; False where the file system or the user cannot."""
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        flags = array.array("i", [0])
        fcntl.ioctl(fd, _FS_IOC_GETFLAGS, flags, True)
        flags[0] = flags[0] | _FS_IMMUTABLE_FL if on else flags[0] & ~_FS_IMMUTABLE_FL
        fcntl.ioctl(fd, _FS_IOC_SETFLAGS, flags, True)
        return True
    except OSError:
        return False
    finally:
        os.close(fd)


def lock_folder(test, folder):
    """Makes the folder read-only until the test ends: nothing can be created in it. Taking the write permission
    away is enough for an ordinary user; the super-user ignores it, so the folder is then marked immutable as
    well. Whether creating a file there now fails."""
    os.chmod(folder, 0o555)
    test.addCleanup(os.chmod, folder, 0o755)
    if os.access(folder, os.W_OK) and _set_immutable(folder, True):
        test.addCleanup(_set_immutable, folder, False)
    probe = os.path.join(folder, "probe")
    try:
        os.close(os.open(probe, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600))
    except OSError:
        return True
    os.unlink(probe)
    return False


class ScriptTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write_score(self, xml, name="Probe"):
        base = os.path.join(self.folder.name, name)
        with zipfile.ZipFile(base + ".zrdx", "w") as archive:
            archive.writestr("score.xml", xml)
        return base

    def export(self, xml, extension=".musicxml", language="-l5"):
        base = self.write_score(xml)
        target = base + extension
        result = subprocess.run([sys.executable, SCRIPT, language, "-f" + base, "-o" + target],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        if extension == ".mxl":
            with zipfile.ZipFile(target) as archive:
                data = archive.read(os.path.basename(base) + ".musicxml")
        else:
            with open(target, "rb") as stream:
                data = stream.read()
        root = ET.fromstring(data)
        summary.check_order(root)
        self.reopen(target)
        return root

    def reopen(self, target):
        """The program's own import opens the export again."""
        result = subprocess.run([SCORE_TOOL, "info", target], capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, "the import refuses the export:\n" + result.stderr)

    def notes(self, measure, voice="1"):
        """The notes of a voice of a measure as "C5:2" / "r:4" ("+" a chord note)."""
        out = []
        for note in measure.findall("note"):
            if note.findtext("voice") != voice:
                continue
            if note.find("rest") is not None:
                text = "R" if note.find("rest").get("measure") == "yes" else "r"
            else:
                p = note.find("pitch")
                text = p.findtext("step") + {"1": "#", "-1": "b", None: ""}[p.findtext("alter")] + p.findtext("octave")
            if note.find("grace") is not None:
                text = "grace " + text
            else:
                text += ":" + note.findtext("duration")
            text += "." * len(note.findall("dot"))
            out.append(("+" if note.find("chord") is not None else "") + text)
        return out


class TheScore(ScriptTestCase):
    def test_title_author_and_a_landscape_page_of_its_own_size(self):
        pages = '<pages left="15" top="10" right="15" bottom="10" landscape="true" paperSizeX="200" paperSizeY="300" />'
        page_objects = ("<pageObjects>"
                        + text_object("#", height=11)
                        + text_object("Kleines Lied", height=15, basic='<basic oddPagesExceptFirst="false" evenPages="false" />')
                        + text_object("Seite 2", height=20, basic='<basic firstPage="false" />')
                        + "</pageObjects>")
        info = "<info><author>Anna Beispiel</author><encodingSoftware>Zoreduv 9</encodingSoftware></info>"
        root = self.export(score([system(staff("S", voice(chord("1/1", "C5"))))], pages=pages,
                                 page_objects=page_objects, info=info))
        self.assertEqual(root.findtext("work/work-title"), "Kleines Lied")
        self.assertEqual(root.findtext("movement-title"), "Kleines Lied")
        self.assertEqual(root.findtext("credit/credit-words"), "Kleines Lied")
        self.assertEqual(root.findtext("identification/creator"), "Anna Beispiel")
        # 1.75 mm staff spaces: a staff of 7 mm is 40 tenths; landscape swaps the sides.
        self.assertEqual(root.findtext("defaults/scaling/millimeters"), "7")
        self.assertEqual(root.findtext("defaults/page-layout/page-width"), "1714.29")
        self.assertEqual(root.findtext("defaults/page-layout/page-height"), "1142.86")
        self.assertEqual(root.findtext("defaults/page-layout/page-margins/left-margin"), "85.71")
        self.assertEqual(root.findtext("defaults/page-layout/page-margins/top-margin"), "57.14")

    def test_named_paper_sizes(self):
        for name, width in (("Letter", "1234.29"), ("A3", "1697.14"), ("Unbekannt", "1200.00")):
            with self.subTest(name):
                pages = '<pages left="15" top="10" right="15" bottom="10" paperSize="%s" />' % name
                root = self.export(score([system(staff("S", voice(chord("1/1", "C5"))))], pages=pages))
                self.assertEqual(root.findtext("defaults/page-layout/page-width"), width)
                self.assertIsNone(root.find("work"), "no page objects, no title")

    def test_staves_are_parts_named_by_instrument_or_layout(self):
        # A staff without an instrument name: its part's name is empty and
        # hidden, not the staff layout's name (which is the part's id). A
        # system that shows no names (no instrNotation) hides every name.
        for names, flute in (("long", None), ("short", None), (None, "no")):
            with self.subTest(names):
                root = self.export(score([system(staff("Oben", voice(chord("1/1", "C5"))),
                                                 staff("Unten", voice(chord("1/1", "C4"))), names=names)],
                                         layouts=(("Oben", "Flöte"), "Unten")))
                self.assertEqual([(p.get("id"), p.findtext("part-name"), p.find("part-name").get("print-object"))
                                  for p in root.findall("part-list/score-part")],
                                 [("Oben", "Flöte", flute), ("Unten", "", "no")])
        self.assertEqual([len(p.findall("measure")) for p in root.findall("part")], [1, 1])


class TheMusic(ScriptTestCase):
    def test_signatures_change_only_where_they_differ(self):
        # Every system repeats clef, key and time; clef and key are written
        # only where they change, a time signature at a system's start also
        # where it restates the meter (the score holds it there).
        first = system(staff("S", voice('<clefSign clef="treble" /><keySign fifths="2" /><timeSign time="3/8" />',
                                        chord("1/4", "D5", dots=1))))
        second = system(staff("S", voice('<clefSign clef="treble" /><keySign fifths="2" /><timeSign time="3/8" />',
                                         chord("1/4", "D5", dots=1))))
        third = system(staff("S", voice('<clefSign clef="G2-" /><keySign fifths="-3" mode="minor" />'
                                        '<timeSign time="C" />', chord("1/1", "C5"))))
        root = self.export(score([first, second, third]))
        measures = root.findall("part/measure")
        self.assertEqual([m.get("number") for m in measures], ["1", "2", "3"])
        self.assertEqual(measures[0].findtext("attributes/divisions"), "2")
        self.assertEqual(measures[0].findtext("attributes/key/fifths"), "2")
        self.assertEqual(measures[0].findtext("attributes/time/beats") + "/" +
                         measures[0].findtext("attributes/time/beat-type"), "3/8")
        restated = measures[1].find("attributes")
        self.assertIsNotNone(restated)
        self.assertEqual([c.tag for c in restated], ["time"])
        self.assertEqual(restated.findtext("time/beats") + "/" + restated.findtext("time/beat-type"), "3/8")
        attributes = measures[2].find("attributes")
        self.assertEqual(attributes.findtext("key/fifths"), "-3")
        self.assertEqual(attributes.findtext("key/mode"), "minor")
        self.assertEqual(attributes.find("time").get("symbol"), "common")
        self.assertEqual(attributes.findtext("clef/sign") + attributes.findtext("clef/line")
                         + attributes.findtext("clef/clef-octave-change"), "G2-1")
        self.assertEqual(self.notes(measures[0]), ["D4:3."])

    def test_a_key_only_where_a_percussion_staff_holds_one(self):
        # A staff under a percussion clef writes a key of no accidentals only
        # where the score holds one; a staff of pitches writes its key of C
        # without a key sign.
        cases = [("P3", "", None), ("P3", '<keySign fifths="0" />', "0"), ("treble", "", "0")]
        for clef, key, fifths in cases:
            with self.subTest(clef=clef, key=key):
                clef_sign = '<clefSign clef="%s" />' % clef
                first = system(staff("S", voice(clef_sign + key + '<timeSign time="2/4" />', chord("1/2", "C5"))))
                later = system(staff("S", voice(clef_sign, chord("1/2", "C5"))))
                root = self.export(score([first, later]))
                measures = root.findall("part/measure")
                self.assertEqual(measures[0].findtext("attributes/key/fifths"), fifths)
                self.assertEqual(measures[0].findtext("attributes/time/beats"), "2")
                self.assertIsNone(measures[1].find("attributes/key"))

    def test_a_clef_inside_a_bar_and_grace_notes(self):
        v = voice('<clefSign clef="treble" /><timeSign time="2/4" />',
                  '<chord><duration base="1/8" noDuration="true" /><display small="true" /><heads><head pitch="D5" /></heads></chord>',
                  chord("1/4", "C5"), '<clefSign clef="bass" />', chord("1/4", "C3"))
        root = self.export(score([system(staff("S", v))]))
        measure = root.find("part/measure")
        self.assertEqual(self.notes(measure), ["grace D4", "C4:1", "C2:1"])
        clefs = [a.findtext("clef/sign") for a in measure.findall("attributes")]
        self.assertEqual(clefs, ["G", "F"])

    def test_a_clef_after_a_systems_last_note_ends_that_bar(self):
        # The first system ends in a treble clef after its last note; the
        # second begins in it and ends in a bass clef after the last note.
        # Each change is written where the score has it, after its bar's
        # note, not at the next bar's start (nor left out after the last).
        first = system(staff("S", voice('<clefSign clef="bass" /><timeSign time="2/4" />', chord("1/2", "C3"),
                                        '<clefSign clef="treble" />')))
        second = system(staff("S", voice('<clefSign clef="treble" /><timeSign time="2/4" />', chord("1/2", "C5"),
                                         '<clefSign clef="bass" />')))
        root = self.export(score([first, second]))
        measures = root.findall("part/measure")
        self.assertEqual(len(measures), 2)
        self.assertEqual([(c.tag, c.findtext("clef/sign")) for c in measures[0] if c.tag in ("note", "attributes")],
                         [("attributes", "F"), ("note", None), ("attributes", "G")])
        self.assertEqual(measures[1].find("print").get("new-system"), "yes")
        # The second system's 2/4 is written again at its start, before the note.
        self.assertEqual([(c.tag, c.findtext("clef/sign")) for c in measures[1] if c.tag in ("note", "attributes")],
                         [("attributes", None), ("note", None), ("attributes", "F")])
        self.assertEqual([c.tag for c in measures[1].find("attributes")], ["time"])
        self.assertEqual([(n.findtext("pitch/step") + n.findtext("pitch/octave"), n.findtext("type"))
                          for n in measures[1].findall("note")], [("C4", "half")])

    def test_a_clef_before_a_bar_line_ends_the_bar_before_it(self):
        # A tenor clef after the first bar's note, before the bar line that
        # closes it (the repeat's end and new start, a double bar line): the
        # score draws it before that bar line, and the export writes it at the
        # end of that bar, not after the bar line at the next bar's start.
        for line, right, left in (("repEndBegin", "backward", "forward"), ("double", None, None)):
            with self.subTest(line=line):
                v = voice('<clefSign clef="bass" /><timeSign time="2/4" />', chord("1/2", "C3"),
                          '<clefSign clef="tenor" />', '<barline type="%s" />' % line, chord("1/2", "D3"))
                root = self.export(score([system(staff("S", v))]))
                measures = root.findall("part/measure")
                self.assertEqual(len(measures), 2)
                self.assertEqual([(c.tag, c.findtext("clef/sign"), c.findtext("clef/line"))
                                  for c in measures[0] if c.tag in ("note", "attributes")],
                                 [("attributes", "F", "4"), ("note", None, None), ("attributes", "C", "4")])
                repeat = measures[0].find("barline[@location='right']/repeat")
                self.assertEqual(repeat.get("direction") if repeat is not None else None, right)
                self.assertIsNone(measures[1].find("attributes/clef"))
                repeat = measures[1].find("barline[@location='left']/repeat")
                self.assertEqual(repeat.get("direction") if repeat is not None else None, left)

    def test_a_clef_after_the_bar_line_that_closed_a_bar_stays_after_it(self):
        # The first bar ends at a repeat's end; a bass clef follows it, then a
        # plain bar line (as the import writes a bar's left bar line after
        # its signatures): the clef begins the second bar.
        v = voice('<clefSign clef="treble" /><timeSign time="2/4" />', chord("1/2", "C5"),
                  '<barline type="repEnd" />', '<clefSign clef="bass" />', '<barline />', chord("1/2", "D3"))
        root = self.export(score([system(staff("S", v))]))
        measures = root.findall("part/measure")
        self.assertEqual(len(measures), 2)
        self.assertEqual([c.findtext("clef/sign") for c in measures[0].findall("attributes")], ["G"])
        self.assertEqual(measures[0].find("barline[@location='right']/repeat").get("direction"), "backward")
        self.assertEqual([c.findtext("clef/sign") for c in measures[1].findall("attributes")], ["F"])

    def test_chords_with_accidentals_dots_and_quintuplets(self):
        v = voice('<timeSign time="4/4" />', chord("1/4", "C5", ("E5", -1), ("G5", 1), dots=1),
                  chord("1/8", "C5"),
                  # The first quintuplet draws its number and bracket, the second does not.
                  chord("1/8", "D5", tuplet=5, extra='<drawObjects><drawObj><bracket orientation="up" number="5" />'
                                                     '<basic noteRange="4" /></drawObj></drawObjects>'),
                  *[chord("1/8", "D5", tuplet=5) for _ in range(4)],
                  *[chord("1/8", "E5", tuplet=5) for _ in range(5)],
                  chord("1/8", "E5"), chord("1/8", "F5"))
        root = self.export(score([system(staff("S", v))]))
        measure = root.find("part/measure")
        self.assertEqual(self.notes(measure)[:3], ["C4:15.", "+Eb4:15.", "+G#4:15."])
        quintuplet = [n for n in root.findall("part/measure/note") if n.find("time-modification") is not None]
        self.assertEqual(len(quintuplet), 10)
        self.assertEqual({(n.findtext("time-modification/actual-notes"), n.findtext("time-modification/normal-notes"))
                          for n in quintuplet}, {("5", "4")})
        self.assertEqual([(t.get("type"), t.get("bracket"), t.get("show-number"))
                          for n in quintuplet for t in n.findall("notations/tuplet")],
                         [("start", "yes", None), ("stop", "yes", None), ("start", "no", "none"), ("stop", "no", "none")])
        self.assertEqual(measure.findtext("attributes/divisions"), "10")

    def test_a_tuplet_of_one_dotted_note_starts_and_stops_on_it(self):
        # A dotted half as six eighths in the time of four, then a dotted
        # quarter as a triplet, each a tuplet of its own with its bracket;
        # then two eighths of a duplet (two in the time of three) and three
        # dotted quarters in the time of two, a group each.
        bracket = ('<drawObjects><drawObj><bracket orientation="up" number="%d" /><basic noteRange="%d" />'
                   '</drawObj></drawObjects>')
        v = voice('<timeSign time="4/4" />',
                  chord("1/2", "G4", dots=1, tuplet=6, extra=bracket % (6, 0)),
                  chord("1/4", "A4", dots=1, tuplet=3, extra=bracket % (3, 0)))
        duplet = '<duration base="1/8"><tuplet count="2" tripartite="true" prolong="true" /></duration>'
        w = voice('<timeSign time="6/8" />',
                  '<chord>%s%s<heads><head pitch="C5" /></heads></chord>' % (duplet, bracket % (2, 1)),
                  '<chord>%s<heads><head pitch="D5" /></heads></chord>' % duplet)
        x = voice('<timeSign time="4/4" />',
                  chord("1/4", "E5", dots=1, tuplet=3, extra=bracket % (3, 2)),
                  chord("1/4", "F5", dots=1, tuplet=3), chord("1/4", "G5", dots=1, tuplet=3), chord("1/4", "A5"))
        root = self.export(score([system(staff("S", v)), system(staff("S", w)), system(staff("S", x))]))
        seen = []
        for note in root.findall("part/measure/note"):
            if note.find("time-modification") is None:
                continue
            seen.append((note.findtext("pitch/step"),
                         note.findtext("time-modification/actual-notes") + ":"
                         + note.findtext("time-modification/normal-notes"),
                         [(t.get("type"), t.get("bracket")) for t in note.findall("notations/tuplet")]))
        self.assertEqual(seen, [("G", "6:4", [("start", "yes"), ("stop", "yes")]),
                                ("A", "3:2", [("start", "yes"), ("stop", "yes")]),
                                ("C", "2:3", [("start", "yes")]),
                                ("D", "2:3", [("stop", "yes")]),
                                ("E", "3:2", [("start", "yes")]),
                                ("F", "3:2", []),
                                ("G", "3:2", [("stop", "yes")])])

    def test_lyrics_with_syllables_extenders_and_two_verses(self):
        def sung(pitch, *verses):
            lyric = "".join('<verse i="%d"%s%s>%s</verse>' % (
                i, ' hyphen="true"' if hyphen else "", ' extender="true"' if extender else "", text)
                for i, text, hyphen, extender in verses)
            return chord("1/4", pitch, extra="<lyric>%s</lyric>" % lyric)
        v = voice('<timeSign time="4/4" />',
                  sung("C5", (0, "Hal", True, False), (1, "so", False, False)),
                  sung("D5", (0, "le", True, False)),
                  sung("E5", (0, "lu", False, True)),
                  chord("1/4", "F5"))
        root = self.export(score([system(staff("S", v))]))
        lyrics = [(n.findtext("pitch/step"), l.get("number"), l.findtext("syllabic"), l.findtext("text"),
                   l.find("extend") is not None)
                  for n in root.find("part/measure").findall("note") for l in n.findall("lyric")]
        self.assertEqual(lyrics, [("C", "1", "begin", "Hal", False), ("C", "2", "single", "so", False),
                                  ("D", "1", "middle", "le", False), ("E", "1", "end", "lu", True)])

    def test_bar_rests_repeats_and_the_open_meter(self):
        v = voice('<timeSign time="3/4" />', '<barline type="repBegin" />', chord("1/2", "C5", dots=1),
                  '<rest><duration base="2" /></rest>', '<barline type="repEnd" />', chord("1/2", "C5", dots=1),
                  '<barline type="double" />', '<timeSign time="infinite" />', chord("1/1", "C5"), chord("1/1", "D5"),
                  '<barline type="dashed" />', chord("1/4", "E5"), '<barline type="end" />')
        root = self.export(score([system(staff("S", v))]))
        measures = root.findall("part/measure")
        self.assertEqual([self.notes(m) for m in measures],
                         [["C4:3."], ["R:3"], ["R:3"], ["C4:3."], ["C4:4", "D4:4"], ["E4:1"]])
        bars = [(b.get("location"), b.findtext("bar-style"), b.find("repeat").get("direction")
                 if b.find("repeat") is not None else None) for m in measures for b in m.findall("barline")]
        self.assertEqual(bars, [("left", "heavy-light", "forward"), ("right", "light-heavy", "backward"),
                                ("right", "light-light", None), ("right", "dashed", None),
                                ("right", "light-heavy", None)])
        self.assertIsNotNone(measures[4].find("attributes/time/senza-misura"))

    def _bar_lines(self, root):
        """Per measure its bar lines as (location, style, repeat direction)."""
        return [[(b.get("location"), b.findtext("bar-style"),
                  b.find("repeat").get("direction") if b.find("repeat") is not None else None)
                 for b in m.findall("barline")] for m in root.findall("part/measure")]

    def test_a_repeats_end_stays_where_the_next_system_opens_with_a_plain_bar_line(self):
        first = voice('<timeSign time="2/4" />', chord("1/2", "C5"), '<barline type="repEnd" />')
        second = voice('<barline type="single" />', chord("1/2", "D5"), '<barline type="end" />')
        root = self.export(score([system(staff("S", first)), system(staff("S", second))]))
        self.assertEqual(self._bar_lines(root),
                         [[("right", "light-heavy", "backward")], [("right", "light-heavy", None)]])

    def test_a_repeats_start_after_a_short_bar_opens_the_next_bar(self):
        v = voice('<timeSign time="2/4" />', chord("1/4", "C5"), '<barline type="repBegin" />', chord("1/2", "D5"),
                  '<barline type="repEnd" />')
        root = self.export(score([system(staff("S", v))]))
        measures = root.findall("part/measure")
        self.assertEqual([self.notes(m) for m in measures], [["C4:1"], ["D4:2"]])
        self.assertEqual(self._bar_lines(root),
                         [[], [("left", "heavy-light", "forward"), ("right", "light-heavy", "backward")]])

    def test_tempo_from_systems_and_marks_in_any_part(self):
        top = voice('<timeSign time="2/4" />', chord("1/2", "C5"), chord("1/2", "C5"))
        bottom = voice('<timeSign time="2/4" />', chord("1/2", "C4"), chord("1/2", "C4", tempo="72.5"))
        second = system(staff("A", voice(chord("1/2", "C5"))), staff("B", voice(chord("1/2", "C4"))), tempo="72.5")
        third = system(staff("A", voice(chord("1/2", "C5"))), staff("B", voice(chord("1/2", "C4"))), tempo="90")
        root = self.export(score([system(staff("A", top), staff("B", bottom), tempo="60"), second, third],
                                 layouts=("A", "B")))
        first_part = root.find("part")
        # The tempo sounds without a drawn metronome mark, which the score does not show.
        tempos = [(m.get("number"), d.get("tempo")) for m in first_part.findall("measure") for d in m.findall("sound")]
        self.assertEqual(tempos, [("1", "60"), ("2", "72.5"), ("4", "90")])
        self.assertEqual(root.findall("part/measure/direction"), [])
        self.assertEqual(root.findall("part")[1].findall("measure/sound"), [])

    def test_staves_that_appear_in_only_some_systems(self):
        # "B" starts in the second system; "C" is missing from the second.
        first = system(staff("A", voice('<timeSign time="3/4" />', chord("1/2", "C5", dots=1),
                                        chord("1/2", "D5", dots=1))),
                       staff("C", voice('<clefSign clef="bass" /><timeSign time="3/4" />', chord("1/2", "C3", dots=1),
                                        chord("1/2", "C3", dots=1))))
        second = system(staff("A", voice(chord("1/2", "E5", dots=1))),
                        staff("B", voice('<clefSign clef="treble" />', chord("1/4", "G4"), chord("1/2", "A4"))))
        third = system(staff("A", voice(chord("1/2", "F5", dots=1))),
                       staff("B", voice(chord("1/2", "B4", dots=1))),
                       staff("C", voice(chord("1/2", "D3", dots=1))))
        root = self.export(score([first, second, third], layouts=("A", "B", "C")))
        # The parts in the order of the score's staff layouts (which the third
        # system shows), not in the order the first two systems meet them.
        ids = [p.get("id") for p in root.findall("part-list/score-part")]
        self.assertEqual(ids, ["A", "B", "C"])
        a, b, c = (root.findall("part")[i] for i in range(3))
        self.assertEqual([p.get("id") for p in (a, b, c)], ids)
        self.assertEqual([len(p.findall("measure")) for p in (a, b, c)], [4, 4, 4])
        self.assertEqual([self.notes(m) for m in b.findall("measure")],
                         [["R:3"], ["R:3"], ["G3:1", "A3:2"], ["B3:3."]])
        self.assertEqual(b.find("measure/attributes/time/beats").text, "3")
        self.assertEqual([self.notes(m) for m in c.findall("measure")],
                         [["C2:3."], ["C2:3."], ["R:3"], ["D2:3."]])


    def test_staves_that_enter_later_keep_their_place_clef_and_key(self):
        # A choir over a piano, the choir's staves hidden in the first
        # system: they enter above the piano, and rest until then, hidden,
        # in the clef and key they enter with.
        piano = '<keySign fifths="1" /><timeSign time="3/4" />'
        first = system(staff("Klavier", voice('<clefSign clef="treble" />' + piano, chord("1/2", "D5", dots=1))))
        second = system(staff("Sopran", voice('<clefSign clef="treble" /><keySign fifths="1" />',
                                              chord("1/2", "B4", dots=1))),
                        staff("Bass", voice('<clefSign clef="bass" /><keySign fifths="1" />',
                                            chord("1/2", "G3", dots=1))),
                        staff("Klavier", voice('<keySign fifths="1" />', chord("1/2", "D5", dots=1))))
        root = self.export(score([first, second], layouts=("Sopran", "Bass", "Klavier")))
        self.assertEqual([p.get("id") for p in root.findall("part-list/score-part")],
                         ["Sopran", "Bass", "Klavier"])
        for part, sign, line in zip(root.findall("part"), ("G", "F", "G"), ("2", "4", "2")):
            attributes = part.find("measure/attributes")
            self.assertEqual((attributes.findtext("clef/sign"), attributes.findtext("clef/line"),
                              attributes.findtext("key/fifths")), (sign, line, "1"), part.get("id"))
            self.assertEqual(len(part.findall("measure")), 2)
        # The later bar restates neither (the piano gives its key in its
        # second system, as the score writes it at every system start).
        for part in root.findall("part"):
            for attributes in part.findall("measure[2]/attributes"):
                self.assertEqual([c.tag for c in attributes if c.tag != "staff-details"], [], part.get("id"))
        # The first system has no choir staves: they are hidden there and
        # shown where the second system begins; the piano's are never hidden.
        def details(part, number):
            return [d.get("print-object") for d in part.findall("measure[%d]/attributes/staff-details" % number)]
        self.assertEqual([(details(p, 1), details(p, 2)) for p in root.findall("part")],
                         [(["no"], ["yes"]), (["no"], ["yes"]), ([], [])])

    def test_a_part_that_a_system_leaves_out_is_hidden_there(self):
        # Three parts of one staff; the second system has no staff of the
        # middle part, the third has it again. The part keeps its measure
        # there as a bar rest, hidden by its staff details, and is shown
        # again where the third system begins; the other parts hide nothing.
        def bar(staff_name, pitch, first=False):
            return staff(staff_name, voice(('<timeSign time="4/4" />' if first else "") + chord("1/1", pitch)))
        systems = [system(bar("S", "G5", True), bar("A", "E5", True), bar("B", "C4", True)),
                   system(bar("S", "A5"), bar("B", "F4")),
                   system(bar("S", "B5"), bar("A", "D5"), bar("B", "G3"))]
        root = self.export(score(systems, layouts=("S", "A", "B")))
        shown = []
        for part in root.findall("part"):
            measures = part.findall("measure")
            self.assertEqual(len(measures), 3, part.get("id"))
            shown.append([[d.get("print-object") for d in m.findall("attributes/staff-details")] for m in measures])
        self.assertEqual(shown, [[[], [], []], [[], ["no"], ["yes"]], [[], [], []]])
        alto = root.findall("part")[1].findall("measure")
        self.assertEqual(alto[1].find("note/rest").get("measure"), "yes")
        self.assertIsNotNone(alto[2].find("note/pitch"))

    def test_every_system_start_whatever_staff_begins_it(self):
        # The top staff is missing from the second system: that system still
        # begins on a new line, in every part.
        def bar(staff_name, pitch, first=False):
            return staff(staff_name, voice(('<timeSign time="2/4" />' if first else "") + chord("1/2", pitch)))
        systems = [system(bar("A", "C5", True), bar("B", "C4", True)), system(bar("B", "D4")),
                   system(bar("A", "E5"), bar("B", "E4"))]
        root = self.export(score(systems, layouts=("A", "B")))
        for part in root.findall("part"):
            starts = [m.get("number") for m in part.findall("measure")
                      if m.find("print") is not None and m.find("print").get("new-system") == "yes"]
            self.assertEqual(starts, ["2", "3"], part.get("id"))

    def test_system_distances_run_between_staff_lines(self):
        # The score places middle lines: 15 spaces of systems' top and the
        # first staff's 4 above its middle line, 14 between systems beside
        # the 4 below the last staff's and the 4 above the first staff's; the
        # second system 2 further down, the third (on a page of its own) 13
        # below the first staff's room. The file's distances run from the
        # margin or the bottom line before to a top line, 2 spaces from the
        # middle line.
        def bar(staff_name, pitch, first=False, extra=0):
            extra_xml = '<extraDistance top="%d" />' % extra if extra else ""
            return ('<staff layout="%s" defaultTime="4/4">%s<voices>%s</voices></staff>'
                    % (staff_name, extra_xml, voice(('<timeSign time="4/4" />' if first else "") + chord("1/1", pitch))))
        systems = [system(bar("A", "C5", True), bar("B", "C4", True)), system(bar("A", "D5", extra=2), bar("B", "D4")),
                   system(bar("A", "E5", extra=13), bar("B", "E4"))]
        systems[1] = systems[1].replace("<system>", '<system pageBreak="true">')
        xml = score(systems, layouts=("A", "B"))
        xml = xml.replace('<staffLines small="1.2" normal="1.75" />',
                          '<staffLines small="1.2" normal="1.75" /><systems top="15" between="14" />')
        xml = xml.replace('<staffLayout description="A"><instrument name="" abbrev="" /></staffLayout>',
                          '<staffLayout description="A"><instrument name="" abbrev="" />'
                          '<distances top="4" bottom="5" /></staffLayout>')
        xml = xml.replace('<staffLayout description="B"><instrument name="" abbrev="" /></staffLayout>',
                          '<staffLayout description="B"><instrument name="" abbrev="" />'
                          '<distances top="5" bottom="4" /></staffLayout>')
        root = self.export(xml)
        self.assertEqual(root.findtext("defaults/system-layout/system-distance"), "180")
        self.assertEqual(root.findtext("defaults/system-layout/top-system-distance"), "170")
        self.assertEqual(root.findtext("defaults/staff-layout/staff-distance"), "60")
        measures = root.find("part").findall("measure")
        given = [(m.find("print").get("new-page"), m.findtext("print/system-layout/system-distance"),
                  m.findtext("print/system-layout/top-system-distance")) for m in measures]
        self.assertEqual(given, [(None, None, "170"), (None, "200", None), ("yes", None, "150")])

class TheMarks(ScriptTestCase):
    def drawn(self, *objects, span=0):
        """A drawObjects element with the objects, each spanning span objects."""
        basic = '<basic noteRange="%d" />' % span if span else ""
        return "<drawObjects>%s</drawObjects>" % "".join("<drawObj>%s%s</drawObj>" % (o, basic) for o in objects)

    def test_octave_lines_slurs_and_wedges_start_and_end_at_their_notes(self):
        cases = [
            # (drawing object, what starts before the first note, what ends after the third)
            ('<octaveClef octave="1" />', ("octave-shift", "down", "8"), ("octave-shift", "stop", "8")),
            ('<octaveClef octave="-1" />', ("octave-shift", "up", "8"), ("octave-shift", "stop", "8")),
            ('<octaveClef octave="2" />', ("octave-shift", "down", "15"), ("octave-shift", "stop", "15")),
            ('<wedge x1="0" y1="4" x2="1" y2="4" decrescendo="true" />', ("wedge", "diminuendo", None),
             ("wedge", "stop", None)),
        ]
        for drawn, start, stop in cases:
            with self.subTest(drawn=drawn):
                v = voice('<timeSign time="4/4" />', chord("1/4", "C5", extra=self.drawn(drawn, span=2)),
                          chord("1/4", "D5"), chord("1/4", "E5"), chord("1/4", "F5"))
                root = self.export(score([system(staff("S", v))]))
                measure = root.find("part/measure")
                order = [("note", n.findtext("pitch/step")) if n.tag == "note" else
                         (n[0][0].tag, n[0][0].get("type"), n[0][0].get("size")) for n in measure
                         if n.tag in ("note", "direction")]
                self.assertEqual(order, [start, ("note", "C"), ("note", "D"), ("note", "E"), stop, ("note", "F")])

    def test_a_continued_copy_at_a_system_break_is_no_mark_of_its_own(self):
        # The library breaks a system inside a mark: the mark keeps its whole
        # range, the next system's first note a copy marked as continued.
        marks = ('<slur x1="0" y1="-3" x2="1" y2="-3" x3="0" y3="-4" x4="1" y4="-4" />',
                 '<wedge x1="0" y1="4" x2="1" y2="4" />', '<octaveClef octave="1" />')
        whole = "<drawObjects>%s</drawObjects>" % "".join(
            '<drawObj>%s<basic noteRange="2" /></drawObj>' % m for m in marks)
        copies = "<drawObjects>%s</drawObjects>" % "".join(
            '<drawObj>%s<basic continued="true" /></drawObj>' % m for m in marks)
        first = system(staff("S", voice('<timeSign time="2/4" />', chord("1/4", "C5"),
                                        chord("1/4", "D5", extra=whole))))
        second = system(staff("S", voice(chord("1/4", "E5", extra=copies), chord("1/4", "F5"))))
        root = self.export(score([first, second]))
        measures = root.findall("part/measure")
        kinds = [(m.get("number"), e.tag, e.get("type")) for m in measures
                 for e in m.iter() if e.tag in ("slur", "wedge", "octave-shift")]
        self.assertEqual(sorted(kinds), [("1", "octave-shift", "down"), ("1", "slur", "start"),
                                         ("1", "wedge", "crescendo"), ("2", "octave-shift", "stop"),
                                         ("2", "slur", "stop"), ("2", "wedge", "stop")])
        # One octave line: the notes under it sound an octave higher, once.
        self.assertEqual([self.notes(m) for m in measures], [["C4:1", "D5:1"], ["E5:1", "F5:1"]])

    def test_a_volta_without_numbers_is_a_bracket_line(self):
        cases = [
            # (volta, the bracket's start, its stop)
            ('<volta x1="0" y="-4.5" x2="1" />', ("above", "start", "down", None), ("above", "stop", "down", None)),
            ('<volta x1="0" y="4.5" x2="1" leftBent="false" rightBent="false" dotted="true" />',
             ("below", "start", "none", "dashed"), ("below", "stop", "none", "dashed")),
            ('<volta x1="0" y="-4.5" x2="1" upBent="true" rightBent="false" />',
             ("above", "start", "up", None), ("above", "stop", "none", None)),
        ]
        for drawn, start, stop in cases:
            with self.subTest(drawn=drawn):
                v = voice('<timeSign time="3/4" />', chord("1/4", "C5", extra=self.drawn(drawn, span=1)),
                          chord("1/4", "D5"), chord("1/4", "E5"))
                root = self.export(score([system(staff("S", v))]))
                measure = root.find("part/measure")
                self.assertIsNone(measure.find("barline/ending"))
                brackets = [(d.get("placement"), b.get("type"), b.get("line-end"), b.get("line-type"))
                            for d in measure.findall("direction") for b in d.iter("bracket")]
                self.assertEqual(brackets, [start, stop])
                order = [n.tag for n in measure if n.tag in ("note", "direction")]
                self.assertEqual(order, ["direction", "note", "note", "direction", "note"])
        # A volta with its number is an ending.
        v = voice('<timeSign time="3/4" />', chord("1/2", "C5", dots=1, extra=self.drawn(
            '<volta x1="0" y="-5.5" x2="1" firstNumber="1" />')))
        root = self.export(score([system(staff("S", v))]))
        self.assertEqual([e.get("number") for e in root.iter("ending")], ["1", "1"])
        self.assertEqual(list(root.iter("bracket")), [])

    def test_a_slur_dynamics_words_and_articulations(self):
        first = chord("1/4", "C5", extra=self.drawn(
            '<slur x1="0" y1="-3" x2="1" y2="-3" x3="0" y3="-4" x4="1" y4="-4" />', span=1)
            + '<articulation type="staccato tenuto" />')
        second = chord("1/4", "D5", extra=self.drawn(
            '<text x="0" y="4.5"><font face="zovadav3" height="18" /><content>j</content></text>',
            '<text x="0" y="-3.5"><font face="Times New Roman" height="10" italic="true" /><content>dolce</content></text>'))
        v = voice('<timeSign time="2/4" />', first, second)
        root = self.export(score([system(staff("S", v))]))
        notes = root.findall("part/measure/note")
        self.assertEqual([(s.get("type"), s.get("number")) for n in notes for s in n.findall("notations/slur")],
                         [("start", "1"), ("stop", "1")])
        self.assertEqual([a.tag for a in notes[0].findall("notations/articulations/*")], ["staccato", "tenuto"])
        directions = root.findall("part/measure/direction")
        self.assertEqual(sorted((d.get("placement"), d[0][0].tag) for d in directions),
                         [("above", "words"), ("below", "dynamics")])
        words = root.find("part/measure/direction/direction-type/words")
        self.assertEqual((words.text, words.get("font-style")), ("dolce", "italic"))
        self.assertIsNotNone(root.find("part/measure/direction/direction-type/dynamics/mf"))

    def test_texts_keep_their_place(self):
        # Texts of one note at their own heights and offsets: MusicXML gives
        # a direction's height in tenths above the staff's top line (two
        # staff spaces above its middle line, ten tenths a space) and its
        # shift in tenths to the right; without them a reader stacks every
        # text of a side at one spot.
        def text(x, y, content, face="Times New Roman", height=10):
            return ('<text x="%s" y="%s"><font face="%s" height="%d" /><content>%s</content></text>'
                    % (x, y, face, height, content))
        marks = self.drawn(text("0", "-6", "Andante con moto", height=12), text("1.5", "-3.5", "dolce"),
                           text("0", "5", "j", face="zovadav3", height=18),
                           text("-2", "-8.5", '\u00a2"="72', face="zovadav3", height=18),
                           text("0", "7.25", "poco a poco"))
        v = voice('<timeSign time="2/4" />', chord("1/2", "C5", extra=marks))
        root = self.export(score([system(staff("S", v))]))
        places = sorted((d.get("placement"), d[0][0].tag, d[0][0].get("default-y"), d[0][0].get("relative-x"))
                        for d in root.findall("part/measure/direction"))
        self.assertEqual(places, [("above", "metronome", "65", "-20"), ("above", "words", "15", "15"),
                                  ("above", "words", "40", None), ("below", "dynamics", "-70", None),
                                  ("below", "words", "-92.5", None)])

    def test_slurs_keep_their_side(self):
        # The side of a slur is where its ends lie against the notes: y below zero above the stave.
        for y, placement in (("-3", "above"), ("3", "below")):
            with self.subTest(placement):
                slur = '<slur x1="0" y1="%s" x2="1" y2="%s" x3="0" y3="%s" x4="1" y4="%s" />' % (y, y, y, y)
                v = voice('<timeSign time="2/4" />', chord("1/4", "C5", extra=self.drawn(slur, span=1)),
                          chord("1/4", "D5"))
                root = self.export(score([system(staff("S", v))]))
                slurs = [(s.get("type"), s.get("placement")) for s in root.findall("part/measure/note/notations/slur")]
                self.assertEqual(slurs, [("start", placement), ("stop", None)])

    def test_fermatas_bowings_and_stems(self):
        marks = [("u", "fermata", "upright"), ("k", "fermata", "inverted"), ("Z", "up-bow", None),
                 ("Y", "down-bow", None)]
        glyph = '<text x="0" y="-4"><font face="zovadav3" height="18" /><content>%s</content></text>'
        chords = [chord("1/4", "C5", extra=self.drawn(glyph % g) + '<stem dir="%s" />' % ("up", "down")[i % 2])
                  for i, (g, _, _) in enumerate(marks)]
        root = self.export(score([system(staff("S", voice('<timeSign time="4/4" />', *chords)))]))
        notes = root.findall("part/measure/note")
        self.assertEqual(len(notes), 4)
        shown = []
        for note in notes:
            fermata = note.find("notations/fermata")
            technical = [t.tag for t in note.findall("notations/technical/*")]
            shown.append(("fermata", fermata.get("type")) if fermata is not None else (technical or [None])[0])
        self.assertEqual(shown, [("fermata", "upright"), ("fermata", "inverted"), "up-bow", "down-bow"])
        self.assertEqual([n.findtext("stem") for n in notes], ["up", "down", "up", "down"])
        # A chord without a stem direction leaves it to the reader.
        root = self.export(score([system(staff("S", voice('<timeSign time="1/4" />', chord("1/4", "C5"))))]))
        self.assertIsNone(root.find("part/measure/note/stem"))

    def test_beams_group_the_flagged_notes(self):
        cases = [
            # (the notes of a 2/4 bar, the beams of each note as "level:kind")
            ([chord("1/8", "C5"), chord("1/8", "D5"), chord("1/8", "E5"), chord("1/8", "F5")],
             [["1:begin"], ["1:continue"], ["1:continue"], ["1:end"]]),
            # The score splits the beam after the second note; a rest ends a group too.
            ([chord("1/8", "C5", extra='<beam group="split" />'), chord("1/8", "D5"), rest("1/8"), chord("1/8", "F5")],
             [[], [], [], []]),
            ([chord("1/8", "C5"), chord("1/8", "D5", extra='<beam group="split" />'), chord("1/8", "E5"),
              chord("1/8", "F5")],
             [["1:begin"], ["1:end"], ["1:begin"], ["1:end"]]),
            # Sixteenths beside an eighth: the second level ends in a hook where it has no neighbour.
            ([chord("1/8", "C5"), chord("1/16", "D5"), chord("1/16", "E5"), chord("1/4", "F5")],
             [["1:begin"], ["1:continue", "2:begin"], ["1:end", "2:end"], []]),
            ([chord("1/16", "C5"), chord("1/8", "D5", dots=1), chord("1/4", "F5")],
             [["1:begin", "2:forward hook"], ["1:end"], []]),
            ([chord("1/8", "C5", dots=1), chord("1/16", "D5"), chord("1/4", "F5")],
             [["1:begin"], ["1:end", "2:backward hook"], []]),
        ]
        for notes, beams in cases:
            with self.subTest(beams=beams):
                root = self.export(score([system(staff("S", voice('<timeSign time="2/4" />', *notes)))]))
                shown = [["%s:%s" % (b.get("number"), b.text) for b in n.findall("beam")]
                         for n in root.findall("part/measure/note")]
                self.assertEqual(shown, beams)

    def test_a_piano_is_one_part_of_two_staves(self):
        # The staves of one instrument by their names, as the import gives them.
        self.check_piano("P1", "P1-2", "P1")
        # Or by the brace from a first staff that carries the pair's name.
        self.check_piano("Oben", "Unten", "Oben")

    def check_piano(self, top, bottom, part_id):
        layouts = ('<staffLayout description="%s"><instrument name="" abbrev="" pairName="Klavier" pairAbbrev="Kl." />'
                   '</staffLayout><staffLayout description="%s"><instrument name="" abbrev="" /></staffLayout>'
                   % (top, bottom))
        xml = score([system(staff(top, voice('<clefSign clef="treble" /><timeSign time="2/4" />', chord("1/2", "C5"))),
                            staff(bottom, voice('<clefSign clef="bass" /><timeSign time="2/4" />', chord("1/2", "C3"))))])
        xml = xml.replace('<staffLayout description="S"><instrument name="" abbrev="" /></staffLayout>', layouts)
        xml = xml.replace("</staves></layout>",
                          '</staves><brackets><bracket from="0" to="1" curly="true" /></brackets></layout>')
        root = self.export(xml)
        self.assertEqual([(p.get("id"), p.findtext("part-name"), p.findtext("part-abbreviation"))
                          for p in root.findall("part-list/score-part")], [(part_id, "Klavier", "Kl.")])
        self.assertEqual(root.findall("part-list/part-group"), [])
        measure = root.find("part/measure")
        self.assertEqual(measure.findtext("attributes/staves"), "2")
        self.assertEqual([(c.get("number"), c.findtext("sign")) for c in measure.findall("attributes/clef")],
                         [("1", "G"), ("2", "F")])
        self.assertEqual([(n.findtext("staff"), n.findtext("voice")) for n in measure.findall("note")],
                         [("1", "1"), ("2", "5")])


class TheNotesAsWritten(ScriptTestCase):
    def test_a_tie_only_on_the_heads_the_next_chord_continues(self):
        # A chord tied in the program ties every head: only A5 goes on, across
        # the bar line and into the next system.
        first = voice('<timeSign time="2/4" />', chord("1/4", "C5"), chord("1/4", "F4", "C5", "A5", tie="begin"))
        second = voice('<timeSign time="2/4" />', chord("1/4", "A5", "D5", tie="end"), chord("1/4", "G5"))
        root = self.export(score([system(staff("S", first)), system(staff("S", second))]))
        ties = [(n.findtext("pitch/step") + n.findtext("pitch/octave"), [t.get("type") for t in n.findall("tie")],
                 [t.get("type") for t in n.findall("notations/tied")]) for n in root.findall("part/measure/note")]
        self.assertEqual(ties, [("C4", [], []), ("F3", [], []), ("C4", [], []), ("A4", ["start"], ["start"]),
                                ("A4", ["stop"], ["stop"]), ("D4", [], []), ("G4", [], [])])

    def test_each_head_keeps_its_own_tie(self):
        # Heads as (pitch, tie): the tie element of that head in the score
        # file ("begin", "end", "begin end" or None); per case the two chords
        # of a bar of 2/4 and what each written note's tie elements say.
        def tied_chord(*heads):
            inner = ""
            for name, tie in heads:
                alter = '<alter step="-1" />' if name.startswith("Bb") else ""
                ties = "".join(' %s="true"' % end for end in (tie or "").split())
                inner += '<head pitch="%s">%s%s</head>' % (name.replace("Bb", "B"), alter,
                                                           "<tie%s />" % ties if ties else "")
            return '<chord><duration base="1/4" /><heads>%s</heads></chord>' % inner

        cases = [
            # One head of two tied, the next chord strikes the other again.
            ("one head of a chord", [("Bb3", None), ("G4", "begin")], [("Bb3", None), ("G4", "end")],
             [("Bb2", []), ("G3", ["start"]), ("Bb2", []), ("G3", ["stop"])]),
            # A tie the file never ends: written as it is, not completed.
            ("into nothing", [("C5", "begin")], [("C5", None)], [("C4", ["start"]), ("C4", [])]),
            ("to another pitch", [("C5", "begin")], [("D5", None)], [("C4", ["start"]), ("D4", [])]),
            ("from nothing", [("C5", None)], [("D5", "end")], [("C4", []), ("D4", ["stop"])]),
            # The chord before ties another head on: this end is not drawn.
            ("end the chord before does not start", [("C5", None), ("E5", "begin")],
             [("C5", "end"), ("E5", "end")], [("C4", []), ("E4", ["start"]), ("C4", []), ("E4", ["stop"])]),
            # A chord that ends ties on other heads takes none to a missing pitch.
            ("to a chord ending other ties", [("C5", "begin"), ("G5", "begin")], [("C5", "end"), ("A5", "end")],
             [("C4", ["start"]), ("G4", []), ("C4", ["stop"]), ("A4", [])]),
        ]
        for name, first, second, expected in cases:
            with self.subTest(name):
                v = voice('<timeSign time="2/4" />', tied_chord(*first), tied_chord(*second))
                root = self.export(score([system(staff("S", v))]))
                ties = []
                for n in root.findall("part/measure/note"):
                    pitch = n.findtext("pitch/step") + ("b" if n.findtext("pitch/alter") == "-1" else "") \
                        + n.findtext("pitch/octave")
                    kinds = [t.get("type") for t in n.findall("tie")]
                    self.assertEqual(kinds, [t.get("type") for t in n.findall("notations/tied")])
                    ties.append((pitch, kinds))
                self.assertEqual(ties, expected)

    def test_grace_notes_after_a_bars_last_note_end_that_bar(self):
        post = '<chord><duration base="1/16" noDuration="true" /><display small="true" postGrace="true" />' \
               '<heads><head pitch="%s" /></heads></chord>'
        v = voice('<timeSign time="2/4" />', chord("1/2", "C5"), post % "D5", post % "E5", chord("1/2", "F5"))
        root = self.export(score([system(staff("S", v))]))
        measures = root.findall("part/measure")
        self.assertEqual([self.notes(m) for m in measures], [["C4:2", "grace D4", "grace E4"], ["F4:2"]])

    def test_a_chord_or_rest_drawn_on_the_other_staff_is_written_on_it(self):
        layouts = ('<staffLayout description="P1"><instrument name="" abbrev="" pairName="Klavier" /></staffLayout>'
                   '<staffLayout description="P1-2"><instrument name="" abbrev="" /></staffLayout>')
        down = chord("1/4", "G4", display='<display notationStaff="down" />')
        up = chord("1/4", "C5", display='<display notationStaff="up" />')
        rest_down = '<rest><duration base="1/4" /><display notationStaff="down" /></rest>'
        rest_up = '<rest><duration base="1/4" /><display notationStaff="up" /></rest>'
        xml = score([system(staff("P1", voice('<timeSign time="3/4" />', chord("1/4", "C6"), down, rest_down)),
                            staff("P1-2", voice('<timeSign time="3/4" />', up, rest_up, chord("1/4", "C4"))))])
        xml = xml.replace('<staffLayout description="S"><instrument name="" abbrev="" /></staffLayout>', layouts)
        root = self.export(xml)
        measures = root.findall("part/measure")
        self.assertEqual(len(measures), 1)

        def sound(n):
            return n.findtext("pitch/step") + n.findtext("pitch/octave") if n.find("pitch") is not None else "rest"

        self.assertEqual([(sound(n), n.findtext("staff"), n.findtext("voice")) for n in measures[0].findall("note")],
                         [("C5", "1", "1"), ("G3", "2", "1"), ("rest", "2", "1"),
                          ("C4", "1", "5"), ("rest", "1", "5"), ("C3", "2", "5")])

    def test_a_bar_rest_drawn_on_the_other_staff_is_written_on_it(self):
        layouts = ('<staffLayout description="P1"><instrument name="" abbrev="" pairName="Klavier" /></staffLayout>'
                   '<staffLayout description="P1-2"><instrument name="" abbrev="" /></staffLayout>')
        bar_rest = '<rest><duration base="1" /><display churchStyle="true" notationStaff="down" /></rest>'
        xml = score([system(staff("P1", voice('<timeSign time="3/4" />', bar_rest)),
                            staff("P1-2", voice('<timeSign time="3/4" />', chord("1/2", "C4", dots=1))))])
        xml = xml.replace('<staffLayout description="S"><instrument name="" abbrev="" /></staffLayout>', layouts)
        root = self.export(xml)
        notes = root.findall("part/measure/note")
        self.assertEqual([(n.find("rest") is not None, n.findtext("staff"), n.findtext("voice")) for n in notes],
                         [(True, "2", "1"), (False, "2", "5")])

    def test_a_voice_that_falls_short_of_its_bar_keeps_the_bars_after_it_in_place(self):
        # The lower voice falls a quarter short of a bar the upper voice
        # fills: in the first case its bar line ends its first bar there, in
        # the second its system ends there, and a third voice enters in the
        # next system. The score has two bars in the first system and one in
        # the next.
        upper = voice(*[chord("1/4", "C5")] * 8)
        cases = [
            ("bar line", voice(*[chord("1/4", "A4")] * 3, '<barline type="single" />', *[chord("1/4", "F4")] * 4),
             [voice(chord("1/1", "G4"))],
             {"2": [["A3:1", "A3:1", "A3:1", "r:1"], ["F3:1"] * 4, ["G3:4"]]}),
            ("system end", voice(*[chord("1/4", "A4")] * 7), [voice(chord("1/1", "G4")), voice(chord("1/1", "E4"))],
             {"2": [["A3:1"] * 4, ["A3:1", "A3:1", "A3:1", "r:1"], ["G3:4"]], "3": [[], [], ["E3:4"]]}),
        ]
        for name, lower, later, expected in cases:
            with self.subTest(name):
                root = self.export(score([system(staff("S", upper, lower)),
                                          system(staff("S", voice(chord("1/1", "D5")), *later))]))
                measures = root.findall("part/measure")
                self.assertEqual(len(measures), 3)
                self.assertEqual([self.notes(m) for m in measures], [["C4:1"] * 4, ["C4:1"] * 4, ["D4:4"]])
                for number, notes in expected.items():
                    self.assertEqual([self.notes(m, number) for m in measures], notes)

    def test_a_bar_between_invisible_meters_stays_one_long_bar(self):
        v = voice('<timeSign time="3/4" />', chord("1/2", "C5", dots=1), '<timeSign time="4/4" invisible="true" />',
                  *[chord("1/4", "D5") for _ in range(4)], '<timeSign time="3/4" invisible="true" />',
                  chord("1/2", "E5", dots=1))
        root = self.export(score([system(staff("S", v))]))
        measures = root.findall("part/measure")
        self.assertEqual([self.notes(m) for m in measures], [["C4:3."], ["D4:1"] * 4, ["E4:3."]])
        self.assertEqual([t.findtext("beats") for t in root.findall("part/measure/attributes/time")], ["3"])

    def test_a_first_bar_longer_than_its_metre_keeps_the_staffs_metre(self):
        v = voice('<timeSign time="4/4" invisible="true" />', *[chord("1/4", "D5") for _ in range(4)],
                  '<timeSign time="3/4" invisible="true" />', chord("1/2", "E5", dots=1))
        xml = score([system(staff("S", v).replace('defaultTime="4/4"', 'defaultTime="3/4"'))])
        root = self.export(xml)
        measures = root.findall("part/measure")
        self.assertEqual([self.notes(m) for m in measures], [["D4:1"] * 4, ["E4:3."]])
        self.assertEqual([(t.findtext("beats"), t.findtext("beat-type"))
                          for t in root.findall("part/measure/attributes/time")], [("3", "4")])

    def test_the_notes_of_a_percussion_staff_are_unpitched(self):
        # Marked as percussion on five lines, or of one line (which it says).
        for layout, lines in (('<staffLayout description="S"><instrument name="Drums" abbrev="" />'
                               '<sound percussion="true" instr="0" volume="90" /></staffLayout>', None),
                              ('<staffLayout description="S"><notation defaultClef="P3" notelines="1" />'
                               '<instrument name="Cowbell" abbrev="" /></staffLayout>', "1")):
            v = voice('<timeSign time="2/4" />', chord("1/4", "G4", "D5"), chord("1/4", "A3"))
            xml = score([system(staff("S", v))]).replace(
                '<staffLayout description="S"><instrument name="" abbrev="" /></staffLayout>', layout)
            root = self.export(xml)
            notes = root.findall("part/measure/note")
            self.assertEqual([n.find("pitch") for n in notes], [None] * 3)
            self.assertEqual([n.findtext("unpitched/display-step") + n.findtext("unpitched/display-octave")
                              for n in notes], ["G3", "D4", "A2"])
            self.assertEqual(root.findtext("part/measure/attributes/staff-details/staff-lines"), lines)


class TheChordSymbols(ScriptTestCase):
    def harmonies(self, root):
        out = []
        for h in root.iter("harmony"):
            text = h.findtext("root/root-step") + {"1": "#", "-1": "b", None: ""}[h.findtext("root/root-alter")]
            text += " " + h.findtext("kind")
            if h.find("bass") is not None:
                text += "/" + h.findtext("bass/bass-step") + {"1": "#", "-1": "b", None: ""}[h.findtext("bass/bass-alter")]
            out.append(text)
        return out

    def test_harmony_objects_of_a_voice(self):
        def harmony(base, tones, bass=""):
            return ('<harmony sourceInterpretation="jazz"><tones base="%d">%s%s</tones>'
                    '<duration base="1/4" /></harmony>' % (base, bass, "".join(
                        '<tone degree="%d"%s />' % (d, ' alteration="%d"' % a if a else "") for d, a in tones)))
        v = voice('<timeSign time="4/4" />', harmony(0, [(1, 0), (3, 0), (5, 0)]),
                  harmony(3, [(1, 0), (3, -1), (5, 0), (7, -1)], '<bass degree="3" alteration="-1" />'),
                  harmony(-2, [(1, 0), (3, 0), (5, 0), (7, -1)]), harmony(6, [(1, 0), (4, 0), (5, 0)]))
        root = self.export(score([system(staff("S", voice(chord("1/1", "C5")), v))]))
        self.assertEqual(self.harmonies(root), ["C major", "A minor-seventh/C", "Bb dominant", "F# suspended-fourth"])
        forwards = root.findall("part/measure/forward")
        self.assertEqual([f.findtext("duration") for f in forwards], ["1", "1", "1", "1"])

    def test_symbols_on_notes_with_music_font_accidentals_and_german_names(self):
        def symbol(*runs):
            return ('<drawObjects><drawObj><group>%s</group><basic placementHint="chordSymbol" /></drawObj>'
                    '</drawObjects>' % "".join(text_object(t, face, h) for t, face, h in runs))
        serif = "Times New Roman"
        v = voice('<timeSign time="4/4" />',
                  chord("1/4", "C5", extra=symbol(("F", serif, 10), ("S", "zovadav3", 12), ("m", serif, 10),
                                                  ("7", serif, 7), ("Q", "zovadav3", 8), ("5", serif, 7))),
                  chord("1/4", "C5", extra=symbol(("H", serif, 10), ("dim7", serif, 7))),
                  chord("1/4", "C5", extra=symbol(("E", serif, 10), ("\ue260", "Bravura", 12), ("maj7", serif, 7),
                                                  ("/", serif, 18), ("B", serif, 10), ("\ue260", "Bravura", 12))),
                  chord("1/4", "C5", extra=symbol(("G", serif, 10), ("13sus", serif, 7))))
        root = self.export(score([system(staff("S", v))]))
        self.assertEqual(self.harmonies(root), ["F# half-diminished", "B diminished-seventh", "Eb major-seventh/Bb",
                                                "G other"])
        self.assertEqual([h.find("kind").get("text") for h in root.iter("harmony")], ["m7b5", "dim7", "maj7", "13sus"])

    def test_a_symbol_of_one_text_keeps_its_bass(self):
        # The import writes a chord symbol as one text, its bass after a "/"; "6/9" names no bass.
        def symbol(text):
            return ('<drawObjects><drawObj><group>%s</group><basic placementHint="chordSymbol" /></drawObj>'
                    '</drawObjects>' % text_object(text, "Times New Roman", 10))
        v = voice('<timeSign time="4/4" />', chord("1/4", "C5", extra=symbol("Dm/F")),
                  chord("1/4", "C5", extra=symbol("F#m/C#")), chord("1/4", "C5", extra=symbol("C6/9")),
                  chord("1/4", "C5", extra=symbol("G7/B")))
        root = self.export(score([system(staff("S", v))]))
        self.assertEqual(self.harmonies(root), ["D minor/F", "F# minor/C#", "C other", "G dominant/B"])
        self.assertEqual([h.find("kind").get("text") for h in root.iter("harmony")], ["m", "m", "6/9", "7"])

    def test_a_symbol_of_one_text_keeps_its_root_and_kind(self):
        # The signs after the root's letter are the root's, also before a number; the kinds the
        # import writes for the file's kinds, and the usual texts of the ninth to thirteenth chords,
        # come back as their kinds, not as "other".
        def symbol(text):
            return ('<drawObjects><drawObj><group>%s</group><basic placementHint="chordSymbol" /></drawObj>'
                    '</drawObjects>' % text_object(text, "Times New Roman", 10))
        texts = ["Bb6", "Gb11", "C#13", "D+7", "D7+", "BMaj9", "GbMaj11", "C#Maj13", "Cm13", "Ebm6"]
        v = voice('<timeSign time="4/4" />', *[chord("1/8", "C5", extra=symbol(t)) for t in texts],
                  chord("3/4", "C5"))
        root = self.export(score([system(staff("S", v))]))
        self.assertEqual(self.harmonies(root), [
            "Bb major-sixth", "Gb dominant-11th", "C# dominant-13th", "D augmented-seventh", "D augmented-seventh",
            "B major-ninth", "Gb major-11th", "C# major-13th", "C minor-13th", "Eb minor-sixth"])
        self.assertEqual([h.find("kind").get("text") for h in root.iter("harmony")],
                         ["6", "11", "13", "+7", "7+", "Maj9", "Maj11", "Maj13", "m13", "m6"])


class TheLosses(ScriptTestCase):
    """What the score holds and the export cannot write is listed, by kind, in the report file."""

    def report(self, xml):
        base = self.write_score(xml)
        report = os.path.join(self.folder.name, "report with blank.txt")
        with open(report, "w") as stream:
            stream.write("old 7\n")
        result = subprocess.run([sys.executable, SCRIPT, "-l1", "-f" + base, "-o" + base + ".musicxml",
                                 "-r" + report], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.getsize(base + ".musicxml") > 0)
        self.reopen(base + ".musicxml")
        with open(report, encoding="utf-8") as stream:
            return stream.read().splitlines()

    def test_a_plain_score_leaves_nothing_out(self):
        # Marks the export writes (a slur, a dynamic, words, a chord symbol) and the page's own texts count nothing.
        marks = ('<drawObjects>'
                 '<drawObj><slur x1="0" y1="-3" x2="1" y2="-3" x3="0" y3="-4" x4="1" y4="-4" />'
                 '<basic noteRange="1" /></drawObj>'
                 '<drawObj><text x="0" y="4.5"><font face="zovadav3" height="18" /><content>j</content></text></drawObj>'
                 '<drawObj><text x="0" y="-3.5"><font face="Times New Roman" height="10" /><content>dolce</content>'
                 '</text></drawObj>'
                 '<drawObj><text x="0" y="0"><content></content></text></drawObj>'
                 '<drawObj>%s<basic placementHint="chordSymbol" /></drawObj>'
                 '</drawObjects>' % '<text x="0" y="-5"><font face="Arial" height="10" /><content>Dm7</content></text>')
        v = voice('<timeSign time="2/4" />', chord("1/4", "C5", extra=marks), chord("1/4", "D5"))
        page_objects = ("<pageObjects>" + text_object("Kleines Lied", height=15)
                        + text_object("Seite #", basic='<basic firstPage="false" />') + "</pageObjects>")
        self.assertEqual(self.report(score([system(staff("S", v))], page_objects=page_objects)), [])

    def test_what_has_no_place_is_counted_by_kind(self):
        marks = ('<drawObjects>'
                 '<drawObj><line x1="0" y1="0" x2="3" y2="1" /></drawObj>'
                 '<drawObj><text x="0" y="-4"><font face="zovadav3" height="18" /><content>\u00a7</content></text>'
                 '</drawObj>'
                 '<drawObj><text x="0" y="-5"><content>nicht ein Akkord</content></text>'
                 '<basic placementHint="chordSymbol" /></drawObj>'
                 '</drawObjects>')
        trill_line = '<drawObjects><drawObj><trill x1="0" y1="-4" x2="5" y2="-4" /></drawObj></drawObjects>'
        v = voice('<timeSign time="2/4" />', chord("1/4", "C5", extra=marks), chord("1/4", "D5", extra=trill_line))
        page_objects = ("<pageObjects>" + text_object("Kleines Lied", height=15)
                        + text_object("Fortsetzung", basic='<basic firstPage="false" />')
                        + text_object("Anhang", basic='<basic firstPage="false" />')
                        + '<drawObj><rectangle x1="0" y1="0" x2="10" y2="5" /></drawObj>'
                        + "</pageObjects>")
        lines = self.report(score([system(staff("S", v))], page_objects=page_objects))
        self.assertEqual(lines, ["laterPageText 2", "pageObject 1", "drawing 3", "chordSymbol 1"])

    def test_durations_beyond_the_imports_divisions_are_rounded_and_counted(self):
        # Tuplets of 9, 11 and 13 in the time of 8 and of 7 and 5 in the time
        # of 4 of 1/256 notes and four double-dotted 1/256 notes need
        # 2^8 * 9 * 5 * 7 * 11 * 13 = 11531520 divisions a quarter, more than
        # the program's import reads (8388607). The tuplets stay exact, the
        # four notes are rounded to whole divisions (4 counted), and each
        # voice still fills its bar of 4/4: four quarters of divisions.
        tuplets = [chord("1/256", "C5", tuplet=count) for count in (9, 11, 13, 7, 5) for _ in range(count)]
        upper = voice('<timeSign time="4/4" />', *tuplets, *[chord("1/256", "E5", dots=2) for _ in range(4)],
                      chord("1/256", "F5"), chord("1/16", "G5", dots=1), chord("1/2", "A5", dots=1))
        lower = voice('<timeSign time="4/4" />', chord("1/1", "C4"))
        xml = score([system(staff("S", upper, lower))])
        self.assertEqual(self.report(xml), ["roundedDuration 4"])
        with open(os.path.join(self.folder.name, "Probe.musicxml"), "rb") as stream:
            measure = ET.fromstring(stream.read()).find("part/measure")
        divisions = int(measure.findtext("attributes/divisions"))
        self.assertLessEqual(divisions, 8388607)
        durations = {"1": [], "2": []}
        for note in measure.findall("note"):
            durations[note.findtext("voice")].append(int(note.findtext("duration")))
        self.assertEqual([sum(durations["1"]), sum(durations["2"])], [4 * divisions, 4 * divisions])
        self.assertEqual(int(measure.findtext("backup/duration")), 4 * divisions)
        start = 0
        for count, normal in ((9, 8), (11, 8), (13, 8), (7, 4), (5, 4)):
            self.assertEqual(durations["1"][start:start + count], [divisions * normal // (64 * count)] * count)
            self.assertEqual(divisions * normal % (64 * count), 0)
            start += count
        exact = divisions * 7 / 256
        rounded = durations["1"][start:start + 4]
        self.assertTrue(all(abs(d - exact) < 1 for d in rounded), rounded)
        self.assertEqual(sum(rounded), divisions * 28 // 256)

    def test_a_key_shown_at_a_systems_end_is_counted(self):
        # The first system's staff shows the next system's key of two sharps
        # after its last note, in both voices (as the library does where it
        # breaks a system itself); the export writes that key where the
        # second system begins, and none at the first system's end: one
        # courtesy signature of one staff is not kept.
        first = system(staff("S", voice('<timeSign time="2/4" />', chord("1/2", "C5"), '<keySign fifths="2" />'),
                             voice('<timeSign time="2/4" />', chord("1/2", "A4"), '<keySign fifths="2" />')))
        second = system(staff("S", voice('<keySign fifths="2" />', chord("1/2", "D5")),
                              voice('<keySign fifths="2" />', chord("1/2", ("F4", 1)))))
        self.assertEqual(self.report(score([first, second])), ["courtesySignature 1"])

    def test_a_key_announced_at_a_systems_end_is_counted_and_the_opening_key_is_not(self):
        # The first system ends after its last bar with the next system's key
        # (three sharps, as the library announces a change where it splits a
        # system itself); the second begins with it. MusicXML writes a key
        # where it takes effect: the second system's first bar has it, the
        # announcement after the first system's last note is left out and
        # counted. The key the first system begins with is no loss.
        first = system(staff("S", voice('<clefSign clef="treble" /><keySign fifths="-1" /><timeSign time="2/4" />',
                                        chord("1/2", "C5"), '<keySign fifths="3" />')))
        second = system(staff("S", voice('<clefSign clef="treble" /><keySign fifths="3" />', chord("1/2", "C5"))))
        self.assertEqual(self.report(score([first, second])), ["courtesySignature 1"])

    def test_the_report_file_named_in_the_environment(self):
        # As the library runs it: three arguments, the report named in the environment.
        v = voice('<timeSign time="2/4" />', chord("1/2", "C5", extra='<drawObjects><drawObj>'
                                                   '<line x1="0" y1="0" x2="3" y2="1" /></drawObj></drawObjects>'))
        base = self.write_score(score([system(staff("S", v))]))
        report = os.path.join(self.folder.name, "from environment.txt")
        environment = dict(os.environ, ONDIVO_MUSICXML_REPORT=report)
        result = subprocess.run([sys.executable, SCRIPT, "-l1", "-f" + base, "-o" + base + ".musicxml"],
                                capture_output=True, text=True, env=environment)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.reopen(base + ".musicxml")
        with open(report, encoding="utf-8") as stream:
            self.assertEqual(stream.read().splitlines(), ["drawing 1"])

    def test_a_failed_export_writes_no_report(self):
        base = self.write_score(_HEAD + "<layout /></score>")
        report = os.path.join(self.folder.name, "report.txt")
        result = subprocess.run([sys.executable, SCRIPT, "-f" + base, "-o" + base + ".musicxml", "-r" + report],
                                capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertFalse(os.path.exists(report))

    def test_an_undeclared_kind_is_refused(self):
        # A misspelled kind fails where it is counted instead of going
        # missing from the report.
        losses = sys.modules["musicxml.losses"]
        losses.clear_losses()
        losses._lose("drawing", 2)
        with self.assertRaises(ValueError):
            losses._lose("drawings")
        self.assertEqual(losses.losses(), [("drawing", 2)])
        losses.clear_losses()
        self.assertEqual(losses.losses(), [])


class TheCall(ScriptTestCase):
    def test_argument_forms(self):
        self.assertEqual(export.split_arguments('-l1 "-f/a b/c" "-o/d e.mxl"'), ["-l1", "-f/a b/c", "-o/d e.mxl"])
        self.assertEqual(export.parse_arguments(['-l11 "-fC:\\Noten\\Lied" "-oC:\\x.xml" "-r/t m/r"'])[1:],
                         ("C:\\Noten\\Lied.zrdx", "C:\\x.xml", "/t m/r"))
        self.assertEqual(export.parse_arguments(["-f/x.ZRDX", "-o/y.xml"]), (5, "/x.ZRDX", "/y.xml", None))
        with self.assertRaises(export.ExportError):
            export.parse_arguments(["-f/x"])
        with self.assertRaises(export.ExportError):
            export.parse_arguments(["-f/x", "-o/y.xml", "--sonst"])

    def test_the_embedded_run_leaves_the_interpreter_running(self):
        # As the library runs it: sys.argv split from its argument text, the
        # line "_scriptFile=r'...'" in front of the script, all in __main__.
        base = self.write_score(score([system(staff("S", voice(chord("1/1", "C5"))))]))
        with open(SCRIPT, encoding="utf-8") as stream:
            source = "_scriptFile=r'%s'\n" % SCRIPT + stream.read()
        runner = ("import sys\nsys.argv = %r\nexec(compile(%r, %r, 'exec'))\nprint('still running')\n"
                  % ([SCRIPT, "-l1", "-f" + base, "-o" + base + ".mxl"], source, SCRIPT))
        # From a file: the script is longer than one command-line argument may be.
        runner_path = os.path.join(self.folder.name, "runner.py")
        with open(runner_path, "w", encoding="utf-8") as stream:
            stream.write(runner)
        result = subprocess.run([sys.executable, runner_path], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "still running\n")
        self.reopen(base + ".mxl")

    def test_messages_follow_the_language_code(self):
        for language, text in (("-l1", "Die Partiturdatei fehlt"), ("-l3", "the score file is missing")):
            with self.subTest(language):
                result = subprocess.run([sys.executable, SCRIPT, language, "-f" + os.path.join(self.folder.name, "x"),
                                         "-o" + os.path.join(self.folder.name, "x.xml")],
                                        capture_output=True, text=True)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("Traceback", result.stderr)
                self.assertIn(text, result.stderr)

    def test_a_score_file_without_score(self):
        base = os.path.join(self.folder.name, "Leer")
        with zipfile.ZipFile(base + ".zrdx", "w") as archive:
            archive.writestr("other.xml", "<x/>")
        result = subprocess.run([sys.executable, SCRIPT, "-f" + base, "-o" + base + ".mxl"],
                                capture_output=True, text=True)
        self.assertIn("holds no score.xml", result.stderr)
        self.assertEqual(sorted(os.listdir(self.folder.name)), ["Leer.zrdx"])

    def test_the_target_gets_a_usual_mode_or_keeps_the_replaced_one(self):
        xml = score([system(staff("S", voice(chord("1/1", "C5"))))])
        self.export(xml)
        target = os.path.join(self.folder.name, "Probe.musicxml")
        umask = os.umask(0o022)
        os.umask(umask)
        self.assertEqual(os.stat(target).st_mode & 0o777, 0o666 & ~umask)
        os.chmod(target, 0o640)
        self.export(xml)
        self.assertEqual(os.stat(target).st_mode & 0o777, 0o640)

    def test_a_read_only_folder(self):
        base = self.write_score(score([system(staff("S", voice(chord("1/1", "C5"))))]))
        locked = os.path.join(self.folder.name, "gesperrt")
        os.mkdir(locked)
        if not lock_folder(self, locked):
            self.skipTest("the folder cannot be made read-only here")
        result = subprocess.run([sys.executable, SCRIPT, "-f" + base, "-o" + os.path.join(locked, "x.mxl")],
                                capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("PermissionError", result.stderr)
        self.assertEqual(os.listdir(locked), [])

    def test_compressed_container(self):
        root = self.export(score([system(staff("S", voice(chord("1/1", "C5"))))]), extension=".mxl")
        self.assertEqual(root.tag, "score-partwise")
        with zipfile.ZipFile(os.path.join(self.folder.name, "Probe.mxl")) as archive:
            self.assertEqual(archive.namelist()[0], "mimetype")
            self.assertEqual(archive.getinfo("mimetype").compress_type, zipfile.ZIP_STORED)
            container = ET.fromstring(archive.read("META-INF/container.xml"))
            self.assertEqual(container.find("rootfiles/rootfile").get("full-path"), "Probe.musicxml")


def _load(path):
    spec = importlib.util.spec_from_file_location(os.path.splitext(os.path.basename(path))[0], path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


if __name__ == "__main__":
    # Loading the modules leaves no byte-code folders in the source tree.
    sys.dont_write_bytecode = True
    SCRIPT = os.path.abspath(sys.argv[1])
    SCORE_TOOL = os.environ.get("ONDIVO_SCORE_TOOL") or os.path.join(os.path.dirname(SCRIPT), "..", "..",
                                                                     "ondivo_score")
    export = _load(SCRIPT)
    summary = _load(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "zoreduv", "api",
                                 "musicxml_summary.py"))
    # Skipped cases are reported by name for the check of the expected skips.
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
    import unittest_skips
    unittest_skips.main(__file__, sys.argv[2:])
