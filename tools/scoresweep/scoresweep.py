#!/usr/bin/env python3
"""The real-score sweep: runs the score tool over a folder of MusicXML scores
(`.mxl`, `.xml`, `.musicxml`) and judges each original against its MusicXML
export.

    scoresweep.py --tool build/bin/ondivo_score --out DIR [--jobs 4] [--timeout 180]
                  [--cache DIR] [--match TEXT] FOLDER [FOLDER ...]

For each score, with a time limit on each step (a step that runs over it is
reported as a hang and the sweep goes on):
1. `ondivo_score info` of the original;
2. `ondivo_score save` of it as MusicXML, with the lost-objects count it prints;
3. `ondivo_score info` of the export (the reopen), and for a score whose file
   gives its systems and pages, the reopened export's page count;
4. scorefacts.py on the original and on the export (the music as music21 reads
   it when PYTHONPATH reaches music21; else only parts and layout), compared
   by scorecompare.py, together with the two summaries of the score tool.

A failed step is recorded with its reason: the score tool's message, and for a
file the outside reader refuses, the exception's own text.

It writes into DIR: `features.md` (per feature, the export's reopening first:
scores that have it, that kept it, that did not, and the scores not judged;
the exports that did not open again and why), `scores.md` (per score: the
steps, the save's lost-objects count, the differences per feature),
`differences.tsv` (score, feature, part, measure, what), `results.json` and
the exports under `exports/`. The tables are written again as the sweep goes.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scorecompare  # noqa: E402

FACTS = os.path.join(HERE, 'scorefacts.py')


def reader_version():
    """The reader's own text, hashed: a reading in the cache holds while the reader is the same, in
    whichever clone or checkout it runs."""
    with open(FACTS, 'rb') as stream:
        return hashlib.sha1(stream.read()).hexdigest()
SCORE_SUFFIXES = ('.mxl', '.xml', '.musicxml')


def find_scores(folders, match=None):
    """(name, path) of every score below the folders, the name led by the folder's own name; with match
    (a list of texts) only those whose name holds one of them."""
    result = []
    for folder in folders:
        folder = os.path.abspath(folder)
        base = os.path.basename(folder.rstrip('/'))
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                if not name.lower().endswith(SCORE_SUFFIXES):
                    continue
                path = os.path.join(root, name)
                label = os.path.join(base, os.path.relpath(path, folder))
                if match and not any(text in label for text in match):
                    continue
                result.append((label, path))
    return result


def run_step(command, timeout, env=None):
    """Runs a command with a time limit: (status, exit code, stdout, stderr).

    status is "ok", "failed" (non-zero exit), "crash" (ended by a signal) or "hang" (over the limit; the
    command's process group is ended)."""
    try:
        proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                errors='replace', env=env, start_new_session=True, stdin=subprocess.DEVNULL)
    except OSError as error:
        return 'failed', None, '', str(error)
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        out, err = proc.communicate()
        return 'hang', None, out, err
    if proc.returncode < 0:
        return 'crash', proc.returncode, out, err
    if proc.returncode != 0:
        return 'failed', proc.returncode, out, err
    return 'ok', 0, out, err


def one_line(text, limit=1000):
    """A message as one line, cut with "…" past the limit."""
    line = ' '.join(part.strip() for part in text.splitlines() if part.strip())
    return line if len(line) <= limit else line[:limit - 1] + '…'


def tool_message(text):
    """The score tool's message on standard error as one line: it says what failed on its first line and
    why on the lines below ("Fehler beim Importieren von FILE:" and the import's reason)."""
    return one_line(text)


def reader_refusal(out, err):
    """Why scorefacts.py gave no reading: the refusal it writes on standard output (the exception's type
    and text), else the last line of its standard error (where a Python traceback ends with the exception;
    the outside reader's own warnings come before it)."""
    for line in out.splitlines():
        try:
            refused = json.loads(line).get('refused')
        except (ValueError, AttributeError):
            continue
        if refused:
            return one_line(refused)
    lines = [line for line in err.splitlines() if line.strip()]
    return one_line(lines[-1]) if lines else ''


