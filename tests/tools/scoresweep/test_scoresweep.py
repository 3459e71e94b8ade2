#!/usr/bin/env python3
"""The real-score sweep (tools/scoresweep): its comparison names each kind of
difference between an original's reading and its export's by feature, part and
measure, and lets pass what the export may change (part ids, hidden rests,
voice numbers); its reading of a file's parts and layout; and its run over a
small folder with a stand-in for the score tool, where a hang, a crash and a
refusal are reported and do not stop the sweep, and a changed export whose
save reported nothing is counted as such; and whether each export opens
again in the score tool and in the outside reader, a refusal told by the
exception's own text (not by the warnings the reader writes first), and a
reader that cannot be imported named with the reason. No outside reader is
needed: the readings of the music are written here, and the readers that
fail are stand-ins."""

import copy
import json
import os
import stat
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
TOOLS = os.path.join(SOURCE, 'tools', 'scoresweep')
sys.path.insert(0, TOOLS)
import scorecompare  # noqa: E402


def note(onset, duration, pitches, staff=1, voice=1, **more):
    event = {'s': staff, 'v': voice, 'o': onset, 'd': duration, 'p': pitches, 'g': False, 'h': False,
             't': [''] * len(pitches), 'tu': [], 'ly': []}
    event.update(more)
    return event


def measure(number, events, time=None, key=None, length='4', bar='4', repeats=None, dynamics=None):
    return {'number': number, 'events': events, 'time': time, 'key': key, 'repeats': repeats or [],
            'dynamics': dynamics or [], 'length': length, 'barLength': bar}


def two_part_score():
    """A reading of a small score: a voice part of two bars with lyrics, ties, a tuplet, a grace note, a slur,
    a wedge, a repeat and an ending, and a piano part of two staves and two voices."""
    voice_bars = [
        measure('1', [note('0', '1', ['C5'], ly=[['1', 'Al-']]), note('1', '1', ['D5'], t=['start'], ly=[['1', 'le']]),
                      note('2', '1', ['D5'], t=['stop']),
                      note('3', '1/3', ['E5'], tu=['3:2']), note('10/3', '1/3', ['F5'], tu=['3:2']),
                      note('11/3', '1/3', ['G5'], tu=['3:2'])],
                time='4/4', key=1, dynamics=['p']),
        measure('2', [note('0', '0', ['B4'], g=True), note('0', '4', ['C5'])], repeats=['right:end']),
    ]
    piano_bars = [
        measure('1', [note('0', '4', ['C4', 'E4']), note('0', '2', ['G3'], staff=2),
                      note('0', '4', ['C3'], staff=2, voice=2), note('2', '2', [], staff=2)],
                time='4/4', key=1),
        measure('2', [note('0', '4', []), note('0', '4', ['C3'], staff=2)]),
    ]
    return {
        'parts': [{'id': 'P1', 'name': 'Voice', 'staves': 1}, {'id': 'P2', 'name': 'Piano', 'staves': 2}],
        'layout': {'given': True, 'systemsPerPage': [2, 1]},
        'music': {
            'parts': [{'id': 'P1', 'measures': voice_bars}, {'id': 'P2', 'measures': piano_bars}],
            'slurs': [[['P1', 0, '0', ['C5']], ['P1', 0, '2', ['D5']]]],
            'wedges': [['crescendo', ['P2', 0, '0', ['C4', 'E4']], ['P2', 1, '0', []]]],
            'endings': [['1', 1, 1]],
        },
        'reader': 'test',
    }


SUMMARY = {'systems': 3, 'staves': 9, 'bars': 2, 'voices': 4, 'objects.chord': 12}


def differences(change=None, reopened=None):
    original = two_part_score()
    exported = copy.deepcopy(original)
    if change:
        change(exported)
    summary = dict(SUMMARY, pages=2)
    if reopened:
        summary.update(reopened)
    return scorecompare.compare(original, exported, dict(SUMMARY), summary)


def bar(facts, part, index):
    return facts['music']['parts'][part]['measures'][index]


