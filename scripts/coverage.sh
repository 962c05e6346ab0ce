#!/usr/bin/env bash
# Line coverage of the whole test run, per folder of the sources: builds
# with gcc's coverage counters in build-cov, runs every test there, and
# sums the lines of each source file that any test run executed (a file
# compiled into several programs counts once, its lines joined).
#   scripts/coverage.sh [--files]      --files also lists every source file
# Prints a table: folder, lines executed, lines, percent.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZAV_JOBS:-$(nproc)}
cmake -S . -B build-cov -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZAV_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="--coverage -O0" -DCMAKE_EXE_LINKER_FLAGS="--coverage" >/dev/null
cmake --build build-cov -j "$jobs" >/dev/null
find build-cov -name '*.gcda' -delete
ctest --test-dir build-cov -j "$jobs" >build-cov/ctest.log 2>&1 || echo "some tests failed (build-cov/ctest.log)"
python3 - "$PWD" "${1:-}" <<'PY'
import json, os, subprocess, sys, collections
root, files_too = sys.argv[1], sys.argv[2] == "--files"
lines = collections.defaultdict(dict)   # source -> {line: executed}
dirs = collections.defaultdict(list)
for d, _, names in os.walk(os.path.join(root, "build-cov")):
    dirs[d] += [n for n in names if n.endswith(".gcda")]
for d, names in dirs.items():
    if not names:
        continue
    out = subprocess.run(["gcov", "-t", "--json-format", "-o", d] + names, cwd=d,
                         capture_output=True, text=True).stdout
    dec = json.JSONDecoder()
    i = 0
    while i < len(out):
        while i < len(out) and out[i].isspace():
            i += 1
        if i >= len(out):
            break
        obj, i = dec.raw_decode(out, i)
        for f in obj.get("files", []):
            path = os.path.normpath(os.path.join(obj.get("current_working_directory", d), f["file"]))
            if not path.startswith(root + "/") or "/build-cov/" in path:
                continue
            rel = os.path.relpath(path, root)
            if rel.startswith("tests/"):
                continue
            seen = lines[rel]
            for l in f["lines"]:
                seen[l["line_number"]] = seen.get(l["line_number"], False) or l["count"] > 0
folders = collections.defaultdict(lambda: [0, 0])
for rel, seen in sorted(lines.items()):
    top = rel.split("/")[0] if "/" in rel else "."
    if top == "programs":
        top = "/".join(rel.split("/")[:2]) if rel.count("/") > 1 else "programs"
    done = sum(1 for v in seen.values() if v)
    folders[top][0] += done
    folders[top][1] += len(seen)
    if files_too:
        print("%-50s %5d / %5d  %5.1f%%" % (rel, done, len(seen), 100.0 * done / max(len(seen), 1)))
print("| folder | lines executed | lines | % |")
print("|---|---|---|---|")
total = [0, 0]
for top in sorted(folders):
    done, n = folders[top]
    total[0] += done
    total[1] += n
    print("| %s | %d | %d | %.1f |" % (top, done, n, 100.0 * done / max(n, 1)))
print("| all | %d | %d | %.1f |" % (total[0], total[1], 100.0 * total[0] / max(total[1], 1)))
PY
