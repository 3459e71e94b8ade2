# -*- coding: utf-8 -*-
"""The score's staff layouts and brackets: the staves grouped into
instruments (one MusicXML part each) and the part groups."""

import xml.etree.ElementTree as ET

from musicxml.scorefile import _attr_bool, _attr_int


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
