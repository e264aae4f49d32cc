#!/usr/bin/env python3
"""Lists the file-local names (anonymous namespace, static, namespace-scope const) that two
sources of one target define. A unity build compiles a target's sources in batches, so such a
pair fails to compile, or, for two overloads, one file may silently call the other's.

Usage: python3 tools/unity_names.py [build dir configured with -DCMAKE_UNITY_BUILD=ON]
(default build/test). Prints one block per repeated name; exit status 1 when any is found.
Identical aliases and using-declarations are harmless and not listed."""
import collections
import glob
import os
import re
import sys

GTEST_MACROS = re.compile(r'^(TEST\w*|INSTANTIATE\w*|MATCHER\w*|ACTION\w*)$')


def batches(build_dir):
    """target -> its sources, read from the unity batch files CMake wrote."""
    targets = collections.defaultdict(list)
    for batch in glob.glob(os.path.join(build_dir, '**/Unity/*.cxx'), recursive=True):
        target = batch.split('/CMakeFiles/')[1].split('.dir')[0]
        for line in open(batch):
            match = re.match(r'#include "(.*)"', line)
            if match:
                targets[target].append(match.group(1))
    return targets


def without_comments_and_literals(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith('//', i):
            end = text.find('\n', i)
            i = n if end < 0 else end
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            i = n if end < 0 else end + 2
            out.append(' ')
        elif text.startswith('R"', i):
            delimiter = re.match(r'R"([^(]*)\(', text[i:]).group(1)
            i = text.find(')' + delimiter + '"', i) + len(delimiter) + 2
            out.append('""')
        elif text[i] in '"\'' and not (text[i] == "'" and i > 0 and text[i - 1].isalnum()):
            quote, j = text[i], i + 1
            while j < n and text[j] != quote:
                j += 2 if text[j] == '\\' else 1
            out.append(quote * 2)
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return re.sub(r'^\s*#.*$', '', ''.join(out), flags=re.M)


def declared_name(statement):
    statement = re.sub(r'^template ?<.*?> ?', '', statement)
    match = re.match(r'(?:struct|class|enum(?: class)?|union) (\w+)', statement)
    if match:
        return match.group(1)
    match = re.match(r'(?:using|namespace) (\w+) ?=', statement)
    if match:
        return match.group(1)
    head = statement.split('=')[0]
    if '(' in head:
        head = head.split('(')[0] + '('
    match = re.search(r'(\w+) ?(?:\(|\[|=|\{|$)', head)
    return match.group(1) if match else None


def file_local_names(path):
    """(namespace, name) -> declaring statement, for the file-local names of one source."""
    names = {}
    scopes = []  # 'anon', a namespace's name, or None for any other brace
    statement = ''
    for token in re.finditer(r'[{};]|[^{};]+', without_comments_and_literals(open(path).read())):
        piece = token.group(0)
        if piece == '}':
            if scopes:
                scopes.pop()
            statement = ''
            continue
        if piece not in '{;':
            statement += piece
            continue
        text = re.sub(r'\s+', ' ', statement).strip()
        statement = ''
        at_namespace_scope = None not in scopes
        opened = re.fullmatch(r'(?:inline )?namespace ?([\w:]*)', text)
        if piece == '{' and at_namespace_scope and opened:
            scopes.append(opened.group(1) or 'anon')
            continue
        if piece == '{':
            scopes.append(None)
        if not at_namespace_scope or not text or text.startswith(('using namespace', 'extern "')):
            continue
        local = ('anon' in scopes[:-1 if piece == '{' else None] or text.startswith('static ') or
                 (re.match(r'(static )?(constexpr|const) ', text) and
                  '(' not in text.split('=')[0]))
        name = declared_name(text) if local else None
        if name and not GTEST_MACROS.match(name):
            namespace = '::'.join(s for s in scopes if s not in ('anon', None))
            names[(namespace, name)] = text
    return names


def is_alias(statement):
    return re.match(r'(using|namespace) \w+ ?=|using [\w:]+$', statement) is not None


def main():
    build_dir = sys.argv[1] if len(sys.argv) > 1 else 'build/test'
    targets = batches(build_dir)
    if not targets:
        sys.exit(f'no unity batch files under {build_dir}: configure it with '
                 '-DCMAKE_UNITY_BUILD=ON')
    found = 0
    for target, sources in sorted(targets.items()):
        seen = collections.defaultdict(dict)
        for source in sources:
            for key, statement in file_local_names(source).items():
                seen[key][source] = statement
        for (namespace, name), where in sorted(seen.items()):
            statements = set(where.values())
            if len(where) < 2 or (len(statements) == 1 and is_alias(next(iter(statements)))):
                continue
            found += 1
            print(f'{target}: {namespace}::{name}' if namespace else f'{target}: {name}')
            for source, statement in sorted(where.items()):
                print(f'    {os.path.relpath(source)}: {statement[:90]}')
    sys.exit(1 if found else 0)


if __name__ == '__main__':
    main()
