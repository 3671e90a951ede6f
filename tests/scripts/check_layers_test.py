#!/usr/bin/env python3
"""Tests of scripts/check-layers.py on small planted trees and on a copy of
the repository's own sources."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(REPO, 'scripts', 'check-layers.py')

LAYERS = """\
roots: lib app
lib/base
lib/mid lib/side
lib/mid/top
app
"""

# A tree that obeys LAYERS: every include points to its own area or below.
CLEAN = {
    'lib/base/Base.h': '#include <vector>\n#include "Other.h"\n',
    'lib/base/Other.h': '',
    'lib/base/linux/BaseLinux.cpp': '#include "base/Base.h"\n#include "../Other.h"\n',
    'lib/mid/Mid.h': '#include "base/Base.h"\n#include "mid/proto/Gen.pb.h"\n',
    'lib/mid/top/Top.cpp': '#include "mid/Mid.h"\n#include "side/Side.h"\n',
    'lib/side/Side.h': '#include "mid/Mid.h"\n',
    'app/Main.cpp': '#include "mid/top/Top.h"\n#include "base/Base.h"\n',
    'app/Top.h': '',
}


def run(root, layers=LAYERS, files=CLEAN, extra=()):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)
    with open(os.path.join(root, 'layers.txt'), 'w') as f:
        f.write(layers)
    return subprocess.run([sys.executable, SCRIPT, '--root', root, '--layers',
                           os.path.join(root, 'layers.txt'), *extra],
                          capture_output=True, text=True)


class PlantedTrees(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)

    def test_clean_tree_passes_and_shows_its_graph(self):
        r = run(self.root, extra=['--graph'])
        self.assertEqual(r.returncode, 0, r.stderr)
        graph = dict(line.split(': ', 1) for line in r.stdout.splitlines() if ': ' in line)
        self.assertEqual(graph['lib/mid/top'].split(), ['lib/mid', 'lib/side'])
        self.assertEqual(graph['app'].split(), ['lib/base', 'lib/mid/top'])
        self.assertNotIn('lib/base', graph, 'linux/ and relative includes stay inside the area')

    def test_faults_are_reported_with_their_place(self):
        cases = [
            ('upward include',
             {'lib/base/Other.h': '// note\n#include "mid/top/Top.h"\n'}, LAYERS,
             'lib/base/Other.h:2: lib/base includes "mid/top/Top.h" of lib/mid/top, a higher layer'),
            ('upward include from a platform folder into the game',
             {'lib/base/linux/BaseLinux.cpp': '#include "Main.cpp"\n'}, LAYERS,
             'lib/base/linux/BaseLinux.cpp:1: lib/base includes "Main.cpp" of app'),
            ('cycle between areas of one layer',
             {'lib/mid/Mid.h': '#include "side/Side.h"\n'}, LAYERS,
             'include cycle lib/mid -> lib/side -> lib/mid'),
            ('file outside every area',
             {'lib/stray/Stray.cpp': ''}, LAYERS,
             'lib/stray/Stray.cpp: lies in no area'),
            ('allowance that matches nothing',
             {}, LAYERS + 'allow: lib/base/Base.h -> mid/Mid.h\n',
             'allow: lib/base/Base.h -> mid/Mid.h matches no include'),
        ]
        for name, change, layers, message in cases:
            with self.subTest(name):
                root = tempfile.mkdtemp(dir=self.root)
                r = run(root, layers, {**CLEAN, **change})
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn(message, r.stderr)

    def test_listed_allowance_admits_exactly_its_include(self):
        upward = {'lib/base/Other.h': '#include "mid/Mid.h"\n#include "side/Side.h"\n'}
        allow = LAYERS + 'allow: lib/base/Other.h -> mid/Mid.h\n'
        r = run(self.root, allow, {**CLEAN, **upward})
        self.assertEqual(r.returncode, 1)
        self.assertNotIn('"mid/Mid.h"', r.stderr)
        self.assertIn('includes "side/Side.h" of lib/side', r.stderr)


# Top-level folders of lib/ read as floors: a (with its sub-area a/high) and b.
FLOORS = """\
roots: lib
floors: lib
lib/a
lib/a/high
lib/b
"""

FLOORED = {
    'lib/a/A.h': '',
    'lib/a/high/High.h': '#include "a/A.h"\n',
    'lib/b/B.cpp': '#include "a/high/High.h"\n#include "a/A.h"\n',
}


class Floors(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)

    def test_folders_in_bands_pass_and_print_their_graph(self):
        r = run(self.root, FLOORS, FLOORED)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn('folders of lib/, bottom first', r.stdout)
        self.assertIn('  a\n  b -> a\n', r.stdout)

    def test_folders_that_include_each_other_fail(self):
        # b sits between a and a's upper part, which includes b: no include
        # points upwards, yet the folders a and b are one knot.
        layers = 'roots: lib\nfloors: lib\nlib/a\nlib/b\nlib/a/high\n'
        knot = {'lib/a/A.h': '', 'lib/b/B.h': '#include "a/A.h"\n',
                'lib/a/high/High.cpp': '#include "b/B.h"\n'}
        r = run(self.root, layers, knot)
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertNotIn('a higher layer', r.stderr)
        self.assertIn('folders include each other: lib/a -> lib/b -> lib/a', r.stderr)
        self.assertIn('lib/a/high/High.cpp:1: #include "b/B.h"', r.stderr)
        self.assertIn('floor lib/a is split: its layers 0-2 hold lib/b', r.stderr)

    def test_a_split_band_fails_without_a_knot(self):
        layers = 'roots: lib\nfloors: lib\nlib/a\nlib/b\nlib/a/high\n'
        r = run(self.root, layers, {'lib/a/A.h': '', 'lib/b/B.h': '', 'lib/a/high/High.cpp': '#include "a/A.h"\n'})
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertIn('floor lib/a is split', r.stderr)
        self.assertNotIn('include each other', r.stderr)


class RepositoryTree(unittest.TestCase):
    def copy_sources(self):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        for top in ('lframework', 'common', 'tools'):
            if os.path.isdir(os.path.join(REPO, top)):
                shutil.copytree(os.path.join(REPO, top), os.path.join(root, top),
                                ignore=shutil.ignore_patterns('*.png', '*.ttf', '*.wav', '*.ogg'))
        os.makedirs(os.path.join(root, 'scripts'))
        shutil.copy(os.path.join(REPO, 'scripts', 'layers.txt'), os.path.join(root, 'scripts'))
        return root

    def check(self, root):
        return subprocess.run([sys.executable, SCRIPT, '--root', root],
                              capture_output=True, text=True)

    def test_repository_passes(self):
        r = self.check(REPO)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_planted_upward_include_in_the_object_model_fails(self):
        root = self.copy_sources()
        with open(os.path.join(root, 'lframework/ios/LObject.h'), 'a') as f:
            f.write('#include "core/Application.h"\n')
        r = self.check(root)
        self.assertEqual(r.returncode, 1)
        self.assertIn('lframework/ios/LObject.h', r.stderr)
        self.assertIn('of lframework/core, a higher layer', r.stderr)

    def test_repository_prints_its_folder_graphs(self):
        r = self.check(REPO)
        self.assertIn('folders of lframework/, bottom first', r.stdout)

    def test_planted_knot_between_framework_folders_fails(self):
        # The resource manager's folder on the line of the visual folder's
        # top area: no include points upwards, but widgets including the
        # resource manager tie the two folders into a knot.
        root = self.copy_sources()
        layers = os.path.join(root, 'scripts', 'layers.txt')
        with open(layers) as f:
            text = f.read()
        text = text.replace('\nlframework/resources\n', '\n')
        text = text.replace('\nlframework/visual/widgets\n', '\nlframework/visual/widgets lframework/resources\n')
        with open(layers, 'w') as f:
            f.write(text)
        self.assertEqual(self.check(root).returncode, 0)
        with open(os.path.join(root, 'lframework/visual/widgets/Popup.cpp'), 'a') as f:
            f.write('#include "resources/ResourceMgr.h"\n')
        r = self.check(root)
        self.assertEqual(r.returncode, 1)
        self.assertIn('folders include each other: lframework/resources -> lframework/visual -> '
                      'lframework/resources', r.stderr)

    def test_framework_including_the_game_fails(self):
        root = self.copy_sources()
        game = os.path.join(root, 'common/classes/base/LTPreferences.h')
        self.assertTrue(os.path.isfile(game))
        with open(os.path.join(root, 'lframework/visual/BaseElement.h'), 'a') as f:
            f.write('#include "classes/base/LTPreferences.h"\n')
        r = self.check(root)
        self.assertEqual(r.returncode, 1)
        self.assertIn('lframework/visual includes "classes/base/LTPreferences.h" of common', r.stderr)


if __name__ == '__main__':
    unittest.main()
