#pragma once

#include <QString>
#include <QStringList>

class CChord;
class CMusicKey;
class ZoreduvDrawObj;

// What the export score asks of the score library for one chord symbol: the
// names of the chord (root with its minor mark, type suffix, bass without
// "/") and, for a transposable symbol, the names of its 12 transpositions
// with the roots Ab, Eb, Bb, F, C, G, D, A, E, B, F#, C# in this order and
// the position of the untransposed chord among them; the symbol is anchored
// to its chord (kind 2) at verticalDist staff spaces (positive above,
// negative below) with the size factor sizeFactor.
struct ExportChordSymbolRequest
{
    bool transposable = false;
    QString root;
    QString type;
    QString bass;
    QStringList roots;   // transposable only: 12 entries
    QStringList types;
    QStringList basses;
    int index = -1;      // transposable only: the untransposed chord's entry
    int anchorKind = 2;
    double verticalDist = 3.5;
    double sizeFactor = 1.0;
    bool libraryFlag = false; // passed through as the library expects
    int libraryValue = 70;
};

// Builds the chord-symbol objects of the export score.
class ExportChordSymbolObjects
{
public:
    // The request for a chord: names in the international (english) or
    // German notation; spelled in the key when keyDependent is set, else in
    // C major. A transposable request names each transposition in the key
    // moved by the same number of fifths (the enharmonic key with the fewer
    // accidentals). harmDir is 1 above, -1 below; harmSize in tenths.
    static ExportChordSymbolRequest request(const CChord& chord, bool transposable, bool english, bool keyDependent,
                                            const CMusicKey& key, int harmDir, int harmSize);

    // The score library's chord-symbol object for the request, not attached
    // yet (the chord it is given to takes it); null when the library refuses
    // the request (its last error says why).
    static ZoreduvDrawObj* create(const ExportChordSymbolRequest& request);
};
