#!/usr/bin/env bash
# Measures Pellacorn's split, join and checksum, through the window and from the terminal, beside
# coreutils and a plain 4096-byte copy loop,
# the same through a window on a virtual X display with the accessibility bus on, the window's
# timer lateness while all three run at once, the split's peak memory, and the terminal's split and
# join on an XFS image, where a copy can share blocks; prints one table. Usage: bench/run.sh [size,
# e.g. 512M or 2G; default 2G]
# Environment: BENCH_DIR (default /var/tmp/pellacorn-bench), BENCH_RUNS (default 5),
# BENCH_BUILD_DIR (default <repository>/build-bench), BENCH_XFS_SIZE (the file on the XFS image;
# default 4G).
set -euo pipefail
export LC_ALL=C

size_text=${1:-2G}
bytes=$(numfmt --from=iec "$size_text")
runs=${BENCH_RUNS:-5}
piece_bytes=$((100 * 1024 * 1024))
if ((bytes <= piece_bytes)); then
    echo "run.sh: the file must be larger than one 100 MiB piece" >&2
    exit 2
fi
if ((runs < 1)); then
    echo "run.sh: BENCH_RUNS must be at least 1" >&2
    exit 2
fi
xfs_size_text=${BENCH_XFS_SIZE:-4G}
xfs_bytes=$(numfmt --from=iec "$xfs_size_text")
mib_bytes=$((1024 * 1024))
# Two pieces, the size less 1 MiB and 1 MiB (4095M and 1M at 4 GiB): both whole 4 KiB blocks, which
# is what lets a filesystem share the source's blocks with them.
if ((xfs_bytes % mib_bytes != 0 || xfs_bytes < 2 * mib_bytes)); then
    echo "run.sh: BENCH_XFS_SIZE must be a whole number of MiB, at least 2M" >&2
    exit 2
fi
xfs_piece_text=$((xfs_bytes / mib_bytes - 1))M
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$repo/scripts/setup.sh" build bench
build=${BENCH_BUILD_DIR:-$repo/build-bench}
bench_dir=${BENCH_DIR:-/var/tmp/pellacorn-bench}
started=$EPOCHREALTIME
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

log() { echo "[$(date +%T)] $*" >&2; }

log "building Release in $build"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLACORN_BUILD_TESTS=OFF \
    -DPELLACORN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target pellacorn_bench pellacorn >/dev/null
bench=$build/bin/pellacorn_bench
pellacorn=$build/bin/pellacorn
# The same measurement on a virtual X display, as on a desktop with a screen reader.
on_display() { "$repo/bench/with-display.sh" "$bench" "$bench" "$@" 2>/dev/null; }

