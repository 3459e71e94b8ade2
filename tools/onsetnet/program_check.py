#!/usr/bin/python3
"""Held-out check through the whole program: pieces made like the training
material but from seeds that training, validation and the held-out split never
use (7 000 000 upward), optionally rendered with another soundfont, run through
ondivo_transcribe with methods 3 and 5 and scored per note.

    program_check.py --tool build/bin/ondivo_transcribe --work DIR
                     [--groups piano,ensemble,pop] [--pieces 4] [--seconds 20]
                     [--soundfont FILE] [--methods 3,5]

Per group and method: note-onset F-measure (same pitch, onset within 50 ms,
one-to-one), precision, recall, and the overtone notes: found notes that are
false and lie 12, 19 or 24 semitones above a true note beginning within 50 ms,
as a share of all found notes; with Debian's python3-mir-eval also mir_eval's
note F-measure on onsets and on onsets with offsets. The pieces and the
tool's outputs stay in DIR.
Run it niced on few cores (e.g. `nice taskset -c 6,7`): the tool uses every
core it is given."""

import argparse
import os
import subprocess
import sys

import numpy as np

try:
    import mir_eval   # Debian python3-mir-eval
except ImportError:
    mir_eval = None

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import material  # noqa: E402

FIRST_SEED = 7_000_000
SETS = {"piano": "piano", "ensemble": "classical", "pop": "pop"}
GROUP_ORDER = ["piano", "ensemble", "pop"]   # seed offset 10 000 per group, in this order
TOLERANCE = 0.05
OVERTONE_DISTANCES = (12, 19, 24)


def score(found, notes):
    """(matched, found, reference, overtone notes) of (pitch, onset) lists."""
    ref = {}
    for _slot, pitch, on, _end, _vel in notes:
        ref.setdefault(int(pitch), []).append(float(on))
    est = {}
    for pitch, on in found:
        est.setdefault(pitch, []).append(on)
    tp = overtones = 0
    for pitch, ons in est.items():
        ons.sort()
        r = sorted(ref.get(pitch, []))
        used = [False] * len(r)
        for on in ons:
            best = -1
            for k, t in enumerate(r):
                if not used[k] and abs(t - on) <= TOLERANCE and (best < 0 or abs(t - on) < abs(r[best] - on)):
                    best = k
            if best >= 0:
                used[best] = True
                tp += 1
            elif any(abs(t - on) <= TOLERANCE for d in OVERTONE_DISTANCES for t in ref.get(pitch - d, [])):
                overtones += 1
    return tp, sum(len(v) for v in est.values()), len(notes), overtones


def transcribe(tool, wav, method, instr_set, out_base):
    midi = "%s.m%d.mid" % (out_base, method)
    res = subprocess.run([tool, "--method", str(method), "--set", instr_set, "--midi", midi, "--force", wav],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if res.returncode != 0:
        raise RuntimeError("%s failed on %s: %s" % (tool, wav, res.stderr.strip()))
    found = []
    for line in res.stdout.splitlines():
        _voice, on, off, pitch = line.split("\t")
        found.append((int(pitch), float(on), float(off)))
    return found


def mir_eval_counts(found, notes):
    """(matched onsets, matched with offsets, found, reference) by mir_eval's note
    matching (onset within 50 ms, pitch within 50 cents; offsets within 20 % of
    the note or 50 ms)."""
    ref_iv = np.array([[n[2], max(n[3], n[2] + 0.01)] for n in notes]).reshape(-1, 2)
    ref_hz = mir_eval.util.midi_to_hz(np.array([n[1] for n in notes], dtype=float))
    est_iv = np.array([[f[1], max(f[2], f[1] + 0.01)] for f in found]).reshape(-1, 2)
    est_hz = mir_eval.util.midi_to_hz(np.array([f[0] for f in found], dtype=float))
    if len(found) == 0 or len(notes) == 0:
        return 0, 0, len(found), len(notes)
    on = mir_eval.transcription.match_notes(ref_iv, ref_hz, est_iv, est_hz, onset_tolerance=0.05, offset_ratio=None)
    off = mir_eval.transcription.match_notes(ref_iv, ref_hz, est_iv, est_hz, onset_tolerance=0.05, offset_ratio=0.2)
    return len(on), len(off), len(found), len(notes)


def f_of(tp, est, ref):
    p = tp / est if est else 0.0
    r = tp / ref if ref else 0.0
    return 2 * p * r / (p + r) if tp else 0.0


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--groups", default="piano,ensemble,pop")
    ap.add_argument("--pieces", type=int, default=4)
    ap.add_argument("--seconds", type=float, default=20.0)
    ap.add_argument("--soundfont", default=material.SOUNDFONT_UNSEEN)
    ap.add_argument("--methods", default="3,5")
    a = ap.parse_args(argv)
    os.makedirs(a.work, exist_ok=True)
    methods = [int(m) for m in a.methods.split(",")]
    print("%-9s %-6s %6s %6s %6s %6s %6s %9s %9s %9s" % ("group", "method", "F", "P", "R", "notes", "found", "overtone",
                                                       "mir F", "mir F+off"))
    for group in a.groups.split(","):
        gi = GROUP_ORDER.index(group)
        totals = {m: [0, 0, 0, 0] for m in methods}
        mir = {m: [0, 0, 0, 0] for m in methods}
        for i in range(a.pieces):
            seed = FIRST_SEED + 10_000 * gi + i
            base = os.path.join(a.work, "%s-%d" % (group, seed))
            if not os.path.exists(base + ".wav"):
                material.make(group, seed, a.seconds, base, a.soundfont)
            notes = np.load(base + ".notes.npy")
            for m in methods:
                found = transcribe(a.tool, base + ".wav", m, SETS[group], base)
                c = score([(f[0], f[1]) for f in found], notes)
                totals[m] = [x + y for x, y in zip(totals[m], c)]
                if mir_eval:
                    mir[m] = [x + y for x, y in zip(mir[m], mir_eval_counts(found, notes))]
        for m in methods:
            tp, est, ref, ot = totals[m]
            p = tp / est if est else 0.0
            r = tp / ref if ref else 0.0
            f = 2 * p * r / (p + r) if tp else 0.0
            on, off, mest, mref = mir[m]
            mir_cols = ("%9.3f %9.3f" % (f_of(on, mest, mref), f_of(off, mest, mref))) if mir_eval else "        -         -"
            print("%-9s %-6d %6.3f %6.3f %6.3f %6d %6d %9.3f %s" % (group, m, f, p, r, ref, est,
                                                                  ot / est if est else 0.0, mir_cols), flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
