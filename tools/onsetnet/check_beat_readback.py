#!/usr/bin/python3
"""Checks how program_check.py reads the beats of ondivo_transcribe: a
synthesised recording of piano-like tones on the beats of a known tempo goes
through the tool (method 3, no networks needed); the beats read back from
the tempo map of the tool's MIDI file must give that tempo and lie on the
tones. Also checks the tempo rule (within 4 %, double or half wrong) and the
tempo-map arithmetic on a hand-made file.

    check_beat_readback.py path/to/ondivo_transcribe

Needs numpy and mido (Debian python3-numpy, python3-mido). Exit code 0 when
everything holds."""

import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import program_check  # noqa: E402

RATE = 22050
TEMPO = 96.0
FIRST = 0.4
SECONDS = 14.0


def beat_times():
    beat = 60.0 / TEMPO
    return [FIRST + k * beat for k in range(int((SECONDS - 1.0 - FIRST) / beat) + 1)]


def write_recording(path):
    """Decaying harmonic tones on every beat, a chord on every downbeat."""
    t = np.arange(int(RATE * SECONDS)) / RATE
    x = np.zeros_like(t)
    for k, start in enumerate(beat_times()):
        pitches = (48, 60, 64, 67) if k % 4 == 0 else ((67,) if k % 2 == 0 else (64,))
        for pitch in pitches:
            f = 440.0 * 2 ** ((pitch - 69) / 12.0)
            env = np.where(t >= start, np.exp(-(t - start) * 4.0), 0.0)
            for h, a in ((1, 1.0), (2, 0.5), (3, 0.25)):
                x += 0.08 * a * env * np.sin(2 * np.pi * f * h * (t - start))
    pcm = (np.clip(x, -1, 1) * 32767).astype(np.int16)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def fail(message):
    print("check_beat_readback: " + message, file=sys.stderr)
    sys.exit(1)


def check_rules():
    # The tempo map: two quarters at 0.5 s, then quarters of 0.25 s.
    tempos = [(0, 500_000), (192, 250_000)]
    for tick, seconds in ((0, 0.0), (96, 0.5), (192, 1.0), (288, 1.25), (480, 1.75)):
        got = program_check.tempo_map_seconds(tempos, tick, 96)
        if abs(got - seconds) > 1e-9:
            fail("tick %d of the tempo map lies at %.6f s, not %.6f s" % (tick, got, seconds))
    ref = {"tempo": 100.0, "beats": list(np.arange(40) * 0.6 + 0.3)}
    for factor, right in ((1.0, True), (1.035, True), (0.965, True), (1.05, False), (2.0, False), (0.5, False)):
        est = np.arange(int(40 / factor)) * 0.6 / factor + 0.3
        if program_check.beat_figures(est, ref)[0] != right:
            fail("a tempo %.3f times the piece's counts as %s" % (factor, "wrong" if right else "right"))


def check_tool(tool):
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "beats.wav")
        write_recording(wav)
        found, midi = program_check.transcribe(tool, wav, 3, "piano", os.path.join(work, "beats"))
        if not found:
            fail("the tool found no tones")
        beats = program_check.midi_beats(midi, found)
        ref = {"tempo": TEMPO, "beats": beat_times()}
        right, tempo, _f = program_check.beat_figures(beats, ref)
        if not right:
            fail("the beats read back give %.1f beats per minute, not %.1f" % (tempo, TEMPO))
        inside = [b for b in beats if ref["beats"][0] - 0.05 <= b <= ref["beats"][-1] + 0.05]
        near = [b for b in inside if min(abs(b - r) for r in ref["beats"]) <= 0.07]
        if len(inside) < 0.8 * len(ref["beats"]) or len(near) < 0.9 * len(inside):
            fail("%d of %d beats read back lie within 70 ms of a tone (%d tones)"
                 % (len(near), len(inside), len(ref["beats"])))


def main(argv):
    if len(argv) != 1:
        fail("usage: check_beat_readback.py path/to/ondivo_transcribe")
    if program_check.mido is None:
        fail("python3-mido is missing")
    check_rules()
    check_tool(argv[0])
    print("beats read back as written")


if __name__ == "__main__":
    main(sys.argv[1:])
