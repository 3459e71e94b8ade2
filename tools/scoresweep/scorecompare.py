"""Compares what scorefacts.py read from an original score with what it read
from the score's MusicXML export, and the score tool's summaries of both.

Each difference is a Difference(feature, part, measure, what): the feature
(one of FEATURES), the part's id ('' for the whole score), the measure of the
original by its position from 1 and its number ('' when none) and a short
text. present(facts) names the features an original has.
"""

from collections import Counter, namedtuple
from fractions import Fraction
import re

# The features the sweep judges, in the order of its table.
FEATURES = [
    ('parts', 'parts, their names, staves and order'),
    ('measures', 'measures per part'),
    ('notes', 'notes and rests per bar (pitch, onset, duration, staff)'),
    ('voices', 'voices of the notes'),
    ('ties', 'ties'),
    ('time', 'time signatures'),
    ('key', 'key signatures'),
    ('tuplets', 'tuplets'),
    ('grace', 'grace notes'),
    ('lyrics', 'lyrics'),
    ('dynamics', 'dynamics'),
    ('slurs', 'slurs'),
    ('wedges', 'wedges'),
    ('repeats', 'repeat barlines'),
    ('endings', 'endings'),
    ('pickup', 'pickup'),
    ('layout', 'pages and systems per page'),
    ('summary', "the score tool's summary (original opened, export reopened)"),
]
FEATURE_NAMES = [name for name, _ in FEATURES]

# The features that need the outside reader's reading of the music.
MUSIC_FEATURES = set(FEATURE_NAMES) - {'parts', 'layout', 'summary'}

# At most this many differences of one feature are named per part; the rest are counted.
NAMED_PER_PART = 6

Difference = namedtuple('Difference', 'feature part measure what')


def _measure_label(measures, index):
    if index is None:
        return ''
    number = measures[index]['number'] if measures and index < len(measures) else ''
    return '%d (%s)' % (index + 1, number) if number else str(index + 1)


def _heads_sorted(event):
    """The event with its chord's heads (and their ties) in the order of their names: a file may write a
    chord's notes in any order."""
    if len(event['p']) < 2:
        return event
    heads = sorted(zip(event['p'], event['t'] if len(event['t']) == len(event['p']) else [''] * len(event['p'])))
    event = dict(event)
    event['p'] = [p for p, _ in heads]
    event['t'] = [t for _, t in heads]
    return event


def _events(measure, grace):
    """The bar's visible notes and rests (or its grace notes), in order of staff, onset and pitch."""
    result = [_heads_sorted(e) for e in measure['events'] if e['g'] == grace and not e['h']]
    result.sort(key=lambda e: (e['s'], Fraction(e['o']), e['p'], Fraction(e['d'])))
    return result


def _note_key(event):
    return (event['s'], event['o'], tuple(event['p']), event['d'])


def _describe(event):
    what = '+'.join(event['p']) if event['p'] else 'rest'
    return '%s at %s for %s on staff %d' % (what, event['o'], event['d'], event['s'])


def _voice(event):
    return (event['s'], event['v'])


def _voices_shown(original, exported, key):
    """The export's voice of each of the original's voices that the events of a key each side has once show
    (the voice most of them show)."""
    by_key = {}
    for event in exported:
        by_key.setdefault(key(event), []).append(event)
    counts = Counter(key(event) for event in original)
    votes = {}
    for event in original:
        match = by_key.get(key(event), [])
        if counts[key(event)] == 1 and len(match) == 1:
            votes.setdefault(_voice(event), Counter())[_voice(match[0])] += 1
    return {voice: shown.most_common(1)[0][0] for voice, shown in votes.items()}


def _pair(original, exported, key, voices=None):
    """Pairs the events of two lists by key in order; returns (pairs, only in original, only in export).
    Among the export's events of one key (two voices sharing a note), an original's event takes first the
    one in the voice that voices maps its voice to."""
    voices = voices or {}
    pool = {}
    for event in exported:
        pool.setdefault(key(event), []).append(event)
    paired = [None] * len(original)
    for index, event in enumerate(original):
        bucket = pool.get(key(event), [])
        wanted = voices.get(_voice(event))
        match = next((other for other in bucket if _voice(other) == wanted), None)
        if match is not None:
            bucket.remove(match)
            paired[index] = match
    pairs, missing = [], []
    for index, event in enumerate(original):
        bucket = pool.get(key(event))
        if paired[index] is None and bucket:
            paired[index] = bucket.pop(0)
        if paired[index] is None:
            missing.append(event)
        else:
            pairs.append((event, paired[index]))
    extra = [event for bucket in pool.values() for event in bucket]
    return pairs, missing, extra


