#!/usr/bin/env python3
"""Makes the manual of one help language: the page, the help project and the help collection.

    make_manual.py --manual DIR --code CODE --language FOLDER --shortcuts FILE
                   --work DIR [--out DIR --qhelpgenerator PROGRAM]

The chapter files of the manual's language folder (docs/manual/<FOLDER>/, in
the order of their names) become one page doc/ondivoKit-<variant>-<CODE>.html
in the work folder, the line "<!-- shortcuts -->" replaced by the table of the
keyboard shortcuts (FILE, the JSON that ondivo_manual_shortcuts prints), and
the pictures go beside it into doc/shots/. The check fails (exit status 1, one
line per fault) for an anchor given twice, a link "#name" to no anchor, a
picture not listed in shots.txt or missing in shots/, and a missing or
repeated shortcuts line. Then the help project ondivopro-<CODE>.qhp (namespace
example.zovadav-software.ondivoKit-<variant>-<CODE>, virtual folder "doc", the
contents from the headings h1 to h3, the index from the headings, the words of
their index comments and the anchors as identifiers) and the collection
project ondivopro-<CODE>.qhcp are written, and the help generator makes
ondivopro-<CODE>.qhc and ondivopro-<CODE>.qch, which are copied into the
output folder, each written beside the old one and replacing it only when
complete. The names match those the program's help manager builds.
"""
import argparse
import html
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

NAMESPACE_PREFIX = "example.zovadav-software"
FILE_BASE = "ondivopro"
PRODUCT = "Ondivo pro"
# The viewer's cache below the personal data folder (the help manager
# clears it when the viewer changes).
CACHE_DIR = "zovadav-software/zovadav ondivo pro 5/doc"
SHORTCUTS_LINE = "<!-- shortcuts -->"
# The widest a picture is shown on the page, in pixels.
MAX_PICTURE_WIDTH = 640

TEXTS = {
    "de": {
        "title": "Handbuch",
        "command": "Befehl",
        "keys": "Tasten",
        "description": "Beschreibung",
        "window": "Im Hauptfenster",
        "edit": "Weitere Bearbeitungsbefehle",
        "help": "Hilfe",
        # The keys as the program's menus show them (German key names).
        "native_keys": True,
    },
    "en": {
        "title": "Manual",
        "command": "Command",
        "keys": "Keys",
        "description": "Description",
        "window": "In the main window",
        "edit": "More editing commands",
        "help": "Help",
        "native_keys": False,
    },
}

STYLE = """body { font-family: sans-serif; font-size: 11pt; margin: 1em 2em; }
h1 { font-size: 20pt; margin-top: 1.5em; border-bottom: 1px solid #888; }
h2 { font-size: 15pt; margin-top: 1.2em; }
h3 { font-size: 12pt; margin-top: 1em; }
p.shot { text-align: center; font-style: italic; }
table.shortcuts { border-collapse: collapse; }
table.shortcuts th, table.shortcuts td { border: 1px solid #aaa; padding: 2px 6px; vertical-align: top; }
table.shortcuts th.group { background-color: #e4e4e4; text-align: left; }
code { font-family: monospace; }
"""

