"""Shared pieces of the onset network tools: labels, the network and the
note-onset measure. The input side (feature files and stacking) is in
stacking.py, which needs no torch."""

import os

import numpy as np
import torch
import torch.nn as nn

from stacking import (CONTEXT_FRAMES, FEATURE_ROWS, FIRST_PITCH, HARMONIC_OFFSETS, NUM_HARMONICS,  # noqa: F401
                      NUM_PITCHES, SAMPLES_PER_SECOND, WINDOW_FRAMES, log_table, read_matrix, stack_window,
                      window_starts)

ENTRIES = 4          # three instruments of the group and all together
GROUP_INSTRUMENTS = {
    "piano": ["PIANO", None, None],
    "ensemble": ["PIANO", "STRING", "WIND"],
    "pop": ["P1_ACCOMP", "P1_MELODY2", "P1_VOCALS"],
}
NETWORK_NAMES = {"piano": "onset-piano", "ensemble": "onset-ensemble", "pop": "onset-pop"}


def labels(notes, num_samples, onset_spread=(1.0, 0.5)):
    """Targets [num_samples, 88, 4, 2] from a note list (slot, pitch, on s, end s, velocity):
    onset (1 at the onset sample, 0.5 beside it) and sounding, per instrument slot and for
    all instruments together (slot 3)."""
    y = np.zeros((num_samples, NUM_PITCHES, ENTRIES, 2), dtype=np.float32)
    for slot, pitch, on, end, _vel in notes:
        p = int(pitch) - FIRST_PITCH
        if p < 0 or p >= NUM_PITCHES:
            continue
        s0 = int(np.floor(on * SAMPLES_PER_SECOND + 0.5))
        s1 = max(s0 + 1, int(np.floor(end * SAMPLES_PER_SECOND + 0.5)))
        for e in (int(slot), ENTRIES - 1):
            if s0 < num_samples:
                y[max(0, s0):min(num_samples, s1), p, e, 1] = 1.0
            for d, v in ((0, onset_spread[0]), (-1, onset_spread[1]), (1, onset_spread[1])):
                s = s0 + d
                if 0 <= s < num_samples:
                    y[s, p, e, 0] = max(y[s, p, e, 0], v)
    return y


SUBHARMONIC_DISTANCES = (12, 19, 24)   # pitches below whose onset may explain one here
DEFAULT_DILATIONS = (2, 4, 8)           # of the time convolutions; a checkpoint names its own


def time_reach(dilations=DEFAULT_DILATIONS):
    """Samples each output sees to either side: one each for the two 3 x 3
    convolutions and the dilation of every time convolution."""
    return 2 + sum(int(d) for d in dilations)


class OnsetNet(nn.Module):
    """Convolutions over time and pitch on the harmonic stacks.

    Input [items, frames, 88, 16] (log amplitudes of 16 harmonics per pitch), output
    [items, frames, 88, 4, 2] in 0 .. 1: onset and sounding per entry. The input's
    memory order (harmonics last) is channels-last for the convolutions, so no copy
    is made.

    Two 3 x 3 convolutions look at the neighbourhood of each pitch; then each pitch
    also sees the features of the pitches an octave, a twelfth and two octaves
    below, so that an onset there, whose overtone lands on this pitch, can be told
    from a note of its own. Dilated convolutions over time (residual) widen the
    view: with the dilations 2, 4 and 8 to 16 samples either side, with 2, 4, 8 and
    16 to 32, for the slow attacks of bowed and blown notes. A per-pitch bias lets
    the output depend on the register."""

    def __init__(self, channels=16, dilations=DEFAULT_DILATIONS):
        super().__init__()
        c = channels
        self.dilations = tuple(int(d) for d in dilations)
        self.local = nn.ModuleList([
            nn.Conv2d(NUM_HARMONICS, c, (3, 3), padding=(1, 1)),
            nn.Conv2d(c, c, (3, 3), padding=(1, 1)),
        ])
        self.distances = list(SUBHARMONIC_DISTANCES)
        self.below = nn.Conv2d(c * (1 + len(SUBHARMONIC_DISTANCES)), c, 1)
        self.time = nn.ModuleList([
            nn.Conv2d(c, c, (3, 1), padding=(d, 0), dilation=(d, 1)) for d in self.dilations
        ])
        self.out = nn.Conv2d(c, ENTRIES * 2, 1)
        self.pitch_bias = nn.Parameter(torch.zeros(1, ENTRIES * 2, 1, NUM_PITCHES))

    def features(self, x):
        """Output logits without the per-pitch bias: [items, 8, frames, pitches]."""
        h = x.permute(0, 3, 1, 2)  # [items, 16, frames, pitches], channels last in memory
        for conv in self.local:
            h = torch.relu(conv(h))
        n = h.shape[3]
        parts = [h]
        for d in self.distances:
            # the features of pitch p - d at pitch p (nothing below the lowest pitch)
            shifted = torch.nn.functional.pad(h, (d, 0))[:, :, :, :n]
            parts.append(shifted)
        h = torch.relu(self.below(torch.cat(parts, 1)))
        for conv in self.time:
            h = h + torch.relu(conv(h))
        return self.out(h)

    def logits(self, x):
        return self.features(x) + self.pitch_bias

    def forward(self, x):
        y = torch.sigmoid(self.logits(x))
        y = y.permute(0, 2, 3, 1)  # [items, frames, 88, 8]
        return y.reshape(y.shape[0], y.shape[1], 88, 4, 2)  # NUM_PITCHES, ENTRIES, onset and sounding


