#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, form and end-to-end).
# Arguments, when given, go to ctest as they stand (for example -R LockFiles).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build="${SHELVIX_BUILD_DIR:-$here/build}"
jobs="${SHELVIX_JOBS:-$(nproc)}"
cd "$build"
if [ $# -gt 0 ]; then
    exec ctest --output-on-failure -j "$jobs" "$@"
fi
ctest --output-on-failure -j "$jobs" -E '^e2e\.'
# The real windows under a virtual X server, one at a time; a case that a busy
# machine timed out gets one more run.
ctest --output-on-failure -R '^e2e\.' --repeat until-pass:2
