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
#   --minutes   training time per network (default 95), summed over resumed runs
#   --until     wall-clock end of this run's training (UTC); a later run goes on
# Interrupted runs resume: built pieces are kept (the material is made again
# from its seeds) and training continues from its last checkpoint. The
# checkpoints are kept in tools/onsetnet/checkpoints/<group>/ (committed), so a
# training spread over several runs, on several machines, goes on where it
# stopped; remove them to train from nothing. Runs niced; a third of the cores'
# torch threads for each network.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
py=/usr/bin/python3   # Debian's Python with python3-torch and python3-numpy

quick=""
data="$root/build/onsetnet-data"
minutes=95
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
# group : channels : dilations of the time convolutions
jobs=(piano:20:2,4,8,16 ensemble:20:2,4,8,16 pop:20:2,4,8,16)
threads=$(( $(nproc) / 3 ))
if [ "$threads" -lt 1 ]; then threads=1; fi
kept="$here/checkpoints"
pids=()
for job in "${jobs[@]}"; do
    IFS=: read -r group channels dilations <<< "$job"
    run="$data/$group/run"
    mkdir -p "$run"
    if [ -z "$quick" ] && [ ! -f "$run/last.pt" ] && [ -f "$kept/$group/last.pt" ]; then
        cp "$kept/$group/last.pt" "$kept/$group/best.pt" "$run/"
        echo "$group: resuming from the kept checkpoint"
    fi
    nice -n 10 "$py" "$here/train.py" --group "$group" --data "$data" --threads "$threads" \
        --channels "$channels" --dilations "$dilations" --minutes "$minutes" "${until[@]}" $quick \
        > "$data/train-$group.log" 2>&1 &
    pids+=($!)
done
nice -n 15 "$py" "$here/build_material.py" --data "$data" --tool "$tool" --splits test --workers 2 $quick \
    > "$data/material-test.log" 2>&1
for pid in "${pids[@]}"; do
    wait "$pid"
done
if [ -z "$quick" ]; then
    for job in "${jobs[@]}"; do
        group="${job%%:*}"
        mkdir -p "$kept/$group"
        cp "$data/$group/run/last.pt" "$data/$group/run/best.pt" "$kept/$group/"
    done
fi

echo "== held-out figures"
nice -n 10 "$py" "$here/evaluate.py" --data "$data"

echo "== export"
"$py" "$here/export.py" --data "$data" --models "$models"
echo "rebuild took $(( ($(date +%s) - start) / 60 )) minutes"
