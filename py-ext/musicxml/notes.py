# -*- coding: utf-8 -*-
"""Writing a note, chord or rest with its notations and lyrics, and a chord
symbol as harmony."""

import xml.etree.ElementTree as ET

from musicxml.document import _sub
from musicxml.values import _TYPES
from musicxml.voices import _notation_staff

# The score's articulation names and their MusicXML elements.
_ARTICULATIONS = {"staccato": "staccato", "tenuto": "tenuto", "staccatissimo": "staccatissimo",
                  "normalAccent": "accent", "accent": "accent", "strongAccent": "strong-accent",
                  "weakBeat": "unstress", "strongBeat": "stress"}

_ACCIDENTALS = {-2: "flat-flat", -1: "flat", 0: "natural", 1: "sharp", 2: "double-sharp"}

# Head shapes of the score and their MusicXML note heads (text, filled).
_NOTEHEADS = {"diamond": ("diamond", None), "crossCircle": ("x", None), "crossDiamond": ("circle-x", None),
              "triangle": ("triangle", None), "square": ("square", None), "none": ("none", None),
              "openDiamond": ("diamond", "no"), "crossCircle2": ("circle-x", None),
              "openTriangle": ("triangle", "no"), "openSquare": ("square", "no"), "thickCross": ("cross", None),
              "slash": ("slash", None), "filledDiamond": ("diamond", "yes"), "filledTriangle": ("triangle", "yes"),
              "filledSquare": ("square", "yes")}


def _write_harmony(parent, harmony):
    """A chord symbol as harmony: root, kind (with its text as shown), bass."""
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


def _write_note(parent, ev, voice, ticks, tuplet_mark, beams=None):
    """The note elements of a chord (one per head), a note or a rest of the
    voice (its VoiceWriting record) of ticks divisions with their notations
    and lyrics; tuplet_mark and beams are what the voice's tuplet brackets
    and beams give the event."""
    pitches = [h for h in ev.heads] if ev.kind == "note" else []
    chords = pitches if pitches else [None]
    for i, head in enumerate(chords):
        note = _note_element(parent, ev, i)
        _write_pitch(note, ev, head, voice)
        _write_duration(note, ev, head, voice, ticks)
        _write_appearance(note, ev, head, i, voice, beams)
        _write_notations(note, ev, head, i == 0, tuplet_mark, voice)
        if i == 0:
            _write_lyrics(note, ev)


def _note_element(parent, ev, i):
    """The note element of head i of the event: hidden, grace or cue, and a
    chord's note after its first."""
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
    return note


def _write_pitch(note, ev, head, voice):
    """A rest (head None), an unpitched note or the pitch (as it sounds
    under the voice's open octave lines)."""
    if head is None:
        if getattr(ev, "measure_rest", False):
            _sub(note, "rest", measure="yes")
        else:
            _sub(note, "rest")
    elif voice.unpitched:
        letter, alter, octave = head[0]
        unpitched = _sub(note, "unpitched")
        _sub(unpitched, "display-step", letter)
        _sub(unpitched, "display-octave", octave)
    else:
        letter, alter, octave = head[0]
        pitch = _sub(note, "pitch")
        _sub(pitch, "step", letter)
        if alter:
            _sub(pitch, "alter", alter)
        _sub(pitch, "octave", octave + voice.marks.octave_shift(voice.key))


def _write_duration(note, ev, head, voice, ticks):
    """The duration of ticks divisions (none for a grace note), the head's
    ties, the voice, and the written value with its dots (none for a
    whole-bar rest)."""
    if not ev.grace:
        _sub(note, "duration", ticks)
    if head is not None:
        _, tie_end, tie_begin = head
        if tie_end:
            _sub(note, "tie", type="stop")
        if tie_begin:
            _sub(note, "tie", type="start")
    _sub(note, "voice", voice.number)
    if not getattr(ev, "measure_rest", False):
        if getattr(ev, "small", False) and not ev.grace:
            _sub(note, "type", _TYPES.get(ev.step, "quarter"), size="cue")
        else:
            _sub(note, "type", _TYPES.get(ev.step, "quarter"))
        for _ in range(ev.dots):
            _sub(note, "dot")


def _write_appearance(note, ev, head, i, voice, beams):
    """How head i is drawn: a forced accidental, the tuplet's time
    modification, the stem, the note head, the staff and the beams."""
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
    if voice.staff:
        _sub(note, "staff", _notation_staff(ev, voice.staff, voice.staff_count))
    for number, kind in (beams or {}).items():
        _sub(note, "beam", kind, number=number)


def _write_notations(note, ev, head, first, tuplet_mark, voice):
    """The notations of a head (its ties) and, on the event's first head,
    the tuplet, the slurs that end and start, articulations, ornaments,
    fermatas, bowings and the tremolo; the element only when one is written."""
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
    if not first:
        return
    if tuplet_mark:
        kinds, drawn = tuplet_mark
        for kind in kinds:
            if drawn:
                _sub(notations(), "tuplet", type=kind, bracket="yes")
            else:
                _sub(notations(), "tuplet", type=kind, bracket="no", show_number="none")
    for mark in getattr(ev, "ends", []):
        if mark.kind == "slur":
            _sub(notations(), "slur", type="stop", number=voice.marks.number(mark))
            voice.marks.release(mark)
    articulations = [_ARTICULATIONS[a] for a in getattr(ev, "articulations", []) if a in _ARTICULATIONS]
    if articulations:
        a = _sub(notations(), "articulations")
        for name in articulations:
            _sub(a, name)
    # Last one first, as the directions.
    for mark in reversed(getattr(ev, "marks", [])):
        if mark.kind == "slur":
            _sub(notations(), "slur", type="start", number=voice.marks.number(mark),
                 placement="above" if mark.above else "below")
        elif mark.kind == "trill":
            _sub(_sub(notations(), "ornaments"), "trill-mark")
        elif mark.kind in ("fermata", "fermata-inverted"):
            _sub(notations(), "fermata", type="inverted" if mark.kind.endswith("inverted") else "upright")
        elif mark.kind in ("up-bow", "down-bow"):
            _sub(_sub(notations(), "technical"), mark.kind)
    if getattr(ev, "tremolo", 0) > 0 and not ev.grace:
        _sub(_sub(notations(), "ornaments"), "tremolo", ev.tremolo, type="single")


def _write_lyrics(note, ev):
    """The verses of the event's syllables."""
    for number, syllabic, text, extend in getattr(ev, "lyrics", []):
        lyric = _sub(note, "lyric", number=number)
        if text:
            _sub(lyric, "syllabic", syllabic)
            _sub(lyric, "text", text)
        if extend:
            _sub(lyric, "extend")
