#!/usr/bin/env bash
# Builds the score library and its test program with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (or $ONDIVO_ASAN_DIR) and runs
# the score library's tests there. Leaks are reported; leaks inside the
# system's font and graphics libraries are suppressed (scripts/lsan.supp).
# Usage: scripts/asan.sh [extra arguments for the test program, e.g. --gtest_filter=...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"

if [ "${ONDIVO_SKIP_DEPS:-}" != "1" ]; then
    bash "$here/install-deps.sh"
fi

build="${ONDIVO_ASAN_DIR:-$root/build-asan}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DONDIVO_UNITY=ON -DONDIVO_BENCH=OFF -DONDIVO_FUZZ=OFF
# Only the score library, its test program and the stand-in plug-ins it loads,
# glued into unity units to keep the sanitizer build short.
cmake --build "$build" -j "${ONDIVO_ASAN_JOBS:-$(nproc)}" --target test_zoreduv

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$build/bin"
# Each test suite runs in a process of its own, as in the normal test run
# (where every test has its own process): the library registers and removes
# its application fonts with each facade, and Qt's font caches carry state
# from one suite's library into the next.
# The suites run side by side, one process each ($ONDIVO_ASAN_TEST_JOBS at a
# time, default one per core); a failed suite leaves a marker beside its log.
# Suites that show the view on a real (virtual) X screen are left out: they
# run the program again on the X platform, whose system keyboard library reads
# past its own strings under the sanitizer; the normal test run covers them.
suites=$(./test_zoreduv --gtest_list_tests "$@" | grep -v '^ ' | grep '\.$' | sed 's/\.$//' | grep -v 'OnScreen')
rm -f "$build"/asan-*.log "$build"/asan-*.failed
export ONDIVO_ASAN_BUILD="$build"
printf '%s\n' $suites | xargs -P "${ONDIVO_ASAN_TEST_JOBS:-$(nproc)}" -I{} bash -c '
    ./test_zoreduv --gtest_filter="{}.*" "$@" > "$ONDIVO_ASAN_BUILD/asan-{}.log" 2>&1 \
        || touch "$ONDIVO_ASAN_BUILD/asan-{}.failed"' _ "$@"
failed=0
for suite in $suites; do
    if [ -e "$build/asan-$suite.failed" ]; then
        echo "FAILED: $suite (log: $build/asan-$suite.log)"
        tail -n 40 "$build/asan-$suite.log"
        failed=$((failed + 1))
    fi
done
count=$(echo "$suites" | wc -w)
echo "$((count - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
