#!/usr/bin/env bash
# Runs a command inside a fresh virtual X server, D-Bus session and AT-SPI bus,
# so an end-to-end test can drive a real window as a person would. Each run
# has its own runtime folder, so a program already running for this user (a
# person's session, another test) never makes the one under test a second start.
set -euo pipefail
runtime=$(mktemp -d "${TMPDIR:-/tmp}/shelvix-e2e-run-XXXXXX")
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
inner=$(cat <<'INNER'
set -euo pipefail
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill $launcher 2>/dev/null || true' EXIT
sleep 0.5
"$@"
INNER
)
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c "$inner" run-under-x "$@"
