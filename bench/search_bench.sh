#!/usr/bin/env bash
# Speed of the identifier search against grep and ripgrep, measured in the
# same run over the same corpus of real C code.
#
#   bench/search_bench.sh [BUILD_DIR]      (default: build)
#
# CORPUS picks the corpus (built by bench/search_corpus.sh on first use):
#   kernel   Linux 6.1 kernel, mm, fs, net and include (about 10 000 files)
#   small    binutils 2.40 cut into about 15 000 small files
# The corpus directory (its tree/ and the file list beside it) is mapped as
# drive D: and is the working directory; every tool searches tree/.
#
# Each search runs RUNS rounds (default 7); a round runs every tool once, in
# turn, so that the load of the machine falls on all alike, and the medians
# count:
#   srcfind   the identifier search job, headless, the files in a list file,
#             into a freshly reset database (hits as records of set 3)
#   zav       the same search as a user runs it, `zav find`, its FILE:LINE:TEXT
#             lines into a pipe, in steady state: into a database that holds
#             the newest 10 searches already (ZAV_KEEP's default), so that
#             each run drops the oldest; threads as zav chooses them, and
#             its drive map too (ZAV_DRIVES unset, as a user runs it)
#   zav-1     the same with ZAV_THREADS=1 (the single-thread run)
#   zav-2c-2, zav-2c-1
#             zav with ZAV_THREADS=2 (its default on two cores) and with 1,
#             on two cores (taskset -c 0,1; TWO_CORES=0 leaves both out)
#   grep      grep -rnw (LC_ALL=C), hit lines into a pipe
#   rg-1      rg -nw -j1 (one thread), hit lines into a pipe
#   rg        rg -nw with its default threads (all cores)
# for a rare identifier, a common one and ten at once. It reports the median
# seconds, MB/s, peak memory (srcfind and zav, threads as they choose), and
# the ratios zav/grep, zav/rg-1, zav/rg, zav/zav-1, zav-2c-2/zav-2c-1 and
# srcfind/grep, srcfind/rg-1. Then the file counts: the same small files
# searched through a wildcard and through a list file, 10 000 and 20 000 of
# them (FILES=0 skips this), and a perf profile of the common search
# (PROFILE=0 skips it). SEARCHES=0 skips the searches of the corpus.
#
# BEFORE=OTHER_BUILD_DIR adds the srcfind and zav of another build (an
# earlier version) as the tools "before" and "zav-before", measured in the
# same rounds, so that one run shows what a change gained.
#
# Environment: CORPUS, BENCH_DIR (scratch, default /tmp/zav-search-bench),
# RUNS, SEARCHES, TWO_CORES, FILES, FILES_AS, PROFILE, BEFORE. Runs by hand
# only; nothing here is a test. The load of the machine is printed before
# and after: rerun when it was high.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${1:-build}
CORPUS=${CORPUS:-kernel}
BENCH_DIR=${BENCH_DIR:-/tmp/zav-search-bench}
RUNS=${RUNS:-7}

case $CORPUS in
kernel)
    RARE=iget_locked
    COMMON=kfree
    TEN="spin_lock mutex_lock kfree kmalloc list_add memcpy unlikely EINVAL size_t rcu_read_lock"
    ;;
small)
    RARE=obstack_alloc
    COMMON=sec
    TEN="xmalloc free strcmp memcpy size_t bfd_set_error bfd_get_32 bfd_zalloc xstrdup _bfd_error_handler"
    ;;
*) echo "search_bench.sh: CORPUS is kernel or small" >&2; exit 64 ;;
esac

for tool in rg perf taskset; do
    command -v "$tool" >/dev/null || { echo "search_bench.sh: $tool is needed" >&2; exit 1; }
done

cmake -S . -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" --target srcfind zav zav_dictionary zav_screens >/dev/null
SUITE=$ROOT/$BUILD/suite
TOOLS="srcfind zav zav-1"
[ "${TWO_CORES:-1}" != 0 ] && TOOLS+=" zav-2c-2 zav-2c-1"
TOOLS+=" grep rg-1 rg"
if [ -n "${BEFORE:-}" ]; then
    BEFORE_SUITE=$(cd "$BEFORE" && pwd)/suite
    [ -x "$BEFORE_SUITE/srcfind" ] || { echo "search_bench.sh: no $BEFORE_SUITE/srcfind" >&2; exit 1; }
    TOOLS="srcfind before ${TOOLS#srcfind } zav-before"
