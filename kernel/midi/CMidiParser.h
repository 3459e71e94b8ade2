#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVector>

#include <vector>

#include "midi/CMidiEvent.h"

// Reads a standard MIDI file of format 0 or 1 with a ticks-per-quarter
// division into one event list per track and offers all events of all tracks
// in one time-ordered sequence. It accepts only what it can interpret
// exactly: "MTrk" chunks one after the other, each ending in exactly one
// end-of-track event. The files come from anywhere, so every malformed file
// is refused with a message of its own and nothing is read outside the file's
// bytes.
//
// Created empty; parse may be called again and parses into the same object.
// The queries require a successful parse (a fatal error otherwise).
class CMidiParser
{
    Q_DECLARE_TR_FUNCTIONS(CMidiParser)

public:
    CMidiParser() = default;

    // Reads and checks the whole file. On success the merged order is built
    // and the queries may be used; on failure the result is false and
    // errorText holds the message (the events read so far are never offered).
    bool parse(const QString& path);
    // The message of the last failed parse (translated).
    QString errorText() const { return m_errorText; }
    bool isParsed() const { return m_parsed; }

    int getNumTracks() const;
    int getTicksPerQuarter() const;
    // The sum of all tracks' event counts.
    int getNumTotalEvents() const;
    // The n-th event of the merged order: ascending ticks, on equal ticks the
    // lower track first, within a track the file order.
    CMidiEvent getTotalEvent(int n) const;

private:
    bool parseBytes(const std::vector<char>& bytes);
    bool parseTrack(const std::vector<char>& bytes, int track, qint64& pos);
    bool failHeader(const char* message);
    bool failTrack(int track, const char* message);
    void buildTotalOrder();

    bool m_parsed = false;
    QString m_errorText;
    int m_format = 0;
    int m_numTracks = 0;
    int m_ticksPerQuarter = 0;
    QVector<QVector<CMidiEvent>> m_trackEvents;
    // For the n-th event of the merged order: its track and its index there.
    std::vector<int> m_orderTrack;
    std::vector<int> m_orderIndex;
};
