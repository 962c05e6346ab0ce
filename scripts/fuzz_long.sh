#!/usr/bin/env bash
# Runs every fuzz target of build-fuzz for a long time, several at once,
# and prints a table: executions, their rate, the edges covered of those
# instrumented, and the findings (inputs written to build-fuzz/findings/).
#   scripts/fuzz_long.sh [SECONDS [JOBS]]     (defaults: 1800 s a target, 6 at once)
# The corpora (build-fuzz/corpus-NAME) are those scripts/test.sh keeps.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1800}
jobs=${2:-6}
mkdir -p build-fuzz/findings build-fuzz/long
one() {
  local f=$1 seconds=$2 name
  name=$(basename "$f")
  mkdir -p "build-fuzz/corpus-$name"
  "$PWD/$f" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=30 \
    -artifact_prefix="$PWD/build-fuzz/findings/$name-" "$PWD/build-fuzz/corpus-$name" \
    >"build-fuzz/long/$name.log" 2>&1
  echo "$?" >"build-fuzz/long/$name.rc"
}
export -f one
ls build-fuzz/fuzz/fuzz_* | xargs -P "$jobs" -I{} bash -c "one {} $seconds"
printf '| target | executions | per second | edges covered | of | features | corpus | findings |\n|---|---|---|---|---|---|---|---|\n'
for log in build-fuzz/long/*.log; do
  name=$(basename "$log" .log)
  runs=$(sed -nE 's/^stat::number_of_executed_units: ([0-9]+)/\1/p' "$log" | tail -n 1)
  rate=$(grep -oE 'exec/s: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  corp=$(grep -oE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -n 1 | cut -d' ' -f2)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  total=$(sed -nE 's/.*\(([0-9]+) inline 8-bit counters\).*/\1/p' "$log" | head -n 1)
  found=$(ls build-fuzz/findings/ 2>/dev/null | grep -c "^$name-" || true)
  printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$name" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${total:-?}" \
    "${ft:-?}" "${corp:-?}" "$found"
done
