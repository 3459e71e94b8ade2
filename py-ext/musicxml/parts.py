# -*- coding: utf-8 -*-
"""The score's staves as parts whose voices run across all systems: staves
matched from system to system, a staff's signatures where it enters, the
times it is missing filled with rests by the piece's bars, every event's
start time and the piece's tempo changes."""

import copy
from fractions import Fraction

from musicxml.instruments import _staff_number
from musicxml.losses import _lose
from musicxml.scorefile import _first_tempo
from musicxml.values import meter_length, meter_of
from musicxml.voices import Event, _leading_meter, split_measures, voice_events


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
    order = {}   # description -> place of its staff layout in the score's list
    layout = root.find("layout")
    staves = layout.find("staves") if layout is not None else None
    if staves is not None:
        for staff_layout in staves.findall("staffLayout"):
            description = staff_layout.get("description") or ""
            instrument = staff_layout.find("instrument")
            name = (instrument.get("name") if instrument is not None else "") or ""
            names[description] = name or description
            order.setdefault(description, len(order))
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
        system_voices = []   # (part, voice number, events) of the system's staves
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
                parts.insert(_entry_place(parts, part, [by_key.get(k) for k in keys], position, order), part)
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
                system_voices.append((part, v, events))
        _fill_short_bars([(events, part.meters[v]) for part, v, events in system_voices])
        for part, v, events in system_voices:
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


def _entry_place(parts, part, shown, position, order):
    """Where a staff that enters in a later system goes among the parts so
    far: below the staves its system shows above it and above those it
    shows below it; where that leaves a choice (the system shows no staff
    that came before on one side, as a choir entering alone after a piano's
    prelude), by the order of the score's staff layouts. shown holds the
    parts of the system's staves (None for one not met yet), position the
    entering staff's place among them."""
    above = [parts.index(p) for p in shown[:position] if p is not None and p is not part]
    below = [parts.index(p) for p in shown[position + 1:] if p is not None and p is not part]
    low = max(above, default=-1) + 1
    high = min(below, default=len(parts))
    rank = order.get(part.key[0])
    if rank is None:
        return high
    for at in range(low, high):
        other = order.get(parts[at].key[0])
        if other is not None and (other, parts[at].key[1]) > (rank, part.key[1]):
            return at
    return high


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


def _bar_ends(events, meter):
    """The bars of a system's voice as (length, index of the event after
    which the bar ends, length of its metre or None), split as the export
    splits them: by the meter in effect from meter on and the voice's bar
    lines. A bar of a rest of several bars has no index of its own (None)."""
    copies = []
    for at, ev in enumerate(events):
        # split_measures changes what it splits: it gets copies.
        mine = copy.copy(ev)
        mine.index = at
        mine.time = Fraction(0)
        copies.append(mine)
    bars = []
    for measure in split_measures(copies, meter):
        meter = next((ev.meter for ev in measure.events if ev.kind == "time"), meter)
        ends = [ev.index for ev in measure.events
                if ev.kind in ("note", "harmony") and ev.duration > 0 and hasattr(ev, "index")]
        bars.append((measure.length, max(ends) if ends else None, meter_length(meter)))
    return bars


class SystemBars:
    """The bars of one system as all its voices have them: per bar (from 0)
    the longest voice's length, the length of the longest voice, and whether
    a voice runs over the metre of one of its bars."""

    def __init__(self, bars_of):
        self.longest = {}
        for bars in bars_of:
            for k, (length, _, _) in enumerate(bars):
                self.longest[k] = max(self.longest.get(k, Fraction(0)), length)
        self.length = max((sum(bar[0] for bar in bars) for bars in bars_of), default=Fraction(0))
        self.runs_over = any(metre is not None and length > metre
                             for bars in bars_of for length, _, metre in bars)


def _short_bar_fills(bars, system):
    """The hidden rests that fill a voice's short bars out to the system's
    bars, as (index of the event they follow, duration). A bar is filled up
    to its metre at most (a voice that runs over its bar does not lengthen
    the others'); a bar short in every voice (a pickup) stays short. A
    voice fills no more than it falls short of the system: one whose bars
    the file divides otherwise (a short bar and a long one) keeps them. Its
    last bar is filled only in a system where no voice runs over a bar;
    there the time up to the next system is filled by the piece's bars
    (_pad_voice), as the running over moves them."""
    budget = system.length - sum(bar[0] for bar in bars)
    fills = []
    for k, (length, end, metre) in enumerate(bars):
        fillable = end is not None and metre is not None and (k + 1 < len(bars) or not system.runs_over)
        wanted = min(system.longest[k], metre) - length if fillable else 0
        if wanted > 0 and budget > 0:
            fills.append((end, min(wanted, budget)))
            budget -= fills[-1][1]
    return fills


def _fill_short_bars(system_voices):
    """The bars of a system are the same for all its staves' voices: bar k
    of one voice is bar k of every other. A voice whose written values fall
    short of a bar that another voice fills (a tuplet the file rounds, notes
    the import writes shorter) is filled out to the bar line with a hidden
    rest after its last note there, so that its later bars begin where the
    other voices' do (see _short_bar_fills). system_voices holds per voice
    its events and the meter at their start."""
    bars_of = [_bar_ends(events, meter) for events, meter in system_voices]
    system = SystemBars(bars_of)
    for (events, _), bars in zip(system_voices, bars_of):
        for end, shortfall in reversed(_short_bar_fills(bars, system)):
            rest = Event("note", step=0, dots=0, ratio=None, bars=0, grace=False, hidden=True, tempo=None,
                         heads=[], harmonies=[], measure_rest=False, absent=False)
            rest.duration = shortfall
            events.insert(end + 1, rest)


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
                    # The meter in effect where the stretch ends is its last
                    # time signature, also one after its last bar line (the
                    # invisible one that closes a bar longer than its metre
                    # where a system ends), which no measure holds.
                    meter = next((e.meter for e in reversed(stretch) if e.kind == "time" and e.meter is not None),
                                 meter)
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
    # The bars of a time are those of the staves shown then: a staff that
    # enters in a later system (resting until then) is read after the staves
    # of the systems before, whatever its place among the parts.
    grid = _bar_grid(sorted(parts, key=lambda part: min(part.systems, default=float("inf"))))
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
