# -*- coding: utf-8 -*-
"""The MusicXML export's error texts, German or English by the program's
language code, and the error that carries them to the user."""


_MESSAGES = {
    "usage": ("Aufruf: export.py -l<Sprache> -f<Quelldatei ohne .zrdx> -o<Zieldatei>",
              "usage: export.py -l<language> -f<source without .zrdx> -o<target>"),
    "badArgument": ("Unbekanntes Argument: %s", "unknown argument: %s"),
    "noSource": ("Die Partiturdatei fehlt: %s", "the score file is missing: %s"),
    "notZip": ("Die Partiturdatei ist kein gültiges Archiv: %s", "the score file is not a valid archive: %s"),
    "noScoreXml": ("Die Partiturdatei enthält keine score.xml: %s", "the score file holds no score.xml: %s"),
    "badXml": ("Die score.xml der Partiturdatei ist fehlerhaft (%s): %s",
               "the score.xml of the score file is malformed (%s): %s"),
    "notScore": ("Die Partiturdatei enthält keine Partitur: %s", "the score file holds no score: %s"),
    "badTarget": ("Unbekannte Endung der Zieldatei (erwartet .musicxml, .xml oder .mxl): %s",
                  "unknown extension of the target (expected .musicxml, .xml or .mxl): %s"),
    "noParts": ("Die Partitur enthält keine Notenzeilen: %s", "the score holds no staves: %s"),
}


# The language code of the texts; set by the command line.
_language = 5


def set_language(language):
    """Selects the texts' language by the program's language code (1 German, any other English)."""
    global _language
    _language = language


def _text(key, *values):
    german, english = _MESSAGES[key]
    text = german if _language == 1 else english
    return text % values if values else text


class ExportError(Exception):
    """A failure of the export with a text for the user."""
