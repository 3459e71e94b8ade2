#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Idempotent: packages already present are left alone; the package lists are
# refreshed at most once per run and only when something is missing.
set -euo pipefail

PACKAGES=(
    # tool chain
    build-essential cmake ninja-build ccache pkg-config git
    # the LLVM linker (links the test programs several times faster)
    lld
    # Qt 5
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
    libqt5svg5-dev qtmultimedia5-dev libqt5charts5-dev qtscript5-dev
    libqt5xmlpatterns5-dev
    # Qt's own translations (dialogs, buttons, system error texts), copied
    # into the program's translations folder at build time
    qttranslations5-l10n
    # the audio output's device plug-ins (Qt Multimedia)
    libqt5multimedia5-plugins
    # libraries
    libquazip1-qt5-dev libpugixml-dev zlib1g-dev
    libmp3lame0 libmp3lame-dev
    # the network engine behind the onset networks' runner (platform/tensorflow/)
    libtorch-dev
    # media file reader (decoding of WMA, WMV and ASF)
    libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
    # the embedded Python 3 of the Python bridge plug-in (pythonbridge/)
    python3-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    # the onset network tools' check of their input stacking (tools/onsetnet/)
    python3-numpy
    # the MIDI export tests' second reading of the files they write
    python3-mido
    # renders the pipeline tests' piano piece and the onset tools' material;
    # the score-sound library plays through FluidSynth with its soundfonts
    # (the small one keeps the sound tests quick)
    fluidsynth fluid-soundfont-gm libfluidsynth-dev timgm6mb-soundfont
    # the MusicXML script's tests: Python itself and the well-formedness check
    python3 libxml2-utils
    # renders the icons' PNGs (tools/icons/make_icons.py and its tests)
    librsvg2-bin
    # yardstick of the FFT benchmark (not linked into the program)
    libfftw3-dev
    # encoders the audio reader tests use to make their MP3 and WMA files
    lame ffmpeg
    # X11 key map (the left Shift key state)
    libx11-dev
    # offscreen and X11 platform plug-ins for running the program
    libqt5gui5 qt5-gtk-platformtheme xauth
    # the start test of the program: a virtual X server and its screen grab;
    # key presses sent to the program there (the sound bar's test)
    xvfb x11-apps xdotool
    # the virtual screen's own test reads and writes its root window's properties (xprop)
    x11-utils
    # TIFF export of the score view, and reading back the PDF files it writes in tests
    qt5-image-formats-plugins poppler-utils
    # the PDF reader behind our PDF plug-in (platform/zirorevaz/)
    libpoppler-qt5-dev
    # reads the records of WMF/EMF vector pictures (platform/zuroridi/); the
    # tests write their metafiles with it too (a plain library, no pkg-config)
    libuemf-dev
    # the manual made at build time (tools/manual/): the help generator that
    # makes the help collections, Qt's help library (its development files
    # come with qttools5-dev) for the collections' tests, the help viewer the
    # program starts, and pdftotext/pdfimages (poppler-utils) for the PDF
    # manuals' tests
    qhelpgenerator-qt5 libqt5help5 qt5-assistant
    # text fonts the score library measures with (metric-compatible with the
    # common office fonts)
    fonts-liberation2 fonts-dejavu
    # a German locale, so that number formatting is tested under a decimal comma
    locales
)
# npm fetches the music font Bravura at configure time
# (scripts/fetch-music-font.sh). A Node.js installation that already brings
# its own npm must not be replaced by Debian's package.
if ! command -v npm >/dev/null 2>&1; then
    PACKAGES+=(npm)
fi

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

# Generate the German locale once (the tests switch to it to check that numbers
# are written with a point whatever the process locale).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    if [ -f /etc/locale.gen ] && grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen; then
        $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    $SUDO locale-gen >/dev/null
fi
