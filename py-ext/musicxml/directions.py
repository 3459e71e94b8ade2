# -*- coding: utf-8 -*-
"""Writing the marks of a note that MusicXML gives as directions (dynamics,
words, metronome marks, segno, coda, pedal marks, wedges, octave lines,
bracket lines) and the tempo as sound."""

import xml.etree.ElementTree as ET

from musicxml.document import _sub
from musicxml.drawobjects import _DYNAMICS_NAMES


def _write_tempo(parent, value):
    """A tempo change as sound."""
    # The piece's tempo sounds; a drawn metronome mark is a mark of its note.
    shown = int(value) if abs(value - round(value)) < 0.005 else round(value, 2)
    _sub(parent, "sound", tempo=shown)

def _direction(parent, above, staff):
    """A new direction above or below the staff, and its direction-type."""
    direction = _sub(parent, "direction", placement="above" if above else "below")
    return direction, _sub(direction, "direction-type")

def _finish_direction(direction, staff):
    """Ends a direction with its staff (in a part of several staves)."""
    if staff:
        _sub(direction, "staff", staff)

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

def _write_directions_before(parent, ev, voice):
    """The marks of an event written as directions in front of it. The
    import puts each mark it reads before those read earlier: the marks
    go out last one first, so that they come back in their order."""
    staff = voice.staff
    for mark in reversed(getattr(ev, "marks", [])):
        kind = mark.kind
        if kind in ("dynamics", "words", "metronome", "segno", "coda", "pedal-start", "pedal-stop",
                    "wedge", "octave", "bracket"):
            direction, dtype = _direction(parent, mark.above, staff)
            position = _position(mark)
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
                     number=voice.marks.number(mark))
            elif kind == "octave":
                # Notes sounding higher than written are shown shifted down.
                size = 15 if abs(mark.shift) >= 2 else 8
                _sub(dtype, "octave-shift", type="down" if mark.shift > 0 else "up", size=size,
                     number=voice.marks.number(mark))
                voice.marks.shift_octaves(voice.key, mark.shift)
            elif kind == "bracket":
                _write_bracket(dtype, mark, "start", voice.marks)
            _finish_direction(direction, staff)

def _write_directions_after(parent, ev, voice):
    """The ends of wedges, octave and bracket lines after the event that ends them."""
    staff = voice.staff
    for mark in getattr(ev, "ends", []):
        if mark.kind == "wedge":
            direction, dtype = _direction(parent, mark.above, staff)
            _sub(dtype, "wedge", type="stop", number=voice.marks.number(mark))
            _finish_direction(direction, staff)
            voice.marks.release(mark)
        elif mark.kind == "octave":
            size = 15 if abs(mark.shift) >= 2 else 8
            direction, dtype = _direction(parent, mark.above, staff)
            _sub(dtype, "octave-shift", type="stop", size=size, number=voice.marks.number(mark))
            _finish_direction(direction, staff)
            voice.marks.release(mark)
            voice.marks.shift_octaves(voice.key, -mark.shift)
        elif mark.kind == "bracket":
            direction, dtype = _direction(parent, mark.above, staff)
            _write_bracket(dtype, mark, "stop", voice.marks)
            _finish_direction(direction, staff)
            voice.marks.release(mark)

def _write_bracket(dtype, mark, kind, marks):
    """The start or the stop of a bracket line, with the end it has there;
    marks numbers it."""
    attributes = {"type": kind, "number": marks.number(mark),
                  "line-end": mark.start_end if kind == "start" else mark.stop_end}
    if mark.dashed:
        attributes["line-type"] = "dashed"
    ET.SubElement(dtype, "bracket", {k: str(v) for k, v in attributes.items()})
