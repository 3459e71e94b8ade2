#!/usr/bin/env bash
# Builds test programs with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (or $ONDIVO_ASAN_DIR) and runs their tests there. Leaks
# are reported; leaks inside the system's libraries are suppressed
# (scripts/lsan.supp).
#
# ONDIVO_ASAN_PROGRAMS names the test programs (default: the score library's
# test_zoreduv), e.g. ONDIVO_ASAN_PROGRAMS="test_kernel test_gui"; only they
# and what they link are built. A program may name the suites to run after a
# colon, as an extended regular expression over the suite names
# as --gtest_list_tests names them ("test_kernel:^(MidiParserTest|WaveFileIO)$");
# without one all its suites run.
# ONDIVO_ASAN_PROGRAMS=ci takes the selection that CI runs
# (ONDIVO_ASAN_CI_PROGRAMS below).
# ONDIVO_ASAN_REPLAYS names fuzz corpora (tests/fuzz/seeds/<name>, e.g.
# "score_file midi_parser") whose replay programs fuzz_<name>_replay are built
# too and replayed over their corpus (the CTest tests labelled
# corpus_replay_<name>); "all" takes every corpus.
# ONDIVO_ASAN_OPTIMIZATION is the libraries' optimisation (default -O1; -O0
# for CI's selection, whose runs are short and whose build is most of its
# time); ONDIVO_ASAN_TEST_OPTIMIZATION the test programs' own (default -O0).
# ONDIVO_ASAN_BUILD_ONLY=1 builds and runs nothing (CI builds in the
# background while the normal tests run, then runs the script again).
# Usage: scripts/asan.sh [extra arguments for every test program, e.g. --gtest_filter=...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"

# CI's selection: every reader of outside input replayed over its fuzz
# corpus (score files, MusicXML, the older stream format, gallery files, rich
# text, audio files, MIDI files, projects, research files: the seeds, the
# test files and what the fuzzing found), and the suites that read outside
# input or keep memory by hand in the small programs beside them: the media
# file readers, the rich-text reader and the capture sink's ring buffer
# (platform), the frames and peers of the single-instance messages, the news
# feed, the encoder loader, the file list and the font extent caches
# (toolkit). The test programs of the score library, the kernel and the GUI
# cost more sanitizer build and run time than a two-core CI machine can
# spare; run them by hand with ONDIVO_ASAN_PROGRAMS="test_zoreduv test_kernel
# test_gui ..." (the default is test_zoreduv).
ONDIVO_ASAN_CI_PROGRAMS="test_platform:^(MediaFileReader|RtfText|soundout_CaptureSink)$
test_vezedaviv:^(OndIPCFrame|OndIPCPeer|OndIPCRegistry|NewsFeed|QLameLoader|toolkit_forms_FileList|toolkit_forms_FontCacheInstances|toolkit_forms_FontCaches)$"
ONDIVO_ASAN_CI_REPLAYS="all"

programs="${ONDIVO_ASAN_PROGRAMS-test_zoreduv}"
replays="${ONDIVO_ASAN_REPLAYS:-}"
optimization="${ONDIVO_ASAN_OPTIMIZATION:--O1}"
if [ "$programs" = "ci" ]; then
    programs="$ONDIVO_ASAN_CI_PROGRAMS"
    replays="$ONDIVO_ASAN_CI_REPLAYS"
    optimization="${ONDIVO_ASAN_OPTIMIZATION:--O0}"
fi
if [ "$replays" = "all" ]; then
    replays=$(cd "$root/tests/fuzz/seeds" && ls)
fi

if [ "${ONDIVO_SKIP_DEPS:-}" != "1" ]; then
    bash "$here/install-deps.sh"
fi

build="${ONDIVO_ASAN_DIR:-$root/build-asan}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# The manual (tools/manual/) is left out: no sanitized program needs it.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimization -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$optimization -g1" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DONDIVO_UNITY=ON -DONDIVO_BENCH=OFF -DONDIVO_FUZZ=OFF -DONDIVO_MANUAL=OFF \
    -DONDIVO_TEST_OPTIMIZATION="${ONDIVO_ASAN_TEST_OPTIMIZATION:--O0}"
# The build runs tools of its own (the arrangement scores, the metronome
# clicks), built with the sanitizers too: they run under the same options as
# the tests, leaks included.
export QT_QPA_PLATFORM=offscreen
# Allocation stacks come from the fast frame-pointer unwinder: the slow one
# costs three to seven times the run time. It can stop early in a system
# library built without frame pointers; for a leak's full stack run again with
# ASAN_OPTIONS=fast_unwind_on_malloc=0.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Only the chosen test programs, what they link and the helper programs and
# plug-ins they depend on, glued into unity units to keep the build short.
targets=$( (for entry in $programs; do echo "${entry%%:*}"; done
           for name in $replays; do echo "fuzz_${name}_replay"; done) | sort -u)
# shellcheck disable=SC2086
cmake --build "$build" -j "${ONDIVO_ASAN_JOBS:-$(nproc)}" --target $targets
if [ "${ONDIVO_ASAN_BUILD_ONLY:-}" = "1" ]; then
    exit 0
fi

