#!/usr/bin/env python3
"""The test commands that README.md and the Markdown pages it leads to give as examples run tests:
  test_doc_commands.py <build folder>
Each command in a code span or fenced block that hands a GoogleTest filter to a test program
(`build/bin/test_x --gtest_filter='Suite*'`) is run with --gtest_list_tests appended and must list at
least one test; a filter given without a program (to a script that passes it to every test program) must
list a test in at least one of the built test programs; a program that is not built fails. Each
`ctest -R <regex>` must select at least one registered test (CTest lists a program's suites only once the
program is built: the whole suite's run builds them all). Each sanitizer selection
(`ONDIVO_ASAN_PROGRAMS="test_x:^(Suite|Other)$ test_y"`, scripts/asan.sh) must name built programs, and a
program's suite expression must pick at least one of its suites as the script picks them (`grep -E` over the
suite names). A word in capitals (`ctest -R NAME`) is a placeholder and not run. Without a build folder only
the small trees below are tried."""

import os
import re
import shlex
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
sys.path.insert(0, HERE)
import test_doc_links  # noqa: E402  (the pages reached from the README)

BUILD = None

FENCE = re.compile(r'^ {0,3}(```|~~~)')
CODE_SPAN = re.compile(r'(`+)(.+?)\1')
PROGRAM = re.compile(r'(?:^|/)bin/([A-Za-z0-9_]+)$')
# A word in capitals stands for what the reader puts there (`ctest -R NAME`).
PLACEHOLDER = re.compile(r'^[A-Z][A-Z_]*$')


def commands(text):
    """The commands of a page that name a GoogleTest filter or a CTest selection, with their line numbers:
    the code spans and the lines of fenced blocks."""
    found = []
    in_fence = None
    for number, line in enumerate(text.splitlines(), 1):
        fence = FENCE.match(line)
        if fence:
            if in_fence is None:
                in_fence = fence.group(1)
            elif fence.group(1) == in_fence:
                in_fence = None
            continue
        pieces = [line] if in_fence is not None else [m.group(2) for m in CODE_SPAN.finditer(line)]
        for piece in pieces:
            if ('--gtest_filter' in piece or re.search(r'\bctest\b.*\s-R\s', piece)
                    or ASAN_PROGRAMS in piece):
                found.append((number, piece.strip()))
    return found


def parse(command):
    """(program or None, gtest filter or None, ctest regex or None) of a command."""
    try:
        words = shlex.split(command)
    except ValueError:
        words = command.split()
    program = gtest_filter = regex = None
    for i, word in enumerate(words):
        match = PROGRAM.search(word)
        if match and program is None:
            program = match.group(1)
        if word.startswith('--gtest_filter='):
            gtest_filter = word[len('--gtest_filter='):]
        if word == '-R' and i + 1 < len(words) and any(w == 'ctest' or w.endswith('/ctest') for w in words[:i]):
            regex = words[i + 1]
    if gtest_filter is not None and PLACEHOLDER.match(gtest_filter):
        gtest_filter = None
    if regex is not None and PLACEHOLDER.match(regex):
        regex = None
    return program, gtest_filter, regex


ASAN_PROGRAMS = 'ONDIVO_ASAN_PROGRAMS='


def asan_selection(command):
    """The entries (program, suite expression or None) of a command's sanitizer selection, or None when the
    command gives none or gives the script's own selection (`ci`)."""
    try:
        words = shlex.split(command)
    except ValueError:
        words = command.split()
    for word in words:
        if word.startswith(ASAN_PROGRAMS):
            value = word[len(ASAN_PROGRAMS):]
            if value == 'ci':
                return None
            entries = []
            for entry in value.split():
                program, colon, expression = entry.partition(':')
                if program == '...' or PLACEHOLDER.match(program):
                    continue
                entries.append((program, expression if colon else None))
            return entries
    return None


def listed_suites(path):
    """The suites a GoogleTest program lists, as scripts/asan.sh reads them."""
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    done = subprocess.run([path, '--gtest_list_tests'], capture_output=True, text=True, env=env, timeout=120)
    return [line[:-1] for line in done.stdout.splitlines() if line.endswith('.') and not line.startswith(' ')]


def picked_suites(suites, expression):
    """The suites an extended regular expression picks, with grep -E as scripts/asan.sh picks them."""
    done = subprocess.run(['grep', '-E', expression], input=''.join(s + '\n' for s in suites), capture_output=True,
                          text=True, timeout=60)
    return done.stdout.split()


