#!/usr/bin/env python3
"""Writes the PDF the PDF tests open: three A4 pages with a text and a
filled square each, a text annotation ("Notiz") on page 1 and on page 2 two
links, one to the top of page 1 and one to the middle of page 3. The
cross-reference table is computed from the offsets of the objects written.

usage: make_test_pdf.py OUT.pdf"""
import sys

# A4 as PDF writers give it in points.
W, H = 595.276, 841.89


def build():
    objects = {}
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"
    font = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"
    annots = {3: "/Annots [9 0 R]", 4: "/Annots [10 0 R 11 0 R]", 5: ""}
    for i, page in enumerate((3, 4, 5)):
        objects[page] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.3f %.3f] /Resources %s /Contents %d 0 R %s >>"
                         % (W, H, font, 6 + i, annots[page]))
        content = ("BT /F1 36 Tf 100 700 Td (Seite %d) Tj ET\n0 0.3 0.7 rg 100 200 300 300 re f\n" % (i + 1))
        objects[6 + i] = "<< /Length %d >>\nstream\n%sendstream" % (len(content), content)
    objects[9] = ("<< /Type /Annot /Subtype /Text /Rect [50 700 80 730] /Contents (Notiz) /Open false >>")
    objects[10] = "<< /Type /Annot /Subtype /Link /Rect [100 700 200 750] /Border [0 0 0] /Dest [3 0 R /XYZ 0 %.3f 0] >>" % H
    objects[11] = ("<< /Type /Annot /Subtype /Link /Rect [300 100 400 150] /Border [0 0 0] /Dest [5 0 R /XYZ 0 %.3f 0] >>"
                   % (H / 2))
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += ("%d 0 obj\n%s\nendobj\n" % (number, objects[number])).encode("latin-1")
    xref = len(out)
    count = max(objects) + 1
    out += ("xref\n0 %d\n" % count).encode()
    out += b"0000000000 65535 f \n"
    for number in range(1, count):
        out += ("%010d 00000 n \n" % offsets[number]).encode()
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref)).encode()
    return bytes(out)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "wb") as f:
        f.write(build())
