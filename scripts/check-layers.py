#!/usr/bin/env python3
"""Checks that the code's area folders form layers without include cycles.

The layers are listed bottom first in scripts/layers.txt. Every source file
belongs to the area whose folder is the longest prefix of its path (a
platform folder such as linux/ belongs to the area around it). The script
reads the quoted #include lines of every source file, resolves them to
files of the repository and derives the folder-to-folder include graph.

Folders named on a "floors:" line are read as floors: each folder right
below one of them (with the files lying directly in it as one more) must be
one unbroken band of lines, and those folders must not include each other
in a circle. The script prints the graph of these folders.

It fails when
  - a file includes a header of an area on a higher line,
  - areas on one line include each other in a circle,
  - two top-level folders under a "floors:" folder include each other (or
    go round in a longer circle), or one's lines are split by another's,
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
        self.floors = []      # folders whose top-level folders are floors
        self.allowed = set()  # (source file, include text)
        with open(path, encoding='utf-8') as f:
            for number, raw in enumerate(f, 1):
                line = raw.split('#', 1)[0].strip()
                if not line:
                    continue
                words = line.split()
                if words[0] == 'roots:':
                    self.roots.extend(w.rstrip('/') for w in words[1:])
                elif words[0] == 'floors:':
                    self.floors.extend(w.rstrip('/') for w in words[1:])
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

    def floor_of(self, area):
        """The top-level folder under a floors folder that holds area (the
        floors folder itself for its own files), or None."""
        for base in self.floors:
            if area == base:
                return base
            if area.startswith(base + '/'):
                return base + '/' + area[len(base) + 1:].split('/', 1)[0]
        return None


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
    floor_edges = check_floors(layers, edges, witness, errors)
    return errors, edges, floor_edges


def check_floors(layers, edges, witness, errors):
    """Checks the top-level folders under each floors folder: one unbroken
    band of layers each, and no circle of includes between them. Returns
    the folder graph (folder -> folders it includes)."""
    floor_edges = {}
    floor_witness = {}
    for area, targets in edges.items():
        a = layers.floor_of(area)
        for target in targets:
            b = layers.floor_of(target)
            if a is None or b is None or a == b:
                continue
            floor_edges.setdefault(a, set()).add(b)
            floor_witness.setdefault((a, b), witness[(area, target)])
    for base in layers.floors:
        floors = {}
        for area, layer in layers.areas.items():
            f = layers.floor_of(area)
            if f == base or (f and f.startswith(base + '/')):
                floors.setdefault(f, set()).add(layer)
        for f, held in sorted(floors.items()):
            others = sorted(g for g, theirs in floors.items()
                            if g != f and any(min(held) < l < max(held) for l in theirs))
            if others:
                errors.append(f'floor {f} is split: its layers {min(held)}-{max(held)} hold '
                              + ', '.join(others))
        cycle = find_cycle(set(floors), floor_edges)
        if cycle:
            steps = [floor_witness[(a, b)] for a, b in zip(cycle, cycle[1:])]
            errors.append('folders include each other: ' + ' -> '.join(cycle) + '\n    '
                          + '\n    '.join(steps))
    return floor_edges


def floor_order(layers, floor):
    """Sort key of a floor: its lowest layer."""
    return min(l for a, l in layers.areas.items() if layers.floor_of(a) == floor)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', default=os.path.dirname(here))
    parser.add_argument('--layers', default=None)
    parser.add_argument('--graph', action='store_true', help='print the area graph')
    args = parser.parse_args()
    layers = LayerFile(args.layers or os.path.join(args.root, 'scripts', 'layers.txt'))
    errors, edges, floor_edges = check(args.root, layers)
    for base in layers.floors:
        floors = sorted({layers.floor_of(a) for a in layers.areas if layers.floor_of(a)
                         and (layers.floor_of(a) == base or layers.floor_of(a).startswith(base + '/'))},
                        key=lambda f: (floor_order(layers, f), f))
        def short(f):
            return '.' if f == base else f[len(base) + 1:]
        print(f'folders of {base}/, bottom first (folder -> the folders it includes):')
        for f in floors:
            below = sorted((g for g in floor_edges.get(f, ()) if g in floors),
                           key=lambda g: (floor_order(layers, g), g))
            print(f'  {short(f)} -> ' + ' '.join(short(g) for g in below) if below else f'  {short(f)}')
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
