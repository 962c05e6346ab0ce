#!/usr/bin/env python3
"""Measures srcfunc's analysis against cscope's callers and ctags' functions.

usage: compare_with_cscope.py SUITE_DIR TREE LISTFILE [EXAMPLES]

Copies the files of LISTFILE (a host path; the names in it are relative to
TREE, one a line) into a scratch directory under names of their own that
fit a module name (F0001.C, ...), so that every module srcfunc records
names its file plainly (a long host name would be recorded under its 8.3
short name or a numbered spelling). srcfunc, cscope and ctags all read the
copies; examples name the original files. srcfunc runs in a scratch
database, then:

- calls: builds a cscope database of the same files (those srcfunc left
  out excluded), asks cscope for the callers (-L3) of every name that is
  followed by '(' somewhere in them, and compares the two sets of calls,
  each call being (file, calling function, called function, line);
- definitions: lists the functions ctags finds in the same files and
  looks for each definition of srcfunc among them (same file and name,
  ctags' line of the name at most a few lines below srcfunc's line, which
  is where the declaration begins).

Left out on both sides, as the records cannot hold them or the analysis
reads no macro as a function: names longer than 30 characters, and calls
on the lines of a #define (its continuation lines included); when srcfunc
says it kept the calls of the run's own functions alone (a run of very
many calls), the calls of functions that no compared file defines; and
the files whose module
name is not their own name in capitals (over 12 characters, or a name
that a file before them in the list has: srcfunc names them by an alias,
which this script does not follow back). The share of cscope's calls
found by srcfunc is taken over the calls that remain.

Every difference is put in a class by a rule on the source text where
one tells it; EXAMPLES (default 8) of each class are printed with their
source line, so that the class "other" can be read and named.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FIELD = re.compile(r'(\w+)=("[^"]*"|\S+)')
NAME_CALL = re.compile(rb'\b([A-Za-z_][A-Za-z0-9_]*)\s*\(')
LEFT_OUT = re.compile(r'^srcfunc: (.*?): .*the file is left out$')
NAME_MAX = 30
# The name under which an example names its file (the original of a copy).
SHOW_NAME = str
# How far below srcfunc's line (the declaration's first) ctags' line (the
# name's) may lie.
DEFINITION_SPAN = 12

KEYWORD_LIKE = {'defined', '__alignof__', '__alignof', 'alignof', '_Alignof', 'typeof', '__typeof__',
                '__typeof', 'typeof_unqual', '__attribute__', '__attribute', 'asm', '__asm__', '__asm',
                'sizeof', 'return', 'if', 'while', 'for', 'switch', '_Static_assert', 'static_assert',
                '_Generic', '__builtin_offsetof'}


def run(cmd, env=None, cwd=None, stdin=None):
    return subprocess.run(cmd, env=env, cwd=cwd, input=stdin, capture_output=True, check=False)


def dos_path(host):
    return 'C:' + host.replace('/', '\\')


def records(suite, env, tree, set_number):
    out = run([os.path.join(suite, 'zav'), 'show', str(set_number)], env=env, cwd=tree).stdout.decode()
    for line in out.splitlines():
        yield {k: v.strip('"') for k, v in FIELD.findall(line)}


def ours(suite, tree, listfile, work):
    """srcfunc's calls and definitions, and the files it left out."""
    data = os.path.join(work, 'data')
    os.makedirs(data)
    shutil.copy(listfile, os.path.join(work, 'FILES.LST'))
    env = dict(os.environ)
    env.update(ZAV_DATA=data, ZAV_DRIVES='C:/;K:' + tree, DBPATH=dos_path(data))
    run([os.path.join(suite, 'zav'), 'init'], env=env)
    r = run([os.path.join(suite, 'srcfunc'), '@' + dos_path(os.path.join(work, 'FILES.LST'))], env=env, cwd=tree)
    sys.stderr.write(r.stdout.decode())
    if r.returncode != 0:
        sys.exit('srcfunc failed:\n' + r.stderr.decode())
    left = set()
    for line in r.stderr.decode().splitlines():
        m = LEFT_OUT.match(line)
        if m:
            left.add(m.group(1).replace('\\', '/').upper())
    calls = set()
    for f in records(suite, env, tree, 5):
        path = (f['directory'] + f['module']).replace('\\', '/')
        calls.add((path, f['caller'], f['called'], int(f['line'])))
    definitions = []
    for f in records(suite, env, tree, 7):
        path = (f['directory'] + f['module']).replace('\\', '/')
        definitions.append((path, f['function'], int(f['line'])))
    return calls, definitions, left, 'counted, not kept' in r.stdout.decode()


