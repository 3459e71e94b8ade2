#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite.
# Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"

bash "$here/install-deps.sh"
source "$here/configure.sh"

jobs="$(nproc)"
ctest --test-dir "$ONDIVO_BUILD_DIR" --output-on-failure -j "$jobs" -LE fuzz "$@"