class Comparison(unittest.TestCase):
    def test_an_identical_export_has_no_difference_and_the_original_has_every_feature(self):
        self.assertEqual(differences(), [])
        self.assertEqual(scorecompare.present(two_part_score()), set(scorecompare.FEATURE_NAMES) - {'pickup'})

    def test_each_change_is_named_by_its_feature_part_and_measure(self):
        def lose_note(f):
            del bar(f, 1, 0)['events'][1]

        def lengthen(f):
            bar(f, 0, 1)['events'][1]['d'] = '2'

        def move_staff(f):
            bar(f, 1, 1)['events'][1]['s'] = 1

        def lose_tie(f):
            bar(f, 0, 0)['events'][1]['t'] = ['']

        def break_tuplet(f):
            bar(f, 0, 0)['events'][3]['tu'] = []

        def merge_lyrics(f):
            bar(f, 0, 0)['events'][1]['ly'] = [['1', 'le 6.']]

        def rename(f):
            f['parts'][1]['name'] = 'P2'

        def swap(f):
            f['parts'].reverse()

        def one_staff(f):
            f['parts'][1]['staves'] = 1

        def add_bar(f):
            f['music']['parts'][0]['measures'].append(measure('3', [note('0', '4', [])]))

        def change_time(f):
            bar(f, 0, 0)['time'] = '2/2'

        def lose_key(f):
            bar(f, 1, 0)['key'] = None

        def swap_voices(f):
            events = bar(f, 1, 0)['events']
            events[1]['v'], events[2]['v'] = 2, 1
            events[3]['v'] = 2
            events[2]['v'] = 1
            events[1]['v'] = 1

        def lose_grace(f):
            del bar(f, 0, 1)['events'][0]

        def move_slur(f):
            f['music']['slurs'][0][1] = ['P1', 0, '1', ['D5']]

        def lose_wedge(f):
            f['music']['wedges'] = []

        def lose_ending(f):
            f['music']['endings'] = []

        def lose_repeat(f):
            bar(f, 0, 1)['repeats'] = []

        def lose_dynamic(f):
            bar(f, 0, 0)['dynamics'] = []

        def write_one_page(f):
            f['layout']['systemsPerPage'] = [3]

        cases = [
            ('lost note', lose_note, None, ('notes', 'P2', '1 (1)', 'lost G3 at 0 for 2 on staff 2')),
            ('longer note', lengthen, None, ('notes', 'P1', '2 (2)', 'added C5 at 0 for 2 on staff 1')),
            ('note on the other staff', move_staff, None, ('notes', 'P2', '2 (2)', 'lost C3 at 0 for 4 on staff 2')),
            ('tie', lose_tie, None, ('ties', 'P1', '1 (1)', "ties ['start'] of D5 at 1")),
            ('tuplet', break_tuplet, None, ('tuplets', 'P1', '1 (1)', "tuplet ['3:2'] of E5 at 3")),
            ('lyrics', merge_lyrics, None, ('lyrics', 'P1', '1 (1)', "[['1', 'le 6.']]")),
            ('part name', rename, None, ('parts', 'P2', '', 'part 2 named "Piano", export "P2"')),
            ('part order', swap, None, ('parts', 'P1', '', 'part 1 named "Voice", export "Piano"')),
            ('staves', one_staff, None, ('parts', 'P2', '', '2 staves, export 1')),
            ('extra measure', add_bar, None, ('measures', 'P1', '', '2 measures, export 3')),
            ('time', change_time, None, ('time', 'P1', '1 (1)', 'time 4/4, export 2/2')),
            ('key', lose_key, None, ('key', 'P2', '1 (1)', 'key 1, export None')),
            ('voices', swap_voices, None, ('voices', 'P2', '1 (1)', 'notes change voice')),
            ('grace', lose_grace, None, ('grace', 'P1', '2 (2)', 'lost grace note B4 at 0')),
            ('slur', move_slur, None, ('slurs', 'P1', '1 (1)', 'lost from m1@0 to m1@2')),
            ('wedge', lose_wedge, None, ('wedges', 'P2', '1 (1)', 'lost crescendo from m1@0 to m2@0')),
            ('ending', lose_ending, None, ('endings', '', '', 'lost ending 1 over measures 2-2')),
            ('repeat', lose_repeat, None, ('repeats', 'P1', '2 (2)', "repeats ['right:end'], export []")),
            ('dynamic', lose_dynamic, None, ('dynamics', 'P1', '1 (1)', "dynamics ['p'], export []")),
            ('written layout', write_one_page, None, ('layout', '', '', 'systems per page [2, 1], export writes [3]')),
            ('reopened pages', None, {'pages': 3}, ('layout', '', '', '2 pages, reopened export 3 (original opened: ?)')),
            ('reopened systems', None, {'systems': 4}, ('layout', '', '', '3 systems, reopened export 4 (original opened: 3)')),
            ('tool summary', None, {'objects.chord': 11}, ('summary', '', '', 'objects.chord 12, reopened export 11')),
        ]
        for name, change, reopened, (feature, part, where, text) in cases:
            with self.subTest(name):
                found = differences(change, reopened)
                self.assertTrue(found, 'no difference found')
                self.assertTrue(
                    any(d.feature == feature and d.part == part and d.measure == where and text in d.what
                        for d in found), found)
                # Nothing of an unrelated feature is named (a lost note may take its tie or lyrics with it).
                related = {'notes': {'notes', 'ties', 'lyrics', 'tuplets', 'voices', 'summary'}}.get(
                    feature, {feature, 'summary'})
                self.assertEqual([d for d in found if d.feature not in related], [])

    def test_what_the_export_may_change_is_no_difference(self):
        def renumber(f):
            # The export's own part ids and voice numbers, and a hidden rest that fills a voice.
            for index, part in enumerate(f['parts']):
                part['id'] = 'X%d' % index
            for index, part in enumerate(f['music']['parts']):
                part['id'] = 'X%d' % index
            f['music']['slurs'][0] = [['X0', 0, '0', ['C5']], ['X0', 0, '2', ['D5']]]
            f['music']['wedges'][0][1:] = [['X1', 0, '0', ['C4', 'E4']], ['X1', 1, '0', []]]
            for event in bar(f, 1, 0)['events']:
                event['v'] += 4
            bar(f, 1, 1)['events'].append(note('0', '4', [], staff=2, voice=2, h=True))
        self.assertEqual(differences(renumber), [])

        # A lyric line the file names by a text comes back under a number; its syllables do not change.
        original = two_part_score()
        bar(original, 0, 0)['events'][0]['ly'] = [['~part1verse3', 'Al-']]
        exported = copy.deepcopy(original)
        bar(exported, 0, 0)['events'][0]['ly'] = [['3', 'Al-']]
        self.assertEqual(scorecompare.compare(original, exported), [])
        bar(exported, 0, 0)['events'][0]['ly'] = [['3', 'All']]
        self.assertEqual([d.feature for d in scorecompare.compare(original, exported)], ['lyrics'])

        # A chord's heads in another order, each with its own tie.
        original = two_part_score()
        bar(original, 1, 0)['events'][0].update(p=['E4', 'C4'], t=['start', ''])
        exported = copy.deepcopy(original)
        bar(exported, 1, 0)['events'][0].update(p=['C4', 'E4'], t=['', 'start'])
        self.assertEqual(scorecompare.compare(original, exported), [])
        bar(exported, 1, 0)['events'][0].update(t=['start', ''])
        self.assertEqual([d.what for d in scorecompare.compare(original, exported)],
                         ["ties ['', 'start'] of C4+E4 at 0 for 4 on staff 1, export ['start', '']"])

        # A file without a key signature is in C, and its export may write the key of C.
        original = two_part_score()
        bar(original, 0, 0)['key'] = None
        exported = copy.deepcopy(original)
        bar(exported, 0, 0)['key'] = 0
        self.assertEqual(scorecompare.compare(original, exported), [])
        bar(exported, 0, 0)['key'] = 2
        self.assertEqual(scorecompare.compare(original, exported),
                         [scorecompare.Difference('key', 'P1', '1 (1)', 'key None, export 2')])

    def test_two_voices_sharing_a_note_keep_the_voices_their_other_notes_pair(self):
        # Two voices of the lower staff meet on an A3, in the second bar on nothing else (where the upper
        # voice's ties it on, which the pairing must see on that voice's note); the export numbers its
        # voices anew and its reading lists the shared notes in the other order.
        def unison_bars(upper, lower, moved=None):
            return [
                measure('1', [note('0', '2', ['E3'], staff=2, voice=moved or upper),
                              note('2', '2', ['A3'], staff=2, voice=upper),
                              note('0', '2', ['C3'], staff=2, voice=lower),
                              note('2', '2', ['A3'], staff=2, voice=lower)]),
                measure('2', [note('0', '4', ['A3'], staff=2, voice=upper, t=['start']),
                              note('0', '4', ['A3'], staff=2, voice=lower)]),
            ]

        def score(bars, reverse=False):
            facts = two_part_score()
            for each in bars if reverse else []:
                each['events'].reverse()
            facts['music']['parts'][1]['measures'] = bars
            return facts

        original = score(unison_bars(1, 2))
        cases = [
            ('voices renumbered', unison_bars(5, 6), []),
            ('voices renumbered the other way', unison_bars(6, 5), []),
            # the E3 goes to the lower voice: a change of voice, also with the unison paired by voice
            # (the bar after has no voice pairing of its own to tell which A3 holds the tie)
            ('a note changes voice', unison_bars(5, 6, moved=6),
             [scorecompare.Difference('voices', 'P2', '1 (1)', 'notes change voice')]),
        ]
        for name, bars, want in cases:
            with self.subTest(name):
                found = scorecompare.compare(original, score(bars, reverse=True))
                self.assertEqual([d for d in found if d.feature != 'ties'], want)
                self.assertEqual([d for d in found if d.feature == 'ties' and not want], [])

    def test_pickups_are_compared_by_their_length(self):
        original = two_part_score()
        for part in original['music']['parts']:
            part['measures'][0]['length'] = '1'
        self.assertIn('pickup', scorecompare.present(original))
        exported = copy.deepcopy(original)
        for part in exported['music']['parts']:
            part['measures'][0]['length'] = '4'
        found = scorecompare.compare(original, exported)
        self.assertIn(scorecompare.Difference('pickup', '', '', 'pickup 1, export None'), found)

    def test_many_differences_in_one_part_are_counted_past_the_named_ones(self):
        def replace_everything(f):
            # The piano's 6 notes and rests lost, 8 others added.
            for index in range(2):
                bar(f, 1, index)['events'] = [note(str(i), '1/2', ['A4']) for i in range(4)]
        found = [d for d in differences(replace_everything) if d.feature == 'notes']
        self.assertEqual(len(found), scorecompare.NAMED_PER_PART + 1)
        self.assertEqual(found[-1], scorecompare.Difference('notes', 'P2', '', '%d more' % (14 - scorecompare.NAMED_PER_PART)))

    def test_without_the_music_reading_parts_and_layout_are_still_judged(self):
        original = two_part_score()
        original['music'] = None
        exported = copy.deepcopy(original)
        exported['parts'][0]['name'] = 'Sopran'
        self.assertEqual(scorecompare.present(original), {'parts', 'measures', 'summary', 'layout'})
        found = scorecompare.compare(original, exported)
        self.assertEqual([d.feature for d in found], ['parts'])

    def test_the_tools_summary_is_read(self):
        text = 'file: a.xml\nkind: 7\nsystems: 3\nstaves: 9\nobjects.chord: 12\ndrawObjects.slur: 2\n'
        self.assertEqual(scorecompare.parse_summary(text),
                         {'file': 'a.xml', 'kind': 7, 'systems': 3, 'staves': 9, 'objects.chord': 12,
                          'drawObjects.slur': 2})


