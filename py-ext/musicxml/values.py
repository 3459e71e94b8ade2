# -*- coding: utf-8 -*-
"""Musical values of the score file: note values and tuplets as Fractions of
a whole note, meters, clefs and pitches, and the MusicXML divisions that
times are written in."""

from fractions import Fraction
from math import gcd

from musicxml.scorefile import _attr_bool, _attr_int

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
    # A tuplet whose notes last their written values (four in the time of
    # four) still shows its number: it is written as such a ratio.
    if factor == 0:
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


def _lcm(a, b):
    return a * b // gcd(a, b)


# The most divisions of a quarter the program's import reads: as many as keep
# a duration of 64 whole notes an int.
MAX_DIVISIONS = 2147483647 // (4 * 64)


def _nearest(value):
    """A Fraction rounded to the nearest whole number (halves up)."""
    return (value * 2 + 1) // 2


class Divisions:
    """The divisions of a quarter note that the document's durations are
    written in, and a duration (a Fraction of a whole note) in them. Where
    the divisions cannot count every duration, the durations of a voice are
    the distances between its positions in the measure, each rounded to the
    nearest division: the voice still fills its bar exactly."""

    def __init__(self, count=1):
        self.count = count

    def span(self, start, length):
        """The divisions from start to start + length (times in the measure,
        Fractions of a whole), both rounded to the nearest division; and
        whether that differs from the length itself."""
        exact = length * 4 * self.count
        ticks = _nearest((start + length) * 4 * self.count) - _nearest(start * 4 * self.count)
        return ticks, ticks != exact


def _choose_divisions(weights):
    """The divisions for denominators (in quarters) that the durations need,
    each with its weight: their least common multiple where the import reads
    it; else, within MAX_DIVISIONS, the multiple of the heaviest ones that
    their least common multiple allows, made as fine as it can be by powers
    of two."""
    divisions = 1
    for denominator in weights:
        divisions = _lcm(divisions, denominator)
    if divisions <= MAX_DIVISIONS:
        return divisions
    divisions = 1
    for denominator in sorted(weights, key=lambda d: (-weights[d], d)):
        if _lcm(divisions, denominator) <= MAX_DIVISIONS:
            divisions = _lcm(divisions, denominator)
    while divisions * 2 <= MAX_DIVISIONS:
        divisions *= 2
    return divisions


def _collect_divisions(measures_of_parts):
    """The divisions that write every duration of the measures (per part,
    per voice, the measures) in whole divisions: the least common multiple
    of the durations' denominators in quarters, where the import reads it.
    Else each voice's measure lengths come first (the bars stay exact), then
    the durations by how many there are of each denominator."""
    lengths = set()
    counts = {}
    for measures_of_voices in measures_of_parts:
        for measures in measures_of_voices:
            for m in measures:
                lengths.add((m.length * 4).denominator)
                for ev in m.events:
                    denominator = (ev.duration * 4).denominator
                    counts[denominator] = counts.get(denominator, 0) + 1
    total = sum(counts.values()) + 1
    weights = dict(counts)
    for denominator in lengths:
        weights[denominator] = weights.get(denominator, 0) + total
    return Divisions(_choose_divisions(weights))
