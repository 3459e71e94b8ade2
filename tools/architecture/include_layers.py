#!/usr/bin/env python3
"""Print the folder-to-folder include matrix of a source tree and the
includes that run upward against written layers.

    include_layers.py [--tree DIR] [--layers FILE] [--matrix] [--files]
    include_layers.py ROOT [--layers FILE] [--matrix] [--files]

Without ROOT the whole tree is checked against the page (FILE, by default
docs/architecture.md of the tree; the tree is DIR, by default the source tree
that holds this tool): every ```layers NAME block of the page, the include
roots' block (NAME "roots") and the include roots' folder names. This is what
the test runs; exit status 0 says that every check passed.

ROOT is a folder whose sub-folders are the units (for example zoreduv/).
An include counts when it names a header that exists under ROOT: either
"folder/File.h" or a bare "File.h" beside the including file, or
<folder/File.h> (an include path reaches ROOT as well; the angle form is not
looked up beside the file). Other <...> includes (the system's and the
libraries') name no header under ROOT and are left out.

The layers are read from FILE (a Markdown file is fine): the lines of a
fenced block that starts with ```layers NAME, each "N folder folder ...",
lowest layer first, where NAME is the folder whose sub-folders the block
layers (```layers kernel). Lines of a block that starts with
```exceptions NAME name allowed upward includes in that folder, each
"FROM -> TO  reason", FROM an including file or folder and TO an included
file or folder ("scoreedit -> api/Zoreduv.h  why"), both relative to NAME.
A block without NAME serves any ROOT that has no block of its own.

The block ```layers roots layers the include roots themselves (the folders
of the tree that the build puts on the include path, such as kernel/ and
gui/): an include in a root's file is looked up beside the file, then under
its own root, then under the other roots, and the unit is the root it is
found in; its ```exceptions roots lines are relative to the tree
("platform/zirorevaz -> zoreduv/plugins  why"). The same roots are the ones
whose first-level folders must not share a name: "folder/File.h" has to
name one folder of one root. A first-level folder counts when it holds a
header at any depth (resource folders such as icons/ do not).

Exit status: 0 when no upward include is left beyond the exceptions and no
folder name is on two roots, 1 when there is one, 2 for bad input.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
HEADER_EXT = ('.h', '.hpp', '.hh', '.hxx', '.inl')
SOURCE_EXT = HEADER_EXT + ('.cpp', '.cc', '.cxx')
ROOTS = 'roots'
DEFAULT_TREE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
DEFAULT_PAGE = os.path.join('docs', 'architecture.md')


class BadInput(Exception):
    pass


def read_blocks(path):
    """The lines of the page's ```layers and ```exceptions blocks, keyed by
    (kind, name); name is '' for a block without one. Also the names of the
    ```layers blocks in the page's order."""
    blocks = defaultdict(list)
    order = []
    current = None
    with open(path, encoding='utf-8') as f:
        for line in f:
            stripped = line.strip()
            if stripped.startswith('```'):
                if current is None:
                    words = stripped[3:].split()
                    current = (words[0], words[1] if len(words) > 1 else '') if words else ('-', '')
                    if current[0] == 'layers' and current[1] not in order:
                        order.append(current[1])
                else:
                    current = None
                continue
            if current is not None and current[0] in ('layers', 'exceptions') and stripped:
                blocks[current].append(stripped)
    return blocks, order


def block_lines(blocks, kind, name):
    if (kind, name) in blocks or ('layers', name) in blocks:
        return blocks.get((kind, name), [])
    return blocks.get((kind, ''), [])


def parse_layers(lines):
    layer_of = {}
    for line in lines:
        parts = line.split()
        try:
            number = int(parts[0])
        except (ValueError, IndexError):
            raise BadInput('bad layer line: %r' % line)
        for folder in parts[1:]:
            if folder in layer_of:
                raise BadInput('folder %s is in two layers' % folder)
            layer_of[folder] = number
    return layer_of


def parse_exceptions(lines):
    allowed = {}
    for line in lines:
        m = re.match(r'(\S+)\s*->\s*(\S+)\s*(.*)$', line)
        if not m:
            raise BadInput('bad exception line: %r' % line)
        allowed[(m.group(1), m.group(2))] = m.group(3).strip()
    return allowed


