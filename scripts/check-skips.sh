#!/usr/bin/env bash
# Holds the skips of a test run against the list of expected skips.
# Usage: scripts/check-skips.sh <tests/expected-skips.txt> <the test log>
# Fails (exit 1) on a malformed list, on a skip whose exact name is not on the
# list, and on a listed skip whose message does not start as the list says;
# prints each expected skip. A missing log has no skips.
set -euo pipefail
expected="$1"
log="$2"
rc=0
# A test that cannot judge on this machine skips itself with its reason, and
# CTest counts its program as passed. So the skips are read from the log: a
# skip whose exact name is not on the written list of expected skips, or
# whose message does not start as the list says, fails the run. GoogleTest
# writes "<file>:<line>: Skipped", the message, then "[  SKIPPED ] Suite.Test
# (n ms)" ("[  SKIPPED ] Suite.Test" with GTEST_PRINT_TIME=0); the Python tests
# write "[  SKIPPED ] script.Class.method (message)".
# The list: a line a skip, its exact name, a tab, the start of its message as
# the log shows it, a tab, the reason; "#" starts a comment.
if ! awk -F '\t' '
    /^[ \t]*(#|$)/ { next }
    NF != 3 || $1 == "" || $2 == "" || $3 == "" {
        printf "%s:%d: an expected skip needs its name, the start of its message and its reason, " \
               "separated by tabs\n", FILENAME, FNR > "/dev/stderr"
        bad = 1
    }
    END { exit (bad ? 1 : 0) }' "$expected"; then
    rc=1
fi
if [ -f "$log" ]; then
    if ! awk -v listFile="$expected" '
        BEGIN {
            while ((getline line < listFile) > 0) {
                if (line ~ /^[ \t]*(#|$)/)
                    continue
                split(line, f, "\t")
                allowed[f[1]] = f[2]
            }
        }
        /^\[ RUN      \] / { running = $4; message = ""; want = 0; next }
        # GoogleTest: the message follows the line that ends in ": Skipped".
        /: Skipped$/ { want = 1; message = ""; next }
        want { message = $0; want = 0; next }
        # A skip: the Python tests give the message in the brackets,
        # GoogleTest the time, or nothing with GTEST_PRINT_TIME=0. The
        # summary at the end of a program names its skips again, without
        # brackets: a line without them counts only as the result of the
        # test that runs.
        /^\[  SKIPPED \] [^ ]+( \(.*\))?$/ {
            name = $4
            if (NF == 4) {
                if (name != running)
                    next
                text = message
            } else {
                rest = substr($0, index($0, " (") + 2)
                rest = substr(rest, 1, length(rest) - 1)
                text = rest ~ /^[0-9]+ ms$/ ? message : rest
            }
            running = ""
            message = ""
            if (!(name in allowed)) {
                printf "UNEXPECTED SKIP: %s (%s)\n", name, text > "/dev/stderr"
                unexpected++
            } else if (index(text, allowed[name]) != 1) {
                printf "UNEXPECTED SKIP: %s skipped for another reason than listed: %s\n", name, text > "/dev/stderr"
                unexpected++
            } else {
                printf "Expected skip: %s (%s)\n", name, text
            }
        }
        END {
            if (unexpected > 0)
                printf "%d skip(s) are not on %s with their message (the reasons are in the test log): " \
                       "a skip is a failure unless it is listed there with its message and reason\n",
                       unexpected, listFile > "/dev/stderr"
            exit (unexpected > 0 ? 1 : 0)
        }' "$log"; then
        rc=1
    fi
fi
exit "$rc"
