#!/usr/bin/env bash
# Speed of the identifier search against grep and ripgrep, measured in the
# same run over the same corpus of real C code.
#
#   bench/search_bench.sh [BUILD_DIR]      (default: build)
#
# The corpus is a few whole directories of the Linux 6.1 sources (Debian's
# linux-source-6.1 package), cut to the files srcfind takes as they are:
# *.c and *.h files whose lines hold at most 253 characters and whose path,
# relative to the corpus, fits the 63 characters of a source path. Each
# search runs RUNS times per tool (the best time counts), with its output
# written to a file:
#   srcfind   the identifier search job, headless, into a freshly reset
#             database (hits as records of set 3)
#   zav       the same search through zav, hits printed as FILE:LINE:TEXT
#   grep      grep -rnw (LC_ALL=C)
#   rg        rg -nw -j1 (one thread)
# for a rare identifier, a common one and ten at once, and reports MB/s and
# the ratio of each tool's time to srcfind's. Then a perf profile of the
# common search shows how srcfind's time splits between reading the sources
# and writing the records.
#
# Environment: BENCH_DIR (scratch, default /tmp/zav-search-bench), RUNS
# (default 5), BENCH_DIRS (source directories to unpack), PROFILE=0 to skip
# the profile. Runs by hand only; nothing here is a test.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${1:-build}
BENCH_DIR=${BENCH_DIR:-/tmp/zav-search-bench}
RUNS=${RUNS:-5}
BENCH_DIRS=${BENCH_DIRS:-"kernel mm lib fs/ext4 net/ipv4"}
TARBALL=/usr/src/linux-source-6.1.tar.xz

RARE=kthread_unpark
COMMON=NULL
TEN="spin_lock mutex_lock kfree kmalloc list_add memcpy unlikely EINVAL size_t rcu_read_lock"

need() {   # need COMMAND PACKAGE
    command -v "$1" >/dev/null 2>&1 && return
    echo "installing $2" >&2
    apt-get install -y "$2" >/dev/null
}
[ -f "$TARBALL" ] || { echo "installing linux-source-6.1" >&2; apt-get install -y linux-source-6.1 >/dev/null; }
need rg ripgrep
need perf linux-perf

cmake -S . -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" --target srcfind zav zav_dictionary zav_screens >/dev/null
SUITE=$ROOT/$BUILD/suite

# ---- Corpus ----------------------------------------------------------------
CORPUS=$BENCH_DIR/corpus
if [ ! -f "$BENCH_DIR/files.lst" ]; then
    rm -rf "$BENCH_DIR"
    mkdir -p "$CORPUS"
    members=()
    for d in $BENCH_DIRS; do members+=("linux-source-6.1/$d"); done
    echo "unpacking ${BENCH_DIRS} ..." >&2
    tar -xJf "$TARBALL" -C "$BENCH_DIR" "${members[@]}"
    for d in $BENCH_DIRS; do
        mkdir -p "$CORPUS/$(dirname "$d")"
        mv "$BENCH_DIR/linux-source-6.1/$d" "$CORPUS/$d"
    done
    rm -rf "$BENCH_DIR/linux-source-6.1"
    # Keep the C files that fit: lines of at most 253 characters, paths of at
    # most 63, no Ctrl-Z (which ends a file read in text mode) and no NUL.
    (cd "$CORPUS" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) > "$BENCH_DIR/all.lst"
    : > "$BENCH_DIR/files.lst"
    while IFS= read -r f; do
        case "$f" in *.c|*.h) ;; *) rm -f "$CORPUS/$f"; continue ;; esac
        if [ "${#f}" -le 63 ] &&
           LC_ALL=C awk 'length($0) > 253 { bad = 1; exit } END { exit bad }' "$CORPUS/$f" &&
           ! LC_ALL=C grep -qP '[\x00\x1a]' "$CORPUS/$f"; then
            echo "$f" >> "$BENCH_DIR/files.lst"
        else
            rm -f "$CORPUS/$f"
        fi
    done < "$BENCH_DIR/all.lst"
fi
FILES=$(wc -l < "$BENCH_DIR/files.lst")
BYTES=$(cd "$CORPUS" && tr '\n' '\0' < "$BENCH_DIR/files.lst" | xargs -0 cat | wc -c)
MB=$(awk -v b="$BYTES" 'BEGIN { printf "%.1f", b / 1e6 }')
echo "corpus: $FILES files, $MB MB, from: $BENCH_DIRS"

# ---- Runs ------------------------------------------------------------------
DATA=$BENCH_DIR/data
OUT=$BENCH_DIR/out
mkdir -p "$OUT"
# The files go to srcfind as arguments, each opened as it stands (a list
# file would add a lookup of every name beside the list first).
mapfile -t SOURCES < "$BENCH_DIR/files.lst"

