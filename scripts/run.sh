#!/usr/bin/env bash
# Installs the dependencies, builds the program and starts it, with the
# recording given as the first argument when there is one.
# Usage: scripts/run.sh [file]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

bash "$here/install-deps.sh"
source "$here/configure.sh"

args=()
if [ $# -gt 0 ]; then
    args+=("$(realpath "$1")")
fi
exec "$ONDIVO_BUILD_DIR/bin/ondivopro" "${args[@]}"
