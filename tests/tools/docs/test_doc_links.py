#!/usr/bin/env python3
"""The documentation's links: README.md and every Markdown page it leads to (followed from page to page)
link only files and folders that exist in the tree. Links inside code (fenced blocks and `code spans`),
links with a scheme (https:, mailto:) and links to an anchor of the same page are not files and are left
alone; a link's own anchor (page.md#part) is cut off before the file is looked up."""

import os
import re
import sys
import tempfile
import unittest
from urllib.parse import unquote

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', '..'))

FENCE = re.compile(r'^ {0,3}(```|~~~)')
CODE_SPAN = re.compile(r'(`+)(.+?)\1')
# [text](target "title") and ![alt](target); the text may hold `code` and brackets of one level.
INLINE_LINK = re.compile(r'!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*(<[^>]*>|[^)\s]+)(?:\s+"[^"]*")?\s*\)')
REFERENCE = re.compile(r'^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)')
SCHEME = re.compile(r'^[A-Za-z][A-Za-z0-9+.-]*:')


def link_targets(text):
    """The link targets of a Markdown text, with their line numbers, outside code."""
    targets = []
    in_fence = None
    for number, line in enumerate(text.splitlines(), 1):
        fence = FENCE.match(line)
        if fence:
            if in_fence is None:
                in_fence = fence.group(1)
            elif fence.group(1) == in_fence:
                in_fence = None
            continue
        if in_fence is not None:
            continue
        line = CODE_SPAN.sub('', line)
        for pattern in (INLINE_LINK, REFERENCE):
            for match in pattern.finditer(line):
                targets.append((number, match.group(1).strip('<>')))
    return targets


def local_path(page, target, root):
    """The file a link target names, or None for a link that names no file in the tree."""
    if SCHEME.match(target) or target.startswith('#'):
        return None
    path = unquote(target.split('#', 1)[0].split('?', 1)[0])
    if not path:
        return None
    if path.startswith('/'):
        return os.path.normpath(os.path.join(root, path.lstrip('/')))
    return os.path.normpath(os.path.join(os.path.dirname(page), path))


def check_links(root, start='README.md'):
    """Follows the Markdown links from start; returns (pages read, problems), each problem
    "page:line: target" of a link to a missing file or to a place outside the tree."""
    root = os.path.realpath(root)
    first = os.path.join(root, start)
    if not os.path.isfile(first):
        return [], ['%s: missing' % start]
    pages, problems, queue = [], [], [first]
    seen = {first}
    while queue:
        page = queue.pop(0)
        pages.append(os.path.relpath(page, root))
        with open(page, encoding='utf-8') as f:
            text = f.read()
        for number, target in link_targets(text):
            path = local_path(page, target, root)
            if path is None:
                continue
            where = '%s:%d: %s' % (os.path.relpath(page, root), number, target)
            if os.path.commonpath([root, os.path.realpath(path)]) != root:
                problems.append(where + ' (outside the tree)')
            elif not os.path.exists(path):
                problems.append(where + ' (no such file)')
            elif path.endswith('.md') and os.path.isfile(path) and path not in seen:
                seen.add(path)
                queue.append(path)
    return pages, problems


class TheTree(unittest.TestCase):
    def test_readme_and_the_pages_it_leads_to_link_only_existing_files(self):
        pages, problems = check_links(SOURCE)
        self.assertEqual(problems, [], 'links to missing files:\n' + '\n'.join(problems))
        # The entry page leads to the pages beside the code; a reader that found no links would pass on
        # anything.
        for page in ('docs/architecture.md', 'docs/testing.md', 'bench/README.md', 'tests/fuzz/README.md',
                     'tools/README.md'):
            self.assertIn(page, pages)


class SmallTrees(unittest.TestCase):
    """Small trees with one planted fault (or none) each: what is found, and where."""

    def run_tree(self, files):
        with tempfile.TemporaryDirectory() as root:
            for name, text in files.items():
                path = os.path.join(root, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(text)
            return check_links(root)

    def test_cases(self):
        base = {'docs/a.md': '# A\n[back](../README.md)\n', 'src/x.cpp': '\n', 'src/sub/y.h': '\n'}
        cases = [
            # (README text, further files, expected problems)
            ('[a](docs/a.md) [x](src/x.cpp) [folder](src/sub/) [part](docs/a.md#part)\n', {}, []),
            ('[gone](docs/gone.md)\n', {}, ['README.md:1: docs/gone.md (no such file)']),
            ('text\n\n![picture](docs/shot.png "title")\n', {}, ['README.md:3: docs/shot.png (no such file)']),
            ('[ref][r]\n\n[r]: src/missing.h\n', {}, ['README.md:3: src/missing.h (no such file)']),
            ('[up](../outside.md)\n', {}, ['README.md:1: ../outside.md (outside the tree)']),
            ('[root](/src/x.cpp) [root gone](/src/z.cpp)\n', {}, ['README.md:1: /src/z.cpp (no such file)']),
            ('[`a` page](docs/a.md)\n', {'docs/a.md': '# A\n\n[b](b.md)\n'},
             ['docs/a.md:3: b.md (no such file)']),
            ('[a](docs/a.md)\n', {'docs/a.md': '[c](c.md)\n', 'docs/c.md': '[deep](../src/nothing.h)\n'},
             ['docs/c.md:1: ../src/nothing.h (no such file)']),
            ('[web](https://example.org/x.md) [mail](mailto:a@b) [here](#layout) [space](docs/a%20b.md)\n',
             {'docs/a b.md': '\n'}, []),
            ('`[code](no.md)`\n\n```\n[fenced](no.md)\n```\n\n    ~~~ is not a fence here\n', {}, []),
            ('```\n[fenced](no.md)\n```\n[after](after.md)\n', {}, ['README.md:4: after.md (no such file)']),
        ]
        for readme, extra, expected in cases:
            with self.subTest(readme=readme):
                files = dict(base, **{'README.md': readme})
                files.update(extra)
                _, problems = self.run_tree(files)
                self.assertEqual(problems, expected)

    def test_pages_not_reached_from_the_readme_are_not_read(self):
        _, problems = self.run_tree({'README.md': '# Title\n', 'docs/lone.md': '[gone](gone.md)\n'})
        self.assertEqual(problems, [])

    def test_a_page_linked_twice_is_read_once(self):
        pages, problems = self.run_tree({'README.md': '[a](docs/a.md) [again](./docs/a.md)\n',
                                         'docs/a.md': '[home](../README.md)\n'})
        self.assertEqual(problems, [])
        self.assertEqual(pages, ['README.md', 'docs/a.md'])


if __name__ == '__main__':
    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.join(HERE, '..', '..', 'support'))
    import unittest_skips
    unittest_skips.main(__file__, sys.argv[1:])
