#pragma once

#include "harmony/HarmonyInterpretation.h"
#include "harmony/InterpretationFunctionTheory.h"

namespace VezEdaviv {

// A harmony as a scale degree: an upper-case numeral for a major chord, a
// lower-case one for a minor chord, a raised or lowered third and up to three
// added intervals stacked like figures. Its chord is built through
// function-theory parameters found by rule tables.
class ZOREDUV_EXPORT InterpretationDegrees : public HarmonyInterpretation
{
public:
    InterpretationDegrees() = default;

    int type() const override { return HarmonyDegrees; }
    int ReadXML(XmlNode element) override;
    int WriteXML(XmlNode parent) const override;
    HarmonyInterpretation* Clone() const override { return new InterpretationDegrees(*this); }
    void toHarmony(HarmonyData* record, const Key& key) const override;
    MusicMultiString* createText(const QFont& font) const override;

    // The degree as function-theory parameters in a major or minor key;
    // function 0 when no rule knows the combination.
    FunctionChord functionParameters(bool minor) const;

    int degree = 0;          // 0 none, 1..7 major chord on I..VII, 8..14 minor chord on i..vii
    int alterationThird = 0; // -1, 0, +1
    int add1 = 0;
    int alter1 = 0;
    int add2 = 0;
    int alter2 = 0;
    int add3 = 0;
    int alter3 = 0;

protected:
    InterpretationDegrees(const InterpretationDegrees&) = default;
};

} // namespace VezEdaviv