def _voice_map_differs(pairs):
    """True when the paired events do not map the original's voices one to one onto the export's, per staff."""
    forward, backward = {}, {}
    for original, exported in pairs:
        a = (original['s'], original['v'])
        b = (exported['s'], exported['v'])
        if forward.setdefault(a, b) != b or backward.setdefault(b, a) != a:
            return True
    return False


class _Collector:
    def __init__(self):
        self.items = []
        self.counts = Counter()

    def add(self, feature, part, measure, what):
        key = (feature, part)
        self.counts[key] += 1
        if self.counts[key] <= NAMED_PER_PART:
            self.items.append(Difference(feature, part, measure, what))

    def result(self):
        result = list(self.items)
        for (feature, part), count in sorted(self.counts.items()):
            if count > NAMED_PER_PART:
                result.append(Difference(feature, part, '', '%d more' % (count - NAMED_PER_PART)))
        return result


def present(facts):
    """The features an original has (as far as the facts tell)."""
    result = {'parts', 'measures', 'summary'}
    if facts.get('layout', {}).get('given'):
        result.add('layout')
    music = facts.get('music')
    if not music:
        return result
    result.update({'notes', 'voices'})
    for part in music['parts']:
        for measure in part['measures']:
            if measure['time']:
                result.add('time')
            if measure['key'] is not None:
                result.add('key')
            if measure['repeats']:
                result.add('repeats')
            if measure['dynamics']:
                result.add('dynamics')
            for event in measure['events']:
                if any(event['t']):
                    result.add('ties')
                if event['tu']:
                    result.add('tuplets')
                if event['g']:
                    result.add('grace')
                if event['ly']:
                    result.add('lyrics')
    for name, key in (('slurs', 'slurs'), ('wedges', 'wedges'), ('endings', 'endings')):
        if music[key]:
            result.add(name)
    if pickup(music) is not None:
        result.add('pickup')
    return result


def pickup(music):
    """The length of the first part's first measure when it is shorter than its metre, else None."""
    if not music['parts'] or not music['parts'][0]['measures']:
        return None
    first = music['parts'][0]['measures'][0]
    if first['barLength'] is None:
        return None
    length = Fraction(first['length'])
    if 0 < length < Fraction(first['barLength']):
        return str(length)
    return None


def compare_parts(original, exported, out):
    a, b = original['parts'], exported['parts']
    if len(a) != len(b):
        out.add('parts', '', '', '%d parts, export %d' % (len(a), len(b)))
    for index, (x, y) in enumerate(zip(a, b)):
        if x['name'] != y['name']:
            out.add('parts', x['id'], '', 'part %d named "%s", export "%s"' % (index + 1, x['name'], y['name']))
        if x['staves'] != y['staves']:
            out.add('parts', x['id'], '', '%d staves, export %d' % (x['staves'], y['staves']))


def compare_layout(original, exported, opened, reopened, out):
    """The systems per page the export writes, and the reopened export's systems and pages, against the
    original's (what its file gives; the original as the score tool opened it is named beside)."""
    if not original['layout']['given']:
        return
    want = original['layout']['systemsPerPage']
    written = exported['layout']['systemsPerPage']
    if want != written:
        out.add('layout', '', '', 'systems per page %s, export writes %s' % (want, written))
    if reopened:
        opened = opened or {}
        for key, count in (('systems', sum(want)), ('pages', len(want))):
            if reopened.get(key) is not None and reopened[key] != count:
                out.add('layout', '', '', '%d %s, reopened export %d (original opened: %s)' % (
                    count, key, reopened[key], opened.get(key, '?')))


def compare_summaries(original, reopened, out):
    """The score tool's counts of the opened original against those of the reopened export."""
    if not original or not reopened:
        return
    for key in sorted(set(original) | set(reopened)):
        if key in ('pages', 'file', 'kind'):
            continue
        a, b = original.get(key, 0), reopened.get(key, 0)
        if a != b:
            out.add('summary', '', '', '%s %s, reopened export %s' % (key, a, b))


