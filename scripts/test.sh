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
# A test that cannot judge on this machine skips itself with its reason, and
# CTest counts its program as passed: the skips are read from the test log and
# held against the written list of expected skips (scripts/check-skips.sh).
bash "$here/check-skips.sh" "$root/tests/expected-skips.txt" \
    "$ONDIVO_BUILD_DIR/Testing/Temporary/LastTest.log" || rc=1
exit "$rc"
