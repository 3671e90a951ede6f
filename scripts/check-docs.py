#!/usr/bin/env python3
"""Checks that the documents name only what exists.

Usage: scripts/check-docs.py [--root DIR]

Reads README.md, docs/*.md, bench/README.md and assets/README.md and fails
when
  - a path in backticks or in a code block names a file or folder of the
    repository that is not there. A word counts as such a path when its
    first part is a top-level entry of the repository, or, in a document
    below the top, an entry of the document's own folder; <placeholders>
    and * match any name, {a,b} either;
  - a link to another document, or to a heading of one, leads nowhere;
  - docs/environment.md lists a variable that no code, script or build
    file of the repository reads, or another document names an LF_
    variable that is neither read nor a CMake setting;
  - the code or a script reads an environment variable of its own (an
    LF_ name, or any name read with a default in a script) that
    docs/environment.md does not list.
Each problem is printed with its document and line. In a git work tree the
code, scripts and build files are the ones git tracks; elsewhere every file
below the root (build folders aside).
"""

import argparse
import glob
import os
import re
import subprocess
import sys

DOCS = ['README.md', 'docs/*.md', 'bench/README.md', 'assets/README.md']
ENV_DOC = 'docs/environment.md'
SKIP_DIRS = {'.git', '.cache', 'node_modules', '__pycache__'}
CODE_SUFFIXES = ('.cpp', '.h', '.hpp', '.c', '.cc', '.inl')

SPAN_RE = re.compile(r'`([^`\n]+)`')
LINK_RE = re.compile(r'\[[^\]]*\]\(([^)\s]+)\)')
LF_NAME_RE = re.compile(r'\bLF_[A-Z0-9_]*[A-Z0-9]\b')
VAR_NAME_RE = re.compile(r'^[A-Z][A-Z0-9_]*$')

# Environment reads in C and C++: getenv and the project's helpers that
# take a variable's name, a list of names looped over and read, and any
# "LF_..." string (the program's own variables, also when a constant holds
# the name) other than one a test only sets for a child it starts.
CPP_READ_RES = [
    re.compile(r'\b(?:getenv|secure_getenv|env|envNumber|setting|boolSetting)\(\s*"([A-Z][A-Z0-9_]*)"'),
    re.compile(r'(?<!setenv\()"(LF_[A-Z0-9_]+)"'),
]
CPP_NAME_LIST_RE = re.compile(r'for\s*\(\s*const\s+char\s*\*\s*\w+\s*:\s*\{([^}]*)\}\s*\)')
PY_READ_RE = re.compile(r'os\.(?:environ\.get|getenv)\(\s*[\'"]([A-Z][A-Z0-9_]*)[\'"]|os\.environ\[\s*[\'"]([A-Z][A-Z0-9_]*)[\'"]\s*\]')
# Shell: a variable read with a default (${NAME:-x}, ${NAME-x}, ${NAME:?},
# ${NAME:=x}) is taken from the environment; so is any LF_ variable the
# script uses.
SH_DEFAULT_RE = re.compile(r'\$\{([A-Z][A-Z0-9_]*):?[-?=]')
SH_LF_RE = re.compile(r'\$\{?(LF_[A-Z0-9_]+)')
CMAKE_SETTING_RES = [
    re.compile(r'\boption\(\s*(LF_[A-Z0-9_]+)'),
    re.compile(r'\bset\(\s*(LF_[A-Z0-9_]+)[^)]*\bCACHE\b'),
    re.compile(r'\bfind_(?:file|program|path|library)\(\s*(LF_[A-Z0-9_]+)'),
]


def git_files(root):
    """The files git tracks under root, or None when root is no work tree.

    A contributor's scratch files (untracked) are not the repository's:
    a test script of their own that reads a variable must not fail the
    check."""
    try:
        r = subprocess.run(['git', '-C', root, 'ls-files', '-z'], capture_output=True, check=False)
    except OSError:
        return None
    if r.returncode != 0:
        return None
    names = [n for n in r.stdout.decode('utf-8', 'replace').split('\0') if n]
    # A tracked file deleted in the work tree is gone for the documents too.
    return [n for n in names if os.path.isfile(os.path.join(root, n))]


def repo_files(root):
    tracked = git_files(root)
    if tracked is not None:
        yield from tracked
        return
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root)
        dirs[:] = [d for d in dirs
                   if d not in SKIP_DIRS and not (rel == '.' and d.startswith('build'))]
        for name in files:
            yield os.path.relpath(os.path.join(top, name), root)


def documents(root):
    found = []
    for pattern in DOCS:
        found += sorted(os.path.relpath(p, root) for p in glob.glob(os.path.join(root, pattern)))
    return found


def read(root, rel):
    with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
        return f.read()


# ---- the words of a document that name things

def code_texts(text):
    """(line number, text) of every backticked span and every line of a
    fenced or indented code block."""
    out = []
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith('```'):
            fenced = not fenced
            continue
        if fenced or (line.startswith('    ') and not line.lstrip().startswith(('-', '*', '|'))):
            out.append((number, line))
            continue
        for m in SPAN_RE.finditer(line):
            out.append((number, m.group(1)))
    return out


def words(span):
    for word in span.split():
        word = word.strip('\'"(),;:')
        word = word.rstrip('.')
        if '=' in word:
            word = word.split('=', 1)[1].strip('\'"')
        if word:
            yield word


def expand_braces(pattern):
    m = re.search(r'\{([^{}]*)\}', pattern)
    if not m:
        return [pattern]
    out = []
    for choice in m.group(1).split(','):
        out += expand_braces(pattern[:m.start()] + choice + pattern[m.end():])
    return out


