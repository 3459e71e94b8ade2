# -*- coding: utf-8 -*-
"""Writing MusicXML: the score's parts measure by measure, each measure's
bar lines, signatures, prints and voices. What the writing keeps is grouped
by level: the Writer the whole score's, a PartWriting the part's, a
MeasureWriting the measure's and a VoiceWriting the voice's."""

import xml.etree.ElementTree as ET
from fractions import Fraction

from musicxml.directions import _write_directions_after, _write_directions_before, _write_tempo
from musicxml.document import _sub
from musicxml.header import _write_header
from musicxml.instruments import names_shown_of, part_groups
from musicxml.layout import LayoutPlan, _staves_shown, _systems_by_time, bar_widths
from musicxml.losses import _lose
from musicxml.notation import OpenMarks, _tuplet_marks, beam_marks, link_marks, link_ties
from musicxml.notes import _write_harmony, _write_note
from musicxml.page import page_of
from musicxml.parts import tempo_changes
from musicxml.values import Divisions, _collect_divisions, meter_length, meter_of
from musicxml.voices import _leading_meter, split_measures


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


_BAR_STYLES = {"double": "light-light", "end": "light-heavy", "repEnd": "light-heavy", "repBegin": "heavy-light",
               "dashed": "dashed"}


def _signature_value(ev):
    if ev.kind == "clef":
        return ev.clef
    if ev.kind == "key":
        return (ev.fifths, ev.minor)
    return ev.text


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


_TRANSPOSE_STEPS = (0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6)


class MeasureGrid:
    """The measures that every part writes: their count, their lengths (a
    measure lasts as long as its longest voice in any part) and start times,
    whether the first is a pickup, their widths as laid out, and the start
    times of the systems after the first (the import starts a system of its
    own where a part asks for one)."""

    def __init__(self, voices_of, system_at, space):
        """voices_of: per instrument its voices as (staff number, voice of the
        staff, measures); system_at: the systems by their start times; space:
        the staff space in mm."""
        count = max((len(m) for voices in voices_of for _, _, m in voices), default=0)
        self.count = count
        self.lengths = [max((m[index].length for voices in voices_of for _, _, m in voices if index < len(m)),
                            default=Fraction(0)) for index in range(count)]
        self.pickup = count > 1 and all(_starts_with_pickup([m for _, _, m in voices]) for voices in voices_of)
        self.system_starts = {time for time, system in system_at.items() if system > 0}
        self.widths = bar_widths(space, count)
        self.starts = []
        start = Fraction(0)
        for length in self.lengths:
            self.starts.append(start)
            start += length


class PartWriting:
    """The part being written: its number (from 1), its instrument and its
    voices as (staff number, voice of the staff, measures); per staff the
    signatures in effect ({"clef", "key", "time"}) and whether the systems so
    far show it; per measure whether no voice holds music."""

    def __init__(self, number, instrument, voices, count):
        self.number = number
        self.instrument = instrument
        self.voices = voices
        self.several = len(instrument.staves) > 1
        self.staff_count = len(instrument.staves)
        # The staff numbers whose notes are unpitched.
        self.unpitched_staves = {s for s, layout in enumerate(instrument.layouts, 1) if layout.percussion}
        self.states = [{"clef": None, "key": None, "time": None} for _ in instrument.staves]
        self.shown_states = [not staff.hidden for staff in instrument.staves]
        self.rests_only = [_rests_only([m[index] if index < len(m) else None for _, _, m in voices])
                           for index in range(count)]


class MeasureWriting:
    """The measure being written: its element, its index among the part's
    measures, per voice of the part (staff number, voice of the staff, its
    measure or None), the voices' measures that are there, its length and
    the staves its system shows or leaves out where that changes, as
    (staff number, shown)."""

    def __init__(self, element, index, voices, length, shown):
        self.element = element
        self.index = index
        self.voices = voices
        self.present = [m for _, _, m in voices if m]
        self.length = length
        self.shown = shown


class VoiceWriting:
    """The voice of a measure being written: its MusicXML voice number, its
    staff (None in a part of one staff) and the key of its open octave lines,
    the signatures in effect on that staff, whether it is the staff's first
    voice and whether it writes the tempo changes; of its part the staff
    count and whether its staff is unpitched; of the score the divisions and
    the open marks."""

    def __init__(self, number, staff, state, first_of_staff, with_tempo, part, divisions, marks):
        self.number = number
        self.staff = staff
        self.key = (staff, number)
        self.state = state
        self.first_of_staff = first_of_staff
        self.with_tempo = with_tempo
        self.staff_count = part.staff_count
        self.unpitched = (staff or 1) in part.unpitched_staves
        self.divisions = divisions
        self.marks = marks


