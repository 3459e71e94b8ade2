#pragma once

#include "harmony/HarmonyInterpretation.h"
#include "harmony/InterpretationFunctionTheory.h"

namespace VezEdaviv {

// A harmony as an upper-case Roman numeral of the key: an accidental before
// it, a raised or lowered third, an inversion letter (b to e) and up to two
// added intervals. Its chord is built through function-theory parameters.
class ZOREDUV_EXPORT InterpretationRomanNumeral : public HarmonyInterpretation
{
public:
    InterpretationRomanNumeral() = default;

    int type() const override { return HarmonyRomanNumeral; }
    int ReadXML(XmlNode element) override;
    int WriteXML(XmlNode parent) const override;
    HarmonyInterpretation* Clone() const override { return new InterpretationRomanNumeral(*this); }
    void toHarmony(HarmonyData* record, const Key& key) const override;
    MusicMultiString* createText(const QFont& font) const override;
    bool isShortened() const override { return shortened; }

    // The numeral as function-theory parameters in a major or minor key;
    // function 0 when it has no chord.
    FunctionChord functionParameters(bool minor) const;

    int degree = 0;          // 1..7; with alteration 0: no numeral
    int alteration = 0;      // of the root: -1, 0, +1
    int alterationThird = 0; // -1, 0, +1
    int inversion = 0;       // 0 root position, 1..4 shown as b..e
    int add1 = 0;
    int alter1 = 0;
    int add2 = 0;
    int alter2 = 0;
    bool shortened = false;

protected:
    InterpretationRomanNumeral(const InterpretationRomanNumeral&) = default;
};

} // namespace VezEdaviv