def aliased_files(files):
    """The files (upper case) that srcfunc names by an alias: a name over
    12 characters, or one that an earlier file of the list has already."""
    taken, aliased = set(), set()
    for f in files:
        name = os.path.basename(f).upper()
        if len(name) > 12 or name in taken:
            aliased.add(f.upper())
        else:
            taken.add(name)
    return aliased


def cscope_query(tree, files, names, work, tag, kind='3'):
    """What cscope lists for `names` over a database of `files`: with kind
    3 the calls of each name (file, caller, name, line), with kind 0 every
    place of the name (file, function, name, line)."""
    namefile = os.path.join(work, tag + '.files')
    database = os.path.join(work, tag + '.out')
    with open(namefile, 'w') as fh:
        fh.write('\n'.join(files) + '\n')
    if os.path.exists(database):
        os.remove(database)
    run(['cscope', '-b', '-k', '-i', namefile, '-f', database], cwd=tree)
    query = ''.join(kind + n + '\n' for n in names).encode()
    out = run(['cscope', '-d', '-l', '-f', database], cwd=tree, stdin=query)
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
        if len(parts[1]) <= NAME_MAX:
            calls.add((parts[0].upper(), parts[1], current, int(parts[2])))
    return calls


def cscope_calls(tree, files, work):
    names = set()
    for path in files:
        with open(os.path.join(tree, path), 'rb') as fh:
            names.update(n.decode() for n in NAME_CALL.findall(fh.read()))
    return cscope_query(tree, files, sorted(n for n in names if len(n) <= NAME_MAX), work, 'all')


def cscope_alone(tree, src, calls, work):
    """Of `calls`, those that cscope lists when their file is its only file,
    and the places (file, called, line) of the others where it sees the
    called name at all."""
    by_file = {}
    for call in calls:
        by_file.setdefault(call[0], set()).add(call[2])
    listed, seen = set(), set()
    for path, names in by_file.items():
        listed |= cscope_query(tree, [src.paths[path]], sorted(names), work, 'one')
        seen |= {(p, n, l) for p, f, n, l in cscope_query(tree, [src.paths[path]], sorted(names), work, 'one', '0')}
    return calls & listed, seen


def ctags_functions(tree, files, work):
    """ctags' functions: (file, name, line of the name, last line)."""
    namefile = os.path.join(work, 'ctags.files')
    with open(namefile, 'w') as fh:
        fh.write('\n'.join(files) + '\n')
    out = run(['ctags', '--languages=C', '--language-force=C', '--kinds-C=f', '-x', '--_xformat=%F|%n|%e|%N',
               '-L', namefile], cwd=tree).stdout.decode(errors='replace')
    found = []
    for line in out.splitlines():
        path, number, last, name = line.split('|', 3)
        found.append((path.upper(), name, int(number), int(last) if last.isdigit() else int(number)))
    return found


