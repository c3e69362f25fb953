#!/bin/sh
# Builds the language-file reader's fuzzer through CMake with clang and runs it for a bounded time.
#   fuzz/run.sh [seconds] [more libFuzzer options...]     seconds: 60 unless given
# Builds into build-fuzz/ beside this folder (FUZZ_OUT to change; CXX names the clang to use); new
# inputs are kept in build-fuzz/corpus, so the committed seeds in fuzz/corpus stay as they are. Any
# crash, hang or sanitizer report stops the run with a non-zero status and leaves the input in
# build-fuzz/artifacts.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${FUZZ_OUT:-$root/build-fuzz}
seconds=${1:-60}
[ $# -gt 0 ] && shift

cmake -S "$root" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++-14}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLACORN_FUZZ=ON \
    -DPELLACORN_BUILD_TESTS=OFF -DPELLACORN_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" --target ini_reader_fuzzer

mkdir -p "$out/corpus" "$out/artifacts"
"$out/bin/ini_reader_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict="$here/ini.dict" \
    -artifact_prefix="$out/artifacts/" "$@" "$out/corpus" "$here/corpus"
