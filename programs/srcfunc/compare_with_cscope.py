#!/usr/bin/env python3
"""Measures how far srcfunc's calls agree with cscope's caller lists.

usage: compare_with_cscope.py SUITE_DIR TREE LISTFILE [EXAMPLES]

Runs srcfunc over the files of LISTFILE (names relative to TREE, one a
line) in a scratch database, builds a cscope database of the same files
(those srcfunc left out excluded), asks cscope for the callers (-L3) of
every name that is followed by '(' somewhere in them, and compares the two
sets of calls, each call being (file, calling function, called function,
line). Names longer than the 30 characters of the records are left out on
both sides. Prints the counts and EXAMPLES calls (default 8) of each kind.
"""
import os
import re
import subprocess
import sys
import tempfile

FIELD = re.compile(r'field_(\d+)=("[^"]*"|\S+)')
NAME_CALL = re.compile(rb'\b([A-Za-z_][A-Za-z0-9_]*)\s*\(')
LEFT_OUT = re.compile(r'^srcfunc: (.*?): .*the file is left out$')
NAME_MAX = 30


def run(cmd, env=None, cwd=None, stdin=None):
    return subprocess.run(cmd, env=env, cwd=cwd, input=stdin, capture_output=True, check=False)


def ours(suite, tree, listfile, data):
    env = dict(os.environ)
    env.update(ZAV_DATA=data, ZAV_DRIVES='C:/;K:' + tree, DBPATH='C:' + data.replace('/', '\\'))
    run([os.path.join(suite, 'zav'), 'init'], env=env)
    r = run([os.path.join(suite, 'srcfunc'), '@' + listfile], env=env, cwd=tree)
    sys.stderr.write(r.stdout.decode())
    left = set()
    for line in r.stderr.decode().splitlines():
        m = LEFT_OUT.match(line)
        if m:
            left.add(m.group(1).replace('\\', '/').upper())
    calls = set()
    out = run([os.path.join(suite, 'zav'), 'show', '5'], env=env, cwd=tree).stdout.decode()
    for line in out.splitlines():
        f = {int(k): v.strip('"') for k, v in FIELD.findall(line)}
        calls.add((f[1], f[3], f[4], int(f[5])))
    return calls, left


def theirs(tree, files, work):
    names = set()
    for path in files:
        with open(os.path.join(tree, path), 'rb') as fh:
            names.update(n.decode() for n in NAME_CALL.findall(fh.read()))
    names = sorted(n for n in names if len(n) <= NAME_MAX)
    namefile = os.path.join(work, 'cscope.files')
    with open(namefile, 'w') as fh:
        fh.write('\n'.join(files) + '\n')
    run(['cscope', '-b', '-k', '-i', namefile, '-f', os.path.join(work, 'cs.out')], cwd=tree)
    query = ''.join('3' + n + '\n' for n in names).encode()
    out = run(['cscope', '-d', '-l', '-f', os.path.join(work, 'cs.out')], cwd=tree, stdin=query)
    calls = set()
    called = iter(names)
    current = None
    for line in out.stdout.decode(errors='replace').splitlines():
        if line.startswith('>> '):
            line = line[3:]
        if line.startswith('cscope: ') or line.startswith('Unable to search'):
            # The answer to the next query: its count, or no such symbol.
            current = next(called, None)
            continue
        parts = line.split(' ', 3)
        if current is None or len(parts) < 3 or not parts[2].isdigit():
            continue
        module = os.path.basename(parts[0]).upper()
        if len(parts[1]) <= NAME_MAX:
            calls.add((module, parts[1], current, int(parts[2])))
    return calls


KEYWORD_LIKE = {'defined', '__alignof__', '__alignof', 'alignof', '_Alignof', 'typeof', '__typeof__',
                '__attribute__', 'asm', '__asm__', 'sizeof', 'return', 'if', 'while', 'for', 'switch'}


def macro_lines(tree, path):
    """The lines of a file that belong to a #define, continuations included."""
    lines, inside, number = set(), False, 0
    with open(os.path.join(tree, path), 'rb') as fh:
        for number, text in enumerate(fh, 1):
            stripped = text.strip()
            if not inside and stripped.startswith(b'#') and stripped[1:].lstrip().startswith(b'define'):
                inside = True
            if inside:
                lines.add(number)
                inside = stripped.endswith(b'\\')
    return lines


def classify(call, tree, paths, macros):
    module, caller, called, line = call
    path = paths.get(module)
    if path is not None and path not in macros:
        macros[path] = macro_lines(tree, path)
    if path is not None and line in macros[path]:
        return 'inside a #define'
    if called in KEYWORD_LIKE:
        return 'a keyword taken for a call'
    return 'other'


def report(title, group, tree, paths, examples):
    kinds = {}
    macros = {}
    for call in sorted(group):
        kinds.setdefault(classify(call, tree, paths, macros), []).append(call)
    print(f'-- {title}: {len(group)}')
    for kind, calls in sorted(kinds.items(), key=lambda kv: -len(kv[1])):
        print(f'   {kind}: {len(calls)}')
        for call in calls[:examples]:
            print('      %s %s -> %s line %d' % call)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    suite, tree, listfile = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    examples = int(sys.argv[4]) if len(sys.argv) > 4 else 8
    with tempfile.TemporaryDirectory() as work:
        mine, left = ours(suite, tree, listfile, os.path.join(work, 'data'))
        with open(os.path.join(tree, listfile)) as fh:
            files = [l.strip() for l in fh if l.strip() and not l.startswith(';')]
        files = [f for f in files if f.upper() not in left and f.upper().rsplit('/', 1)[-1] not in left]
        other = theirs(tree, files, work)
    paths = {os.path.basename(f).upper(): f for f in files}
    other = {c for c in other if c[0] in paths}
    both, only_mine, only_theirs = mine & other, mine - other, other - mine
    print(f'files compared: {len(files)} ({len(left)} left out by srcfunc)')
    print(f'calls found by both: {len(both)}')
    print(f'found only by srcfunc: {len(only_mine)}')
    print(f'found only by cscope: {len(only_theirs)}')
    if other:
        print(f'agreement: {100.0 * len(both) / len(mine | other):.2f}% of all calls found, '
              f'{100.0 * len(both) / len(other):.2f}% of cscope\'s')
    report('only srcfunc', only_mine, tree, paths, examples)
    report('only cscope', only_theirs, tree, paths, examples)


if __name__ == '__main__':
    main()
