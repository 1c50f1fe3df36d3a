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
# A failure of the unit tests still lets the real windows run, so that one run
# tells all; the command fails when either part failed.
status=0
ctest --output-on-failure -j "$jobs" -E '^e2e\.' || status=$?
# The real windows under a virtual X server, one at a time, each run once: a
# case passed on its second run could hide a program that drops what it is given.
ctest --output-on-failure -R '^e2e\.' || status=$?
exit "$status"