def _compare_measure(pid, measures, index, x, y, out, voices):
    label = _measure_label(measures, index)
    for field, feature in (('time', 'time'), ('key', 'key')):
        if field == 'key' and index == 0 and x[field] in (None, 0) and y[field] in (None, 0):
            continue  # a file without a key signature is in C; the export may say so
        if x[field] != y[field]:
            out.add(feature, pid, label, '%s %s, export %s' % (field, x[field], y[field]))
    if sorted(x['repeats']) != sorted(y['repeats']):
        out.add('repeats', pid, label, 'repeats %s, export %s' % (sorted(x['repeats']), sorted(y['repeats'])))
    if Counter(x['dynamics']) != Counter(y['dynamics']):
        out.add('dynamics', pid, label, 'dynamics %s, export %s' % (sorted(x['dynamics']), sorted(y['dynamics'])))

    events, others = _events(x, False), _events(y, False)
    # The voices the bar's own notes pair, else those of the part's bars before.
    voices.update(_voices_shown(events, others, _note_key))
    pairs, missing, extra = _pair(events, others, _note_key, voices)
    for event in missing:
        out.add('notes', pid, label, 'lost ' + _describe(event))
    for event in extra:
        out.add('notes', pid, label, 'added ' + _describe(event))
    if _voice_map_differs(pairs):
        out.add('voices', pid, label, 'notes change voice')
    for a, b in pairs:
        if a['t'] != b['t']:
            out.add('ties', pid, label, 'ties %s of %s, export %s' % (a['t'], _describe(a), b['t']))
        if a['tu'] != b['tu']:
            out.add('tuplets', pid, label, 'tuplet %s of %s, export %s' % (a['tu'], _describe(a), b['tu']))
        if not _same_lyrics(a['ly'], b['ly']):
            out.add('lyrics', pid, label, 'lyrics %s of %s, export %s' % (a['ly'], _describe(a), b['ly']))
    # Lyrics and tuplets of notes that did not come back are lost with them.
    for event in missing:
        if event['ly']:
            out.add('lyrics', pid, label, 'lyrics %s lost with their note' % event['ly'])
        if event['tu']:
            out.add('tuplets', pid, label, 'tuplet %s lost with its note' % event['tu'])
        if any(event['t']):
            out.add('ties', pid, label, 'tie lost with its note')

    grace_key = lambda e: (e['s'], e['o'], tuple(e['p']))  # noqa: E731
    _, lost_grace, added_grace = _pair(_events(x, True), _events(y, True), grace_key)
    for event in lost_grace:
        out.add('grace', pid, label, 'lost grace note ' + _describe(event))
    for event in added_grace:
        out.add('grace', pid, label, 'added grace note ' + _describe(event))


def _spanner_key(place):
    return tuple(place[:3]) if place else None


