#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Idempotent: packages already present are left alone; the package lists are
# refreshed at most once per run and only when something is missing.
set -euo pipefail

PACKAGES=(
    # tool chain
    build-essential cmake ninja-build ccache pkg-config git
    # Qt 5
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
    libqt5svg5-dev qtmultimedia5-dev libqt5charts5-dev qtscript5-dev
    libqt5xmlpatterns5-dev
    # libraries
    libquazip1-qt5-dev libpugixml-dev zlib1g-dev
    libmp3lame0 libmp3lame-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    # offscreen and X11 platform plug-ins for running the program
    libqt5gui5 qt5-gtk-platformtheme xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