def listed_tests(path, gtest_filter):
    """The tests a GoogleTest program lists for a filter."""
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    done = subprocess.run([path, '--gtest_filter=' + gtest_filter, '--gtest_list_tests'], capture_output=True,
                          text=True, env=env, timeout=120)
    return [line.strip() for line in done.stdout.splitlines() if line.startswith('  ') and line.strip()]


def test_programs(bin_dir):
    if not os.path.isdir(bin_dir):
        return []
    return sorted(os.path.join(bin_dir, name) for name in os.listdir(bin_dir)
                  if name.startswith('test_') and os.access(os.path.join(bin_dir, name), os.X_OK)
                  and os.path.isfile(os.path.join(bin_dir, name)))


def ctest_count(build, regex):
    """The tests of the build that `ctest -R regex` selects. CTest lists them from a folder of its own that
    includes the build's tests: run in the build folder, even a listing rewrites the build's
    Testing/Temporary/LastTest.log, which the run of the whole suite is writing (and scripts/test.sh reads)."""
    with tempfile.TemporaryDirectory() as listing:
        with open(os.path.join(listing, 'CTestTestfile.cmake'), 'w', encoding='utf-8') as f:
            f.write('subdirs("%s")\n' % os.path.abspath(build).replace('\\', '/'))
        done = subprocess.run(['ctest', '-N', '-R', regex], cwd=listing, capture_output=True, text=True,
                              timeout=120)
    match = re.search(r'Total Tests:\s*(\d+)', done.stdout)
    return int(match.group(1)) if match else 0


def check_commands(root, build, pages=None):
    """Problems ("page:line: command (what)") of the test commands of the pages (default: README.md and
    the pages it leads to) against the build folder."""
    if pages is None:
        pages, _ = test_doc_links.check_links(root)
    bin_dir = os.path.join(build, 'bin')
    problems = []
    for page in pages:
        with open(os.path.join(root, page), encoding='utf-8') as f:
            text = f.read()
        for number, command in commands(text):
            where = '%s:%d: %s' % (page, number, command)
            program, gtest_filter, regex = parse(command)
            if gtest_filter is not None:
                if program is not None:
                    path = os.path.join(bin_dir, program)
                    if not os.path.isfile(path):
                        problems.append(where + ' (no program %s in %s)' % (program, bin_dir))
                    elif not listed_tests(path, gtest_filter):
                        problems.append(where + ' (the filter lists no test)')
                elif not any(listed_tests(path, gtest_filter) for path in test_programs(bin_dir)):
                    problems.append(where + ' (the filter lists no test in any test program)')
            if regex is not None and ctest_count(build, regex) == 0:
                problems.append(where + ' (CTest selects no test)')
            for program, expression in asan_selection(command) or []:
                path = os.path.join(bin_dir, program)
                if not os.path.isfile(path):
                    problems.append(where + ' (no program %s in %s)' % (program, bin_dir))
                elif expression is not None and not picked_suites(listed_suites(path), expression):
                    problems.append(where + " (the sanitizer selection '%s' picks no suite of %s)"
                                    % (expression, program))
    return problems


# A stand-in test program for the small trees: it lists, as GoogleTest does, those of its tests that the
# filter's patterns match (':'-separated, '*' and '?', no negative part).
FAKE_PROGRAM = '''#!/usr/bin/env python3
import fnmatch, sys
tests = {"SerializerTest": ["Reads", "Writes"], "SerializerDeathTest": ["Aborts"]}
pattern = next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--gtest_filter=")), "*")
if "--gtest_list_tests" in sys.argv:
    for suite, names in tests.items():
        hits = [n for n in names if any(fnmatch.fnmatchcase(suite + "." + n, p) for p in pattern.split(":"))]
        if hits:
            print(suite + ".")
            for n in hits:
                print("  " + n)
'''


