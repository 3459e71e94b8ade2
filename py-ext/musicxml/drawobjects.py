# -*- coding: utf-8 -*-
"""The drawing objects of a chord or rest: chord symbols (harmony, also
from a harmony note object) and the drawn marks (slurs, wedges, voltas,
octave lines, dynamics, texts, metronome marks and the music font's single
signs)."""

from musicxml.losses import _lose
from musicxml.scorefile import _attr_bool, _attr_float, _attr_int
from musicxml.values import _MAJOR, _STEPS


# Roots as positions on the line of fifths (C 0, G 1, F -1, ...).
def _root_of_fifths(position):
    letter = "FCGDAEB"[(position + 1) % 7]
    alter = (position + 1) // 7
    return letter, alter


_KINDS_BY_SUFFIX = {
    "": "major", "maj": "major", "M": "major",
    "m": "minor", "mi": "minor", "min": "minor", "-": "minor",
    "7": "dominant", "dom7": "dominant",
    "maj7": "major-seventh", "Maj7": "major-seventh", "j7": "major-seventh", "M7": "major-seventh",
    "\u0394": "major-seventh", "\u03947": "major-seventh",
    "m7": "minor-seventh", "mi7": "minor-seventh", "min7": "minor-seventh", "-7": "minor-seventh",
    "dim": "diminished", "\u00b0": "diminished", "o": "diminished",
    "dim7": "diminished-seventh", "\u00b07": "diminished-seventh", "o7": "diminished-seventh",
    "aug": "augmented", "+": "augmented",
    "m7b5": "half-diminished", "\u00f8": "half-diminished", "\u00f87": "half-diminished",
    "mmaj7": "major-minor", "mMaj7": "major-minor",
    "6": "major-sixth", "m6": "minor-sixth",
    "9": "dominant-ninth", "maj9": "major-ninth", "m9": "minor-ninth",
    "11": "dominant-11th", "m11": "minor-11th", "13": "dominant-13th", "maj13": "major-13th",
    "sus2": "suspended-second", "sus4": "suspended-fourth", "sus": "suspended-fourth",
    "5": "power", "no3": "power",
    "+7": "augmented-seventh", "7+": "augmented-seventh", "aug7": "augmented-seventh",
    "Maj9": "major-ninth", "M9": "major-ninth", "maj11": "major-11th", "Maj11": "major-11th",
    "Maj13": "major-13th", "M13": "major-13th", "m13": "minor-13th", "mi13": "minor-13th", "min13": "minor-13th",
    "N6": "Neapolitan", "It+6": "Italian", "Fr+6": "French", "Ger+6": "German", "Tristan": "Tristan",
}


def _kind_of_suffix(suffix):
    key = suffix.replace(" ", "")
    return _KINDS_BY_SUFFIX.get(key, "other")


def _root_of_name(name):
    """(step, alter) of a root or bass name ("C", "Bb", "F#", German "H"), or None."""
    name = name.strip()
    if not name:
        return None
    letter = name[0].upper()
    if letter == "H":
        letter = "B"
    if letter not in _STEPS:
        return None
    alter = 0
    for c in name[1:]:
        if c == "#":
            alter += 1
        elif c == "b":
            alter -= 1
        else:
            break
    return letter, alter


class Harmony:
    def __init__(self, root, kind, text, bass=None):
        self.root = root      # (step, alter)
        self.kind = kind      # MusicXML kind value
        self.text = text      # the suffix as shown
        self.bass = bass      # (step, alter) or None


def _glyph_text(text, music_font):
    """The text of a chord-symbol run with its music-font accidentals as "#" and "b"."""
    out = []
    for c in text:
        code = ord(c)
        low = code & 0xFF
        if code in (0xE262, 0x266F) or (music_font and low == 0x53):
            out.append("#")
        elif code in (0xE260, 0x266D) or (music_font and low == 0x51):
            out.append("b")
        elif code in (0xE261, 0x266E):
            continue
        else:
            out.append(c)
    return "".join(out)


def _text_runs(element):
    """The text objects of a drawing object (a group or a single text), in order:
    (text, is music font, font height)."""
    runs = []
    for e in element.iter("text"):
        font = e.find("font")
        face = (font.get("face") if font is not None else "") or ""
        music = face.lower().startswith("zovadav") or face.lower().startswith("bravura")
        height = _attr_float(font, "height", 0.0)
        content = "".join(child.text or "" for child in e if child.tag != "font")
        if not content and e.text:
            content = e.text.strip()
        runs.append((_glyph_text(content, music), music, height))
    return runs