fi

# ---- Corpus ----------------------------------------------------------------
CDIR=$BENCH_DIR/$CORPUS
[ -f "$CDIR/files.lst" ] || bench/search_corpus.sh "$CORPUS" "$CDIR"
TREE=$CDIR/tree
mapfile -t SOURCES < "$CDIR/files.lst"
FILE_COUNT=${#SOURCES[@]}
# The files go to srcfind and zav as a list file beside the corpus (FILES_AS=
# args: as arguments, each opened as it stands; the shell then spends tens of
# milliseconds building and passing the command line, inside the time).
FILES_AS=${FILES_AS:-list}
sed 's|^|tree/|' "$CDIR/files.lst" > "$CDIR/search.lst"
if [ "$FILES_AS" = args ]; then
    FILE_ARGS=("${SOURCES[@]/#/tree/}")
else
    FILE_ARGS=("@search.lst")
fi
BYTES=$(cd "$TREE" && du -sb --apparent-size . | cut -f1)
MB=$(awk -v b="$BYTES" 'BEGIN { printf "%.1f", b / 1e6 }')
echo "corpus $CORPUS: $FILE_COUNT files, $MB MB ($TREE)"

export ZAV_DRIVES="C:/;D:$CDIR"
DATA=$BENCH_DIR/data
OUT=$BENCH_DIR/out
mkdir -p "$DATA" "$OUT"

reset_db() { ZAV_DATA=$DATA "$SUITE/zav" init >/dev/null; }

srcfind_of() {   # srcfind_of SUITE IDS
    ZAV_CONSOLE=headless DBPATH=$DATA "$1/srcfind" '*ZAV*' '*GIP*' -- "$2" "${FILE_ARGS[@]}"
}
# zav in steady state: each tool has a database of its own per search, filled
# with 10 searches of the same identifiers before the rounds (kept_fill).
kept_dir() { echo "$BENCH_DIR/kept-$1-$SEARCH"; }
zav_of() {   # zav_of TOOL SUITE IDS [PREFIX...]
    local tool=$1 suite=$2 ids=$3
    shift 3
    ZAV_DATA=$(kept_dir "$tool") "$@" env -u ZAV_DRIVES "$suite/zav" find -- "$ids" "${FILE_ARGS[@]}" | cat > "$OUT/$tool"
}
kept_fill() {   # kept_fill TOOL IDS
    local run=(run_"$1")
    rm -rf "$(kept_dir "$1")"
    for _ in $(seq 10); do "${run[@]}" "$2"; done
}
run_srcfind() { srcfind_of "$SUITE" "$1"; }
run_before() { srcfind_of "$BEFORE_SUITE" "$1"; }
run_zav() { zav_of zav "$SUITE" "$1"; }
run_zav-1() { zav_of zav-1 "$SUITE" "$1" env ZAV_THREADS=1; }
run_zav-2c-2() { zav_of zav-2c-2 "$SUITE" "$1" taskset -c 0,1 env ZAV_THREADS=2; }
run_zav-2c-1() { zav_of zav-2c-1 "$SUITE" "$1" taskset -c 0,1 env ZAV_THREADS=1; }
run_zav-before() { zav_of zav-before "$BEFORE_SUITE" "$1"; }
run_grep() {
    local args=()
    for id in $1; do args+=(-e "$id"); done
    { LC_ALL=C grep -rnw "${args[@]}" tree || true; } | cat > "$OUT/grep"
}
rg_of() {   # rg_of OUT IDS [RG OPTIONS...]
    local out=$1 args=() id
    for id in $2; do args+=(-e "$id"); done
    shift 2
    { rg -nw --no-config "$@" "${args[@]}" tree || true; } | cat > "$OUT/$out"
}
run_rg-1() { rg_of rg-1 "$1" -j1; }
run_rg() { rg_of rg "$1"; }

declare -A TIMES
timed() {   # timed KEY COMMAND...: runs the command, appends its seconds to TIMES[KEY]
    local key=$1 t0 t1
    shift
    t0=$EPOCHREALTIME
    "$@"
    t1=$EPOCHREALTIME
    TIMES[$key]+="$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }') "
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
peak_kb() {   # peak_kb IDS: srcfind's peak resident memory in KB
    ZAV_CONSOLE=headless DBPATH=$DATA /usr/bin/time -f %M -o "$OUT/time" \
        "$SUITE/srcfind" '*ZAV*' '*GIP*' -- "$1" "${FILE_ARGS[@]}" >/dev/null 2>&1
    cat "$OUT/time"
}
zav_peak_kb() {   # zav_peak_KB IDS: the largest of zav and its srcfind, in steady state
    ZAV_DATA=$(kept_dir zav) /usr/bin/time -f %M -o "$OUT/time" \
        env -u ZAV_DRIVES "$SUITE/zav" find -- "$1" "${FILE_ARGS[@]}" >/dev/null 2>&1
    cat "$OUT/time"
}

cd "$CDIR"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
if [ "${SEARCHES:-1}" != 0 ]; then
printf '\n%-7s %-10s %9s %8s %10s %11s\n' search tool seconds MB/s "hit lines" "peak KB"
declare -A RATIO
for search in rare common ten; do
    case $search in rare) ids=$RARE ;; common) ids=$COMMON ;; ten) ids=$TEN ;; esac
    SEARCH=$search
    for tool in $TOOLS; do
        case $tool in zav*) kept_fill "$tool" "$ids" ;; esac
    done
    for _ in $(seq "$RUNS"); do
        for tool in $TOOLS; do
            case $tool in srcfind|before) reset_db ;; esac
            timed "$search.$tool" "run_$tool" "$ids"
        done
    done
    reset_db
    mem=$(peak_kb "$ids")
    zmem=$(zav_peak_kb "$ids")
    declare -A med
    for tool in $TOOLS; do
        med[$tool]=$(echo "${TIMES[$search.$tool]}" | median)
        case $tool in
            srcfind) hits="" peak=$mem ;;
            before) hits="" peak="" ;;
            zav) hits=$(grep -c '^[^:]*:[0-9]*:' "$OUT/$tool" || true) peak=$zmem ;;
            zav*) hits=$(grep -c '^[^:]*:[0-9]*:' "$OUT/$tool" || true) peak="" ;;
            *) hits=$(wc -l < "$OUT/$tool") peak="" ;;
        esac
        awk -v s="$search" -v tool="$tool" -v t="${med[$tool]}" -v b="$BYTES" -v h="$hits" -v m="$peak" \
            'BEGIN { printf "%-7s %-10s %9.3f %8.1f %10s %11s\n", s, tool, t, b / 1e6 / t, h, m }'
    done
    two=""
    [ "${TWO_CORES:-1}" != 0 ] && two=$(awk -v a="${med[zav-2c-2]}" -v b="${med[zav-2c-1]}" 'BEGIN { printf "%.2f", a / b }')
    RATIO[$search]=$(awk -v z="${med[zav]}" -v z1="${med[zav-1]}" -v g="${med[grep]}" -v r1="${med[rg-1]}" \
        -v r="${med[rg]}" -v s="${med[srcfind]}" -v two="$two" \
        'BEGIN { printf "%8.2f %8.2f %8.2f %9.2f %13s %12.2f %12.2f", z / g, z / r1, z / r, z / z1, two, s / g, s / r1 }')
    if [ -n "${BEFORE:-}" ]; then
        RATIO[$search.before]=$(awk -v z="${med[zav-before]}" -v z1="${med[zav-1]}" -v g="${med[grep]}" \
            -v r1="${med[rg-1]}" -v r="${med[rg]}" -v s="${med[before]}" \
            'BEGIN { printf "%8.2f %8.2f %8.2f %9s %13s %12.2f %12.2f", z / g, z / r1, z / r, "", "", s / g, s / r1 }')
    fi
