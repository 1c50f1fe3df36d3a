#!/usr/bin/env bash
# Installs what is missing, builds, lays out a demo data tree and starts the suite on it.
#   data drive: $SHELVIX_DEMO_DIR/data   (default ~/shelvix-demo/data)
#   drive C:    $SHELVIX_DEMO_DIR/C
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build="${SHELVIX_BUILD_DIR:-$here/build}"
demo="${SHELVIX_DEMO_DIR:-$HOME/shelvix-demo}"
mkdir -p "$demo/data" "$demo/C"
export SHELVIX_DRIVE_C="$demo/C"
"$build/bin/sx41demotree" --lending "$demo/data"
cd "$demo/data"
export PATH="$build/bin:$PATH"
program="${SHELVIX_DEMO_PROGRAM:-sx41kantan}"
argument="${SHELVIX_DEMO_ARG:-}"
echo "Demo tree: $demo (data drive $demo/data, drive C $demo/C)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting under a virtual X server (xvfb-run); nothing will be seen."
    exec xvfb-run -a "$build/bin/$program" $argument
fi
exec "$build/bin/$program" $argument