def missing_paths(root, base, word):
    """The forms of word (one per choice of its braces) that name nothing
    under root/base; a form with wildcards must match something."""
    missing = []
    for candidate in expand_braces(word):
        pattern = re.sub(r'<[^<>]*>', '*', candidate)
        full = os.path.join(root, base, pattern)
        if not (glob.glob(full) if glob.has_magic(pattern) else os.path.exists(full)):
            missing.append(candidate)
    return missing


def check_paths(root, doc, text, tops):
    problems = []
    base = os.path.dirname(doc)
    local = set(os.listdir(os.path.join(root, base))) if base else set()
    for number, span in code_texts(text):
        for word in words(span):
            if '/' not in word or any(c in word for c in '$~?') or '://' in word or '...' in word:
                continue
            first = word.split('/', 1)[0]
            if first in tops:
                where = ''
            elif first in local:
                where = base
            else:
                continue
            for gone in missing_paths(root, where, word):
                problems.append(f'{doc}:{number}: `{gone}` does not exist')
    return problems


# ---- links

def slug(heading):
    """The anchor a Markdown renderer gives a heading."""
    s = heading.strip().lower()
    s = re.sub(r'[`*_]', '', s)
    s = re.sub(r'[^\w\- ]', '', s)
    return s.replace(' ', '-')


def anchors(text):
    found = set()
    fenced = False
    for line in text.splitlines():
        if line.lstrip().startswith('```'):
            fenced = not fenced
        elif not fenced and line.startswith('#'):
            found.add(slug(line.lstrip('#')))
    return found


def check_links(root, doc, text):
    problems = []
    for number, line in enumerate(text.splitlines(), 1):
        for m in LINK_RE.finditer(line):
            target = m.group(1)
            if re.match(r'^[a-z]+:', target):
                continue
            path, _, anchor = target.partition('#')
            rel = os.path.normpath(os.path.join(os.path.dirname(doc), path)) if path else doc
            full = os.path.join(root, rel)
            if not os.path.exists(full):
                problems.append(f'{doc}:{number}: link to {target}: {rel} does not exist')
            elif anchor and rel.endswith('.md') and anchor not in anchors(read(root, rel)):
                problems.append(f'{doc}:{number}: link to {target}: {rel} has no heading #{anchor}')
    return problems


# ---- variables

def variables_read(root):
    """{name: first file that reads it} over the code, scripts and build files."""
    found = {}

    def add(name, rel):
        found.setdefault(name, rel)

    for rel in repo_files(root):
        is_shell = rel.endswith('.sh') or rel.startswith('.ci/')
        if not (rel.endswith(CODE_SUFFIXES) or rel.endswith('.py') or is_shell):
            continue
        text = read(root, rel)
        if rel.endswith(CODE_SUFFIXES):
            for r in CPP_READ_RES:
                for m in r.finditer(text):
                    add(m.group(1), rel)
            for m in CPP_NAME_LIST_RE.finditer(text):
                for n in re.findall(r'"([A-Z][A-Z0-9_]*)"', m.group(1)):
                    add(n, rel)
        elif rel.endswith('.py'):
            for m in PY_READ_RE.finditer(text):
                add(m.group(1) or m.group(2), rel)
        if is_shell:
            for r in (SH_DEFAULT_RE, SH_LF_RE):
                for m in r.finditer(text):
                    add(m.group(1), rel)
    return found


def cmake_settings(root):
    found = set()
    for rel in repo_files(root):
        if os.path.basename(rel) == 'CMakeLists.txt' or rel.endswith('.cmake'):
            text = read(root, rel)
            for r in CMAKE_SETTING_RES:
                found.update(m.group(1) for m in r.finditer(text))
    return found


def listed_variables(text):
    """{name: line} of the variables in the first column of the tables."""
    listed = {}
    for number, line in enumerate(text.splitlines(), 1):
        if not line.startswith('|'):
            continue
        cells = line.split('|')
        if len(cells) < 3:
            continue
        for name in SPAN_RE.findall(cells[1]):
            if VAR_NAME_RE.match(name):
                listed.setdefault(name, number)
    return listed


def check_variables(root, docs):
    problems = []
    read_by = variables_read(root)
    settings = cmake_settings(root)
    env_text = read(root, ENV_DOC) if os.path.exists(os.path.join(root, ENV_DOC)) else ''
    listed = listed_variables(env_text)
    for name, number in sorted(listed.items()):
        if name not in read_by:
            problems.append(f'{ENV_DOC}:{number}: `{name}` is read nowhere in the code, scripts or build files')
    for name, rel in sorted(read_by.items()):
        if name not in listed and (name.startswith('LF_') or rel.endswith('.sh') or rel.startswith('.ci/')):
            if name in settings:
                continue  # a CMake setting handed to a script's cmake call
            problems.append(f'{rel}: reads `{name}`, which {ENV_DOC} does not list')
    for doc in docs:
        if doc == ENV_DOC:
            continue
        text = read(root, doc)
        for number, span in code_texts(text):
            for name in LF_NAME_RE.findall(span):
                if name not in read_by and name not in settings:
                    problems.append(f'{doc}:{number}: `{name}` is neither read by the code nor a CMake setting')
    return problems


def tops_of(root):
    return {name for name in os.listdir(root) if name not in SKIP_DIRS and not name.startswith('build')}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help='the repository (default: the one holding this script)')
    args = parser.parse_args(argv)
    root = args.root
    docs = documents(root)
    tops = tops_of(root)
    problems = []
    for doc in docs:
        text = read(root, doc)
        problems += check_paths(root, doc, text, tops)
        problems += check_links(root, doc, text)
    problems += check_variables(root, docs)
    for p in problems:
        print(p, file=sys.stderr)
    print(f'{len(docs)} documents checked, {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
