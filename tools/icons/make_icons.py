#!/usr/bin/env python3
"""Writes the program's icons: simple SVG drawings on a 16 x 16 grid into
gui/icons/, the program icon also as PNGs of its sizes, and the shared
include icons as 16-pixel PNGs into include/icons/, and the score library's
drawing-object icons into zoreduv/icons/. The PNGs are rendered by
rsvg-convert (Debian librsvg2-bin). Run from the tree's root:
python3 tools/icons/make_icons.py (with --library-only only the library's icons).

Every name has a drawing of its own; a name without one stops the script
(exit status 1) before anything is written. --check writes everything into a
scratch folder and compares it with the committed files (exit status 1 when
they differ); --letter-boxes DIR writes the stand-in drawings of all names
(letter_box()) for the tests that make sure no icon is such a stand-in."""
import os
import subprocess
import sys
import tempfile

GREEN = "#004d33"
GREEN_L = "#00ad6d"
GRAY = "#505050"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def svg(body, size=16, w=None, h=None):
    w = w or size
    h = h or size
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>\n'
            % (w, h, w, h, body))


def colour_for(name):
    if name.endswith("-white") or "-white" in name:
        return "#ffffff"
    if name.endswith("-black"):
        return "#000000"
    if "-greenDark" in name:
        return GREEN
    if "-green" in name:
        return GREEN_L
    if "-gray" in name:
        return "#909090"
    return GRAY


def base_name(name):
    for suffix in ("-whiteTransp", "-grayTransp", "-greenTransp", "-greenDark", "-white", "-black", "-green",
                   "-gray"):
        if name.endswith(suffix):
            return name[: -len(suffix)]
    return name


def note(c, flags=0, filled=True, stem=True):
    body = '<ellipse cx="6" cy="12" rx="3" ry="2.2" fill="%s" stroke="%s" stroke-width="1"/>' % (
        c if filled else "none", c)
    if stem:
        body += '<line x1="8.6" y1="12" x2="8.6" y2="2" stroke="%s" stroke-width="1.2"/>' % c
    for i in range(flags):
        y = 2 + 2.5 * i
        body += '<path d="M8.6 %.1f q3 2 3 5" fill="none" stroke="%s" stroke-width="1.2"/>' % (y, c)
    return body


def text(t, c, size=9, y=12):
    return ('<text x="8" y="%d" font-family="DejaVu Sans" font-size="%d" font-weight="bold" '
            'text-anchor="middle" fill="%s">%s</text>' % (y, size, c, t))


def stroke(c, w=1.2, extra=""):
    return 'fill="none" stroke="%s" stroke-width="%s"%s' % (c, w, extra)


def note_at(c, x, y, stem_up=True, length=9.0, rx=2.6, ry=1.9):
    """A filled note head at (x, y) with its stem (up on the right, down on the left)."""
    body = '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" transform="rotate(-20 %g %g)"/>' % (
        x, y, rx, ry, c, x, y)
    if stem_up:
        body += '<path d="M%g %gV%g" %s/>' % (x + rx - 0.3, y - 0.4, y - length, stroke(c, 1.1))
    else:
        body += '<path d="M%g %gV%g" %s/>' % (x - rx + 0.3, y + 0.4, y + length, stroke(c, 1.1))
    return body


def arrow_v(c, x, y1, y2, heads=1, w=1.5):
    """A vertical arrow from y1 to y2 with one or two heads (two for an octave)."""
    d = 1 if y2 > y1 else -1
    body = '<path d="M%g %gV%g" %s/>' % (x, y1, y2, stroke(c, w))
    for i in range(heads):
        y = y2 - d * 3 * i
        body += '<path d="M%g %gL%g %gL%g %g" %s/>' % (x - 2.5, y - d * 2.5, x, y, x + 2.5, y - d * 2.5,
                                                      stroke(c, w))
    return body


def staff_lines(c, ys, x1=1, x2=15, w=0.7, opacity=None):
    extra = ' stroke-opacity="%s"' % opacity if opacity else ""
    return '<path d="%s" %s/>' % ("".join("M%g %gH%g" % (x1, y, x2) for y in ys), stroke(c, w, extra))


def framed(c, w=1, fill="#ffffff"):
    return 'fill="%s" stroke="%s" stroke-width="%s"' % (fill, c, w)


def small_page(c, x, y, w):
    """A page w wide and 6.5 high at (x, y), with two lines of content."""
    return ('<rect x="%g" y="%g" width="%g" height="6.5" %s/>' % (x + 0.5, y + 0.5, w - 1, framed(c, 1))
            + '<path d="M%g %gh%gM%g %gh%g" %s/>' % (x + 2, y + 2.8, w - 4, x + 2, y + 4.8, w - 4, stroke(c, 0.8)))


def gear(c):
    teeth = "".join('<rect x="6.9" y="0.8" width="2.2" height="3.2" fill="%s" transform="rotate(%d 8 8)"/>'
                    % (c, a) for a in range(0, 360, 45))
    return teeth + ('<circle cx="8" cy="8" r="4.6" fill="%s"/><circle cx="8" cy="8" r="1.8" fill="#ffffff"/>' % c)


def question_mark(c, w=1.6):
    return ('<path d="M5.6 6.2a2.4 2.4 0 1 1 3.4 2.2c-.8.4-1 .9-1 1.8v.8" %s/>'
            '<circle cx="8" cy="12.9" r="1.05" fill="%s"/>' % (stroke(c, w), c))


def lifebuoy(c):
    r = 5.3  # the middle of the ring
    quarter = 2 * 3.14159265 * r / 4
    band = quarter * 0.45
    return ('<circle cx="8" cy="8" r="%g" fill="none" stroke="#ffffff" stroke-width="3.6"/>' % r
            + '<circle cx="8" cy="8" r="%g" fill="none" stroke="#d01010" stroke-width="3.6" '
              'stroke-dasharray="%.3f %.3f" stroke-dashoffset="%.3f"/>' % (r, band, quarter - band, band / 2)
            + '<circle cx="8" cy="8" r="7.2" fill="none" stroke="%s" stroke-width="1"/>' % c
            + '<circle cx="8" cy="8" r="3.4" fill="none" stroke="%s" stroke-width="1"/>' % c)


def metronome(c, dx=0.0):
    return ('<g transform="translate(%g 0)"><path d="M5 1.5h4l3 13H2z" %s/><path d="M2.5 11.5h9" %s/>'
            '<path d="M7 11.5L10.5 3.5" %s/><rect x="8.1" y="5.6" width="2.2" height="1.6" fill="%s" '
            'transform="rotate(24 9.2 6.4)"/></g>' % (dx, stroke(c, 1.2), stroke(c, 1), stroke(c, 1.1), c))


