#!/usr/bin/env python3
"""Writes the program's icons: simple SVG drawings on a 16 x 16 grid into
gui/icons/, the program icon also as PNGs of its sizes, and the shared
include icons as 16-pixel PNGs into include/icons/, and the score library's
drawing-object icons into zoreduv/icons/. The PNGs are rendered by
rsvg-convert (Debian librsvg2-bin). Run from the tree's root:
python3 tools/icons/make_icons.py (with --library-only only the library's icons)."""
import os
import subprocess
import sys

GREEN = "#004d33"
GREEN_L = "#00ad6d"
GRAY = "#505050"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GUI_DIR = os.path.join(ROOT, "gui", "icons")
INCL_DIR = os.path.join(ROOT, "include", "icons")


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
    # any other name: a rounded frame with its initial letters
    letters = "".join(ch for ch in n if ch.isupper())[:2] or n[:2]
    return svg('<rect x="1" y="1" width="14" height="14" rx="3" fill="none" stroke="%s"/>%s' % (
        c, text(letters, c, 7, 11)))


def include_body(n, c):
    if n.startswith("musicNote"):
        value = int(n[len("musicNote"):])
        flags = {1: 0, 2: 0, 4: 0, 8: 1, 16: 2, 32: 3}[value]
        return note(c, flags, filled=value >= 4, stem=value >= 2)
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
    if n == "musicDot":
        return '<circle cx="8" cy="8" r="2.5" fill="%s"/>' % c
    if n == "musicTriplet":
        return text("3", c, 10, 12)
    if n == "accept":
        return '<path d="M3 8l3 4 7-8" fill="none" stroke="#00a000" stroke-width="2"/>'
    if n == "delete":
        return '<path d="M4 4l8 8M12 4l-8 8" stroke="#c00000" stroke-width="2"/>'
    if n == "sound":
        return '<path d="M2 6h3l4-3v10l-4-3H2z" fill="%s"/>' % c
    return text(n[:2], c, 7, 11)


GUI_ICONS = """add arrowRight back beat beatMarkerBar beatMarkerBeat ondivoKit zovadav close close-white
closeHover-white config copy cursorHarmonyInserting cursorHarmonyTracking cursorHarmonyTrackingCopy
cursorToneCursor cursorToneInserting cursorToneTracking cursorToneTrackingCopy cut delete directionH directionV
document empty fileOpen fileOpen-black fileSave fileSave-black harmonies helpField helpField-white incl-accept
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
# key of each kind and sub-kind), drawn on the 16 x 16 grid like the others.
ZOREDUV_DIR = os.path.join(ROOT, "zoreduv", "icons")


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
    raise ValueError(key)


DRAW_OBJ_KEYS = """group transp metafile c2text rtf rect roundrect circle ellipse line poly wavy slur notelines
cresc decresc volta bracket guitar trill octaveclef pixmap svg""".split()


def write_zoreduv_icons():
    os.makedirs(ZOREDUV_DIR, exist_ok=True)
    for key in DRAW_OBJ_KEYS:
        with open(os.path.join(ZOREDUV_DIR, "drawObj-%s.svg" % key), "w") as f:
            f.write(svg(draw_obj_body(key, GRAY)))
    write_qrc(os.path.join(ROOT, "zoreduv", "zoreduvIcons.qrc"), "/zoreduv", "icons",
              sorted("drawObj-%s.svg" % key for key in DRAW_OBJ_KEYS))


def render_png(svg_path, png_path, size):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png_path, svg_path], check=True)


def main():
    os.makedirs(GUI_DIR, exist_ok=True)
    os.makedirs(INCL_DIR, exist_ok=True)
    for name in GUI_ICONS:
        body = svg(PROGRAM_ICON) if name == "ondivoKit" else drawing(name)
        file_name = SOURCE_NAMES.get(name + ".svg", name + ".svg")
        with open(os.path.join(GUI_DIR, file_name), "w") as f:
            f.write(body)
    for size in PROGRAM_SIZES:
        render_png(os.path.join(GUI_DIR, "ondivoKit.svg"), os.path.join(GUI_DIR, "ondivoKit_%d.png" % size), size)
    tmp = os.path.join(INCL_DIR, "tmp.svg")
    for name in INCLUDE_ICONS:
        with open(tmp, "w") as f:
            f.write(svg(include_body(name, "#000000")))
        render_png(tmp, os.path.join(INCL_DIR, name + ".png"), 16)
    os.remove(tmp)
    sources = {v: k for k, v in SOURCE_NAMES.items()}
    write_qrc(os.path.join(ROOT, "gui", "guiIcons.qrc"), "/gui", "icons",
              sorted(sources.get(n, n) for n in os.listdir(GUI_DIR)))
    write_qrc(os.path.join(ROOT, "include", "includeIcons.qrc"), "/include", "icons",
              sorted(n + ".png" for n in INCLUDE_ICONS))
    write_zoreduv_icons()
    return 0


def write_qrc(path, prefix, folder, files):
    with open(path, "w") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="%s">\n' % prefix)
        for name in files:
            if name in SOURCE_NAMES:
                f.write('    <file alias="%s/%s">%s/%s</file>\n' % (folder, name, folder, SOURCE_NAMES[name]))
            else:
                f.write("    <file>%s/%s</file>\n" % (folder, name))
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    if sys.argv[1:] == ["--library-only"]:
        # Only the score library's icons (no PNG rendering needed).
        write_zoreduv_icons()
        sys.exit(0)
    sys.exit(main())
