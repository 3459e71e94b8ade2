#!/usr/bin/env python3
"""The include-layer tool: on small trees it finds upward includes (also bare
ones beside the file, and <...> ones that resolve under the root), honours listed exceptions and refuses folders without a
layer; on the score library with the written layers it finds none."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
TOOL = os.path.join(SOURCE, 'tools', 'architecture', 'include_layers.py')


def run(*args):
    proc = subprocess.run([sys.executable, TOOL] + list(args), capture_output=True, text=True)
    return proc.returncode, proc.stdout + proc.stderr


class SmallTree(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.dir.name, 'lib')
        files = {
            'low/Value.h': '#pragma once\n',
            'low/Value.cpp': '#include "low/Value.h"\n#include "Helper.h"\n',
            'low/Helper.h': '#pragma once\n',
            'mid/Model.h': '#include "low/Value.h"\n',
            'mid/Model.cpp': '#include "mid/Model.h"\n#include "top/View.h"\n#include <vector>\n',
            'top/View.h': '#include "mid/Model.h"\n',
            'top/View.cpp': '#include "View.h"\n#include "low/Missing.h"\n',
        }
        for name, text in files.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(text)

    def tearDown(self):
        self.dir.cleanup()

    def layers(self, exceptions=''):
        path = os.path.join(self.dir.name, 'layers.md')
        with open(path, 'w') as f:
            f.write('Text.\n\n```layers\n1 low\n2 mid\n3 top\n```\n\n```exceptions\n%s```\n' % exceptions)
        return path

    def test_matrix_counts_include_lines_between_folders(self):
        code, out = run(self.root)
        self.assertEqual(code, 0, out)
        # mid -> low 1, mid -> top 1, top -> mid 1; bare and missing headers count only when they exist.
        self.assertIn('3 folders, 3 folder pairs with includes, 1 of them both ways', out)

    def test_an_upward_include_fails_and_is_named(self):
        code, out = run(self.root, '--layers', self.layers(), '--files')
        self.assertEqual(code, 1, out)
        self.assertIn('upward includes: 1', out)
        self.assertIn('mid/Model.cpp -> top/View.h', out)

    def test_a_listed_exception_covers_its_include(self):
        for pattern in ('mid/Model.cpp -> top/View.h', 'mid -> top/View.h', 'mid -> top'):
            with self.subTest(pattern=pattern):
                code, out = run(self.root, '--layers', self.layers(pattern + '  the reason\n'))
                self.assertEqual(code, 0, out)
                self.assertIn('upward includes: 0', out)
                self.assertIn('listed exceptions: 1 (1 in use)', out)

    def test_an_exception_for_another_include_is_shown_unused(self):
        code, out = run(self.root, '--layers', self.layers('low -> top  no such include\n'))
        self.assertEqual(code, 1, out)
        self.assertIn('[not in use]', out)

    def test_a_bare_upward_include_beside_the_file_counts(self):
        with open(os.path.join(self.root, 'low', 'Value.cpp'), 'a') as f:
            f.write('#include "../top/View.h"\n')
        code, out = run(self.root, '--layers', self.layers('mid -> top  the reason\n'), '--files')
        self.assertEqual(code, 1, out)
        self.assertIn('low/Value.cpp -> top/View.h', out)

    def test_an_upward_include_in_angle_brackets_counts(self):
        with open(os.path.join(self.root, 'low', 'Value.cpp'), 'a') as f:
            f.write('#include <top/View.h>\n#include <vector>\n#include <View.h>\n')
        code, out = run(self.root, '--layers', self.layers('mid -> top  the reason\n'), '--files')
        self.assertEqual(code, 1, out)
        self.assertIn('upward includes: 1', out)
        self.assertIn('low/Value.cpp -> top/View.h', out)

    def test_a_folder_without_a_layer_is_refused(self):
        os.makedirs(os.path.join(self.root, 'extra'))
        with open(os.path.join(self.root, 'extra', 'X.cpp'), 'w') as f:
            f.write('#include "low/Value.h"\n')
        code, out = run(self.root, '--layers', self.layers())
        self.assertEqual(code, 2, out)
        self.assertIn('folders without a layer: extra', out)


class ScoreLibrary(unittest.TestCase):
    def test_the_score_library_follows_its_written_layers(self):
        code, out = run(os.path.join(SOURCE, 'zoreduv'), '--layers',
                        os.path.join(SOURCE, 'docs', 'architecture.md'), '--files')
        self.assertEqual(code, 0, out)
        self.assertIn('upward includes: 0', out)


if __name__ == '__main__':
    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.join(HERE, '..', '..', 'support'))
    import unittest_skips
    unittest_skips.main(__file__, sys.argv[1:])
