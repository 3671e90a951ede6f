#!/usr/bin/env python3
"""Tests of the shell scripts in scripts/: their --help, the job count they
hand to every build, and what they say about a missing build folder. The
scripts run against stand-ins for cmake and ctest first on PATH, which
record their arguments, so nothing is really built."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPTS = sorted(os.path.relpath(p, REPO) for p in
                 glob.glob(os.path.join(REPO, 'scripts', '*.sh')) +
                 glob.glob(os.path.join(REPO, 'scripts', 'promo', '*.sh')))

# cmake: records its arguments; configuring succeeds, and so does a build
# when BUILD_OK is set, else the build fails (the script ends there).
FAKE_CMAKE = """#!/bin/sh
printf 'cmake %s\\n' "$*" >> "$FAKE_LOG"
case " $* " in
  *" --build "*) [ -n "${BUILD_OK:-}" ] || exit 1 ;;
  *) for a in "$@"; do case $a in -B) next=1 ;; *) [ -n "${next:-}" ] && { mkdir -p "$a"; : > "$a/CMakeCache.txt"; next=; } ;; esac; done ;;
esac
exit 0
"""
FAKE_CTEST = """#!/bin/sh
printf 'ctest %s\\n' "$*" >> "$FAKE_LOG"
exit 0
"""


class ScriptCase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)
        self.bin = os.path.join(self.tmp, 'bin')
        os.makedirs(self.bin)
        for name, text in (('cmake', FAKE_CMAKE), ('ctest', FAKE_CTEST)):
            path = os.path.join(self.bin, name)
            with open(path, 'w') as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.log = os.path.join(self.tmp, 'calls.log')

    def run_script(self, script, *args, cwd=REPO, **env):
        full_env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ['PATH'], FAKE_LOG=self.log)
        full_env.pop('JOBS', None)
        full_env.update(env)
        return subprocess.run(['bash', script, *args], cwd=cwd, env=full_env,
                              capture_output=True, text=True, timeout=120)

    def calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().splitlines()

    def configured(self, name, cache=''):
        path = os.path.join(self.tmp, name)
        os.makedirs(path, exist_ok=True)
        with open(os.path.join(path, 'CMakeCache.txt'), 'w') as f:
            f.write(cache)
        return path


class Help(ScriptCase):
    def test_every_script_answers_help_with_its_usage_and_builds_nothing(self):
        self.assertGreater(len(SCRIPTS), 10)
        for script in SCRIPTS:
            for flag in ('-h', '--help'):
                with self.subTest(script=script, flag=flag):
                    r = self.run_script(script, flag)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    first = r.stdout.splitlines()[0]
                    self.assertTrue(first.startswith('Usage: bash ' + script), first)
                    self.assertGreater(len(r.stdout.splitlines()), 1, 'only a usage line')
                    self.assertEqual(self.calls(), [])

    def test_a_job_count_that_is_not_a_number_is_refused(self):
        for jobs in ('x', '0', '-2'):
            with self.subTest(jobs=jobs):
                r = self.run_script('scripts/play.sh', os.path.join(self.tmp, 'b'), JOBS=jobs)
                self.assertEqual(r.returncode, 2)
                self.assertIn('JOBS must be a whole number above 0', r.stderr)
                self.assertEqual(self.calls(), [])


class Jobs(ScriptCase):
    def build_calls(self):
        return [c for c in self.calls() if ' --build ' in c]

    def test_every_build_gets_the_job_count(self):
        tests = self.configured('with-tests')
        # script, arguments, extra environment
        cases = [
            ('scripts/play.sh', [os.path.join(self.tmp, 'release')], {}),
            ('scripts/test.sh', [os.path.join(self.tmp, 'all')], {}),
            ('scripts/tsan-check.sh', [os.path.join(self.tmp, 'tsan')], {}),
            ('scripts/tour.sh', [tests], {}),
            ('scripts/record-session.sh', [tests], {}),
            ('scripts/art-review.sh', [tests], {}),
            ('scripts/render-sounds.sh', [os.path.join(self.tmp, 'sounds')], {}),
            ('scripts/screenshots.sh', [tests], {}),
            ('scripts/promo-screenshots.sh', [tests], {}),
        ]
        if shutil.which('rsvg-convert') is None:
            cases.pop()
        for script, args, env in cases:
            with self.subTest(script=script):
                if os.path.exists(self.log):
                    os.remove(self.log)
                self.run_script(script, *args, JOBS='3', **env)
                builds = self.build_calls()
                self.assertTrue(builds, f'{script} built nothing: {self.calls()}')
                for call in builds:
                    self.assertIn(' -j 3', call)

    def test_test_sh_takes_its_older_second_argument_and_runs_ctest_with_the_count(self):
        r = self.run_script('scripts/test.sh', os.path.join(self.tmp, 'all'), '2', JOBS='5', BUILD_OK='1')
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(' -j 2', self.build_calls()[0])
        ctest = [c for c in self.calls() if c.startswith('ctest ')]
        self.assertEqual(len(ctest), 1)
        self.assertIn('-j 2', ctest[0])


class MissingBuild(ScriptCase):
    def test_a_missing_build_folder_is_named_with_how_to_make_it(self):
        missing = os.path.join(self.tmp, 'no-such-build')
        for script in ('scripts/screenshots.sh', 'scripts/promo-screenshots.sh', 'scripts/tour.sh',
                       'scripts/record-session.sh'):
            if script == 'scripts/promo-screenshots.sh' and shutil.which('rsvg-convert') is None:
                continue
            with self.subTest(script=script):
                r = self.run_script(script, missing)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(f'there is no build in {missing}/', r.stderr)
                self.assertIn(f'bash scripts/test.sh {missing}', r.stderr)
                self.assertEqual(self.calls(), [])

    def test_a_build_without_the_tests_is_refused_where_they_are_needed(self):
        release = self.configured('release', 'LF_BUILD_TESTS:BOOL=OFF\n')
        for script in ('scripts/tour.sh', 'scripts/record-session.sh', 'scripts/art-review.sh'):
            with self.subTest(script=script):
                r = self.run_script(script, release)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(f'the build in {release}/ has no tests', r.stderr)
                self.assertEqual(self.calls(), [])

    def test_the_fuzz_scripts_ask_for_a_fuzz_build(self):
        plain = self.configured('plain')
        for script in ('scripts/replay-fuzz.sh', 'scripts/fuzz-ci.sh'):
            with self.subTest(script=script):
                r = self.run_script(script, plain)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(f'there is no build of the fuzz targets in {plain}/', r.stderr)
                self.assertIn('-DLF_BUILD_FUZZERS=ON', r.stderr)

    def test_screenshots_fall_back_to_the_release_build_of_the_quick_start(self):
        # A copy of the scripts in a tree whose only build is build-release/.
        root = os.path.join(self.tmp, 'tree')
        shutil.copytree(os.path.join(REPO, 'scripts'), os.path.join(root, 'scripts'))
        r = self.run_script('scripts/screenshots.sh', cwd=root, JOBS='2')
        self.assertEqual(r.returncode, 2)
        self.assertIn('there is no build in build/', r.stderr)
        os.makedirs(os.path.join(root, 'build-release'))
        open(os.path.join(root, 'build-release', 'CMakeCache.txt'), 'w').close()
        r = self.run_script('scripts/screenshots.sh', cwd=root, JOBS='2')
        self.assertEqual(self.calls(), ['cmake --build build-release -j 2 --target nibblo'])


if __name__ == '__main__':
    unittest.main()
