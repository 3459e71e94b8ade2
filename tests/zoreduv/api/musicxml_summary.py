#!/usr/bin/env python3
"""Reads a MusicXML file (plain or compressed) and prints it in a compact form
that the MusicXML script's tests compare with what they expect.

A compressed file must hold "META-INF/container.xml" naming its score, and the
score must be score-partwise 4.0 whose measures agree in every part. It prints
one line per part ("part P1 Oben") and one line per measure of each part:

    P1 0* div=3 key=0 4/4 G2 | @120 v1 G4q:3 | v2 h:3 | ||end

the measure number ("*" for an implicit one), the attributes, then per voice
its notes: pitch (alteration "#"/"b", MusicXML octave), type initial (w h q e
s for 16th), dots, ":" duration; "-" in front when a tie ends, "~" after when
one begins; "t" after a 3:2 tuplet note, "(" and ")" around a tuplet bracket;
"+" joins the notes of a chord; rests "r", hidden rests "h", whole-bar rests
"R"; "[root:kind/bass]" a harmony, "@n" a tempo, "!f", "!wedge:crescendo",
'!"words"' a direction's marks, ">n" a forward; last the
barlines ("|:" left, "||end", "||double", ":|" right). Exit status 1 with a
message on any inconsistency.
"""

import sys
import xml.etree.ElementTree as ET
import zipfile

_TYPES = {"breve": "b", "whole": "w", "half": "h", "quarter": "q", "eighth": "e", "16th": "s", "32nd": "t"}
_ALTERS = {-2: "bb", -1: "b", 0: "", 1: "#", 2: "x"}


class CheckError(Exception):
    pass


def load(path):
    if path.lower().endswith(".mxl"):
        with zipfile.ZipFile(path) as archive:
            names = archive.namelist()
            if names[0] != "mimetype" or archive.read("mimetype") != b"application/vnd.recordare.musicxml":
                raise CheckError("the first entry is not the mimetype")
            container = ET.fromstring(archive.read("META-INF/container.xml"))
            rootfile = container.find("rootfiles/rootfile")
            if rootfile is None or rootfile.get("full-path") not in names:
                raise CheckError("the container names no score of the archive")
            data = archive.read(rootfile.get("full-path"))
    else:
        with open(path, "rb") as stream:
            data = stream.read()
    if b"<!DOCTYPE score-partwise" not in data[:400]:
        raise CheckError("no score-partwise document type")
    root = ET.fromstring(data)
    if root.tag != "score-partwise" or root.get("version") != "4.0":
        raise CheckError("not score-partwise 4.0")
    check_order(root)
    return root


# The order the MusicXML schema gives the children of the elements the script
# writes (Debian ships no schema to validate against).
_ORDER = {
    "score-partwise": ["work", "movement-number", "movement-title", "identification", "defaults", "credit",
                       "part-list", "part"],
    "note": ["grace", "cue", "chord", "pitch", "unpitched", "rest", "duration", "tie", "voice", "type", "dot",
             "accidental", "time-modification", "stem", "notehead", "staff", "beam", "notations", "lyric"],
    "attributes": ["divisions", "key", "time", "staves", "part-symbol", "instruments", "clef", "staff-details",
                   "transpose", "directive", "measure-style"],
    "harmony": ["root", "kind", "inversion", "bass", "degree"],
    "direction": ["direction-type", "offset", "voice", "staff", "sound"],
    "barline": ["bar-style", "ending", "repeat"],
    "score-part": ["identification", "part-name", "part-name-display", "part-abbreviation",
                   "part-abbreviation-display", "group", "score-instrument", "midi-device", "midi-instrument"],
    "part-group": ["group-name", "group-name-display", "group-abbreviation", "group-abbreviation-display",
                   "group-symbol", "group-barline"],
    "identification": ["creator", "rights", "encoding", "source", "relation", "miscellaneous"],
    "credit": ["credit-type", "link", "bookmark", "credit-image", "credit-words", "credit-symbol"],
    "time": ["beats", "beat-type", "senza-misura"],
    "defaults": ["scaling", "concert-score", "page-layout", "system-layout", "staff-layout", "appearance",
                 "music-font", "word-font", "lyric-font", "lyric-language"],
    "page-layout": ["page-height", "page-width", "page-margins"],
    "print": ["page-layout", "system-layout", "staff-layout", "measure-layout", "measure-numbering",
              "part-name-display", "part-abbreviation-display"],
    "system-layout": ["system-margins", "system-distance", "top-system-distance", "system-dividers"],
}


def check_order(root):
    for e in root.iter():
        order = _ORDER.get(e.tag)
        if order is None:
            continue
        ranks = [order.index(c.tag) if c.tag in order else -1 for c in e]
        if -1 in ranks or ranks != sorted(ranks):
            raise CheckError("children of <%s> out of order: %s" % (e.tag, [c.tag for c in e]))


def note_token(note):
    rest = note.find("rest")
    duration = note.findtext("duration")
    if rest is not None:
        if rest.get("measure") == "yes":
            head = "R"
        else:
            head = "h" if note.get("print-object") == "no" else "r"
    else:
        pitch = note.find("pitch")
        head = pitch.findtext("step") + _ALTERS[int(pitch.findtext("alter") or 0)] + pitch.findtext("octave")
    kind = _TYPES.get(note.findtext("type") or "", "")
    dots = "." * len(note.findall("dot"))
    ties = {t.get("type") for t in note.findall("tie")}
    tied = {t.get("type") for t in note.findall("notations/tied")}
    if ties != tied:
        raise CheckError("tie and tied differ at %s" % head)
    text = ("-" if "stop" in ties else "") + head + kind + dots + (":" + duration if duration else "")
    modification = note.find("time-modification")
    if modification is not None:
        actual = modification.findtext("actual-notes")
        normal = modification.findtext("normal-notes")
        text += "t" if (actual, normal) == ("3", "2") else "x%s/%s" % (actual, normal)
    if "start" in ties:
        text += "~"
    for tuplet in note.findall("notations/tuplet"):
        text = "(" + text if tuplet.get("type") == "start" else text + ")"
    return text


