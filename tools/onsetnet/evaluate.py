#!/usr/bin/python3
"""Held-out figures of the trained onset networks.

    evaluate.py --data /work/onsetnet-data [--groups piano,ensemble,pop] [--shipped MODELS]

For each group: the onset threshold of every entry is tuned on the validation
pieces, then the note-onset F-measure (per note: same pitch, onset within
50 ms, one-to-one) is measured on the held-out pieces (other seeds), per
instrument of the group and for all instruments together; for the piano
network also on piano rendered with a soundfont it never saw. The figures are
printed and written to <data>/results.json, with the share of overtone notes:
false onsets 12, 19 or 24 semitones above a note that begins within 50 ms,
of all found onsets and of the false ones. With --shipped the networks of a
models folder (e.g. the ones in the repository before a rebuild) are measured
on the same pieces instead of the trained checkpoints, and the figures go to
<data>/results-shipped.json."""

import argparse
import json
import os
import sys

import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import onsetnet as on  # noqa: E402
import train  # noqa: E402
from export import load_best, load_shipped  # noqa: E402

THRESHOLDS = [0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8]


def entry_name(group, e):
    return "all" if e == on.ENTRIES - 1 else on.GROUP_INSTRUMENTS[group][e]


def figures(model, pieces, entries, thresholds):
    counts = train.evaluate(model, pieces, entries, sorted(set(thresholds.values())))
    out = {}
    for e in entries:
        tp, est, ref, overtones = counts[e][thresholds[e]]
        prec = tp / est if est else 0.0
        rec = tp / ref if ref else 0.0
        false = est - tp
        out[e] = {"F": on.f_measure(tp, est, ref), "P": prec, "R": rec, "notes": ref, "found": est,
                  "overtone_notes": overtones, "overtone_share": overtones / est if est else 0.0,
                  "overtone_share_of_false": overtones / false if false else 0.0}
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--data", default="/work/onsetnet-data")
    ap.add_argument("--groups", default="piano,ensemble,pop")
    ap.add_argument("--threads", type=int, default=4)
    ap.add_argument("--shipped", help="measure the networks of this models folder instead of the checkpoints")
    a = ap.parse_args(argv)
    torch.set_num_threads(a.threads)
    results = {}
    for group in a.groups.split(","):
        if a.shipped:
            model, ck = load_shipped(a.shipped, group), {"state": {"step": 0, "elapsed": 0.0}}
        else:
            model, ck = load_best(a.data, group)
        entries = train.entries_of(group)
        val = train.load_split(os.path.join(a.data, group, "val"), with_labels=False)
        best = train.best_thresholds(train.evaluate(model, val, entries, THRESHOLDS))
        thresholds = {e: t for e, (t, _f) in best.items()}
        sets = [("held-out", "test")]
        if os.path.isdir(os.path.join(a.data, group, "unseen")):
            sets.append(("unseen soundfont", "unseen"))
        res = {"step": ck["state"]["step"], "training_minutes": ck["state"]["elapsed"] / 60.0}
        for label, folder in sets:
            pieces = train.load_split(os.path.join(a.data, group, folder), with_labels=False)
            figs = figures(model, pieces, entries, thresholds)
            res[label] = {entry_name(group, e): dict(v, threshold=thresholds[e]) for e, v in figs.items()}
            for e, v in figs.items():
                print("%-14s %-17s %-10s F %.3f  P %.3f  R %.3f  overtone notes %.3f of found, %.3f of false"
                      "  (%d notes, threshold %.2f)" % (
                          on.NETWORK_NAMES[group], label, entry_name(group, e), v["F"], v["P"], v["R"],
                          v["overtone_share"], v["overtone_share_of_false"], v["notes"], thresholds[e]), flush=True)
        results[group] = res
    path = os.path.join(a.data, "results-shipped.json" if a.shipped else "results.json")
    old = {}
    if os.path.exists(path):
        old = json.load(open(path))
    old.update(results)
    with open(path, "w") as f:
        json.dump(old, f, indent=1)


if __name__ == "__main__":
    main(sys.argv[1:])
