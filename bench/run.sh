#!/usr/bin/env bash
# Measures what README's Performance section cites and prints it as one table: the window's split,
# join and checksum, driven through its controls, beside a plain 4096-byte copy loop and md5sum;
# the terminal's split, join and md5 beside split, cat and md5sum; what a set's checksum list
# costs; recovery files made and used against par2; the terminal's split and join on an XFS
# image, where a copy can share blocks; and last the terminal's own rows of bench/terminal.sh (its
# start, a join, md5 per file, a split of a pipe).
# Usage: bench/run.sh [SIZE | quick]   SIZE like 512M or 2G, default 2G; quick is a 512M file,
# 3 runs and a 1G file on XFS.
# Environment: BENCH_DIR (default /var/tmp/pellacorn-bench), BENCH_RUNS (default 5),
# BENCH_BUILD_DIR (default <repository>/build-bench), BENCH_XFS_SIZE (the file on the XFS image;
# default 4G), BENCH_RECOVERY_SIZE (the file of the recovery rows; default 1G).
set -euo pipefail
export LC_ALL=C

size_text=${1:-2G}
default_runs=5
default_xfs_size=4G
default_recovery_size=1G
if [[ $size_text == quick ]]; then
    size_text=512M
    default_runs=3
    default_xfs_size=1G
    default_recovery_size=512M
fi
bytes=$(numfmt --from=iec "$size_text")
runs=${BENCH_RUNS:-$default_runs}
piece_mib=100
piece_bytes=$((piece_mib * 1024 * 1024))
if ((bytes <= piece_bytes)); then
    echo "run.sh: the file must be larger than one $piece_mib MiB piece" >&2
    exit 2
fi
if ((runs < 1)); then
    echo "run.sh: BENCH_RUNS must be at least 1" >&2
    exit 2
fi
xfs_size_text=${BENCH_XFS_SIZE:-$default_xfs_size}
xfs_bytes=$(numfmt --from=iec "$xfs_size_text")
mib_bytes=$((1024 * 1024))
# Two pieces, the size less 1 MiB and 1 MiB (4095M and 1M at 4 GiB): both whole 4 KiB blocks, which
# is what lets a filesystem share the source's blocks with them.
if ((xfs_bytes % mib_bytes != 0 || xfs_bytes < 2 * mib_bytes)); then
    echo "run.sh: BENCH_XFS_SIZE must be a whole number of MiB, at least 2M" >&2
    exit 2
fi
xfs_piece_text=$((xfs_bytes / mib_bytes - 1))M
recovery_text=${BENCH_RECOVERY_SIZE:-$default_recovery_size}
recovery_bytes=$(numfmt --from=iec "$recovery_text")
if ((recovery_bytes <= piece_bytes)); then
    echo "run.sh: BENCH_RECOVERY_SIZE must be larger than one $piece_mib MiB piece" >&2
    exit 2
fi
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
cmake --build "$build" --target pellacorn_bench pellacorn qt_core_start >/dev/null
bench=$build/bin/pellacorn_bench
pellacorn=$build/bin/pellacorn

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
# The window keeps its settings and runtime files inside the run folder, away from the user's, and
# so starts in English with its default choices.
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime

# ---- helpers -------------------------------------------------------------------------------------
# value, median, least, most, calc, record, med, ratio, verdict and row, shared with terminal.sh.
source "$repo/bench/figures.sh"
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

