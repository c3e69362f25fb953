#!/bin/sh
# Builds the language-file reader's fuzzer with clang and runs it for a bounded time.
#   fuzz/run.sh [seconds] [more libFuzzer options...]     seconds: 60 unless given
# Builds into build-fuzz/ beside this folder (FUZZ_OUT to change); new inputs are kept in
# build-fuzz/corpus, so the committed seeds in fuzz/corpus stay as they are. Any crash, hang or
# sanitizer report stops the run with a non-zero status and leaves the input in
# build-fuzz/artifacts.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${FUZZ_OUT:-$root/build-fuzz}
seconds=${1:-60}
[ $# -gt 0 ] && shift

mkdir -p "$out/corpus" "$out/artifacts"
# shellcheck disable=SC2046 # pkg-config's flags are meant to split
${CXX:-clang++-14} -std=c++20 -g -O1 -fPIC \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" $(pkg-config --cflags Qt6Core) \
    "$root/src/lang/IniReader.cpp" "$here/IniReaderFuzzer.cpp" \
    $(pkg-config --libs Qt6Core) \
    -o "$out/ini_reader_fuzzer"

"$out/ini_reader_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict="$here/ini.dict" \
    -artifact_prefix="$out/artifacts/" "$@" "$out/corpus" "$here/corpus"
