#pragma once

#include "harmony/HarmonyInterpretation.h"

#include <QCoreApplication>

namespace VezEdaviv {

// A harmony as a jazz chord name: the root spelled in the interpretation's
// own key, two raised suffix texts ("m7", "b9"), and a slash with the bass.
// The suffixes are read as chord tones by a small parser.
class ZOREDUV_EXPORT InterpretationJazz : public HarmonyInterpretation
{
    Q_DECLARE_TR_FUNCTIONS(VezEdaviv::InterpretationJazz)

public:
    InterpretationJazz() = default;

    int type() const override { return HarmonyJazz; }
    int ReadXML(XmlNode element) override;
    int WriteXML(XmlNode parent) const override;
    HarmonyInterpretation* Clone() const override { return new InterpretationJazz(*this); }
    void toHarmony(HarmonyData* record, const Key& key) const override;
    MusicMultiString* createText(const QFont& font) const override;

    // The tonic pitch class of the interpretation's key.
    int tonicPitchClass() const;
    // A degree of the interpretation's key spelled as a note name ("Eb",
    // "F#"); empty for degree 0.
    QString noteName(int degree, int alteration) const;

    // The chord of a root degree with two suffix texts and a bass degree (0
    // none) in a key, as chord-tone arrays; answers the root's pitch class.
    static int buildJazzChord(int fifths, bool minor, int rootDegree, int rootAlteration, const QString& info1,
                              const QString& info2, int bassDegree, int bassAlteration, ChordTones* tones);

    int baseDegree = 0;     // root: degree 1..7 of the key; with alteration 0: none
    int baseAlteration = 0;
    QString info1;          // chord type and extension, e.g. "m7"
    QString info2;          // further extension, e.g. "b9"
    int bassDegree = 0;     // with alteration 0: no bass
    int bassAlteration = 0;
    int keyFifths = 0;      // the key: fifths (negative for flats) and mode
    bool keyMinor = false;

protected:
    InterpretationJazz(const InterpretationJazz&) = default;
};

} // namespace VezEdaviv
