#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace VezEdaviv {

// Translated name tables for musical terms (context "VezEdaviv::NoteLib")
// and the functions that compose names from them. The tables are filled at
// the first use and are not refilled when the language changes. GUI thread.
// One note-head shape: its filled and its open head as 8-bit glyph codes of
// the music font "zovadav3" (0x20, blank, for the shape without a head), its
// German name and its name in the score file. Row k is the head shape k of
// the score; the symbol painter addresses it by the code 512 + k.
struct NoteHeadShape
{
    quint16 filledHead;
    quint16 openHead;
    QString name;
    QString xmlName;
};

class NoteLib
{
public:
    enum NoteNameTable {
        noteNamesDoubleFlat = 0,
        noteNamesFlat = 1,
        noteNamesNatural = 2,
        noteNamesSharp = 3,
        noteNamesDoubleSharp = 4
    };

    // Fills every table once; a translation that changes the number of items
    // of a table is fatal ("NoteLib: Internal string inconsistency, ...").
    static void init();

    // Pitch p with its octave marks. mode 0 the flat spelling of black keys,
    // 2 both spellings joined by "/", 3 the flat spelling only for D sharp
    // and A sharp, any other mode the sharp spelling.
    static QString noteName(int pitch, int mode);
    // Diatonic step (0 = C, outside 0..6 moves the octave), alteration index
    // (0 double flat .. 4 double sharp) and octave index (0..14 have marks).
    static QString noteNameOfStep(int step, int alterationIndex, int octaveIndex);
    // The name of a clef code, empty for a code without a name.
    static QString clefName(quint8 code);
    // 0..127 General MIDI programs, 256 the percussion channel, otherwise the
    // percussion name of key program - 128.
    static QString instrumentName(int program);
    // Percussion names of keys 27..87, else empty.
    static QString drumName(int key);
    // Interval of 1..47 semitones (else empty), abbreviated or short.
    static QString transposIntervalName(int semitones, bool abbreviated);

    // The tables (valid after init()).
    static QStringList m_noteNames[5];
    static QStringList m_keyNamesMajor;
    static QStringList m_keyNamesMajorShort;
    static QStringList m_keyNamesMinor;
    static QStringList m_keyNamesMinorShort;
    static QStringList m_octaveSymbols;
    static QStringList m_clefPartNames;
    static QStringList m_clefShapeHints;
    static QStringList m_clefPositionHints;
    static QStringList m_clefOctaveHints;
    static QStringList m_clefDialogHeaders;
    static QStringList m_transposIntervalShort;
    static QStringList m_transposIntervalAbbrev;
    static QStringList m_transposOctav;
    static QStringList m_transposOctavShort;
    static QStringList m_instrumentNames; // 128 General MIDI programs
    static QStringList m_drumNames;       // 61 percussion keys from 27
    static QVector<NoteHeadShape> m_noteHeads; // 18 head shapes
    enum { noteHeadCount = 18, noteHeadSymbolBase = 512 };

private:
    static bool s_bInit;
};

} // namespace VezEdaviv
