#!/usr/bin/env python3
"""Tests of scripts/check-docs.py on a small planted repository and on the
repository itself."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(REPO, 'scripts', 'check-docs.py')

# A repository whose documents name only what is there.
CLEAN = {
    'lib/core/Engine.h': 'const char* a = std::getenv("LF_FRAMES");\n',
    'lib/core/Server.h': 'inline constexpr const char* kServerVariable = "LF_SERVER";\n',
    'lib/core/linux/Cache.cpp': 'for (const char* name : {"MESA_DIR", "XDG_CACHE_HOME"}) use(name);\n'
                                'setenv("LF_CHILD_ONLY", "1", 1);\n',
    'tools/gen.py': 'import os\nout = os.environ.get("GEN_OUT")\n',
    'scripts/run.sh': 'JOBS=${JOBS:-2}\necho "$LF_FRAMES"\n',
    'CMakeLists.txt': 'option(LF_WERROR "warnings are errors" OFF)\n',
    'assets/art/box.xml': '',
    'assets/art/ball.xml': '',
    'assets/README.md': 'Each picture is `art/<stem>.xml`, e.g. `art/box.xml`; see [the docs](../docs/environment.md#read-by-the-program).\n',
    'README.md': """# Demo

Build with `bash scripts/run.sh [build-dir]`, then look at `build/out.png`
(made by the build) and `lib/core/{Engine,Server}.h`. Set `LF_WERROR` to
stop on warnings. See [environment](docs/environment.md#read-by-the-program).

    LF_FRAMES=10 bash scripts/run.sh build
""",
    'docs/environment.md': """# Environment variables

## Read by the program

| variable | meaning |
|---|---|
| `LF_FRAMES` | frames |
| `LF_SERVER` | the server |
| `MESA_DIR`, `XDG_CACHE_HOME` | the driver's cache |
| `JOBS` | jobs of `scripts/run.sh` |
| `GEN_OUT` | where `tools/gen.py` writes |
""",
}


def plant(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)


def check(root):
    return subprocess.run([sys.executable, SCRIPT, '--root', root], capture_output=True, text=True)


class PlantedRepository(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        plant(self.root, CLEAN)

    def test_documents_that_name_what_exists_pass(self):
        r = check(self.root)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn('3 documents checked, 0 problems', r.stdout)

    def test_each_untruth_is_reported_at_its_line(self):
        # fault, file, text added, expected report
        cases = [
            ('a path that is not there', 'docs/extra.md', 'See `lib/core/Engine.cpp`.\n',
             'docs/extra.md:1: `lib/core/Engine.cpp` does not exist'),
            ('a path in a command of a code block', 'docs/extra.md', '    bash scripts/missing.sh\n',
             'docs/extra.md:1: `scripts/missing.sh` does not exist'),
            ('a placeholder that matches nothing', 'assets/README.md', 'Pictures: `art/<name>.png`.\n',
             'assets/README.md:2: `art/<name>.png` does not exist'),
            ('one choice of braces missing', 'docs/extra.md', 'Both `lib/core/{Engine,Gone}.h`.\n',
             'docs/extra.md:1: `lib/core/Gone.h` does not exist'),
            ('a link to no document', 'docs/extra.md', 'Read [it](missing.md).\n',
             'docs/extra.md:1: link to missing.md: docs/missing.md does not exist'),
            ('a link to no heading', 'docs/extra.md', 'Read [it](environment.md#read-by-the-tests).\n',
             'docs/extra.md:1: link to environment.md#read-by-the-tests: docs/environment.md has no heading'),
            ('a listed variable nothing reads', 'docs/environment.md', '| `LF_GONE` | gone |\n',
             'docs/environment.md:12: `LF_GONE` is read nowhere'),
            ('a program variable not listed', 'lib/core/New.cpp', 'auto v = std::getenv("LF_NEW");\n',
             'lib/core/New.cpp: reads `LF_NEW`, which docs/environment.md does not list'),
            ('a script variable not listed', 'scripts/new.sh', 'R=${ROUNDS:-3}\n',
             'scripts/new.sh: reads `ROUNDS`, which docs/environment.md does not list'),
            ('an LF_ name in prose that is nothing', 'docs/extra.md', 'Set `LF_NOTHING=1`.\n',
             'docs/extra.md:1: `LF_NOTHING` is neither read by the code nor a CMake setting'),
        ]
        for fault, path, text, expected in cases:
            with self.subTest(fault=fault):
                root = tempfile.mkdtemp()
                self.addCleanup(shutil.rmtree, root)
                plant(root, CLEAN)
                with open(os.path.join(root, path), 'a') as f:
                    f.write(text)
                r = check(root)
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn(expected, r.stderr)
                self.assertEqual(len(r.stderr.splitlines()), 1, r.stderr)


class WorkTree(unittest.TestCase):
    def test_only_files_git_tracks_are_judged(self):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        plant(root, CLEAN)
        git = ['git', '-C', root]
        subprocess.run(git + ['init', '-q'], check=True)
        subprocess.run(git + ['add', '-A'], check=True)
        # A contributor's scratch script, not added: none of the repository's.
        plant(root, {'scratch/try.sh': 'echo "$LF_SCRATCH" ${TRIES:-1}\n'})
        r = check(root)
        self.assertEqual(r.returncode, 0, r.stderr)
        # Once added it is the repository's, and its variables must be listed.
        subprocess.run(git + ['add', 'scratch/try.sh'], check=True)
        r = check(root)
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertIn('scratch/try.sh: reads `LF_SCRATCH`', r.stderr)
        self.assertIn('scratch/try.sh: reads `TRIES`', r.stderr)


class RepositoryDocuments(unittest.TestCase):
    def test_repository_documents_pass(self):
        r = check(REPO)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_a_renamed_source_file_is_caught_in_the_documents(self):
        # A copy of the documents and the files they name, with one source
        # file the architecture document names moved away.
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        for entry in os.listdir(REPO):
            src = os.path.join(REPO, entry)
            if entry.startswith('build') or entry == '.git':
                continue
            if os.path.isdir(src):
                shutil.copytree(src, os.path.join(root, entry), symlinks=True)
            else:
                shutil.copy(src, root)
        os.rename(os.path.join(root, 'lframework/gfx/ProgramCache.h'),
                  os.path.join(root, 'lframework/gfx/ShaderProgramCache.h'))
        r = check(root)
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertIn('docs/architecture.md', r.stderr)
        self.assertIn('`lframework/gfx/ProgramCache.h` does not exist', r.stderr)


if __name__ == '__main__':
    unittest.main()
