#!/usr/bin/env python3
"""Reads one MusicXML file (plain or compressed) and prints what the sweep
compares, as one JSON object on standard output:

    scorefacts.py FILE

- "parts": the part list in its order: id, name and number of staves, read
  from the file itself;
- "layout": the systems on each page as the file's own `<print>` elements of
  its first part give them (new-system, new-page), and whether it gives any;
- "music": when music21 can be imported (PYTHONPATH reaches it), the music as
  that reader sees it: per part its measures, each with its notes and rests
  (staff, voice, onset, duration, pitches, ties, tuplets, grace, lyrics), its
  time and key signature where the effective one changes, its repeat
  barlines and dynamics; the endings, slurs and wedges of the score by the
  notes or places they begin and end at. Without music21 "music" is null and
  "readerMissing" says why it could not be imported.

A file the readers refuse gives exit code 1 and, on standard output, the
object {"refused": "<exception's type>: <its text>"} (on standard error the
reader may have written warnings of its own before).

Onsets and durations are quarter lengths written as fractions ("1/3"). A
note whose <duration> is its notated value rounded to the file's divisions
(a triplet's eighth as 341 of 1024) is read with that value, as the reader
would read it in divisions that can say it (notated_length).
"""

import json
import sys
import xml.etree.ElementTree as ET
import zipfile
from fractions import Fraction


def read_xml(path):
    """The root element of a plain or compressed MusicXML file."""
    if path.lower().endswith('.mxl'):
        with zipfile.ZipFile(path) as archive:
            names = archive.namelist()
            target = None
            if 'META-INF/container.xml' in names:
                container = ET.fromstring(archive.read('META-INF/container.xml'))
                for rootfile in container.iter():
                    if rootfile.tag.endswith('rootfile') and rootfile.get('full-path') in names:
                        target = rootfile.get('full-path')
                        break
            if target is None:
                target = next(n for n in names if n.endswith('.xml') and not n.startswith('META-INF'))
            data = archive.read(target)
    else:
        with open(path, 'rb') as stream:
            data = stream.read()
    return ET.fromstring(data)


def part_list(root):
    """The parts in the order of the part list, each with its name and its number of staves."""
    staves = {}
    for part in root.findall('part'):
        count = 1
        for element in part.iter('staves'):
            try:
                count = max(count, int(element.text.strip()))
            except (AttributeError, ValueError):
                pass
        staves[part.get('id')] = count
    parts = []
    part_list_element = root.find('part-list')
    if part_list_element is not None:
        for score_part in part_list_element.findall('score-part'):
            name = score_part.findtext('part-name') or ''
            parts.append({'id': score_part.get('id'), 'name': ' '.join(name.split()),
                          'staves': staves.get(score_part.get('id'), 1)})
    return parts


def layout(root):
    """The systems on each page as the first part's <print> elements give them."""
    part = root.find('part')
    systems = [1]
    given = False
    if part is None:
        return {'given': False, 'systemsPerPage': systems}
    for index, measure in enumerate(part.findall('measure')):
        for element in measure.findall('print'):
            if element.get('new-page') == 'yes':
                given = True
                if index > 0:
                    systems.append(1)
            elif element.get('new-system') == 'yes':
                given = True
                if index > 0:
                    systems[-1] += 1
    return {'given': given, 'systemsPerPage': systems}


def frac(value):
    """A quarter length as a fraction string."""
    return str(Fraction(value).limit_denominator(100000))


def load_music21():
    """(music21, None), or (None, why) when it cannot be imported: PYTHONPATH does not reach it or a
    library it needs is missing (why is the import error's type and text)."""
    # The stored copy of the reader lacks its table of tuning scales; a stand-in
    # for that module lets the rest load.
    stub = 'music21.scale.scala.scl'
    if stub not in sys.modules:
        import types
        module = types.ModuleType(stub)
        module.__path__ = []
        sys.modules[stub] = module
    try:
        import warnings
        warnings.simplefilter('ignore')
        import music21  # noqa: F401
        return music21, None
    except ImportError as error:
        return None, error_text(error)


def error_text(error):
    """An exception as one line: its type and its own text."""
    return ('%s: %s' % (type(error).__name__, ' '.join(str(error).split()))).rstrip(': ')


