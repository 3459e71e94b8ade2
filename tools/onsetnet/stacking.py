"""The onset network's input, as the program builds it (TFW_Onsets::stackWindow):
matrix files of the feature tool and the harmonic stacks of their amplitudes.
Needs only numpy."""

import numpy as np

NUM_HARMONICS = 16
WINDOW_FRAMES = 3500
CONTEXT_FRAMES = 200
NUM_PITCHES = 88
FIRST_PITCH = 21
FEATURE_ROWS = 105   # "d-ampl" rows: pitches 21 .. 125
# Semitone distance of harmonic k + 1 from the fundamental (12 log2(k + 1), rounded).
HARMONIC_OFFSETS = [0, 12, 19, 24, 28, 31, 34, 36, 38, 40, 42, 43, 44, 46, 47, 48]
SAMPLES_PER_SECOND = 100.0


def read_matrix(path):
    """A matrix file of the program: (minPitch, maxPitch, float32 array [rows, cols])."""
    raw = np.fromfile(path, dtype="<u1")
    head = raw[:16].view("<i4")
    if head[0] != 1:
        raise ValueError("%s: unknown matrix version %d" % (path, head[0]))
    cols, lo, hi = int(head[1]), int(head[2]), int(head[3])
    data = raw[16:].view("<f4")
    rows = hi - lo + 1
    if data.size != rows * cols:
        raise ValueError("%s: %d values for %d x %d" % (path, data.size, rows, cols))
    return lo, hi, data.reshape(rows, cols)


def stack_index():
    """[88, 16] row of the log-amplitude table that feeds (pitch, harmonic);
    FEATURE_ROWS (an all-zero row) where the harmonic lies above pitch 125."""
    idx = np.full((NUM_PITCHES, NUM_HARMONICS), FEATURE_ROWS, dtype=np.int64)
    for p in range(NUM_PITCHES):
        for k, off in enumerate(HARMONIC_OFFSETS):
            if p + off < FEATURE_ROWS:
                idx[p, k] = p + off
    return idx


STACK_INDEX = stack_index()


def log_table(ampl):
    """log10(1 + 100 x) of the "d-ampl" rows [105, cols] plus one zero row, time first:
    [cols, 106] float32."""
    table = np.zeros((ampl.shape[1], FEATURE_ROWS + 1), dtype=np.float32)
    table[:, :FEATURE_ROWS] = np.log10(1.0 + 100.0 * ampl.T.astype(np.float64)).astype(np.float32)
    return table


def stack_window(table, start, frames=WINDOW_FRAMES):
    """The network input of one window as the program builds it: [frames, 88, 16],
    frame f being sample start + f; samples before 0 or past the end are 0."""
    out = np.zeros((frames, NUM_PITCHES, NUM_HARMONICS), dtype=np.float32)
    n = table.shape[0]
    a = max(0, start)
    b = min(n, start + frames)
    if b > a:
        out[a - start:b - start] = table[a:b][:, STACK_INDEX]
    return out


def window_starts(num_samples):
    """Start sample of each window: windows step by 3100 samples and begin 200 early."""
    step = WINDOW_FRAMES - 2 * CONTEXT_FRAMES
    count = (num_samples + step - 1) // step
    return [w * step - CONTEXT_FRAMES for w in range(count)]


