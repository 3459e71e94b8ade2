#!/usr/bin/env python3
"""The check of a test run's skips (scripts/check-skips.sh) against a small list and logs written as GoogleTest
and the Python tests write them: a listed skip passes only with the message the list gives, any other skip, or
a listed one that skips for another reason, fails the run; a malformed list fails too. The repository's own list
is read as well (it must be well formed)."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
CHECK = os.path.join(SOURCE, 'scripts', 'check-skips.sh')

LIST = ('# expected skips\n'
        '\n'
        'Printer.WithoutPrinter\ta printer is installed\tabout machines without a printer\n'
        'Timing.TonesLineUp\tthe machine did not keep up\tonly when the machine held the player up\n'
        'script.Case.test_tool\tno tool\tthe tool is optional\n')

# A GoogleTest program's output as CTest keeps it in its log.
GTEST_SKIP = ('[ RUN      ] {name}\n'
              '/src/tests/SomeTest.cpp:12: Skipped\n'
              '{message}\n'
              '\n'
              '[  SKIPPED ] {name} (31 ms)\n')
# The same with GTEST_PRINT_TIME=0: no time after the names.
GTEST_SKIP_UNTIMED = ('[ RUN      ] {name}\n'
                      '/src/tests/SomeTest.cpp:12: Skipped\n'
                      '{message}\n'
                      '\n'
                      '[  SKIPPED ] {name}\n')
GTEST_PASS = '[ RUN      ] Other.Passes\n[       OK ] Other.Passes (2 ms)\n'
SUMMARY = '[  PASSED  ] 1 test.\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] {name}\n'


def gtest_skip(name, message):
    return GTEST_SKIP.format(name=name, message=message) + GTEST_PASS + SUMMARY.format(name=name)


def gtest_skip_untimed(name, message):
    return (GTEST_SKIP_UNTIMED.format(name=name, message=message) + '[ RUN      ] Other.Passes\n[       OK ] Other.Passes\n'
            + SUMMARY.format(name=name))


def python_skip(name, message):
    return 'test_tool (__main__.Case) ... skipped %r\n\n[  SKIPPED ] %s (%s)\n' % (message, name, message)


class CheckSkips(unittest.TestCase):
    def run_check(self, listed, log):
        with tempfile.TemporaryDirectory() as tmp:
            list_path = os.path.join(tmp, 'expected-skips.txt')
            log_path = os.path.join(tmp, 'LastTest.log')
            with open(list_path, 'w', encoding='utf-8') as f:
                f.write(listed)
            if log is not None:
                with open(log_path, 'w', encoding='utf-8') as f:
                    f.write(log)
            done = subprocess.run(['bash', CHECK, list_path, log_path], capture_output=True, text=True)
            return done.returncode, done.stdout + done.stderr

    def test_skips_against_the_list(self):
        cases = [
            ('no log', LIST, None, 0),
            ('no skip', LIST, GTEST_PASS, 0),
            ('listed, its message', LIST,
             gtest_skip('Timing.TonesLineUp', 'the machine did not keep up (a pass woke 41 ms late)'), 0),
            ('listed, another message', LIST,
             gtest_skip('Timing.TonesLineUp', 'no sound device: not judged'), 1),
            ('listed, no message', LIST, gtest_skip('Timing.TonesLineUp', ''), 1),
            ('the message only in the middle', LIST,
             gtest_skip('Timing.TonesLineUp', 'so: the machine did not keep up'), 1),
            ('not listed', LIST, gtest_skip('Timing.Other', 'the machine did not keep up'), 1),
            ('a name that only starts as a listed one', LIST,
             gtest_skip('Timing.TonesLineUpToo', 'the machine did not keep up'), 1),
            ('without times: listed, its message', LIST,
             gtest_skip_untimed('Timing.TonesLineUp', 'the machine did not keep up (a pass woke 41 ms late)'), 0),
            ('without times: listed, another message', LIST,
             gtest_skip_untimed('Timing.TonesLineUp', 'no sound device: not judged'), 1),
            ('without times: not listed', LIST, gtest_skip_untimed('Timing.Other', 'the machine did not keep up'), 1),
            ('a Python case, its message', LIST, python_skip('script.Case.test_tool', 'no tool: lame'), 0),
            ('a Python case, another message', LIST, python_skip('script.Case.test_tool', 'not ready'), 1),
            ('one of two skips unexpected', LIST,
             gtest_skip('Printer.WithoutPrinter', 'a printer is installed')
             + gtest_skip('Timing.TonesLineUp', 'the clock stood still'), 1),
            ('a list line without a message', LIST + 'Some.Test\tits reason\n', GTEST_PASS, 1),
            ('a list line with spaces for tabs', LIST + 'Some.Test   a message   its reason\n', GTEST_PASS, 1),
        ]
        for name, listed, log, expected in cases:
            with self.subTest(name):
                code, output = self.run_check(listed, log)
                self.assertEqual(code, expected, output)

    def test_the_message_is_shown(self):
        code, output = self.run_check(LIST, gtest_skip('Timing.TonesLineUp', 'no sound device: not judged'))
        self.assertEqual(code, 1)
        self.assertIn('Timing.TonesLineUp', output)
        self.assertIn('no sound device: not judged', output)

    def test_each_skip_is_judged_once(self):
        # The summary at the end of a program names the skip again; it is not a second skip.
        for name, log in [('with times', gtest_skip('Timing.TonesLineUp', 'the machine did not keep up')),
                          ('without times', gtest_skip_untimed('Timing.TonesLineUp', 'the machine did not keep up'))]:
            with self.subTest(name):
                code, output = self.run_check(LIST, log)
                self.assertEqual(code, 0, output)
                self.assertEqual(output.count('Expected skip: Timing.TonesLineUp'), 1, output)

    def test_the_repository_list_is_well_formed(self):
        with open(os.path.join(SOURCE, 'tests', 'expected-skips.txt'), encoding='utf-8') as f:
            listed = f.read()
        code, output = self.run_check(listed, GTEST_PASS)
        self.assertEqual(code, 0, output)
        entries = [line for line in listed.splitlines() if line.strip() and not line.lstrip().startswith('#')]
        self.assertTrue(entries)


if __name__ == '__main__':
    sys.path.insert(0, os.path.join(SOURCE, 'tests', 'support'))
    import unittest_skips
    unittest_skips.main(__file__, sys.argv[1:])
