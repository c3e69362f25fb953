#!/usr/bin/env bash
# Installs what is missing, builds Pellacorn and runs every test: once in a plain build and once
# with AddressSanitizer and UndefinedBehaviorSanitizer; the workers' tests run once more under
# ThreadSanitizer, and the language-file reader is fuzzed for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build test

bash scripts/check-layers.sh
# The check must also catch a crossing: a copy of the tree with one upward include, or one
# include from the terminal into the window, fails it.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
for crossing in 'base/FileFault.cpp:window/TfrmMain.h' 'terminal/TerminalCommand.cpp:window/TfrmMain.h'; do
    rm -rf "$probe/src"
    cp -r src "$probe/"
    echo "#include \"${crossing#*:}\"" >>"$probe/src/${crossing%%:*}"
    if bash scripts/check-layers.sh "$probe" 2>/dev/null; then
        echo "test.sh: the layer check let src/${crossing%%:*} include ${crossing#*:}" >&2
        exit 1
    fi
done

jobs=$(nproc)
configure_and_build() {
    local dir=$1 targets=$2
    shift 2
    cmake -S . -B "$dir" -G Ninja -DPELLACORN_BUILD_BENCH=OFF "$@"
    cmake --build "$dir" -j "$jobs" --target $targets
}
run_suite() {
    local dir=$1
    shift
    configure_and_build "$dir" all "$@"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DPELLACORN_SANITIZE=ON

# Debian's Qt is not built for ThreadSanitizer; tests/tsan.supp lists what that makes it misread.
# The join's tests fork a child that runs a whole job and is killed part way; ThreadSanitizer
# refuses threads in a forked child unless told to let them be.
configure_and_build build-tsan "tst_SplitWorker tst_JoinWorker tst_Jobs" -DCMAKE_BUILD_TYPE=Debug -DPELLACORN_TSAN=ON
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 die_after_fork=0" \
    ctest --test-dir build-tsan --output-on-failure -R 'tst_(Split|Join)Worker|tst_Jobs'

# New inputs stay in build-fuzz/corpus; a crash, hang or sanitizer report fails the run.
sh fuzz/run.sh 45
