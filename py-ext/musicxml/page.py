# -*- coding: utf-8 -*-
"""The page of the score: its paper size and margins, the title and the
texts of the first page with the credit type a reader takes each for, and
the page objects that no credit holds."""

from musicxml.drawobjects import _holds_drawing, _text_runs
from musicxml.losses import _lose
from musicxml.scorefile import _attr_bool, _attr_float, _attr_int


# Paper formats of the score file in millimetres (the library's table).
_PAPER = {
    "A4": (210.0, 297.0), "B5": (182.0, 257.0), "Letter": (216.0, 279.0), "Letter / ANSI A": (216.0, 279.0),
    "Legal": (216.0, 356.0), "A3": (297.0, 420.0), "A5": (148.0, 210.0), "B4": (250.0, 354.0),
    "Tabloid": (279.0, 432.0), "Tabloid / ANSI B": (279.0, 432.0),
}


def _is_placeholder(content, basic):
    """True for a page text that holds a field filled in when it is shown: a
    name field "$(", or a page number "#" on a text shown on more pages than
    the first (a text of the first page only, as the import writes credits,
    keeps a "#" of its own, such as a title "Study #2")."""
    if "$(" in content:
        return True
    if "#" not in content:
        return False
    first_only = basic is not None and basic.get("oddPagesExceptFirst") == "false" \
        and basic.get("evenPages") == "false"
    return not first_only


def page_of(root):
    """(staff space mm, page width mm, page height mm, margins left, right, top, bottom mm)."""
    layout = root.find("layout")
    pages = layout.find("pages") if layout is not None else None
    distances = layout.find("distances") if layout is not None else None
    lines = distances.find("staffLines") if distances is not None else None
    space = _attr_float(lines, "normal", 1.8)
    if space <= 0:
        space = 1.8
    name = pages.get("paperSize") if pages is not None else None
    if name:
        width, height = _PAPER.get(name, _PAPER["A4"])
    elif pages is not None and pages.get("paperSizeX") and pages.get("paperSizeY"):
        width = _attr_float(pages, "paperSizeX", 210.0)
        height = _attr_float(pages, "paperSizeY", 297.0)
    else:
        width, height = _PAPER["A4"]
    if _attr_bool(pages, "landscape"):
        width, height = height, width
    margins = tuple(_attr_float(pages, n, 20.0) for n in ("left", "right", "top", "bottom"))
    return space, width, height, margins


def _first_page_texts(root):
    """(frame, text, basic) of each text among the page objects that the
    first page shows."""
    page_objects = root.find("pageObjects")
    if page_objects is None:
        return
    for frame in page_objects.findall("drawObj"):
        text = frame.find("text")
        if text is None:
            continue
        basic = frame.find("basic")
        if basic is not None and basic.get("firstPage") == "false":
            continue
        yield frame, text, basic


def title_of(root):
    """The title: the largest text among the page objects shown on the first
    page (page-number and other placeholder texts left out)."""
    best = None
    for frame, text, basic in _first_page_texts(root):
        runs = _text_runs(frame)
        if not runs:
            continue
        content = runs[0][0].strip()
        if not content or _is_placeholder(content, basic):
            continue
        height = runs[0][2]
        if best is None or height > best[0]:
            best = (height, content)
    return best[1] if best else None


def page_texts(root):
    """The texts among the page objects shown on the first page, in order:
    dicts of text, x, y (staff spaces), size, face, bold, italic, align."""
    out = []
    for frame, text, basic in _first_page_texts(root):
        content = text.findtext("content") or ""
        # Page numbers and other placeholders are the page's, not the piece's.
        if not content.strip() or _is_placeholder(content, basic):
            continue
        font = text.find("font")
        out.append({"text": content, "x": _attr_float(text, "x", 0.0), "y": _attr_float(text, "y", 0.0),
                    "size": _attr_float(font, "height", 12.0),
                    "face": (font.get("face") if font is not None else None) or "Times New Roman",
                    "bold": _attr_int(font, "weight", 400) >= 600, "italic": _attr_bool(font, "italic"),
                    "align": text.get("align") or "left"})
    return out


def count_page_losses(root):
    """Notes the page objects that are not written as credits: texts shown
    only on later pages (page numbers and other fields aside) and every page
    object that is not a plain text."""
    page_objects = root.find("pageObjects")
    if page_objects is None:
        return
    for frame in page_objects.findall("drawObj"):
        text = frame.find("text")
        if text is None:
            if _holds_drawing(frame):
                _lose("pageObject")
            continue
        basic = frame.find("basic")
        content = text.findtext("content") or ""
        if basic is not None and basic.get("firstPage") == "false" and content.strip() \
                and not _is_placeholder(content, basic):
            _lose("laterPageText")


def reading_order(texts):
    """The indices of page texts in the order they are read: top to bottom,
    texts on one line left to right."""
    return sorted(range(len(texts)), key=lambda i: (round(texts[i]["y"]), texts[i]["x"]))


def credit_kinds(texts, creators, depth):
    """The credit type of each page text as a reader takes it from its place,
    size and words (None where none fits): the largest text in the upper
    half is the title; texts in the lower half and copyright notes are the
    rights; a text naming a creator is of that creator's type; of the other
    texts in the upper half, a right-aligned one is the composer, a left-
    aligned one the lyricist and a centred one below the title the subtitle.
    creators are (type, name) pairs, depth is the height between the page
    margins in staff spaces."""
    kinds = [None] * len(texts)
    order = reading_order(texts)
    upper = [i for i in order if texts[i]["y"] < depth / 2]
    for i in order:
        if _is_rights(texts[i]["text"]) or i not in upper:
            kinds[i] = "rights"
    candidates = [i for i in upper if kinds[i] is None]
    title = None
    if candidates:
        largest = max(texts[i]["size"] for i in candidates)
        title = next(i for i in candidates if texts[i]["size"] == largest)
        kinds[title] = "title"
    for i in upper:
        if kinds[i] is not None:
            continue
        text = texts[i]["text"]
        named = [kind for kind, name in creators if name and name in text]
        if named:
            kinds[i] = named[0]
        elif texts[i]["align"] == "right":
            kinds[i] = "composer"
        elif texts[i]["align"] == "left":
            kinds[i] = "lyricist"
        elif title is not None and texts[i]["y"] > texts[title]["y"]:
            kinds[i] = "subtitle"
    return kinds


def _is_rights(text):
    lower = text.lower()
    return text.startswith("\u00a9") or "copyright" in lower or lower.startswith("(c)")