done
echo
printf '%-7s %-7s %8s %8s %8s %9s %13s %12s %12s\n' search build zav/grep zav/rg-1 zav/rg zav/zav-1 \
    "2 cores:2t/1t" srcfind/grep srcfind/rg-1
for search in rare common ten; do
    [ -n "${BEFORE:-}" ] && printf '%-7s %-7s %s\n' "$search" before "${RATIO[$search.before]}"
    printf '%-7s %-7s %s\n' "$search" "$([ -n "${BEFORE:-}" ] && echo after || echo this)" "${RATIO[$search]}"
done
echo "(medians of $RUNS rounds; goals: zav/grep at most 0.8, zav/rg-1 at most 1.0, zav/rg (all"
echo " cores) at most 2 on the kernel corpus, on 2 cores 2 threads never slower than 1, peak"
echo " under 64 MB)"
echo "Hit lines differ by design: srcfind matches outside comments and literals."
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# ---- File counts -------------------------------------------------------------
if [ "${FILES:-1}" != 0 ]; then
    MANY=$BENCH_DIR/many
    if [ ! -f "$MANY/w20000.lst" ]; then
        # Small files with 8.3 names, linked to pieces of the corpus.
        rm -rf "$MANY"
        for n in 10000 20000; do
            mkdir -p "$MANY/w$n"
            for i in $(seq 0 $((n - 1))); do
                ln "$TREE/${SOURCES[$((i % FILE_COUNT))]}" "$MANY/w$n/$(printf 'f%05d.c' "$i")"
            done
            (cd "$MANY" && ls "w$n" | sed "s|^|w$n/|") > "$MANY/w$n.lst"
        done
    fi
    cd "$MANY"
    export ZAV_DRIVES="C:/;D:$MANY"
    builds="this"
    [ -n "${BEFORE:-}" ] && builds="before this"
    for _ in $(seq "$RUNS"); do
        for n in 10000 20000; do
            for how in wild list; do
                for b in $builds; do
                    case $how in wild) arg="w$n/*.c" ;; list) arg="@w$n.lst" ;; esac
                    case $b in this) suite=$SUITE ;; before) suite=$BEFORE_SUITE ;; esac
                    reset_db
                    timed "files.$b.$how.$n" sh -c "ZAV_DATA=$DATA '$suite/zav' find -- $COMMON '$arg' | cat > '$OUT/files'"
                done
            done
        done
    done
    echo
    printf '%-7s %-16s %9s %9s %14s\n' build "zav find $COMMON" "10 000" "20 000" "20 000/10 000"
    for b in $builds; do
        for how in wild list; do
            t10=$(echo "${TIMES[files.$b.$how.10000]}" | median)
            t20=$(echo "${TIMES[files.$b.$how.20000]}" | median)
            eval "t_$how=$t20"
            awk -v b="$b" -v h="$how" -v a="$t10" -v c="$t20" 'BEGIN { printf "%-7s %-16s %9.3f %9.3f %14.2f\n", b, (h == "wild" ? "w*/*.c" : "@w*.lst"), a, c, c / a }'
        done
        awk -v b="$b" -v w="$t_wild" -v l="$t_list" 'BEGIN { printf "%-7s wildcard/list at 20 000: %.2f\n", b, w / l }'
    done
    echo "(goals: wildcard/list at most 1; 20 000/10 000 near 2 for both)"
    cd "$CDIR"
    export ZAV_DRIVES="C:/;D:$CDIR"
fi

# ---- Profile ----------------------------------------------------------------
[ "${PROFILE:-1}" = 0 ] && exit 0
echo
echo "profile of srcfind, common identifier ($COMMON)"
reset_db
ZAV_CONSOLE=headless DBPATH=$DATA perf record -q --call-graph dwarf,16384 -F 2000 \
    -o "$BENCH_DIR/perf.data" "$SUITE/srcfind" '*ZAV*' '*GIP*' -- "$COMMON" "${FILE_ARGS[@]}" >/dev/null 2>&1
perf report -i "$BENCH_DIR/perf.data" --children --stdio --no-header -g none --percent-limit 0.5 \
    --sort symbol 2>/dev/null | grep -v '^#' | grep . | head -40
echo "full report: perf report -i $BENCH_DIR/perf.data --children"
