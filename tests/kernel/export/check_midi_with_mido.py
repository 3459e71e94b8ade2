#!/usr/bin/python3
"""Reads a MIDI file that the program's MIDI export wrote with Debian's mido
and compares it with what the export test expects of it:

    check_midi_with_mido.py file.mid expected.json

expected.json holds "type", "ticks_per_beat", "tracks", "notes" (lists of
track, channel, pitch, on tick, off tick, velocity; ticks from the file
start), "tempos" (tick, microseconds per quarter), "programs" (track,
channel, program), "time_signature" (numerator, denominator) and "key"
(fifths, minor flag). Exit code 0 when they agree, 1 with the differences
on standard error otherwise.

    check_midi_with_mido.py --probe

only checks that mido can be imported (exit code 0)."""

import json
import sys

import mido

MAJOR = {-7: "Cb", -6: "Gb", -5: "Db", -4: "Ab", -3: "Eb", -2: "Bb", -1: "F", 0: "C",
         1: "G", 2: "D", 3: "A", 4: "E", 5: "B", 6: "F#", 7: "C#"}
MINOR = {-7: "Abm", -6: "Ebm", -5: "Bbm", -4: "Fm", -3: "Cm", -2: "Gm", -1: "Dm", 0: "Am",
         1: "Em", 2: "Bm", 3: "F#m", 4: "C#m", 5: "G#m", 6: "D#m", 7: "A#m"}


def read(path):
    """The file as plain lists, ticks absolute per track."""
    mid = mido.MidiFile(path)
    notes, tempos, programs, times, keys = [], [], [], [], []
    for index, track in enumerate(mid.tracks):
        tick = 0
        sounding = {}
        for msg in track:
            tick += msg.time
            if msg.type == "note_on" and msg.velocity > 0:
                sounding.setdefault((msg.channel, msg.note), []).append((tick, msg.velocity))
            elif msg.type == "note_off" or (msg.type == "note_on" and msg.velocity == 0):
                started = sounding.get((msg.channel, msg.note))
                if not started:
                    raise ValueError("note off without note on: track %d tick %d %s" % (index, tick, msg))
                on, velocity = started.pop(0)
                notes.append([index, msg.channel, msg.note, on, tick, velocity])
            elif msg.type == "set_tempo":
                tempos.append([tick, msg.tempo])
            elif msg.type == "program_change":
                programs.append([index, msg.channel, msg.program])
            elif msg.type == "time_signature":
                times.append([msg.numerator, msg.denominator])
            elif msg.type == "key_signature":
                keys.append(msg.key)
        for (channel, note), started in sounding.items():
            if started:
                raise ValueError("note without note off: track %d channel %d pitch %d" % (index, channel, note))
    return {
        "type": mid.type,
        "ticks_per_beat": mid.ticks_per_beat,
        "tracks": len(mid.tracks),
        "notes": sorted(notes),
        "tempos": tempos,
        "programs": sorted(programs),
        "time_signature": times,
        "key": keys,
    }


def main():
    if sys.argv[1:] == ["--probe"]:
        return 0
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[2], encoding="utf-8") as f:
        expected = json.load(f)
    try:
        got = read(sys.argv[1])
    except (ValueError, OSError, EOFError) as e:
        print("mido cannot read %s: %s" % (sys.argv[1], e), file=sys.stderr)
        return 1
    fifths, minor = expected["key"]
    want = {
        "type": expected["type"],
        "ticks_per_beat": expected["ticks_per_beat"],
        "tracks": expected["tracks"],
        "notes": sorted(expected["notes"]),
        "tempos": expected["tempos"],
        "programs": sorted(expected["programs"]),
        "time_signature": [expected["time_signature"]],
        "key": [(MINOR if minor else MAJOR)[fifths]],
    }
    differences = [name for name in want if want[name] != got[name]]
    for name in differences:
        print("%s: expected %s, mido read %s" % (name, want[name], got[name]), file=sys.stderr)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