def direction_token(mark):
    """A mark of a direction: "!" and its name, a dynamic's letters, a
    wedge's type, words in quotes, a metronome mark's unit and speed."""
    if mark.tag == "dynamics":
        return "!" + "".join(c.tag for c in mark)
    if mark.tag in ("wedge", "octave-shift", "pedal"):
        return "!%s:%s" % (mark.tag, mark.get("type"))
    if mark.tag == "words":
        return '!"%s"' % mark.text
    if mark.tag == "metronome":
        return "!%s=%s" % (mark.findtext("beat-unit"), mark.findtext("per-minute"))
    return "!" + mark.tag


def harmony_token(harmony):
    root = harmony.findtext("root/root-step") + _ALTERS[int(harmony.findtext("root/root-alter") or 0)]
    kind = harmony.find("kind")
    text = "[%s:%s" % (root, kind.text)
    if kind.get("text"):
        text += "'%s'" % kind.get("text")
    if harmony.find("bass") is not None:
        text += "/" + harmony.findtext("bass/bass-step") + _ALTERS[int(harmony.findtext("bass/bass-alter") or 0)]
    return text + "]"


def attributes_text(attributes):
    out = []
    if attributes.findtext("divisions"):
        out.append("div=" + attributes.findtext("divisions"))
    if attributes.find("key") is not None:
        out.append("key=" + attributes.findtext("key/fifths"))
    if attributes.find("time") is not None:
        time = attributes.find("time")
        if time.find("senza-misura") is not None:
            out.append("open")
        else:
            out.append(time.findtext("beats") + "/" + time.findtext("beat-type"))
    if attributes.find("clef") is not None:
        clef = attributes.find("clef")
        out.append(clef.findtext("sign") + (clef.findtext("line") or "")
                   + {"1": "+", "-1": "-"}.get(clef.findtext("clef-octave-change") or "", ""))
    return " ".join(out)


def summarise(root):
    lines = []
    names = {p.get("id"): p.findtext("part-name") for p in root.findall("part-list/score-part")}
    lengths = {}
    for part in root.findall("part"):
        pid = part.get("id")
        lines.append("part %s %s" % (pid, names.get(pid)))
        for index, measure in enumerate(part.findall("measure")):
            number = measure.get("number") + ("*" if measure.get("implicit") == "yes" else "")
            head = [pid, number]
            voices = {}
            order = []
            pending = []
            position = 0
            longest = 0
            bars = []
            for e in measure:
                if e.tag == "attributes":
                    head.append(attributes_text(e))
                elif e.tag == "note":
                    voice = e.findtext("voice") or "1"
                    if voice not in voices:
                        voices[voice] = []
                        order.append(voice)
                    tokens = voices[voice]
                    tokens.extend(pending)
                    pending = []
                    if e.find("chord") is not None:
                        tokens[-1] += "+" + note_token(e)
                    else:
                        tokens.append(note_token(e))
                        if e.find("grace") is None:
                            position += int(e.findtext("duration"))
                elif e.tag == "harmony":
                    pending.append(harmony_token(e))
                elif e.tag == "sound":
                    if e.get("tempo") is None:
                        raise CheckError("a sound without its tempo")
                    pending.append("@" + e.get("tempo"))
                elif e.tag == "direction":
                    tempo = e.find("sound").get("tempo") if e.find("sound") is not None else None
                    if tempo is not None:
                        pending.append("@" + tempo)
                    pending.extend(direction_token(t) for t in e.findall("direction-type/*"))
                elif e.tag == "forward":
                    amount = int(e.findtext("duration"))
                    position += amount
                    pending.append(">%d" % amount)
                elif e.tag == "backup":
                    if pending and order:
                        voices[order[-1]].extend(pending)
                        pending = []
                    position -= int(e.findtext("duration"))
                    if position < 0:
                        raise CheckError("backup before the start of measure %s" % number)
                elif e.tag == "barline":
                    style = e.findtext("bar-style")
                    repeat = e.find("repeat")
                    if e.get("location") == "left":
                        bars.append("|:" if repeat is not None else "|" + style)
                    else:
                        bars.append(":|" if repeat is not None else "||" + {"light-heavy": "end", "light-light":
                                                                              "double"}.get(style, style))
                longest = max(longest, position)
            if pending and order:
                voices[order[-1]].extend(pending)
            if index in lengths and lengths[index] != longest:
                raise CheckError("measure %s lasts %d in %s but %d before" % (number, longest, pid, lengths[index]))
            lengths[index] = longest
            text = " ".join(head)
            for voice in order:
                text += " | v%s %s" % (voice, " ".join(voices[voice]))
            if bars:
                text += " | " + " ".join(bars)
            lines.append(text)
    return lines


def main(argv):
    try:
        for line in summarise(load(argv[1])):
            print(line)
    except (CheckError, ET.ParseError, KeyError, zipfile.BadZipFile) as error:
        print("check failed: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
