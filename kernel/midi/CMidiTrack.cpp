/*
 * Encodes musical events as MIDI bytes appended to one growing buffer. The public add methods go
 * through addChannelStatus, addController or addMetaEvent, which lead to addDeltaTime before the
 * event's own bytes are written. That order matters, because addDeltaTime both writes the delta
 * and moves m_lastTick, the only state besides the buffer.
 */
#include "midi/CMidiTrack.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

int cmiditrackClamp7(int value)
{
    return qBound(0, value, 127);
}

int cmiditrackClampChannel(int channel)
{
    return qBound(0, channel, 15);
}

} // namespace

void CMidiTrack::appendVarLength(QByteArray& out, quint32 value)
{
    // At most five groups of 7 bits for a 32-bit value.
    unsigned char groups[5];
    // Groups are collected lowest first and written backwards: 200 gives 0x48 and 0x01, written as
    // 81 48. The do loop makes 0 still produce one byte.
    int count = 0;
    do {
        groups[count++] = static_cast<unsigned char>(value & 0x7fu);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.append(static_cast<char>(groups[--count] | 0x80u));
    out.append(static_cast<char>(groups[0]));
}

void CMidiTrack::addDeltaTime(int tick)
{
    // Keeps the difference from going negative, which the unsigned cast would turn into a huge
    // delta.
    const int t = std::max(tick, m_lastTick);
    appendVarLength(m_data, static_cast<quint32>(t - m_lastTick));
    m_lastTick = t;
}

void CMidiTrack::addChannelStatus(int tick, int statusBase, int channel)
{
    addDeltaTime(tick);
    // The status bases have a zero low nibble, so a clamped channel cannot change the kind of
    // message.
    addByte(statusBase + cmiditrackClampChannel(channel));
}

void CMidiTrack::addController(int tick, int channel, int controller, int value)
{
    addChannelStatus(tick, 0xb0, channel);
    // The number is not clamped; the callers pass constants below 128.
    addByte(controller);
    addByte(cmiditrackClamp7(value));
}

void CMidiTrack::addMetaEvent(int tick, int type, const QByteArray& payload)
{
    addDeltaTime(tick);
    addByte(0xff);
    addByte(type);
    appendVarLength(m_data, static_cast<quint32>(payload.size()));
    m_data.append(payload);
}

void CMidiTrack::addNote(int tick, int channel, int pitch, int velocity)
{
    addChannelStatus(tick, velocity > 0 ? 0x90 : 0x80, channel);
    addByte(cmiditrackClamp7(pitch));
    addByte(velocity > 0 ? cmiditrackClamp7(velocity) : 0);
}

void CMidiTrack::addProgram(int tick, int channel, int program)
{
    addChannelStatus(tick, 0xc0, channel);
    addByte(cmiditrackClamp7(program));
}

void CMidiTrack::addVolume(int tick, int channel, int value)
{
    addController(tick, channel, 0x07, value);
}

void CMidiTrack::addPan(int tick, int channel, int value)
{
    addController(tick, channel, 0x0a, value);
}

void CMidiTrack::addSustain(int tick, int channel, bool down)
{
    addController(tick, channel, 0x40, down ? 127 : 0);
}

void CMidiTrack::addExpression(int tick, int channel, int value)
{
    addController(tick, channel, 0x0b, value);
}

void CMidiTrack::addTuning(int tick, int channel, double semitones)
{
    // Offset in 1/64 semitone, halves upward. Far beyond the clamped range
    // the exact value no longer matters; bounding it keeps the integer
    // arithmetic defined (NaN counts as no offset).
    double cd = std::floor(semitones * 64.0 + 0.5);
    if (std::isnan(cd))
        cd = 0.0;
    const qint64 c = static_cast<qint64>(qBound(-1e12, cd, 1e12));
    // c / 64 rounded half away from zero; the divisions truncate toward zero.
    const qint64 coarse = c > 0 ? (c + 32) / 64 : (c - 32) / 64;
    const qint64 fine = c - 64 * coarse;
    // For 0.5 semitones c is 32, coarse is (32 + 32) / 64 = 1 and fine is 32 - 64 = -32. The data
    // bytes are 32 and 65: one semitone up and half a semitone down.
    const int fineData = 64 + static_cast<int>(qBound<qint64>(-64, fine, 63));
    const int coarseData = 64 + static_cast<int>(qBound<qint64>(-64, coarse, 63));

    // Each pair of 0x65 and 0x64 selects the parameter that the next 0x06 sets, so the order must
    // stay.
    addController(tick, channel, 0x65, 0x00);
    addController(tick, channel, 0x64, 0x01);
    addController(tick, channel, 0x06, fineData);
    addController(tick, channel, 0x65, 0x00);
    addController(tick, channel, 0x64, 0x02);
    addController(tick, channel, 0x06, coarseData);
}

void CMidiTrack::addTrackName(int tick, const QString& name)
{
    addMetaEvent(tick, 0x03, name.toUtf8());
}

void CMidiTrack::addTempo(int tick, int microsPerQuarter)
{
    // The same range that CMidiParserAnalysis::tempoChanges accepts. 500000 becomes the bytes 07
    // a1 20.
    const int v = qBound(1, microsPerQuarter, 8388607);
    QByteArray payload;
    payload.append(static_cast<char>((v >> 16) & 0xff));
    payload.append(static_cast<char>((v >> 8) & 0xff));
    payload.append(static_cast<char>(v & 0xff));
    addMetaEvent(tick, 0x51, payload);
}

void CMidiTrack::addTimeSignature(int tick, int numerator, int denominator)
{
    int dd = 0;
    // A denominator of 6 stops at 1 << 3 = 8, giving dd 3 and cc 96 / 8 = 12; 0 or less gives dd
    // 0.
    while (dd < 7 && (1 << dd) < denominator)
        ++dd;
    const int cc = std::max(1, 96 / (1 << dd));
    QByteArray payload;
    payload.append(static_cast<char>(qBound(1, numerator, 127)));
    payload.append(static_cast<char>(dd));
    payload.append(static_cast<char>(cc));
    payload.append(static_cast<char>(8));
    addMetaEvent(tick, 0x58, payload);
}

void CMidiTrack::addKeySignature(int tick, int fifths, unsigned char minor)
{
    QByteArray payload;
    payload.append(static_cast<char>(static_cast<signed char>(qBound(-7, fifths, 7))));
    payload.append(static_cast<char>(minor));
    addMetaEvent(tick, 0x59, payload);
}
