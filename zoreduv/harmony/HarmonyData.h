#pragma once

#include "zoreduv_global.h"
#include "fileformat/XmlNode.h"

#include <QPair>
#include <QVector>

class Interval;
class QFont;

namespace VezEdaviv {
class HarmonyInterpretation;
class MusicMultiString;
}

// The chord of a harmony symbol and the ways it is written. The chord is its
// root on the line of fifths, its tones as intervals above the root and an
// optional bass; the interpretations (one or two) say how it is shown, the
// first one being the shown one.
//
// A record owns its interpretations and copies only deeply: Clone copies
// every interpretation, and copying or assigning a record is not possible,
// so no two records ever share an interpretation.
class ZOREDUV_EXPORT HarmonyData
{
public:
    HarmonyData();
    ~HarmonyData();
    HarmonyData(const HarmonyData&) = delete;
    HarmonyData& operator=(const HarmonyData&) = delete;

    // A new record with the same chord and a copy of every interpretation.
    HarmonyData* Clone() const;

    // The interpretations, the shown one first (the record keeps them).
    QVector<VezEdaviv::HarmonyInterpretation*> interpretations() const { return m_interpretations; }
    // The first interpretation of the kind the chord was entered in; null
    // when there is none.
    VezEdaviv::HarmonyInterpretation* sourceInterpretationObject() const;
    // Takes ownership of interpretation (null is ignored). Keeps the source
    // interpretation and at most one further one in front of it: with replace
    // the new one takes the source's place and becomes the source; without,
    // it is shown in front of the source. Entries that drop out are deleted.
    void setInterpretation(VezEdaviv::HarmonyInterpretation* interpretation, bool replace);

    // The symbol of the shown interpretation laid out in font (empty without
    // interpretations); the caller owns it.
    VezEdaviv::MusicMultiString* createText(const QFont& font) const;

    // A tone (or the bass) as an interval above the root; an alteration the
    // interval qualities cannot express gives the nearest quality.
    static Interval intervalOf(int degree, int alteration);

    // The record's part of a score XML "harmony" element. ReadZRDX fills a
    // fresh record (tones and interpretations are appended); WriteZRDX creates
    // the element in front of the parent's child element at position (at the
    // end for -1 or a position past the last) and answers it.
    int ReadZRDX(XmlNode harmony);
    XmlNode WriteZRDX(XmlNode parent, int position) const;

    int base = 0;                   // root on the line of fifths: F -1, C 0, G 1, ... B flat -2
    int bassDegree = 0;             // interval number of the bass above the root; 0 = no bass
    int bassAlteration = 0;         // semitones against the major-scale interval
    QVector<QPair<int, int>> tones; // (interval number 1..7, alteration against the major scale)
    int sourceInterpretation = 5;   // the kind the chord was entered in; 5 none

private:
    QVector<VezEdaviv::HarmonyInterpretation*> m_interpretations; // owned
};
