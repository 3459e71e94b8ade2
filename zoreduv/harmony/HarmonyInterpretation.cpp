/*
 * Turns the spelled notes of a chord into the root, bass and tones of a harmony record, and
 * creates interpretations from their type number or file name. Reading goes from the name to the
 * number, from the number to a default object, and from there to the object's own ReadXML.
 */
#include "harmony/HarmonyInterpretation.h"

#include "harmony/HarmonyData.h"
#include "harmony/HarmonyTools.h"
#include "harmony/InterpretationDegrees.h"
#include "harmony/InterpretationFiguredBass.h"
#include "harmony/InterpretationFunctionTheory.h"
#include "harmony/InterpretationJazz.h"
#include "harmony/InterpretationRomanNumeral.h"

namespace VezEdaviv {

using namespace HarmonyTools;

void ChordTones::clear()
{
    for (int i = 0; i < Size; ++i) {
        steps[i] = -1;
        alterations[i] = 0;
        members[i] = EmptyMember;
    }
}

int ChordTones::count() const
{
    // Stops at the first empty entry, so a filled entry behind a gap is not counted.
    int n = 0;
    while (n < Size && steps[n] >= 0)
        ++n;
    return n;
}

HarmonyInterpretation::HarmonyInterpretation() : emptyText(QStringLiteral("!")) {}

HarmonyInterpretation::~HarmonyInterpretation() = default;

void HarmonyInterpretation::buildTones(HarmonyData* record, const ChordTones& withoutBass, const ChordTones& withBass)
{
    record->tones.clear();
    record->base = 0;
    record->bassDegree = 0;
    record->bassAlteration = 0;
    // An empty chord (an interpretation without content) has no root.
    if (withoutBass.isEmpty() || withBass.isEmpty())
        return;

    ChordTones a = withoutBass;
    const int bassStep = withBass.steps[0];
    const int bassAlteration = withBass.alterations[0];
    bool bassIsChordTone = false;
    // Step and alteration must both agree, so E flat in the bass does not count as the E of a C
    // major chord.
    for (int i = 0; i < ChordTones::Size; ++i)
        if (a.steps[i] == bassStep && a.alterations[i] == bassAlteration)
            bassIsChordTone = true;
    // A bass outside the chord switches to the tones with bass. Their first entry, the bass note,
    // then serves as the root below, and bassDegree comes out as 1.
    if (!bassIsChordTone)
        a = withBass;

    const int rootStep = a.steps[0];
    const int rootAlteration = a.alterations[0];
    // An accidental moves a note seven places along the line of fifths. B flat gives 7 * -1 + 6 -
    // 1 = -2.
    record->base = qint8(7 * rootAlteration + fifthsPosition[rootStep] - 1);

    int e = mod(bassStep - rootStep, 7);
    record->bassDegree = e + 1;
    // Compares the real distance from root to bass with the major-scale interval of the same
    // number. For root A and bass C, e is 2 and f is 0 - 4 - 9 = -13, which the loops raise to -1:
    // a minor third.
    int f = majorScale[bassStep] + bassAlteration - majorScale[e] - majorScale[rootStep] - rootAlteration;
    while (f > 2)
        f -= 12;
    while (f < -2)
        f += 12;
    record->bassAlteration = f;

    for (int i = 0; i < ChordTones::Size; ++i) {
        if (a.steps[i] < 0)
            continue;
        e = mod(a.steps[i] - rootStep, 7);
        f = reduceAlteration(majorScale[a.steps[i]] + a.alterations[i] - majorScale[rootStep] - majorScale[e]
                             - rootAlteration);
        record->tones.append(qMakePair(e + 1, f));
    }
}

HarmonyInterpretation* createInterpretation(int type)
{
    switch (type) {
    case HarmonyFunctional: return new InterpretationFunctionTheory;
    case HarmonyRomanNumeral: return new InterpretationRomanNumeral;
    case HarmonyDegrees: return new InterpretationDegrees;
    case HarmonyJazz: return new InterpretationJazz;
    case HarmonyFiguredBass: return new InterpretationFiguredBass;
    default: return nullptr;
    }
}

namespace {
// The position is the type number, so the order must follow HarmonyInterpretationType; the texts
// are also what files contain.
const char* const harmonyInterpretationNames[5] = {"functional", "romanNumeral", "degrees", "jazz", "figuredBass"};
}

QString interpretationTypeName(int type)
{
    if (type < 0 || type > 4)
        return QString();
    return QString::fromLatin1(harmonyInterpretationNames[type]);
}

int interpretationTypeFromName(const QString& name)
{
    for (int i = 0; i < 5; ++i)
        if (name == QLatin1String(harmonyInterpretationNames[i]))
            return i;
    return HarmonyNone;
}

HarmonyInterpretation* readInterpretation(XmlNode element)
{
    const char* name = element.getAttribute("type");
    if (!name)
        return nullptr;
    // An unknown name becomes HarmonyNone, for which createInterpretation returns null.
    HarmonyInterpretation* interpretation = createInterpretation(interpretationTypeFromName(QString::fromUtf8(name)));
    if (interpretation)
        interpretation->ReadXML(element);
    return interpretation;
}

} // namespace VezEdaviv