HEADING = re.compile(r"<h([123])\b[^>]*>(.*?)</h\1>", re.S | re.I)
ANCHOR = re.compile(r"<a\s+name=\"([^\"]+)\"", re.I)
HREF = re.compile(r"href=\"#([^\"]*)\"", re.I)
IMG = re.compile(r"<img\b[^>]*>", re.I)
SRC = re.compile(r"\bsrc=\"([^\"]*)\"", re.I)
SIZE_ATTR = re.compile(r"\s(?:width|height)=\"[^\"]*\"", re.I)
INDEX_COMMENT = re.compile(r"<!--\s*index:(.*?)-->", re.S)
TAG = re.compile(r"<[^>]+>")
SHOT_LINE = re.compile(r"^([A-Za-z0-9_-]+):")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def listed_shots(manual):
    names = set()
    path = os.path.join(manual, "shots.txt")
    if os.path.isfile(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                m = SHOT_LINE.match(line.strip())
                if m and not line.lstrip().startswith("#"):
                    names.add(m.group(1))
    return names


def shortcut_table(shortcuts_file, texts):
    with open(shortcuts_file, encoding="utf-8") as f:
        groups = json.load(f)["groups"]
    esc = html.escape
    rows = ['<table class="shortcuts" border="1" cellspacing="0" cellpadding="3" width="100%">',
            "<tr><th>%s</th><th>%s</th><th>%s</th></tr>"
            % (esc(texts["command"]), esc(texts["keys"]), esc(texts["description"]))]
    for group in groups:
        name = group["menu"] if "menu" in group else texts.get(group.get("group", ""), group.get("group", ""))
        rows.append('<tr><th class="group" colspan="3" align="left">%s</th></tr>' % esc(name))
        # Actions that differ only in their keys (e.g. one per voice) make one row.
        merged = []
        for action in group["actions"]:
            text = action["text"].strip() or action.get("tip", "")
            keys = action["shortcuts"]
            if texts.get("native_keys") and len(action.get("native", [])) == len(keys):
                keys = action["native"]
            if merged and merged[-1]["text"] == text and merged[-1].get("tip") == action.get("tip"):
                merged[-1]["shortcuts"] = merged[-1]["shortcuts"] + keys
            else:
                merged.append(dict(action, text=text, shortcuts=keys))
        for action in merged:
            keys = ", ".join("<code>%s</code>" % esc(k) for k in action["shortcuts"])
            rows.append("<tr><td>%s</td><td>%s</td><td>%s</td></tr>"
                        % (esc(action["text"]), keys, esc(action.get("tip", ""))))
    rows.append("</table>")
    return "\n".join(rows)


def plain(fragment):
    return " ".join(html.unescape(TAG.sub("", fragment)).split())


def assemble(args, texts, faults):
    folder = os.path.join(args.manual, args.language)
    chapters = sorted(n for n in os.listdir(folder) if n.endswith(".html"))
    if not chapters:
        faults.append("%s: no chapter files" % folder)
    body = []
    for name in chapters:
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            body.append(f.read().strip())
    text = "\n\n".join(body)

    count = text.count(SHORTCUTS_LINE)
    if count != 1:
        faults.append("%s: the line %s is there %d times (once is right)" % (folder, SHORTCUTS_LINE, count))
    elif args.shortcuts:
        text = text.replace(SHORTCUTS_LINE, shortcut_table(args.shortcuts, texts))

    anchors = ANCHOR.findall(text)
    seen = set()
    for a in anchors:
        if a in seen:
            faults.append('%s: the anchor "%s" is there more than once' % (folder, a))
        seen.add(a)
    for target in HREF.findall(text):
        if target not in seen:
            faults.append('%s: the link "#%s" leads to no anchor' % (folder, target))

    listed = listed_shots(args.manual)
    pictures = []

    def picture(m):
        tag = m.group(0)
        src = SRC.search(tag)
        src = src.group(1) if src else ""
        sm = re.match(r"^shots/([A-Za-z0-9_-]+)\.png$", src)
        if not sm:
            faults.append('%s: the picture "%s" is not shots/NAME.png' % (folder, src))
            return tag
        name = sm.group(1)
        path = os.path.join(args.manual, "shots", name + ".png")
        if name not in listed:
            faults.append('%s: the picture "%s" is not listed in shots.txt' % (folder, name))
        size = png_size(path) if os.path.isfile(path) else None
        if size is None:
            faults.append('%s: the picture "%s" is missing or no PNG in %s' % (folder, name, os.path.dirname(path)))
            return tag
        if path not in pictures:
            pictures.append(path)
        width, height = size
        if width > MAX_PICTURE_WIDTH:
            height = max(1, round(height * MAX_PICTURE_WIDTH / width))
            width = MAX_PICTURE_WIDTH
        tag = SIZE_ATTR.sub("", tag)
        return re.sub(r"\s*/?>$", ' width="%d" height="%d"/>' % (width, height), tag)

    text = IMG.sub(picture, text)
    return text, pictures


def toc_and_keywords(text, page):
    """The contents (nested h1 > h2 > h3) and the index entries."""
    headings = []
    for m in HEADING.finditer(text):
        level = int(m.group(1))
        anchor = ANCHOR.search(m.group(2))
        headings.append((m.start(), m.end(), level, plain(m.group(2)), anchor.group(1) if anchor else None))
    root = {"children": [], "level": 0}
    stack = [root]
    keywords = []
    for i, (start, end, level, title, anchor) in enumerate(headings):
        ref = page + ("#" + anchor if anchor else "")
        node = {"title": title, "ref": ref, "level": level, "children": []}
        while stack[-1]["level"] >= level:
            stack.pop()
        stack[-1]["children"].append(node)
        stack.append(node)
        keywords.append((title, anchor, ref))
        following = headings[i + 1][0] if i + 1 < len(headings) else len(text)
        for comment in INDEX_COMMENT.findall(text[end:following]):
            for word in comment.split(";"):
                word = " ".join(word.split())
                if word:
                    keywords.append((word, None, ref))
    return root["children"], keywords


def qhp_text(namespace, page, title, toc, keywords, files):
    q = lambda s: html.escape(s, quote=True)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<QtHelpProject version="1.0">',
             "  <namespace>%s</namespace>" % namespace,
             "  <virtualFolder>doc</virtualFolder>",
             "  <filterSection>",
             "    <toc>",
             '      <section title="%s" ref="%s">' % (q(title), q(page))]

    def section(node, depth):
        pad = "  " * depth
        if node["children"]:
            lines.append('%s<section title="%s" ref="%s">' % (pad, q(node["title"]), q(node["ref"])))
            for child in node["children"]:
                section(child, depth + 1)
            lines.append("%s</section>" % pad)
        else:
            lines.append('%s<section title="%s" ref="%s"/>' % (pad, q(node["title"]), q(node["ref"])))

    for node in toc:
        section(node, 4)
    lines += ["      </section>", "    </toc>", "    <keywords>"]
    for name, ident, ref in keywords:
        if ident:
            lines.append('      <keyword name="%s" id="%s" ref="%s"/>' % (q(name), q(ident), q(ref)))
        else:
            lines.append('      <keyword name="%s" ref="%s"/>' % (q(name), q(ref)))
    lines += ["    </keywords>", "    <files>"]
    lines += ["      <file>%s</file>" % q(f) for f in files]
    lines += ["    </files>", "  </filterSection>", "</QtHelpProject>", ""]
    return "\n".join(lines)