def harmony_of_runs(runs):
    """A chord symbol from its text runs: the root letter with its accidentals
    (set at least as large as the letter), the suffix, then "/" and the bass."""
    if not runs:
        return None
    first_text = runs[0][0]
    if not first_text or first_text[0].upper() not in _STEPS + "H":
        return None
    root_height = runs[0][2]
    root = first_text[0]
    rest_of_first = first_text[1:]
    suffix = []
    bass = []
    in_bass = False
    root_open = True
    # The signs right after the letter are the root's ("Bb6" is B-flat six); an
    # altered tone follows the chord's number ("C7b9").
    while root_open and rest_of_first[:1] in ("#", "b"):
        root += rest_of_first[0]
        rest_of_first = rest_of_first[1:]
    if rest_of_first:
        root_open = False
        suffix.append(rest_of_first)
    for text, music, height in runs[1:]:
        if in_bass:
            bass.append(text)
            continue
        if text == "/":
            in_bass = True
            continue
        if text.startswith("/") and not music:
            in_bass = True
            bass.append(text[1:])
            continue
        if root_open and music and text in ("#", "b", "##", "bb") and height >= root_height:
            root += text
            continue
        root_open = False
        suffix.append(text)
    root_value = _root_of_name(root)
    if root_value is None:
        return None
    suffix_text = "".join(suffix)
    bass_value = _root_of_name("".join(bass)) if bass else None
    if not bass and "/" in suffix_text:
        # A symbol written as one text ("Dm/F"): the bass is the note name
        # after the last "/" ("6/9" has none).
        head, _, tail = suffix_text.rpartition("/")
        if tail[:1].upper() in _STEPS + "H" and tail[1:] in ("", "#", "b", "##", "bb"):
            suffix_text = head
            bass_value = _root_of_name(tail)
    return Harmony(root_value, _kind_of_suffix(suffix_text), suffix_text, bass_value)


def _hint_is_chord_symbol(frame):
    basic = frame.find("basic")
    hint = basic.get("placementHint") if basic is not None else None
    return hint in ("chordSymbol", "11")


def harmonies_of_draw_objects(element):
    """The chord symbols among the drawing objects of a chord or rest element."""
    result = []
    objects = element.find("drawObjects")
    if objects is None:
        return result
    for frame in objects.findall("drawObj"):
        if not _hint_is_chord_symbol(frame):
            continue
        transposable = frame.find("transposable")
        if transposable is not None:
            shown = transposable.get("base")
            chosen = None
            for variant in transposable.findall("drawObj"):
                if variant.get("base") == shown:
                    chosen = variant
            if chosen is None:
                _lose("chordSymbol")
                continue
            harmony = harmony_of_runs(_text_runs(chosen))
            if harmony is not None and _root_of_name(shown) is not None:
                harmony.root = _root_of_name(shown)
        else:
            harmony = harmony_of_runs(_text_runs(frame))
        if harmony is not None:
            result.append(harmony)
        elif any(text for text, *_ in _text_runs(frame)):
            _lose("chordSymbol")
    return result


# Music-font letters of the drawn marks and what they are in MusicXML.
_DYNAMICS_OF_GLYPH = {"r": "ppp", "q": "pp", "p": "p", "i": "mp", "j": "mf", "f": "f", "g": "ff", "h": "fff",
                      "s": "sf", "z": "sfz", "{": "fz", "|": "fp"}
# The music font's single dynamics letters, of which the other dynamics are composed.
_DYNAMICS_LETTER_OF_GLYPH = {"p": "p", "f": "f", "\u00d4": "m", "\u00d5": "r", "\u00d6": "s", "\u00d7": "z"}
# The dynamics MusicXML names by an element of their own; any other is "other-dynamics".
_DYNAMICS_NAMES = frozenset(["pppppp", "ppppp", "pppp", "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff", "ffff",
                             "fffff", "ffffff", "sf", "sfp", "sfpp", "fp", "rf", "rfz", "sfz", "sffz", "fz", "n",
                             "pf", "sfzp"])


