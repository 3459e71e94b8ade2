#pragma once

#include "zoreduv_global.h"

#include <QPair>
#include <QVector>

class ZoreduvDrawObj;

// A chord or rest as the host program hands it to the library for insertion into a voice.
class ZOREDUV_EXPORT ScoreChord
{
public:
    // Bits of flags.
    enum Flag {
        Dotted = 0x1,
        Triplet = 0x2,
        TieToNext = 0x4,
        TieFromPrevious = 0x8,
        BracketBegins = 0x10,
        BracketEnds = 0x20,
        BeamForce = 0x40,
        BeamSplit = 0x80,
        Invisible = 0x100
    };

    ScoreChord() = default;
    ScoreChord(const ScoreChord& other) = default;
    ScoreChord(ScoreChord&& other) noexcept
        : duration(other.duration), flags(other.flags),
          notes(std::move(other.notes)), drawObjects(std::move(other.drawObjects))
    {
        other.notes.clear();
        other.drawObjects.clear();
    }
    ScoreChord& operator=(const ScoreChord& other) = default;
    ScoreChord& operator=(ScoreChord&& other) noexcept
    {
        duration = other.duration;
        flags = other.flags;
        notes = std::move(other.notes);
        drawObjects = std::move(other.drawObjects);
        other.notes.clear();
        other.drawObjects.clear();
        return *this;
    }

    int highestNoteInd() const;

    int duration = 2;                        // duration step, 2 = quarter
    int flags = 0;
    QVector<QPair<int, int>> notes;          // (pitch, alteration); empty makes a rest
    QVector<ZoreduvDrawObj*> drawObjects;    // graphic objects to attach
};
