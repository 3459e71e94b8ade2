# -*- coding: utf-8 -*-
"""What joins the events of a voice before they are written: the ends of
spanning marks, the ties head by head, the beams and the tuplet brackets,
and what stays open from note to note while they are written."""

from fractions import Fraction

from musicxml.values import _one_note_tuplet, written_duration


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


def _tuplet_marks(events):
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
        if remaining is not None and group and ev.hidden and not ev.heads and ev.ratio != events[group[0]].ratio:
            # So does a hidden rest of another value that makes up the time
            # the file leaves open between the tuplet's notes: the bracket
            # goes on over it.
            remaining -= 1
            if remaining < 0:
                finish(False)
                group, written, values, remaining = [], Fraction(0), set(), None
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


class OpenMarks:
    """What stays open from note to note while the score is written: the
    numbers of the open spanning marks (slurs, wedges, octave and bracket
    lines), the octaves that open octave lines add to the written pitch per
    voice (MusicXML gives the sounding pitch under an octave shift; keyed by
    (staff, voice number)) and whether a measure repeat is open."""

    def __init__(self):
        self.numbers = {}
        self.octave_shifts = {}
        self.repeat_open = False

    def number(self, mark):
        """The number of a spanning mark while it is open."""
        if id(mark) not in self.numbers:
            taken = set(self.numbers.values())
            n = 1
            while (mark.kind, n) in taken:
                n += 1
            self.numbers[id(mark)] = (mark.kind, n)
        return self.numbers[id(mark)][1]

    def release(self, mark):
        self.numbers.pop(id(mark), None)

    def octave_shift(self, voice_key):
        return self.octave_shifts.get(voice_key, 0)

    def shift_octaves(self, voice_key, octaves):
        self.octave_shifts[voice_key] = self.octave_shifts.get(voice_key, 0) + octaves
