#pragma once

#include "items/MusicGlyphs.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QVector>

class CScoreLayout;
class ItemBuildContext;
class NChord;
class Score;

// What the construction steps of a chord item share.
struct ChordItemBuild
{
    ChordItemBuild(const NChord* chord, const ItemBuildContext& context, const QVector<QColor>* headColors);

    const ItemBuildContext& context;
    const Score* score;
    const CScoreLayout* layout;     // null outside a score
    MusicGlyphs glyphs;
    int U;                          // line distance
    int step;                       // duration step
    bool small;
    bool stemUp;
    bool legacySpacing;
    int wb;                         // head width basis of the tie starts
    QFont font;                     // the chord's music font
    QColor color;                   // child colour
    bool visible;                   // child visibility
    const QVector<QColor>* headColors;
    int nHeads;
    int pos[15];                    // head positions (half line distances up from the clef reference)
    int yOff[15];                   // vertical offset of a head's stave (cross-staff heads)
    int chordYOff = 0;              // offset of the stave the whole chord is notated on: the frame of its
                                    // unbeamed stem ends (a beam's y counts from the own stave)
    int dotPos[15];                 // dot position of each head
    int dotX = 0;                   // x of the first dot, without the font correction
    bool hasDots = false;
    QRectF tiesRect;                // united rectangles of the tie starts

    QColor headColor(int head) const
    {
        return (headColors && head < headColors->size() && headColors->at(head).isValid()) ? headColors->at(head)
                                                                                            : color;
    }
    int flags() const;              // number of flags (0 when beamed)
    bool beamed() const { return beamedChord; }
    bool beamedChord = false;
};