mkdir -p "$bench_dir"
work=$(mktemp -d "$bench_dir/run.XXXXXX")
xfs_image=$work/xfs.img
xfs_mount=$work/xfs
# The XFS image is unmounted and its loop device detached before the run folder goes, on every
# way out: an interrupted or failed run must not leave a device attached.
cleanup() {
    set +e
    if mountpoint -q "$xfs_mount"; then
        for _ in 1 2 3 4 5; do
            umount "$xfs_mount" 2>/dev/null && break
            sleep 1
        done
        if mountpoint -q "$xfs_mount"; then
            echo "run.sh: $xfs_mount stays busy; detaching it lazily" >&2
            umount -l "$xfs_mount"
        fi
    fi
    if [[ -e $xfs_image ]]; then
        for device in $(losetup -n -O NAME -j "$xfs_image" 2>/dev/null); do
            losetup -d "$device"
        done
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
mkdir "$work/config"
mkdir -m 700 "$work/runtime"
# The window keeps its settings and runtime files inside the run folder, away from the user's.
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime

# ---- helpers -------------------------------------------------------------------------------------
# The value of the line "NAME value" in TEXT.
value() { awk -v name="$1" '$1 == name { print $2 }' <<<"$2"; }
median() {
    printf '%s\n' $1 | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
least() { printf '%s\n' $1 | sort -g | head -n 1; }
most() { printf '%s\n' $1 | sort -g | tail -n 1; }
calc() { awk "BEGIN { printf \"%.${2:-3}f\", $1 }"; }
# An empty output folder, with the previous run's writes off the disk queue.
fresh() {
    rm -rf "$1"
    mkdir -p "$1"
    sync
}
# Byte-for-byte check of a result against the source; once per kind, outside the timings.
check_same() {
    if ! cmp -s "$1" "$2"; then
        echo "run.sh: $3 produced different bytes" >&2
        exit 1
    fi
}
# Every figure of every run, by kind: fig[kind.name] is a space-separated list.
declare -A fig
record() { # kind, output of one measurement
    local name
    for name in $(awk '{ print $1 }' <<<"$2"); do
        [[ $name == digest ]] || fig[$1.$name]+=" $(value "$name" "$2")"
    done
}
# The median of a figure over the runs.
med() { median "${fig[$1]}"; }

# The blocks a run added, in KiB, as "counter after the run" minus "counter before it", both taken
# once the kernel has written everything out (until then ext4 and XFS count reservations, which
# overshoot). Two counters, each exact where it is used:
# - on this machine's disk, the blocks of the files in the output folder: other processes writing
#   to the same disk meanwhile move df's total but not these; ext4 shares no block between files.
files_kib() {
    sync
    find "$out" -type f -printf '%b\n' | awk '{ sum += $1 } END { printf "%.0f\n", sum / 2 }'
}
# - on the XFS image, the filesystem's used blocks (df): a file's own count includes blocks it
#   shares with another in full, so only the free space shows what sharing saved; nothing but the
#   bench writes to the image.
filesystem_kib() {
    sync
    df --output=used -B1K "$out" | tail -n 1
}
blocks_counter=files_kib

source_file=$work/source.bin
out=$work/out
piece_count=$(((bytes + piece_bytes - 1) / piece_bytes))
# Piece k of our naming in folder $1, in order (a glob would sort .0010 before .002); by default
# those of the source file.
ordered_pieces() { # folder, [file name, piece count]
    local k
    for ((k = 1; k <= ${3:-$piece_count}; ++k)); do echo "$1/${2:-source.bin}.00$k"; done
}

# ---- measurements --------------------------------------------------------------------------------
log "generating $bytes bytes of random-looking data in $work"
"$bench" generate "$source_file" "$bytes"
cat "$source_file" >/dev/null # page cache warm

# Runs "$1.$2", "$1.$3"... once each for every run into an empty $out, starting with a different
# one each time, so that a drift of the machine's load falls on all alike; records the blocks each
# added as $1.$2.added_kib...
rotate_runs() { # kind, variants...
    local kind=$1 i variant before
    shift
    local order=("$@")
    for ((run = 1; run <= runs; ++run)); do
        for ((i = 0; i < ${#order[@]}; ++i)); do
            variant=${order[(run + i) % ${#order[@]}]}
            fresh "$out"
            before=$($blocks_counter)
            "$kind.$variant"
            fig[$kind.$variant.added_kib]+=" $(($($blocks_counter) - before))"
        done
    done
}

split.ours() {
    record split.ours "$("$bench" split "$source_file" "$out/" "$piece_bytes")"
    ((run > 1)) || check_same <(ordered_pieces "$out" | xargs cat) "$source_file" SplitWorker
}
split.floor() {
    record split.floor "$("$bench" floor-split "$source_file" "$out/" "$piece_bytes")"
    ((run > 1)) || check_same <(ordered_pieces "$out" | xargs cat) "$source_file" "the floor split"
}
split.tool() {
    record split.tool "$("$bench" tool split -b 100M "$source_file" "$out/source.bin.")"
    ((run > 1)) || check_same <(cat "$out"/source.bin.*) "$source_file" "split -b 100M"
}
split.terminal() {
    record split.terminal "$("$bench" tool "$pellacorn" split "$source_file" -s 100M -d "$out")"
    ((run > 1)) || check_same <(ordered_pieces "$out" | xargs cat) "$source_file" "pellacorn split"
}
# The digest that the set's checksum list must hold, once, outside the timings.
source_md5=$(md5sum <"$source_file" | cut -d' ' -f1)
split.checksum() {
    record split.checksum "$("$bench" tool "$pellacorn" split "$source_file" -s 100M -d "$out" \
        --checksum)"
    ((run > 1)) || check_same <(ordered_pieces "$out" | xargs cat) "$source_file" \
        "pellacorn split --checksum"
    if ((run == 1)) && [[ $(cut -d' ' -f1 "$out/source.bin.md5") != "$source_md5" ]]; then
        echo "run.sh: pellacorn split --checksum wrote another digest than md5sum's" >&2
        exit 1
    fi
}
log "split: $runs runs each of SplitWorker, the 4096-byte floor, split -b 100M, pellacorn split"
log "and pellacorn split --checksum"
rotate_runs split ours floor tool terminal checksum

log "join: $runs runs each of JoinWorker, the 4096-byte floor, cat and pellacorn join"
fresh "$work/pieces"
"$bench" split "$source_file" "$work/pieces/" "$piece_bytes" >/dev/null
mapfile -t pieces < <(ordered_pieces "$work/pieces")
cat "${pieces[@]}" >/dev/null
join.ours() {
    record join.ours "$("$bench" join "${pieces[0]}" "$out/")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" JoinWorker
}
join.floor() {
    record join.floor "$("$bench" floor-join "${pieces[0]}" "$out/")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" "the floor join"
}
join.tool() {
    record join.tool "$("$bench" tool --stdout "$out/source.bin" cat "${pieces[@]}")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" cat
}
join.terminal() {
    record join.terminal "$("$bench" tool "$pellacorn" join "${pieces[0]}" -d "$out")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" "pellacorn join"
}
# The same pieces, linked into a folder of their own beside their checksum list, which every join
# there checks.
fresh "$work/listed"
ln "${pieces[@]}" "$work/listed/"
echo "$source_md5  source.bin" >"$work/listed/source.bin.md5"
join.checksum() {
    record join.checksum "$("$bench" tool "$pellacorn" join "$work/listed/source.bin.001" -d "$out")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" "pellacorn join of a listed set"
}
rotate_runs join ours floor tool terminal checksum
log "join over an existing file: $runs runs of pellacorn join, which flushes the new file before it"
log "takes the old one's place"
for ((run = 1; run <= runs; ++run)); do
    fresh "$out"
    echo "an older file of the joined name" >"$out/source.bin"
    sync
    record join.replace "$("$bench" tool "$pellacorn" join "${pieces[0]}" -d "$out")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" "pellacorn join over a file"
done
rm -rf "$out"

log "checksum: $runs runs each of ComputeFileMD5, md5sum and pellacorn md5"
for ((run = 1; run <= runs; ++run)); do
    result=$("$bench" md5 "$source_file")
    record md5.ours "$result"
    record md5.tool "$("$bench" tool --stdout "$work/md5sum.txt" md5sum "$source_file")"
    record md5.terminal "$("$bench" tool --stdout "$work/pellacorn-md5.txt" "$pellacorn" md5 \
        "$source_file")"
    expected=$(cut -d' ' -f1 "$work/md5sum.txt")
    if [[ $(value digest "$result") != "$expected" ]]; then
        echo "run.sh: ComputeFileMD5 and md5sum disagree" >&2
        exit 1
    fi
    if ! cmp -s "$work/pellacorn-md5.txt" "$work/md5sum.txt"; then
        echo "run.sh: pellacorn md5 and md5sum disagree" >&2
        exit 1
    fi
done

log "display: $runs runs each of a split, a join and a window checksum on Xvfb with the"
log "  accessibility bus and a listener, beside the window checksum offscreen"
for ((run = 1; run <= runs; ++run)); do
    fresh "$out"
    record display.split "$(on_display split "$source_file" "$out/" "$piece_bytes")"
    fresh "$out"
    record display.join "$(on_display join "${pieces[0]}" "$out/")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" "JoinWorker on the display"
    for where in offscreen display; do
        if [[ $where == offscreen ]]; then
            result=$("$bench" window-md5 "$source_file")
        else
            result=$(on_display window-md5 "$source_file")
        fi
        if [[ $(value digest "$result") != "$expected" ]]; then
            echo "run.sh: the window's checksum ($where) is wrong" >&2
            exit 1
        fi
        record "md5win.$where" "$result"
    done
done
rm -rf "$out"

series_count=10
log "display: $series_count splits of 1 GiB in a row in one window, offscreen and on the display"
"$bench" generate "$work/series.bin" $((1024 * 1024 * 1024))
cat "$work/series.bin" >/dev/null
# Offscreen before and after, so that a drift of the machine's load falls on both sides.
series_offscreen=""
for where in offscreen display offscreen; do
    fresh "$out"
    if [[ $where == offscreen ]]; then
        series_offscreen+=$'\n'$("$bench" split-series "$work/series.bin" "$out/" "$piece_bytes" \
            "$series_count")
    else
        series_display=$(on_display split-series "$work/series.bin" "$out/" "$piece_bytes" \
            "$series_count")
    fi
done
rm -rf "$out" "$work/series.bin"

log "responsiveness: $runs runs of a split, a join and a window checksum at once, and as many of"
log "  the same work on plain threads beside a plain sleeping thread (the machine's own lateness)"
# The checksum reads a copy: the split holds the source for itself, which a checksum respects.
cp "$source_file" "$work/copy.bin"
for ((run = 1; run <= runs; ++run)); do
    fresh "$out"
    mkdir "$out/split" "$out/join"
    result=$("$bench" responsiveness "$source_file" "$out/split/" "${pieces[0]}" "$out/join/" \
        "$work/copy.bin")
    if [[ $(value digest "$result") != "$expected" ]]; then
        echo "run.sh: the window's checksum is wrong" >&2
        exit 1
    fi
    ((run > 1)) || check_same "$out/join/source.bin" "$source_file" "the join beside the others"
    record live "$result"
    fresh "$out"
    mkdir "$out/split" "$out/join"
    record plain "$("$bench" lateness-floor "$source_file" "$out/split/" "${pieces[0]}" "$out/join/" \
        "$work/copy.bin")"
done
rm -rf "$out" "$work/copy.bin" "$work/pieces"

log "peak memory: $runs splits each of 1 GiB (random) and 4 GiB (sparse), ours and split -b 100M"
"$bench" generate "$work/mem1.bin" $((1024 * 1024 * 1024))
truncate -s 4G "$work/mem4.bin"
for ((run = 1; run <= runs; ++run)); do
    for size in 1 4; do
        fresh "$out"
        record "mem$size.ours" "$("$bench" split "$work/mem$size.bin" "$out/" "$piece_bytes")"
        fresh "$out"
        /usr/bin/time -f %M -o "$work/rss.txt" split -b 100M "$work/mem$size.bin" "$out/x."
        fig[mem$size.tool.peak_rss_kib]+=" $(cat "$work/rss.txt")"
    done
done
rm -rf "$out" "$work/mem1.bin" "$work/mem4.bin"

# ---- the terminal on an XFS image ----------------------------------------------------------------
# A sparse image three times the file and 1 GiB more: the source, the pieces the join reads and the
# joined file at once, even where nothing is shared.
xfs_image_bytes=$((3 * xfs_bytes + 1024 * mib_bytes))
xfs_skip="" # why the XFS rows are missing, when they are
# Makes the image and mounts it; when it cannot, sets xfs_skip to why.
mount_xfs_image() {
    local output
    if (($(id -u) != 0)); then
        xfs_skip="mounting an image through a loop device needs root"
        return 1
    fi
    if ! command -v mkfs.xfs >/dev/null; then
        xfs_skip="mkfs.xfs is missing (scripts/setup.sh bench installs xfsprogs)"
        return 1
    fi
    if (($(df --output=avail -B1 "$bench_dir" | tail -n 1) < xfs_image_bytes)); then
        xfs_skip="$bench_dir has less than the $(numfmt --to=iec "$xfs_image_bytes") it needs free"
        return 1
    fi
    truncate -s "$xfs_image_bytes" "$xfs_image"
    if ! output=$(mkfs.xfs -q "$xfs_image" 2>&1); then
        xfs_skip="mkfs.xfs failed: $(head -n 1 <<<"$output")"
        return 1
    fi
    mkdir "$xfs_mount"
    if ! output=$(mount -o loop "$xfs_image" "$xfs_mount" 2>&1); then
        xfs_skip="the image cannot be mounted through a loop device: $(head -n 1 <<<"$output")"
        return 1
    fi
}
disk_image=$xfs_mount/disk.img
xfs_split.tool() {
    record xfs_split.tool "$("$bench" tool split -b "$xfs_piece_text" "$disk_image" "$out/disk.img.")"
    ((run > 1)) || check_same <(cat "$out"/disk.img.*) "$disk_image" "split -b on XFS"
}
xfs_split.terminal() {
    record xfs_split.terminal "$("$bench" tool "$pellacorn" split "$disk_image" -s "$xfs_piece_text" \
        -d "$out")"
    ((run > 1)) || check_same <(ordered_pieces "$out" disk.img 2 | xargs cat) "$disk_image" \
        "pellacorn split on XFS"
}
xfs_join.tool() {
    record xfs_join.tool "$("$bench" tool --stdout "$out/disk.img" cat "${xfs_pieces[@]}")"
    ((run > 1)) || check_same "$out/disk.img" "$disk_image" "cat on XFS"
}
xfs_join.terminal() {
    record xfs_join.terminal "$("$bench" tool "$pellacorn" join "${xfs_pieces[0]}" -d "$out")"
    ((run > 1)) || check_same "$out/disk.img" "$disk_image" "pellacorn join on XFS"
}
log "XFS: a $(numfmt --to=iec "$xfs_image_bytes") sparse image through a loop device"
if mount_xfs_image; then
    xfs_device=$(findmnt -n -o SOURCE "$xfs_mount")
    xfs_reflink=$(xfs_info "$xfs_mount" | grep -o 'reflink=[0-9]' || echo "reflink unknown")
    log "XFS: $xfs_device, $xfs_reflink; generating $xfs_bytes bytes and syncing them to the image"
    "$bench" generate "$disk_image" "$xfs_bytes"
    # The kernel shares only blocks that are on the disk: dirty pages are written out first.
    sync
    cat "$disk_image" >/dev/null
    out=$xfs_mount/out
    blocks_counter=filesystem_kib
    log "XFS split: $runs runs each of split -b $xfs_piece_text and pellacorn split -s $xfs_piece_text"
    rotate_runs xfs_split tool terminal
    log "XFS join: $runs runs each of cat and pellacorn join"
    fresh "$xfs_mount/pieces"
    split -b "$xfs_piece_text" -a 3 --numeric-suffixes=1 "$disk_image" "$xfs_mount/pieces/disk.img."
    mapfile -t xfs_pieces < <(ordered_pieces "$xfs_mount/pieces" disk.img 2)
    rotate_runs xfs_join tool terminal
    umount "$xfs_mount"
else
    log "XFS: skipped: $xfs_skip"
fi

# ---- the table -----------------------------------------------------------------------------------
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
memory=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
filesystem=$(findmnt -n -o FSTYPE -T "$bench_dir" 2>/dev/null || stat -f -c %T "$bench_dir")

ratio() { calc "$1 / $2" 2; }
verdict() {
    awk -v v="$1" -v op="$2" -v limit="$3" \
        'BEGIN {
            ok = (op == "<=") ? v <= limit : (op == "<") ? v < limit : v >= limit
            print ok ? "met" : "MISSED"
        }'
}
row() { # label, wall, wall min..max, CPU, other, remark, [blocks added]
    printf '%-40s %10s %-17s %8s %6s %19s  %s\n' "$1" "$2" "$3" "$4" "$5" "${7:-}" "$6"
}
# The median blocks a kind added, as a share of a file of $2 bytes.
added_share() { calc "$(med "$1.added_kib") * 1024 * 100 / $2" 2; }
timing() { # label, kind, remark, [the file's bytes, for the blocks added]
    local all=${fig[$2.seconds]} added=""
    if [[ -n ${fig[$2.added_kib]:-} ]]; then
        added="$(calc "$(med "$2.added_kib") / 1024" 2) MiB $(added_share "$2" "${4:-$bytes}")%"
    fi
    row "$1" "$(calc "$(median "$all")") s" "$(calc "$(least "$all")")..$(calc "$(most "$all")")" \
        "$(calc "$(med "$2.cpu_seconds")") s" "$(calc "$(med "$2.other_cores")" 2)" "$3" "$added"
}
mbps() { calc "$bytes / 1000000 / $1" 0; }
throughput() { # label, kind, remark
    local all=${fig[$2.seconds]}
    row "$1" "$(mbps "$(median "$all")") MB/s" "$(mbps "$(most "$all")")..$(mbps "$(least "$all")")" \
        "$(calc "$(med "$2.cpu_seconds")") s" "$(calc "$(med "$2.other_cores")" 2)" "$3"
}
mib() { calc "$(med "$1") / 1024" 1; }
# Ours on the XFS image against the tool, and its targets: under a second, and under 1% of the file
# in new blocks.
xfs_targets() { # kind, the tool's name
    echo "$(calc "$(med "$1.terminal.seconds") / $(med "$1.tool.seconds")") x $2" \
        "(< 1 s: $(verdict "$(med "$1.terminal.seconds")" "<" 1)," \
        "< 1% added: $(verdict "$(added_share "$1.terminal" "$xfs_bytes")" "<" 1))"
}
ms() { calc "$(med "live.$1")" 1; }

r_split=$(ratio "$(med split.ours.seconds)" "$(med split.floor.seconds)")
r_join=$(ratio "$(med join.ours.seconds)" "$(med join.floor.seconds)")
r_md5=$(ratio "$(med md5.tool.seconds)" "$(med md5.ours.seconds)")
r_tsplit=$(ratio "$(med split.terminal.seconds)" "$(med split.tool.seconds)")
r_tjoin=$(ratio "$(med join.terminal.seconds)" "$(med join.tool.seconds)")
# A job with the checksum against the larger of the same job without it and md5sum of the file.
larger() { awk -v a="$1" -v b="$2" 'BEGIN { print (a > b) ? a : b }'; }
r_csplit=$(ratio "$(med split.checksum.seconds)" \
    "$(larger "$(med split.terminal.seconds)" "$(med md5.tool.seconds)")")
r_cjoin=$(ratio "$(med join.checksum.seconds)" \
    "$(larger "$(med join.terminal.seconds)" "$(med md5.tool.seconds)")")
r_tmd5=$(ratio "$(med md5.tool.seconds)" "$(med md5.terminal.seconds)")
r_dsplit=$(ratio "$(med display.split.seconds)" "$(med split.ours.seconds)")
r_djoin=$(ratio "$(med display.join.seconds)" "$(med join.ours.seconds)")
r_dmd5=$(ratio "$(med md5win.display.seconds)" "$(med md5win.offscreen.seconds)")
series_values() { for ((k = 1; k <= series_count; ++k)); do value "seconds_$k" "$1"; done | xargs; }
series_off_all=$(series_values "$series_offscreen")
series_display_all=$(series_values "$series_display")
series_off_median=$(median "$series_off_all")
series_ratios=$(for v in $series_display_all; do printf '%s ' "$(ratio "$v" "$series_off_median")"; done)
series_within=$(for v in $series_display_all; do
    verdict "$(ratio "$v" "$series_off_median")" "<=" 1.10
done | grep -c '^met$' || true)

echo
echo "Pellacorn benchmarks: $size_text file ($bytes bytes), 100 MiB pieces, median of $runs runs"
echo "Machine: $(nproc) cores, $cpu, $memory RAM, kernel $(uname -r), $bench_dir on $filesystem"
echo "Load average before/after: $load_before / $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Page cache warm; no output is fsynced, neither ours nor the tools', but for the join over an"
echo "existing file, which is flushed before it replaces that file. Our times run from the"
echo "job's start to its end inside the process (the window already up); the tools' include their"
echo "start. CPU = user+sys of the measured process; other = cores kept busy by other processes."
echo "Blocks added: what the output files hold once written out (sync), in MiB and as a share of"
echo "the file."
echo
row "figure" "wall" "wall min..max" "CPU" "other" "ratio (of wall) / target" "blocks added"
row "------" "----" "-------------" "---" "-----" "------------------------" "------------"
timing "split  SplitWorker + TfrmMain" split.ours \
    "$r_split x floor, $(ratio "$(med split.ours.seconds)" "$(med split.tool.seconds)") x split (<= 1.10 x floor: $(verdict "$r_split" "<=" 1.10))"
timing "split  floor: 4096-byte pread/pwrite" split.floor \
    "CPU: ours $(ratio "$(med split.ours.cpu_seconds)" "$(med split.floor.cpu_seconds)") x floor"
timing "split  split -b 100M" split.tool ""
timing "split  pellacorn split -s 100M" split.terminal \
    "$r_tsplit x split, $(ratio "$(med split.terminal.seconds)" "$(med split.floor.seconds)") x floor (<= 0.80 x split: $(verdict "$r_tsplit" "<=" 0.80))"
timing "join   JoinWorker + TfrmMain" join.ours \
    "$r_join x floor, $(ratio "$(med join.ours.seconds)" "$(med join.tool.seconds)") x cat (<= 1.10 x floor: $(verdict "$r_join" "<=" 1.10))"
timing "join   floor: 4096-byte pread/pwrite" join.floor \
    "CPU: ours $(ratio "$(med join.ours.cpu_seconds)" "$(med join.floor.cpu_seconds)") x floor"
timing "join   cat pieces > out" join.tool ""
timing "join   pellacorn join" join.terminal \
    "$r_tjoin x cat, $(ratio "$(med join.terminal.seconds)" "$(med join.floor.seconds)") x floor (<= 1.10 x cat: $(verdict "$r_tjoin" "<=" 1.10))"
timing "split  pellacorn split --checksum" split.checksum \
    "$r_csplit x the larger of pellacorn split and md5sum (<= 1.10: $(verdict "$r_csplit" "<=" 1.10))"
timing "join   pellacorn join, set with its .md5" join.checksum \
    "$r_cjoin x the larger of pellacorn join and md5sum (<= 1.10: $(verdict "$r_cjoin" "<=" 1.10))"
timing "join   pellacorn join over an existing file" join.replace \
    "$(ratio "$(med join.replace.seconds)" "$(med join.terminal.seconds)") x into a new name (flushed before the rename)"
throughput "md5    ComputeFileMD5" md5.ours "$r_md5 x md5sum (>= 0.95: $(verdict "$r_md5" ">=" 0.95))"
throughput "md5    md5sum" md5.tool \
    "CPU: ours $(ratio "$(med md5.ours.cpu_seconds)" "$(med md5.tool.cpu_seconds)") x md5sum"
throughput "md5    pellacorn md5" md5.terminal \
    "$r_tmd5 x md5sum (>= 1.00: $(verdict "$r_tmd5" ">=" 1.00))"
timing "split  SplitWorker, Xvfb + a11y" display.split \
    "$r_dsplit x offscreen SplitWorker (<= 1.10: $(verdict "$r_dsplit" "<=" 1.10))"
timing "join   JoinWorker, Xvfb + a11y" display.join \
    "$r_djoin x offscreen JoinWorker (<= 1.10: $(verdict "$r_djoin" "<=" 1.10))"
timing "md5    window checksum, Xvfb + a11y" md5win.display \
    "$r_dmd5 x offscreen window (<= 1.10: $(verdict "$r_dmd5" "<=" 1.10))"
timing "md5    window checksum, offscreen" md5win.offscreen ""
row "1 GiB splits in a row, offscreen" "$(calc "$series_off_median") s" \
    "$(calc "$(least "$series_off_all")")..$(calc "$(most "$series_off_all")")" "" "" \
    "median of twice $series_count in one window"
row "  the same on Xvfb + a11y: slowest" "$(calc "$(most "$series_display_all")") s" \
    "$(calc "$(least "$series_display_all")")..$(calc "$(most "$series_display_all")")" "" "" \
    "each / offscreen median: $series_ratios"
row "  within 10% of offscreen" "$series_within of $series_count" "" "" "" \
    "(all: $( ((series_within == series_count)) && echo met || echo MISSED))"
row "window timer lateness, idle p50/p99/max" "$(ms idle_p50_ms)/$(ms idle_p99_ms)/$(ms idle_max_ms)" "ms" \
    "" "" ""
row "  3 jobs at once: p50" "$(ms all3_p50_ms) ms" "" "" "" "($(med live.all3_samples) ticks a run)"
row "  3 jobs at once: p99" "$(ms all3_p99_ms) ms" "worst run $(calc "$(most "${fig[live.all3_p99_ms]}")" 1)" \
    "" "" "<= 16 ms: $(verdict "$(med live.all3_p99_ms)" "<=" 16)"
row "  3 jobs at once: max" "$(ms all3_max_ms) ms" "worst run $(calc "$(most "${fig[live.all3_max_ms]}")" 1)" \
    "" "" "<= 50 ms: $(verdict "$(med live.all3_max_ms)" "<=" 50)"
row "  latest tick: waiting for a CPU/running" "$(ms all3_max_wait_ms)/$(ms all3_max_run_ms)" "ms" "" "" \
    "window thread during that tick"
row "  any job running: p99/max" "$(ms any_p99_ms)/$(ms any_max_ms)" "ms" "" "" ""
row "  window thread: CPU/waiting for a CPU" "$(ms window_run_ms)/$(ms window_wait_ms)" "ms a run" "" \
    "$(calc "$(med live.other_cores)" 2)" "while the 3 jobs ran"
row "  reference, no Qt: p50/p99/max" \
    "$(calc "$(med plain.all3_p50_ms)" 1)/$(calc "$(med plain.all3_p99_ms)" 1)/$(calc "$(med plain.all3_max_ms)" 1)" \
    "ms" "" "" "plain thread beside floor copies + md5 loop"
row "  jobs' ends: split/join/md5" "$(calc "$(med live.split_seconds)" 1)/$(calc "$(med live.join_seconds)" 1)/$(calc "$(med live.checksum_seconds)" 1)" \
    "s" "" "" ""
for size in 1 4; do
    kind=$([[ $size == 1 ]] && echo "random data" || echo "sparse file")
    row "peak RSS  split $size GiB ($kind)" "$(mib "mem$size.ours.peak_rss_kib") MiB" \
        "window alone $(mib "mem$size.ours.window_rss_kib")" "" "" \
        "split -b 100M: $(mib "mem$size.tool.peak_rss_kib") MiB (<= 80 MiB: $(verdict "$(mib "mem$size.ours.peak_rss_kib")" "<=" 80))"
done

echo
if [[ -n $xfs_skip ]]; then
    echo "XFS image: skipped: $xfs_skip"
else
    echo "On XFS: the terminal beside split and cat, $xfs_size_text file ($xfs_bytes bytes) in pieces of"
    echo "$xfs_piece_text, median of $runs runs, on a $(numfmt --to=iec "$xfs_image_bytes") sparse image"
    echo "under $bench_dir mounted through $xfs_device; xfs_info: $xfs_reflink."
    echo "The source was synced to the image first: the kernel shares only blocks that are on the"
    echo "disk. Blocks added: the image's used blocks (df) after the run and a sync, less before."
    echo
    row "figure" "wall" "wall min..max" "CPU" "other" "ratio (of wall) / target" "blocks added"
    row "------" "----" "-------------" "---" "-----" "------------------------" "------------"
    timing "split  split -b $xfs_piece_text" xfs_split.tool "" "$xfs_bytes"
    timing "split  pellacorn split -s $xfs_piece_text" xfs_split.terminal \
        "$(xfs_targets xfs_split split)" "$xfs_bytes"
    timing "join   cat pieces > out" xfs_join.tool "" "$xfs_bytes"
    timing "join   pellacorn join" xfs_join.terminal "$(xfs_targets xfs_join cat)" "$xfs_bytes"
fi
echo
echo "Total run time: $(calc "($EPOCHREALTIME - $started) / 60" 1) min"