# Runs "$1.$2", "$1.$3"... once each for every run into an empty $out, starting with a different
# one each time and going the other way round every other run, so that a drift of the machine's
# load, and what a heavy run leaves the disk to do, fall on all alike rather than on the one that
# always came after it; records the blocks each added as $1.$2.added_kib...
rotate_runs() { # kind, variants...
    local kind=$1 i step variant before
    shift
    local order=("$@")
    for ((run = 1; run <= runs; ++run)); do
        for ((i = 0; i < ${#order[@]}; ++i)); do
            step=$((run % 2 ? i : -i))
            variant=${order[(run + step + ${#order[@]}) % ${#order[@]}]}
            fresh "$out"
            before=$($blocks_counter)
            "$kind.$variant"
            fig[$kind.$variant.added_kib]+=" $(($($blocks_counter) - before))"
        done
    done
}

# ---- measurements --------------------------------------------------------------------------------
log "generating $bytes bytes of random-looking data in $work"
"$bench" generate "$source_file" "$bytes"
cat "$source_file" >/dev/null # page cache warm
# The digest that md5sum gives, which every checksum of ours must give too; outside the timings.
source_md5=$(md5sum <"$source_file" | cut -d' ' -f1)

# The whole file's line, last in the set's checksum list that a split wrote, must give md5sum's
# digest.
check_list() { # what wrote it
    if ((run == 1)) && [[ $(tail -n 1 "$out/source.bin.md5" | cut -d' ' -f1) != "$source_md5" ]]; then
        echo "run.sh: $1 wrote another digest than md5sum's" >&2
        exit 1
    fi
}
split.window() {
    record split.window "$("$bench" window-split "$source_file" "$out/" "$piece_mib")"
    ((run > 1)) || check_same <(ordered_pieces "$out" | xargs cat) "$source_file" \
        "the window's split"
    check_list "the window's split"
}
split.windowbare() {
    record split.windowbare "$("$bench" window-split-unlisted "$source_file" "$out/" "$piece_mib")"
    ((run > 1)) || check_same <(ordered_pieces "$out" | xargs cat) "$source_file" \
        "the window's split without its list"
    if [[ -e $out/source.bin.md5 ]]; then
        echo "run.sh: the window's split with its box off left a checksum list" >&2
        exit 1
    fi
}
split.floor() {
    record split.floor "$("$bench" floor-split "$source_file" "$out/" "$piece_mib")"
    ((run > 1)) || check_same <(ordered_pieces "$out" | xargs cat) "$source_file" "the floor split"
}
split.tool() {
    record split.tool "$("$bench" tool split -b "${piece_mib}M" "$source_file" "$out/source.bin.")"
    ((run > 1)) || check_same <(cat "$out"/source.bin.*) "$source_file" "split -b ${piece_mib}M"
}
split.terminal() {
    record split.terminal "$("$bench" tool "$pellacorn" split "$source_file" -s "${piece_mib}M" \
        -d "$out")"
    ((run > 1)) || check_same <(ordered_pieces "$out" | xargs cat) "$source_file" "pellacorn split"
    check_list "pellacorn split"
}
split.terminalbare() {
    record split.terminalbare "$("$bench" tool "$pellacorn" split "$source_file" \
        -s "${piece_mib}M" -d "$out" --no-checksum)"
    ((run > 1)) || check_same <(ordered_pieces "$out" | xargs cat) "$source_file" \
        "pellacorn split --no-checksum"
}
log "split: $runs runs each of the window's split with its checksum list and without, the"
log "  4096-byte floor, split -b ${piece_mib}M, pellacorn split and pellacorn split --no-checksum"
rotate_runs split window windowbare floor tool terminal terminalbare

log "join: $runs runs each of the window's join and pellacorn join, of a set without a checksum"
log "  list and of one beside its list, the 4096-byte floor and cat"
fresh "$work/pieces"
"$bench" floor-split "$source_file" "$work/pieces/" "$piece_mib" >/dev/null
mapfile -t pieces < <(ordered_pieces "$work/pieces")
cat "${pieces[@]}" >/dev/null
join.window() {
    record join.window "$("$bench" window-join "${pieces[0]}" "$out/")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" "the window's join"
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
(cd "$work/listed" && md5sum source.bin.0* && echo "$source_md5  source.bin") \
    >"$work/listed/source.bin.md5.new"
mv "$work/listed/source.bin.md5.new" "$work/listed/source.bin.md5"
join.windowlisted() {
    record join.windowlisted "$("$bench" window-join "$work/listed/source.bin.001" "$out/")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" "the window's join of a listed set"
}
join.checksum() {
    record join.checksum "$("$bench" tool "$pellacorn" join "$work/listed/source.bin.001" -d "$out")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" "pellacorn join of a listed set"
}
rotate_runs join window windowlisted floor tool terminal checksum
log "join over an existing file: $runs runs of pellacorn join, which flushes the new file before it"
log "  takes the old one's place"
for ((run = 1; run <= runs; ++run)); do
    fresh "$out"
    echo "an older file of the joined name" >"$out/source.bin"
    sync
    record join.replace "$("$bench" tool "$pellacorn" join "${pieces[0]}" -d "$out")"
    ((run > 1)) || check_same "$out/source.bin" "$source_file" "pellacorn join over a file"
done
rm -rf "$out" "$work/pieces" "$work/listed"

log "checksum: $runs runs each of the window's checksum, md5sum and pellacorn md5"
md5.window() {
    local result
    result=$("$bench" window-checksum "$source_file")
    if [[ $(value digest "$result") != "$source_md5" ]]; then
        echo "run.sh: the window's checksum and md5sum disagree" >&2
        exit 1
    fi
    record md5.window "$result"
}
md5.tool() {
    record md5.tool "$("$bench" tool --stdout /dev/null md5sum "$source_file")"
}
md5.terminal() {
    record md5.terminal "$("$bench" tool --stdout "$work/pellacorn-md5.txt" "$pellacorn" md5 \
        "$source_file")"
    if [[ $(<"$work/pellacorn-md5.txt") != "$source_md5  $source_file" ]]; then
        echo "run.sh: pellacorn md5 and md5sum disagree" >&2
        exit 1
    fi
}
rotate_runs md5 window tool terminal

# ---- recovery files ------------------------------------------------------------------------------
# A file of its own size in pieces of the same size, each piece one slice: our split with its list
# and N recovery pieces against par2 create over the same pieces with the piece size as block size
# and N recovery blocks, and against the split with its list alone; a repair of one deleted piece
# against par2 repair, and the join that repairs it against the join of the whole set.
log "recovery: $runs runs each of pellacorn split --checksum --recovery 1 and 2, par2 create -c1"
log "  and -c2 over the same pieces, and pellacorn split --checksum"
recovery_file=$work/recovery.bin
"$bench" generate "$recovery_file" "$recovery_bytes"
cat "$recovery_file" >/dev/null
recovery_pieces=$(((recovery_bytes + piece_bytes - 1) / piece_bytes))
fresh "$work/recovery-pieces"
"$bench" floor-split "$recovery_file" "$work/recovery-pieces/" "$piece_mib" >/dev/null
mapfile -t plain_pieces < <(ordered_pieces "$work/recovery-pieces" recovery.bin "$recovery_pieces")
# Every file that par2 and pellacorn verify agree is whole; outside the timings.
check_recovery() { # index, what made it
    if ! par2 verify -q -q "$1" >/dev/null || ! "$pellacorn" verify "${1%.par2}.001" >/dev/null; then
        echo "run.sh: the recovery files of $2 do not verify" >&2
        exit 1
    fi
}
recovery_split() { # recovery pieces
    record "recovery_split.ours$1" "$("$bench" tool "$pellacorn" split "$recovery_file" \
        -s "${piece_mib}M" -d "$out" --checksum --recovery "$1")"
    ((run > 1)) || check_recovery "$out/recovery.bin.par2" "pellacorn split --recovery $1"
}
# par2 reads the pieces where they lie, linked into the output folder, and writes beside them.
par2_create() { # recovery blocks
    ln "${plain_pieces[@]}" "$out/"
    record "recovery_split.par2c$1" "$("$bench" tool --stdout /dev/null par2 create -q -q \
        -s"$piece_bytes" -c"$1" "$out/recovery.bin.par2" \
        $(ordered_pieces "$out" recovery.bin "$recovery_pieces"))"
    ((run > 1)) || check_recovery "$out/recovery.bin.par2" "par2 create -c$1"
}
recovery_split.ours1() { recovery_split 1; }
recovery_split.ours2() { recovery_split 2; }
recovery_split.par2c1() { par2_create 1; }
recovery_split.par2c2() { par2_create 2; }
recovery_split.plain() {
    record recovery_split.plain "$("$bench" tool "$pellacorn" split "$recovery_file" \
        -s "${piece_mib}M" -d "$out" --checksum)"
}
rotate_runs recovery_split ours1 ours2 par2c1 par2c2 plain

log "repair: $runs runs each of pellacorn repair and par2 repair of one deleted piece, the join"
log "  that rebuilds it and the join of the whole set"
# One set with its list and one recovery piece; each run deletes its middle piece again.
repaired=$work/recovery-set
fresh "$repaired"
"$pellacorn" split "$recovery_file" -s "${piece_mib}M" -d "$repaired" --checksum --recovery 1
lost_piece=$repaired/recovery.bin.00$(((recovery_pieces + 1) / 2))
recovery_join() { # kind, the variant's name, the piece to delete or none
    [[ -z $3 ]] || rm -f "$3"
    record "$1.$2" "$("$bench" tool "$pellacorn" join "$repaired/recovery.bin.001" -d "$out")"
    ((run > 1)) || check_same "$out/recovery.bin" "$recovery_file" "pellacorn join ($2)"
}
repair.ours() {
    rm -f "$lost_piece"
    record repair.ours "$("$bench" tool "$pellacorn" repair "$repaired/recovery.bin.001")"
    ((run > 1)) || check_same <(ordered_pieces "$repaired" recovery.bin "$recovery_pieces" |
        xargs cat) "$recovery_file" "pellacorn repair"
}
repair.par2() {
    rm -f "$lost_piece"
    record repair.par2 "$("$bench" tool --stdout /dev/null par2 repair -q -q \
        "$repaired/recovery.bin.par2")"
    ((run > 1)) || check_same <(ordered_pieces "$repaired" recovery.bin "$recovery_pieces" |
        xargs cat) "$recovery_file" "par2 repair"
}
repair.join() { recovery_join repair join "$lost_piece"; }
repair.plain() { recovery_join repair plain ""; }
rotate_runs repair ours par2 join plain
# The rows show no blocks added: par2's links to the pieces and the pieces written back elsewhere
# would make them say nothing of use.
for key in "${!fig[@]}"; do
    [[ $key != recovery_split.*.added_kib && $key != repair.*.added_kib ]] || unset "fig[$key]"
done
rm -rf "$work/recovery-pieces" "$repaired" "$recovery_file"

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
    # Without its list, whose digest of the whole file is no copy and would hide what the kernel does.
    record xfs_split.terminal "$("$bench" tool "$pellacorn" split "$disk_image" -s "$xfs_piece_text" \
        --no-checksum -d "$out")"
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
    log "XFS split: $runs runs each of split -b $xfs_piece_text and pellacorn split --no-checksum"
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
# Ours on the XFS image against the tool, and its targets: under a second, and under 1% of the file
# in new blocks.
xfs_targets() { # kind, the tool's name
    echo "$(calc "$(med "$1.terminal.seconds") / $(med "$1.tool.seconds")") x $2" \
        "(< 1 s: $(verdict "$(med "$1.terminal.seconds")" "<" 1)," \
        "< 1% added: $(verdict "$(added_share "$1.terminal" "$xfs_bytes")" "<" 1))"
}
# A window's job against the floor: the medians of wall and CPU time, the fastest runs (a busy
# machine only ever slows a run), and the target.
against_floor() { # kind, the window's variant
    local r
    r=$(ratio "$(med "$1.$2.seconds")" "$(med "$1.floor.seconds")")
    echo "$r x floor, CPU $(ratio "$(med "$1.$2.cpu_seconds")" "$(med "$1.floor.cpu_seconds")") x," \
        "fastest $(ratio "$(least "${fig[$1.$2.seconds]}")" "$(least "${fig[$1.floor.seconds]}")") x" \
        "(<= 1.10 x floor: $(verdict "$r" "<=" 1.10))"
}

r_tsplit=$(ratio "$(med split.terminalbare.seconds)" "$(med split.tool.seconds)")
r_tjoin=$(ratio "$(med join.terminal.seconds)" "$(med join.tool.seconds)")
# A job with the checksum against the larger of the same job without it and md5sum of the file.
larger() { awk -v a="$1" -v b="$2" 'BEGIN { print (a > b) ? a : b }'; }
r_csplit=$(ratio "$(med split.terminal.seconds)" \
    "$(larger "$(med split.terminalbare.seconds)" "$(med md5.tool.seconds)")")
r_wsplit=$(ratio "$(med split.window.seconds)" \
    "$(larger "$(med split.floor.seconds)" "$(med md5.tool.seconds)")")
r_wjoin=$(ratio "$(med join.windowlisted.seconds)" \
    "$(larger "$(med join.window.seconds)" "$(med md5.tool.seconds)")")
r_cjoin=$(ratio "$(med join.checksum.seconds)" \
    "$(larger "$(med join.terminal.seconds)" "$(med md5.tool.seconds)")")
r_wmd5=$(ratio "$(med md5.tool.seconds)" "$(med md5.window.seconds)")
r_tmd5=$(ratio "$(med md5.tool.seconds)" "$(med md5.terminal.seconds)")
peak_mib=$(calc "$(med split.window.peak_rss_kib) / 1024" 1)
# Recovery: ours at least 3 x as fast as par2 (its time over ours), and within 2 x or 2.5 x of the
# same job without recovery.
faster() { ratio "$(med "$2.seconds")" "$(med "$1.seconds")"; }
within() { # ours, reference, the most
    local r
    r=$(ratio "$(med "$1.seconds")" "$(med "$2.seconds")")
    echo "$r x $4 (<= $3: $(verdict "$r" "<=" "$3"))"
}
ahead_of_par2() { # ours, par2's
    local r
    r=$(faster "$1" "$2")
    echo "par2 takes $r x (>= 3: $(verdict "$r" ">=" 3))"
}

echo
echo "Pellacorn benchmarks: $size_text file ($bytes bytes), $piece_mib MiB pieces, median of $runs runs"
echo "Machine: $(nproc) cores, $cpu, $memory RAM, kernel $(uname -r), $bench_dir on $filesystem"
echo "Load average before/after: $load_before / $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Page cache warm; no output is fsynced, neither ours nor the tools', but for the join over an"
echo "existing file, which is flushed before it replaces that file. The window's times run from the"
echo "click on its button to its message box (the checksum's: to its digest in the field); the"
echo "tools' and the terminal's include their start. CPU = user+sys of the measured process; other ="
echo "cores kept busy by other processes. Blocks added: what the output files hold once written out"
echo "(sync), in MiB and as a share of the file."
echo
row "figure" "wall" "wall min..max" "CPU" "other" "ratio (of wall) / target" "blocks added"
row "------" "----" "-------------" "---" "-----" "------------------------" "------------"
timing "split  the window's split, with its list" split.window \
    "$r_wsplit x the larger of the floor and md5sum (<= 1.10: $(verdict "$r_wsplit" "<=" 1.10))"
timing "split  the window's split, box off" split.windowbare "$(against_floor split windowbare)"
timing "split  floor: 4096-byte pread/pwrite" split.floor ""
timing "split  split -b ${piece_mib}M" split.tool ""
timing "split  pellacorn split -s ${piece_mib}M" split.terminal \
    "$r_csplit x the larger of --no-checksum and md5sum (<= 1.20: $(verdict "$r_csplit" "<=" 1.20))"
timing "split  pellacorn split --no-checksum" split.terminalbare \
    "$r_tsplit x split (<= 0.80 x split: $(verdict "$r_tsplit" "<=" 0.80))"
timing "join   the window's join" join.window "$(against_floor join window)"
timing "join   the window's join, set with its .md5" join.windowlisted \
    "$r_wjoin x the larger of the window's join and md5sum (<= 1.10: $(verdict "$r_wjoin" "<=" 1.10))"
timing "join   floor: 4096-byte pread/pwrite" join.floor ""
timing "join   cat pieces > out" join.tool ""
timing "join   pellacorn join" join.terminal \
    "$r_tjoin x cat (<= 1.10 x cat: $(verdict "$r_tjoin" "<=" 1.10))"
timing "join   pellacorn join, set with its .md5" join.checksum \
    "$r_cjoin x the larger of pellacorn join and md5sum (<= 1.10: $(verdict "$r_cjoin" "<=" 1.10))"
timing "join   pellacorn join over an existing file" join.replace \
    "$(ratio "$(med join.replace.seconds)" "$(med join.terminal.seconds)") x into a new name (flushed before the rename)"
throughput "md5    the window's checksum" md5.window \
    "$r_wmd5 x md5sum (>= 0.95: $(verdict "$r_wmd5" ">=" 0.95))"
throughput "md5    md5sum" md5.tool ""
throughput "md5    pellacorn md5" md5.terminal \
    "$r_tmd5 x md5sum (>= 1.00: $(verdict "$r_tmd5" ">=" 1.00))"
row "peak RSS  the window's split" "$peak_mib MiB" "" "" "" \
    "the whole process, window included (<= 80 MiB: $(verdict "$peak_mib" "<=" 80))"

echo
echo "Recovery files: $recovery_text file ($recovery_bytes bytes) in $piece_mib MiB pieces, each one slice, median"
echo "of $runs runs. par2 create reads the same pieces with block size $piece_bytes; the repairs rebuild"
echo "one deleted piece of a set split with its list and one recovery piece."
echo
row "figure" "wall" "wall min..max" "CPU" "other" "ratio (of wall) / target"
row "------" "----" "-------------" "---" "-----" "------------------------"
timing "recov  pellacorn split -m --recovery 1" recovery_split.ours1 \
    "$(ahead_of_par2 recovery_split.ours1 recovery_split.par2c1); $(within recovery_split.ours1 recovery_split.plain 2 "split -m")"
timing "recov  par2 create -c1" recovery_split.par2c1 ""
timing "recov  pellacorn split -m --recovery 2" recovery_split.ours2 \
    "$(ahead_of_par2 recovery_split.ours2 recovery_split.par2c2); $(within recovery_split.ours2 recovery_split.plain 2 "split -m")"
timing "recov  par2 create -c2" recovery_split.par2c2 ""
timing "recov  pellacorn split -m" recovery_split.plain ""
timing "repair pellacorn repair, one piece" repair.ours "$(ahead_of_par2 repair.ours repair.par2)"
timing "repair par2 repair, one piece" repair.par2 ""
timing "repair pellacorn join, one piece rebuilt" repair.join \
    "$(within repair.join repair.plain 2.5 "join of the whole set")"
timing "repair pellacorn join, whole set" repair.plain ""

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
    timing "split  pellacorn split --no-checksum" xfs_split.terminal \
        "$(xfs_targets xfs_split split)" "$xfs_bytes"
    timing "join   cat pieces > out" xfs_join.tool "" "$xfs_bytes"
    timing "join   pellacorn join" xfs_join.terminal "$(xfs_targets xfs_join cat)" "$xfs_bytes"
fi
log "the terminal's own rows (bench/terminal.sh)"
bash "$repo/bench/terminal.sh" "$build" "$work/terminal"
echo
echo "Total run time: $(calc "($EPOCHREALTIME - $started) / 60" 1) min"