cd "$build/bin"
# Each test suite runs in a process of its own, as in the normal test run
# (where every test has its own process): the library registers and removes
# its application fonts with each facade, and Qt's font caches carry state
# from one suite's library into the next.
# The suites run side by side, one process each ($ONDIVO_ASAN_TEST_JOBS at a
# time, default one per core); a failed suite leaves a marker beside its log.
# Suites that show windows on a real (virtual) X screen are left out: they
# run the program again on the X platform, whose system keyboard library reads
# past its own strings under the sanitizer; the normal test run covers them.
# They are the "OnScreen" suites, the render suites that run again on the X
# platform, and the suites that start a program on a virtual screen (the
# program itself, the research program, the score tool's window).
onscreen='OnScreen|^XvfbMenusRender$|^ViewControlsRender$|^ProgramStart$|^ResearchProgramStart$|^UpdaterRender$|^ScoreToolWindow$'
# Suites that run without the leak check at their end. The check stops the
# process's threads and reads their memory, the thread-local blocks of
# libraries loaded at run time among it; in these suites one of those blocks
# is listed at an address that isn't one, and the check crashes ("Tracer
# caught signal 11", "LeakSanitizer has encountered a fatal error") after
# every test passed: the shipped onset networks (a block of a thread other
# than the main one) and the score preview's signature strip (one of the
# main thread). Memory errors and undefined behaviour are still checked.
noleaks='^ShippedOnsetNetsTest$|^ScoreSignatureStrip$'
rm -f "$build"/asan-*.log "$build"/asan-*.failed
jobs=()
# A program whose listing fails (say, it crashes under the sanitizers while
# loading) or lists no suite, and a selection that picks none of its suites,
# fail the run: they would otherwise contribute no suite and pass unnoticed.
listed_failed=0
for entry in $programs; do
    program="${entry%%:*}"
    chosen='.'
    if [ "$entry" != "$program" ]; then
        chosen="${entry#*:}"
    fi
    listing_rc=0
    listing="$(./"$program" --gtest_list_tests "$@" 2> "$build/asan-$program-listing.log")" || listing_rc=$?
    all_suites="$(printf '%s\n' "$listing" | grep -v '^ ' | grep '\.$' | sed 's/\.$//' || true)"
    if [ "$listing_rc" -ne 0 ] || [ -z "$all_suites" ]; then
        echo "FAILED: $program --gtest_list_tests exited with $listing_rc and listed" \
             "$(printf '%s' "$all_suites" | grep -c .) suites (log: $build/asan-$program-listing.log)"
        tail -n 40 "$build/asan-$program-listing.log"
        listed_failed=$((listed_failed + 1))
        continue
    fi
    picked=0
    for suite in $(printf '%s\n' "$all_suites" | grep -Ev "$onscreen" | grep -E "$chosen" || true); do
        jobs+=("$program:$suite")
        picked=$((picked + 1))
    done
    if [ "$picked" -eq 0 ]; then
        echo "FAILED: $program has no suite that '$chosen' picks (apart from the on-screen ones)"
        listed_failed=$((listed_failed + 1))
    fi
done
export ONDIVO_ASAN_BUILD="$build" ONDIVO_ASAN_NOLEAKS="$noleaks"
if [ "${#jobs[@]}" -gt 0 ]; then
    printf '%s\n' "${jobs[@]}" | xargs -P "${ONDIVO_ASAN_TEST_JOBS:-$(nproc)}" -I{} bash -c '
        job="{}"; program="${job%%:*}"; suite="${job#*:}"; name="${suite//\//_}"
        options="$ASAN_OPTIONS"
        if [[ "$suite" =~ $ONDIVO_ASAN_NOLEAKS ]]; then
            options="$options:detect_leaks=0"
        fi
        ASAN_OPTIONS="$options" ./"$program" --gtest_filter="$suite.*" "$@" \
            > "$ONDIVO_ASAN_BUILD/asan-$program-$name.log" 2>&1 \
            || touch "$ONDIVO_ASAN_BUILD/asan-$program-$name.failed"' _ "$@"
fi
failed=$listed_failed
for job in "${jobs[@]}"; do
    program="${job%%:*}"; suite="${job#*:}"
    name="${suite//\//_}"   # parameterised suites: Prefix/Suite
    if [ -e "$build/asan-$program-$name.failed" ]; then
        echo "FAILED: $program $suite (log: $build/asan-$program-$name.log)"
        tail -n 40 "$build/asan-$program-$name.log"
        failed=$((failed + 1))
    fi
done
replayed=0
if [ -n "$replays" ]; then
    labels=$(echo $replays | sed 's/ /|/g')
    for name in $replays; do
        replayed=$((replayed + 1))
    done
    # Memory errors and undefined behaviour while reading; leaks are checked
    # per input by the fuzzing itself (scripts/fuzz.sh), and at the replay's
    # end the harness's application object still holds Qt's font caches.
    if ! ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
            ctest --test-dir "$build" -L "^corpus_replay_($labels)\$" -j "${ONDIVO_ASAN_TEST_JOBS:-$(nproc)}" \
            --output-on-failure > "$build/asan-replays.log" 2>&1; then
        echo "FAILED: corpus replays (log: $build/asan-replays.log)"
        tail -n 60 "$build/asan-replays.log"
        failed=$((failed + 1))
    fi
fi
echo "${#jobs[@]} suites and $replayed corpus replays of:" $targets
echo "$((${#jobs[@]} + replayed - failed + listed_failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