class Sweep:
    def __init__(self, tool, out, timeout, cache=None, tool_env=None, facts_env=None):
        self.tool = tool
        self.out = out
        self.timeout = timeout
        self.cache = cache
        self.tool_env = tool_env
        self.facts_env = facts_env

    def facts(self, path, cached):
        """scorefacts.py's reading of a file: (facts or None, status text). An original is kept in the
        cache by its path, size and time, an export by its content; both with the reader's version, and
        only when the outside reader read it."""
        key = None
        if self.cache:
            source = reader_version()
            if cached:
                stat = os.stat(path)
                text = '%s|%d|%d|%s' % (os.path.abspath(path), stat.st_size, stat.st_mtime_ns, source)
            else:
                with open(path, 'rb') as stream:
                    text = '%s|%s' % (hashlib.sha1(stream.read()).hexdigest(), source)
            key = hashlib.sha1(text.encode()).hexdigest()
            cache_file = os.path.join(self.cache, key + '.json')
            if os.path.exists(cache_file):
                with open(cache_file) as stream:
                    return json.load(stream), 'ok'
        status, _, out, err = run_step([sys.executable, FACTS, path], self.timeout, self.facts_env)
        if status != 'ok':
            return None, '%s: %s' % (status, reader_refusal(out, err))
        result = json.loads(out)
        # Only the outside reader's readings are kept: one made without it (its libraries not reached)
        # would stand in for its reading in every later sweep.
        if key and result.get('reader'):
            os.makedirs(self.cache, exist_ok=True)
            with open(os.path.join(self.cache, key + '.json'), 'w') as stream:
                json.dump(result, stream)
        return result, 'ok'

    def rejudge(self, record):
        """Judges a swept score again from its original and its export as they are (after a change of the
        comparison), with the score tool's summaries the sweep kept."""
        export = record.get('export') or os.path.join(self.out, 'exports',
                                                        os.path.splitext(record['score'])[0] + '.musicxml')
        if not record['judged'] or not os.path.exists(export):
            return record
        original, _ = self.facts(record['path'], True)
        exported, _ = self.facts(export, False)
        if original is None or exported is None:
            return record
        record = dict(record)
        record['present'] = sorted(scorecompare.present(original))
        differences = [list(d) for d in scorecompare.compare(
            original, exported, record.get('summaryOriginal'), record.get('summaryReopened'))]
        if 'summaryReopened' not in record:
            # Swept before the summaries were kept: their differences stay as they were found.
            differences += [d for d in record['differences']
                            if d[0] == 'summary' or (d[0] == 'layout' and 'reopened export' in d[3])]
        record['differences'] = differences
        return record

    def pages(self, path):
        """The page count of a score as the score tool lays it out, or None."""
        probe = os.path.join(self.out, 'probe-%d.png' % threading.get_ident())
        status, _, out, err = run_step([self.tool, 'render', path, '--page', '100000', '--png', probe],
                                       self.timeout, self.tool_env)
        found = re.search(r'has (\d+) pages', err)
        return int(found.group(1)) if found else None

    def judge(self, label, path):
        """One score's steps and judgement as a record; a fault of the sweep itself on one score is
        recorded as that score's failed step, so the sweep goes on."""
        try:
            return self._judge(label, path)
        except Exception as error:  # noqa: BLE001
            return {'score': label, 'path': path, 'steps': {'sweep': 'failed: %s: %s' % (type(error).__name__, error)},
                    'lost': None, 'saveReport': [], 'present': [], 'differences': [], 'judged': False,
                    'reader': None, 'seconds': 0}

    def _judge(self, label, path):
        record = {'score': label, 'path': path, 'steps': {}, 'lost': None, 'saveReport': [],
                  'present': [], 'differences': [], 'judged': False, 'reader': None}
        started = time.time()
        steps = record['steps']

        status, _, out, err = run_step([self.tool, 'info', path], self.timeout, self.tool_env)
        steps['info'] = status if status == 'ok' else '%s: %s' % (status, tool_message(err))
        summary_original = scorecompare.parse_summary(out) if status == 'ok' else None

        export = os.path.join(self.out, 'exports', os.path.splitext(label)[0] + '.musicxml')
        record['export'] = export
        os.makedirs(os.path.dirname(export), exist_ok=True)
        if os.path.exists(export):
            os.remove(export)
        status, _, out, err = run_step([self.tool, 'save', path, export, '--force'], self.timeout, self.tool_env)
        steps['save'] = status if status == 'ok' else '%s: %s' % (status, tool_message(err))
        if status == 'ok':
            record['lost'] = 0
            for line in out.splitlines():
                found = re.match(r'lost objects:\s*(\d+)', line)
                if found:
                    record['lost'] = int(found.group(1))
                elif line.strip() and not line.startswith('saved:'):
                    record['saveReport'].append(line.strip())

        original, steps['facts'] = self.facts(path, True)
        if original is not None and summary_original is not None and original['layout']['given']:
            summary_original['pages'] = self.pages(path)
        if original is not None:
            record['present'] = sorted(scorecompare.present(original))
            record['reader'] = original.get('reader')
            if original.get('readerMissing'):
                record['readerMissing'] = original['readerMissing']

        summary_reopened = None
        if status == 'ok' and os.path.exists(export):
            status, _, out, err = run_step([self.tool, 'info', export], self.timeout, self.tool_env)
            steps['reopen'] = status if status == 'ok' else '%s: %s' % (status, tool_message(err))
            if status == 'ok':
                summary_reopened = scorecompare.parse_summary(out)
                if original is not None and original['layout']['given']:
                    summary_reopened['pages'] = self.pages(export)
            exported, steps['exportFacts'] = self.facts(export, False)
            if original is not None and exported is not None and summary_reopened is not None:
                differences = scorecompare.compare(original, exported, summary_original, summary_reopened)
                record['summaryOriginal'] = summary_original
                record['summaryReopened'] = summary_reopened
                record['differences'] = [list(d) for d in differences]
                record['judged'] = True
        record['seconds'] = round(time.time() - started, 1)
        return record


