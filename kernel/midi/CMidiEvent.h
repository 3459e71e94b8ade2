#pragma once

#include <QByteArray>

// One event of a parsed standard MIDI file (CMidiParser): its track, its
// absolute tick, the status in force for it (explicit or running), up to two
// data bytes and, for meta and system-exclusive events, the payload.
//
// A note-on with velocity 0 is stored as a note-off of the same channel. For
// a meta event (status 0xFF) data1 is the meta type; for a system-exclusive
// event (0xF0, 0xF7) both data bytes are 0. A plain value type: copies share
// nothing observable with the original.
class CMidiEvent
{
public:
    CMidiEvent() = default;
    CMidiEvent(int track, int tick, int status, int data1, int data2, const QByteArray& data = QByteArray())
        : m_data(data), m_track(track), m_tick(tick), m_status(quint8(status)), m_data1(quint8(data1)),
          m_data2(quint8(data2))
    {
    }

    int track() const { return m_track; }
    int tick() const { return m_tick; }
    int status() const { return m_status; }
    // Program, controller or pitch of a channel message; the type of a meta event.
    int data1() const { return m_data1; }
    // Second data byte of a two-byte channel message, else 0.
    int data2() const { return m_data2; }
    int dataLength() const { return m_data.size(); }
    // Payload of a meta or system-exclusive event (empty for the others).
    const QByteArray& data() const { return m_data; }

    // status & 0x0F for channel messages (status below 0xF0), else -1.
    int channel() const { return m_status < 0xF0 ? m_status & 0x0F : -1; }
    void noteData(int& pitch, int& velocity) const
    {
        pitch = m_data1;
        velocity = m_data2;
    }
    bool isNoteOn() const { return (m_status & 0xF0) == 0x90 && m_data2 != 0; }
    bool isNoteOff() const
    {
        return (m_status & 0xF0) == 0x80 || ((m_status & 0xF0) == 0x90 && m_data2 == 0);
    }
    bool isProgramChange() const { return (m_status & 0xF0) == 0xC0; }
    // Controller 64 (sustain pedal); its state is isSwitchOn.
    bool isSustain() const { return (m_status & 0xF0) == 0xB0 && m_data1 == 64; }
    bool isSwitchOn() const { return m_data2 >= 64; }
    // A meta event (status 0xFF) of the given type.
    bool isMeta(int type) const { return m_status == 0xFF && m_data1 == type; }

private:
    QByteArray m_data;
    int m_track = 0;
    int m_tick = 0;
    quint8 m_status = 0;
    quint8 m_data1 = 0;
    quint8 m_data2 = 0;
};
