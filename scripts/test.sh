#!/usr/bin/env bash
# Builds the suite twice (warnings as errors; address and undefined-behaviour
# sanitizers), runs every test in both, and runs each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
passed=0
failed=0

# run_tests BUILD_DIR: ctest in that build; adds its counts to the totals.
run_tests() {
  local log
  log=$(mktemp)
  local rc=0
  ctest --test-dir "$1" --output-on-failure -j "$jobs" 2>&1 | tee "$log" || rc=$?
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  rm -f "$log"
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  [ -n "$line" ] || { echo "no test ran in $1"; exit 1; }
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  return "$rc"
}

cmake -S . -B build -G Ninja -DZAV_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
run_tests build

cmake -S . -B build-asan -G Ninja -DZAV_WERROR=ON -DZAV_SANITIZE=ON -DZAV_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
run_tests build-asan

if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZAV_FUZZ=ON -DZAV_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzzers
  for f in build-fuzz/fuzz/*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    echo "fuzzing $(basename "$f")"
    corpus="$PWD/build-fuzz/corpus-$(basename "$f")"
    mkdir -p "$corpus"
    "$PWD/$f" -max_total_time="${ZAV_FUZZ_SECONDS:-30}" -rss_limit_mb=2048 "$corpus" 2>&1 | tail -n 3
  done
fi

# Both builds' tests, counted together.
echo "tests: $passed passed, $failed failed"
