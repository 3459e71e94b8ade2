# Sourced by the other scripts: configures and builds the tree into
# $ONDIVO_BUILD_DIR (default build/, or build-ci/ under CI). With
# ONDIVO_BUILD_TARGETS set (blank-separated) only those targets are built.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
extra=()
if [ "${CI:-}" = "true" ]; then
    : "${ONDIVO_BUILD_DIR:=$root/build-ci}"
    build_type=Release
    unity=ON
    # The libraries and programs as released; the tests' own code
    # unoptimised, which halves its compile time. The benchmarks are built
    # and run by scripts/bench.sh in a tree of their own.
    extra=(-DONDIVO_TEST_OPTIMIZATION=-O0 -DONDIVO_BENCH=OFF)
else
    : "${ONDIVO_BUILD_DIR:=$root/build}"
    build_type="${ONDIVO_BUILD_TYPE:-RelWithDebInfo}"
    unity="${ONDIVO_UNITY:-OFF}"
fi
export ONDIVO_BUILD_DIR
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S "$root" -B "$ONDIVO_BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE="$build_type" -DONDIVO_UNITY="$unity" "${extra[@]}"
targets=()
if [ -n "${ONDIVO_BUILD_TARGETS:-}" ]; then
    read -r -a names <<< "$ONDIVO_BUILD_TARGETS"
    for name in "${names[@]}"; do
        targets+=(--target "$name")
    done
fi
cmake --build "$ONDIVO_BUILD_DIR" -j "$(nproc)" "${targets[@]}"
