#!/usr/bin/python3
"""Renders the short piano phrase that the tests of the shipped onset networks
read (tests/data/onsetnet/piano-phrase.wav: mono, 22050 Hz, 16 bit) with
FluidSynth and Debian's fluid-soundfont-gm. The notes are listed in PHRASE and,
as onset samples, in the test (tests/kernel/neural/ShippedOnsetNetsTest.cpp).

    make_test_phrase.py [out.wav]
"""

import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import material  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# (MIDI pitch, onset seconds, duration seconds): a melody over two bass notes.
PHRASE = [(60, 0.30, 0.55), (48, 0.30, 1.70), (64, 0.90, 0.55), (67, 1.50, 0.55), (72, 2.10, 0.85),
          (43, 2.10, 1.60), (71, 3.00, 0.28), (67, 3.30, 0.28), (69, 3.60, 0.55)]
SECONDS = 4.6
RATE = 22050


def main(argv):
    out = argv[0] if argv else os.path.join(ROOT, "tests", "data", "onsetnet", "piano-phrase.wav")
    piece = material.Piece()
    piece.programs[0] = 0
    for pitch, on, dur in PHRASE:
        # write_midi starts every event 5 ms late; the phrase's onsets are exact.
        piece.add(0, 0, pitch, on - 0.005, on - 0.005 + dur, 80)
    settings = {"cents": 0.0, "reverb": 20, "gain": 0.5}
    with tempfile.TemporaryDirectory() as tmp:
        mid = os.path.join(tmp, "phrase.mid")
        wav = os.path.join(tmp, "phrase.wav")
        material.write_midi(mid, piece, settings)
        material.render(mid, wav, material.SOUNDFONT_MAIN, settings, RATE)
        with wave.open(wav, "rb") as w:
            channels = w.getnchannels()
            frames = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, channels)
    mono = frames.astype(np.float64).mean(axis=1)[:int(SECONDS * RATE)]
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(np.round(mono).astype("<i2").tobytes())
    print("%s: %.2f s" % (out, len(mono) / RATE))


if __name__ == "__main__":
    main(sys.argv[1:])
