#!/usr/bin/env bash
# Builds the suite and runs an identifier search through zav over the
# bundled sample project, printing its hits as FILE:LINE:TEXT; on a
# terminal of at least 80x25, zav's menu then opens over the sample project
# (with its analysis and a search and replace made too), until Alt+X.
#   scripts/demo.sh                 the search for list_find and list_add
#   scripts/demo.sh ARGS...         zav ARGS... instead (e.g. text 'count*' data/sample/*.c)
# The database lives in build/demo-data unless ZAV_DATA names another place.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the suite (its programs and data files) is built: no tests, no
# benchmarks, and no test or benchmark dependency is needed.
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target suite
export ZAV_DATA="${ZAV_DATA:-$PWD/build/demo-data}"
export INCLUDE="$PWD/data/sample/include"
if [ "$#" -gt 0 ]; then
    exec build/suite/zav "$@"
fi
status=0
build/suite/zav find "list_find list_add" data/sample/*.c data/sample/include/*.h || status=$?
size=""
if [ -t 0 ] && [ -t 1 ]; then size=$(stty size 2>/dev/null || true); fi
if [ -n "$size" ] && [ "${size% *}" -ge 25 ] && [ "${size#* }" -ge 80 ]; then
    build/suite/zav analyse data/sample/*.c >/dev/null
    build/suite/zav replace-search list_add data/sample/*.c data/sample/include/*.h >/dev/null || true
    exec build/suite/zav
fi
exit "$status"
