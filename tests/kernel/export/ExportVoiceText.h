#pragma once

// Voices of the export tests written in the text form of voiceChordsText:
// chords separated by blanks, "r" for a rest or notes like "C4" or "E4+G4"
// (letter and octave, C4 = step 60; no accidentals), then "/" and the note
// value, "." dotted, "t" triplet, "=n/d" an exact length the value only
// approximates, "~" tied to the next chord. "|" between
// chords is ignored. A chord following "~" gets "tied from the previous".

#include "music/CFraction.h"
#include "music/ChordGroup.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

inline std::vector<ChordGroup> exportVoiceChords(const QString& text)
{
    std::vector<ChordGroup> chords;
    bool tiedFrom = false;
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        if (token == QLatin1String("|"))
            continue;
        ChordGroup g;
        const int slash = token.indexOf(QLatin1Char('/'));
        const QString head = token.left(slash);
        QString tail = token.mid(slash + 1);
        if (head != QLatin1String("r")) {
            for (const QString& note : head.split(QLatin1Char('+'))) {
                const int letter = QStringLiteral("CDEFGAB").indexOf(note.at(0));
                const int octave = note.mid(1).toInt();
                g.notes.push_back(ChordNote(60 + (octave - 4) * 7 + letter, 0));
            }
        }
        if (tiedFrom)
            g.flags |= ChordGroup::TieFromPrevious;
        tiedFrom = tail.endsWith(QLatin1Char('~'));
        if (tiedFrom) {
            g.flags |= ChordGroup::TieToNext;
            tail.chop(1);
        }
        const int exact = tail.indexOf(QLatin1Char('='));
        if (exact >= 0) {
            const QStringList parts = tail.mid(exact + 1).split(QLatin1Char('/'));
            g.flags |= ChordGroup::ExactDuration;
            g.exactDuration = CFraction(parts.value(0).toInt(), parts.value(1).toInt());
            tail.truncate(exact);
        }
        if (tail.endsWith(QLatin1Char('t'))) {
            g.flags |= ChordGroup::Triplet;
            tail.chop(1);
        }
        if (tail.endsWith(QLatin1Char('.'))) {
            g.flags |= ChordGroup::Dotted;
            tail.chop(1);
        }
        g.value = std::int16_t(tail.toInt());
        chords.push_back(g);
    }
    return chords;
}

// 0, then the running sum of the chord durations.
inline QVector<CFraction> exportVoiceTimes(const std::vector<ChordGroup>& chords)
{
    QVector<CFraction> times;
    CFraction t(0, 1);
    times.append(t);
    for (const ChordGroup& g : chords) {
        t += g.duration(true);
        times.append(t);
    }
    return times;
}
