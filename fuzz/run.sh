#!/bin/sh
# Builds the fuzzers of the language-file reader and of the checksum list reader through CMake
# with clang, and runs each for a bounded time.
#   fuzz/run.sh [seconds] [more libFuzzer options...]     seconds: for each, 60 unless given
# Builds into build-fuzz/ beside this folder (FUZZ_OUT to change; CXX names the clang to use); new
# inputs are kept in build-fuzz/corpus and build-fuzz/list-corpus, so the committed seeds in
# fuzz/corpus and fuzz/list-corpus stay as they are. Any crash, hang or sanitizer report stops the
# run with a non-zero status and leaves the input in build-fuzz/artifacts.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${FUZZ_OUT:-$root/build-fuzz}
seconds=${1:-60}
[ $# -gt 0 ] && shift

cmake -S "$root" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++-14}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLACORN_FUZZ=ON \
    -DPELLACORN_BUILD_TESTS=OFF -DPELLACORN_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" --target ini_reader_fuzzer list_reader_fuzzer

mkdir -p "$out/artifacts"
# fuzz <fuzzer> <its corpus folder here> <its dictionary> [libFuzzer options...]
fuzz() {
    fuzzer=$1 seeds=$2 dict=$3
    shift 3
    mkdir -p "$out/$seeds"
    "$out/bin/$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -dict="$here/$dict" \
        -artifact_prefix="$out/artifacts/" "$@" "$out/$seeds" "$here/$seeds"
}
fuzz ini_reader_fuzzer corpus ini.dict "$@"
fuzz list_reader_fuzzer list-corpus list.dict "$@"
