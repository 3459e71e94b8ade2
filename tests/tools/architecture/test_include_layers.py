#!/usr/bin/env python3
"""The include-layer tool: on small trees it finds upward includes (also bare
ones beside the file, and <...> ones that resolve under the root), honours listed exceptions and refuses folders without a
layer; over a tree of several include roots it checks each written folder's layers, the roots' own layers and that no
folder name is on two roots. On the real tree with the written layers it finds nothing; in a copy of it, an upward
include planted in the score library, in the kernel or in include/, and a folder name planted on a second root, each
make it fail."""

import importlib.util
import os
import shutil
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


def write_files(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)


def load_tool():
    spec = importlib.util.spec_from_file_location('include_layers', TOOL)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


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


# A tree of three include roots as the build sees them: a toolkit, a library and
# a kernel that includes both; the page layers the library's and the kernel's
# folders and the roots.
TREE_FILES = {
    'kit/basics/Round.h': '#pragma once\n',
    'kit/icons/logo.svg': '<svg/>\n',
    'lib/low/Value.h': '#include "basics/Round.h"\n',
    'lib/top/Facade.h': '#include "low/Value.h"\n',
    'kern/audio/Wave.h': '#include "low/Value.h"\n',
    'kern/doc/Doc.h': '#include "audio/Wave.h"\n#include "top/Facade.h"\n',
    'kern/doc/Doc.cpp': '#include "Doc.h"\n#include "app/App.h"\n',
    'kern/app/App.h': '#include "doc/Doc.h"\n',
    'kern/icons/logo.svg': '<svg/>\n',
}

TREE_PAGE = """The roots and their folders.

```layers roots
1 kit
2 lib
3 kern
```

```layers lib
1 low
2 top
```

```layers kern
1 audio
2 doc
3 app
```

```exceptions kern
doc/Doc.cpp -> app/App.h  the context object
```
"""


class WholeTree(unittest.TestCase):
    def make_tree(self, extra=None):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        write_files(tmp.name, TREE_FILES)
        write_files(tmp.name, {'docs/architecture.md': TREE_PAGE})
        write_files(tmp.name, extra or {})
        return tmp.name

    def setUp(self):
        self.tree = self.make_tree()

    def check(self, tree=None):
        return run('--tree', tree or self.tree, '--files')

    def test_the_tree_as_written_passes(self):
        code, out = self.check()
        self.assertEqual(code, 0, out)
        self.assertEqual(out.count('upward includes: 0'), 3, out)
        self.assertIn('folder names on two include roots: 0', out)
        self.assertIn('checked: the include roots, lib/, kern/: passed', out)
        # The bare "Doc.h" beside the file and the includes across roots are counted.
        self.assertIn('listed exceptions: 1 (1 in use)', out)

    def test_each_planted_fault_fails_and_is_named(self):
        cases = [
            ('an upward include in the library', {'lib/low/Bad.cpp': '#include "top/Facade.h"\n'},
             'low/Bad.cpp -> top/Facade.h'),
            ('an upward include in the kernel', {'kern/audio/Bad.cpp': '#include "doc/Doc.h"\n'},
             'audio/Bad.cpp -> doc/Doc.h'),
            ('an upward include between roots', {'lib/low/Bad.cpp': '#include "audio/Wave.h"\n'},
             'lib/low/Bad.cpp -> kern/audio/Wave.h'),
            ('a folder name on two roots', {'kern/basics/Extra.h': '#pragma once\n'},
             'basics/ in kern/, kit/'),
        ]
        for name, files, named in cases:
            with self.subTest(name):
                code, out = self.check(self.make_tree(files))
                self.assertEqual(code, 1, out)
                self.assertIn(named, out)
                self.assertIn(': FAILED', out)

    def test_a_resource_folder_without_headers_may_repeat_a_name(self):
        # icons/ is on kit/ and kern/ already; it holds no header.
        code, out = self.check()
        self.assertEqual(code, 0, out)
        self.assertNotIn('icons/ in', out)

    def test_one_root_is_checked_against_its_own_block(self):
        page = os.path.join(self.tree, 'docs', 'architecture.md')
        code, out = run(os.path.join(self.tree, 'kern'), '--layers', page, '--files')
        self.assertEqual(code, 0, out)
        self.assertIn('layers: 0 ., 1 audio, 2 doc, 3 app', out)
        code, out = run(os.path.join(self.tree, 'kit'), '--layers', page)
        self.assertEqual(code, 2, out)
        self.assertIn('no ```layers kit block', out)


