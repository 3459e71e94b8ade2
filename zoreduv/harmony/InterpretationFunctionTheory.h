#pragma once

#include "harmony/HarmonyInterpretation.h"

namespace VezEdaviv {

// The parameters of a function-theory chord, as the chord builder takes them.
struct ZOREDUV_EXPORT FunctionChord
{
    int function = 0;          // 0 none, 1 T, 2 S, 3 D, 4 t, 5 s, 6 d, 7 double subdominant, 8 double dominant
    int parallel = 0;          // 0 none, 1 "P", 2 "p", 3 "G", 4 "g"
    int secondaryDominant = 0; // target: 0 none, 1 S, 2 D, 3 Tp, 4 Sp, 5 Dp
    int bass = 0;              // interval number of the bass above the root; 0 = root
    int add1 = 0, alter1 = 0;  // added or changed intervals (15: Neapolitan sixth) and their
    int add2 = 0, alter2 = 0;  // alterations (-1 lowered, +1 raised)
    bool shortened = false;    // the root is left out

    bool operator==(const FunctionChord& o) const
    {
        return function == o.function && parallel == o.parallel && secondaryDominant == o.secondaryDominant
            && bass == o.bass && add1 == o.add1 && alter1 == o.alter1 && add2 == o.add2 && alter2 == o.alter2
            && shortened == o.shortened;
    }
};

// The chord of function-theory parameters in a key (fifths, negative for
// flats; minor flag) as chord-tone arrays; answers the root's pitch class.
// A function, parallel or target outside its table gives an empty chord.
ZOREDUV_EXPORT int buildChord(int fifths, bool minor, const FunctionChord& chord, ChordTones* tones);

// The chord without and with bass of function-theory parameters, into a record.
void functionChordToHarmony(const FunctionChord& chord, HarmonyData* record, const Key& key);

// A harmony in German function theory: a function letter with an optional
// parallel or Gegenklang letter, a small bass number below, up to two small
// added intervals, a small target label of a secondary dominant and a stroke
// through a shortened chord.
class ZOREDUV_EXPORT InterpretationFunctionTheory : public HarmonyInterpretation
{
public:
    InterpretationFunctionTheory() = default;

    int type() const override { return HarmonyFunctional; }
    int ReadXML(XmlNode element) override;
    int WriteXML(XmlNode parent) const override;
    HarmonyInterpretation* Clone() const override { return new InterpretationFunctionTheory(*this); }
    void toHarmony(HarmonyData* record, const Key& key) const override;
    MusicMultiString* createText(const QFont& font) const override;
    bool isShortened() const override { return shortened; }

    // The fields as chord-builder parameters.
    FunctionChord parameters() const;

    int function = 0;          // 0 none, 1 T, 2 S, 3 D, 4 t, 5 s, 6 d, 7 double subdominant, 8 double dominant
    int parallel = 0;          // 0 none, 1 "P", 2 "p", 3 "G", 4 "g"
    int secondaryDominant = 0; // 0 none, 1 S, 2 D, 3 Tp, 4 Sp, 5 Dp
    int bass = 0;              // interval number of the bass above the root; 0 = root
    int add1 = 0;
    int alter1 = 0;
    int add2 = 0;
    int alter2 = 0;
    bool shortened = false;

protected:
    InterpretationFunctionTheory(const InterpretationFunctionTheory&) = default;
};

} // namespace VezEdaviv
