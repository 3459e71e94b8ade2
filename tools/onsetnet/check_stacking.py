#!/usr/bin/python3
"""Checks that the training tools stack the network input exactly as the
program's onset runner does (within 1e-6): synthesises a short recording,
lets the feature tool write its features and the runner's stacking of one
window (which reaches before the recording's start and past its end), and
compares that window with stacking.stack_window over the same features.

    check_stacking.py path/to/onsetnet_features

Exit code 0 when they agree."""

import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stacking  # noqa: E402


def write_tones(path, rate=22050, seconds=4.0):
    """A few harmonic tones with attacks, in different registers."""
    t = np.arange(int(rate * seconds)) / rate
    x = np.zeros_like(t)
    for start, pitch in ((0.2, 45), (0.7, 64), (1.3, 76), (1.9, 100), (2.5, 33), (3.0, 57)):
        f = 440.0 * 2 ** ((pitch - 69) / 12.0)
        env = np.where(t >= start, np.exp(-(t - start) * 2.5), 0.0)
        for h in range(1, 7):
            x += 0.08 / h * env * np.sin(2 * np.pi * f * h * (t - start))
    pcm = np.clip(x * 32767, -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def main(argv):
    if len(argv) != 1:
        print(__doc__)
        return 2
    tool = argv[0]
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "tones.wav")
        write_tones(wav)
        base = os.path.join(tmp, "tones")
        window = os.path.join(tmp, "window.f32")
        start = -stacking.CONTEXT_FRAMES
        subprocess.run([tool, "--window", str(start), window, wav, base], check=True, stdout=subprocess.DEVNULL)
        lo, hi, ampl = stacking.read_matrix(base + ".d-ampl")
        if (lo, hi) != (21, 125):
            print("unexpected pitch range %d .. %d" % (lo, hi))
            return 1
        ours = stacking.stack_window(stacking.log_table(ampl), start)
        theirs = np.fromfile(window, dtype="<f4").reshape(ours.shape)
        diff = float(np.abs(ours - theirs).max())
        nonzero = int(np.count_nonzero(theirs))
        print("samples %d, window values %d non-zero, largest difference %.3g" % (ampl.shape[1], nonzero, diff))
        if nonzero == 0 or diff > 1e-6:
            return 1
        # The harmonic above pitch 125 and the frames outside the recording stay 0.
        if np.any(theirs[:-start]) or np.any(theirs[-start + ampl.shape[1]:]) or np.any(theirs[:, 87, 2:]):
            print("values where the input must be 0")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
