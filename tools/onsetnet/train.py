#!/usr/bin/python3
"""Trains the onset network of one instrument group on CPU.

    train.py --group piano --data /work/onsetnet-data --minutes 40

Checkpoints go to <data>/<group>/run/ (last.pt every few minutes, best.pt at the
best validation F-measure, with the weights only); a run started again resumes
from last.pt until its time budget (minutes of training, summed over resumes) or
step count is used up. The learning rate follows the budget, so a training spread
over several runs (each stopped by --until) goes on where it stopped.
"""

import argparse
import math
import os
import random
import sys
import time

import numpy as np
import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import onsetnet as on  # noqa: E402

CROP = 200                      # frames of a training crop whose outputs count
MARGIN = on.TIME_REACH          # input frames on each side of a crop (the network's reach)
PCROP = on.NUM_PITCHES          # pitches of a training crop whose outputs count (all of them)
PMARGIN = 0                     # the crop holds every pitch: no margin, as in the program
THRESHOLDS = [0.2, 0.3, 0.4, 0.5, 0.6, 0.7]


def load_split(folder, with_labels=True):
    pieces = []
    for base in on.list_pieces(folder):
        _lo, _hi, ampl = on.read_matrix(base + ".d-ampl")
        notes = np.load(base + ".notes.npy")
        table = on.log_table(ampl)
        y = None
        if with_labels:
            y = np.round(on.labels(notes, table.shape[0]) * 254).astype(np.uint8)
        pieces.append({"base": base, "table": table, "notes": notes, "y": y})
    return pieces