class RealTree(unittest.TestCase):
    """The written layers hold on the tree, and break on a copy with one planted fault."""

    @classmethod
    def setUpClass(cls):
        tool = load_tool()
        cls.page = os.path.join(SOURCE, 'docs', 'architecture.md')
        cls.blocks, _ = tool.read_blocks(cls.page)
        cls.layers = {name: tool.parse_layers(cls.blocks[('layers', name)]) for name in ('roots', 'kernel', 'zoreduv')}
        cls.header_ext = tool.HEADER_EXT
        cls.source_ext = tool.SOURCE_EXT

    def test_the_real_tree_passes(self):
        code, out = run('--files')
        self.assertEqual(code, 0, out)
        self.assertEqual(out.count('upward includes: 0'), 3, out)
        self.assertIn('folder names on two include roots: 0', out)
        self.assertIn('checked: kernel/, the include roots, zoreduv/: passed', out)

    def test_the_seven_include_roots_are_layered(self):
        self.assertEqual(sorted(self.layers['roots']),
                         sorted(['include', 'kernel', 'gui', 'vezEdaviv', 'zoreduv', 'platform', 'scoresound']))
        self.assertLess(self.layers['roots']['include'], self.layers['roots']['kernel'])

    def copy_tree(self):
        """The include roots' source files and the page, in a temporary tree."""
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        ext = self.source_ext

        def ignore(folder, names):
            return [n for n in names if not os.path.isdir(os.path.join(folder, n)) and not n.endswith(ext)]

        for root in self.layers['roots']:
            shutil.copytree(os.path.join(SOURCE, root), os.path.join(tmp.name, root), ignore=ignore)
        write_files(tmp.name, {'docs/architecture.md': open(self.page, encoding='utf-8').read()})
        return tmp.name

    def ends(self, layers):
        """A folder of the lowest layer and one of the highest."""
        low = min(layers.values())
        high = max(layers.values())
        return (sorted(f for f in layers if layers[f] == low)[0], sorted(f for f in layers if layers[f] == high)[0])

    def a_header(self, folder):
        for dirpath, dirnames, files in os.walk(folder):
            dirnames.sort()
            for name in sorted(files):
                if name.endswith(self.header_ext):
                    return os.path.relpath(os.path.join(dirpath, name), folder)
        self.fail('no header in %s' % folder)

    def test_a_planted_fault_makes_the_check_fail(self):
        tree = self.copy_tree()
        code, out = run('--tree', tree, '--files')
        self.assertEqual(code, 0, out)

        plants = []
        for root in ('zoreduv', 'kernel'):
            low, high = self.ends(self.layers[root])
            header = os.path.join(high, self.a_header(os.path.join(tree, root, high)))
            plants.append(('an upward include in %s/' % root, os.path.join(root, low, 'PlantedUpward.cpp'),
                           '#include "%s"\n' % header, '%s/PlantedUpward.cpp -> %s' % (low, header)))
        kernel_folder = sorted(self.layers['kernel'])[0]
        kernel_header = os.path.join(kernel_folder, self.a_header(os.path.join(tree, 'kernel', kernel_folder)))
        include_folder = sorted(n for n in os.listdir(os.path.join(tree, 'include'))
                                if os.path.isdir(os.path.join(tree, 'include', n)))[0]
        plants.append(('include/ reaching into the kernel', os.path.join('include', include_folder, 'PlantedUp.cpp'),
                       '#include "%s"\n' % kernel_header,
                       'include/%s/PlantedUp.cpp -> kernel/%s' % (include_folder, kernel_header)))
        toolkit_folder = sorted(n for n in os.listdir(os.path.join(tree, 'vezEdaviv'))
                                if os.path.isdir(os.path.join(tree, 'vezEdaviv', n)))[0]
        plants.append(('a folder name on two roots', os.path.join('kernel', toolkit_folder, 'Planted.h'),
                       '#pragma once\n', '%s/ in kernel/, vezEdaviv/' % toolkit_folder))

        for name, path, text, named in plants:
            with self.subTest(name):
                full = os.path.join(tree, path)
                made = not os.path.isdir(os.path.dirname(full))
                write_files(tree, {path: text})
                try:
                    code, out = run('--tree', tree, '--files')
                    self.assertEqual(code, 1, out)
                    self.assertIn(named, out)
                    self.assertIn(': FAILED', out)
                finally:
                    os.remove(full)
                    if made:
                        os.rmdir(os.path.dirname(full))


if __name__ == '__main__':
    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.join(HERE, '..', '..', 'support'))
    import unittest_skips
    unittest_skips.main(__file__, sys.argv[1:])
