#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite.
# Usage: scripts/test.sh [extra ctest arguments]
# ONDIVO_SKIP_DEPS=1 skips the dependency installation.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"

if [ "${ONDIVO_SKIP_DEPS:-}" != "1" ]; then
    bash "$here/install-deps.sh"
fi
source "$here/configure.sh"

jobs="$(nproc)"
rc=0
ctest --test-dir "$ONDIVO_BUILD_DIR" --output-on-failure -j "$jobs" -LE fuzz "$@" || rc=$?
# A test that cannot judge on this machine skips itself with its reason; CTest
# counts its program as passed, so they are listed here.
log="$ONDIVO_BUILD_DIR/Testing/Temporary/LastTest.log"
if [ -f "$log" ] && grep -q '^\[  SKIPPED \] [A-Za-z_0-9/]*\.[A-Za-z_0-9/]* (' "$log"; then
    echo "Tests that skipped themselves (their reasons are in $log):"
    grep '^\[  SKIPPED \] [A-Za-z_0-9/]*\.[A-Za-z_0-9/]* (' "$log" | sed 's/ ([0-9]* ms)$//' | sort | uniq -c
fi
exit "$rc"
