#!/usr/bin/env bash
# The terminal's own rows, which bench/run.sh runs last and which run alone as well: the start of
# pellacorn --version beside a program that loads Qt Core alone; the join of a set without a list
# beside cat; pellacorn md5 run once per file over many small files beside md5sum run the same
# way; and a split of a pipe beside split -b reading the same pipe. Prints its table on standard
# output, what it does on standard error.
# Usage: bench/terminal.sh BUILD_DIR WORK_DIR   (BUILD_DIR holds bin/pellacorn, bin/qt_core_start
# and bin/pellacorn_bench, built in Release; WORK_DIR is made and removed)
# Environment: BENCH_RUNS (default 5), BENCH_TERMINAL_SIZE (the file joined and piped; default 1G),
# BENCH_STARTS (starts timed in one run; default 200), BENCH_SMALL_FILES (default 1000).
set -euo pipefail
export LC_ALL=C

if (($# != 2)); then
    echo "usage: bench/terminal.sh BUILD_DIR WORK_DIR" >&2
    exit 2
fi
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/bench/figures.sh"
pellacorn=$1/bin/pellacorn
qt_core_start=$1/bin/qt_core_start
bench=$1/bin/pellacorn_bench
work=$2
runs=${BENCH_RUNS:-5}
size_text=${BENCH_TERMINAL_SIZE:-1G}
bytes=$(numfmt --from=iec "$size_text")
starts=${BENCH_STARTS:-200}
small_files=${BENCH_SMALL_FILES:-1000}
piece_text=100M
# Pieces of a tenth of a small file, so that a quick check still splits into several.
if ((bytes < 1024 * 1024 * 1024)); then
    piece_text=$(((bytes + 9) / 10))
fi

log() { echo "[$(date +%T)] $*" >&2; }
for program in "$pellacorn" "$qt_core_start" "$bench"; do
    if [[ ! -x $program ]]; then
        echo "terminal.sh: $program is missing: build it first" >&2
        exit 2
    fi
done
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
source_file=$work/source.bin
out=$work/out
fresh() {
    rm -rf "$out"
    mkdir -p "$out"
    sync
}
check_same() {
    if ! cmp -s "$1" "$2"; then
        echo "terminal.sh: $3 produced different bytes" >&2
        exit 1
    fi
}
# "seconds S": the wall time of the command, in bash, which times a loop of many runs alike.
loop_seconds() {
    local started=$EPOCHREALTIME
    "$@"
    echo "seconds $(calc "$EPOCHREALTIME - $started" 6)"
}
# Runs "$1.$2" and "$1.$3" once each for every run, the first of them swapping each run.
alternate() { # kind, variant, variant
    for ((run = 1; run <= runs; ++run)); do
        if ((run % 2)); then
            "$1.$2"
            "$1.$3"
        else
            "$1.$3"
            "$1.$2"
        fi
    done
}

# ---- start ---------------------------------------------------------------------------------------
start_loop() { # program
    local i
    for ((i = 0; i < starts; ++i)); do "$1" --version >/dev/null; done
}
start.terminal() { record start.terminal "$(loop_seconds start_loop "$pellacorn")"; }
start.floor() { record start.floor "$(loop_seconds start_loop "$qt_core_start")"; }
log "start: $runs runs of $starts starts each of pellacorn --version and of a Qt Core program"
alternate start terminal floor

# ---- join ----------------------------------------------------------------------------------------
log "generating $bytes bytes in $work"
"$bench" generate "$source_file" "$bytes"
cat "$source_file" >/dev/null
# Piece k of a set of ours in folder $1, in order (a glob would sort .0010 before .002).
ordered_pieces() { # folder
    local count k
    count=$(find "$1" -name 'source.bin.0*' | wc -l)
    for ((k = 1; k <= count; ++k)); do echo "$1/source.bin.00$k"; done
}
mkdir "$work/pieces"
"$pellacorn" split "$source_file" -s "$piece_text" -d "$work/pieces" --no-checksum
mapfile -t pieces < <(ordered_pieces "$work/pieces")
join.tool() {
    fresh
    record join.tool "$("$bench" tool --stdout "$out/source.bin" cat "${pieces[@]}")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" cat
}
join.terminal() {
    fresh
    record join.terminal "$("$bench" tool "$pellacorn" join "${pieces[0]}" -d "$out")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" "pellacorn join"
}
log "join: $runs runs each of cat and pellacorn join of ${#pieces[@]} pieces without a list"
alternate join tool terminal
rm -rf "$work/pieces"

# ---- md5 of many small files ---------------------------------------------------------------------
mkdir "$work/small"
head -c $((small_files * 4096)) "$source_file" >"$work/small.bin"
split -n "$small_files" -a 5 "$work/small.bin" "$work/small/f."
rm "$work/small.bin"
mapfile -t small < <(printf '%s\n' "$work"/small/f.* | sort)
each_file() { # output, command...
    local output=$1 file
    shift
    for file in "${small[@]}"; do "$@" "$file"; done >"$output"
}
md5_each.tool() { record md5_each.tool "$(loop_seconds each_file "$work/md5sum.txt" md5sum)"; }
md5_each.terminal() {
    record md5_each.terminal "$(loop_seconds each_file "$work/pellacorn.txt" "$pellacorn" md5)"
}
log "md5: $runs runs each of md5sum and pellacorn md5 run once for each of $small_files files"
alternate md5_each tool terminal
if ! cmp -s "$work/md5sum.txt" "$work/pellacorn.txt"; then
    echo "terminal.sh: pellacorn md5 and md5sum disagree" >&2
    exit 1
fi
rm -rf "$work/small"

# ---- split of a pipe -----------------------------------------------------------------------------
pipe_split.tool() {
    fresh
    record pipe_split.tool "$(cat "$source_file" | "$bench" tool split -b "$piece_text" - \
        "$out/source.bin.")"
    ((run > 1)) || check_same <(cat "$out"/source.bin.*) "$source_file" "split -b of a pipe"
}
pipe_split.terminal() {
    fresh
    record pipe_split.terminal "$(cat "$source_file" | "$bench" tool "$pellacorn" split - \
        --name source.bin -s "$piece_text" -d "$out")"
    ((run > 1)) || check_same <(ordered_pieces "$out" | xargs cat) "$source_file" \
        "pellacorn split of a pipe"
}
pipe_split.bare() {
    fresh
    record pipe_split.bare "$(cat "$source_file" | "$bench" tool "$pellacorn" split - \
        --name source.bin -s "$piece_text" -d "$out" --no-checksum)"
}
pipe_split.md5sum() {
    record pipe_split.md5sum "$(cat "$source_file" | "$bench" tool --stdout /dev/null md5sum)"
}
log "pipe split: $runs runs each of split -b, pellacorn split - with its list and without, and"
log "  md5sum, each reading cat's pipe"
for ((run = 1; run <= runs; ++run)); do
    # Each run begins with another of the four.
    order=(tool terminal bare md5sum tool terminal bare)
    for variant in "${order[@]:$((run % 4)):4}"; do "pipe_split.$variant"; done
done
rm -rf "$out"

# ---- the table -----------------------------------------------------------------------------------
per_start() { calc "$(med "$1.seconds") * 1000 / $starts" 2; }
timing() { # label, kind, remark
    local all=${fig[$2.seconds]}
    row "$1" "$(calc "$(median "$all")") s" "$(calc "$(least "$all")")..$(calc "$(most "$all")")" \
        "$(calc "$(med "$2.cpu_seconds")") s" "$(calc "$(med "$2.other_cores")" 2)" "$3"
}
r_start=$(ratio "$(med start.terminal.seconds)" "$(med start.floor.seconds)")
r_join=$(ratio "$(med join.terminal.seconds)" "$(med join.tool.seconds)")
r_md5=$(ratio "$(med md5_each.terminal.seconds)" "$(med md5_each.tool.seconds)")
# The split with its list against the larger of the split alone and md5sum of the same pipe.
r_pipe=$(ratio "$(med pipe_split.terminal.seconds)" \
    "$(awk -v a="$(med pipe_split.tool.seconds)" -v b="$(med pipe_split.md5sum.seconds)" \
        'BEGIN { print (a > b) ? a : b }')")
r_bare=$(ratio "$(med pipe_split.bare.seconds)" "$(med pipe_split.tool.seconds)")

echo
echo "The terminal: $size_text file ($bytes bytes) in pieces of $piece_text, median of $runs runs;"
echo "starts: $starts in a row per run; md5: $small_files files of about 4 KiB, one process each."
echo "Times of loops are bash's wall clock, with no CPU figure."
echo
row "figure" "wall" "wall min..max" "CPU" "other" "ratio (of wall) / target"
row "------" "----" "-------------" "---" "-----" "------------------------"
row "start  Qt Core alone, --version" "$(per_start start.floor) ms" "" "" "" "per start"
row "start  pellacorn --version" "$(per_start start.terminal) ms" "" "" "" \
    "$r_start x Qt Core alone (<= 1.30: $(verdict "$r_start" "<=" 1.30))"
timing "join   cat pieces > out" join.tool ""
timing "join   pellacorn join, no list" join.terminal \
    "$r_join x cat (<= 1.10: $(verdict "$r_join" "<=" 1.10))"
row "md5    md5sum, once per file" "$(calc "$(med md5_each.tool.seconds)" 2) s" "" "" "" ""
row "md5    pellacorn md5, once per file" "$(calc "$(med md5_each.terminal.seconds)" 2) s" "" "" \
    "" "$r_md5 x md5sum"
timing "pipe   split -b reading a pipe" pipe_split.tool ""
timing "pipe   md5sum reading a pipe" pipe_split.md5sum ""
timing "pipe   pellacorn split - --no-checksum" pipe_split.bare \
    "$r_bare x split -b (<= 1.10: $(verdict "$r_bare" "<=" 1.10))"
timing "pipe   pellacorn split -, with its .md5" pipe_split.terminal \
    "$r_pipe x the larger of split -b and md5sum (<= 1.10: $(verdict "$r_pipe" "<=" 1.10))"