def pitch_names(element):
    """The pitches of a note or chord (unpitched notes by their display position), lowest first."""
    notes = element.notes if element.isChord else [element]
    names = []
    for note in notes:
        if hasattr(note, 'pitch'):
            names.append(note.pitch.nameWithOctave)
        else:
            names.append('x' + note.displayName)
    return names


def ties(element):
    """The tie type of each head ('' for none), in the order of pitch_names."""
    notes = element.notes if element.isChord else [element]
    return [note.tie.type if note.tie is not None else '' for note in notes]


def lyrics(element):
    """The lyrics of a note: [line, text] with a hyphen after a syllable that continues. A line the file
    names by a text ("part1verse2") has no number the reader keeps (it counts such lyrics by their place
    on the note): its line is that name behind a "~"."""
    result = []
    for lyric in element.lyrics:
        text = lyric.text or ''
        if lyric.syllabic in ('begin', 'middle'):
            text += '-'
        identifier = str(lyric.identifier) if lyric.identifier is not None else ''
        line = '~' + identifier if identifier and not identifier.isdigit() else str(lyric.number)
        result.append([line, text])
    return result


def hidden(element):
    style = getattr(element, 'style', None)
    return bool(getattr(style, 'hideObjectOnPrint', False))


def wedge_stop_recorder():
    """Records where each wedge's start and stop stand: two {id(wedge): (part id, measure number, measure,
    offset)}.

    The reader ends a wedge on the last note it read in the stop's measure, and on no note at all when
    the stop stands before a bar's first note (a wedge running to the bar line), which makes a wedge over
    a whole bar look like one over its first note; it begins a wedge on the next note it reads, also where
    the file writes the start after a bar's last note, in the next bar. The places of the start and the
    stop are what the file says."""
    from music21.musicxml import xmlToM21

    starts, stops = {}, {}
    parser = xmlToM21.MeasureParser
    original = parser.xmlDirectionTypeToSpanners

    def here(self, offset):
        measure = self.stream
        number = str(measure.number) + (measure.numberSuffix or '')
        return (str(getattr(self.parent, 'partId', '')), number, measure, Fraction(offset).limit_denominator(100000))

    def recording(self, mxObj, staffKey=None, totalOffset=None):
        if mxObj.tag == 'wedge' and mxObj.get('type') == 'stop':
            found = self.spannerBundle.getByClassIdLocalComplete('DynamicWedge', mxObj.get('number'), False)
            if len(found) and totalOffset is not None:
                stops[id(found[0])] = here(self, totalOffset)
        made = original(self, mxObj, staffKey, totalOffset)
        if mxObj.tag == 'wedge' and mxObj.get('type') != 'stop':
            # A start by the place the file writes it among the notes, and the place its <offset>
            # moves it to (the reader's total offset), as a stop.
            for item in made:
                moved = None if totalOffset is None or totalOffset == self.offsetMeasureNote \
                    else Fraction(totalOffset).limit_denominator(100000)
                starts[id(item)] = here(self, self.offsetMeasureNote) + (moved,)
        return made

    def restore():
        parser.xmlDirectionTypeToSpanners = original

    parser.xmlDirectionTypeToSpanners = recording
    return starts, stops, restore


def notated_length(written, notated, divisions):
    """How long a note lasts, in quarters: its <duration> (written), or the length its type, dots and time
    modification say (notated) where the duration is that length rounded to the file's divisions, less
    than a division apart. A file of 1024 divisions a quarter can only round a triplet's eighth (341.3
    divisions) to 341 or 342, one of 17 a sixteenth (4.25) to 4; the reader takes the rounded duration as
    it stands, so its notes drift from the bar's beats. A duration a division or more from the value is
    kept as written."""
    if notated is None or not divisions:
        return written
    return notated if abs(notated - written) * divisions < 1 else written


class MeasureClock:
    """The places of a measure's notes at two counts: the file's divisions (written), in which its
    <backup> and <forward> elements count, and the lengths the notes are read with. A backup or forward
    to a written place the notes reached lands where they placed it; elsewhere it moves by its own
    length."""

    def __init__(self):
        self.written = Fraction(0)
        self.places = {Fraction(0): 0.0}  # written place -> read place

    def advance(self, written_length, read_place):
        """A note (or chord) of written_length ended at read_place."""
        self.written += written_length
        self.places.setdefault(self.written, read_place)

    def move(self, written_change, read_place):
        """A backup (negative) or forward of written_change, after which the reader stands at read_place:
        where it stands now."""
        self.written = max(Fraction(0), self.written + written_change)
        return self.places.get(self.written, read_place)