def source_files(folder):
    for dirpath, dirnames, files in os.walk(folder):
        dirnames.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_EXT):
                yield os.path.join(dirpath, name)


def scan(base, include_dirs):
    """Yields (including file, included file), both relative to base, for the
    source files under the include_dirs (folders relative to base; '' is base
    itself). A quoted include is looked up beside the file, then under the
    file's own include folder, then under the others; an angle include only
    under the include folders."""
    for own in include_dirs:
        others = [own] + [d for d in include_dirs if d != own]
        for path in source_files(os.path.join(base, own)):
            rel = os.path.relpath(path, base)
            here = os.path.dirname(rel)
            with open(path, encoding='utf-8', errors='replace') as f:
                for line in f:
                    m = INCLUDE_RE.match(line)
                    if not m:
                        continue
                    if m.group(1) is not None:
                        target = m.group(1)
                        candidates = [os.path.join(here, target)]
                    else:
                        target = m.group(2)
                        candidates = []
                    candidates += [os.path.join(d, target) for d in others]
                    for candidate in candidates:
                        candidate = os.path.normpath(candidate)
                        if os.path.isfile(os.path.join(base, candidate)):
                            yield rel, candidate
                            break


def unit_of(rel):
    parts = rel.split(os.sep)
    return parts[0] if len(parts) > 1 else '.'


def covers(pattern, path):
    return path == pattern or path.startswith(pattern + '/')


def check_layers(base, include_dirs, layer_lines, exception_lines, show_matrix, show_files, out):
    """Counts the includes between the units (the first folders of the paths
    relative to base) and checks them against the layers. Returns the exit
    status; without layer lines only the matrix is printed."""
    counts = defaultdict(int)
    edges = defaultdict(list)
    units = set()
    for src, dst in scan(base, include_dirs):
        a, b = unit_of(src), unit_of(dst)
        units.update((a, b))
        if a != b:
            counts[(a, b)] += 1
            edges[(a, b)].append((src, dst))

    layer_of, allowed = {}, {}
    if layer_lines:
        layer_of = parse_layers(layer_lines)
        allowed = parse_exceptions(exception_lines)
        # Files directly under the root (the export macro header) are below every layer.
        layer_of.setdefault('.', 0)
        unknown = sorted(f for f in units if f not in layer_of)
        if unknown:
            print('folders without a layer: %s' % ' '.join(unknown), file=sys.stderr)
            return 2

    order = sorted(units, key=lambda f: (layer_of.get(f, 0), f))
    if show_matrix or not layer_lines:
        width = max(len(f) for f in order) if order else 4
        print('include lines from row folder into column folder', file=out)
        print(' ' * (width + 1) + ' '.join('%4d' % i for i in range(len(order))), file=out)
        for i, a in enumerate(order):
            cells = []
            for b in order:
                n = counts.get((a, b), 0)
                cells.append('%4s' % (n if n else '.'))
            print('%-*s %s  %d' % (width, a, ' '.join(cells), i), file=out)
        pairs = sum(1 for v in counts.values() if v)
        both = sum(1 for (a, b) in counts if a < b and (b, a) in counts)
        print('\n%d folders, %d folder pairs with includes, %d of them both ways' % (len(order), pairs, both),
              file=out)

    if not layer_lines:
        return 0

    upward = []
    used = set()
    for (a, b), lines in sorted(edges.items()):
        if layer_of.get(a, 0) >= layer_of.get(b, 0):
            continue
        for src, dst in lines:
            match = [key for key in allowed if covers(key[0], src) and covers(key[1], dst)]
            if match:
                used.update(match)
            else:
                upward.append((a, b, src, dst))

    print('\nlayers: ' + ', '.join('%d %s' % (n, ' '.join(sorted(f for f in layer_of if layer_of[f] == n)))
                                     for n in sorted(set(layer_of.values()))), file=out)
    print('listed exceptions: %d (%d in use)' % (len(allowed), len(used)), file=out)
    for key in sorted(allowed):
        mark = '' if key in used else '   [not in use]'
        print('  %s -> %s  %s%s' % (key[0], key[1], allowed[key], mark), file=out)
    by_pair = defaultdict(list)
    for a, b, src, dst in upward:
        by_pair[(a, b)].append((src, dst))
    print('upward includes: %d' % len(upward), file=out)
    for (a, b), lines in sorted(by_pair.items()):
        print('  %s (%d) -> %s (%d): %d' % (a, layer_of[a], b, layer_of[b], len(lines)), file=out)
        if show_files:
            for src, dst in lines:
                print('      %s -> %s' % (src, dst), file=out)
    return 1 if upward else 0


