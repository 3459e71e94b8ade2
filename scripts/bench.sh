#!/usr/bin/env bash
# Builds the benchmarks in a Release tree and runs them, printing each one's
# figures and comparison. Benchmarks are never run by CI or by the tests.
# Usage: scripts/bench.sh [benchmark name ...]   (default: all)
#   ONDIVO_BENCH_DIR   build folder (default build-bench/)
#   extra Google Benchmark options go in BENCH_ARGS, e.g.
#   BENCH_ARGS="--benchmark_repetitions=3" scripts/bench.sh FftBench
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${ONDIVO_BENCH_DIR:-$root/build-bench}"

if [ "${ONDIVO_SKIP_DEPS:-}" != "1" ]; then
    bash "$here/install-deps.sh"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DONDIVO_BENCH=ON >/dev/null

if [ $# -gt 0 ]; then
    benches=("$@")
else
    benches=()
    for src in "$root"/bench/*.cpp; do
        benches+=("$(basename "$src" .cpp)")
    done
fi

cmake --build "$build" -j "$(nproc)" --target "${benches[@]}"

for b in "${benches[@]}"; do
    echo
    echo "=== $b ==="
    # shellcheck disable=SC2086
    "$build/bin/$b" ${BENCH_ARGS:-}
done
