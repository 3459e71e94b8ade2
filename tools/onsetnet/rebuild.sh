#!/usr/bin/env bash
# Rebuilds the three onset networks (onset-piano, onset-ensemble, onset-pop)
# from nothing: builds the feature tool, makes and renders the training
# material, trains the three networks side by side on the CPU, measures them
# on their held-out pieces and exports them, enciphered, into models/.
#
# Usage: tools/onsetnet/rebuild.sh [--quick] [--data DIR] [--minutes M] [--until HH:MM]
#   --quick     a smoke run: a few short pieces, a dozen training steps; the
#               networks go to DIR/models, never into models/
#   --data      where material, checkpoints and results go
#               (default: build/onsetnet-data; never committed)
#   --minutes   training time per network (default 70)
#   --until     wall-clock end of the training (UTC), bounding --minutes
# Interrupted runs resume: built pieces are kept and training continues from
# its last checkpoint. Runs niced; torch threads: piano 2, the others 3 each.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
py=/usr/bin/python3   # Debian's Python with python3-torch and python3-numpy

quick=""
data="$root/build/onsetnet-data"
minutes=70
until=()
while [ $# -gt 0 ]; do
    case "$1" in
        --quick) quick="--quick" ;;
        --data) data="$2"; shift ;;
        --minutes) minutes="$2"; shift ;;
        --until) until=(--until "$2"); shift ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
    shift
done
models="$root/models"
if [ -n "$quick" ]; then models="$data/models"; fi
mkdir -p "$data"
start=$(date +%s)

build="${ONDIVO_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target onsetnet_features
tool="$build/bin/onsetnet_features"

echo "== material (training and validation pieces)"
nice -n 10 "$py" "$here/build_material.py" --data "$data" --tool "$tool" --splits val,train --workers 6 $quick

echo "== training (the held-out pieces are made alongside)"
pids=()
for job in piano:2:16 ensemble:3:20 pop:3:20; do
    IFS=: read -r group threads channels <<< "$job"
    nice -n 10 "$py" "$here/train.py" --group "$group" --data "$data" --threads "$threads" \
        --channels "$channels" --minutes "$minutes" "${until[@]}" $quick > "$data/train-$group.log" 2>&1 &
    pids+=($!)
done
nice -n 15 "$py" "$here/build_material.py" --data "$data" --tool "$tool" --splits test --workers 2 $quick \
    > "$data/material-test.log" 2>&1
for pid in "${pids[@]}"; do
    wait "$pid"
done

echo "== held-out figures"
nice -n 10 "$py" "$here/evaluate.py" --data "$data"

echo "== export"
"$py" "$here/export.py" --data "$data" --models "$models"
echo "rebuild took $(( ($(date +%s) - start) / 60 )) minutes"
