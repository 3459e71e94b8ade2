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
# CTest counts its program as passed. So the skips are read from the log
# (GoogleTest's "[  SKIPPED ] Suite.Test (n ms)" lines and the same lines that
# the Python tests write for their skipped cases): a skip whose exact name is
# not on the written list of expected skips fails the run.
expected="$root/tests/expected-skips.txt"
log="$ONDIVO_BUILD_DIR/Testing/Temporary/LastTest.log"
# The list: one exact name a line, then its reason; "#" starts a comment.
declare -A allowed=()
while read -r name reason; do
    case "$name" in ''|'#'*) continue ;; esac
    if [ -z "$reason" ]; then
        echo "$expected: the expected skip $name gives no reason" >&2
        rc=1
    fi
    allowed["$name"]=1
done < "$expected"
if [ -f "$log" ]; then
    unexpected=0
    while read -r count name; do
        if [ -n "${allowed[$name]:-}" ]; then
            echo "Expected skip ($count): $name"
        else
            echo "UNEXPECTED SKIP ($count): $name" >&2
            unexpected=$((unexpected + 1))
        fi
    done < <(sed -n 's/^\[  SKIPPED \] \([^ ]*\) (.*$/\1/p' "$log" | sort | uniq -c)
    if [ "$unexpected" -gt 0 ]; then
        echo "$unexpected test(s) skipped that are not on $expected (their reasons are in $log):" \
             "a skip is a failure unless it is listed there with its reason" >&2
        rc=1
    fi
fi
exit "$rc"