reset_db() { ZAV_DATA=$DATA "$SUITE/zav" init >/dev/null; }

run_srcfind() {   # the identifier list
    (cd "$CORPUS" && ZAV_CONSOLE=headless DBPATH=$DATA "$SUITE/srcfind" '*ZAV*' '*GIP*' -- "$1" "${SOURCES[@]}")
}
run_zav() {
    (cd "$CORPUS" && ZAV_DATA=$DATA "$SUITE/zav" find -- "$1" "${SOURCES[@]}" > "$OUT/zav")
}
run_grep() {
    local args=()
    for id in $1; do args+=(-e "$id"); done
    (cd "$CORPUS" && LC_ALL=C grep -rnw "${args[@]}" . > "$OUT/grep" || true)
}
run_rg() {
    local args=()
    for id in $1; do args+=(-e "$id"); done
    (cd "$CORPUS" && rg -nw -j1 --no-config "${args[@]}" . > "$OUT/rg" || true)
}

now() { date +%s.%N; }

best_time() {   # best_time TOOL IDS: the best of RUNS wall times in seconds
    local best=""
    for _ in $(seq "$RUNS"); do
        case "$1" in srcfind|zav) reset_db ;; esac
        local t0 t1
        t0=$(now)
        "run_$1" "$2"
        t1=$(now)
        best=$(awk -v a="$best" -v t="$(awk -v x="$t0" -v y="$t1" 'BEGIN { print y - x }')" \
               'BEGIN { if (a == "" || t < a) print t; else print a }')
    done
    echo "$best"
}

printf '\n%-8s %-8s %9s %9s %13s %12s\n' search tool seconds MB/s srcfind/tool "hit lines"
for search in rare common ten; do
    case $search in rare) ids=$RARE ;; common) ids=$COMMON ;; ten) ids=$TEN ;; esac
    base=""
    for tool in srcfind zav grep rg; do
        t=$(best_time "$tool" "$ids")
        [ -z "$base" ] && base=$t
        case $tool in
            srcfind) hits="" ;;
            zav) hits=$(grep -c '^[^:]*:[0-9]*:' "$OUT/zav" || true) ;;
            *) hits=$(wc -l < "$OUT/$tool") ;;
        esac
        awk -v s="$search" -v tool="$tool" -v t="$t" -v b="$BYTES" -v base="$base" -v h="$hits" \
            'BEGIN { printf "%-8s %-8s %9.3f %9.1f %12.2fx %12s\n", s, tool, t, b / 1e6 / t, base / t, h }'
    done
done
echo
echo "srcfind/tool: srcfind's time divided by the tool's (above 1: the tool is faster)."
echo "Hit lines differ by design: srcfind matches outside comments and literals."

# ---- Profile ----------------------------------------------------------------
[ "${PROFILE:-1}" = 0 ] && exit 0
echo
echo "profile of srcfind, common identifier ($COMMON): inclusive share of the samples"
reset_db
(cd "$CORPUS" && ZAV_CONSOLE=headless DBPATH=$DATA perf record -q --call-graph dwarf,16384 -F 2000 \
    -o "$BENCH_DIR/perf.data" "$SUITE/srcfind" '*ZAV*' '*GIP*' -- "$COMMON" "${SOURCES[@]}") >/dev/null 2>&1
perf report -i "$BENCH_DIR/perf.data" --children --stdio --no-header -g none --percent-limit 0.2 \
    --sort symbol 2>/dev/null > "$BENCH_DIR/perf.txt" || true
show() {   # show LABEL SYMBOL: the symbol's inclusive share
    local pct
    pct=$(grep -E "\] $2( |$)" "$BENCH_DIR/perf.txt" | head -1 | awk '{ print $1 }' || true)
    printf '  %-54s %s\n' "$1" "${pct:-<0.2%}"
}
show "scanning the files (ident_scan_file)" ident_scan_file
show "  reading lines (reader_read_line)" reader_read_line
show "  blank normalisation (normalise_blanks)" normalise_blanks
show "  tokens and matching (next_token)" next_token
show "  progress display (show_progress)" show_progress
show "  writing hit records (emit_held_hit)" emit_held_hit
show "  writing file headers (emit_file_header)" emit_file_header
show "    adding records with their keys (rec_add)" rec_add
show "  opening the sources (job_open_source)" job_open_source
show "DOS path resolution, all callers (dos_resolve_path)" dos_resolve_path
show "drawing fields, all callers (form_draw_field)" form_draw_field
echo "full report: perf report -i $BENCH_DIR/perf.data --children"
