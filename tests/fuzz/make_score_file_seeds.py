#!/usr/bin/env python3
"""Writes the hostile seeds of the score-file fuzz corpus from two_staves.xml:
a nesting at the depth bound and one past it, a stave whose layout name
matches no stave layout, a score of 4,000 systems and a container with an
entry name of 60,000 bytes. Run it from any folder; it writes beside itself
into seeds/score_file/."""
import os
import re
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
seeds = os.path.join(here, "seeds", "score_file")
with open(os.path.join(seeds, "two_staves.xml"), encoding="utf-8-sig") as f:
    base = f.read()


def write_xml(name, text):
    with open(os.path.join(seeds, name), "w", encoding="utf-8") as f:
        f.write(text)


def write_zip(name, entries):
    with zipfile.ZipFile(os.path.join(seeds, name), "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            z.writestr(entry, data)


def nested(depth):
    return "<n>" * depth + "</n>" * depth


# The score element is level 1 and info level 2, so the nesting inside info
# reaches 2 + depth levels.
write_xml("deep_info_at_bound.xml", base.replace("<encodingSoftware />", nested(254)))
write_xml("deep_info_past_bound.xml", base.replace("<encodingSoftware />", nested(255)))
write_xml("deep_chord_past_bound.xml", base.replace("<duration base=\"1/8\" />", nested(400), 1))
write_xml("dangling_layout.xml", base.replace("layout=\"unbenannt1\"", "layout=\"gibtsnicht\"", 1))
write_xml("dangling_layout_second.xml", base.replace("layout=\"unbenannt2\"", "layout=\"gibtsnicht\"", 1))

system = re.search(r"\t\t<system .*?</system>\n", base, re.S).group(0)
many = base.replace(system, system * 4000)
write_zip("systems_4000.zrdx", [("score.xml", many.encode("utf-8"))])
write_zip("long_entry_name.zrdx", [("score.xml", base.encode("utf-8")), ("o" * 60000 + ".wmf", b"x")])


# A score holding every line, slur, bracket, hairpin, wavy line and picture
# kind, with the pictures' files in the container (a 2 x 1 PNG, an SVG and
# vector bytes no converter takes).
def tiny_png():
    import struct
    import zlib

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"\x00\xff\x00\x00\x00\x00\xff"
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 1, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write_graphic_objects_seed():
    with open(os.path.join(seeds, "drawobjects.xml"), encoding="utf-8-sig") as f:
        text = f.read()
    objects = (
        '<drawObj><bracket x1="0" y1="-3" x2="2" y2="-3.5" orientation="down" number="5"/>'
        '<basic noteRange="2"/></drawObj>'
        '<drawObj><bracket/><basic noteRange="1"/></drawObj>'
        '<drawObj><slur x1="0" y1="-1" x2="1" y2="-3" x3="-1" y3="-3" x4="0" y4="-1" shape="dashed"/>'
        '<basic noteRange="2"/></drawObj>'
        '<drawObj><slur/><basic noteRange="1"/></drawObj>'
        '<drawObj><wedge x1="0" y1="4" x2="4" y2="4" lineWidth="0.2" span="1.5" decrescendo="true"/>'
        '<basic noteRange="2"/></drawObj>'
        '<drawObj><wavyLine x1="-1" y1="-1" x2="-1" y2="3" waveLen="24"/></drawObj>'
        '<drawObj><polygon filled="true" fillColor="FF0000"><points><point x="0" y="-2"/><point x="2" y="1"/>'
        '<point x="-2" y="1"/></points></polygon></drawObj>'
        '<drawObj><pixmap file="obj____1.png" x="1" y="-6" width="2" height="1"/></drawObj>'
        '<drawObj><svg file="obj____2.svg" x="1" y="-9" width="3" height="0"/></drawObj>'
        '<drawObj><metafile file="obj____3.wmf" x="0" y="-12" width="0" height="0"/></drawObj>'
    )
    text = text.replace("<drawObjects>", "<drawObjects>" + objects, 1)
    svg = b'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 50"><rect width="100" height="50"/></svg>'
    write_zip("graphic_objects.zrdx", [("score.xml", text.encode("utf-8")), ("obj____1.png", tiny_png()),
                                       ("obj____2.svg", svg), ("obj____3.wmf", b"\x01\x00\x09\x00 vector")])


write_graphic_objects_seed()


# Rich-text fields read from their embedded files: the RTF reader's seeds and
# the RTF of its tests (readable, unreadable, nested past the bound), an HTML
# field whose pictures name files outside the score and one of its own, and
# a field whose entry is missing.
def write_rich_text_seed():
    with open(os.path.join(seeds, "drawobjects.xml"), encoding="utf-8-sig") as f:
        text = f.read()
    rtf_seeds = os.path.join(here, "seeds", "rtf_reader")
    with open(os.path.join(rtf_seeds, "runs.rtf"), "rb") as f:
        runs = f.read()
    with open(os.path.join(rtf_seeds, "nesting.rtf"), "rb") as f:
        nesting = f.read()
    rtf = [
        runs,
        nesting,
        rb"{\rtf1 \u233?t\u-3913?\uc2\u8364 EUx\uc0\u20013 z}",
        rb"{\rtf1{\colortbl;\red255\green0\blue0;}\cf1 red\par\par {\*\unknown x}\'e9\'80}",
        rb"{\rtf1 {\b cut",
        rb"{\rtf1 a} more",
        b"{\\rtf1 " + b"{" * 300 + b"}" * 301,
    ]
    html = ('<html><body background="/etc/hostname"><p>Bild <img src="/etc/hostname"/> '
            '<img src="file:///etc/hostname"/> <img src="obj____9.png"/></p>'
            '<table background="/etc/hostname"><tr><td style="background-image: url(/etc/hostname)">Zelle</td>'
            '</tr></table><link rel="stylesheet" href="/etc/hostname"/></body></html>').encode("utf-8")
    objects = ""
    entries = []
    for i, data in enumerate(rtf):
        name = "obj____%d.rtf" % (i + 1)
        objects += '<drawObj><richText file="%s" x="0" y="%d" width="8"/></drawObj>' % (name, -3 - 2 * i)
        entries.append((name, data))
    # The picture is read first, so that the HTML field finds it among the score's files.
    objects += '<drawObj><pixmap file="obj____9.png" x="1" y="-24" width="2" height="1"/></drawObj>'
    entries.append(("obj____9.png", tiny_png()))
    objects += ('<drawObj><richText file="obj____8.rtf" fileHtml="obj____8.html" textFormat="html" '
                'x="1" y="-20" width="12"/></drawObj>')
    entries.append(("obj____8.html", html))
    objects += '<drawObj><richText file="missing.rtf" x="0" y="-26" width="4"/></drawObj>'
    text = text.replace("<drawObjects>", "<drawObjects>" + objects, 1)
    write_zip("rich_texts.zrdx", [("score.xml", text.encode("utf-8"))] + entries)


write_rich_text_seed()
