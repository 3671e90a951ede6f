#!/usr/bin/env python3
"""Checks that the code's area folders form layers without include cycles.

The layers are listed bottom first in scripts/layers.txt. Every source file
belongs to the area whose folder is the longest prefix of its path (a
platform folder such as linux/ belongs to the area around it). The script
reads the quoted #include lines of every source file, resolves them to
files of the repository and derives the folder-to-folder include graph.

It fails when
  - a file includes a header of an area on a higher line,
  - areas on one line include each other in a circle,
  - a source file lies in no listed area,
  - an "allow" line of the layers file no longer matches any include.

  scripts/check-layers.py [--root DIR] [--layers FILE] [--graph]
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.inl', '.c', '.cc', '.cpp')
INCLUDE_RE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


class LayerFile:
    """The parsed layers file: areas with their layer index, and the
    includes that are allowed to point upwards for now."""

    def __init__(self, path):
        self.areas = {}       # area folder -> layer index
        self.roots = []       # include roots, searched in order
        self.allowed = set()  # (source file, include text)
        with open(path, encoding='utf-8') as f:
            for number, raw in enumerate(f, 1):
                line = raw.split('#', 1)[0].strip()
                if not line:
                    continue
                words = line.split()
                if words[0] == 'roots:':
                    self.roots.extend(w.rstrip('/') for w in words[1:])
                elif words[0] == 'allow:':
                    if len(words) != 4 or words[2] != '->':
                        sys.exit(f'{path}:{number}: expected "allow: FILE -> INCLUDE"')
                    self.allowed.add((words[1], words[3]))
                else:
                    layer = len(set(self.areas.values()))
                    for area in words:
                        area = area.rstrip('/')
                        if area in self.areas:
                            sys.exit(f'{path}:{number}: area {area} listed twice')
                        self.areas[area] = layer

    def area_of(self, path):
        """The listed area holding path, or None."""
        best = None
        for area in self.areas:
            if path == area or path.startswith(area + '/'):
                if best is None or len(area) > len(best):
                    best = area
        return best


def source_files(root, tops):
    for top in tops:
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, roots, source, text):
    """The repository path an include names, or None for outside headers.

    The including file's own folder is searched first, then the include
    roots. Generated headers (not on disk) are placed by the root folder
    whose sub-folder matches the include's first component."""
    candidates = [os.path.normpath(os.path.join(os.path.dirname(source), text))]
    candidates += [os.path.normpath(os.path.join(r, text)) for r in roots]
    for c in candidates:
        if not c.startswith('..') and os.path.isfile(os.path.join(root, c)):
            return c
    first = text.split('/', 1)[0]
    if '/' in text:
        for r in roots:
            if os.path.isdir(os.path.join(root, r, first)):
                return os.path.normpath(os.path.join(r, text))
    return None


def find_cycle(nodes, edges):
    """One cycle among nodes as a list of areas, or None."""
    state = {}
    stack = []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(edges.get(n, ())):
            if m not in nodes:
                continue
            if state.get(m) == 1:
                return stack[stack.index(m):] + [m]
            if m not in state:
                found = visit(m)
                if found:
                    return found
        stack.pop()
        state[n] = 2
        return None

    for n in sorted(nodes):
        if n not in state:
            found = visit(n)
            if found:
                return found
    return None


def check(root, layers):
    errors = []
    edges = {}      # area -> set of areas it includes
    witness = {}    # (area, area) -> first include seen
    used_allowances = set()
    tops = sorted({a.split('/', 1)[0] for a in layers.areas})
    for source in source_files(root, tops):
        area = layers.area_of(source)
        if area is None:
            errors.append(f'{source}: lies in no area of the layers file')
            continue
        with open(os.path.join(root, source), encoding='utf-8', errors='replace') as f:
            text = f.read()
        for match in INCLUDE_RE.finditer(text):
            target = resolve(root, layers.roots, source, match.group(1))
            if target is None:
                continue
            target_area = layers.area_of(target)
            if target_area is None or target_area == area:
                continue
            key = (source, match.group(1))
            if key in layers.allowed:
                used_allowances.add(key)
                continue
            line = text.count('\n', 0, match.start()) + 1
            edges.setdefault(area, set()).add(target_area)
            witness.setdefault((area, target_area), f'{source}:{line}: #include "{match.group(1)}"')
            if layers.areas[target_area] > layers.areas[area]:
                errors.append(f'{source}:{line}: {area} includes "{match.group(1)}" '
                              f'of {target_area}, a higher layer')
    for layer in sorted(set(layers.areas.values())):
        peers = {a for a, l in layers.areas.items() if l == layer}
        cycle = find_cycle(peers, edges)
        if cycle:
            steps = [witness[(a, b)] for a, b in zip(cycle, cycle[1:])]
            errors.append('include cycle ' + ' -> '.join(cycle) + '\n    ' + '\n    '.join(steps))
    for source, include in sorted(layers.allowed - used_allowances):
        errors.append(f'allow: {source} -> {include} matches no include any more; remove the line')
    return errors, edges


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', default=os.path.dirname(here))
    parser.add_argument('--layers', default=None)
    parser.add_argument('--graph', action='store_true', help='print the area graph')
    args = parser.parse_args()
    layers = LayerFile(args.layers or os.path.join(args.root, 'scripts', 'layers.txt'))
    errors, edges = check(args.root, layers)
    if args.graph:
        for area in sorted(edges, key=lambda a: (layers.areas[a], a)):
            print(f'{area}: ' + ' '.join(sorted(edges[area], key=lambda a: (layers.areas[a], a))))
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f'layer check failed: {len(errors)} problem(s)', file=sys.stderr)
        return 1
    print(f'layer check passed: {len(layers.areas)} areas in {len(set(layers.areas.values()))} layers')
    return 0


if __name__ == '__main__':
    sys.exit(main())
