#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, form and end-to-end).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build="${SHELVIX_BUILD_DIR:-$here/build}"
cd "$build"
ctest --output-on-failure -j "${SHELVIX_JOBS:-$(nproc)}" "$@"
