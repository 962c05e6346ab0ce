#!/usr/bin/env python3
"""Damages each file of a populated data directory in each of a set of ways,
runs zav over the result, and classifies what the user was shown.

    scripts/damage_matrix.py [--suite build/suite] [--jobs N] [--only FILE:WAY]
                             [--user nobody] [--keep DIR] [--details] [--way WAY] [--repeat N]

For every case (file x way) the script copies a pristine data directory,
applies the damage and runs, each command with a time limit:
  1. `zav show S` for every set S (reads as the damage left it),
  2. `zav repair`,
  3. `zav show S` for every set again,
  4. a new search.
It compares every `show` with the pristine one and prints one line a case
and the totals by class:
  intact      the results are whole again (the damage told, or refused and mended)
  loss-told   records were lost or changed, and the repair or the reader said so
  error       the results are not whole and a command refused with a message
              (nothing lost was named, nothing wrong shown in silence)
  no-effect   nothing changed and nothing had to be said
  silent      a command ended with 0, said nothing, and showed wrong results;
              or the repair said "sound" after it had changed files
  beyond      silent, but the damage is a changed value inside a field of a
              live record (a character of a text, a number), which the
              formats have no way to tell (they carry no checksums)
  hang        a command ran past its time limit
  crash       a command ended by a signal, or a sanitizer or runtime report
With --user, the commands run as that user (so that "unreadable" means
something when the script runs as root).
"""
import argparse
import hashlib
import os
import random
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETS = range(9)
WAYS = [
    "cut-0", "cut-half", "cut-1", "zero-page-0", "zero-page-1", "flip-bits",
    "garbage", "append-garbage", "deleted", "unreadable", "read-only",
    "directory", "fifo", "dev-zero",
]
CRASH_TEXT = re.compile(r"AddressSanitizer|runtime error:|terminate called|Segmentation|Assertion")
LOSS_TEXT = re.compile(r"lost|left out|dropped|cut off|damaged|could not be saved|empty now|did not match|"
                       r"removed|made anew|its defaults again", re.I)


def parse_dictionary():
    """Record length and fields (name, offset, length, type) of each set."""
    sets = {}
    current = None
    with open(os.path.join(ROOT, "data", "zav.dict")) as f:
        for line in f:
            w = line.split("#")[0].split()
            if not w:
                continue
            if w[0] == "set":
                current = int(w[1])
                sets[current] = {"length": int(w[3]), "fields": [], "keys": False}
            elif w[0] == "field" and current is not None:
                sets[current]["fields"].append((w[2], int(w[3]), int(w[4]), w[5]))
            elif w[0] == "key" and current is not None:
                sets[current]["keys"] = True
    return sets


DICT = parse_dictionary()


class Runner:
    def __init__(self, suite, user, timeout):
        self.suite = suite
        self.user = user
        self.group = user and str(__import__("pwd").getpwnam(user).pw_gid)
        self.timeout = timeout

    def run(self, args, data, cwd):
        env = dict(os.environ)
        env.update(ZAV_DATA=data, PATH=self.suite + ":" + env.get("PATH", ""), HOME=data)
        for k in ("ZAV_DRIVES", "ZAV_CONSOLE", "COMSPEC", "DBPATH"):
            env.pop(k, None)
        cmd = [os.path.join(self.suite, "zav")] + args
        if self.user:
            cmd = ["setpriv", "--reuid=" + self.user, "--regid=" + self.group, "--clear-groups"] + cmd
        p = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, start_new_session=True)
        try:
            out, err = p.communicate(timeout=self.timeout)
            return p.returncode, out.decode("latin-1"), err.decode("latin-1")
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            out, err = p.communicate()
            return None, out.decode("latin-1"), err.decode("latin-1")


def populate(runner, base):
    project = os.path.join(base, "project")
    data = os.path.join(base, "data")
    shutil.copytree(os.path.join(ROOT, "data", "sample"), project)
    os.makedirs(data)
    if runner.user:
        subprocess.run(["chown", "-R", runner.user, base], check=True)
    steps = [["init"]]
    for word in ["list_find", "list_add", "counter", "name", "head", "next", "main", "printf"]:
        steps.append(["find", word, "*.c", "*.h"])
    steps += [["text", "count*", "*.c", "*.h"], ["analyse", "*.c"], ["replace-search", "list_add", "*.c"]]
    for s in steps:
        rc, out, err = runner.run(s, data, project)
        if rc not in (0, 2):
            sys.exit("populating failed at %s: %s %s" % (s, rc, err))
    return project, data