def make_batch(pieces, size, rng):
    """Crops of CROP samples and PCROP pitches (with their input margins), mostly
    around sounding notes; returns input, targets and each crop's first pitch."""
    xs = np.zeros((size, CROP + 2 * MARGIN, PCROP + 2 * PMARGIN, on.NUM_HARMONICS), dtype=np.float32)
    ys = np.zeros((size, CROP, PCROP, on.ENTRIES, 2), dtype=np.float32)
    p0s = np.zeros(size, dtype=np.int64)
    for i in range(size):
        p = pieces[rng.randrange(len(pieces))]
        n = p["table"].shape[0]
        s = rng.randrange(-CROP // 4, max(1, n - 3 * CROP // 4))
        notes = p["notes"]
        inside = notes[(notes[:, 2] * 100 < s + CROP) & (notes[:, 3] * 100 > s)]
        if len(inside) and rng.random() < 0.85:
            centre = int(inside[rng.randrange(len(inside)), 1]) - on.FIRST_PITCH
            p0 = centre - rng.randrange(PCROP)
        else:
            p0 = rng.randrange(on.NUM_PITCHES - PCROP + 1)
        p0 = max(0, min(on.NUM_PITCHES - PCROP, p0))
        p0s[i] = p0
        full = on.stack_window(p["table"], s - MARGIN, CROP + 2 * MARGIN)
        a, b = max(0, p0 - PMARGIN), min(on.NUM_PITCHES, p0 + PCROP + PMARGIN)
        xs[i, :, a - (p0 - PMARGIN):b - (p0 - PMARGIN)] = full[:, a:b]
        a, b = max(0, s), min(n, s + CROP)
        if b > a:
            ys[i, a - s:b - s] = p["y"][a:b, p0:p0 + PCROP].astype(np.float32) / 254.0
        # Level variation: the recordings' loudness differs.
        if rng.random() < 0.5:
            xs[i] = np.log10(1.0 + (10.0 ** xs[i] - 1.0) * rng.uniform(0.3, 3.0)).astype(np.float32)
    return torch.from_numpy(xs), torch.from_numpy(ys), torch.from_numpy(p0s)


def loss_fn(model, x, y, p0s, onset_pos_weight=8.0):
    feats = model.features(x)[:, :, MARGIN:MARGIN + CROP, PMARGIN:PMARGIN + PCROP]   # [B, 8, T, P]
    idx = p0s[:, None] + torch.arange(PCROP)[None, :]                                  # [B, P]
    bias = model.pitch_bias[0, :, 0, :][:, idx].permute(1, 0, 2)[:, :, None, :]        # [B, 8, 1, P]
    logits = (feats + bias).permute(0, 2, 3, 1).reshape(y.shape)                       # [B, T, P, 4, 2]
    w = torch.ones_like(y)
    w[..., 0] = 1.0 + (onset_pos_weight - 1.0) * (y[..., 0] > 0).float()
    return torch.nn.functional.binary_cross_entropy_with_logits(logits, y, weight=w)


def evaluate(model, pieces, entries, thresholds=THRESHOLDS):
    """{entry: {threshold: (tp, est, ref, overtone notes)}} over the pieces."""
    model.eval()
    counts = {e: {t: [0, 0, 0, 0] for t in thresholds} for e in entries}
    for p in pieces:
        act = on.run_recording(model, p["table"])
        for e in entries:
            for t in thresholds:
                c = on.onset_counts(act, p["notes"], e, t)
                for k in range(4):
                    counts[e][t][k] += c[k]
    model.train()
    return counts


def best_thresholds(counts):
    """Per entry the threshold with the best F and that F."""
    out = {}
    for e, by_t in counts.items():
        t, c = max(by_t.items(), key=lambda kv: on.f_measure(*kv[1][:3]))
        out[e] = (t, on.f_measure(*c[:3]))
    return out


def entries_of(group):
    return [i for i, name in enumerate(on.GROUP_INSTRUMENTS[group]) if name] + [on.ENTRIES - 1]


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--group", required=True, choices=sorted(on.NETWORK_NAMES))
    ap.add_argument("--data", default="/work/onsetnet-data")
    ap.add_argument("--minutes", type=float, default=40.0)
    ap.add_argument("--max-steps", type=int, default=100000)
    ap.add_argument("--batch", type=int, default=16)
    ap.add_argument("--threads", type=int, default=2)
    ap.add_argument("--lr", type=float, default=3e-3)
    ap.add_argument("--channels", type=int, default=16)
    ap.add_argument("--dilations", default=",".join(str(d) for d in on.DEFAULT_DILATIONS),
                    help="dilations of the time convolutions, e.g. 2,4,8,16 for a view of 32 samples either side")
    ap.add_argument("--eval-minutes", type=float, default=6.0)
    ap.add_argument("--until", help="wall-clock end (HH:MM, UTC) of this run; the rest of the budget is left for a resumed run")
    ap.add_argument("--quick", action="store_true", help="a smoke run: few steps, no time budget")
    a = ap.parse_args(argv)
    if a.quick:
        a.max_steps, a.minutes, a.batch, a.eval_minutes = 12, 1e9, 4, 1e9
    torch.set_num_threads(a.threads)
    run = os.path.join(a.data, a.group, "run")
    os.makedirs(run, exist_ok=True)
    entries = entries_of(a.group)

    train = load_split(os.path.join(a.data, a.group, "train"))
    val = load_split(os.path.join(a.data, a.group, "val"), with_labels=False)
    print("%s: %d training, %d validation pieces" % (a.group, len(train), len(val)), flush=True)

    dilations = tuple(int(d) for d in a.dilations.split(","))
    last = os.path.join(run, "last.pt")
    ck = torch.load(last) if os.path.exists(last) else None
    if ck is not None:
        # A resumed run keeps the shape it began with.
        shape = (ck["channels"], tuple(ck.get("dilations", on.DEFAULT_DILATIONS)))
        if shape != (a.channels, dilations):
            print("resuming a network of %d channels and dilations %s (not the ones asked for)" % shape, flush=True)
        a.channels, dilations = shape
    global MARGIN
    MARGIN = on.time_reach(dilations)
    model = on.OnsetNet(a.channels, dilations).to(memory_format=torch.channels_last)
    opt = torch.optim.Adam(model.parameters(), lr=a.lr)
    state = {"step": 0, "elapsed": 0.0, "best_f": -1.0, "history": []}
    if ck is not None:
        model.load_state_dict(ck["model"])
        opt.load_state_dict(ck["opt"])
        state = ck["state"]
        print("resumed at step %d (%.1f min)" % (state["step"], state["elapsed"] / 60), flush=True)
    rng = random.Random(1234 + state["step"])
    budget = a.minutes * 60.0
    deadline = float("inf")
    if a.until:
        now = time.gmtime()
        hh, mm = (int(v) for v in a.until.split(":"))
        left = (hh * 3600 + mm * 60) - (now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec)
        if left < 0:
            left += 24 * 3600
        # the final validation and save come after the last step
        deadline = time.time() + max(0.0, left - 180.0)
    print("training budget %.1f min, %.1f used" % (budget / 60, state["elapsed"] / 60), flush=True)

    def save(path, extra=None, with_optimiser=True):
        ck = {"model": model.state_dict(), "state": state,
              "channels": a.channels, "dilations": list(dilations), "group": a.group}
        if with_optimiser:
            ck["opt"] = opt.state_dict()
        if extra:
            ck.update(extra)
        torch.save(ck, path + ".tmp")
        os.replace(path + ".tmp", path)

    def validate():
        counts = evaluate(model, val, entries)
        best = best_thresholds(counts)
        f_all = best[on.ENTRIES - 1][1]
        score = sum(f for _t, f in best.values()) / len(best)
        state["history"].append((state["step"], {str(e): v for e, v in best.items()}))
        print("step %d val: %s" % (state["step"], " ".join("%d:%.3f@%.1f" % (e, f, t) for e, (t, f) in best.items())),
              flush=True)
        if score > state["best_f"]:
            state["best_f"] = score
            save(os.path.join(run, "best.pt"), {"thresholds": {e: t for e, (t, _f) in best.items()}},
                 with_optimiser=False)
        return f_all

    model.train()
    t_save = t_eval = time.time()
    t_prev = time.time()
    while state["step"] < a.max_steps and state["elapsed"] < budget and time.time() < deadline:
        frac = min(1.0, state["elapsed"] / budget) if not a.quick else state["step"] / a.max_steps
        for g in opt.param_groups:
            g["lr"] = a.lr * max(0.03, 0.5 * (1 + math.cos(math.pi * frac)))
        x, y, p0s = make_batch(train, a.batch, rng)
        loss = loss_fn(model, x, y, p0s)
        opt.zero_grad()
        loss.backward()
        opt.step()
        state["step"] += 1
        now = time.time()
        state["elapsed"] += now - t_prev
        t_prev = now
        if state["step"] % 20 == 0:
            print("step %d loss %.4f lr %.5f %.1f min" % (state["step"], loss.item(), opt.param_groups[0]["lr"],
                                                         state["elapsed"] / 60), flush=True)
        if now - t_save > 120:
            save(last)
            t_save = now
        if now - t_eval > a.eval_minutes * 60:
            validate()
            t_eval = time.time()
            t_prev = t_eval  # validation time is not training time
    validate()
    save(last)
    print("done at step %d, %.1f min of training" % (state["step"], state["elapsed"] / 60), flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