def dynamics_of_glyphs(content):
    """The letters of a dynamic drawn in the music font: a whole mark or a
    row of the font's dynamics letters; None for any other text."""
    if content in _DYNAMICS_OF_GLYPH:
        return _DYNAMICS_OF_GLYPH[content]
    if content and all(c in _DYNAMICS_LETTER_OF_GLYPH for c in content):
        return "".join(_DYNAMICS_LETTER_OF_GLYPH[c] for c in content)
    return None


_BEAT_UNIT_OF_GLYPH = {"\u00a2": "quarter", "\u00a4": "eighth", "\u00ae": "half", "\u00a6": "16th",
                       "\u00a8": "32nd", "\u00e2": "whole"}


class Mark:
    """A drawn object of a note: kind "slur", "wedge", "volta", "bracket"
    (a volta without numbers), "octave", "dynamics", "words", "metronome", "trill", "fermata", "bow", "segno",
    "coda" or "pedal", with what the kind needs; span is the number of
    following objects of the voice it reaches over (0 for none)."""

    def __init__(self, kind, **values):
        self.kind = kind
        self.span = 0
        self.above = True
        self.__dict__.update(values)


def _mark_of_text(text_element, hint=None):
    font = text_element.find("font")
    face = (font.get("face") if font is not None else "") or ""
    content = text_element.findtext("content") or ""
    # Where the text stands: staff spaces right of its note and below the
    # staff's middle line (negative above).
    place = {"x": _attr_float(text_element, "x", 0.0), "y": _attr_float(text_element, "y", None)}
    above = (place["y"] if place["y"] is not None else -1.0) < 0
    if face.lower().startswith("zovadav") or face.lower().startswith("bravura"):
        value = dynamics_of_glyphs(content)
        if value is not None:
            return Mark("dynamics", value=value, above=above, size=_attr_float(font, "height", 18.0), **place)
        if len(content) > 4 and content[1:4] == '"="' and content[0] in _BEAT_UNIT_OF_GLYPH:
            return Mark("metronome", unit=_BEAT_UNIT_OF_GLYPH[content[0]], per_minute=content[4:], above=above,
                        **place)
        simple = {"t": "trill", "u": "fermata", "k": "fermata-inverted", "Z": "up-bow", "Y": "down-bow",
                  "y": "segno", "n": "coda", "a": "pedal-start", "b": "pedal-stop", "W": "measure-repeat"}
        if content in simple:
            return Mark(simple[content], above=above, **place)
        return None
    if not content:
        return None
    if hint == "dynamics":
        # A dynamic kept as its text (one the music font has no letters for).
        return Mark("dynamics", value=content.strip(), above=above, size=_attr_float(font, "height", 10.0), **place)
    return Mark("words", text=content, above=above, face=face, size=_attr_float(font, "height", 10.0),
                bold=_attr_int(font, "weight", 400) >= 600, italic=_attr_bool(font, "italic"),
                align=text_element.get("align"), **place)


def marks_of_draw_objects(element):
    """The drawn marks of a chord or rest element other than its chord symbols."""
    result = []
    objects = element.find("drawObjects")
    if objects is None:
        return result
    for frame in objects.findall("drawObj"):
        if _hint_is_chord_symbol(frame) or _is_continued_copy(frame):
            continue
        basic = frame.find("basic")
        span = _attr_int(basic, "noteRange", 0)
        mark = None
        for child in frame:
            if child.tag == "slur":
                below = _attr_float(child, "y1", -1.0) > 0
                mark = Mark("slur", above=not below)
            elif child.tag == "wedge":
                mark = Mark("wedge", decrescendo=_attr_bool(child, "decrescendo"),
                            above=_attr_float(child, "y1", 1.0) < 0)
            elif child.tag == "volta" and child.get("firstNumber") is None:
                mark = _line_bracket_of_volta(child)
            elif child.tag == "volta":
                mark = Mark("volta", first=_attr_int(child, "firstNumber", 1),
                            last=_attr_int(child, "lastNumber", _attr_int(child, "firstNumber", 1)),
                            all=_attr_bool(child, "allNumbers"),
                            open=child.get("rightBent") == "false")
            elif child.tag == "bracket" and child.get("number") is not None:
                mark = Mark("tuplet", number=_attr_int(child, "number", 3))
            elif child.tag == "octaveClef":
                # 1 an octave higher than written (8va), -1 lower (8vb), 2 and -2 two octaves.
                octave = _attr_int(child, "octave", 1)
                mark = Mark("octave", shift=octave, above=octave > 0)
            elif child.tag == "text":
                mark = _mark_of_text(child, basic.get("placementHint") if basic is not None else None)
            if mark is not None:
                break
        if mark is not None:
            mark.span = span
            result.append(mark)
        elif _holds_drawing(frame):
            _lose("drawing")
    return result