class Sources:
    """The lines of the compared files, read once, with the lines that
    belong to a #define, and the function around a line as ctags sees it."""

    def __init__(self, tree, files, functions):
        self.tree = tree
        self.paths = {f.upper(): f for f in files}
        self.cache = {}
        self.functions = {}
        for path, name, first, last in functions:
            self.functions.setdefault(path, []).append((first, last, name))

    def lines(self, path):
        if path not in self.cache:
            with open(os.path.join(self.tree, self.paths[path]), 'rb') as fh:
                text = fh.read().decode('latin-1').replace('\r\n', '\n').split('\n')
            self.cache[path] = (text, macro_lines(text), else_lines(text))
        return self.cache[path]

    def line(self, path, number):
        text = self.lines(path)[0]
        return text[number - 1].strip() if 0 < number <= len(text) else ''

    def in_define(self, path, number):
        return number in self.lines(path)[1]

    def in_else(self, path, number):
        return number in self.lines(path)[2]

    def long_definition(self, path, first, last):
        """True when a line from `first` to `last` begins a declaration whose
        name is over 30 characters: `name(` at the start of a line, or
        after the words of a type on it."""
        pattern = re.compile(r'^(?:[A-Za-z_][\w\s\*]*?[\s\*])?(\w{%d,})\s*\(' % (NAME_MAX + 1))
        text = self.lines(path)[0]
        return any(pattern.match(text[n - 1]) for n in range(max(1, first), min(last, len(text)) + 1))

    def function_start(self, path, number):
        """The line after the last '}' in column 1 above `number`."""
        text = self.lines(path)[0]
        n = min(number, len(text) + 1) - 1
        while n > 0 and not text[n - 1].startswith('}'):
            n -= 1
        return n + 1

    def code_from(self, path, number, lines=60):
        """The text from line `number` on, with comments, literals and the
        lines of a #define blanked."""
        defines = self.lines(path)[1]
        text = '\n'.join('' if n in defines else line for n, line in
                         enumerate(self.lines(path)[0][number - 1:number - 1 + lines], number))
        return re.sub(r'/\*.*?\*/|//[^\n]*|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                      lambda m: re.sub(r'[^\n]', ' ', m.group(0)), text, flags=re.S)

    def called_at(self, path, number, name):
        """True when `name` on line `number` is followed by '(' (blanks,
        comments and line ends between allowed)."""
        code = self.code_from(path, number, 8)
        first = code.split('\n', 1)[0]
        return any(re.match(r'\s*\(', code[m.end():]) for m in re.finditer(r'\b%s\b' % re.escape(name), first))

    def defined_at(self, path, number, name):
        """True when `name`, from line `number` on, is followed by a
        parameter list and then a body: '{' after the list, after words and
        parenthesised annotations, or after old-style declarations, each
        ended by ';'."""
        code = self.code_from(path, number)
        for m in re.finditer(r'\b%s\s*\(' % re.escape(name), code):
            before = code[:m.start()]
            if before.count('(') != before.count(')') and not re.search(r'\(\s*\*\s*$', before):
                continue  # inside parentheses: an attribute's argument, not the declarator
            depth, at = 1, m.end()
            while at < len(code) and depth:
                depth += {'(': 1, ')': -1}.get(code[at], 0)
                at += 1
            rest = code[at:]
            brace = rest.find('{')
            if brace < 0:
                continue
            # Another branch of an #if before the body declares the same
            # body under another name: only this branch counts.
            between = re.sub(r'^[ \t]*#[ \t]*(else|elif).*?^[ \t]*#[ \t]*endif[^\n]*', ' ', rest[:brace],
                             flags=re.M | re.S)
            between = re.sub(r'^[ \t]*#[^\n]*', ' ', between, flags=re.M)
            if '=' in between or re.search(r'\b(struct|union|enum)\b\s*\w*\s*$', between):
                continue
            # A second list of several entries is the parameter list, and
            # `name(...)` was an annotation before it: `__printf(3, 4) f(...)`.
            plain = re.sub(r'__attribute__\s*\(\(.*?\)\)', ' ', between, flags=re.S)
            if re.search(r'\b\w+\s*\([^()]*,', plain):
                continue
            if ';' not in between or between.rstrip().endswith(';'):
                return True
        return False

    def enclosing(self, path, number):
        """The innermost function of ctags whose lines hold `number`."""
        around = [(last - first, name) for first, last, name in self.functions.get(path, []) if first <= number <= last]
        return min(around)[1] if around else None


def macro_lines(text):
    """The numbers of the lines that belong to a #define, continuations included."""
    lines, inside = set(), False
    for number, line in enumerate(text, 1):
        stripped = line.strip()
        if not inside and stripped.startswith('#') and stripped[1:].lstrip().startswith('define'):
            inside = True
        if inside:
            lines.add(number)
            inside = stripped.endswith('\\')
    return lines


def else_lines(text):
    """The numbers of the lines in an #else or #elif branch."""
    lines, stack = set(), []
    for number, line in enumerate(text, 1):
        word = re.match(r'\s*#\s*(\w+)', line)
        word = word.group(1) if word else ''
        if word in ('if', 'ifdef', 'ifndef'):
            stack.append(False)
        elif word in ('else', 'elif', 'elifdef', 'elifndef') and stack:
            stack[-1] = True
        elif word == 'endif' and stack:
            stack.pop()
        elif any(stack):
            lines.add(number)
    return lines


def sites(calls):
    """Calls by their place (file, called, line), with their callers."""
    out = {}
    for path, caller, called, line in calls:
        out.setdefault((path, called, line), set()).add(caller)
    return out


# The classes of calls only cscope finds that are misreadings of cscope's,
# and those that lie in the limits of the records.
CSCOPE_MISREADS = {
    'a keyword or operator taken for a call',
    'on a preprocessor line (#if IS_ENABLED(...)): no call at run time',
    'a second caller for a call both find: cscope takes an annotation or a macro line for a function',
    'cscope puts the call in another file, where srcfunc has it',
    'srcfunc names another caller, the one whose lines ctags gives',
    'in the declaration, between the parameter list and the body: an annotation such as __releases(x)',
    'at file scope (an initializer, a macro line): cscope counts it in a macro taken for a function',
    'the called name is not on the line cscope gives',
}
IN_LIMITS = 'in a function whose name is longer than 30 characters (cscope names an annotation as its caller)'


class Judge:
    """Puts each call found by one side only in a class."""

    def __init__(self, src, both, only_mine, only_theirs, alone, seen, definitions):
        self.src = src
        self.definitions = {}
        for path, name, line in definitions:
            self.definitions.setdefault((path, name), []).append(line)
        self.true_callers = {}
        self.both = sites(both)
        self.mine = sites(only_mine)
        self.theirs = sites(only_theirs)
        self.mine_moved = {(c, d, l) for p, c, d, l in only_mine}
        self.theirs_moved = {(c, d, l) for p, c, d, l in only_theirs}
        self.alone = alone
        self.seen = seen

    def body_start(self, path, line):
        """The first line with a '{' of the ctags function around `line`."""
        for first, last, name in self.src.functions.get(path, []):
            if first <= line <= last:
                for n in range(first, last + 1):
                    if '{' in self.src.line(path, n):
                        return n
        return None

    def theirs_only(self, call, src=None):
        path, caller, called, line = call
        place = (path, called, line)
        text = self.src.line(path, line)
        around = self.src.enclosing(path, line)
        if called in KEYWORD_LIKE:
            return 'a keyword or operator taken for a call'
        if text.startswith('#'):
            return 'on a preprocessor line (#if IS_ENABLED(...)): no call at run time'
        if place in self.both:
            return 'a second caller for a call both find: cscope takes an annotation or a macro line for a function'
        if (caller, called, line) in self.mine_moved and place not in self.mine:
            return 'cscope puts the call in another file, where srcfunc has it'
        if (around is not None and len(around) > NAME_MAX) or \
                self.src.long_definition(path, self.src.function_start(path, line), line):
            return IN_LIMITS
        if place in self.mine:
            if around in self.mine[place]:
                return 'srcfunc names another caller, the one whose lines ctags gives'
            if around == caller:
                return 'srcfunc names another caller; ctags agrees with cscope'
            return 'srcfunc names another caller; ctags agrees with neither'
        if not re.search(r'\b' + re.escape(called) + r'\b', text):
            return 'the called name is not on the line cscope gives'
        start = self.body_start(path, line)
        if start is not None and line < start:
            return 'in the declaration, between the parameter list and the body: an annotation such as __releases(x)'
        if around is None:
            return 'at file scope (an initializer, a macro line): cscope counts it in a macro taken for a function'
        return 'other'

    def true_caller(self, path, caller):
        """True when a definition of `caller` in the file is followed by a
        parameter list and a body."""
        key = (path, caller)
        if key not in self.true_callers:
            self.true_callers[key] = any(self.src.defined_at(path, line, caller)
                                         for line in self.definitions.get(key, []))
        return self.true_callers[key]

    def mine_only(self, call, src=None):
        path, caller, called, line = call
        place = (path, called, line)
        if not self.src.called_at(path, line, called):
            return 'no "(" follows the name: no call'
        if not self.true_caller(path, caller):
            return 'the caller is no function (a false definition of srcfunc\'s)'
        if self.src.enclosing(path, line) not in (caller, None) and place not in self.theirs:
            return 'ctags places the line in another function'
        if place in self.theirs:
            around = self.src.enclosing(path, line)
            if around == caller:
                return 'cscope names another caller; ctags gives the lines of srcfunc\'s'
            if around in self.theirs[place]:
                return 'cscope names another caller, the one whose lines ctags gives'
            return 'cscope names another caller; ctags agrees with neither'
        if (caller, called, line) in self.theirs_moved:
            return 'cscope puts the call in another file'
        if call in self.alone:
            return 'cscope lists it when the file is indexed alone (its database of all files loses it)'
        if place in self.seen:
            return 'cscope sees the name on the line (-L0) but lists no call of it (-L3)'
        return 'other'


def report(title, group, classify, src, examples, at=-1):
    """Prints the classes of `group` with their counts and EXAMPLES items of
    each, with the source line that item[at] numbers."""
    kinds = {}
    for item in sorted(group):
        kinds.setdefault(classify(item, src), []).append(item)
    print(f'-- {title}: {len(group)}')
    for kind, items in sorted(kinds.items(), key=lambda kv: (-len(kv[1]), kv[0])):
        print(f'   {len(items):6}  {kind}')
        for item in items[:examples]:
            path, line = item[0], item[at]
            shown = (SHOW_NAME(path),) + tuple(item[1:])
            print('           %s  | %s' % (' '.join(str(x) for x in shown), src.line(path, line)[:90]))


def match_definitions(definitions, functions):
    """srcfunc's definitions that ctags does not list (file, name, line), and
    ctags' functions that srcfunc does not define (file, name, line, last
    line); names over 30 characters left out."""
    free = {}
    for path, name, first, last in functions:
        if len(name) <= NAME_MAX:
            free.setdefault((path, name), []).append((first, last))
    unmatched = []
    for path, name, line in sorted(definitions):
        lines = sorted(free.get((path, name), []))
        hit = next((n for n in lines if line <= n[0] <= line + DEFINITION_SPAN), None)
        if hit is None:
            unmatched.append((path, name, line))
        else:
            free[(path, name)].remove(hit)
    missed = sorted((path, name, first, last) for (path, name), lines in free.items() for first, last in lines)
    return unmatched, missed


def definition_judge(unmatched, missed):
    """A definition of srcfunc's that lies in the lines of a function that
    ctags names otherwise, and the other way round; read the examples to
    tell which name is right."""
    def ours(item, src):
        path, name, line = item
        if not src.defined_at(path, line, name):
            return 'the name is not followed by a parameter list and a body: no definition'
        other = {n for p, n, first, last in missed if p == path and first - DEFINITION_SPAN <= line <= last}
        if other:
            return 'ctags has a function of another name over these lines'
        if src.in_else(path, line):
            return 'in an #else or #elif branch, which ctags does not read'
        return 'other'

    def theirs(item, src):
        path, name, first, last = item
        if any(p == path and first - DEFINITION_SPAN <= line <= last for p, n, line in unmatched):
            return 'srcfunc has a definition of another name in these lines'
        if src.long_definition(path, first, last):
            return 'the function in these lines has a name over 30 characters (a limit of the records)'
        if re.match(r'^\w+\s*\(.*\)\s*:', src.line(path, first)):
            return 'a label "NAME (x):" in a piece of a function body, taken for a function'
        return 'other'
    return ours, theirs


def short_names(tree, listed, work):
    """Copies the files of `listed` into WORK/tree under short names of
    their own; returns that tree, the list file of the copies, and the
    original name of each copy (upper case, as the calls name files)."""
    copies = os.path.join(work, 'tree')
    os.makedirs(copies)
    names, original = [], {}
    for number, path in enumerate(listed, 1):
        name = 'F%04d.C' % number
        shutil.copyfile(os.path.join(tree, path), os.path.join(copies, name))
        names.append(name)
        original[name] = path.upper()
    listfile = os.path.join(work, 'COPIES.LST')
    with open(listfile, 'w') as fh:
        fh.write('\n'.join(names) + '\n')
    return copies, listfile, original


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        sys.exit(__doc__)
    suite, tree, listfile = os.path.abspath(args[0]), os.path.abspath(args[1]), os.path.abspath(args[2])
    examples = int(args[3]) if len(args) > 3 else 8
    with open(listfile) as fh:
        listed = [l.strip() for l in fh if l.strip() and not l.startswith(';')]
    with tempfile.TemporaryDirectory() as work:
        tree, listfile, original = short_names(tree, listed, work)
        with open(listfile) as fh:
            listed = [l.strip() for l in fh if l.strip()]
        global SHOW_NAME
        SHOW_NAME = lambda path: original.get(path, path)
        mine, definitions, left, own_calls_only = ours(suite, tree, listfile, work)
        aliased = aliased_files([f for f in listed if f.upper() not in left])
        files = [f for f in listed if f.upper() not in left and f.upper() not in aliased]
        left |= aliased
        compared = {f.upper() for f in files}
        mine = {c for c in mine if c[0] in compared}
        definitions = [d for d in definitions if d[0] in compared]
        defined = {d[1] for d in definitions}
        other = {c for c in cscope_calls(tree, files, work) if not own_calls_only or c[2] in defined}
        functions = ctags_functions(tree, files, work)
        src = Sources(tree, files, functions)
        other = {c for c in other if c[0] in src.paths}
        limited = {c for c in other if src.in_define(c[0], c[3])}
        counted = other - limited
        both, only_mine, only_theirs = mine & counted, mine - counted, counted - mine
        alone, seen = cscope_alone(tree, src, only_mine, work)
        # The copies are read while the examples are shown.
        summarise(src, files, listed, left, other, limited, counted, mine, definitions, functions,
                  (both, only_mine, only_theirs, alone, seen), examples)


def summarise(src, files, listed, left, other, limited, counted, mine, definitions, functions, calls, examples):
    both, only_mine, only_theirs, alone, seen = calls
    judge = Judge(src, both, only_mine, only_theirs, alone, seen, definitions)
    print(f'files compared: {len(files)} of {len(listed)} ({len(left)} left out by srcfunc)')
    if 0 < len(left) <= 20:
        print('left out: ' + ', '.join(sorted(SHOW_NAME(p) for p in left)))
    print(f'cscope calls: {len(other)}; on #define lines: {len(limited)} (srcfunc has {len(mine & limited)} of them); '
          f'compared: {len(counted)}')
    print(f'calls found by both: {len(both)}')
    print(f'found only by srcfunc: {len(only_mine)}')
    print(f'found only by cscope: {len(only_theirs)}')
    if counted:
        kinds = {c: judge.theirs_only(c) for c in only_theirs}
        misread = sum(1 for k in kinds.values() if k in CSCOPE_MISREADS)
        long_names = sum(1 for k in kinds.values() if k == IN_LIMITS)
        real = len(counted) - misread - long_names
        print(f'srcfunc finds {100.0 * len(both) / len(counted):.2f}% of all these calls of cscope\'s')
        print(f'calls of cscope in functions whose names are over 30 characters: {long_names}; misread by cscope '
              f'(classes below): {misread}; the rest: {real}')
        print(f'srcfunc finds {100.0 * len(both) / max(1, real):.2f}% of cscope\'s calls outside the limits, '
              f'its misreadings taken out')
    report('calls only srcfunc finds', only_mine, judge.mine_only, src, examples)
    report('calls only cscope finds', only_theirs, judge.theirs_only, src, examples)
    unmatched, missed = match_definitions(definitions, functions)
    ours_kind, theirs_kind = definition_judge(unmatched, missed)
    print(f'definitions: srcfunc {len(definitions)}, ctags {len([f for f in functions if len(f[1]) <= NAME_MAX])}')
    report('definitions of srcfunc that ctags does not list', unmatched, ours_kind, src, examples)
    report('functions of ctags that srcfunc does not define', missed, theirs_kind, src, examples, at=2)


if __name__ == '__main__':
    main()