def musicxml(parts, measures_xml):
    """A small partwise score: parts is [(id, name)], measures_xml the <measure>s of each part."""
    part_list = ''.join('<score-part id="%s"><part-name>%s</part-name></score-part>' % p for p in parts)
    body = ''.join('<part id="%s">%s</part>' % (pid, xml) for (pid, _), xml in zip(parts, measures_xml))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<score-partwise version="4.0"><part-list>%s</part-list>%s'
            '</score-partwise>\n' % (part_list, body))


WHOLE = '<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><type>whole</type></note>'


def bars(count, prints=None, staves=None):
    prints = prints or {}
    result = ''
    for number in range(1, count + 1):
        attributes = ''
        if number == 1:
            attributes = '<attributes><divisions>1</divisions>%s<time><beats>4</beats><beat-type>4</beat-type></time>' \
                         '</attributes>' % ('<staves>%d</staves>' % staves if staves else '')
        result += '<measure number="%d">%s%s%s</measure>' % (number, prints.get(number, ''), attributes, WHOLE)
    return result


def without_music21():
    env = dict(os.environ)
    env.pop('PYTHONPATH', None)
    return env


class ReadingAFile(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def facts(self, path):
        proc = subprocess.run([sys.executable, os.path.join(TOOLS, 'scorefacts.py'), path], capture_output=True,
                              text=True, env=without_music21())
        self.assertEqual(proc.returncode, 0, proc.stderr)
        return json.loads(proc.stdout)

    def test_parts_staves_and_systems_per_page_of_a_plain_and_a_compressed_file(self):
        new_system = '<print new-system="yes"/>'
        new_page = '<print new-page="yes"/>'
        text = musicxml([('P1', 'Flute'), ('P2', '  Piano\n  left ')],
                        [bars(5, {1: new_page, 2: new_system, 3: new_page, 5: new_system}), bars(5, staves=2)])
        plain = os.path.join(self.dir.name, 'small.musicxml')
        with open(plain, 'w') as stream:
            stream.write(text)
        packed = os.path.join(self.dir.name, 'small.mxl')
        with zipfile.ZipFile(packed, 'w') as archive:
            archive.writestr('mimetype', 'application/vnd.recordare.musicxml')
            archive.writestr('META-INF/container.xml',
                             '<container><rootfiles><rootfile full-path="score/small.xml"/></rootfiles></container>')
            archive.writestr('score/small.xml', text)
        for path in (plain, packed):
            with self.subTest(os.path.basename(path)):
                facts = self.facts(path)
                self.assertEqual(facts['parts'], [{'id': 'P1', 'name': 'Flute', 'staves': 1},
                                                  {'id': 'P2', 'name': 'Piano left', 'staves': 2}])
                self.assertEqual(facts['layout'], {'given': True, 'systemsPerPage': [2, 2]})
                self.assertIsNone(facts['music'])

    def test_a_file_without_breaks_gives_no_layout_and_a_broken_file_is_refused(self):
        path = os.path.join(self.dir.name, 'plain.xml')
        with open(path, 'w') as stream:
            stream.write(musicxml([('P1', 'Flute')], [bars(3)]))
        self.assertEqual(self.facts(path)['layout'], {'given': False, 'systemsPerPage': [1]})
        broken = os.path.join(self.dir.name, 'broken.xml')
        with open(broken, 'w') as stream:
            stream.write('<score-partwise><part-list>')
        proc = subprocess.run([sys.executable, os.path.join(TOOLS, 'scorefacts.py'), broken], capture_output=True,
                              text=True, env=without_music21())
        self.assertEqual(proc.returncode, 1)
        self.assertIn('broken.xml', proc.stderr)


# A stand-in for the score tool: its behaviour is chosen by the score's file name.
FAKE_TOOL = r'''
import os, shutil, signal, sys, time
command, path = sys.argv[1], sys.argv[2]
name = os.path.basename(path)
if 'hang' in name:
    time.sleep(3600)
if 'crash' in name:
    os.kill(os.getpid(), signal.SIGSEGV)
if 'refused' in name:
    sys.stderr.write('ondivo_score: %s could not be opened\n' % path)
    sys.exit(1)
if command == 'info':
    print('file: ' + path)
    print('kind: 7')
    print('systems: 2')
    print('staves: 2')
    print('bars: 5')
elif command == 'save':
    target = sys.argv[3]
    text = open(path).read()
    if 'renamed' in name:
        text = text.replace('<part-name>Flute</part-name>', '<part-name>P1</part-name>')
    open(target, 'w').write(text)
    print('saved: ' + target)
    if 'lossy' in name:
        print('lost objects: 2')
elif command == 'render':
    sys.stderr.write('ondivo_score: the score has 2 pages, not 100000\n')
    sys.exit(1)
'''


class WedgeEnds(unittest.TestCase):
    """A wedge begins at the first note at or after the place the file writes its start (after a bar's
    last note: that note), and ends at the last note of that staff and voice that begins before its stop, wherever the file writes the stop: before the next
    bar's first note, after the other voice's notes with an offset, or between two notes."""

    def test_the_end_note_of_a_wedge_from_the_place_of_its_stop(self):
        import scorefacts
        from fractions import Fraction
        bars = [
            measure('1', [note('0', '1', ['C4']), note('1', '1', ['D4']), note('2', '1/2', ['E4'], g=True),
                          note('2', '2', ['F4']),
                          note('0', '2', ['C3'], voice=2), note('2', '2', ['G3'], voice=2),
                          note('0', '4', ['C2'], staff=2)]),
            measure('2', [note('0', '4', ['G4'])]),
        ]
        d4, c3, c2 = ['P1', 0, '1', ['D4']], ['P1', 0, '0', ['C3']], ['P1', 0, '0', ['C2']]
        cases = [
            # the stop before the next bar's first note: the bar before's last note of the voice
            (d4, (1, 1), ['P1', 1, Fraction(0)], ['P1', 0, '2', ['F4']]),
            # after the other voice's notes, a little before the bar line
            (d4, (1, 1), ['P1', 0, Fraction(15, 4)], ['P1', 0, '2', ['F4']]),
            # between two notes: the one before the stop; the grace note at the same place does not count
            (d4, (1, 1), ['P1', 0, Fraction(2)], ['P1', 0, '1', ['D4']]),
            # inside the note the wedge begins at
            (d4, (1, 1), ['P1', 0, Fraction(3, 2)], ['P1', 0, '1', ['D4']]),
            # the second voice and the second staff keep to their own notes
            (c3, (1, 2), ['P1', 1, Fraction(0)], ['P1', 0, '2', ['G3']]),
            (c2, (2, 1), ['P1', 1, Fraction(0)], ['P1', 0, '0', ['C2']]),
            # a stop inside the next bar
            (d4, (1, 1), ['P1', 1, Fraction(4)], ['P1', 1, '0', ['G4']]),
            # no stop read
            (d4, (1, 1), None, None),
        ]
        for begin, voice, stop, want in cases:
            with self.subTest(stop=stop, voice=voice):
                self.assertEqual(scorefacts.wedge_end(begin, voice, stop, bars), want)

    def test_the_first_note_of_a_wedge_from_the_place_of_its_start(self):
        import scorefacts
        from fractions import Fraction
        bars = [
            measure('1', [note('0', '2', ['C4']), note('2', '1/2', ['D4'], g=True), note('2', '2', ['E4']),
                          note('0', '4', ['C3'], voice=2)]),
            measure('2', [note('1', '3', ['G4'])]),
            measure('3', []),
        ]
        cases = [
            # before a note: that note; the grace note before it does not count
            (['P1', 0, Fraction(2)], (1, 1), ['P1', 0, '2', ['E4']]),
            # between two notes' onsets: the next one
            (['P1', 0, Fraction(1)], (1, 1), ['P1', 0, '2', ['E4']]),
            # after the bar's last note of the voice: that note, not the next bar's first
            (['P1', 0, Fraction(4)], (1, 1), ['P1', 0, '2', ['E4']]),
            (['P1', 0, Fraction(4)], (1, 2), ['P1', 0, '0', ['C3']]),
            (['P1', 1, Fraction(1, 2)], (1, 1), ['P1', 1, '1', ['G4']]),
            # a bar without notes of the voice, or unknown: none
            (['P1', 2, Fraction(0)], (1, 1), None),
            (None, (1, 1), None),
        ]
        for start, voice, want in cases:
            with self.subTest(start=start, voice=voice):
                self.assertEqual(scorefacts.wedge_start(start, voice, bars), want)

    def test_the_first_note_of_a_wedge_whose_offset_moves_its_start_back(self):
        import scorefacts
        from fractions import Fraction
        bars = [
            measure('1', [note('0', '2', ['C4']), note('2', '1/2', ['D4'], g=True), note('2', '2', ['E4']),
                          note('0', '4', ['C3'], voice=2)]),
        ]
        written = ['P1', 0, Fraction(2)]   # before E4
        cases = [
            # moved back into the note before: that note (the grace note is no note of its own)
            (written, Fraction(1), (1, 1), ['P1', 0, '0', ['C4']]),
            # moved back to that note's onset
            (written, Fraction(0), (1, 1), ['P1', 0, '0', ['C4']]),
            # moved back past the bar's first note: that note
            (written, Fraction(-1, 2), (1, 1), ['P1', 0, '0', ['C4']]),
            # written after the bar's last note and moved back into it: that note
            (['P1', 0, Fraction(4)], Fraction(3), (1, 1), ['P1', 0, '2', ['E4']]),
            # moved on, or no offset: the note after the place it is written at
            (written, Fraction(3), (1, 1), ['P1', 0, '2', ['E4']]),
            (written, None, (1, 1), ['P1', 0, '2', ['E4']]),
        ]
        for start, moved, voice, want in cases:
            with self.subTest(start=start, moved=moved):
                self.assertEqual(scorefacts.wedge_start(start, voice, bars, moved), want)


class RoundedDurations(unittest.TestCase):
    """A note whose <duration> is its notated value rounded to the file's divisions is read with that value
    (a triplet's eighth written as 341 or 342 of 1024 divisions, a sixteenth as 4 of 17); a duration a
    division or more from its value is read as the file writes it. The file's backups and forwards count
    its divisions: one that goes to a place the notes reached lands where they, read so, placed it."""

    def test_a_duration_less_than_a_division_from_its_value_is_that_value(self):
        import scorefacts
        from fractions import Fraction as F
        cases = [
            # written, notated, divisions, read
            (F(341, 1024), F(1, 3), 1024, F(1, 3)),
            (F(342, 1024), F(1, 3), 1024, F(1, 3)),
            (F(4, 17), F(1, 4), 17, F(1, 4)),
            (F(3755, 1024), F(11, 3), 1024, F(11, 3)),
            # a whole division short, or a quarter written to sound as an eighth: as written
            (F(16, 17), F(1), 17, F(16, 17)),
            (F(1, 2), F(1), 24, F(1, 2)),
            # no value, or no divisions: as written
            (F(5, 24), None, 24, F(5, 24)),
            (F(341, 1024), F(1, 3), None, F(341, 1024)),
        ]
        for written, notated, divisions, read in cases:
            with self.subTest(written=written, notated=notated, divisions=divisions):
                self.assertEqual(scorefacts.notated_length(written, notated, divisions), read)

    def test_a_backup_or_forward_lands_where_the_notes_placed_its_point(self):
        import scorefacts
        from fractions import Fraction as F
        clock = scorefacts.MeasureClock()
        # Eight sixteenths of 4/17 read as quarters of a quarter: the voice reached 2 where the file
        # counts 32/17.
        for index in range(1, 9):
            clock.advance(F(4, 17), F(index, 4))
        # The backup over them goes back to the measure's start, not to 2 - 32/17.
        self.assertEqual(clock.move(-F(32, 17), F(2) - F(32, 17)), 0)
        # A forward to the fourth sixteenth's end lands at 1, not at 16/17.
        self.assertEqual(clock.move(F(16, 17), F(16, 17)), F(1))
        # A forward to a place no note reached moves by its own length.
        self.assertEqual(clock.move(F(1, 17), F(18, 17)), F(18, 17))
        # A backup past the measure's start stops at it.
        self.assertEqual(clock.move(-F(5), F(0)), 0)


def write_tool(path, body):
    """A stand-in for the score tool: the Python script body, run by this Python; its path."""
    with open(path, 'w') as stream:
        stream.write('#!' + sys.executable + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path

class SweepRun(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        root = self.dir.name
        self.scores = os.path.join(root, 'scores')
        os.makedirs(os.path.join(self.scores, 'set'))
        text = musicxml([('P1', 'Flute')], [bars(5, {3: '<print new-page="yes"/>'})])
        for name in ('set/good.xml', 'set/lossy.musicxml', 'renamed.xml', 'hang.xml', 'crash.xml', 'refused.xml'):
            with open(os.path.join(self.scores, name), 'w') as stream:
                stream.write(text)
        with open(os.path.join(self.scores, 'notes.txt'), 'w') as stream:
            stream.write('not a score\n')
        self.tool = write_tool(os.path.join(root, 'fake_score_tool'), FAKE_TOOL)
        self.out = os.path.join(root, 'out')

    def tearDown(self):
        self.dir.cleanup()

    def test_a_fault_of_the_sweep_on_one_score_is_that_scores_failed_step(self):
        import scoresweep
        sweep = scoresweep.Sweep(self.tool, self.out, 20, None, without_music21(), without_music21())

        def broken_reading(path, cached):
            raise OSError('no room left for the reading of %s' % os.path.basename(path))
        sweep.facts = broken_reading
        os.makedirs(self.out)
        record = sweep.judge('scores/set/good.xml', os.path.join(self.scores, 'set', 'good.xml'))
        self.assertTrue(record['steps']['sweep'].startswith('failed: '), record['steps'])
        self.assertIn('no room left', record['steps']['sweep'])
        self.assertFalse(record['judged'])
        self.assertEqual(scoresweep.failed_step(record)[0], 'sweep')

    def test_a_reading_made_without_the_outside_reader_is_not_kept_in_the_cache(self):
        import scoresweep
        cache = os.path.join(self.dir.name, 'cache')
        sweep = scoresweep.Sweep(self.tool, self.out, 20, cache, without_music21(), without_music21())
        facts, status = sweep.facts(os.path.join(self.scores, 'set', 'good.xml'), True)
        self.assertEqual(status, 'ok')
        self.assertIsNone(facts['music'])
        self.assertEqual(os.listdir(cache) if os.path.isdir(cache) else [], [])

    def test_hangs_crashes_and_refusals_are_reported_and_every_score_is_judged(self):
        # The stand-in's hang sleeps an hour: the run ends within its limit only when the sweep cuts it.
        proc = subprocess.run([sys.executable, os.path.join(TOOLS, 'scoresweep.py'), '--tool', self.tool,
                               '--out', self.out, '--jobs', '2', '--timeout', '20', self.scores],
                              capture_output=True, text=True, env=without_music21(), timeout=600)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertIn('music21 not reached', proc.stderr)

        with open(os.path.join(self.out, 'results.json')) as stream:
            records = {r['score']: r for r in json.load(stream)}
        self.assertEqual(sorted(records), ['scores/crash.xml', 'scores/hang.xml', 'scores/refused.xml',
                                           'scores/renamed.xml', 'scores/set/good.xml', 'scores/set/lossy.musicxml'])
        self.assertTrue(records['scores/hang.xml']['steps']['info'].startswith('hang'))
        self.assertTrue(records['scores/crash.xml']['steps']['info'].startswith('crash'))
        self.assertEqual(records['scores/refused.xml']['steps']['save'],
                         'failed: ondivo_score: %s could not be opened' % os.path.join(self.scores, 'refused.xml'))
        self.assertEqual(records['scores/set/lossy.musicxml']['lost'], 2)
        self.assertEqual(records['scores/set/good.xml']['lost'], 0)
        self.assertEqual(records['scores/set/good.xml']['differences'], [])
        self.assertEqual(records['scores/renamed.xml']['differences'],
                         [['parts', 'P1', '', 'part 1 named "Flute", export "P1"']])
        # The fake's page count (2) agrees with the file's; its systems (2) do not (the file has 1 + 1).
        self.assertEqual(records['scores/set/good.xml']['present'], ['layout', 'measures', 'parts', 'summary'])

        with open(os.path.join(self.out, 'features.md')) as stream:
            features = stream.read()
        self.assertIn('| parts | parts, their names, staves and order | 6 | 2 | 1 | 3 |', features)
        self.assertIn('- hang: 1 (scores/hang.xml)', features)
        self.assertIn('- crash: 1 (scores/crash.xml)', features)
        self.assertIn('- failed: 1 (scores/refused.xml)', features)
        self.assertIn('whose save reported no lost object: 1 of 1', features)
        # The kinds of difference, their names and numbers masked, with the scores that show them.
        self.assertIn('| parts: part N named "…", export "…" | 1 | 1 | scores/renamed.xml |', features)
        with open(os.path.join(self.out, 'scores.md')) as stream:
            scores = stream.read()
        self.assertIn('| scores/renamed.xml | ok | 0 | 1 | parts 1 |', scores)
        self.assertIn('| scores/hang.xml | info hang', scores)
        with open(os.path.join(self.out, 'differences.tsv')) as stream:
            rows = stream.read().splitlines()
        self.assertEqual(rows, ['score\tfeature\tpart\tmeasure\twhat',
                                'scores/renamed.xml\tparts\tP1\t\tpart 1 named "Flute", export "P1"'])

        # --resume keeps what was judged: a tool that now refuses everything changes none of it.
        with open(self.tool, 'w') as stream:
            stream.write('#!' + sys.executable + '\nimport sys\nsys.exit(1)\n')
        proc = subprocess.run([sys.executable, os.path.join(TOOLS, 'scoresweep.py'), '--tool', self.tool,
                               '--out', self.out, '--resume', self.scores],
                              capture_output=True, text=True, env=without_music21(), timeout=600)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        with open(os.path.join(self.out, 'results.json')) as stream:
            self.assertEqual({r['score']: r for r in json.load(stream)}, records)

        # --rejudge reads the exports again without the tool: an export changed since is judged as it is now.
        export = records['scores/set/good.xml']['export']
        with open(export) as stream:
            text = stream.read()
        with open(export, 'w') as stream:
            stream.write(text.replace('<part-name>Flute</part-name>', '<part-name>Oboe</part-name>'))
        proc = subprocess.run([sys.executable, os.path.join(TOOLS, 'scoresweep.py'), '--out', self.out, '--rejudge'],
                              capture_output=True, text=True, env=without_music21(), timeout=600)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        with open(os.path.join(self.out, 'results.json')) as stream:
            again = {r['score']: r for r in json.load(stream)}
        self.assertEqual(again['scores/set/good.xml']['differences'],
                         [['parts', 'P1', '', 'part 1 named "Flute", export "Oboe"']])
        self.assertEqual(again['scores/renamed.xml']['differences'], records['scores/renamed.xml']['differences'])
        self.assertEqual(again['scores/hang.xml'], records['scores/hang.xml'])



# A stand-in for the outside reader, found through PYTHONPATH as "music21": like the real one it warns on
# standard error when it is imported, and it refuses every file with an exception of its own.
STAND_IN_READER = {
    '__init__.py': "import sys\n__version__ = '0.0'\n"
                   "sys.stderr.write('reader: an optional package for drawing is missing;\\n'\n"
                   "                 '        some functions may not work\\n')\n",
    'musicxml/__init__.py': '',
    'musicxml/xmlToM21.py': 'class MeasureParser:\n'
                            '    def xmlDirectionTypeToSpanners(self, *a): return []\n'
                            '    def xmlToDuration(self, *a): return None\n'
                            '    def xmlToNote(self, *a): pass\n'
                            '    def xmlBackup(self, *a): pass\n'
                            '    def xmlForward(self, *a): pass\n',
    'converter.py': 'class TimeSignatureException(Exception):\n    pass\n\n'
                    'def parse(path, **options):\n'
                    "    raise TimeSignatureException('Cannot process time signature 193/256')\n",
    'dynamics.py': '', 'spanner.py': '', 'stream.py': '', 'bar.py': '',
}

# A stand-in for the outside reader that cannot be imported: a library it needs is missing.
READER_WITHOUT_ITS_LIBRARY = {'__init__.py': 'import a_library_the_reader_needs\n'}

# A stand-in for the score tool whose export of a score named "noreopen" it refuses to open again (saying
# why on its second line, as the score tool does), whose export of "unreadable" is no XML, and which
# refuses to save "nosave".
REOPEN_TOOL = r"""
import os, sys
command, path = sys.argv[1], sys.argv[2]
name = os.path.basename(path)
export = path.endswith('.musicxml')
if command == 'info':
    if export and 'noreopen' in name:
        sys.stderr.write('ondivo_score: Fehler beim Importieren von %s:\ndivisions 262080 lie outside 1 to 100000\n'
                         % path)
        sys.exit(1)
    print('systems: 1')
    print('bars: 5')
elif command == 'save':
    if 'nosave' in name:
        sys.stderr.write('ondivo_score: the export failed\n')
        sys.exit(1)
    text = open(path).read()
    open(sys.argv[3], 'w').write(text[:40] if 'unreadable' in name else text)
    print('saved: ' + sys.argv[3])
elif command == 'render':
    sys.exit(1)
"""


def write_tree(folder, files):
    for name, text in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as stream:
            stream.write(text)


class ExportReopened(unittest.TestCase):
    """Whether each export opens again, in the score tool and in the outside reader, and why not."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        root = self.dir.name
        self.scores = os.path.join(root, 'scores')
        os.makedirs(self.scores)
        text = musicxml([('P1', 'Flute')], [bars(5)])
        for name in ('good.xml', 'noreopen.xml', 'unreadable.xml', 'nosave.xml'):
            with open(os.path.join(self.scores, name), 'w') as stream:
                stream.write(text)
        self.tool = write_tool(os.path.join(root, 'reopen_tool'), REOPEN_TOOL)
        self.out = os.path.join(root, 'out')

    def tearDown(self):
        self.dir.cleanup()

    def reader_env(self, files):
        folder = os.path.join(self.dir.name, 'reader-%d' % len(os.listdir(self.dir.name)))
        write_tree(os.path.join(folder, 'music21'), files)
        env = without_music21()
        env['PYTHONPATH'] = folder
        return env

    def test_a_refusal_of_the_outside_reader_is_its_exceptions_text_not_its_warnings(self):
        import scoresweep
        os.makedirs(self.out)
        sweep = scoresweep.Sweep(self.tool, self.out, 20, None, without_music21(), self.reader_env(STAND_IN_READER))
        path = os.path.join(self.scores, 'good.xml')
        self.assertEqual(sweep.facts(path, False),
                         (None, 'failed: TimeSignatureException: Cannot process time signature 193/256'))
        # scorefacts.py says it on standard output; the warning stays on standard error.
        proc = subprocess.run([sys.executable, os.path.join(TOOLS, 'scorefacts.py'), path], capture_output=True,
                              text=True, env=self.reader_env(STAND_IN_READER))
        self.assertEqual(proc.returncode, 1)
        self.assertTrue(proc.stderr.startswith('reader: an optional package'), proc.stderr)
        self.assertEqual(json.loads(proc.stdout),
                         {'refused': 'TimeSignatureException: Cannot process time signature 193/256'})

    def test_each_export_is_judged_by_whether_both_open_it_and_each_refusal_says_why(self):
        proc = subprocess.run([sys.executable, os.path.join(TOOLS, 'scoresweep.py'), '--tool', self.tool,
                               '--out', self.out, '--jobs', '2', '--timeout', '60', self.scores],
                              capture_output=True, text=True, env=without_music21(), timeout=600)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        with open(os.path.join(self.out, 'results.json')) as stream:
            records = {r['score']: r for r in json.load(stream)}
        export = records['scores/noreopen.xml']['export']
        self.assertEqual(records['scores/noreopen.xml']['steps']['reopen'],
                         'failed: ondivo_score: Fehler beim Importieren von %s: divisions 262080 lie outside 1 to '
                         '100000' % export)
        self.assertEqual(records['scores/noreopen.xml']['steps']['exportFacts'], 'ok')
        self.assertEqual(records['scores/unreadable.xml']['steps']['reopen'], 'ok')
        self.assertTrue(records['scores/unreadable.xml']['steps']['exportFacts'].startswith('failed: ParseError: '),
                        records['scores/unreadable.xml']['steps'])
        with open(os.path.join(self.out, 'features.md')) as stream:
            features = stream.read()
        # Four originals opened; three exports written, of which one opens in both.
        self.assertIn('| reopen | the export opens again in the score tool and in the outside reader '
                      '| 4 | 1 | 2 | 1 |', features)
        self.assertIn('| scores/noreopen.xml | reopen | failed: ondivo_score: Fehler beim Importieren von %s: '
                      'divisions 262080 lie outside 1 to 100000 |' % export, features)
        self.assertIn('| scores/unreadable.xml | exportFacts | failed: ParseError: ', features)
        self.assertNotIn('| scores/good.xml | ', features)

    def test_a_reader_that_cannot_be_imported_is_named_with_the_reason(self):
        env = self.reader_env(READER_WITHOUT_ITS_LIBRARY)
        proc = subprocess.run([sys.executable, os.path.join(TOOLS, 'scoresweep.py'), '--tool', self.tool,
                               '--out', self.out, '--match', 'good', self.scores],
                              capture_output=True, text=True, env=env, timeout=600)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        reason = "ModuleNotFoundError: No module named 'a_library_the_reader_needs'"
        self.assertIn('music21 not reached through PYTHONPATH (%s)' % reason, proc.stderr)
        with open(os.path.join(self.out, 'features.md')) as stream:
            self.assertIn('The outside reader could not be imported (%s)' % reason, stream.read())

if __name__ == '__main__':
    sys.path.insert(0, os.path.join(SOURCE, 'tests', 'support'))
    import unittest_skips
    unittest_skips.main(__file__, sys.argv[1:])