def qhcp_text(base, qhp, title, address):
    q = lambda s: html.escape(s, quote=True)
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<QHelpCollectionProject version="1.0">',
        "  <assistant>",
        "    <title>%s</title>" % q(title),
        "    <startPage>%s</startPage>" % q(address),
        "    <cacheDirectory>%s</cacheDirectory>" % q(CACHE_DIR),
        "    <enableDocumentationManager>false</enableDocumentationManager>",
        "    <enableAddressBar>false</enableAddressBar>",
        "    <enableFilterFunctionality>false</enableFilterFunctionality>",
        "  </assistant>",
        "  <docFiles>",
        "    <generate>",
        "      <file>",
        "        <input>%s</input>" % q(qhp),
        "        <output>%s.qch</output>" % base,
        "      </file>",
        "    </generate>",
        "    <register>",
        "      <file>%s.qch</file>" % base,
        "    </register>",
        "  </docFiles>",
        "</QHelpCollectionProject>",
        ""])


def write_replacing(path, data):
    folder = os.path.dirname(path) or "."
    fd, part = tempfile.mkstemp(prefix=os.path.basename(path) + ".", suffix=".part", dir=folder)
    with os.fdopen(fd, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)
    os.chmod(part, 0o644)
    os.replace(part, path)


def copy_replacing(source, target):
    with open(source, "rb") as f:
        write_replacing(target, f.read())


def main(argv):
    parser = argparse.ArgumentParser(description="Makes the manual of one help language.")
    parser.add_argument("--manual", required=True)
    parser.add_argument("--code", required=True, help="the help language: de, en, gb, us")
    parser.add_argument("--language", required=True, help="the manual's language folder: de, en")
    parser.add_argument("--variant", default="full")
    parser.add_argument("--shortcuts", help="the shortcuts as ondivo_manual_shortcuts prints them")
    parser.add_argument("--work", required=True, help="the folder for the page and the help projects")
    parser.add_argument("--out", help="the folder the collection goes to")
    parser.add_argument("--qhelpgenerator", help="the help generator")
    args = parser.parse_args(argv)

    texts = TEXTS.get(args.language, TEXTS["en"])
    faults = []
    text, pictures = assemble(args, texts, faults)
    if faults:
        for fault in faults:
            print(fault, file=sys.stderr)
        return 1

    stem = "ondivoKit-%s-%s" % (args.variant, args.code)
    page = stem + ".html"
    namespace = "%s.%s" % (NAMESPACE_PREFIX, stem)
    address = "qthelp://%s/doc/%s" % (namespace, page)
    title = "%s \u2013 %s" % (PRODUCT, texts["title"])
    doc = os.path.join(args.work, "doc")
    shots = os.path.join(doc, "shots")
    os.makedirs(shots, exist_ok=True)
    page_text = ('<!DOCTYPE html>\n<html lang="%s">\n<head>\n<meta charset="utf-8"/>\n<title>%s</title>\n'
                 '<style type="text/css">\n%s</style>\n</head>\n<body>\n%s\n</body>\n</html>\n'
                 % (args.language, html.escape(title), STYLE, text))
    write_replacing(os.path.join(doc, page), page_text)
    files = [page]
    for path in pictures:
        name = os.path.basename(path)
        copy_replacing(path, os.path.join(shots, name))
        files.append("shots/" + name)

    toc, keywords = toc_and_keywords(text, page)
    base = "%s-%s" % (FILE_BASE, args.code)
    write_replacing(os.path.join(doc, base + ".qhp"), qhp_text(namespace, page, title, toc, keywords, files))
    # The collection project lies beside the files it makes, so that the
    # collection names its documentation by the bare file name and both can
    # move together into the help folder.
    built = os.path.join(args.work, "built")
    os.makedirs(built, exist_ok=True)
    write_replacing(os.path.join(built, base + ".qhcp"), qhcp_text(base, "../doc/%s.qhp" % base, title, address))
    if not args.qhelpgenerator:
        return 0
    for suffix in (".qhc", ".qch"):
        if os.path.exists(os.path.join(built, base + suffix)):
            os.remove(os.path.join(built, base + suffix))
    result = subprocess.run([args.qhelpgenerator, os.path.join(built, base + ".qhcp"),
                             "-o", os.path.join(built, base + ".qhc")],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
    if result.returncode != 0:
        print(result.stdout, file=sys.stderr)
        print("%s: the help generator failed" % base, file=sys.stderr)
        return 1
    qch = os.path.join(built, base + ".qch")
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        # The documentation first: a collection never names a file that is not there.
        copy_replacing(qch, os.path.join(args.out, base + ".qch"))
        copy_replacing(os.path.join(built, base + ".qhc"), os.path.join(args.out, base + ".qhc"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