def boxes(c, rects):
    return "".join('<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (x, y, w, h, c) for x, y, w, h in rects)


def velocity_wedge(c):
    return '<path d="M1 15.5L15 12.5v3z" fill="%s"/>' % c


def funnel(c, top=2.5):
    return '<path d="M1.5 %gh13l-5 5.5v5l-3 1.5v-6.5z" %s/>' % (top, stroke(c, 1.3, ' stroke-linejoin="round"'))


CARPET_LEVELS = [0.25, 0.6, 0.9, 0.4, 0.8, 0.35, 0.55, 1.0, 0.3, 0.95, 0.5, 0.2, 0.7, 0.45, 0.15, 0.85]


def gui_drawings(c):
    """Drawings of the program's own icons (without the generic ones above)."""
    return {
        "beat": ('<path d="M2.5 2v12M13.5 2v12" %s/>' % stroke(c, 1.6)
                 + '<path d="M5.5 6v4M8 6v4M10.5 6v4" %s/>' % stroke(c, 1.1)),
        "beatMarkerBar": '<path d="M8 4.5V15" %s/><path d="M4.5 1h7L8 4.5z" fill="%s"/>' % (stroke(c, 2), c),
        "beatMarkerBeat": ('<path d="M8 7.5V15" %s stroke-dasharray="1.6 1"/><circle cx="8" cy="4" r="2.4" %s/>'
                           % (stroke(c, 1.1), stroke(c, 1.3))),
        "zovadav": ('<rect x="1" y="1" width="14" height="14" rx="2" fill="%s"/>' % GREEN
                    + staff_lines("#ffffff", [4, 6.5, 9, 11.5], 2.5, 13.5, 0.7)
                    + note_at("#ffffff", 7, 11.5, True, 8)),
        "config": gear(c),
        "copy": ('<rect x="1.5" y="1.5" width="8" height="10" %s/><rect x="6.5" y="4.5" width="8" height="10" %s/>'
                 % (framed(c), framed(c))),
        "cut": ('<path d="M6.2 10.3L11.5 1.5M9.8 10.3L4.5 1.5" %s/>' % stroke(c, 1.3)
                + '<circle cx="4.8" cy="12.3" r="2.3" %s/><circle cx="11.2" cy="12.3" r="2.3" %s/>'
                % (stroke(c, 1.3), stroke(c, 1.3))),
        "paste": ('<rect x="2.5" y="2.5" width="11" height="12.5" rx="1" %s/>' % stroke(c, 1.1)
                  + '<rect x="5.5" y="1" width="5" height="3" rx="0.8" fill="%s"/>' % c
                  + '<path d="M5 7.5h6M5 10h6M5 12.5h4" %s/>' % stroke(c, 1)),
        "directionH": '<path d="M1.5 8h13M4.5 5L1.5 8l3 3M11.5 5l3 3-3 3" %s/>' % stroke(c, 1.5),
        "directionV": '<path d="M8 1.5v13M5 4.5l3-3 3 3M5 11.5l3 3 3-3" %s/>' % stroke(c, 1.5),
        "harmonies": ("".join(note_at(c, 6.5, y, False, 0, 2.6, 1.7) for y in (13.5, 9.4, 5.3))
                      + '<path d="M8.8 13.2V0.8" %s/>' % stroke(c, 1.2)),
        "logoZovadavSoftware": ('<circle cx="8" cy="8" r="6.8" %s/>' % stroke(c, 1.3)
                                + '<path d="M4.5 5h6.5L5 11h6.5" %s/>' % stroke(c, 1.5, ' stroke-linejoin="round"')
                                + '<path d="M2.5 8q1.5-2 3 0M10.5 8q1.5 2 3 0" %s/>' % stroke(c, 0.9)),
        # the score view's page layouts: all pages one below the other, or in two columns
        "pageCols1": "".join(small_page(c, 3.5, y, 9) for y in (0.5, 8.5)),
        "pageCols2": "".join(small_page(c, x, y, 7) for y in (0.5, 8.5) for x in (0.5, 8.5)),
        "pitchShiftUp": note_at(c, 5, 11.5, True, 9) + arrow_v(c, 12.5, 14, 2),
        "pitchShiftDown": note_at(c, 5, 11.5, True, 9) + arrow_v(c, 12.5, 2, 14),
        "pitchShiftOctUp": note_at(c, 5, 11.5, True, 9) + arrow_v(c, 12.5, 14, 2, 2),
        "pitchShiftOctDown": note_at(c, 5, 11.5, True, 9) + arrow_v(c, 12.5, 2, 14, 2),
        "prolong": (boxes(c, [(1, 6, 6, 4)]) + '<rect x="7.5" y="6.5" width="6" height="3" %s stroke-dasharray="1.5 1"/>'
                    % stroke(c, 0.8)
                    + '<path d="M9 3h5.5M12.5 1l2 2-2 2" %s/>' % stroke(c, 1.1)
                    + '<path d="M9 13h5.5M12.5 11l2 2-2 2" %s/>' % stroke(c, 1.1)),
        "shorten": (boxes(c, [(1, 6, 6, 4)]) + '<rect x="7.5" y="6.5" width="6" height="3" %s stroke-dasharray="1.5 1"/>'
                    % stroke(c, 0.8)
                    + '<path d="M14.5 3H9M11 1L9 3l2 2" %s/>' % stroke(c, 1.1)
                    + '<path d="M14.5 13H9M11 11l-2 2 2 2" %s/>' % stroke(c, 1.1)),
        "recognize": ('<path d="M1.5 14.5L10 6" %s/>' % stroke(c, 1.8, ' stroke-linecap="round"')
                      + '<path d="M12 1v6M9 4h6M10 2l4 4M14 2l-4 4" %s/>' % stroke(c, 0.9)
                      + boxes(c, [(1, 3, 3, 1.5), (3, 6, 2.5, 1.5), (11, 10, 3.5, 1.5), (9, 13, 2.5, 1.5)])),
        "reset": ('<path d="M3.6 5.2A5.3 5.3 0 1 1 2.7 9" %s/>' % stroke(c, 1.5)
                  + '<path d="M2.6 1.8v3.8h3.8" %s/>' % stroke(c, 1.5)
                  + '<circle cx="8" cy="8.3" r="1.5" fill="%s"/>' % c),
        "soundFilter": funnel(c),
        "soundMidiNotQuant": boxes(c, [(1, 2, 5, 2.5), (7.5, 5.5, 3, 2.5), (3.5, 9, 6.5, 2.5), (11.5, 1.5, 3.5, 2.5),
                                       (12, 10.5, 3, 2.5)]),
        "soundMidiNotQuantVel": boxes(c, [(1, 1, 5, 2), (7.5, 4, 3, 2), (3.5, 7, 6.5, 2), (11.5, 1, 3.5, 2),
                                          (12, 8, 3, 2)]) + velocity_wedge(c),
        "soundMidiQuant": '<path d="M1 1v13M5.5 1v13M10 1v13M14.5 1v13" %s/>' % stroke(c, 0.6, ' stroke-opacity="0.6"')
        + boxes(c, [(1, 2, 4.5, 2.5), (5.5, 5.5, 4.5, 2.5), (1, 9, 9, 2.5), (10, 2, 4.5, 2.5), (10, 11, 4.5, 2.5)]),
        "soundMidiQuantVel": '<path d="M1 0.5v10M5.5 0.5v10M10 0.5v10M14.5 0.5v10" %s/>' % stroke(
            c, 0.6, ' stroke-opacity="0.6"') + boxes(c, [(1, 1, 4.5, 2), (5.5, 4, 4.5, 2), (1, 7, 9, 2),
                                                        (10, 1, 4.5, 2), (10, 8, 4.5, 2)]) + velocity_wedge(c),
        "soundMidiVel": ('<path d="M3 14.5V8M6.5 14.5V3.5M10 14.5V10M13.5 14.5V6" %s/>' % stroke(c, 1.2)
                         + "".join('<circle cx="%g" cy="%g" r="1.4" fill="%s"/>' % (x, y, c)
                                   for x, y in [(3, 7.5), (6.5, 3), (10, 9.5), (13.5, 5.5)])
                         + '<path d="M1 15h14" %s/>' % stroke(c, 0.8)),
        "soundMouse": ('<rect x="3.5" y="1" width="9" height="14" rx="4.5" %s/>' % stroke(c, 1.2)
                       + '<path d="M3.5 6.5h9M8 1v5.5" %s/>' % stroke(c, 1)
                       + '<rect x="6.9" y="2.4" width="2.2" height="3" rx="1.1" fill="%s"/>' % c),
        "soundRecordBeats": ('<circle cx="6" cy="8" r="4.5" fill="#c00000"/>'
                             + '<path d="M12 3v10M14.8 3v10" %s/>' % stroke(c, 1.4)),
        "soundRewindLastPlay": ('<path d="M3 1.5v13" %s stroke-dasharray="2 1.2"/>' % stroke(c, 1.6)
                                + '<path d="M14.5 3L5.5 8l9 5z" fill="%s"/>' % c),
        "soundTest": ('<path d="M1 3l7 4.5L1 12z" fill="%s"/>' % c + note_at(c, 11.5, 12.5, True, 11)
                      + '<path d="M13.8 1.5q1.5 1 1 3" %s/>' % stroke(c, 1)),
        "soundWave": '<path d="M1.5 6.5v3M4 4v8M6.5 1.5v13M9 5v6M11.5 2.5v11M14 6v4" %s/>' % stroke(c, 1.3),
        "specCarpet": ('<rect x="0.5" y="0.5" width="15" height="15" %s/>' % stroke(c, 1)
                       + "".join('<rect x="%g" y="%g" width="3.2" height="3.2" fill="%s" fill-opacity="%s"/>' % (
                           1.5 + 3.3 * (i % 4), 1.5 + 3.3 * (i // 4), c, CARPET_LEVELS[i]) for i in range(16))),
        "staffInsertAbove": (staff_lines(c, [8, 10.5, 13, 15.5], 1, 15, 0.8)
                             + '<path d="M8 0.8v5.4M5.3 3.5h5.4" %s/>' % stroke(c, 1.6)),
        "staffInsertBelow": (staff_lines(c, [0.5, 3, 5.5, 8], 1, 15, 0.8)
                             + '<path d="M8 9.8v5.4M5.3 12.5h5.4" %s/>' % stroke(c, 1.6)),
        "startInfoHelp": ('<circle cx="8" cy="8" r="7.2" fill="%s"/>' % c + question_mark("#ffffff")),
        "startInfoHelpPdf": ('<path d="M2.5 0.8h7.5l3.5 3.5v10.9H2.5z" %s/>' % framed(c)
                             + '<path d="M10 0.8v3.5h3.5" %s/>' % stroke(c, 1)
                             + '<rect x="2.5" y="10.5" width="11" height="4.7" fill="#c00000"/>'
                             + '<path d="M4.5 4h4M4.5 6h7M4.5 8h7" %s/>' % stroke(c, 0.8)),
        "startInfoMyOnd": ('<circle cx="8" cy="4.8" r="3.2" fill="%s"/>' % c
                           + '<path d="M1.8 15.2a6.2 5.6 0 0 1 12.4 0z" fill="%s"/>' % c),
        "startInfoPrg": ('<circle cx="8" cy="8" r="6.8" %s/>' % stroke(c, 1.2)
                         + '<ellipse cx="8" cy="8" rx="3" ry="6.8" %s/>' % stroke(c, 1)
                         + '<path d="M1.2 8h13.6M2.5 4.3h11M2.5 11.7h11M8 1.2v13.6" %s/>' % stroke(c, 0.8)),
        "startInfoVideos": ('<rect x="0.8" y="2.5" width="14.4" height="11" rx="2" fill="%s"/>' % c
                            + '<path d="M6 5.2l5 2.8-5 2.8z" fill="#ffffff"/>'),
        "tempo": metronome(c, 1),
        "tempoUp": metronome(c, -1) + arrow_v(c, 13.5, 14, 3, 1, 1.3),
        "tempoDown": metronome(c, -1) + arrow_v(c, 13.5, 3, 14, 1, 1.3),
        "toneFilter": (boxes(c, [(1, 0.5, 4, 2.2), (6, 0.5, 4, 2.2), (11, 0.5, 4, 2.2)]) + funnel(c, 4.5)),
        "toneJoin": (boxes(c, [(1, 2, 6, 3), (9, 2, 6, 3), (1, 11.5, 14, 3)])
                     + '<path d="M8 5.5v4.5M6 8l2 2 2-2" %s/>' % stroke(c, 1.2)),
        "toneQuant": ('<path d="M2.5 0.5v15M13.5 0.5v15" %s stroke-dasharray="1.5 1"/>' % stroke(c, 0.9)
                      + '<rect x="5" y="1.5" width="6.5" height="3" %s/>' % stroke(c, 1)
                      + '<path d="M8.2 5.5v3.5M6.5 7.5l1.7 1.7 1.7-1.7" %s/>' % stroke(c, 1.1)
                      + boxes(c, [(2.5, 11, 11, 3.5)])),
        "transpose": (staff_lines(c, [3, 8, 13], 0.5, 9.5, 0.6, "0.6") + note_at(c, 4.5, 8.5, True, 7.5)
                      + '<path d="M12.8 1.5v13M10.4 4l2.4-2.5L15.2 4M10.4 12l2.4 2.5 2.4-2.5" %s/>' % stroke(c, 1.4)),
        "transposeUp": (staff_lines(c, [3, 8, 13], 0.5, 9.5, 0.6, "0.6") + note_at(c, 4.5, 8.5, True, 7.5)
                        + arrow_v(c, 12.8, 14.5, 1.5, 1, 1.4)),
        "transposeDown": (staff_lines(c, [3, 8, 13], 0.5, 9.5, 0.6, "0.6") + note_at(c, 4.5, 8.5, True, 7.5)
                          + arrow_v(c, 12.8, 1.5, 14.5, 1, 1.4)),
        "twoVoices": (staff_lines(c, [2.5, 5.5, 8.5, 11.5, 14.5], 0.5, 15.5, 0.5, "0.7")
                      + note_at(c, 5.5, 7, True, 6.5) + note_at(c, 10.5, 10, False, 5.5)),
        "yPlacementAbove": ('<path d="M0.5 11.5h15" %s/>' % stroke(c, 1.6)
                            + '<rect x="4.5" y="1.5" width="7" height="5.5" rx="1" fill="%s"/>' % c
                            + '<path d="M8 7.5v2.5" %s stroke-dasharray="1 0.8"/>' % stroke(c, 1)),
        "yPlacementBelow": ('<path d="M0.5 4.5h15" %s/>' % stroke(c, 1.6)
                            + '<rect x="4.5" y="9" width="7" height="5.5" rx="1" fill="%s"/>' % c
                            + '<path d="M8 6v2.5" %s stroke-dasharray="1 0.8"/>' % stroke(c, 1)),
    }


def drawing(name):
    c = colour_for(name)
    n = base_name(name)
    arrow_r = '<path d="M3 8h9M9 4l4 4-4 4" fill="none" stroke="%s" stroke-width="1.8"/>' % c
    table = {
        "add": '<path d="M8 3v10M3 8h10" stroke="%s" stroke-width="2"/>' % c,
        "arrowRight": arrow_r,
        "back": '<path d="M13 8H4M7 4L3 8l4 4" fill="none" stroke="%s" stroke-width="1.8"/>' % c,
        "close": '<path d="M4 4l8 8M12 4l-8 8" stroke="%s" stroke-width="2"/>' % c,
        "closeHover": '<circle cx="8" cy="8" r="7" fill="#c00000"/><path d="M5 5l6 6M11 5l-6 6" stroke="%s" '
                      'stroke-width="1.8"/>' % c,
        "delete": '<path d="M4 5h8l-1 9H5zM3 4h10M6 2h4" fill="none" stroke="%s" stroke-width="1.3"/>' % c,
        "document": '<path d="M3 1h7l3 3v11H3z" fill="#ffffff" stroke="%s"/><path d="M10 1v3h3" fill="none" '
                    'stroke="%s"/>' % (c, c),
        "empty": "",
        "fileOpen": '<path d="M1 4h5l1 1h6v8H1z" fill="#f0c040" stroke="%s"/>' % c,
        "fileSave": '<path d="M2 2h10l2 2v10H2z" fill="#4070c0" stroke="%s"/><rect x="5" y="3" width="6" height="4" '
                    'fill="#ffffff"/>' % c,
        # A lifebuoy: a thick white ring with four red bands at the top, the
        # bottom and the sides, outlined so that its hole shows at 16 pixels.
        "dialogHelp": lifebuoy(c),
        "helpField": '<circle cx="8" cy="8" r="7" fill="none" stroke="%s" stroke-width="1.3"/>%s' % (
            c, text("?", c, 10, 12)),
        "less": '<path d="M4 10l4-4 4 4" fill="none" stroke="%s" stroke-width="2"/>' % c,
        "more": '<path d="M4 6l4 4 4-4" fill="none" stroke="%s" stroke-width="2"/>' % c,
        "moveDown": '<path d="M8 2v11M4 9l4 4 4-4" fill="none" stroke="%s" stroke-width="1.8"/>' % c,
        "moveUp": '<path d="M8 14V3M4 7l4-4 4 4" fill="none" stroke="%s" stroke-width="1.8"/>' % c,
        "popupArrow": '<path d="M4 6h8l-4 5z" fill="%s"/>' % c,
        "popupArrowSmall": '<path d="M5 7h6l-3 3z" fill="%s"/>' % c,
        "redo": '<path d="M3 11a5 5 0 0 1 9-4M12 3v4H8" fill="none" stroke="%s" stroke-width="1.6"/>' % c,
        "undo": '<path d="M13 11a5 5 0 0 0-9-4M4 3v4h4" fill="none" stroke="%s" stroke-width="1.6"/>' % c,
        "soundPlay": '<path d="M4 2l10 6-10 6z" fill="%s"/>' % c,
        "soundStop": '<rect x="3" y="3" width="10" height="10" fill="%s"/>' % c,
        "soundRewind": '<path d="M3 3v10M14 3L5 8l9 5z" fill="%s" stroke="%s"/>' % (c, c),
        "soundVolume": '<path d="M2 6h3l4-3v10l-4-3H2z" fill="%s"/><path d="M11 5q2 3 0 6" fill="none" stroke="%s"/>'
                       % (c, c),
        "windowLeft": '<rect x="1.5" y="2.5" width="13" height="11" fill="none" stroke="%s"/><rect x="2" y="3" '
                      'width="4" height="10" fill="%s"/>' % (c, c),
        "windowRight": '<rect x="1.5" y="2.5" width="13" height="11" fill="none" stroke="%s"/><rect x="10" y="3" '
                       'width="4" height="10" fill="%s"/>' % (c, c),
        "windowSplitH": '<rect x="1.5" y="2.5" width="13" height="11" fill="none" stroke="%s"/><path d="M8 3v10" '
                        'stroke="%s"/>' % (c, c),
        "windowSplitV": '<rect x="1.5" y="2.5" width="13" height="11" fill="none" stroke="%s"/><path d="M2 8h12" '
                        'stroke="%s"/>' % (c, c),
        "zoomIn": '<circle cx="6.5" cy="6.5" r="4.5" fill="none" stroke="%s" stroke-width="1.5"/><path '
                  'd="M10 10l4 4M4.5 6.5h4M6.5 4.5v4" stroke="%s" stroke-width="1.5"/>' % (c, c),
        "zoomOut": '<circle cx="6.5" cy="6.5" r="4.5" fill="none" stroke="%s" stroke-width="1.5"/><path '
                   'd="M10 10l4 4M4.5 6.5h4" stroke="%s" stroke-width="1.5"/>' % (c, c),
        "warnField": '<path d="M8 1l7 13H1z" fill="#ffc000" stroke="%s"/>%s' % (c, text("!", "#000000", 9, 13)),
        "intensity": '<circle cx="8" cy="8" r="3.5" fill="%s"/><path d="M8 1v2M8 13v2M1 8h2M13 8h2M3 3l1.5 1.5M11.5 '
                     '11.5L13 13M13 3l-1.5 1.5M3 13l1.5-1.5" stroke="%s"/>' % (c, c),
        "tones": note(c, 1),
        "qt": text("Qt", "#41cd52", 8, 11),
    }
    table.update(gui_drawings(c))
    if n in table:
        return svg(table[n])
    if n.startswith("octave"):
        return svg(text(n[len("octave"):], c, 9, 12))
    if n.startswith("cursor"):
        body = '<path d="M1 1v18l5-5 4 9 3-1-4-9h7z" fill="#ffffff" stroke="#000000"/>'
        if "Copy" in n:
            body += '<path d="M24 36h8M28 32v8" stroke="#000000" stroke-width="2"/>'
        if n == "cursorToneCursor":
            return svg('<path d="M1 10h18M10 1v18" stroke="#000000" stroke-width="1.5"/>', 20)
        return svg(body, w=36, h=50)
    if n.startswith("incl-"):
        return svg(include_body(n[len("incl-"):], "#000000"))
    raise MissingDrawing(name)


class MissingDrawing(Exception):
    """An icon name without a drawing of its own."""


def letter_box(name):
    """The letter stand-in of a name: for the program's icons a rounded frame
    with the name's initial letters, for the shared include icons (and their
    "incl-" copies) letters of the name alone. No icon is drawn like this;
    the tests compare every registered icon with it."""
    if name.startswith("incl-"):
        return svg(include_letters(name[len("incl-"):], "#000000"))
    c = colour_for(name)
    n = base_name(name)
    letters = "".join(ch for ch in n if ch.isupper())[:2] or n[:2]
    return svg('<rect x="1" y="1" width="14" height="14" rx="3" fill="none" stroke="%s"/>%s' % (
        c, text(letters, c, 7, 11)))


def include_letters(n, c):
    if n.startswith("musicRest"):
        return text("r" + n[len("musicRest"):], c, 7, 11)
    if n.startswith("musicAlter"):
        sign = {"Flat": "b", "Natural": "n", "Sharp": "#"}
        kind = n[len("musicAlter"):].replace("White", "")
        return text(sign.get(kind, "?"), "#ffffff" if n.endswith("White") else c, 10, 12)
    if n.startswith("musicKey"):
        return text(n[len("musicKey"):][:3], c, 6, 11)
    if n.startswith("musicClef"):
        return text(n[len("musicClef"):][:2], c, 7, 11)
    if n == "musicTriplet":
        return text("3", c, 10, 12)
    return text(n[:2], c, 7, 11)


# Music symbols, drawn as vector paths on the 16 x 16 grid.

def sharp(c, dx=0.0, dy=0.0, k=1.0):
    return ('<g transform="translate(%g %g) scale(%g)"><path d="M6.3 2.6v12.4M9.7 1v12.4" %s/>'
            '<path d="M4 6.9l8-2M4 11.4l8-2" %s/></g>' % (dx, dy, k, stroke(c, 1.1), stroke(c, 2)))


def flat(c, dx=0.0, dy=0.0, k=1.0):
    return ('<g transform="translate(%g %g) scale(%g)"><path d="M5.5 0.8V15" %s/>'
            '<path d="M5.5 14.6c2.6-1.4 5.3-3.2 5.3-5.3 0-2.1-2.6-2.7-5.3-.6" %s/></g>'
            % (dx, dy, k, stroke(c, 1.2), stroke(c, 1.5)))


def natural(c, dx=0.0, dy=0.0, k=1.0):
    return ('<g transform="translate(%g %g) scale(%g)"><path d="M5.5 1.2v10.6M10.5 4.2v10.6" %s/>'
            '<path d="M5.5 6.9l5-1.6M5.5 11.9l5-1.6" %s/></g>' % (dx, dy, k, stroke(c, 1.1), stroke(c, 2)))


def eight(c, x, y, k=1.0):
    """The digit 8 of an octave mark: two stacked loops, centred at (x, y)."""
    return ('<g transform="translate(%g %g) scale(%g)"><circle cx="0" cy="-1.7" r="1.35" %s/>'
            '<circle cx="0" cy="1.55" r="1.7" %s/></g>' % (x, y, k, stroke(c, 1), stroke(c, 1)))


def three(c):
    return ('<path d="M5.3 2.6c.8-1.4 4.6-1.7 4.6.7 0 1.5-1.4 2.2-3 2.2 1.7 0 3.3.7 3.3 2.3 0 2.5-4 2.7-5.1.9" %s/>'
            % stroke(c, 1.5))


STAFF = [3, 5.5, 8, 10.5, 13]


def treble_clef(c, dx=0.0, dy=0.0, k=1.0):
    return ('<g transform="translate(%g %g) scale(%g)">'
            '<path d="M7.2 15.4c-.5 1-2.6 1-2.7-.4 0-1.1 1.6-1.4 2.1-.5" %s/>'
            '<path d="M7.3 15.5L8.2 1c1.7.5 2.1 2.6.5 4.3L5.7 8.4c-1.8 1.9-1.4 4.4.7 4.9 1.9.4 3.7-.5 3.7-2.3 '
            '0-1.6-1.3-2.5-2.6-2.3-1.3.2-1.9 1.4-1.3 2.3" %s/></g>' % (dx, dy, k, stroke(c, 1), stroke(c, 1.2)))


def bass_clef(c):
    return ('<circle cx="3.4" cy="5.6" r="1.5" fill="%s"/>' % c
            + '<path d="M2.6 5.4c.2-2.6 3.4-3.5 5.4-2.4 2.1 1.2 1.9 4.3.1 6.4-1.4 1.7-3.4 2.9-5.6 3.7" %s/>'
            % stroke(c, 1.5)
            + '<circle cx="11.6" cy="4.3" r="0.95" fill="%s"/><circle cx="11.6" cy="6.8" r="0.95" fill="%s"/>' % (c, c))


def c_clef(c, yc):
    upper = ('M6 %g L7.4 %g C8 %g 9.4 %g 10.3 %g C12 %g 11.4 %g 9.4 %g C8.2 %g 7.8 %g 8.3 %g'
             % (yc, yc - 1.6, yc - 0.6, yc - 0.6, yc - 1.4, yc - 2.8, yc - 5, yc - 5, yc - 5, yc - 4.3, yc - 3.7))
    lower = ('M6 %g L7.4 %g C8 %g 9.4 %g 10.3 %g C12 %g 11.4 %g 9.4 %g C8.2 %g 7.8 %g 8.3 %g'
             % (yc, yc + 1.6, yc + 0.6, yc + 0.6, yc + 1.4, yc + 2.8, yc + 5, yc + 5, yc + 5, yc + 4.3, yc + 3.7))
    return ('<rect x="2" y="%g" width="2" height="10" fill="%s"/>' % (yc - 5, c)
            + '<path d="M5.3 %gv10" %s/>' % (yc - 5, stroke(c, 0.9))
            + '<path d="%s%s" %s/>' % (upper, lower, stroke(c, 1.3)))


def clef(kind, c):
    lines = staff_lines(c, STAFF, 0.5, 15.5, 0.6, "0.45")
    if kind == "Treble":
        return lines + treble_clef(c, 0, -0.4)
    if kind == "Bass":
        return lines + bass_clef(c).replace('cy="5.6"', 'cy="5.5"')
    if kind == "Alto":
        return lines + c_clef(c, 8)
    if kind == "Tenor":
        return lines + c_clef(c, 5.5)
    # the treble clef sounding as written, an octave lower or an octave higher
    body = treble_clef(c, -1.5, 0.6, 0.92)
    if kind == "OctM1":
        return body + eight(c, 12.5, 12.3)
    if kind == "OctP1":
        return body + eight(c, 12.5, 3.7)
    if kind == "Oct0":
        return body + '<path d="M10.5 7h4M10.5 9.5h4" %s/>' % stroke(c, 1.2)
    raise MissingDrawing("musicClef" + kind)


def rest(value, c):
    if value == 0:
        # no rest: a small quarter rest, crossed out
        return ('<g transform="translate(2.4 2.4) scale(0.7)">%s</g>' % rest(4, c)
                + '<circle cx="8" cy="8" r="6.9" %s/><path d="M3.1 3.1l9.8 9.8" %s/>' % (stroke(c, 1.2), stroke(c, 1.2)))
    if value == 1:
        return staff_lines(c, [5], 1.5, 14.5, 0.9) + '<rect x="4.5" y="5" width="7" height="3.2" fill="%s"/>' % c
    if value == 2:
        return staff_lines(c, [10.5], 1.5, 14.5, 0.9) + '<rect x="4.5" y="7.3" width="7" height="3.2" fill="%s"/>' % c
    if value == 4:
        return ('<path d="M6.8 0.8L10.4 5Q8.3 6.9 8.5 8.4L10.8 11.4Q7.7 10.5 7.5 12.3Q7.4 13.8 9 15.2Q5.1 13.8 5.5 '
                '11.3Q5.9 9.6 8 9.8L5.4 6.8Q7.7 4.8 7.5 3Z" fill="%s"/>' % c)
    flags = {8: 1, 16: 2, 32: 3}.get(value)
    if flags is None:
        raise MissingDrawing("musicRest%d" % value)
    top, slope, step = 1.5, 0.3, 4.2
    bottom = top + 5.8 + step * flags
    x_at = lambda y: 11 - slope * (y - top)
    body = '<path d="M%.2f %.2fL%.2f %.2f" %s/>' % (x_at(top), top, x_at(bottom), bottom, stroke(c, 1.2))
    for i in range(flags):
        y = top + step * i
        xs = x_at(y)
        body += ('<circle cx="%.2f" cy="%.2f" r="1.55" fill="%s"/>' % (xs - 5, y + 1.5, c)
                 + '<path d="M%.2f %.2fQ%.2f %.2f %.2f %.2f" %s/>' % (xs - 5, y + 2.2, xs - 2.2, y + 3.4, xs, y,
                                                                   stroke(c, 1.2)))
    return body


KEY_COUNT_DOTS = [(12, 3.5), (14.6, 3.5), (12, 8), (14.6, 8), (12, 12.5), (14.6, 12.5)]


def key_signature(n, c):
    """A key: its accidental with as many dots as the key has of them."""
    if n == "0":
        return natural(c, -3, 0) + '<ellipse cx="13" cy="8" rx="1.8" ry="2.6" %s/>' % stroke(c, 1.1)
    kind, count = n[:2], int(n[2:])
    if kind not in ("Sh", "Fl") or not 1 <= count <= 6:
        raise MissingDrawing("musicKey" + n)
    body = sharp(c, -3, 0) if kind == "Sh" else flat(c, -3, 0)
    return body + "".join('<circle cx="%g" cy="%g" r="1.1" fill="%s"/>' % (x, y, c)
                          for x, y in KEY_COUNT_DOTS[:count])


def key_transposition(n, c):
    """Transposing instruments' keys: by steps (a sharp) or by octaves (an 8), up, down or not at all."""
    octave = n.startswith("Oct")
    way = n[3:] if octave else n
    body = eight(c, 4.5, 8, 1.5) if octave else sharp(c, -2.5, 0, 0.9)
    if way == "P":
        return body + arrow_v(c, 12.5, 14.5, 1.5, 1, 1.4)
    if way == "M":
        return body + arrow_v(c, 12.5, 1.5, 14.5, 1, 1.4)
    if way == "0":
        return body + '<path d="M10 6.5h5M10 9.5h5" %s/>' % stroke(c, 1.3)
    raise MissingDrawing("musicKeyTransp" + n)


def keyboard(c, x, y, w, h):
    keys = 4
    kw = w / keys
    body = '<rect x="%g" y="%g" width="%g" height="%g" %s/>' % (x, y, w, h, framed(c, 1))
    body += '<path d="%s" %s/>' % ("".join("M%g %gv%g" % (x + kw * i, y, h) for i in range(1, keys)), stroke(c, 0.7))
    body += "".join('<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (x + kw * i - kw * 0.3, y, kw * 0.6,
                                                                               h * 0.58, c) for i in (1, 2))
    return body


def include_body(n, c):
    if n.startswith("musicNote"):
        value = int(n[len("musicNote"):])
        flags = {1: 0, 2: 0, 4: 0, 8: 1, 16: 2, 32: 3}[value]
        return note(c, flags, filled=value >= 4, stem=value >= 2)
    if n.startswith("musicRest"):
        return rest(int(n[len("musicRest"):]), c)
    if n.startswith("musicAlter"):
        kind = n[len("musicAlter"):]
        white = kind.endswith("White")
        draw = {"Flat": flat, "Natural": natural, "Sharp": sharp}.get(kind[: -len("White")] if white else kind)
        if draw is None:
            raise MissingDrawing(n)
        return draw("#ffffff" if white else c)
    if n.startswith("musicKeyTransp"):
        return key_transposition(n[len("musicKeyTransp"):], c)
    if n.startswith("musicKey"):
        return key_signature(n[len("musicKey"):], c)
    if n.startswith("musicClef"):
        return clef(n[len("musicClef"):], c)
    if n == "musicDot":
        return '<circle cx="8" cy="8" r="2.5" fill="%s"/>' % c
    if n == "musicTriplet":
        return three(c) + '<path d="M1.5 10.5v3h13v-3" %s/>' % stroke(c, 1.1)
    if n == "midiInstr":
        return keyboard(c, 1.5, 3.5, 13, 9)
    if n == "midiGroup":
        return ('<path d="M4.5 3.5V1.5h10v7h-2" %s/>' % stroke(c, 1) + keyboard(c, 1.5, 4.5, 11, 10))
    if n == "accept":
        return '<path d="M3 8l3 4 7-8" fill="none" stroke="#00a000" stroke-width="2"/>'
    if n == "delete":
        return '<path d="M4 4l8 8M12 4l-8 8" stroke="#c00000" stroke-width="2"/>'
    if n == "sound":
        return '<path d="M2 6h3l4-3v10l-4-3H2z" fill="%s"/>' % c
    raise MissingDrawing("incl-" + n)


GUI_ICONS = """add arrowRight back beat beatMarkerBar beatMarkerBeat ondivoKit zovadav close close-white
closeHover-white config copy cursorHarmonyInserting cursorHarmonyTracking cursorHarmonyTrackingCopy
cursorToneCursor cursorToneInserting cursorToneTracking cursorToneTrackingCopy cut delete directionH directionV
dialogHelp document empty fileOpen fileOpen-black fileSave fileSave-black harmonies helpField helpField-white incl-accept
incl-delete incl-musicAlterFlat incl-musicAlterNatural incl-musicAlterSharp incl-musicDot incl-musicKey0
incl-musicKeyFl1 incl-musicKeyFl2 incl-musicKeyFl3 incl-musicKeyFl4 incl-musicKeyFl5 incl-musicKeyFl6
incl-musicKeySh1 incl-musicKeySh2 incl-musicKeySh3 incl-musicKeySh4 incl-musicKeySh5 incl-musicKeySh6
incl-musicNote1 incl-musicNote2 incl-musicNote4 incl-musicNote8 incl-musicNote16 incl-musicNote32 incl-musicRest0
incl-musicRest1 incl-musicRest2 incl-musicRest4 incl-musicRest8 incl-musicRest16 incl-musicRest32
incl-musicTriplet incl-sound intensity intensity-black less logoZovadavSoftware-white more moveDown moveUp
octave-3 octave-2 octave-1 octave0 octave1 octave2 octave3 pageCols1 pageCols2 paste pitchShiftDown
pitchShiftOctDown pitchShiftOctUp pitchShiftUp popupArrow-gray popupArrow-grayTransp popupArrow-green
popupArrow-greenTransp popupArrow-white popupArrow-whiteTransp popupArrowSmall-green prolong qt recognize redo
reset shorten soundFilter soundFilter-green soundFilter-greenDark soundMidiNotQuant soundMidiNotQuant-black
soundMidiNotQuantVel soundMidiQuant soundMidiQuant-black soundMidiQuant-green soundMidiQuantVel soundMidiVel
soundMouse soundMouse-green soundPlay soundPlay-green soundRecordBeats soundRewind soundRewind-green
soundRewindLastPlay soundRewindLastPlay-green soundStop soundTest soundVolume soundVolume-green soundWave
soundWave-green specCarpet staffInsertAbove staffInsertBelow startInfoHelp startInfoHelpPdf startInfoMyOnd
startInfoPrg startInfoVideos tempo tempo-green tempoDown tempoUp toneFilter toneJoin toneQuant tones transpose
transposeDown transposeUp twoVoices undo warnField windowLeft windowRight windowSplitH windowSplitV
yPlacementAbove yPlacementBelow zoomIn zoomIn-black zoomOut zoomOut-black""".split()

INCLUDE_ICONS = """accept delete midiGroup midiInstr musicAlterFlat musicAlterFlatWhite musicAlterNatural
musicAlterNaturalWhite musicAlterSharp musicAlterSharpWhite musicClefAlto musicClefBass musicClefOct0
musicClefOctM1 musicClefOctP1 musicClefTenor musicClefTreble musicDot musicKey0 musicKeyFl1 musicKeyFl2
musicKeyFl3 musicKeyFl4 musicKeyFl5 musicKeyFl6 musicKeySh1 musicKeySh2 musicKeySh3 musicKeySh4 musicKeySh5
musicKeySh6 musicKeyTransp0 musicKeyTranspM musicKeyTranspOct0 musicKeyTranspOctM musicKeyTranspOctP
musicKeyTranspP musicNote1 musicNote2 musicNote4 musicNote8 musicNote16 musicNote32 musicRest0 musicRest1
musicRest2 musicRest4 musicRest8 musicRest16 musicRest32 musicTriplet sound""".split()

PROGRAM_ICON = ('<rect x="0.5" y="0.5" width="15" height="15" rx="3.5" fill="%s"/>'
                '<path d="M2 9q2-5 4 0t4 0 4 0" fill="none" stroke="%s" stroke-width="1.3"/>'
                '<ellipse cx="10" cy="12" rx="2" ry="1.5" fill="#ffffff"/>'
                '<line x1="11.8" y1="12" x2="11.8" y2="3.5" stroke="#ffffff" stroke-width="1"/>' % (GREEN, "#9fd2c0"))
PROGRAM_SIZES = [16, 20, 24, 32, 48, 64, 128, 256, 512, 1024]

# Source files whose name differs from the icon's resource name.
SOURCE_NAMES = {"specCarpet.svg": "carpetSpectrum.svg"}


# The score library's icons of the drawing-object kinds, "drawObj-" + key (the
# key of each kind and sub-kind), drawn on the 16 x 16 grid like the others
# (in zoreduv/icons/).


def draw_obj_body(key, c):
    s = 'fill="none" stroke="%s" stroke-width="1.2"' % c
    f = 'fill="%s"' % c
    if key == "group":
        return ('<rect x="1.5" y="1.5" width="8" height="6" %s/><ellipse cx="10" cy="11" rx="4.5" ry="3.5" %s/>'
                '<path d="M0.5 0.5h3M0.5 0.5v3M15.5 15.5h-3M15.5 15.5v-3" %s/>' % (s, s, s))
    if key == "transp":
        return (text("C", c, 9, 10) + '<path d="M13 3v10M11 5l2-2 2 2M11 11l2 2 2-2" %s/>' % s)
    if key == "metafile":
        return ('<path d="M2 14L7 3l3 7 2-3 3 7z" %s/><circle cx="12" cy="4" r="1.5" %s/>' % (s, f))
    if key == "c2text":
        return text("A", c, 12, 13)
    if key == "rtf":
        return ('<rect x="0.5" y="0.5" width="15" height="15" %s/>' % s
                + '<path d="M3 4.5h10M3 8h10M3 11.5h7" %s/>' % s)
    if key == "rect":
        return '<rect x="1.5" y="3.5" width="13" height="9" %s/>' % s
    if key == "roundrect":
        return '<rect x="1.5" y="3.5" width="13" height="9" rx="3" %s/>' % s
    if key == "circle":
        return '<circle cx="8" cy="8" r="6" %s/>' % s
    if key == "ellipse":
        return '<ellipse cx="8" cy="8" rx="7" ry="4.5" %s/>' % s
    if key == "line":
        return '<line x1="2" y1="14" x2="14" y2="2" %s/>' % s
    if key == "poly":
        return '<path d="M2 13L4 3l7 2 3 6-6 3z" %s/>' % s
    if key == "wavy":
        return '<path d="M1 8q1.75-4 3.5 0t3.5 0 3.5 0 3.5 0" %s/>' % s
    if key == "slur":
        return '<path d="M1.5 11Q8 2 14.5 11Q8 5 1.5 11z" %s stroke="%s" stroke-width="0.6"/>' % (f, c)
    if key == "notelines":
        return '<path d="M1 3.5h14M1 6h14M1 8.5h14M1 11h14M1 13.5h14" fill="none" stroke="%s" stroke-width="0.8"/>' % c
    if key == "cresc":
        return '<path d="M15 3L1 8l14 5" %s/>' % s
    if key == "decresc":
        return '<path d="M1 3l14 5-14 5" %s/>' % s
    if key == "volta":
        return '<path d="M1.5 15V3.5h13" %s/>' % s + text("1.", c, 8, 11).replace('x="8"', 'x="7"')
    if key == "bracket":
        return '<path d="M1.5 9V4.5h13V9" %s/>' % s + text("3", c, 7, 14)
    if key == "guitar":
        return ('<path d="M3 2.5h10" fill="none" stroke="%s" stroke-width="1.6"/>' % c
                + '<path d="M3 2.5v12M5.5 2.5v12M8 2.5v12M10.5 2.5v12M13 2.5v12M3 6.5h10M3 10.5h10" '
                'fill="none" stroke="%s" stroke-width="0.7"/>' % c
                + '<circle cx="5.5" cy="8.5" r="1.3" %s/><circle cx="10.5" cy="4.5" r="1.3" %s/>' % (f, f))
    if key == "trill":
        return (text("tr", c, 7, 7).replace('x="8"', 'x="4"')
                + '<path d="M7.5 4.5l1 -1.5 1 1.5 1 -1.5 1 1.5 1 -1.5 1 1.5 1 -1.5" %s/>' % s)
    if key == "octaveclef":
        return text("8", c, 9, 9).replace('x="8"', 'x="4"') + '<path d="M8 5.5h6.5v4" %s stroke-dasharray="1.5 1"/>' % s
    if key == "pixmap":
        return ('<rect x="1.5" y="2.5" width="13" height="11" %s/>' % s
                + '<path d="M2 13l4-5 3 3 2-2 3.5 4z" %s/><circle cx="11" cy="5.5" r="1.3" %s/>' % (f, f))
    if key == "svg":
        return ('<rect x="1.5" y="2.5" width="13" height="11" %s/>' % s
                + '<path d="M3.5 11.5l3-6 2.5 4 3.5-5" %s/>' % s)
    raise MissingDrawing("drawObj-" + key)


DRAW_OBJ_KEYS = """group transp metafile c2text rtf rect roundrect circle ellipse line poly wavy slur notelines
cresc decresc volta bracket guitar trill octaveclef pixmap svg""".split()


def write_zoreduv_icons(root):
    folder = os.path.join(root, "zoreduv", "icons")
    os.makedirs(folder, exist_ok=True)
    bodies = [(key, svg(draw_obj_body(key, GRAY))) for key in DRAW_OBJ_KEYS]  # all drawn before any is written
    for key, body in bodies:
        write_file(os.path.join(folder, "drawObj-%s.svg" % key), body)
    write_qrc(os.path.join(root, "zoreduv", "zoreduvIcons.qrc"), "/zoreduv", "icons",
              sorted("drawObj-%s.svg" % key for key in DRAW_OBJ_KEYS))


def write_file(path, data):
    """Writes beside the old file and replaces it only when complete."""
    tmp = path + ".part"
    with open(tmp, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)
    os.replace(tmp, path)


def render_pngs(jobs):
    """Renders (svg text, PNG path, size) jobs, several rsvg-convert runs at a
    time; each PNG replaces its old file only when complete."""
    with tempfile.TemporaryDirectory() as work:
        commands = []
        for i, (svg_text, png_path, size) in enumerate(jobs):
            svg_path = os.path.join(work, "%d.svg" % i)
            with open(svg_path, "w") as f:
                f.write(svg_text)
            commands.append((["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png_path + ".part", svg_path],
                             png_path))
        width = max(1, min(8, len(os.sched_getaffinity(0))))
        running = []
        while commands or running:
            while commands and len(running) < width:
                args, png_path = commands.pop(0)
                running.append((subprocess.Popen(args), args, png_path))
            process, args, png_path = running.pop(0)
            if process.wait() != 0:
                for other, _, _ in running:
                    other.wait()
                raise subprocess.CalledProcessError(process.returncode, args)
            os.replace(png_path + ".part", png_path)


def check_drawings():
    """Every name the program uses has a drawing; raises MissingDrawing otherwise."""
    for name in GUI_ICONS:
        if name != "ondivoKit":
            drawing(name)
    for name in INCLUDE_ICONS:
        include_body(name, "#000000")
    for key in DRAW_OBJ_KEYS:
        draw_obj_body(key, GRAY)


def write_all(root):
    """Writes every icon and the resource lists below root (the tree's root or a copy of its layout)."""
    check_drawings()
    gui_dir = os.path.join(root, "gui", "icons")
    incl_dir = os.path.join(root, "include", "icons")
    os.makedirs(gui_dir, exist_ok=True)
    os.makedirs(incl_dir, exist_ok=True)
    for name in GUI_ICONS:
        body = svg(PROGRAM_ICON) if name == "ondivoKit" else drawing(name)
        file_name = SOURCE_NAMES.get(name + ".svg", name + ".svg")
        write_file(os.path.join(gui_dir, file_name), body)
    render_pngs([(svg(PROGRAM_ICON), os.path.join(gui_dir, "ondivoKit_%d.png" % size), size) for size in PROGRAM_SIZES]
                + [(svg(include_body(name, "#000000")), os.path.join(incl_dir, name + ".png"), 16)
                   for name in INCLUDE_ICONS])
    sources = {v: k for k, v in SOURCE_NAMES.items()}
    write_qrc(os.path.join(root, "gui", "guiIcons.qrc"), "/gui", "icons", sorted(sources.get(n, n) for n in gui_files()))
    write_qrc(os.path.join(root, "include", "includeIcons.qrc"), "/include", "icons",
              sorted(n + ".png" for n in INCLUDE_ICONS))
    write_zoreduv_icons(root)


def gui_files():
    """The file names the program's icon folder holds."""
    return ([SOURCE_NAMES.get(n + ".svg", n + ".svg") for n in GUI_ICONS]
            + ["ondivoKit_%d.png" % size for size in PROGRAM_SIZES])


def generated_files():
    """Every file the generator writes, relative to the tree's root."""
    files = [os.path.join("gui", "icons", n) for n in gui_files()]
    files += [os.path.join("include", "icons", n + ".png") for n in INCLUDE_ICONS]
    files += [os.path.join("zoreduv", "icons", "drawObj-%s.svg" % key) for key in DRAW_OBJ_KEYS]
    files += [os.path.join("gui", "guiIcons.qrc"), os.path.join("include", "includeIcons.qrc"),
              os.path.join("zoreduv", "zoreduvIcons.qrc")]
    return files


def check_committed(root):
    """Writes everything into a scratch tree and compares it with the files
    under root; also reports icon files there that the generator does not
    write. Returns the list of differences (empty when all agree)."""
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        write_all(scratch)
        for rel in generated_files():
            with open(os.path.join(scratch, rel), "rb") as f:
                made = f.read()
            path = os.path.join(root, rel)
            if not os.path.exists(path):
                problems.append("missing: %s" % rel)
                continue
            with open(path, "rb") as f:
                if f.read() != made:
                    problems.append("differs from the generator's output: %s" % rel)
    expected = set(generated_files())
    for folder in (os.path.join("gui", "icons"), os.path.join("include", "icons")):
        for n in sorted(os.listdir(os.path.join(root, folder))):
            if os.path.join(folder, n) not in expected:
                problems.append("not written by the generator: %s" % os.path.join(folder, n))
    return problems


def write_letter_boxes(out_dir):
    """The stand-in drawing of every name, for the tests: gui/<name>.svg for
    the program's icons, include/<name>.png (rendered as the include icons
    are) for the shared ones."""
    os.makedirs(os.path.join(out_dir, "gui"), exist_ok=True)
    os.makedirs(os.path.join(out_dir, "include"), exist_ok=True)
    for name in GUI_ICONS:
        write_file(os.path.join(out_dir, "gui", name + ".svg"), letter_box(name))
    render_pngs([(svg(include_letters(name, "#000000")), os.path.join(out_dir, "include", name + ".png"), 16)
                 for name in INCLUDE_ICONS])


def main(argv):
    try:
        if argv == ["--library-only"]:
            # Only the score library's icons (no PNG rendering needed).
            write_zoreduv_icons(ROOT)
        elif argv == ["--check"]:
            problems = check_committed(ROOT)
            for p in problems:
                print("make_icons.py: %s" % p, file=sys.stderr)
            if problems:
                print("make_icons.py: the committed icons are not the generator's output; run "
                      "python3 tools/icons/make_icons.py and commit the result", file=sys.stderr)
                return 1
        elif len(argv) == 2 and argv[0] == "--letter-boxes":
            write_letter_boxes(argv[1])
        elif not argv:
            write_all(ROOT)
        else:
            print("usage: make_icons.py [--library-only | --check | --letter-boxes DIR]", file=sys.stderr)
            return 2
    except MissingDrawing as e:
        print("make_icons.py: no drawing for the icon \"%s\"; add one to its drawing table" % e.args[0],
              file=sys.stderr)
        return 1
    return 0


def write_qrc(path, prefix, folder, files):
    text_ = ['<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="%s">\n' % prefix]
    for name in files:
        if name in SOURCE_NAMES:
            text_.append('    <file alias="%s/%s">%s/%s</file>\n' % (folder, name, folder, SOURCE_NAMES[name]))
        else:
            text_.append("    <file>%s/%s</file>\n" % (folder, name))
    text_.append("</qresource>\n</RCC>\n")
    write_file(path, "".join(text_))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
