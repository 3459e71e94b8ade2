"""Runs the unittest cases of a test script and reports each skipped case on a line of its own, in the form
scripts/test.sh reads from the test log (as GoogleTest reports its skips):

    [  SKIPPED ] <script>.<Class>.<method> (<reason>)

<script> is the file name of the test script without ".py". A skip counts as a failure of the run unless its
name is on the list of expected skips (tests/expected-skips.txt).

    sys.path.insert(0, <tests/support>); import unittest_skips; unittest_skips.main(__file__, argv)
"""

import os
import sys
import unittest


def skip_name(script, test):
    """The name under which a skipped case is reported: the script's name, the class and the method."""
    stem = os.path.splitext(os.path.basename(script))[0]
    parts = test.id().split(".")
    return ".".join([stem] + parts[-2:])


def _result_class(script):
    class Result(unittest.TextTestResult):
        def addSkip(self, test, reason):
            super().addSkip(test, reason)
            # A line of its own on the stream that the verbose runner also writes to.
            self.stream.writeln("")
            self.stream.writeln("[  SKIPPED ] %s (%s)" % (skip_name(script, test), reason.replace("\n", " ")))
            self.stream.flush()

    return Result


def main(script, argv):
    """unittest.main for the script at `script` with the arguments `argv` (without the program name); exits."""
    runner = unittest.TextTestRunner(resultclass=_result_class(script))
    unittest.main(module="__main__", argv=[script] + list(argv), testRunner=runner)
