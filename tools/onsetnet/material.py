#!/usr/bin/python3
"""Training material of the onset networks: random but musical MIDI pieces per
instrument group, rendered with FluidSynth, and the note lists that give the
labels.

Every piece is made from one integer seed, so the same seed always gives the
same MIDI file, the same rendering and the same notes. Training, validation and
held-out pieces use disjoint seed ranges (see SPLITS).

A piece's notes are written as <name>.notes.npy: float32 rows
(slot, pitch, onset seconds, end seconds, velocity), slot being the
instrument's index in its group (0 .. 2).
"""

import argparse
import os
import random
import struct
import subprocess
import sys

import numpy as np

# Soundfonts of the training material with their share of the pieces; each
# piece's soundfont follows from its seed.
SOUNDFONTS_TRAIN = [
    ("/usr/share/sounds/sf2/FluidR3_GM.sf2", 0.5),       # Debian fluid-soundfont-gm
    ("/usr/share/sounds/sf2/TimGM6mb.sf2", 0.35),        # Debian timgm6mb-soundfont
    ("/usr/share/sounds/sf2/OPL-3_FM_128M.sf2", 0.15),   # Debian opl3-soundfont
]
SOUNDFONT_MAIN = SOUNDFONTS_TRAIN[0][0]
# Never heard in training: the held-out checks with an unknown soundfont.
SOUNDFONT_UNSEEN = "/usr/share/sounds/sf2/sf_GMbank.sf2"  # Debian csound-soundfont

# First seed of each split; pieces of a split take consecutive seeds.
SPLITS = {"train": 1_000_000, "val": 2_000_000, "test": 3_000_000}

# General MIDI programs (0-based) of the three instruments of each group, with
# the pitch range each may play. Vocals come from the GM voice patches
# (choir "aahs", voice "oohs", synth voice).
GROUPS = {
    "piano": [
        # acoustic grand (mostly), bright, electric grand, honky-tonk
        {"programs": [0, 0, 0, 0, 1, 1, 2, 3], "range": (21, 108)},
        None,
        None,
    ],
    "ensemble": [
        # struck or plucked: pianos, electric pianos, harpsichord, clavinet,
        # celesta, glockenspiel, vibraphone, marimba, guitars, basses, pizzicato
        # strings, harp, banjo, koto
        {"programs": [0, 0, 1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 24, 25, 26, 27, 32, 33, 45, 46, 105, 107],
         "range": (28, 100)},
        # strings: violin, viola, cello, contrabass, tremolo strings, string
        # ensembles, synth strings
        {"programs": [40, 40, 41, 42, 42, 43, 44, 48, 49, 50, 51], "range": (28, 100)},
        # winds and brass (organ and accordion count as wind): piccolo, flute,
        # recorder, pan flute, oboe, English horn, bassoon, clarinet, saxophones,
        # trumpet, trombone, tuba, horn, brass section, organs, accordion
        {"programs": [72, 73, 73, 74, 75, 68, 69, 70, 71, 64, 65, 66, 67, 56, 57, 58, 60, 61, 19, 16, 21],
         "range": (34, 98)},
    ],
    "pop": [
        # accompaniment: pianos, electric pianos, organs, guitars (clean and
        # distorted), basses, synth brass, pads
        {"programs": [0, 1, 4, 5, 16, 17, 18, 24, 25, 26, 27, 28, 29, 30, 33, 34, 35, 38, 62, 88, 89, 90],
         "range": (28, 96)},
        # instrumental melody: saxophones, flute, piccolo, leads, trumpet,
        # trombone, clarinet, oboe, harmonica, violin
        {"programs": [64, 65, 66, 73, 72, 80, 81, 82, 84, 87, 56, 57, 71, 68, 22, 40], "range": (50, 98)},
        # vocals: choir aahs, voice oohs, synth voice, lead voice, choir pad
        {"programs": [52, 53, 53, 54, 85, 91], "range": (45, 86)},
    ],
}

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]
PROGRESSIONS = [[0, 3, 4, 0], [0, 5, 3, 4], [0, 4, 5, 3], [1, 4, 0, 0], [0, 3, 1, 4], [5, 3, 0, 4], [0, 2, 3, 4]]