class SmallTrees(unittest.TestCase):
    def check(self, page_text, programs=('test_include',)):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, 'README.md'), 'w', encoding='utf-8') as f:
                f.write(page_text)
            bin_dir = os.path.join(root, 'build', 'bin')
            os.makedirs(bin_dir)
            for name in programs:
                path = os.path.join(bin_dir, name)
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(FAKE_PROGRAM)
                os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
            return check_commands(root, os.path.join(root, 'build'), ['README.md'])

    def test_cases(self):
        run = "`QT_QPA_PLATFORM=offscreen build/bin/test_include --gtest_filter='%s'`\n"
        cases = [
            ('a filter that lists tests', run % 'SerializerTest*', ('test_include',), 0),
            ('a filter that lists nothing', run % 'CSerializer*', ('test_include',), 1),
            ('two patterns, one matching', run % 'Nothing*:SerializerDeathTest.*', ('test_include',), 0),
            ('the program is not built', run % 'SerializerTest*', ('test_other',), 1),
            ('a filter without a program, matching', "`scripts/asan.sh --gtest_filter='Serializer*'`\n",
             ('test_a', 'test_include'), 0),
            ('a filter without a program, matching nowhere', "`scripts/asan.sh --gtest_filter='Legacy*'`\n",
             ('test_a', 'test_include'), 1),
            ('in a fenced block', "```\nbuild/bin/test_include --gtest_filter=Nope.*\n```\n", ('test_include',), 1),
            ('prose is not a command', 'Pass --gtest_filter=Nope to a program.\n', ('test_include',), 0),
            ('a sanitizer selection of suites', '`ONDIVO_ASAN_PROGRAMS="test_include:^Serializer(Death)?Test$"`\n',
             ('test_include',), 0),
            ('a sanitizer selection by file names', '`ONDIVO_ASAN_PROGRAMS="test_include:^(CSerializer)$"`\n',
             ('test_include',), 1),
            ('a sanitizer selection, the second program not built',
             '`ONDIVO_ASAN_PROGRAMS="test_include:^SerializerTest$ test_other"`\n', ('test_include',), 1),
            ('a sanitizer selection, one of two picking nothing',
             '`ONDIVO_ASAN_PROGRAMS="test_a:Serializer test_include:^Reads$" scripts/asan.sh`\n',
             ('test_a', 'test_include'), 1),
            ("the script's own sanitizer selection", '`ONDIVO_ASAN_PROGRAMS=ci`\n', ('test_include',), 0),
        ]
        for name, text, programs, expected in cases:
            with self.subTest(name):
                problems = self.check(text, programs)
                self.assertEqual(len(problems), expected, problems)

    def test_parse(self):
        self.assertEqual(parse("QT_QPA_PLATFORM=offscreen build/bin/test_include --gtest_filter='Ser*'"),
                         ('test_include', 'Ser*', None))
        self.assertEqual(parse("ctest -R 'gui_menus\\.PrgManagerTest$'"), (None, None, 'gui_menus\\.PrgManagerTest$'))
        self.assertEqual(parse("ctest --test-dir build -R recog_view --output-on-failure"),
                         (None, None, 'recog_view'))
        # A placeholder is not run.
        self.assertEqual(parse("ctest -R NAME"), (None, None, None))
        self.assertEqual(asan_selection('ONDIVO_ASAN_PROGRAMS="test_kernel:^(A|B)$ test_include" scripts/asan.sh'),
                         [('test_kernel', '^(A|B)$'), ('test_include', None)])
        self.assertEqual(asan_selection('ONDIVO_ASAN_PROGRAMS="test_zoreduv test_gui ..."'),
                         [('test_zoreduv', None), ('test_gui', None)])
        self.assertIsNone(asan_selection('ONDIVO_ASAN_PROGRAMS=ci'))


@unittest.skipIf(BUILD is None, 'no build folder given')
class TheTree(unittest.TestCase):
    def test_the_pages_test_commands_run_tests(self):
        pages, _ = test_doc_links.check_links(SOURCE)
        found = sum(len(commands(open(os.path.join(SOURCE, p), encoding='utf-8').read())) for p in pages)
        # The reader must find the README's own example; one that found none would pass on anything.
        self.assertGreater(found, 3)
        problems = check_commands(SOURCE, BUILD, pages)
        self.assertEqual(problems, [], 'test commands that run no test:\n' + '\n'.join(problems))


if __name__ == '__main__':
    args = sys.argv[1:]
    if args and not args[0].startswith('-'):
        BUILD = os.path.abspath(args.pop(0))
        TheTree.__unittest_skip__ = False
    sys.path.insert(0, os.path.join(SOURCE, 'tests', 'support'))
    import unittest_skips
    unittest_skips.main(__file__, args)
