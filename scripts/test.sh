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
ctest --test-dir "$ONDIVO_BUILD_DIR" --output-on-failure -j "$jobs" -LE fuzz "$@"
