#!/usr/bin/env bash
# Runs a command inside a fresh virtual X server, D-Bus session and AT-SPI bus,
# so an end-to-end test can drive a real window as a person would. The X
# server picks a free display itself (another server on this machine, even in
# another root folder, cannot collide with it), and each run has its own
# runtime folder, so a program already running for this user (a person's
# session, another test) never makes the one under test a second start.
set -euo pipefail
runtime=$(mktemp -d "${TMPDIR:-/tmp}/shelvix-e2e-run-XXXXXX")
chmod 700 "$runtime"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$runtime"

# A server that starts beside others can lose the race for a display and hang without ever naming
# one; it is stopped and started again. A busy machine still brings one up in a second or two.
display=""
for attempt in 1 2 3 4; do
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$runtime/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        if read -r -t 0.1 display <&"$displayfd" && [ -n "$display" ]; then
            break 2
        fi
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then
            break
        fi
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    exec {displayfd}>&-
    display=""
done
[ -n "$display" ] || { echo "the virtual X server did not start" >&2; cat "$runtime/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"

inner=$(cat <<'INNER'
set -euo pipefail
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill $launcher 2>/dev/null || true' EXIT
sleep 0.5
"$@"
INNER
)
dbus-run-session -- bash -c "$inner" run-under-x "$@"
