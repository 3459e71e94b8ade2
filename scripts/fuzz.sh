#!/usr/bin/env bash
# Installs clang, builds the fuzz targets into build-fuzz/ and runs each for
# ONDIVO_FUZZ_SECONDS (default 60). Not part of the test suite or CI.
#
#   ONDIVO_FUZZ_SECONDS=600 scripts/fuzz.sh          every target for 10 minutes
#   ONDIVO_FUZZ_JOBS=3 scripts/fuzz.sh                three targets at a time (default 1)
#   scripts/fuzz.sh -R 'fuzz_(midi|rtf)'              only some targets (ctest's own options)
#   ONDIVO_FUZZ_BUILD_JOBS=3 scripts/fuzz.sh          at most three compilers at a time
#   ONDIVO_FUZZ_TARGETS="fuzz_midi_parser fuzz_rtf_reader" scripts/fuzz.sh -R 'fuzz_(midi|rtf)'
#                                                     build only those targets (run them with -R)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${ONDIVO_FUZZ_SECONDS:-60}"
jobs="${ONDIVO_FUZZ_JOBS:-1}"

bash "$root/scripts/install-deps.sh"
if ! command -v clang++ >/dev/null 2>&1 || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi

# The run time is a cache entry of the tree: given again at every run, so that
# the value of this run holds.
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DONDIVO_FUZZ=ON -DONDIVO_TESTS=OFF -DONDIVO_BENCH=OFF -DONDIVO_UNITY=ON \
    -DONDIVO_FUZZ_SECONDS="$seconds"
# Only the fuzz targets (or the ones named) and what they link.
read -r -a fuzz_targets <<< "${ONDIVO_FUZZ_TARGETS:-ondivo_fuzz_targets}"
cmake --build "$root/build-fuzz" --target "${fuzz_targets[@]}" ${ONDIVO_FUZZ_BUILD_JOBS:+-j "$ONDIVO_FUZZ_BUILD_JOBS"}
ctest --test-dir "$root/build-fuzz" -L fuzz -j "$jobs" --output-on-failure "$@"
