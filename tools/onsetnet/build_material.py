#!/usr/bin/python3
"""Builds the training material of the onset networks into a data folder:

    <data>/<group>/<split>/<seed>.d-ampl      input features (program's own analysis)
    <data>/<group>/<split>/<seed>.notes.npy   notes (labels)
    <data>/<group>/<split>/<seed>.mid         the MIDI piece

The rendered audio is removed once its features exist. Pieces already built
are skipped, so an interrupted build resumes where it stopped.
"""

import argparse
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import material  # noqa: E402

# Pieces per split (full build, quick build) and their length in seconds.
COUNTS = {"train": (320, 6), "val": (16, 2), "test": (24, 2)}
SECONDS = (30.0, 12.0)


def build_piece(tool, group, split, index, out_dir, seconds, soundfont):
    seed = material.SPLITS[split] + index + 10_000 * sorted(material.GROUPS).index(group)
    base = os.path.join(out_dir, str(seed))
    if os.path.exists(base + ".d-ampl") and os.path.exists(base + ".notes.npy"):
        return base
    material.make(group, seed, seconds, base, soundfont)
    subprocess.run([tool, base + ".wav", base], check=True, stdout=subprocess.DEVNULL)
    os.remove(base + ".wav")
    return base


def build(data, tool, groups, splits, quick, workers, soundfont=None, subdir=None):
    jobs = []
    with ThreadPoolExecutor(max_workers=workers) as pool:
        for group in groups:
            for split in splits:
                out_dir = os.path.join(data, group, subdir or split)
                os.makedirs(out_dir, exist_ok=True)
                count = COUNTS[split][1 if quick else 0]
                for i in range(count):
                    jobs.append(pool.submit(build_piece, tool, group, split, i, out_dir,
                                            SECONDS[1 if quick else 0], soundfont))
        done = 0
        for j in jobs:
            j.result()
            done += 1
            if done % 20 == 0 or done == len(jobs):
                print("material: %d / %d pieces" % (done, len(jobs)), flush=True)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--data", default="/work/onsetnet-data")
    ap.add_argument("--tool", required=True, help="path of the built onsetnet_features")
    ap.add_argument("--groups", default="piano,ensemble,pop")
    ap.add_argument("--splits", default="train,val,test")
    ap.add_argument("--quick", action="store_true")
    ap.add_argument("--workers", type=int, default=3)
    a = ap.parse_args(argv)
    groups = a.groups.split(",")
    build(a.data, a.tool, groups, a.splits.split(","), a.quick, a.workers)
    # Every network is also measured on its held-out pieces rendered with a
    # soundfont training never heard.
    if "test" in a.splits:
        build(a.data, a.tool, groups, ["test"], a.quick, a.workers, material.SOUNDFONT_UNSEEN, "unseen")


if __name__ == "__main__":
    main(sys.argv[1:])