def notated_lengths_reader():
    """Makes the reader take a note's notated length where its <duration> rounds it (notated_length),
    its <backup> and <forward> elements to where the notes placed the point they name (MeasureClock).
    Returns the function that puts the reader back."""
    from music21.musicxml import xmlToM21

    parser = xmlToM21.MeasureParser
    originals = {name: getattr(parser, name) for name in ('xmlToDuration', 'xmlToNote', 'xmlBackup', 'xmlForward')}

    def divisions_of(self):
        try:
            return Fraction(self.divisions)
        except (TypeError, ValueError):
            return None

    def written_length(self, element):
        text = (element.findtext('duration') or '').strip()
        divisions = divisions_of(self)
        try:
            return Fraction(text) / divisions if text and divisions else Fraction(0)
        except (ValueError, ZeroDivisionError):
            return Fraction(0)

    def clock(self):
        if '_sweep_clock' not in self.__dict__:
            self._sweep_clock = MeasureClock()
        return self._sweep_clock

    def to_duration(self, mxNote, inputM21=None):
        made = originals['xmlToDuration'](self, mxNote, inputM21)
        if inputM21 is None and made is not None and not made.linked and made.components:
            # Unlinked: the reader keeps the written type, dots and tuplets beside the duration.
            written = Fraction(made.quarterLength)
            notated = sum(Fraction(part.quarterLength) for part in made.components)
            for tuplet in made.tuplets:
                notated *= Fraction(tuplet.tupletMultiplier())
            length = notated_length(written, notated, divisions_of(self))
            if length != written:
                made.quarterLength = length
        return made

    def to_note(self, mxNote):
        if mxNote.find('chord') is None:
            self._sweep_pending = written_length(self, mxNote)
        before = self.offsetMeasureNote
        originals['xmlToNote'](self, mxNote)
        if self.offsetMeasureNote != before:
            clock(self).advance(getattr(self, '_sweep_pending', Fraction(0)), self.offsetMeasureNote)

    def backup(self, mxObj):
        originals['xmlBackup'](self, mxObj)
        self.offsetMeasureNote = clock(self).move(-written_length(self, mxObj), self.offsetMeasureNote)

    def forward(self, mxObj):
        originals['xmlForward'](self, mxObj)
        self.offsetMeasureNote = clock(self).move(written_length(self, mxObj), self.offsetMeasureNote)

    parser.xmlToDuration = to_duration
    parser.xmlToNote = to_note
    parser.xmlBackup = backup
    parser.xmlForward = forward

    def restore():
        for name, method in originals.items():
            setattr(parser, name, method)

    return restore


def stop_place(stop, measure_places, number_places):
    """Where a wedge's start or stop stands: [part, measure index, offset], None where its measure is
    unknown."""
    if stop is None:
        return None
    pid, number, measure, offset = stop
    known = measure_places.get(id(measure)) or number_places.get((pid, number))
    return [known[0], known[1], offset] if known else None


def wedge_start(place, staff_voice, measures, moved=None):
    """The note a wedge begins at: the first note or rest of the reader's first note's staff and voice
    that begins at or after the place the file writes its start, or, written after that voice's last note
    of the bar, that last note (grace notes skipped); where the start's <offset> moves it back before
    that note (moved, the place it names), the last note or rest of that staff and voice that begins at
    or before the moved place, the bar's first at the most. None where nothing is found."""
    if place is None or staff_voice is None:
        return None
    pid, index, offset = place
    if index >= len(measures):
        return None
    staff, voice = staff_voice
    events = [e for e in measures[index]['events'] if e['s'] == staff and e['v'] == voice and not e['g']]
    later = [e for e in events if Fraction(e['o']) >= offset]
    if later:
        found = min(later, key=lambda e: Fraction(e['o']))
    elif events:
        found = max(events, key=lambda e: Fraction(e['o']))
    else:
        return None
    if moved is not None and moved < Fraction(found['o']):
        earlier = [e for e in events if Fraction(e['o']) <= moved]
        if earlier:
            found = max(earlier, key=lambda e: Fraction(e['o']))
        else:
            found = min(events, key=lambda e: Fraction(e['o']))
    return [pid, index, found['o'], found['p']]


