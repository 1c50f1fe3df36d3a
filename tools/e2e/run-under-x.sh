#!/usr/bin/env bash
# Runs a command inside a fresh virtual X server, D-Bus session and AT-SPI bus,
# so an end-to-end test can drive a real window as a person would.
set -euo pipefail
inner=$(cat <<'INNER'
set -euo pipefail
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill $launcher 2>/dev/null || true' EXIT
sleep 0.5
"$@"
INNER
)
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c "$inner" run-under-x "$@"
