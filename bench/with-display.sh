#!/usr/bin/env bash
# Runs a command as on a desktop with a screen reader: a private session bus, the accessibility bus
# with its registry, a virtual X display, and a listener that asks for every accessibility event,
# so that Qt's bridge is on and sends them. Usage: bench/with-display.sh BENCH_PROGRAM COMMAND...
# (BENCH_PROGRAM is pellacorn_bench, which also plays the listener).
set -euo pipefail
if [[ -z ${PELLACORN_DISPLAY_SESSION:-} ]]; then
    PELLACORN_DISPLAY_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
bench=$1
shift

helpers=()
# Whatever happens, the helpers go with the session.
trap 'kill "${helpers[@]}" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
# Its registry inherits its output, which would mix with the measurement's.
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
helpers+=($!)
# Xvfb picks a free display and writes its number once it takes connections.
exec {display_fd}< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
helpers+=($!)
read -r -t 20 display <&"$display_fd"
for ((i = 0; i < 100; ++i)); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done
exec {listener_fd}< <(QT_QPA_PLATFORM=offscreen "$bench" a11y-listener)
helpers+=($!)
read -r -t 20 ready <&"$listener_fd"
if [[ $ready != listening ]]; then
    echo "with-display.sh: the accessibility listener did not start" >&2
    exit 1
fi

# Qt's bridge turns itself on when the desktop says a screen reader runs; this says so directly.
DISPLAY=:$display QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