def wedge_end(start, staff_voice, stop, measures):
    """The note a wedge ends at: the last note or rest of its first note's staff and voice that begins
    before the stop's place, in the stop's bar or, for a stop before a bar's first note of that voice,
    the bar before it. Grace notes are skipped. None where nothing is found."""
    if start is None or stop is None or staff_voice is None:
        return None
    pid, index, offset = stop
    staff, voice = staff_voice
    for bar in (index, index - 1):
        if bar < 0 or bar >= len(measures):
            continue
        candidates = [e for e in measures[bar]['events']
                      if e['s'] == staff and e['v'] == voice and not e['g']
                      and (bar < index or Fraction(e['o']) < offset)
                      and (bar, Fraction(e['o'])) >= (start[1], Fraction(start[2]))]
        if candidates:
            last = max(candidates, key=lambda e: Fraction(e['o']))
            return [pid, bar, last['o'], last['p']]
    return None


def music(path, music21, raw_parts):
    from music21 import converter, dynamics, spanner, stream, bar

    starts, stops, restore = wedge_stop_recorder()
    restore_lengths = notated_lengths_reader()
    try:
        score = converter.parse(path, forceSource=True)
    finally:
        restore_lengths()
        restore()
    # A part of several staves comes as one part stream per staff, in the order
    # of the file's parts; the part list's staves tell which streams belong to
    # which part (by the streams' own ids where the counts do not agree).
    streams = list(score.parts)
    staff_parts = []
    order = []
    if raw_parts and sum(p['staves'] for p in raw_parts) == len(streams):
        position = 0
        for raw in raw_parts:
            order.append(raw['id'])
            for staff in range(1, raw['staves'] + 1):
                staff_parts.append((raw['id'], staff, streams[position]))
                position += 1
    else:
        for part_stream in streams:
            pid = str(part_stream.id)
            staff = 1
            if '-Staff' in pid:
                pid, number = pid.rsplit('-Staff', 1)
                try:
                    staff = int(number)
                except ValueError:
                    staff = 1
            if pid not in order:
                order.append(pid)
            staff_parts.append((pid, staff, part_stream))

    parts = {pid: {'id': pid, 'measures': []} for pid in order}
    places = {}   # id(element) -> [part, measure index, onset, pitches]
    voices_of = {}  # id(element) -> (staff, voice number)
    measure_places = {}  # id(measure) -> [part, measure index]
    number_places = {}  # (part, measure number) -> [part, measure index], where the part's stream ids agree
    for pid, staff, part_stream in staff_parts:
        measures = parts[pid]['measures']
        current_time = None
        current_key = None
        for index, measure in enumerate(part_stream.getElementsByClass(stream.Measure)):
            measure_places[id(measure)] = [pid, index]
            number_places.setdefault((str(part_stream.id), str(measure.number) + (measure.numberSuffix or '')),
                                     [pid, index])
            number_places.setdefault((pid, str(measure.number) + (measure.numberSuffix or '')), [pid, index])
            if index >= len(measures):
                measures.append({'number': str(measure.number) + (measure.numberSuffix or ''),
                                 'events': [], 'time': None, 'key': None, 'repeats': [], 'dynamics': [],
                                 'length': '0', 'barLength': None})
            entry = measures[index]
            if staff == 1:
                if measure.timeSignature is not None:
                    ratio = measure.timeSignature.ratioString
                    if ratio != current_time:
                        entry['time'] = ratio
                    current_time = ratio
                if measure.keySignature is not None:
                    sharps = measure.keySignature.sharps
                    if sharps != current_key:
                        entry['key'] = sharps
                    current_key = sharps
                for side, barline in (('left', measure.leftBarline), ('right', measure.rightBarline)):
                    if isinstance(barline, bar.Repeat):
                        entry['repeats'].append(side + ':' + str(barline.direction))
                try:
                    entry['barLength'] = frac(measure.barDuration.quarterLength)
                except Exception:
                    entry['barLength'] = None
            length = Fraction(entry['length'])
            length = max(length, Fraction(measure.highestTime).limit_denominator(100000))
            entry['length'] = str(length)
            for dynamic in measure.recurse().getElementsByClass(dynamics.Dynamic):
                entry['dynamics'].append(str(dynamic.value))
            voices = list(measure.voices)
            containers = [(1, measure)] if not voices else []
            for number, voice in enumerate(voices, start=1):
                containers.append((number, voice))
            if voices:
                # Notes written outside the voices count as a voice of their own.
                loose = [e for e in measure.notesAndRests]
                if loose:
                    containers.insert(0, (0, measure))
            for number, container in containers:
                base = container.offset if container is not measure else 0
                for element in container.notesAndRests:
                    onset = frac(base + element.offset)
                    event = {
                        's': staff,
                        'v': number,
                        'o': onset,
                        'd': frac(element.duration.quarterLength),
                        'p': [] if element.isRest else pitch_names(element),
                        'g': bool(element.duration.isGrace),
                        'h': hidden(element) if element.isRest else False,
                        't': [] if element.isRest else ties(element),
                        'tu': ['%d:%d' % (t.numberNotesActual, t.numberNotesNormal)
                               for t in element.duration.tuplets],
                        'ly': lyrics(element),
                    }
                    entry['events'].append(event)
                    places[id(element)] = [pid, index, onset, event['p']]
                    voices_of[id(element)] = (staff, number)

    def place(element):
        if id(element) in places:
            return places[id(element)]
        measure = element.getContextByClass(stream.Measure)
        if measure is not None and id(measure) in measure_places:
            pid, index = measure_places[id(measure)]
            try:
                onset = frac(element.getOffsetInHierarchy(measure))
            except Exception:
                onset = '?'
            return [pid, index, onset, []]
        return None

    slurs, wedges, endings = [], [], []
    for item in score.spannerBundle:
        spanned = item.getSpannedElements()
        if not spanned:
            continue
        if isinstance(item, spanner.Slur):
            slurs.append([place(spanned[0]), place(spanned[-1])])
        elif isinstance(item, dynamics.DynamicWedge):
            kind = 'crescendo' if isinstance(item, dynamics.Crescendo) else 'diminuendo'
            # Both ends by the places the file gives them, in the staff and voice of the reader's
            # first note; the reader's own notes where a place is not known.
            anchor = place(spanned[0])
            voice = voices_of.get(id(spanned[0]))
            measures = parts[anchor[0]]['measures'] if anchor else []
            start = starts.get(id(item))
            first = wedge_start(stop_place(start[:4] if start else None, measure_places, number_places), voice,
                                measures, start[4] if start else None) or anchor
            end = wedge_end(first, voice, stop_place(stops.get(id(item)), measure_places, number_places), measures)
            wedges.append([kind, first, end or place(spanned[-1])])
        elif isinstance(item, spanner.RepeatBracket):
            first = measure_places.get(id(spanned[0]))
            last = measure_places.get(id(spanned[-1]))
            if first and last and first[0] == order[0]:
                endings.append([str(item.number), first[1], last[1]])
    return {'parts': [parts[pid] for pid in order], 'slurs': slurs, 'wedges': wedges, 'endings': endings}


def facts(path):
    root = read_xml(path)
    result = {'parts': part_list(root), 'layout': layout(root), 'music': None}
    music21, missing = load_music21()
    if music21 is not None:
        result['music'] = music(path, music21, result['parts'])
        result['reader'] = 'music21 ' + music21.__version__
    else:
        result['readerMissing'] = missing
    return result


def main(argv):
    if len(argv) != 1:
        sys.stderr.write('usage: scorefacts.py FILE\n')
        return 2
    try:
        result = facts(argv[0])
    except Exception as error:  # a file the readers refuse is reported, not a crash of the sweep
        # The reader's own warnings may have gone to standard error before: the
        # sweep takes the refusal from standard output.
        sys.stderr.write('%s: %s\n' % (argv[0], error_text(error)))
        json.dump({'refused': error_text(error)}, sys.stdout)
        sys.stdout.write('\n')
        return 1
    json.dump(result, sys.stdout)
    sys.stdout.write('\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
