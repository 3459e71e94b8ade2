# -*- coding: utf-8 -*-
"""Writing the document's header: title, identification (creators, rights,
encoding), the page layout and the systems' distances of the defaults, and
the texts of the first page as credits."""

import datetime
import xml.etree.ElementTree as ET

from musicxml.document import _sub
from musicxml.page import credit_kinds, page_of, page_texts, reading_order, title_of


def _write_header(score, root, plan):
    """Title, identification (creators and rights), page layout and the
    page texts of the first page as credits, of the score file's root; plan
    is the systems' LayoutPlan."""
    page = page_of(root)
    space, _, height, margins = page
    creators = _creators_of(root)
    texts = page_texts(root)
    depth = (height - margins[2] - margins[3]) / space
    kinds = credit_kinds(texts, creators, depth)
    _write_identification(score, root, creators, texts, kinds)
    tenths = _write_page_defaults(score, page, plan)
    _write_credits(score, texts, kinds, page, tenths)


def _creators_of(root):
    """The creators of the score's author text, one a line, as (type, name):
    "type: name" where the type is one word, else a composer."""
    info = root.find("info")
    author = info.findtext("author") if info is not None else None
    creators = []
    for line in (author or "").splitlines():
        line = line.strip()
        if not line:
            continue
        kind, _, name = line.partition(":")
        if name and kind.strip() and " " not in kind.strip():
            creators.append((kind.strip(), name.strip()))
        else:
            creators.append(("composer", line))
    return creators


def _write_identification(score, root, creators, texts, kinds):
    """The work and movement title (the page text taken for the title, else
    the largest first-page text), the creators, the rights among the page
    texts (kinds their credit types) and the encoding."""
    titles = [t["text"] for t, k in zip(texts, kinds) if k == "title"]
    title = titles[0] if titles else title_of(root)
    if title:
        work = _sub(score, "work")
        _sub(work, "work-title", title)
        _sub(score, "movement-title", title)
    identification = _sub(score, "identification")
    for kind, name in creators:
        _sub(identification, "creator", name, type=kind)
    for t, kind in zip(texts, kinds):
        if kind == "rights":
            _sub(identification, "rights", t["text"])
    encoding = _sub(identification, "encoding")
    info = root.find("info")
    software = info.findtext("encodingSoftware") if info is not None else None
    if software:
        _sub(encoding, "software", software)
    _sub(encoding, "software", "Ondivo pro MusicXML export")
    _sub(encoding, "encoding-date", datetime.date.today().isoformat())


def _write_page_defaults(score, page, plan):
    """The defaults: the scaling, the page layout (page is what page_of
    gives) and the systems' and staves' distances; answers the tenths of a
    millimetre."""
    space, width, height, margins = page
    # A staff of five lines is 40 tenths high.
    millimetres = 4 * space
    defaults = _sub(score, "defaults")
    scaling = _sub(defaults, "scaling")
    _sub(scaling, "millimeters", "%.4g" % millimetres)
    _sub(scaling, "tenths", 40)
    tenths = 40.0 / millimetres
    page = _sub(defaults, "page-layout")
    _sub(page, "page-height", "%.2f" % (height * tenths))
    _sub(page, "page-width", "%.2f" % (width * tenths))
    page_margins = _sub(page, "page-margins", type="both")
    for name, value in zip(("left-margin", "right-margin", "top-margin", "bottom-margin"), margins):
        _sub(page_margins, name, "%.2f" % (value * tenths))
    _write_layout_defaults(defaults, plan)
    return tenths


def _write_credits(score, texts, kinds, page, tenths):
    """The page texts (in staff spaces from the top left margin corner, as
    the score keeps them) as credits in tenths from the bottom left page
    corner, in the order they are read."""
    _, _, height, margins = page
    left = margins[0] * tenths
    top = (height - margins[2]) * tenths
    for i in reading_order(texts):
        t = texts[i]
        credit = _sub(score, "credit", page=1)
        if kinds[i]:
            _sub(credit, "credit-type", kinds[i])
        justify = t["align"] if t["align"] in ("center", "right") else "left"
        x = t["x"] + (2 if justify == "right" else 0)
        y = t["y"]
        attributes = {"default-x": "%.2f" % (left + x * 10), "default-y": "%.2f" % (top - y * 10),
                      "justify": justify, "valign": "baseline", "font-size": "%g" % t["size"],
                      "font-family": t["face"]}
        if t["bold"]:
            attributes["font-weight"] = "bold"
        if t["italic"]:
            attributes["font-style"] = "italic"
        words = ET.SubElement(credit, "credit-words", attributes)
        words.text = t["text"]


def _write_layout_defaults(defaults, plan):
    """The systems' and staves' distances of the defaults (see LayoutPlan)."""
    system_layout = _sub(defaults, "system-layout")
    margins = _sub(system_layout, "system-margins")
    _sub(margins, "left-margin", 0)
    _sub(margins, "right-margin", 0)
    _sub(system_layout, "system-distance", plan.system_distance)
    _sub(system_layout, "top-system-distance", (plan.top + plan.first_top - 2) * 10)
    if plan.staff_distance is not None:
        _sub(_sub(defaults, "staff-layout"), "staff-distance", plan.staff_distance)