TIME_REACH = time_reach()   # samples the default network sees to either side
PITCH_REACH = 2   # pitches each output sees above (below: 2 + 24)


def network_of(checkpoint):
    """The network a checkpoint of train.py describes, with its weights."""
    model = OnsetNet(checkpoint["channels"], checkpoint.get("dilations", DEFAULT_DILATIONS))
    model.load_state_dict(checkpoint["model"])
    return model


def run_recording(model, table):
    """The network over a whole recording in the program's windows: [samples, 88, 4, 2]."""
    n = table.shape[0]
    out = np.zeros((n, NUM_PITCHES, ENTRIES, 2), dtype=np.float32)
    with torch.no_grad():
        for start in window_starts(n):
            x = torch.from_numpy(stack_window(table, start)).unsqueeze(0)
            y = model(x)[0].numpy()
            a = max(0, start + CONTEXT_FRAMES)
            b = min(n, start + WINDOW_FRAMES - CONTEXT_FRAMES)
            out[a:b] = y[a - start:b - start]
    return out


def pick_onsets(act, threshold):
    """Onset samples of one pitch's activation: local maxima (over +-2 samples) at
    or above the threshold, at least 3 samples apart."""
    n = act.size
    if n == 0:
        return []
    padded = np.concatenate([np.zeros(2, act.dtype), act, np.zeros(2, act.dtype)])
    neigh = np.max(np.stack([padded[i:i + n] for i in (0, 1, 3, 4)]), axis=0)
    cand = np.nonzero((act >= threshold) & (act >= neigh))[0]
    picked = []
    for s in cand:
        if not picked or s - picked[-1] >= 3:
            picked.append(int(s))
    return picked


def match_onsets(est, ref, tolerance):
    """Greedy one-to-one matching of two sorted sample lists: the indices of the
    matched estimates."""
    i = j = 0
    matched = []
    while i < len(est) and j < len(ref):
        d = est[i] - ref[j]
        if abs(d) <= tolerance:
            matched.append(i)
            i += 1
            j += 1
        elif d < 0:
            i += 1
        else:
            j += 1
    return matched


def match_counts(est, ref, tolerance):
    """Greedy one-to-one matching of two sorted sample lists: matched count."""
    return len(match_onsets(est, ref, tolerance))


OVERTONE_DISTANCES = (12, 19, 24)   # the octave, twelfth and double octave above a note


def onset_counts(activation, notes, entry, threshold, tolerance=5):
    """(true positives, estimated, reference, overtone notes) note onsets of one entry
    of one recording: per pitch, picked onsets against the notes' onsets within
    `tolerance` samples (50 ms). An overtone note is a false onset that lies 12, 19
    or 24 semitones above a note of any instrument beginning within the tolerance."""
    ref = {}
    every = {}
    for slot, pitch, on, _end, _vel in notes:
        p = int(pitch) - FIRST_PITCH
        s = int(np.floor(on * SAMPLES_PER_SECOND + 0.5))
        every.setdefault(p, []).append(s)
        if entry == ENTRIES - 1 or int(slot) == entry:
            ref.setdefault(p, []).append(s)
    tp = est_n = ref_n = overtones = 0
    for p in range(NUM_PITCHES):
        est = pick_onsets(activation[:, p, entry, 0], threshold)
        r = sorted(set(ref.get(p, [])))
        matched = set(match_onsets(est, r, tolerance))
        tp += len(matched)
        est_n += len(est)
        ref_n += len(r)
        below = [s for d in OVERTONE_DISTANCES for s in every.get(p - d, [])]
        for k, s in enumerate(est):
            if k not in matched and any(abs(s - b) <= tolerance for b in below):
                overtones += 1
    return tp, est_n, ref_n, overtones


def f_measure(tp, est_n, ref_n):
    if tp == 0:
        return 0.0
    prec = tp / est_n
    rec = tp / ref_n
    return 2 * prec * rec / (prec + rec)


def list_pieces(folder):
    return sorted(os.path.join(folder, f[:-len(".d-ampl")]) for f in os.listdir(folder) if f.endswith(".d-ampl"))
