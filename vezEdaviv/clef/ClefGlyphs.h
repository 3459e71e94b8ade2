#pragma once

#include <QColor>
#include <QString>

class QPainter;

namespace VezEdaviv {

// A clef code: bits 0..2 the form (0 G, 1 C, 2 F, 3 percussion, 4 none; 6
// and 7 only as icons of the octave and line choices), bits 3..5 the line
// (0 top .. 4 bottom), bits 6..7 the octave (0 up, 1 none, 2 down). 255 is
// "various", 92 no clef.
inline int clefForm(int code) { return code & 7; }
inline int clefLine(int code) { return (code >> 3) & 7; }
inline int clefOctave(int code) { return (code >> 6) & 3; }

// Draws the clef of code in the music font "zovadav3" at pixel size size,
// centred horizontally on x, its lines measured from topLineY; black, or
// gray when not enabled. Nothing for 92 and 255.
void drawClefGlyph(QPainter* painter, int code, double x, double topLineY, int size, bool enabled);

// The staff step (half line distances below the top line) of the clef's
// reference c' and the octave name of the reference note shown beside the
// staff: "c" with apostrophes, or "C" with commas.
struct ClefReference
{
    int step;
    QString label;
};
ClefReference clefReferenceNote(int code);

// The staff step of a pitch under a clef (half line distances below the top
// line), and the white-key pitch of a step.
int clefStepOfPitch(int code, int pitch);
int clefWhiteKeyPitchOfStep(int code, int step);

} // namespace VezEdaviv