REOPEN_STEPS = ('reopen', 'exportFacts')


def export_refusals(record):
    """The steps that did not open the score's export, the score tool's reopen and the outside reader's
    reading, as (step, status)."""
    return [(step, record['steps'][step]) for step in REOPEN_STEPS
            if record['steps'].get(step, 'ok') != 'ok']


def reopen_row(records):
    """The row of the export itself: every score whose original the score tool opened has it; it is judged
    where the save wrote an export, and kept where both the score tool and the outside reader open that."""
    having = [r for r in records if r['steps'].get('info') == 'ok']
    judged = [r for r in having if r['steps'].get('save') == 'ok' and all(s in r['steps'] for s in REOPEN_STEPS)]
    kept = [r for r in judged if not export_refusals(r)]
    return ('reopen', 'the export opens again in the score tool and in the outside reader', len(having),
            len(kept), len(judged) - len(kept), len(having) - len(judged))


def feature_table(records):
    """Rows (feature, description, with it, kept, not kept, not judged) over the records."""
    rows = [reopen_row(records)]
    for name, description in scorecompare.FEATURES:
        having = [r for r in records if name in r['present']]
        judged = [r for r in having if r['judged'] and (name not in scorecompare.MUSIC_FEATURES or r['reader'])]
        kept = [r for r in judged if not any(d[0] == name for d in r['differences'])]
        rows.append((name, description, len(having), len(kept), len(judged) - len(kept), len(having) - len(judged)))
    return rows


def failed_step(record):
    for step in ('sweep', 'info', 'save', 'reopen', 'facts', 'exportFacts'):
        status = record['steps'].get(step)
        if status and status != 'ok':
            return step, status
    return None


def reader_missing(records):
    """Why the outside reader could not be imported, when it read none of the scores; else None."""
    if any(r['reader'] for r in records):
        return None
    return next((r['readerMissing'] for r in records if r.get('readerMissing')), None)


def write_tables(out, records, total):
    records = sorted(records, key=lambda r: r['score'])
    lines = ['# Real-score sweep: per feature', '',
             '%d of %d scores swept; %d judged against their export.' % (
                 len(records), total, sum(1 for r in records if r['judged'])), '']
    missing = reader_missing(records)
    if missing:
        lines += ['The outside reader could not be imported (%s): the music is not judged.' % missing, '']
    for kind in ('crash', 'hang', 'failed'):
        hit = [r['score'] for r in records if (failed_step(r) or ('', ''))[1].startswith(kind)]
        lines.append('- %s: %d%s' % (kind, len(hit), (' (' + ', '.join(hit[:8]) + (', ...' if len(hit) > 8 else '') + ')') if hit else ''))
    unreported = [r for r in records if r['judged'] and r['differences'] and not r['lost']]
    lines.append('- scores with differences whose save reported no lost object: %d of %d with differences' % (
        len(unreported), sum(1 for r in records if r['judged'] and r['differences'])))
    lines += ['', '| feature | what | scores with it | kept | not kept | not judged |', '|---|---|---|---|---|---|']
    for name, description, having, kept, lost, unjudged in feature_table(records):
        lines.append('| %s | %s | %d | %d | %d | %d |' % (name, description, having, kept, lost, unjudged))
    refused = [(r['score'], step, status) for r in records for step, status in export_refusals(r)]
    if refused:
        lines += ['', '## Exports not opened again', '', '| score | step | why |', '|---|---|---|']
        lines += ['| %s | %s | %s |' % (score, step, status.replace('|', '/')) for score, step, status in refused]
    kinds = {}
    for r in records:
        for d in r['differences']:
            if d[3].endswith(' more') and d[3].split()[0].isdigit():
                continue
            kinds.setdefault(scorecompare.kind_of(d), []).append(r['score'])
    lines += ['', '## Kinds of difference', '', '| kind | scores | differences | examples |', '|---|---|---|---|']
    for kind, scores in sorted(kinds.items(), key=lambda item: (-len(set(item[1])), item[0])):
        distinct = sorted(set(scores))
        lines.append('| %s | %d | %d | %s |' % (kind.replace('|', '/'), len(distinct), len(scores),
                                                 ', '.join(distinct[:3])))
    with open(os.path.join(out, 'features.md'), 'w') as stream:
        stream.write('\n'.join(lines) + '\n')

    lines = ['# Real-score sweep: per score', '',
             '| score | steps | lost reported | differences | features not kept |', '|---|---|---|---|---|']
    for r in records:
        failure = failed_step(r)
        steps = 'ok' if not failure else '%s %s' % failure
        per_feature = {}
        for d in r['differences']:
            per_feature[d[0]] = per_feature.get(d[0], 0) + 1
        lines.append('| %s | %s | %s | %d | %s |' % (
            r['score'], steps.replace('|', '/'), '-' if r['lost'] is None else r['lost'], len(r['differences']),
            ', '.join('%s %d' % item for item in sorted(per_feature.items()))))
    with open(os.path.join(out, 'scores.md'), 'w') as stream:
        stream.write('\n'.join(lines) + '\n')

    with open(os.path.join(out, 'differences.tsv'), 'w') as stream:
        stream.write('score\tfeature\tpart\tmeasure\twhat\n')
        for r in records:
            for d in r['differences']:
                stream.write('\t'.join([r['score']] + [str(x).replace('\t', ' ') for x in d]) + '\n')
    with open(os.path.join(out, 'results.json'), 'w') as stream:
        json.dump(records, stream, indent=0)


