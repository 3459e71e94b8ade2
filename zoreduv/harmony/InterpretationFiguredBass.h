#pragma once

#include "harmony/HarmonyInterpretation.h"

#include <QStringList>

namespace VezEdaviv {

// A harmony as a column of figured-bass figures (6, 4#, b), as a
// continuation dash or as an anticipation slash; the figures are read as
// intervals above a bass note.
class ZOREDUV_EXPORT InterpretationFiguredBass : public HarmonyInterpretation
{
public:
    InterpretationFiguredBass() = default;

    int type() const override { return HarmonyFiguredBass; }
    int ReadXML(XmlNode element) override;
    int WriteXML(XmlNode parent) const override;
    // Copies the figures and both flags; the bass note is not copied.
    HarmonyInterpretation* Clone() const override;
    void toHarmony(HarmonyData* record, const Key& key) const override;
    MusicMultiString* createText(const QFont& font) const override;

    // The figures as chord-tone arrays over the bass note in a key with the
    // given fifths; the first entry is the bass.
    void figuresToTones(int fifths, ChordTones* tones) const;

    QStringList numerals;       // bottom up: digits and an optional accidental ("bb" "b" "N" "#" "+" "x")
    bool isChord = true;        // false: no new chord (a dash)
    bool isAnticipation = false; // the chord is anticipated (a slash)
    // The bass note the figures stand on: letter 1..7 for C..B (0 counts as
    // C) and alteration. Neither stored in files nor copied.
    int bassStep = 0;
    int bassAlteration = 0;

protected:
    InterpretationFiguredBass(const InterpretationFiguredBass&) = default;
};

} // namespace VezEdaviv
