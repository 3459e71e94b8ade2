#!/usr/bin/env bash
# Installs the dependencies, builds the program and starts it, with the
# recording given as the first argument when there is one. Only the program
# and what it needs at run time are built, in a Release tree of unity units
# of its own (build-release/, or $ONDIVO_BUILD_DIR), as CI builds; the tests
# and benchmarks are left to scripts/test.sh and scripts/bench.sh.
# Usage: scripts/run.sh [file]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"

bash "$here/install-deps.sh"
if [ "${CI:-}" != "true" ]; then
    : "${ONDIVO_BUILD_DIR:=$root/build-release}"
    : "${ONDIVO_BUILD_TYPE:=Release}"
    : "${ONDIVO_UNITY:=ON}"
    export ONDIVO_BUILD_DIR ONDIVO_BUILD_TYPE ONDIVO_UNITY
fi
ONDIVO_BUILD_TARGETS="ondivopro ondivo_py_ext"
source "$here/configure.sh"

args=()
if [ $# -gt 0 ]; then
    args+=("$(realpath "$1")")
fi
exec "$ONDIVO_BUILD_DIR/bin/ondivopro" "${args[@]}"
