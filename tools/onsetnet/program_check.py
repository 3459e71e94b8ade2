#!/usr/bin/python3
"""Held-out check through the whole program: pieces of our own, made like the
training material (tools/onsetnet/material.py) but from seeds that training,
validation and the held-out split never use (7 000 000 upward), with voicings
of their own and by default rendered with the soundfont that training never
hears; run through ondivo_transcribe with methods 3 and 5 and scored on notes
and on beats.

    program_check.py --tool build/bin/ondivo_transcribe --work DIR
                     [--groups piano,ensemble,band] [--pieces 4] [--seconds 25]
                     [--soundfont FILE] [--methods 3,5] [--first-seed N]
                     [--details]

Groups (each piece keeps one tempo, so its beats are known):
  piano     solo piano, the piano textures of the material (set "piano");
  ensemble  3 to 5 single-line parts of strings, brass and winds: a melody on
            top, a bass line, inner parts holding or repeating chord tones
            (set "classical");
  band      drums (General MIDI percussion), a bass line, a chord
            instrument and a lead or a voice patch (set "pop").

Notes, per group and method: note-onset F-measure (same pitch, onset within
50 ms, one-to-one), precision, recall, and the overtone notes: found notes
that are false and lie 12, 19 or 24 semitones above a true note beginning
within 50 ms, as a share of all found notes; with Debian's python3-mir-eval
also mir_eval's note F-measure on onsets and on onsets with offsets. Drums
are no notes: they are left out of the reference.

Beats: the tool writes its beats into the MIDI file's tempo map (one tempo
per beat, beats on whole quarters); they are read back with python3-mido and
put on the recording's time axis through the tool's printed onsets. The
tempo (60 / the median beat interval) counts as right within 4 % of the
piece's tempo (double or half is wrong); the beat F-measure is mir_eval's
(70 ms window), over the whole piece.

The pieces and the tool's outputs stay in DIR. Run it niced on few cores
(e.g. `nice -n 5 taskset -c 6,7`): the tool uses every core it is given."""

import argparse
import json
import os
import random
import subprocess
import sys

import numpy as np

try:
    import mir_eval   # Debian python3-mir-eval
except ImportError:
    mir_eval = None
try:
    import mido       # Debian python3-mido
except ImportError:
    mido = None

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import material  # noqa: E402

FIRST_SEED = 7_000_000
SETS = {"piano": "piano", "ensemble": "classical", "band": "pop"}
GROUP_ORDER = ["piano", "ensemble", "band"]   # seed offset 10 000 per group, in this order
TEMPI = {"piano": (66, 132), "ensemble": (60, 120), "band": (80, 140)}
TOLERANCE = 0.05
OVERTONE_DISTANCES = (12, 19, 24)
TEMPO_TOLERANCE = 0.04
BEAT_WINDOW = 0.07

# Ensemble parts (General MIDI program, slot of the classical set, range):
# slot 1 strings, slot 2 winds and brass.
ENSEMBLE_TOP = [(40, 1, (55, 96)), (73, 2, (60, 96)), (68, 2, (58, 91)), (56, 2, (55, 82))]
ENSEMBLE_INNER = [(40, 1, (55, 88)), (41, 1, (48, 81)), (71, 2, (50, 84)), (60, 2, (41, 77)), (69, 2, (52, 81))]
ENSEMBLE_BASS = [(42, 1, (36, 67)), (43, 1, (28, 55)), (70, 2, (34, 65)), (57, 2, (40, 70)), (58, 2, (28, 55))]
# Band (program choices per role, slot of the pop set, range).
BAND_CHORDS = ([0, 4, 25, 26, 27, 16], 0, (40, 84))
BAND_BASS = ([33, 34, 35], 0, (28, 52))
BAND_LEAD = ([65, 56, 80, 81, 73, 66], 1, (55, 91))
BAND_VOICE = ([52, 53, 54], 2, (50, 79))