def _barlines_of(measure):
    """The bar lines of a measure (left, right) and the voltas that start and
    stop in it."""
    left = next((m.left for m in measure.present if m.left), None)
    # A staff's own bar line before the plain one that its rests for a
    # system without it end with.
    rights = [m.right for m in measure.present if m.right]
    right = next((r for r in rights if r != "single"), rights[0] if rights else None)
    starting = None
    stopping = None
    for m in measure.present:
        for ev in m.events:
            for mark in getattr(ev, "marks", []):
                if mark.kind == "volta" and starting is None:
                    starting = mark
            for mark in getattr(ev, "ends", []):
                if mark.kind == "volta":
                    stopping = mark
    return left, right, starting, stopping


def _signature_changes(part, measure):
    """The keys, clefs (lists of (staff number or None, value)) and the meter
    (or None) that change at the start of a measure, from each staff's first
    voice; the part's signatures in effect follow them."""
    index = measure.index
    first_voice = {}
    for s, v, m in measure.voices:
        first_voice.setdefault(s, m)
    keys, clefs = [], []
    meter = None
    for s in sorted(first_voice):
        m = first_voice[s]
        state = part.states[s - 1]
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
            keys.append((s if part.several else None, written["key"]))
        if "clef" in written:
            clefs.append((s if part.several else None, written["clef"]))
        if "time" in written and meter is None:
            meter = written["time"]
    if (part.several and keys and len(keys) == len(part.instrument.staves)
            and all(k[1] == keys[0][1] for k in keys)):
        keys = [(None, keys[0][1])]
    return keys, clefs, meter


def _measure_styles(part, measure, marks):
    """The measure styles of a measure as (kind, value): a multi-bar rest
    where every staff of the part rests in every bar it covers, the start
    and the stop of a measure repeat (marks keeps whether one is open)."""
    index = measure.index
    styles = []
    for m in measure.present:
        for ev in m.events:
            multi = getattr(ev, "multi", 0)
            if (multi > 1 and ("multiple-rest", multi) not in styles and index + multi <= len(part.rests_only)
                    and all(part.rests_only[index:index + multi])):
                styles.append(("multiple-rest", multi))
            if any(mark.kind == "measure-repeat" for mark in getattr(ev, "marks", [])):
                if ("measure-repeat", "start") not in styles:
                    styles.append(("measure-repeat", "start"))
    if marks.repeat_open and ("measure-repeat", "start") not in styles:
        styles.append(("measure-repeat", "stop"))
    marks.repeat_open = ("measure-repeat", "start") in styles
    return styles


def _write_barline(parent, location, kind, ending=None):
    """A bar line of a measure (left or right) with its style, ending and repeat."""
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


