# -*- coding: utf-8 -*-
"""One voice of a staff in one system as a list of events (signatures, bar
lines, notes, rests, harmonies), and a voice's events split into measures."""

from fractions import Fraction

from musicxml.drawobjects import harmonies_of_draw_objects, harmony_of_record, marks_of_draw_objects
from musicxml.scorefile import _attr_bool, _attr_int, _first_tempo
from musicxml.values import clef_of, meter_length, meter_of, pitch_of_head, step_of_base, tuplet_ratio, \
    written_duration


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


def _drawn_staff(element):
    """A chord or rest of the voice drawn on the staff above or below its
    own: "up" or "down" (None on its own)."""
    display = element.find("display")
    return display.get("notationStaff") if display is not None else None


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
            event.notation_staff = _drawn_staff(e)
            event.shapes = [head.get("shape") for head in heads.findall("head")] if heads is not None else []
            articulation = e.find("articulation")
            event.articulations = (articulation.get("type") or "").split() if articulation is not None else []
            event.lyrics = lyrics_of_chord(e, hyphens)
            events.append(event)
        elif tag == "rest":
            event = _durational(e, "note")
            event.harmonies = harmonies_of_draw_objects(e)
            event.marks = marks_of_draw_objects(e)
            event.notation_staff = _drawn_staff(e)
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
                               tempo=ev.tempo, heads=[], harmonies=ev.harmonies, measure_rest=True,
                               notation_staff=getattr(ev, "notation_staff", None))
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


def _leading_meter(events):
    """The meter at the start of a voice: its time signature before the first
    note, else the common 4/4."""
    for ev in events:
        if ev.kind == "time":
            return ev.meter
        if ev.kind in ("note", "harmony"):
            break
    return (4, 4, None)