def compare_music(original, exported, out):
    a, b = original['music'], exported['music']
    parts_a = a['parts']
    parts_b = {part['id']: part for part in b['parts']}
    order_b = [part['id'] for part in b['parts']]
    # The export may rename the parts' ids: pair them by position where the ids do not agree.
    if [p['id'] for p in parts_a] != order_b and len(parts_a) == len(order_b):
        parts_b = {pa['id']: pb for pa, pb in zip(parts_a, b['parts'])}
        rename = {pb['id']: pa['id'] for pa, pb in zip(parts_a, b['parts'])}
    else:
        rename = {pid: pid for pid in order_b}
    for part in parts_a:
        pid = part['id']
        other = parts_b.get(pid)
        if other is None:
            out.add('measures', pid, '', 'part not in the export')
            continue
        ma, mb = part['measures'], other['measures']
        if len(ma) != len(mb):
            out.add('measures', pid, '', '%d measures, export %d' % (len(ma), len(mb)))
        voices = {}
        for index in range(min(len(ma), len(mb))):
            _compare_measure(pid, ma, index, ma[index], mb[index], out, voices)
        for index in range(len(mb), len(ma)):
            if any(not e['h'] for e in ma[index]['events']):
                out.add('notes', pid, _measure_label(ma, index), 'measure and its notes not in the export')

    if pickup(a) != pickup(b):
        out.add('pickup', '', '', 'pickup %s, export %s' % (pickup(a), pickup(b)))

    def renamed(place):
        if not place:
            return None
        return (rename.get(place[0], place[0]),) + tuple(place[1:3])

    for feature, key in (('slurs', 'slurs'), ('wedges', 'wedges')):
        if feature == 'slurs':
            want = Counter((_spanner_key(s[0]), _spanner_key(s[1])) for s in a[key])
            got = Counter((renamed(s[0]), renamed(s[1])) for s in b[key])
        else:
            want = Counter((s[0], _spanner_key(s[1]), _spanner_key(s[2])) for s in a[key])
            got = Counter((s[0], renamed(s[1]), renamed(s[2])) for s in b[key])
        for item, count in sorted((want - got).items(), key=str):
            first = item[-2]
            pid = first[0] if first else ''
            measure = _measure_label(_part_measures(a, pid), first[1]) if first else ''
            out.add(feature, pid, measure, 'lost %s%s' % (_span_text(item), '' if count == 1 else ' (%d times)' % count))
        for item, count in sorted((got - want).items(), key=str):
            first = item[-2]
            pid = first[0] if first else ''
            measure = _measure_label(_part_measures(a, pid), first[1]) if first else ''
            out.add(feature, pid, measure, 'added %s%s' % (_span_text(item), '' if count == 1 else ' (%d times)' % count))

    want = Counter(tuple(e) for e in a['endings'])
    got = Counter(tuple(e) for e in b['endings'])
    for item in sorted(want - got):
        out.add('endings', '', '', 'lost ending %s over measures %d-%d' % (item[0], item[1] + 1, item[2] + 1))
    for item in sorted(got - want):
        out.add('endings', '', '', 'added ending %s over measures %d-%d' % (item[0], item[1] + 1, item[2] + 1))


def _part_measures(music, pid):
    for part in music['parts']:
        if part['id'] == pid:
            return part['measures']
    return []


def _span_text(item):
    def where(place):
        if not place:
            return '?'
        return 'm%d@%s' % (place[1] + 1, place[2])
    kind = item[0] + ' ' if len(item) == 3 else ''
    return '%sfrom %s to %s' % (kind, where(item[-2]), where(item[-1]))



def _same_lyrics(original, exported):
    """The same syllables on the same lines; a line the original names by a text ("~part1verse2") may come
    back under any number, the order of the note's syllables kept."""
    if len(original) != len(exported):
        return False
    return all(text == other_text and (line == other_line or line.startswith('~'))
               for (line, text), (other_line, other_text) in zip(original, exported))

def compare(original, exported, summary_original=None, summary_reopened=None):
    """All differences between an original's facts and its export's (either may lack "music")."""
    out = _Collector()
    compare_parts(original, exported, out)
    compare_layout(original, exported, summary_original, summary_reopened, out)
    compare_summaries(summary_original, summary_reopened, out)
    if original.get('music') and exported.get('music'):
        compare_music(original, exported, out)
    return out.result()


_KIND_PATTERNS = [
    (re.compile(r'\[\d+(, \d+)*\]'), '[…]'),
    (re.compile(r'"[^"]*"'), '"…"'),
    (re.compile(r"\[\['[^]]*\]\]"), 'LYRICS'),
    (re.compile(r'\b[A-G][#\-~`]*\d\b(\+[A-G][#\-~`]*\d)*'), 'PITCH'),
    (re.compile(r'x[A-G]\d'), 'PITCH'),
    (re.compile(r'\d+/\d+'), 'N'),
    (re.compile(r'\d+(\.\d+)?'), 'N'),
]


def kind_of(difference):
    """A difference's kind: its feature and its text with pitches, numbers and names masked."""
    what = difference[3]
    if difference[0] in ('time', 'key'):
        return '%s: %s' % (difference[0], what)
    for pattern, mask in _KIND_PATTERNS:
        what = pattern.sub(mask, what)
    return '%s: %s' % (difference[0], what)


def parse_summary(text):
    """The score tool's info output as a dictionary of its counts ("systems", "objects.chord", ...)."""
    result = {}
    for line in text.splitlines():
        if ':' not in line:
            continue
        key, value = line.split(':', 1)
        value = value.strip()
        try:
            result[key.strip()] = int(value)
        except ValueError:
            if key.strip() in ('file', 'kind'):
                result[key.strip()] = value
    return result