def main(argv):
    parser = argparse.ArgumentParser(description='Sweeps the score tool over folders of MusicXML scores.')
    parser.add_argument('folders', nargs='*', help='folders of scores (.mxl, .xml, .musicxml)')
    parser.add_argument('--tool', help='the score tool (build/bin/ondivo_score)')
    parser.add_argument('--out', required=True, help='folder for the exports and the tables')
    parser.add_argument('--jobs', type=int, default=4, help='scores swept side by side (4)')
    parser.add_argument('--timeout', type=float, default=180, help='seconds each step may take (180)')
    parser.add_argument('--cache', help="folder that keeps the originals' readings between sweeps")
    parser.add_argument('--match', action='append',
                        help='only scores whose name holds this text (given again: any of the texts)')
    parser.add_argument('--rejudge', action='store_true',
                        help="judge the scores in the folder's results.json again from their exports, without "
                             'running the score tool (after a change of the comparison; with --match only those)')
    parser.add_argument('--resume', action='store_true',
                        help="keep the scores already judged in the folder's results.json and sweep the rest")
    args = parser.parse_args(argv)

    if not args.rejudge and not args.folders:
        parser.error('name the folders of scores')
    tool = os.path.abspath(args.tool or '')
    if not args.rejudge and not os.access(tool, os.X_OK):
        sys.stderr.write('scoresweep: %s is not a program\n' % args.tool)
        return 1
    os.makedirs(args.out, exist_ok=True)
    tool_env = dict(os.environ)
    tool_env.setdefault('QT_QPA_PLATFORM', 'offscreen')
    sweep = Sweep(tool, args.out, args.timeout, args.cache, tool_env, dict(os.environ))
    if args.rejudge:
        with open(os.path.join(args.out, 'results.json')) as stream:
            old = json.load(stream)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            records = list(pool.map(
                lambda r: sweep.rejudge(r) if not args.match or any(t in r['score'] for t in args.match) else r, old))
        write_tables(args.out, records, len(records))
        sys.stderr.write('scoresweep: %d scores judged again; tables in %s\n' % (len(records), args.out))
        return 0

    scores = find_scores(args.folders, args.match)
    if not scores:
        sys.stderr.write('scoresweep: no scores in %s\n' % ', '.join(args.folders))
        return 1
    total = len(scores)
    records = []
    if args.resume and os.path.exists(os.path.join(args.out, 'results.json')):
        with open(os.path.join(args.out, 'results.json')) as stream:
            wanted = {label for label, _ in scores}
            records = [r for r in json.load(stream) if r['score'] in wanted]
        done = {r['score'] for r in records}
        total = len(scores)
        scores = [(label, path) for label, path in scores if label not in done]
    lock = threading.Lock()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {pool.submit(sweep.judge, label, path): label for label, path in scores}
        for future in concurrent.futures.as_completed(futures):
            record = future.result()
            with lock:
                records.append(record)
                failure = failed_step(record)
                sys.stderr.write('[%d/%d] %s: %s, %d differences\n' % (
                    len(records), total, record['score'],
                    'ok' if not failure else '%s %s' % failure, len(record['differences'])))
                if len(records) % 20 == 0:
                    write_tables(args.out, records, total)
    write_tables(args.out, records, total)
    if not any(r['reader'] for r in records):
        sys.stderr.write('scoresweep: music21 not reached through PYTHONPATH (%s); judged by parts, layout '
                         "and the score tool's summaries alone\n" % (reader_missing(records) or 'no reading'))
    sys.stderr.write('scoresweep: tables in %s\n' % args.out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
