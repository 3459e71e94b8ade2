/*
 * Works out the names and placement of a chord symbol and hands them to the score library. The
 * request is plain data, so the naming is kept apart from the library call that create makes from
 * it.
 */
#include "export/ExportChordSymbolObjects.h"

#include "music/CChord.h"
#include "music/CMusicKey.h"
#include "pitch/PitchBasics.h"

#include "drawobj/ZoreduvDrawObj.h"

#include <algorithm>

ExportChordSymbolRequest ExportChordSymbolObjects::request(const CChord& chord, bool transposable, bool english,
                                                           bool keyDependent, const CMusicKey& key, int harmDir,
                                                           int harmSize)
{
    ExportChordSymbolRequest r;
    r.transposable = transposable;
    r.verticalDist = harmDir * 3.5;
    r.sizeFactor = harmSize / 10.0;
    // Chord names are spelled in keys of -6 .. 6 fifths.
    const int fifths = keyDependent ? std::clamp(key.fifths, -6, 6) : 0;
    // The plain names are filled for a transposable request too.
    chord.displayParts(english, fifths, r.root, r.type, r.bass);
    if (!transposable)
        return r;
    if (!keyDependent) {
        chord.rootVariants(english, r.roots, r.types, r.basses, r.index);
        return r;
    }
    // The roots Ab .. C# lie -4 .. 7 fifths from C; a transposition by d
    // fifths spells its chord in the key moved by d fifths.
    const int bassInterval = pitchClass(chord.bass - chord.root);
    // The root's place on the circle of fifths. The twelve values of k meet each pitch class once;
    // root 4 is found at k = 4, since 28 leaves 4 over 12.
    int own = 0;
    for (int k = -4; k <= 7; ++k)
        if (pitchClass(7 * k) == chord.root)
            own = k;
    for (int k = -4; k <= 7; ++k) {
        const int root = pitchClass(7 * k);
        // Read before the names are appended, so the size is the place this entry is about to
        // take.
        if (root == chord.root)
            r.index = r.roots.size();
        // In a key of 4 fifths a chord on C (own 0) moved to B (k = 5) gives 9, which becomes -3.
        // Both 6 and -6 stay as they are.
        int moved = fifths + k - own;
        while (moved > 6)
            moved -= 12;
        while (moved < -6)
            moved += 12;
        QString m, s, b;
        CChord(chord.type, root, pitchClass(root + bassInterval)).displayParts(english, moved, m, s, b);
        r.roots << m;
        r.types << s;
        r.basses << b;
    }
    return r;
}

ZoreduvDrawObj* ExportChordSymbolObjects::create(const ExportChordSymbolRequest& request)
{
    // A plain symbol uses the single names, a transposable one the three parallel lists and the
    // index into them.
    if (!request.transposable)
        return ZoreduvDrawObj::createChordSymbol(request.root, request.type, request.bass, request.anchorKind,
                                                 request.verticalDist, request.sizeFactor, request.libraryFlag,
                                                 request.libraryValue);
    return ZoreduvDrawObj::createTranspChordSymbol(request.roots.toVector(), request.types.toVector(),
                                                   request.basses.toVector(), request.index, request.anchorKind,
                                                   request.verticalDist, request.sizeFactor, request.libraryFlag,
                                                   request.libraryValue);
}