class Piece:
    """Notes of one piece, per channel, before they become a MIDI file."""

    def __init__(self):
        self.notes = []      # (channel, pitch, start s, end s, velocity, slot)
        self.programs = {}   # channel -> program

    def add(self, ch, slot, pitch, start, end, vel, lo=21, hi=108):
        while pitch < lo:
            pitch += 12
        while pitch > hi:
            pitch -= 12
        if pitch < 21 or pitch > 108 or end - start < 0.03:
            return
        self.notes.append((ch, int(pitch), float(start), float(end), int(max(1, min(127, vel))), slot))


def scale_pitch(key, mode, degree, octave):
    steps = MAJOR if mode == 0 else MINOR
    return key + 12 * octave + 12 * (degree // 7) + steps[degree % 7]


def chord_pitches(key, mode, root, octave, size=3):
    return [scale_pitch(key, mode, root + 2 * i, octave) for i in range(size)]


def dyn(rng, base):
    return int(base + rng.uniform(-12, 12))


def accompaniment(rng, piece, ch, slot, key, mode, prog, beat, bars, t0, rng_range, vel):
    """Block chords, arpeggios, Alberti figures or bass plus chord."""
    lo, hi = rng_range
    kind = rng.choice(["block", "arp", "alberti", "bass-chord", "arp-up-down"])
    octave = rng.choice([3, 4]) if lo < 48 else 4
    t = t0
    for bar in range(bars):
        root = prog[bar % len(prog)]
        chord = chord_pitches(key, mode, root, octave, rng.choice([3, 3, 4]))
        bar_len = 4 * beat
        if kind == "block":
            per = rng.choice([1, 2, 4])
            for k in range(per):
                s = t + k * bar_len / per
                legato = rng.uniform(0.6, 1.1)
                for p in chord:
                    piece.add(ch, slot, p, s + rng.uniform(0, 0.01), s + legato * bar_len / per, dyn(rng, vel), lo, hi)
        elif kind in ("arp", "arp-up-down"):
            sub = rng.choice([2, 3, 4])
            seq = chord + [chord[0] + 12]
            if kind == "arp-up-down":
                seq = seq + seq[-2:0:-1]
            n = 4 * sub
            for k in range(n):
                s = t + k * beat / sub
                hold = rng.choice([1.0, 2.0, 4.0]) * beat / sub
                piece.add(ch, slot, seq[k % len(seq)], s, s + hold, dyn(rng, vel - 5), lo, hi)
        elif kind == "alberti":
            seq = [chord[0], chord[2], chord[1], chord[2]]
            for k in range(8):
                s = t + k * beat / 2
                piece.add(ch, slot, seq[k % 4], s, s + beat / 2 * 0.95, dyn(rng, vel - 8), lo, hi)
        else:
            for k in range(4):
                s = t + k * beat
                if k % 2 == 0:
                    piece.add(ch, slot, chord[0] - 12, s, s + beat * 1.8, dyn(rng, vel), lo, hi)
                else:
                    for p in chord[1:]:
                        piece.add(ch, slot, p, s, s + beat * 0.8, dyn(rng, vel - 10), lo, hi)
        t += bar_len
    return t


def melody(rng, piece, ch, slot, key, mode, prog, beat, bars, t0, rng_range, vel, legato=0.9):
    """A random walk over the scale with mixed note values and rests."""
    lo, hi = rng_range
    centre = (lo + hi) // 2
    degree = 7 * ((centre - key) // 12) + rng.randrange(7)
    t = t0
    end = t0 + bars * 4 * beat
    values = rng.choice([[1, 0.5, 0.5, 2], [0.5, 0.5, 0.25, 0.25, 1], [1, 1, 2, 0.5], [0.25, 0.25, 0.5, 0.5, 1.5]])
    phrase_vel = vel
    while t < end - 1e-6:
        d = rng.choice(values) * beat
        if rng.random() < 0.1:
            t += d  # rest
            continue
        degree += rng.choice([-2, -1, -1, 0, 1, 1, 2, 3, -3, 4, -4])
        p = scale_pitch(key, mode, degree, 0)
        if p < lo + 3:
            degree += 7
        if p > hi - 3:
            degree -= 7
        p = scale_pitch(key, mode, degree, 0)
        if rng.random() < 0.05:
            p += rng.choice([-1, 1])  # passing chromatic tone
        phrase_vel += rng.uniform(-6, 6)
        phrase_vel = min(120, max(30, phrase_vel))
        piece.add(ch, slot, p, t, t + d * legato * rng.uniform(0.8, 1.1), int(phrase_vel), lo, hi)
        t += d
    return t


def scale_run(rng, piece, ch, slot, key, mode, beat, bars, t0, rng_range, vel):
    lo, hi = rng_range
    degree = 7 * ((lo + 6 - key) // 12) + rng.randrange(7)
    sub = rng.choice([2, 3, 4])
    t = t0
    direction = 1
    n = bars * 4 * sub
    for k in range(n):
        p = scale_pitch(key, mode, degree, 0)
        if p > hi - 2:
            direction = -1
        elif p < lo + 2:
            direction = 1
        piece.add(ch, slot, p, t, t + beat / sub * 0.9, dyn(rng, vel), lo, hi)
        degree += direction
        t += beat / sub
    return t


def double_notes(piece, first, ch, slot, shift, rng_range):
    """The notes added since index `first` on channel `ch` once more, `shift`
    semitones away (octave doubling within one instrument)."""
    for n in [n for n in piece.notes[first:] if n[0] == ch]:
        piece.add(ch, slot, n[1] + shift, n[2], n[3], n[4] - 10, *rng_range)


def pedal_note(rng, piece, ch, slot, key, beat, bars, t0, rng_range, vel):
    """The key note (or its fifth) held through the whole section, low in the range."""
    lo, hi = rng_range
    p = key + rng.choice([0, 0, 7])
    while p - 12 >= lo:
        p -= 12
    piece.add(ch, slot, p, t0, t0 + bars * 4 * beat * rng.uniform(0.9, 1.0), dyn(rng, vel), lo, hi)


DRUM_CHANNEL = 9
KICK, SNARE, CLOSED_HAT, OPEN_HAT, CRASH = 36, 38, 42, 46, 49


def drum_track(rng, piece, beat, bars, t0, vel):
    """A drum kit pattern on the General MIDI drum channel for one section:
    kick, snare on the back beats, hi-hat in eighths or sixteenths, a crash at
    the start now and then. Drum notes are not pitched notes: their slot is -1
    and they never appear in the note lists."""
    sub = rng.choice([2, 2, 4])
    kick_pattern = rng.choice([[0, 2], [0, 2.5], [0, 1.5, 2], [0, 0.5, 2, 2.5]])
    for bar in range(bars):
        t = t0 + bar * 4 * beat
        if bar == 0 and rng.random() < 0.4:
            piece.add(DRUM_CHANNEL, -1, CRASH, t, t + 0.5, dyn(rng, vel + 5))
        for k in kick_pattern:
            piece.add(DRUM_CHANNEL, -1, KICK, t + k * beat, t + k * beat + 0.1, dyn(rng, vel + 10))
        for k in (1, 3):
            piece.add(DRUM_CHANNEL, -1, SNARE, t + k * beat, t + k * beat + 0.1, dyn(rng, vel + 5))
        for k in range(4 * sub):
            s = t + k * beat / sub
            hat = OPEN_HAT if (k == 4 * sub - 1 and rng.random() < 0.3) else CLOSED_HAT
            piece.add(DRUM_CHANNEL, -1, hat, s, s + 0.05, dyn(rng, vel - 15 if k % 2 else vel - 5))


def make_piece(group, seed, seconds):
    """A piece of about `seconds` seconds for the group: sections of a few bars,
    each with its own texture, tempo and dynamics."""
    rng = random.Random(seed)
    piece = Piece()
    instruments = GROUPS[group]
    slots = [i for i, inst in enumerate(instruments) if inst is not None]
    # One program per slot per piece; two channels per slot so that a slot can
    # play accompaniment and melody at once.
    for s in slots:
        prog = rng.choice(instruments[s]["programs"])
        piece.programs[2 * s] = prog
        piece.programs[2 * s + 1] = prog
    t = 0.2 + rng.uniform(0, 0.5)
    drums = group == "pop" and rng.random() < 0.7
    while t < seconds:
        key = rng.randrange(12) + 48
        key -= 12 * ((key - 48) // 12)
        mode = rng.choice([0, 0, 1])
        prog = rng.choice(PROGRESSIONS)
        beat = 60.0 / rng.uniform(60, 160)
        bars = rng.choice([2, 2, 4])
        vel = rng.uniform(30, 112)
        legato = rng.choice([0.35, 0.6, 0.9, 0.9, 1.0])   # staccato .. legato
        first = len(piece.notes)
        if group == "piano":
            texture = rng.choice(["mel-acc", "mel-acc", "chords", "run-acc", "two-mel", "arp", "octaves",
                                  "pedal"])
            r = instruments[0]["range"]
            if texture in ("mel-acc", "two-mel", "octaves"):
                melody(rng, piece, 0, 0, key, mode, prog, beat, bars, t, (60, 96), vel + 8, legato)
                if texture == "octaves":
                    double_notes(piece, first, 0, 0, rng.choice([-12, 12]), (21, 108))
                    accompaniment(rng, piece, 1, 0, key, mode, prog, beat, bars, t, (28, 60), vel - 10)
                elif texture == "two-mel":
                    melody(rng, piece, 1, 0, key, mode, prog, beat, bars, t, (36, 64), vel - 5, legato)
                else:
                    accompaniment(rng, piece, 1, 0, key, mode, prog, beat, bars, t, (33, 72), vel - 10)
            elif texture == "chords":
                accompaniment(rng, piece, 0, 0, key, mode, prog, beat, bars, t, (48, 90), vel)
                accompaniment(rng, piece, 1, 0, key, mode, prog, beat, bars, t, (24, 60), vel - 5)
            elif texture == "run-acc":
                scale_run(rng, piece, 0, 0, key, mode, beat, bars, t, (55, 100), vel)
                accompaniment(rng, piece, 1, 0, key, mode, prog, beat, bars, t, (30, 66), vel - 10)
            elif texture == "pedal":
                # A loud low note held through the section while a melody moves
                # above it: its overtones must not count as new onsets.
                pedal_note(rng, piece, 1, 0, key, beat, bars, t, (24, 52), vel + 10)
                melody(rng, piece, 0, 0, key, mode, prog, beat, bars, t, (55, 96), vel, legato)
            else:
                accompaniment(rng, piece, 0, 0, key, mode, prog, beat, bars, t, r, vel)
        else:
            # Each slot plays in most sections; which slot carries the melody changes.
            active = [s for s in slots if rng.random() < 0.75] or [rng.choice(slots)]
            lead = rng.choice(active)
            for s in active:
                r = instruments[s]["range"]
                v = vel + rng.uniform(-10, 10)
                if s == lead:
                    if rng.random() < 0.15:
                        scale_run(rng, piece, 2 * s, s, key, mode, beat, bars, t, r, v)
                    else:
                        lg = 1.0 if (group == "pop" and s == 2) else legato
                        melody(rng, piece, 2 * s, s, key, mode, prog, beat, bars, t, r, v + 6, lg)
                elif rng.random() < 0.2:
                    pedal_note(rng, piece, 2 * s + 1, s, key, beat, bars, t, r, v)
                else:
                    accompaniment(rng, piece, 2 * s + 1, s, key, mode, prog, beat, bars, t, r, v - 6)
            # Now and then another instrument doubles the melody an octave
            # (or two) away: both are notes of their own.
            others = [s for s in active if s != lead]
            if others and rng.random() < 0.25:
                lead_notes = [n for n in piece.notes[first:] if n[0] == 2 * lead]
                other = rng.choice(others)
                shift = rng.choice([-24, -12, 12])
                for ch, pitch, start, end, v, _slot in lead_notes:
                    piece.add(2 * other, other, pitch + shift, start, end, v - 8, *instruments[other]["range"])
            if drums:
                drum_track(rng, piece, beat, bars, t, vel)
        t += bars * 4 * beat + rng.choice([0.0, 0.0, beat, 2 * beat])
    piece.notes = [n for n in piece.notes if n[2] < seconds]
    settings = {
        "cents": rng.uniform(-35, 35),           # tuning of the whole piece
        "reverb": rng.choice([0, 20, 40, 70, 100]),
        "room": rng.choice([0.2, 0.4, 0.6, 0.9]),   # size of the reverb's room
        "gain": rng.uniform(0.25, 0.6),
    }
    return piece, settings


# --- MIDI writing ---------------------------------------------------------

def _varlen(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, (v & 0x7F) | 0x80)
        v >>= 7
    return bytes(out)


def write_midi(path, piece, settings):
    """A format-0 file at 1000 ticks per quarter and one quarter per second,
    so a tick is a millisecond."""
    events = []  # (tick, order, bytes)
    bend = int(round(8192 + settings["cents"] / 200.0 * 8192))
    bend = max(0, min(16383, bend))
    if any(n[0] == DRUM_CHANNEL for n in piece.notes):
        events.append((0, 1, bytes([0xB0 | DRUM_CHANNEL, 91, settings["reverb"]])))
    for ch, prog in piece.programs.items():
        events.append((0, 0, bytes([0xC0 | ch, prog])))
        events.append((0, 1, bytes([0xB0 | ch, 91, settings["reverb"]])))
        events.append((0, 1, bytes([0xB0 | ch, 93, 0])))
        events.append((0, 2, bytes([0xE0 | ch, bend & 0x7F, bend >> 7])))
    for ch, pitch, start, end, vel, _slot in piece.notes:
        events.append((int(round(start * 1000)) + 5, 4, bytes([0x90 | ch, pitch, vel])))
        events.append((int(round(end * 1000)) + 5, 3, bytes([0x80 | ch, pitch, 0])))
    events.sort(key=lambda e: (e[0], e[1]))
    track = bytearray()
    track += b"\x00\xFF\x51\x03" + (1_000_000).to_bytes(3, "big")
    last = 0
    for tick, _order, data in events:
        track += _varlen(tick - last) + data
        last = tick
    track += b"\x00\xFF\x2F\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 1000))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


def note_array(piece):
    """Notes as written to the MIDI file (5 ms after the piece's start, like the
    events), with overlapping repeats of one pitch and slot cut at the repeat."""
    rows = sorted(((n[5], n[1], n[2] + 0.005, n[3] + 0.005, n[4]) for n in piece.notes if n[5] >= 0),
                  key=lambda r: (r[0], r[1], r[2]))
    out = []
    for r in rows:
        if out and out[-1][0] == r[0] and out[-1][1] == r[1] and out[-1][3] > r[2]:
            out[-1] = (out[-1][0], out[-1][1], out[-1][2], r[2], out[-1][4])
        out.append(r)
    return np.array(out, dtype=np.float32).reshape(-1, 5)


def render(mid, wav, soundfont, settings, rate=44100):
    cmd = ["fluidsynth", "-ni", "-q", "-o", "synth.dynamic-sample-loading=1", "-g", "%.3f" % settings["gain"], "-r", str(rate), "-F", wav,
           "-o", "synth.reverb.active=1", "-o", "synth.reverb.room-size=%.2f" % settings.get("room", 0.2),
           "-o", "synth.chorus.active=0", soundfont, mid]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def training_soundfont(seed):
    """The soundfont a training piece of this seed is rendered with."""
    x = random.Random(seed * 7919 + 17).random()
    for path, share in SOUNDFONTS_TRAIN:
        if x < share:
            return path
        x -= share
    return SOUNDFONTS_TRAIN[-1][0]


def make(group, seed, seconds, out_base, soundfont=None):
    """Writes out_base.mid, out_base.wav and out_base.notes.npy; without a
    soundfont the piece's training soundfont."""
    piece, settings = make_piece(group, seed, seconds)
    soundfont = soundfont or training_soundfont(seed)
    write_midi(out_base + ".mid", piece, settings)
    np.save(out_base + ".notes.npy", note_array(piece))
    render(out_base + ".mid", out_base + ".wav", soundfont, settings)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--group", required=True, choices=sorted(GROUPS))
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--seconds", type=float, default=30.0)
    ap.add_argument("--soundfont", help="default: the piece's training soundfont")
    ap.add_argument("out_base")
    a = ap.parse_args(argv)
    make(a.group, a.seed, a.seconds, a.out_base, a.soundfont)


if __name__ == "__main__":
    main(sys.argv[1:])
