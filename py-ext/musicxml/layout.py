# -*- coding: utf-8 -*-
"""Planning the systems' layout: the pages as the library has laid them
out, the bars' widths, the system and staff distances of the defaults and
of each system's print, and the staves each system shows."""

import os

from musicxml.scorefile import _attr_bool, _attr_int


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


def _systems_by_time(parts):
    """The systems of the score by the time they start at (from the tempo
    marks that each system's first staff carries)."""
    return {ev.time: ev.system for part in parts for ev in (part.voices[0] if part.voices else [])
            if ev.kind == "tempo"}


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