class Writer:
    """Writes the score's instruments as one score-partwise document; keeps
    what the whole score's writing needs: the parts (staves) in order, the
    divisions, the tempo changes still to write, the open marks, the
    systems' layout and the systems by their start times."""

    def __init__(self, root, instruments):
        self.root = root
        self.instruments = instruments
        self.parts = [staff for instrument in instruments for staff in instrument.staves]
        self.divisions = Divisions()
        self.tempo_changes = tempo_changes(self.parts)
        self.marks = OpenMarks()
        self.layout = LayoutPlan(root, [staff.key[0] for staff in self.parts])
        self.system_at = _systems_by_time(self.parts)

    def build(self):
        score = ET.Element("score-partwise", {"version": "4.0"})
        _write_header(score, self.root, self.layout)
        self._write_part_list(score)
        for part in self.parts:
            for events in part.voices:
                link_marks(events)
                link_ties(events)
        voices_of = self._voices_of_instruments()
        self.divisions = _collect_divisions([[m for _, _, m in voices] for voices in voices_of])
        grid = MeasureGrid(voices_of, self.system_at, page_of(self.root)[0])
        for number, (instrument, voices) in enumerate(zip(self.instruments, voices_of), 1):
            self._write_part(score, PartWriting(number, instrument, voices, grid.count), grid)
        return score

    def _write_part_list(self, score):
        """The part list: per instrument its score part, inside the part groups."""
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

    def _voices_of_instruments(self):
        """Per instrument: its voices as (staff number, voice of the staff, measures)."""
        voices_of = []
        for instrument in self.instruments:
            voices = []
            for s, staff in enumerate(instrument.staves, 1):
                for v, events in enumerate(staff.voices):
                    voices.append((s, v, split_measures(events, _leading_meter(events))))
            voices_of.append(voices)
        return voices_of

    def _write_part(self, score, part, grid):
        """One part measure by measure; a system's first measure begins with
        its print and the staves the system shows or leaves out."""
        xml_part = _sub(score, "part", id=part.instrument.id)
        for index in range(grid.count):
            attributes = {"number": str(index if grid.pickup else index + 1)}
            if grid.pickup and index == 0:
                attributes["implicit"] = "yes"
            if grid.widths:
                attributes["width"] = grid.widths[index]
            element = ET.SubElement(xml_part, "measure", attributes)
            start = grid.starts[index]
            shown = []
            if index == 0 or start in grid.system_starts:
                self._write_print(element, part.instrument, index == 0, start)
                shown = _staves_shown(part.instrument, self.system_at.get(start, 0), part.shown_states)
            voices = [(s, v, m[index] if index < len(m) else None) for s, v, m in part.voices]
            self._write_measure(part, MeasureWriting(element, index, voices, grid.lengths[index], shown))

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

    def _write_measure(self, part, measure):
        """One measure of a part: its barlines and endings, the signatures
        that change at its start (each staff's first voice's), the staves
        its system shows or leaves out where that changes and the voices one
        after the other."""
        left, right, starting, stopping = _barlines_of(measure)
        if left or starting is not None:
            _write_barline(measure.element, "left", left, _ending(starting, "start") if starting else None)
        keys, clefs, meter = _signature_changes(part, measure)
        styles = _measure_styles(part, measure, self.marks)
        self._write_measure_attributes(part, measure, keys, clefs, meter, styles)
        self._write_voices(part, measure)
        if right or stopping is not None:
            _write_barline(measure.element, "right", right, _ending(stopping, "stop") if stopping is not None else None)

    def _write_measure_attributes(self, part, measure, keys, clefs, meter, styles):
        """The attributes at the start of a measure: the first measure's, and
        elsewhere the signatures, shown staves and styles that change."""
        index = measure.index
        instrument = part.instrument
        if index == 0 or keys or clefs or meter is not None or styles or measure.shown:
            attributes = self._write_attributes(measure.element, index == 0, keys, meter, clefs,
                                                staves=len(instrument.staves) if index == 0 and part.several else None,
                                                instrument=instrument if index == 0 else None, shown=measure.shown)
            for kind, value in styles:
                style = _sub(attributes, "measure-style")
                if kind == "multiple-rest":
                    _sub(style, kind, value)
                elif value == "start":
                    _sub(style, kind, 1, type="start")
                else:
                    _sub(style, kind, type="stop")

    def _write_voices(self, part, measure):
        """The voices of a measure one after the other, each filled to the
        measure's length and followed by a backup to its start."""
        # A staff's later voice is written only in the systems that have it.
        voices = [(s, v, m) for s, v, m in measure.voices if not (v > 0 and m and _voice_absent(m))]
        for k, (s, v, m) in enumerate(voices):
            if m:
                number = (s - 1) * 4 + v + 1 if part.several else v + 1
                voice = VoiceWriting(number, s if part.several else None, part.states[s - 1], v == 0,
                                     part.number == 1 and k == 0, part, self.divisions, self.marks)
                position = self._write_voice(measure.element, m, voice)
            else:
                position = Fraction(0)
            if position < measure.length:
                _sub(measure.element, "forward").append(self._duration(position, measure.length - position))
            if k + 1 < len(voices) and measure.length > 0:
                _sub(_sub(measure.element, "backup"), "duration", self.divisions.span(Fraction(0), measure.length)[0])

    def _write_voice(self, xml_measure, measure, voice):
        """The notes, harmonies, marks and (in a staff's first voice)
        signature changes of one voice of a measure, with the tempo changes
        when the voice writes them; answers the time the voice filled."""
        position = Fraction(0)
        marks = _tuplet_marks(measure.events)
        beams = beam_marks(measure.events)
        seen_music = False
        for i, ev in enumerate(measure.events):
            if ev.kind in ("clef", "key", "time"):
                # A signature inside the bar (those at its start are written already).
                value = _signature_value(ev)
                if (seen_music and voice.first_of_staff and voice.state[ev.kind] != value
                        and not getattr(ev, "hidden", False)):
                    voice.state[ev.kind] = value
                    self._write_attributes(xml_measure, False,
                                           [(voice.staff, value)] if ev.kind == "key" else [],
                                           value if ev.kind == "time" else None,
                                           [(voice.staff, value)] if ev.kind == "clef" else [])
                continue
            if ev.kind not in ("note", "harmony"):
                continue
            seen_music = True
            while voice.with_tempo and self.tempo_changes and self.tempo_changes[0][0] <= ev.time:
                _write_tempo(xml_measure, self.tempo_changes.pop(0)[1])
            for harmony in ev.harmonies:
                _write_harmony(xml_measure, harmony)
            if ev.kind == "harmony":
                if ev.duration > 0:
                    _sub(xml_measure, "forward").append(self._duration(position, ev.duration))
            else:
                _write_directions_before(xml_measure, ev, voice)
                _write_note(xml_measure, ev, voice, self._ticks(position, ev.duration), marks.get(i), beams.get(i))
                _write_directions_after(xml_measure, ev, voice)
            position += ev.duration
        return position

    def _ticks(self, start, length):
        """The divisions of a length from start (times in the measure); one
        that the divisions round is counted."""
        ticks, rounded = self.divisions.span(start, length)
        if rounded:
            _lose("roundedDuration")
        return ticks

    def _duration(self, start, length):
        e = ET.Element("duration")
        e.text = str(self._ticks(start, length))
        return e

    def _write_attributes(self, parent, first, keys, meter_text, clefs, staves=None, instrument=None, shown=()):
        """An attributes element; keys and clefs are lists of (staff number or
        None, value), shown a list of (staff number, whether the system from
        here shows the staff)."""
        attributes = _sub(parent, "attributes")
        if first:
            _sub(attributes, "divisions", self.divisions.count)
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