def tree_hash(path):
    h = hashlib.sha1()
    for name in sorted(os.listdir(path)):
        p = os.path.join(path, name)
        h.update(name.encode())
        st = os.lstat(p)
        h.update(str(st.st_mode).encode())
        # zav.lock holds the process number of the last command.
        if stat.S_ISREG(st.st_mode) and os.access(p, os.R_OK) and name != "zav.lock":
            with open(p, "rb") as f:
                h.update(f.read())
    return h.hexdigest()


def damage(path, way, rng):
    """Applies `way` to the file at path; returns the offsets flipped (flip-bits)."""
    size = os.path.getsize(path) if os.path.exists(path) else 0
    flipped = []
    if way.startswith("cut-"):
        n = {"cut-0": 0, "cut-half": size // 2, "cut-1": max(size - 1, 0)}[way]
        os.truncate(path, n)
    elif way.startswith("zero-page-"):
        start = 1024 * int(way[-1])
        if size > start:
            with open(path, "r+b") as f:
                f.seek(start)
                f.write(bytes(min(1024, size - start)))
    elif way == "flip-bits":
        with open(path, "r+b") as f:
            data = bytearray(f.read())
            for _ in range(10 if data else 0):
                o = rng.randrange(len(data))
                data[o] ^= 1 << rng.randrange(8)
                flipped.append(o)
            f.seek(0)
            f.write(data)
    elif way == "garbage":
        with open(path, "wb") as f:
            f.write(bytes(rng.randrange(256) for _ in range(size)))
    elif way == "append-garbage":
        with open(path, "ab") as f:
            f.write(bytes(rng.randrange(256) for _ in range(300)))
    elif way == "deleted":
        os.unlink(path)
    elif way == "unreadable":
        os.chmod(path, 0)
    elif way == "read-only":
        os.chmod(path, 0o444)
    elif way == "directory":
        os.unlink(path)
        os.mkdir(path)
    elif way == "fifo":
        os.unlink(path)
        os.mkfifo(path)
    elif way == "dev-zero":
        os.unlink(path)
        os.symlink("/dev/zero", path)
    return flipped


def within_values(name, damaged, pristine):
    """The fields hit when every byte that the damage changed in a data file
    lies inside a field value of a live record (before a text's terminator,
    or in a number), else None. The settings record (set 0) has no record
    check (a stray bit in an unused byte must not cost every setting): a
    change anywhere inside it counts, gaps and text padding included."""
    m = re.fullmatch(r"ZAV(\d\d)\.DAT", name)
    if not m or not os.path.isfile(damaged):
        return None
    number = int(m.group(1))
    d = DICT.get(number)
    with open(pristine, "rb") as f:
        data = f.read()
    with open(damaged, "rb") as f:
        now = f.read()
    if len(now) != len(data):
        return None
    changed = [o for o in range(len(data)) if data[o] != now[o]]
    hit = set()
    for o in changed:
        if o < 16:
            return None
        start = 16 + (o - 16) // d["length"] * d["length"]
        off = o - start
        if data[start:start + 2] != b"\0\0" or off < 2:
            return None
        field = next((f for f in d["fields"] if f[1] <= off < f[1] + f[2]), None)
        if number == 0:
            hit.add(field[0] if field else "unused bytes")
            continue
        if field is None:
            return None
        if field[3] == "text":
            value = data[start + field[1]:start + field[1] + field[2]]
            end = value.find(b"\0")
            if (end != -1 and off - field[1] >= end) or now[o] == 0:
                return None
        hit.add(field[0])
    return sorted(hit) if hit else None


def classify(runner, case_dir, project, truth, name, way, seed):
    data = os.path.join(case_dir, "data")
    pristine = os.path.join(case_dir, "pristine")
    damage(os.path.join(data, name), way, random.Random(seed))
    snapshot = os.path.join(case_dir, "damaged-" + name)
    if os.path.isfile(os.path.join(data, name)) and not os.path.islink(os.path.join(data, name)):
        shutil.copyfile(os.path.join(data, name), snapshot)
    log = []
    def step(args):
        r = runner.run(args, data, project)
        log.append((args, r))
        return r
    first = [step(["show", str(s)]) for s in SETS]
    before = tree_hash(data)
    repair = step(["repair"])
    after = tree_hash(data)
    final = [step(["show", str(s)]) for s in SETS]
    search = step(["find", "list_find", "*.c"])
    results = [r for _, r in log]
    if any(rc is None for rc, _, _ in results):
        return "hang", log
    if any((rc is not None and (rc < 0 or (rc >= 128 and rc != 130))) or CRASH_TEXT.search(err)
           for rc, _, err in results):
        return "crash", log
    silent = False
    for s, (rc, out, err) in zip(SETS, first):
        if rc == 0 and not err.strip() and out != truth[s]:
            silent = True
    if "is sound" in repair[1] and before != after:
        silent = True
    told = any(err.strip() for rc, _, err in first + [repair])
    loss_told = any(LOSS_TEXT.search(err) for rc, _, err in first + [repair] + final)
    final_same = all(r[0] == 0 and r[1] == truth[s] for s, r in zip(SETS, final))
    # A refusal: a command that ended with a failure status and said why
    # (searches end with 1 when they find nothing).
    refused = any(rc != 0 and err.strip() for rc, _, err in results)
    if not silent and not final_same and not refused and not loss_told:
        silent = True
    if silent:
        fields = within_values(name, snapshot, os.path.join(pristine, name))
        if fields:
            log.append((["fields hit"], (0, ",".join(fields), "")))
            return "beyond", log
        return "silent", log
    if final_same and search[0] in (0, 1):
        return ("intact" if told or refused else "no-effect"), log
    return ("loss-told" if loss_told else "error"), log


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--suite", default=os.path.join(ROOT, "build", "suite"))
    ap.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 2))
    ap.add_argument("--only", action="append", default=[])
    ap.add_argument("--user", default="")
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--keep", default="")
    ap.add_argument("--details", action="store_true")
    ap.add_argument("--way", action="append", default=[], help="only these ways")
    ap.add_argument("--repeat", type=int, default=1,
                    help="run each case this many times with other seeds (flipped bits, garbage)")
    args = ap.parse_args()
    suite = os.path.abspath(args.suite)
    runner = Runner(suite, args.user, args.timeout)
    base = args.keep or tempfile.mkdtemp(prefix="zav-damage-")
    os.makedirs(base, exist_ok=True)
    if args.user:
        os.chmod(base, 0o777)
    template = os.path.join(base, "template")
    project, data = populate(runner, template)
    truth = [runner.run(["show", str(s)], data, project)[1] for s in SETS]
    names = sorted(os.listdir(data))
    cases = [(n, w) for n in names for w in WAYS if not args.way or w in args.way]
    if args.only:
        cases = [c for c in cases if "%s:%s" % c in args.only]
    cases = [c for c in cases for _ in range(args.repeat)]

    def one(i_case):
        i, (name, way) = i_case
        case_dir = os.path.join(base, "case-%03d" % i)
        shutil.copytree(template, case_dir, symlinks=True)
        shutil.copytree(data, os.path.join(case_dir, "pristine"))
        if args.user:
            subprocess.run(["chown", "-R", args.user, case_dir], check=True)
        case_project = os.path.join(case_dir, "project")
        # The seed of a case is its number in the whole matrix (so that a
        # rerun, or --only, meets the same bytes); repeats take seeds above.
        seed = WAYS.index(way) + len(WAYS) * names.index(name) + 1000 * (i % args.repeat)
        cls, log = classify(runner, case_dir, case_project, truth, name, way, seed)
        if not args.keep:
            subprocess.run(["chmod", "-R", "u+rwX", case_dir])
            shutil.rmtree(case_dir, ignore_errors=True)
        return name, way, cls, log

    totals = {}
    with ThreadPoolExecutor(args.jobs) as pool:
        for name, way, cls, log in pool.map(one, enumerate(cases)):
            totals[cls] = totals.get(cls, 0) + 1
            print("%-12s %-15s %s" % (name, way, cls), flush=True)
            if args.details or cls in ("silent", "hang", "crash", "beyond"):
                for a, (rc, out, err) in log:
                    if a == ["fields hit"]:
                        print("    fields hit: %s" % out)
                    elif err.strip() or rc not in (0, None) or cls != "beyond":
                        print("    zav %s -> %s %s" % (" ".join(a), rc, err.strip().replace("\n", " | ")[:300]))
    print("total %d: %s" % (sum(totals.values()),
                            ", ".join("%s %d" % (k, totals[k]) for k in sorted(totals))))
    if not args.keep:
        shutil.rmtree(base, ignore_errors=True)
    return 1 if any(totals.get(k) for k in ("silent", "hang", "crash")) else 0


if __name__ == "__main__":
    sys.exit(main())
