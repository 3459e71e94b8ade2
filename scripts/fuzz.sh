#!/usr/bin/env bash
# Installs clang, builds the fuzz targets into build-fuzz/ and runs each for
# ONDIVO_FUZZ_SECONDS (default 60). Not part of the test suite or CI.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/install-deps.sh"
if ! command -v clang++ >/dev/null 2>&1 || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi

cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DONDIVO_FUZZ=ON -DONDIVO_TESTS=OFF -DONDIVO_BENCH=OFF
cmake --build "$root/build-fuzz"
ctest --test-dir "$root/build-fuzz" -L fuzz --output-on-failure
