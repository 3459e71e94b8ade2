#pragma once

#include "base/Tuplet.h"
#include "scoreedit/props/ScorePropsChordsFullRests.h"
#include "scoreedit/props/ScorePropsChordsTupletsMeta.h"
#include "zoreduv_global.h"

#include <QString>
#include <QStringList>

class QPixmap;
class QWidget;

#include <climits>

// The note-format record: the common state of the chords, rests and other durational objects of a
// selection, or of one selected note head. Yes/no fields hold 1, 0 or -1 (different in a getter's
// result, leave unchanged in a setter's input); index fields index the static name lists below.

// Every durational object.
class ZOREDUV_EXPORT ScorePropsChordsGeneral
{
public:
    static constexpr int _MIN_SHIFT = -32;
    static constexpr int _MAX_SHIFT = 32;
    static constexpr int _NO_SHIFT = INT_MIN;

    int nCount = 0;             // durational objects in the selection
    int small = -1;             // cue size
    int noDuration = -1;        // takes no time
    int invisible = -1;
    int postGrace = -1;         // a post grace note
    int xShift = _NO_SHIFT;     // the user's horizontal shift
    int noAutoXShift = -1;      // the automatic horizontal shift is off
};

// Every durational object: duration, dots and tuplet.
class ZOREDUV_EXPORT ScorePropsChordsTuplets
{
public:
    static constexpr int _MAX_DOTS = 3;

    int duration = -1;          // index into durations(): the duration step plus one
    int nDots = -1;             // augmentation dots 0..3
    int dotsInvisible = -1;
    Tuplet tuplet = Tuplet(0, false);   // indefinite when the objects differ
    ScorePropsChordsTupletsMeta meta;   // how a newly applied tuplet is shown

    // The nine durations, from the double whole note to the 128th.
    static QStringList durations();
    static QString tr(const char* sourceText, const char* disambiguation = nullptr, int n = -1);
    static QString trUtf8(const char* sourceText, const char* disambiguation = nullptr, int n = -1);
};

// Chords only.
class ZOREDUV_EXPORT ScorePropsChordsNotes
{
public:
    static constexpr int _MAX_TREMOLOS = 5;
    static constexpr int _MIN_D_STEM_LENGTH = -256;
    static constexpr int _MAX_D_STEM_LENGTH = 255;
    static constexpr int _NO_D_STEM_LENGTH = INT_MIN;

    int nCount = 0;                             // chords
    int stemDir = -1;                           // index into stemDirs()
    int tremoloBars = -1;                       // tremolo strokes 0..5
    int deltaStemLength = _NO_D_STEM_LENGTH;    // stem lengthening
    int articulation = -1;                      // index into articulations()
    int notation = -1;                          // index into notations(): own stave, above, below

    static QStringList articulations();
    static QStringList notations();
    // The articulation's symbol in a transparent square pixmap of size s (times
    // the widget's device pixel ratio, which the pixmap then carries).
    static QPixmap articulPixmap(int articulation, int size, const QWidget* widget = nullptr);
    // The stem choices; shortAuto gives the short name of the automatic one.
    static QStringList stemDirs(bool shortAuto);
    static QString tr(const char* sourceText, const char* disambiguation = nullptr, int n = -1);
    static QString trUtf8(const char* sourceText, const char* disambiguation = nullptr, int n = -1);
};

// The heads of the chords; with one selected head, that head.
class ZOREDUV_EXPORT ScorePropsChordsHeads
{
public:
    static constexpr int _NO_ALTER = INT_MIN;
    static constexpr int _MIN_SHIFT = -16;
    static constexpr int _MAX_SHIFT = 16;
    static constexpr int _NO_SHIFT = INT_MIN;

    int nCount = 0;             // note heads (1 when one head is selected)
    int shape = -1;             // index into heads()
    int small = -1;             // small head (only for one selected head of a chord of two or more)
    int otherSide = -1;         // head on the other side of the stem
    int notation = 0;           // index into notations() for one selected head
    int alter = _NO_ALTER;      // absolute alteration -2..2
    int alterDisplay = -1;      // 0 automatic, 1 forced, 2 suppressed
    int alterParenth = -1;      // parenthesised accidental
    int alterXShift = _NO_SHIFT;
    bool hasTie = false;        // some chord starts or ends a tie
    int tieDir = -1;            // index into ties()
    int tieShape = -1;          // index into tieShapes()
    int tieBegin = -1;
    int tieEnd = -1;
    int silent = -1;            // the head is not played
    int keyIndex = -1;          // 7 minus the fifths of the key in effect (information only)
    int step = -1;              // note letter 0..6, C to B
    int octave = -1;
    int alterIndex = -1;        // index into alterationNames(): 2 minus the head's own alteration

    // The names of the five alteration choices (+2 .. -2 relative to the key) for a note that the key
    // alters by keyAlter (-1, 0, 1); empty for any other value.
    static QStringList alterationNames(int keyAlter);
    static QStringList heads();
    // The head shape in a transparent pixmap 2s wide and s high: filled in the
    // left square, open in the right one (s times the widget's device pixel ratio).
    static QPixmap headPixmap(int shape, int size, const QWidget* widget = nullptr);
    static QStringList ties();
    static QStringList tieShapes();
    static QString tr(const char* sourceText, const char* disambiguation = nullptr, int n = -1);
    static QString trUtf8(const char* sourceText, const char* disambiguation = nullptr, int n = -1);
};

// Rests only.
class ZOREDUV_EXPORT ScorePropsChordsRests
{
public:
    static constexpr int _MIN_SHIFT = -16;
    static constexpr int _MAX_SHIFT = 15;
    static constexpr int _NO_SHIFT = INT_MIN;

    int nCount = 0;             // rests
    int centered = -1;          // centred vertically
    int shift = 0;              // vertical shift
    int multiBar = -1;          // 1 every whole-bar rest is a multi-bar rest, -1 some are, 0 none is
    bool allLong = false;       // every rest lasts a whole bar or longer (information only)
    int filler = -1;            // 1 all fillers, -1 some, 0 none
    int onlySingle = -1;        // 1 all only in the single-part view, -1 some, 0 none
    int stemSuppress = -1;      // stems under a beam across the rest suppressed
    int stemForce = -1;         // stems under a beam across the rest forced
    int notation = -1;          // index into ScorePropsChordsNotes::notations()
};

class ZOREDUV_EXPORT ScorePropsChords
{
public:
    ScorePropsChordsGeneral general;
    ScorePropsChordsTuplets tuplets;
    ScorePropsChordsNotes notes;
    ScorePropsChordsHeads heads;
    ScorePropsChordsRests rests;
    ScorePropsChordsFullRests fullRests;

    // Small, without duration, an eighth or shorter, with the one grace-note stroke.
    bool isGracenote() const;
    // Makes the chords grace notes or plain notes; nothing without chords.
    void setGracenote(bool on);
};