def header_folders(root):
    """The first-level folders of root that hold a header at any depth."""
    found = []
    for name in sorted(os.listdir(root)):
        folder = os.path.join(root, name)
        if not os.path.isdir(folder):
            continue
        if any(f.endswith(HEADER_EXT) for _, _, files in os.walk(folder) for f in files):
            found.append(name)
    return found


def check_folder_names(tree, roots, out):
    """Every first-level folder with headers has its name on one root only."""
    roots_of = defaultdict(list)
    for root in roots:
        for name in header_folders(os.path.join(tree, root)):
            roots_of[name].append(root)
    twice = sorted((name, where) for name, where in roots_of.items() if len(where) > 1)
    print('include roots: %s' % ' '.join(roots), file=out)
    print('folder names on two include roots: %d' % len(twice), file=out)
    for name, where in twice:
        print('  %s/ in %s' % (name, ', '.join(r + '/' for r in where)), file=out)
    return 1 if twice else 0


def check_tree(tree, page, show_matrix, show_files, out):
    blocks, names = read_blocks(page)
    if not names:
        raise BadInput('no ```layers block in %s' % page)
    status = 0
    for name in names:
        if name == ROOTS:
            roots = sorted(parse_layers(blocks[('layers', ROOTS)]))
            missing = [r for r in roots if not os.path.isdir(os.path.join(tree, r))]
            if missing:
                raise BadInput('include roots that are no folders: %s' % ' '.join(missing))
            print('== the include roots', file=out)
            result = check_layers(tree, roots, blocks[('layers', ROOTS)], blocks.get(('exceptions', ROOTS), []),
                                  show_matrix, show_files, out)
            status = max(status, result)
            print('', file=out)
            status = max(status, check_folder_names(tree, roots, out))
        else:
            if not name:
                raise BadInput('a ```layers block without a folder name in %s' % page)
            root = os.path.join(tree, name)
            if not os.path.isdir(root):
                raise BadInput('not a folder: %s' % root)
            print('== %s/' % name, file=out)
            result = check_layers(root, [''], blocks[('layers', name)], blocks.get(('exceptions', name), []),
                                  show_matrix, show_files, out)
            status = max(status, result)
        print('', file=out)
    print('checked: %s: %s' % (', '.join(n + '/' if n != ROOTS else 'the include roots' for n in names),
                               'passed' if status == 0 else 'FAILED'), file=out)
    return status


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('root', nargs='?', help='one folder to show or check; without it the whole tree is checked')
    ap.add_argument('--tree', default=DEFAULT_TREE, help='the source tree (without ROOT; default: this tool\'s)')
    ap.add_argument('--layers', help='file with the ```layers blocks (without ROOT: docs/architecture.md of the tree)')
    ap.add_argument('--matrix', action='store_true', help='print the matrix (default for ROOT without --layers)')
    ap.add_argument('--files', action='store_true', help='print every upward include line, not only the count per pair')
    args = ap.parse_args()
    try:
        if args.root is None:
            page = args.layers or os.path.join(args.tree, DEFAULT_PAGE)
            return check_tree(args.tree, page, args.matrix, args.files, sys.stdout)
        if not os.path.isdir(args.root):
            print('not a folder: %s' % args.root, file=sys.stderr)
            return 2
        layer_lines, exception_lines = [], []
        if args.layers:
            blocks, _ = read_blocks(args.layers)
            name = os.path.basename(os.path.normpath(os.path.abspath(args.root)))
            layer_lines = block_lines(blocks, 'layers', name)
            exception_lines = block_lines(blocks, 'exceptions', name)
            if not layer_lines:
                print('no ```layers %s block in %s' % (name, args.layers), file=sys.stderr)
                return 2
        return check_layers(args.root, [''], layer_lines, exception_lines, args.matrix, args.files, sys.stdout)
    except BadInput as e:
        print(e, file=sys.stderr)
        return 2
    except OSError as e:
        print(e, file=sys.stderr)
        return 2


if __name__ == '__main__':
    sys.exit(main())