def held_part(rng, piece, ch, slot, key, mode, prog, beat, bars, t0, rng_range, vel, voice, rhythm):
    """One inner part: chord tone `voice` of each bar's chord, held for the
    bar, in halves, in quarters or in a dotted figure."""
    lo, hi = rng_range
    octave = ((lo + hi) // 2 - key) // 12
    pattern = {"whole": [(0, 4)], "halves": [(0, 2), (2, 2)], "quarters": [(0, 1), (1, 1), (2, 1), (3, 1)],
               "dotted": [(0, 1.5), (1.5, 0.5), (2, 2)]}[rhythm]
    t = t0
    for bar in range(bars):
        root = prog[bar % len(prog)]
        pitch = material.chord_pitches(key, mode, root, octave, 3)[voice % 3]
        for start, length in pattern:
            s = t + start * beat
            piece.add(ch, slot, pitch, s, s + length * beat * rng.uniform(0.85, 0.98), material.dyn(rng, vel), lo, hi)
        t += 4 * beat
    return t


def bass_part(rng, piece, ch, slot, key, mode, prog, beat, bars, t0, rng_range, vel, rhythm):
    """A bass line: the root of each bar's chord in halves or quarters, the
    quarters now and then walking over the fifth and the octave."""
    lo, hi = rng_range
    t = t0
    for bar in range(bars):
        root = prog[bar % len(prog)]
        base = material.scale_pitch(key, mode, root, 0) - 24
        if rhythm == "halves":
            steps = [(0, 2, base), (2, 2, base)]
        elif rhythm == "quarters":
            fifth = material.scale_pitch(key, mode, root + 4, 0) - 24
            steps = [(0, 1, base), (1, 1, base), (2, 1, fifth), (3, 1, base + 12 if rng.random() < 0.5 else fifth)]
        else:  # syncopated
            steps = [(0, 1.5, base), (1.5, 0.5, base), (2, 1.5, base), (3.5, 0.5, base + 12)]
        for start, length, pitch in steps:
            s = t + start * beat
            piece.add(ch, slot, pitch, s, s + length * beat * 0.9, material.dyn(rng, vel), lo, hi)
        t += 4 * beat
    return t


def make_check_piece(group, seed, seconds):
    """A piece of about `seconds` seconds at one tempo: sections of two or four
    bars with their own key, chords and dynamics. Returns the piece, its
    rendering settings, the seconds per beat and the first beat's time."""
    rng = random.Random(seed)
    piece = material.Piece()
    beat = 60.0 / rng.uniform(*TEMPI[group])
    first = 0.2 + rng.uniform(0, 0.5)
    parts = []
    if group == "piano":
        prog_no = rng.choice([0, 0, 0, 1, 2])
        piece.programs[0] = prog_no
        piece.programs[1] = prog_no
    elif group == "ensemble":
        count = rng.randint(3, 5)
        parts = [rng.choice(ENSEMBLE_TOP)]
        parts += sorted(rng.sample(ENSEMBLE_INNER, count - 2), key=lambda p: -p[2][0])
        parts.append(rng.choice(ENSEMBLE_BASS))
        for ch, (prog_no, _slot, _r) in enumerate(parts):
            piece.programs[ch] = prog_no
    else:
        lead = BAND_VOICE if rng.random() < 0.35 else BAND_LEAD
        parts = [(rng.choice(lead[0]), lead[1], lead[2]), (rng.choice(BAND_CHORDS[0]), BAND_CHORDS[1], BAND_CHORDS[2]),
                 (rng.choice(BAND_BASS[0]), BAND_BASS[1], BAND_BASS[2])]
        for ch, (prog_no, _slot, _r) in enumerate(parts):
            piece.programs[ch] = prog_no
    t = first
    while t < seconds:
        key = rng.randrange(12) + 48
        mode = rng.choice([0, 0, 1])
        prog = rng.choice(material.PROGRESSIONS)
        bars = rng.choice([2, 2, 4])
        vel = rng.uniform(50, 100)
        if group == "piano":
            texture = rng.choice(["mel-acc", "mel-acc", "chords", "run-acc", "two-mel", "arp"])
            if texture in ("mel-acc", "two-mel"):
                material.melody(rng, piece, 0, 0, key, mode, prog, beat, bars, t, (60, 96), vel + 8)
                if texture == "two-mel":
                    material.melody(rng, piece, 1, 0, key, mode, prog, beat, bars, t, (36, 64), vel - 5)
                else:
                    material.accompaniment(rng, piece, 1, 0, key, mode, prog, beat, bars, t, (33, 72), vel - 10)
            elif texture == "chords":
                material.accompaniment(rng, piece, 0, 0, key, mode, prog, beat, bars, t, (48, 90), vel)
                material.accompaniment(rng, piece, 1, 0, key, mode, prog, beat, bars, t, (24, 60), vel - 5)
            elif texture == "run-acc":
                material.scale_run(rng, piece, 0, 0, key, mode, beat, bars, t, (55, 100), vel)
                material.accompaniment(rng, piece, 1, 0, key, mode, prog, beat, bars, t, (30, 66), vel - 10)
            else:
                material.accompaniment(rng, piece, 0, 0, key, mode, prog, beat, bars, t, (21, 108), vel)
            gap = rng.choice([0.0, 0.0, beat, 2 * beat])
        elif group == "ensemble":
            rhythm = rng.choice(["whole", "halves", "quarters", "dotted"])
            bass_rhythm = rng.choice(["halves", "quarters", "syncopated"])
            top = parts[0]
            material.melody(rng, piece, 0, top[1], key, mode, prog, beat, bars, t, top[2], vel + 6,
                            rng.uniform(0.7, 1.0))
            for k, (_p, slot, r) in enumerate(parts[1:-1]):
                held_part(rng, piece, 1 + k, slot, key, mode, prog, beat, bars, t, r, vel - 6, 2 - k % 3, rhythm)
            bass = parts[-1]
            bass_part(rng, piece, len(parts) - 1, bass[1], key, mode, prog, beat, bars, t, bass[2], vel,
                      bass_rhythm)
            gap = rng.choice([0.0, 0.0, beat, 2 * beat])
        else:
            lead, chords, bass = parts
            if rng.random() < 0.8:
                legato = 1.0 if lead[1] == 2 else rng.uniform(0.6, 1.0)
                material.melody(rng, piece, 0, lead[1], key, mode, prog, beat, bars, t, lead[2], vel + 6, legato)
            material.accompaniment(rng, piece, 1, chords[1], key, mode, prog, beat, bars, t, chords[2], vel - 8)
            bass_part(rng, piece, 2, bass[1], key, mode, prog, beat, bars, t, bass[2], vel,
                      rng.choice(["halves", "quarters", "syncopated"]))
            material.drum_track(rng, piece, beat, bars, t, vel)
            gap = 0.0
        t += bars * 4 * beat + gap
    piece.notes = [n for n in piece.notes if n[2] < seconds]
    settings = {
        "cents": rng.uniform(-35, 35),
        "reverb": rng.choice([0, 20, 40, 70]),
        "gain": rng.uniform(0.25, 0.5) if group == "piano" else rng.uniform(0.18, 0.35),
    }
    return piece, settings, beat, first


def make_check(group, seed, seconds, out_base, soundfont):
    """Writes out_base.mid, .wav, .notes.npy (pitched notes only) and
    .beats.json (tempo and beat times as written into the MIDI file, whose
    events lie 5 ms after the piece's times)."""
    piece, settings, beat, first = make_check_piece(group, seed, seconds)
    material.write_midi(out_base + ".mid", piece, settings)
    notes = material.note_array(piece)
    notes = notes[notes[:, 0] >= 0]
    np.save(out_base + ".notes.npy", notes)
    end = min(seconds, max(float(n[3]) for n in notes))
    beats = []
    k = 0
    while first + k * beat <= end:
        beats.append(first + k * beat + 0.005)
        k += 1
    with open(out_base + ".beats.json", "w") as f:
        json.dump({"tempo": 60.0 / beat, "beats": beats}, f)
    material.render(out_base + ".mid", out_base + ".wav", soundfont, settings)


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
    """The tool's tones (pitch, onset, offset) and the MIDI file it wrote."""
    midi = "%s.m%d.mid" % (out_base, method)
    res = subprocess.run([tool, "--method", str(method), "--set", instr_set, "--midi", midi, wav],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if res.returncode != 0:
        raise RuntimeError("%s failed on %s: %s" % (tool, wav, res.stderr.strip()))
    found = []
    for line in res.stdout.splitlines():
        _voice, on, off, pitch = line.split("\t")
        found.append((int(pitch), float(on), float(off)))
    return found, midi


def tempo_map_seconds(tempos, tick, ticks_per_quarter):
    """Seconds from the file's start to `tick` through (tick, microseconds
    per quarter) tempo events (500 000 before the first)."""
    seconds = 0.0
    last_tick, last_tempo = 0, 500_000
    for at, tempo in tempos:
        if at >= tick:
            break
        seconds += (at - last_tick) * last_tempo / 1e6 / ticks_per_quarter
        last_tick, last_tempo = at, tempo
    return seconds + (tick - last_tick) * last_tempo / 1e6 / ticks_per_quarter


def midi_beats(path, found):
    """The beats of the tool's MIDI file in seconds of the recording: every
    whole quarter from the file's start to its last note-off. The file starts
    with the bar of the earliest tone; its first note-on is that tone, whose
    onset the tool printed."""
    mid = mido.MidiFile(path)
    q = mid.ticks_per_beat
    tempos = []
    first_on = None
    last_tick = 0
    for track in mid.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.type == "set_tempo":
                tempos.append((tick, msg.tempo))
            elif msg.type == "note_on" and msg.velocity > 0:
                first_on = tick if first_on is None else min(first_on, tick)
            elif msg.type in ("note_on", "note_off"):
                last_tick = max(last_tick, tick)
    if first_on is None or not found:
        return np.zeros(0)
    tempos.sort()
    offset = min(f[1] for f in found) - tempo_map_seconds(tempos, first_on, q)
    return np.array([tempo_map_seconds(tempos, k * q, q) + offset for k in range(last_tick // q + 1)])


def beat_figures(est_beats, ref):
    """(tempo right, estimated tempo, beat F-measure) against the piece's
    tempo and beats."""
    ref_beats = np.array(ref["beats"])
    if len(est_beats) < 2:
        return False, 0.0, 0.0
    tempo = 60.0 / float(np.median(np.diff(est_beats)))
    right = abs(tempo / ref["tempo"] - 1.0) <= TEMPO_TOLERANCE
    f = mir_eval.beat.f_measure(ref_beats, est_beats, f_measure_threshold=BEAT_WINDOW) if mir_eval else float("nan")
    return right, tempo, f


def mir_eval_counts(found, notes):
    """(matched onsets, matched with offsets, found, reference) by mir_eval's note
    matching (onset within 50 ms, pitch within 50 cents; offsets within 20 % of
    the note or 50 ms)."""
    if len(found) == 0 or len(notes) == 0:
        return 0, 0, len(found), len(notes)
    ref_iv = np.array([[n[2], max(n[3], n[2] + 0.01)] for n in notes]).reshape(-1, 2)
    ref_hz = mir_eval.util.midi_to_hz(np.array([n[1] for n in notes], dtype=float))
    est_iv = np.array([[f[1], max(f[2], f[1] + 0.01)] for f in found]).reshape(-1, 2)
    est_hz = mir_eval.util.midi_to_hz(np.array([f[0] for f in found], dtype=float))
    on = mir_eval.transcription.match_notes(ref_iv, ref_hz, est_iv, est_hz, onset_tolerance=0.05, offset_ratio=None)
    off = mir_eval.transcription.match_notes(ref_iv, ref_hz, est_iv, est_hz, onset_tolerance=0.05, offset_ratio=0.2)
    return len(on), len(off), len(found), len(notes)


def f_of(tp, est, ref):
    p = tp / est if est else 0.0
    r = tp / ref if ref else 0.0
    return 2 * p * r / (p + r) if tp else 0.0


HEADER = ("%-9s %-6s %6s %6s %6s %6s %6s %8s %6s %9s %8s %6s"
          % ("group", "method", "F", "P", "R", "notes", "found", "overtone", "mir F", "mir F+off", "tempo ok", "beat F"))


def row(group, m, t):
    tp, est, ref, ot = t["notes"]
    on, off, mest, mref = t["mir"]
    mir_cols = ("%6.3f %9.3f" % (f_of(on, mest, mref), f_of(off, mest, mref))) if mir_eval else "%6s %9s" % ("-", "-")
    beat_f = "%6.3f" % (np.mean(t["beatF"]) if t["beatF"] else 0.0)
    return ("%-9s %-6d %6.3f %6.3f %6.3f %6d %6d %8.3f %s %8s %s"
            % (group, m, f_of(tp, est, ref), tp / est if est else 0.0, tp / ref if ref else 0.0, ref, est,
               ot / est if est else 0.0, mir_cols, "%d/%d" % (t["tempoOk"], t["pieces"]), beat_f))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--groups", default="piano,ensemble,band")
    ap.add_argument("--pieces", type=int, default=4)
    ap.add_argument("--seconds", type=float, default=25.0)
    ap.add_argument("--soundfont", default=material.SOUNDFONT_UNSEEN)
    ap.add_argument("--methods", default="3,5")
    ap.add_argument("--first-seed", type=int, default=FIRST_SEED,
                    help="seed of the first piano piece; the groups follow 10 000 apart (default %(default)s; "
                         "8 000 000 gives a second set of the same kind)")
    ap.add_argument("--details", action="store_true", help="also print one line per piece and method (stderr)")
    a = ap.parse_args(argv)
    if mido is None:
        sys.exit("program_check.py needs python3-mido to read the beats")
    os.makedirs(a.work, exist_ok=True)
    methods = [int(m) for m in a.methods.split(",")]

    def empty():
        return {"notes": [0, 0, 0, 0], "mir": [0, 0, 0, 0], "tempoOk": 0, "pieces": 0, "beatF": []}

    every = {m: empty() for m in methods}
    lines = []
    for group in a.groups.split(","):
        gi = GROUP_ORDER.index(group)
        totals = {m: empty() for m in methods}
        for i in range(a.pieces):
            seed = a.first_seed + 10_000 * gi + i
            base = os.path.join(a.work, "%s-%d" % (group, seed))
            if not os.path.exists(base + ".wav"):
                make_check(group, seed, a.seconds, base, a.soundfont)
            notes = np.load(base + ".notes.npy")
            with open(base + ".beats.json") as f:
                ref = json.load(f)
            for m in methods:
                found, midi = transcribe(a.tool, base + ".wav", m, SETS[group], base)
                right, tempo, beat_f = beat_figures(midi_beats(midi, found), ref)
                counts = score([(f[0], f[1]) for f in found], notes)
                mir = mir_eval_counts(found, notes) if mir_eval else (0, 0, 0, 0)
                for t in (totals[m], every[m]):
                    t["notes"] = [x + y for x, y in zip(t["notes"], counts)]
                    t["mir"] = [x + y for x, y in zip(t["mir"], mir)]
                    t["tempoOk"] += int(right)
                    t["pieces"] += 1
                    t["beatF"].append(beat_f)
                if a.details:
                    print("%s seed %d method %d: tempo %.1f (piece %.1f) %s, beat F %.3f, F %.3f"
                          % (group, seed, m, tempo, ref["tempo"], "right" if right else "WRONG", beat_f,
                             f_of(counts[0], counts[1], counts[2])), file=sys.stderr, flush=True)
        for m in methods:
            lines.append(row(group, m, totals[m]))
    for m in methods:
        lines.append(row("all", m, every[m]))
    print(HEADER)
    for line in lines:
        print(line)


if __name__ == "__main__":
    main(sys.argv[1:])
