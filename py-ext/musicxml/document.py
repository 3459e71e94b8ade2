# -*- coding: utf-8 -*-
"""The MusicXML document: making its elements, serialising it and writing
the target file, plain or compressed, in one step that leaves nothing
behind on failure."""

import os
import tempfile
import xml.etree.ElementTree as ET
import zipfile

from musicxml.messages import ExportError, _text


def _sub(parent, tag, content=None, **attributes):
    """A new child element with its text content and attributes ("_" in an
    attribute name stands for "-")."""
    e = ET.SubElement(parent, tag, {k.replace("_", "-"): str(v) for k, v in attributes.items()})
    if content is not None:
        e.text = str(content)
    return e


_DOCTYPE = ('<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" '
            '"http://www.musicxml.org/dtds/partwise.dtd">\n')


def serialise(score):
    if hasattr(ET, "indent"):
        ET.indent(score, space="  ")
    body = ET.tostring(score, encoding="unicode")
    return ('<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n' + _DOCTYPE + body + "\n").encode("utf-8")


_CONTAINER = """<?xml version="1.0" encoding="UTF-8"?>
<container>
  <rootfiles>
    <rootfile full-path="%s" media-type="application/vnd.recordare.musicxml+xml"/>
  </rootfiles>
</container>
"""


def write_target(target, document):
    """Writes the document to a temporary file beside the target and gives it
    the target's name when complete; nothing is left behind on failure."""
    lower = target.lower()
    compressed = lower.endswith(".mxl")
    if not (compressed or lower.endswith(".musicxml") or lower.endswith(".xml")):
        raise ExportError(_text("badTarget", target))
    folder = os.path.dirname(os.path.abspath(target))
    handle, temporary = tempfile.mkstemp(prefix=".%s." % os.path.basename(target), suffix=".part", dir=folder)
    try:
        with os.fdopen(handle, "wb") as stream:
            if compressed:
                inner = os.path.splitext(os.path.basename(target))[0] + ".musicxml"
                with zipfile.ZipFile(stream, "w") as archive:
                    archive.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.recordare.musicxml",
                                     compress_type=zipfile.ZIP_STORED)
                    archive.writestr("META-INF/container.xml", _CONTAINER % _escape_attribute(inner),
                                     compress_type=zipfile.ZIP_DEFLATED)
                    archive.writestr(inner, document, compress_type=zipfile.ZIP_DEFLATED)
            else:
                stream.write(document)
            stream.flush()
            os.fsync(stream.fileno())
        # The temporary file is private; the target gets the mode of the file
        # it replaces, or the usual mode of a new file.
        os.chmod(temporary, _target_mode(target))
        os.replace(temporary, target)
    except BaseException:
        try:
            os.remove(temporary)
        except OSError:
            pass
        raise


def _target_mode(target):
    try:
        return os.stat(target).st_mode & 0o777
    except OSError:
        pass
    umask = None
    try:
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("Umask:"):
                    umask = int(line.split()[1], 8)
    except (OSError, ValueError):
        pass
    if umask is None:
        umask = os.umask(0o022)
        os.umask(umask)
    return 0o666 & ~umask


def _escape_attribute(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;"))
