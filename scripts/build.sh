#!/usr/bin/env bash
# Configures and builds into build/ (or $SHELVIX_BUILD_DIR).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SHELVIX_BUILD_DIR:-$here/build}"
jobs="${SHELVIX_JOBS:-$(nproc)}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
