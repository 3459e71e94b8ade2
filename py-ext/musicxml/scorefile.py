# -*- coding: utf-8 -*-
"""Reading the score file that the library hands over: its score.xml as an
element tree without namespaces, and the readers of its attribute values."""

import os
import xml.etree.ElementTree as ET
import zipfile

from musicxml.messages import ExportError, _text


def _local(tag):
    return tag.rsplit("}", 1)[-1] if "}" in tag else tag


def _strip_namespaces(root):
    for e in root.iter():
        e.tag = _local(e.tag)
    return root


def read_score_xml(source):
    if not os.path.isfile(source):
        raise ExportError(_text("noSource", source))
    try:
        archive = zipfile.ZipFile(source)
    except zipfile.BadZipFile:
        raise ExportError(_text("notZip", source))
    with archive:
        names = [n for n in archive.namelist() if n.lower() == "score.xml"]
        if not names:
            raise ExportError(_text("noScoreXml", source))
        data = archive.read(names[0])
    try:
        root = ET.fromstring(data)
    except ET.ParseError as error:
        raise ExportError(_text("badXml", error, source))
    root = _strip_namespaces(root)
    if root.tag != "score" or root.find("systems") is None:
        raise ExportError(_text("notScore", source))
    return root


def _attr_bool(e, name):
    return e is not None and e.get(name) == "true"


def _attr_float(e, name, default):
    if e is None or e.get(name) is None:
        return default
    try:
        return float(e.get(name).replace(",", "."))
    except ValueError:
        return default


def _attr_int(e, name, default):
    if e is None or e.get(name) is None:
        return default
    try:
        return int(e.get(name))
    except ValueError:
        return default


def _first_tempo(text):
    """The first entry above 0 of a tempo list ("96" or "96 0 120"), or None."""
    if not text:
        return None
    for part in text.split():
        try:
            value = float(part.replace(",", "."))
        except ValueError:
            continue
        if value > 0.001:
            return value
    return None
