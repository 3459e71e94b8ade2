#!/usr/bin/env bash
# Fetches the music font (Bravura, SIL Open Font License) and its SMuFL
# metadata from the npm registry into a folder of the build tree.
#   fetch-music-font.sh <target folder>
# Leaves <target>/Bravura.otf and <target>/bravura_metadata.json behind.
# Does nothing when both files are already there.
set -euo pipefail

PACKAGE="@vexflow-fonts/bravura@1.0.2"

if [ $# -ne 1 ]; then
    echo "usage: $0 <target folder>" >&2
    exit 2
fi
target="$1"
mkdir -p "$target"
target="$(cd "$target" && pwd)"

if [ -s "$target/Bravura.otf" ] && [ -s "$target/bravura_metadata.json" ]; then
    exit 0
fi

if ! command -v npm >/dev/null 2>&1; then
    echo "fetch-music-font.sh: npm is missing (run scripts/install-deps.sh)" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "$PACKAGE" >/dev/null)
tarball="$(ls "$work"/*.tgz 2>/dev/null | head -n 1)"
if [ -z "$tarball" ]; then
    echo "fetch-music-font.sh: npm pack $PACKAGE gave no archive" >&2
    exit 1
fi
tar -xzf "$tarball" -C "$work" package/bravura.otf package/metadata.json package/LICENSE.txt

cp "$work/package/bravura.otf" "$target/Bravura.otf.part"
cp "$work/package/metadata.json" "$target/bravura_metadata.json.part"
cp "$work/package/LICENSE.txt" "$target/Bravura-LICENSE.txt"
mv "$target/Bravura.otf.part" "$target/Bravura.otf"
mv "$target/bravura_metadata.json.part" "$target/bravura_metadata.json"