def _is_continued_copy(frame):
    """True for the copy of a spanning mark that the library puts on the first
    note of a system when it breaks a system inside the mark: the mark itself
    keeps its whole range, so the copy is no mark of its own."""
    return _attr_bool(frame.find("basic"), "continued")


def _line_bracket_of_volta(volta):
    """A volta without numbers, a bracket line over the notes (MusicXML
    "bracket"): its ends bent up or down or left open, dashed when dotted."""
    bend = "up" if _attr_bool(volta, "upBent") else "down"
    return Mark("bracket", above=_attr_float(volta, "y", -1.0) < 0, dashed=_attr_bool(volta, "dotted"),
                start_end="none" if volta.get("leftBent") == "false" else bend,
                stop_end="none" if volta.get("rightBent") == "false" else bend)


def _holds_drawing(frame):
    """True when a drawing object frame holds something to see (an empty text
    is nothing)."""
    for child in frame:
        if child.tag == "basic":
            continue
        if child.tag == "text" and not (child.findtext("content") or "").strip():
            continue
        return True
    return False


# Chord kinds by their tones above the root: (degree, alteration) pairs.
_KINDS_BY_TONES = {
    ((1, 0), (3, 0), (5, 0)): "major",
    ((1, 0), (3, -1), (5, 0)): "minor",
    ((1, 0), (3, 0), (5, 1)): "augmented",
    ((1, 0), (3, -1), (5, -1)): "diminished",
    ((1, 0), (3, 0), (5, 0), (7, -1)): "dominant",
    ((1, 0), (3, 0), (5, 0), (7, 0)): "major-seventh",
    ((1, 0), (3, -1), (5, 0), (7, -1)): "minor-seventh",
    ((1, 0), (3, -1), (5, -1), (7, -2)): "diminished-seventh",
    ((1, 0), (3, -1), (5, -1), (7, -1)): "half-diminished",
    ((1, 0), (3, -1), (5, 0), (7, 0)): "major-minor",
    ((1, 0), (3, 0), (5, 0), (6, 0)): "major-sixth",
    ((1, 0), (3, -1), (5, 0), (6, 0)): "minor-sixth",
    ((1, 0), (2, 0), (5, 0)): "suspended-second",
    ((1, 0), (4, 0), (5, 0)): "suspended-fourth",
    ((1, 0), (5, 0)): "power",
}


def harmony_of_record(element):
    """The chord of a "harmony" note object (its "tones": root on the line of
    fifths, the tones and the bass as degrees above the root)."""
    tones = element.find("tones")
    if tones is None:
        return None
    root = _root_of_fifths(_attr_int(tones, "base", 0))
    degrees = sorted({(_attr_int(t, "degree", 1), _attr_int(t, "alteration", 0)) for t in tones.findall("tone")})
    if degrees and degrees[0][0] != 1:
        degrees = sorted(set(degrees) | {(1, 0)})
    kind = _KINDS_BY_TONES.get(tuple(degrees), "other" if degrees else "major")
    bass = None
    b = tones.find("bass")
    if b is not None:
        degree = _attr_int(b, "degree", 1)
        alteration = _attr_int(b, "alteration", 0)
        if degree > 1 or alteration != 0:
            root_index = _STEPS.index(root[0])
            letter_index = (root_index + degree - 1) % 7
            root_pc = _MAJOR[root_index] + root[1]
            bass_pc = root_pc + _MAJOR[(degree - 1) % 7] + alteration
            alter = (bass_pc - _MAJOR[letter_index]) % 12
            if alter > 6:
                alter -= 12
            bass = (_STEPS[letter_index], alter)
    text = element.get("text") or ""
    return Harmony(root, kind, "" if kind != "other" else text, bass)
