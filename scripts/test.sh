#!/usr/bin/env bash
# Builds the suite twice (warnings as errors; address and undefined-behaviour
# sanitizers), runs every test in both, checks that no include goes up the
# layers, and runs each fuzz target briefly (with clang). Every step runs
# whatever an earlier one found; the totals count the tests of both builds;
# the exit status is 1 when anything failed, with the failed steps listed.
#   ZAV_JOBS=N          parallel jobs (default: the number of processors)
#   ZAV_FUZZ_SECONDS=N  time per fuzz target (default 20; 0 skips fuzzing).
#                       13 targets at 20 s keep the whole run within about
#                       25 minutes on a machine of 2 cores. The inputs kept
#                       in fuzz/regressions are replayed by the tests of
#                       both builds (tests/fuzz); scripts/fuzz_long.sh runs
#                       the targets for long.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${ZAV_JOBS:-$(nproc)}
passed=0
failed=0
failures=()

step_failed() {
  failures+=("$1")
  echo "FAILED: $1"
}

# build DIR CMAKE_ARGS...: configures and builds; 1 when either failed.
build() {
  local dir=$1
  shift
  if ! cmake -S . -B "$dir" -G Ninja "$@" >/dev/null; then
    step_failed "configure $dir"
    return 1
  fi
  if ! cmake --build "$dir" -j "$jobs"; then
    step_failed "build $dir"
    return 1
  fi
}

# run_tests DIR: ctest there; adds its counts to the totals.
run_tests() {
  local log rc line total bad
  log=$(mktemp)
  ctest --test-dir "$1" --output-on-failure -j "$jobs" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  line=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  rm -f "$log"
  if [ -z "$line" ]; then
    step_failed "no test ran in $1"
    return
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  [ "$rc" -eq 0 ] || step_failed "tests in $1 ($bad of $total failed)"
}

scripts/check_layers.sh || step_failed "layers"

build build -DZAV_WERROR=ON && run_tests build

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
build build-asan -DZAV_WERROR=ON -DZAV_SANITIZE=ON -DZAV_BENCH=OFF && run_tests build-asan

seconds=${ZAV_FUZZ_SECONDS:-20}
if [ "$seconds" -gt 0 ] && command -v clang++ >/dev/null; then
  if CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZAV_FUZZ=ON -DZAV_BENCH=OFF \
       -DZAV_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
     cmake --build build-fuzz -j "$jobs" --target fuzzers; then
    for f in build-fuzz/fuzz/*; do
      [ -f "$f" ] && [ -x "$f" ] || continue
      name=$(basename "$f")
      echo "fuzzing $name"
      corpus="$PWD/build-fuzz/corpus-$name"
      mkdir -p "$corpus"
      "$PWD/$f" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$PWD/build-fuzz/" \
        "$corpus" >"build-fuzz/$name.log" 2>&1
      rc=$?
      tail -n 3 "build-fuzz/$name.log"
      [ "$rc" -eq 0 ] || step_failed "fuzz $name (see build-fuzz/$name.log)"
    done
  else
    step_failed "build build-fuzz"
  fi
fi

# Both builds' tests, counted together.
echo "tests: $passed passed, $failed failed"
if [ ${#failures[@]} -gt 0 ]; then
  printf 'failed: %s\n' "${failures[@]}"
  exit 1
fi
echo "all steps passed"
