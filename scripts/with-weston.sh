#!/usr/bin/env bash
# Runs a command as the only client of a headless Weston of its own, as in a Wayland session with
# no X display: a private runtime folder, software rendering, and the compositor stopped when the
# command ends, however it ends. The command's exit status is this script's.
#   scripts/with-weston.sh [--scale N] COMMAND...
# --scale gives the virtual screen an integer scale, as on a high-density screen.
set -euo pipefail
scale=1
if [[ ${1:-} == --scale ]]; then
    scale=$2
    shift 2
fi
if [[ $# -eq 0 ]]; then
    echo "usage: $0 [--scale N] COMMAND..." >&2
    exit 2
fi

# Wayland clients and the compositor meet in XDG_RUNTIME_DIR, which must be the user's alone.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/pellacorn-weston.XXXXXX")
chmod 700 "$runtime"
socket=wayland-pellacorn
weston_pid=
command_pid=
stop() {
    for pid in $command_pid $weston_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$runtime"
}
trap stop EXIT
# A signal ends the script through its exit trap, so that the command and Weston go too.
trap 'exit 130' INT
trap 'exit 143' TERM

XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --no-config \
    --idle-time=0 --socket="$socket" --width=1280 --height=800 --scale="$scale" \
    --log="$runtime/weston.log" </dev/null >/dev/null 2>&1 &
weston_pid=$!
for ((tries = 0; ; ++tries)); do
    [[ -S $runtime/$socket ]] && break
    if ! kill -0 "$weston_pid" 2>/dev/null || ((tries >= 300)); then
        echo "$0: Weston did not start; its log:" >&2
        cat "$runtime/weston.log" >&2 || true
        exit 1
    fi
    sleep 0.1
done

# Waited for in the background, so that a signal reaches the traps while the command runs.
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" "$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit "$status"
