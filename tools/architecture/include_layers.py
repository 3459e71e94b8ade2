#!/usr/bin/env python3
"""Print the folder-to-folder include matrix of a source tree and the
includes that run upward against written layers.

    include_layers.py ROOT [--layers FILE] [--matrix] [--files]

ROOT is a folder whose sub-folders are the units (for example zoreduv/).
An include counts when it names a header that exists under ROOT: either
"folder/File.h" or a bare "File.h" beside the including file, or
<folder/File.h> (an include path reaches ROOT as well; the angle form is not
looked up beside the file). Other <...> includes (the system's and the
libraries') name no header under ROOT and are left out.

The layers are read from FILE (a Markdown file is fine): the lines of a
fenced block that starts with ```layers, each "N folder folder ...", lowest
layer first. Lines of a block that starts with ```exceptions name allowed
upward includes, each "FROM -> TO  reason", FROM an including file or folder
and TO an included file or folder ("edit -> api/Zoreduv.h  why").

Exit status: 0 when no upward include is left beyond the exceptions, 1 when
there is one, 2 for bad input.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
SOURCE_EXT = ('.h', '.hpp', '.hh', '.hxx', '.inl', '.cpp', '.cc', '.cxx')


def read_blocks(path):
    blocks = defaultdict(list)
    current = None
    with open(path, encoding='utf-8') as f:
        for line in f:
            stripped = line.strip()
            if stripped.startswith('```'):
                if current is None:
                    current = stripped[3:].strip() or '-'
                else:
                    current = None
                continue
            if current in ('layers', 'exceptions') and stripped:
                blocks[current].append(stripped)
    return blocks


def parse_layers(lines):
    layer_of = {}
    for line in lines:
        parts = line.split()
        try:
            number = int(parts[0])
        except (ValueError, IndexError):
            raise SystemExit('bad layer line: %r' % line)
        for folder in parts[1:]:
            if folder in layer_of:
                raise SystemExit('folder %s is in two layers' % folder)
            layer_of[folder] = number
    return layer_of


def parse_exceptions(lines):
    allowed = {}
    for line in lines:
        m = re.match(r'(\S+)\s*->\s*(\S+)\s*(.*)$', line)
        if not m:
            raise SystemExit('bad exception line: %r' % line)
        allowed[(m.group(1), m.group(2))] = m.group(3).strip()
    return allowed


def scan(root):
    """Yields (including file, included file), both relative to root."""
    for dirpath, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith(SOURCE_EXT):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root)
            here = os.path.dirname(rel)
            with open(path, encoding='utf-8', errors='replace') as f:
                for line in f:
                    m = INCLUDE_RE.match(line)
                    if not m:
                        continue
                    if m.group(1) is not None:
                        target = m.group(1)
                        candidates = (os.path.normpath(os.path.join(here, target)), os.path.normpath(target))
                    else:
                        target = m.group(2)
                        candidates = (os.path.normpath(target),)
                    for candidate in candidates:
                        if os.path.isfile(os.path.join(root, candidate)):
                            yield rel, candidate
                            break


def folder_of(rel):
    parts = rel.split(os.sep)
    return parts[0] if len(parts) > 1 else '.'


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('root')
    ap.add_argument('--layers', help='file with a ```layers block')
    ap.add_argument('--matrix', action='store_true', help='print the matrix (default without --layers)')
    ap.add_argument('--files', action='store_true', help='print every upward include line, not only the count per pair')
    args = ap.parse_args()
    if not os.path.isdir(args.root):
        print('not a folder: %s' % args.root, file=sys.stderr)
        return 2

    counts = defaultdict(int)
    edges = defaultdict(list)
    folders = set()
    for src, dst in scan(args.root):
        a, b = folder_of(src), folder_of(dst)
        folders.update((a, b))
        if a != b:
            counts[(a, b)] += 1
            edges[(a, b)].append((src, dst))

    layer_of, allowed = {}, {}
    if args.layers:
        blocks = read_blocks(args.layers)
        layer_of = parse_layers(blocks['layers'])
        allowed = parse_exceptions(blocks['exceptions'])
        # Files directly under ROOT (the export macro header) are below every layer.
        layer_of.setdefault('.', 0)
        unknown = sorted(f for f in folders if f not in layer_of)
        if unknown:
            print('folders without a layer: %s' % ' '.join(unknown), file=sys.stderr)
            return 2

    order = sorted(folders, key=lambda f: (layer_of.get(f, 0), f))
    if args.matrix or not args.layers:
        width = max(len(f) for f in order) if order else 4
        print('include lines from row folder into column folder')
        print(' ' * (width + 1) + ' '.join('%4d' % i for i in range(len(order))))
        for i, a in enumerate(order):
            cells = []
            for b in order:
                n = counts.get((a, b), 0)
                cells.append('%4s' % (n if n else '.'))
            print('%-*s %s  %d' % (width, a, ' '.join(cells), i))
        pairs = sum(1 for v in counts.values() if v)
        both = sum(1 for (a, b) in counts if a < b and (b, a) in counts)
        print('\n%d folders, %d folder pairs with includes, %d of them both ways' % (len(order), pairs, both))

    if not args.layers:
        return 0

    upward = []
    used = set()
    def covers(pattern, path):
        return path == pattern or path.startswith(pattern + '/')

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
                                     for n in sorted(set(layer_of.values()))))
    print('listed exceptions: %d (%d in use)' % (len(allowed), len(used)))
    for key in sorted(allowed):
        mark = '' if key in used else '   [not in use]'
        print('  %s -> %s  %s%s' % (key[0], key[1], allowed[key], mark))
    by_pair = defaultdict(list)
    for a, b, src, dst in upward:
        by_pair[(a, b)].append((src, dst))
    print('upward includes: %d' % len(upward))
    for (a, b), lines in sorted(by_pair.items()):
        print('  %s (%d) -> %s (%d): %d' % (a, layer_of[a], b, layer_of[b], len(lines)))
        if args.files:
            for src, dst in lines:
                print('      %s -> %s' % (src, dst))
    return 1 if upward else 0


if __name__ == '__main__':
    sys.exit(main())
