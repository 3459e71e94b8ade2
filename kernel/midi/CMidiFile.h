#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class CMidiTrack;

// Writes a standard MIDI file of format 0 (one track) or 1 (several
// simultaneous tracks) with a ticks-per-quarter division from tracks that the
// caller has filled with events (CMidiTrack). The program's only MIDI writer.
//
// The tracks are referred to, not owned: the caller keeps every added track
// alive and unchanged until write has returned. A file object is configured,
// given its tracks and written; it can be written again to another path.
class CMidiFile
{
public:
    CMidiFile() = default;

    // 0 or 1; values below 0 give 0, above 1 give 1.
    void setFormat(int format);
    int format() const { return m_format; }

    // Clamped to 1..32767.
    void setTicksPerQuarter(int ticks);
    int ticksPerQuarter() const { return m_ticksPerQuarter; }

    // Appends the track; the tracks are written in the order added.
    void addTrack(const CMidiTrack* track);
    int trackCount() const { return m_tracks.size(); }

    // Writes the header chunk, then per track "MTrk", its length, its events
    // and the end-of-track event. Format 0 needs exactly one track, format 1
    // two or more; otherwise nothing is written.
    //
    // The bytes go to a temporary file in the target's folder that replaces
    // the target only when every byte was written and committed: on any
    // failure an existing target stays as it was and no partial file is
    // left. Returns false with errorText set on failure.
    bool write(const QString& path);

    // The text of the last failure of write (translated, context "CMidiFile").
    QString errorText() const { return m_errorText; }

private:
    // The whole file: header chunk, then per track its chunk with the
    // end-of-track event.
    QByteArray fileImage() const;

    int m_format = 1;
    int m_ticksPerQuarter = 96;
    QVector<const CMidiTrack*> m_tracks;
    QString m_errorText;
};
