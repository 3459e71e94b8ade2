# Sourced by the other scripts: configures and builds the tree into
# $ONDIVO_BUILD_DIR (default build/, or build-ci/ under CI).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "${CI:-}" = "true" ]; then
    : "${ONDIVO_BUILD_DIR:=$root/build-ci}"
    build_type=Release
    unity=ON
else
    : "${ONDIVO_BUILD_DIR:=$root/build}"
    build_type="${ONDIVO_BUILD_TYPE:-RelWithDebInfo}"
    unity="${ONDIVO_UNITY:-OFF}"
fi
export ONDIVO_BUILD_DIR
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S "$root" -B "$ONDIVO_BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE="$build_type" -DONDIVO_UNITY="$unity"
cmake --build "$ONDIVO_BUILD_DIR" -j "$(nproc)"
