#pragma once

#include <QByteArray>
#include <QString>

// One track of a standard MIDI file under construction: the encoded events
// without the chunk header and without the end-of-track event, and the
// absolute time of the last event written.
//
// Every event operation takes the event's absolute time in ticks first and
// writes the delta time from the last event, then the event bytes with their
// own status byte (never running status). An event earlier than the last one
// is moved to the last one's time (delta 0), so callers add each track's
// events in time order. Out-of-range values never fail: they are clamped.
// Channels are 0-based (0..15).
//
// A plain value class that only grows; CMidiFile writes it.
class CMidiTrack
{
public:
    CMidiTrack() = default;

    const QByteArray& data() const { return m_data; }
    int lastTick() const { return m_lastTick; }

    // Note-on (status 0x90 + channel) with the velocity when it is above 0,
    // else note-off (0x80 + channel) with release velocity 0. Channel 0..15,
    // pitch and velocity 0..127.
    void addNote(int tick, int channel, int pitch, int velocity);
    // Program change, program 0..127.
    void addProgram(int tick, int channel, int program);
    // Controllers 7 (volume), 10 (pan) and 11 (expression), value 0..127.
    void addVolume(int tick, int channel, int value);
    void addPan(int tick, int channel, int value);
    void addExpression(int tick, int channel, int value);
    // Controller 64 (sustain pedal): 127 when down, 0 when up.
    void addSustain(int tick, int channel, bool down);
    // Tunes the whole channel by a semitone offset (for example
    // 12 * log2(standard pitch / 440)): registered parameter 0/1 (fine
    // tuning, data entry MSB 64 + fine) then 0/2 (coarse tuning, 64 + coarse),
    // six controller messages, the first at tick, the others with delta 0.
    void addTuning(int tick, int channel, double semitones);
    // Meta event 0x03 with the text's UTF-8 bytes.
    void addTrackName(int tick, const QString& name);
    // Meta event 0x51: microseconds per quarter note, clamped to 1..8388607.
    void addTempo(int tick, int microsPerQuarter);
    // Meta event 0x58: numerator 1..127; the denominator as the exponent of
    // the smallest power of two not below it (at most 7), so one that is not
    // a power of two is rounded up; 96 / 2^exponent MIDI clocks per click
    // (at least 1); 8 thirty-second notes per quarter.
    void addTimeSignature(int tick, int numerator, int denominator);
    // Meta event 0x59: fifths clamped to -7..7 as a signed byte, then the
    // minor byte unchanged (0 major, 1 minor).
    void addKeySignature(int tick, int fifths, unsigned char minor);

    // Appends value in the standard variable-length form: 7 bits per byte,
    // most significant group first, bit 7 set on every byte but the last.
    static void appendVarLength(QByteArray& out, quint32 value);

private:
    void addDeltaTime(int tick);
    void addByte(int value) { m_data.append(static_cast<char>(value & 0xff)); }
    // Delta time and the status byte statusBase + channel (clamped to 0..15).
    void addChannelStatus(int tick, int statusBase, int channel);
    void addController(int tick, int channel, int controller, int value);
    void addMetaEvent(int tick, int type, const QByteArray& payload);

    QByteArray m_data;
    int m_lastTick = 0;
};
