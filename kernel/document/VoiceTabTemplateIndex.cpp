/*
 * Works out which values seven dependent choices may take, and supplies the texts for them.
 * allowedValues is the centre: for field d it reads just the fields before d, so setDefault and
 * normalize go upward from field 0 and store each result before they ask for the next list. The
 * text functions are lookups from a number to a translated string. The same ensemble numbers are
 * used in the lists, the variant rules and the texts, so a new ensemble has to be entered in each
 * of them.
 */
#include "document/VoiceTabTemplateIndex.h"

#include "document/RecogMethodInfo.h"
#include "recog/RecogInstrSet.h"

#include <climits>
#include <tuple>

namespace {

// The conditions on the recognition method that the rules use: the methods
// before the neural ones, and INT_MAX, which stands for any method.
bool voiceTabTemplateOlderMethod(const RecogMethodInfo& info) { return info.method < 4; }
// INT_MAX is not below 4, so the older test is false for it; rules meant for both cases therefore
// test older || any.
bool voiceTabTemplateAnyMethod(const RecogMethodInfo& info) { return info.method == INT_MAX; }

// Both ends are included: 4 and 9 append six values. A from above to appends nothing.
void voiceTabTemplateAppendRange(QVector<int>& list, int from, int to)
{
    for (int v = from; v <= to; ++v)
        list.append(v);
}

} // namespace

VoiceTabTemplateIndex::VoiceTabTemplateIndex(int scheme, int ensemble, int singing, int melodyKind, int voiceRange,
                                             int variant, int instrMelody)
    : scheme(scheme), ensemble(ensemble), singing(singing), melodyKind(melodyKind), voiceRange(voiceRange),
      variant(variant), instrMelody(instrMelody)
{
}

bool VoiceTabTemplateIndex::operator==(const VoiceTabTemplateIndex& other) const
{
    return std::tie(scheme, ensemble, singing, melodyKind, voiceRange, variant, instrMelody)
        == std::tie(other.scheme, other.ensemble, other.singing, other.melodyKind, other.voiceRange, other.variant,
                    other.instrMelody);
}

// The tuple has the same members in the same order as in operator==, so two indices of which
// neither is less are equal. The first differing field decides: scheme 0 with ensemble 27 comes
// before scheme 1 with ensemble 21.
bool VoiceTabTemplateIndex::operator<(const VoiceTabTemplateIndex& other) const
{
    return std::tie(scheme, ensemble, singing, melodyKind, voiceRange, variant, instrMelody)
        < std::tie(other.scheme, other.ensemble, other.singing, other.melodyKind, other.voiceRange, other.variant,
                   other.instrMelody);
}

// Must use the same numbering as setField. Field 6 is served by the default branch, where a d past
// the end would land too, so loops stop at FieldCount.
int VoiceTabTemplateIndex::field(int d) const
{
    switch (d) {
    case 0: return scheme;
    case 1: return ensemble;
    case 2: return singing;
    case 3: return melodyKind;
    case 4: return voiceRange;
    case 5: return variant;
    default: return instrMelody;
    }
}

void VoiceTabTemplateIndex::setField(int d, int value)
{
    switch (d) {
    case 0: scheme = value; break;
    case 1: ensemble = value; break;
    case 2: singing = value; break;
    case 3: melodyKind = value; break;
    case 4: voiceRange = value; break;
    case 5: variant = value; break;
    default: instrMelody = value; break;
    }
}

// A partly filled index is not none: scheme 0 with the other six fields at -1 gives false.
bool VoiceTabTemplateIndex::isNone() const
{
    return *this == VoiceTabTemplateIndex();
}

// Each case builds the list for one field together with its default, so a change to a list has to
// keep its default among the values.
QVector<int> VoiceTabTemplateIndex::allowedValues(int d, const RecogMethodInfo& info, const RecogInstrSet& set,
                                                  int* defaultOut) const
{
    const bool older = voiceTabTemplateOlderMethod(info);
    const bool any = voiceTabTemplateAnyMethod(info);
    const bool neural = info.isNeural();
    const bool flag = set.withSinging;
    const bool tonePerTone = isTonePerTone(scheme);
    QVector<int> list;
    int def = 0;

    switch (d) {
    case 0:
        if (!set.isPop() || any) {
            list = { 0, 1 };
            def = (info.method <= 3 && flag) ? 1 : 0;
        }
        // For INT_MAX both blocks run: the list becomes 0, 1, 2, 3 and the second block's default
        // 2 replaces the first one's.
        if (set.isPop() || any) {
            list << 2 << 3;
            def = 2;
        }
        break;
    case 1:
        // The pairs 0/1 and 10/11 carry the same texts but belong to different methods. With
        // scheme 2, neural true and older and any false, the list is 1, 2, 3, 4 to 9, 11, 12 and
        // the default is 1.
        if (tonePerTone) {
            if (older || any)
                list.append(0);
            if (neural)
                list.append(1);
            list.append(2);
            if (scheme == 2)
                list.append(3);
            voiceTabTemplateAppendRange(list, 4, 9);
            if (older || any)
                list.append(10);
            if (neural)
                list.append(11);
            list.append(12);
            if (scheme == 0)
                list.append(13);
            if (scheme == 0 && neural && set.isNotPianoOnly())
                voiceTabTemplateAppendRange(list, 14, 20);
            def = neural ? 1 : 0;
        } else if (isHolistic(scheme)) {
            voiceTabTemplateAppendRange(list, 21, 27);
            def = 21;
        } else {
            def = -1;
        }
        break;
    case 2:
        // Ensemble 13 has a single part, so no singing choice is offered; this test comes first
        // because it holds for schemes 0 and 2 alike.
        if (ensemble == 13) {
            list = { 0 };
            def = 0;
        } else if (scheme != 2) {
            list = { 1 };
            if ((scheme == 0 && flag) || (isHolistic(scheme) && (flag || older || any)))
                list.append(2);
            def = flag ? 2 : 1;
        } else if (flag) {
            list = { 3, 4, 5, 6 };
            def = 4;
        } else {
            list = { 5 };
            def = 5;
        }
        break;
    case 3:
        // Scheme 1 leaves out value 4, which is why its default is 3 even without singing. Scheme
        // 3 without singing has 4 as its default.
        if (!tonePerTone) {
            list = { 3 };
            if (scheme != 1)
                list.append(4);
            if (flag || older || any)
                list.append(5);
            list.append(6);
            def = (scheme == 1 || flag) ? 3 : 4;
        } else if (ensemble == 18) {
            list = { 1, 2 };
            def = 1;
        } else {
            list = { 0 };
            def = 0;
        }
        break;
    case 4:
        // The range matters when the voice has its own staff or the melody is sung, and for
        // singing 5 in an octaved integration, where the range decides about the octave. A mask of
        // 2 gives the default 3.
        if (singing == 2 || singing == 4 || singing == 6 || melodyKind == 5
            || (octavedIntegration(scheme, ensemble) && singing == 5)) {
            list = { 1, 2, 3, 4 };
            // The set's third field is the singing voice's range index 0..3;
            // a value outside would name no offered range.
            def = qBound(0, set.mask, 3) + 1;
        } else {
            list = { 0 };
            def = 0;
        }
        break;
    case 5:
        if (ensemble == 0 || ensemble == 1 || ensemble == 3 || ensemble == 10 || ensemble == 11) {
            list = { 1, 2, 3, 4, 5, 6 };
            // Schemes 0 and 1 prefer chord grade 5, the others 4. For a method that is not older,
            // a PianoOnly set with scheme 0 and no singing gets 6 instead.
            const int chordal = scheme < 2 ? 5 : 4;
            if (older)
                def = chordal;
            else if (flag && scheme < 2)
                def = 2;
            else
                def = set.kind != RecogInstrSet::PianoOnly ? chordal : 6;
        } else if (ensemble == 2) {
            // As for the single piano, but without value 2, two voices per staff.
            list = { 1, 3, 4, 5, 6 };
            def = scheme < 2 ? 5 : 4;
        } else if (ensemble == 9) {
            list = { 7, 8, 10 };
            def = 8;
        } else if (ensemble >= 14 && ensemble <= 20) {
            list = { 1, 3, 4, 5, 6 };
            def = 5;
        } else if (tonePerTone || ensemble == 25 || ensemble == 27) {
            // This catches the remaining tone-by-tone ensembles 4 to 8, 12 and 13. It has to
            // follow the tests above, because tonePerTone is true for ensembles such as 2, 9 and
            // 14 as well.
            list = { 0 };
            def = 0;
        } else if (ensemble == 23 || ensemble == 24) {
            list = { 11, 12, 13 };
            def = 13;
        } else if (ensemble == 21 || ensemble == 22 || ensemble == 26) {
            // With harmony notes (melodyKind 6) grade 9 is missing; the default 8 is in both
            // lists.
            list = melodyKind == 6 ? QVector<int>{ 7, 8, 10 } : QVector<int>{ 7, 8, 9, 10 };
            def = 8;
        } else {
            // No ensemble (a scheme outside 0..3): the choice is not offered.
            list = { 0 };
            def = 0;
        }
        break;
    default:
        if (scheme != 2 || ensemble == 13) {
            list = { 0 };
            def = 0;
        } else {
            list = { 1, 2, 3, 4 };
            def = flag ? 3 : 2;
        }
        break;
    }
    // The list is returned either way; callers that need no default pass null.
    if (defaultOut)
        *defaultOut = def;
    return list;
}

// The reset keeps old choices from influencing the new ones. With older and any false, neural true
// and a PianoOnly set that is neither pop nor with singing, the result is 0, 1, 1, 0, 0, 6, 0.
void VoiceTabTemplateIndex::setDefault(const RecogMethodInfo& info, const RecogInstrSet& set)
{
    *this = VoiceTabTemplateIndex();
    for (int d = 0; d < FieldCount; ++d) {
        int def = -1;
        allowedValues(d, info, set, &def);
        setField(d, def);
    }
}

// One corrected field can make later ones invalid, so a single upward pass is enough. If a set
// that is not pop meets 1, 4, 1, 0, 0, 0, 0, ensemble 4 becomes 21, melodyKind 3 and variant 8,
// giving 1, 21, 1, 3, 0, 8, 0.
void VoiceTabTemplateIndex::normalize(const RecogMethodInfo& info, const RecogInstrSet& set)
{
    for (int d = 0; d < FieldCount; ++d) {
        int def = -1;
        const QVector<int> list = allowedValues(d, info, set, &def);
        if (!list.contains(field(d)))
            setField(d, def);
    }
}

// Several ensembles share a text, so a text cannot be turned back into its number.
QString VoiceTabTemplateIndex::ensembleText(int ensemble)
{
    switch (ensemble) {
    case 0:
    case 1:
    case 22: return tr("Klavier");
    case 2: return tr("Klavier vierhändig");
    case 3:
    case 21: return tr("Klavier / Akkorde / Bass");
    case 4: return tr("Streichtrio");
    case 5:
    case 23: return tr("Streichquartett");
    case 6: return tr("Streichorchester");
    case 7: return tr("Blechbläserquartett");
    case 8: return tr("Bläserquintett");
    case 9: return tr("Gitarre");
    case 10:
    case 11: return tr("Orgel");
    case 12:
    case 27: return tr("Chor");
    case 13: return tr("Einstimmig");
    case 14: return tr("Klavier + 4 Streicher + 4 Bläser");
    case 15: return tr("Klavier + 5 Streicher + 5 Bläser");
    case 16: return tr("Klavier + 4 Streicher");
    case 17: return tr("Klavier + 4 Bläser");
    case 18: return tr("Klavier + Violine");
    case 19: return tr("Klavier + Klarinette");
    case 20: return tr("Klavier + Klarinette + Cello/Bass");
    case 24: return tr("Bläserquartett");
    case 25: return tr("Orchester");
    case 26: return tr("Band");
    default: return QString();
    }
}

QString VoiceTabTemplateIndex::ensembleSectionText(int ensemble, const RecogMethodInfo& info,
                                                   const RecogInstrSet& set)
{
    // The headings make sense just where both groups can appear. The condition on method and
    // instrument set is the one under which allowedValues appends 14 to 20 for scheme 0.
    if (!info.isNeural() || !set.isNotPianoOnly() || set.isPop())
        return QString();
    if (ensemble == 1 || ensemble == 21)
        return tr("Ohne Klangfarben-Erkennung:");
    if (ensemble == 14)
        return tr("Mit Klangfarben-Erkennung:");
    return QString();
}

QString VoiceTabTemplateIndex::melodyKindLabel() const
{
    switch (ensemble) {
    case 18: return tr("Violine:");
    case 23:
    case 25: return tr("Erste Violine spielt:");
    case 24: return tr("Flöte spielt:");
    case 27: return tr("Sopran singt:");
    default: return tr("Re. Klav.hand spielt:");
    }
}

QString VoiceTabTemplateIndex::melodyKindText(int melodyKind)
{
    switch (melodyKind) {
    case 1: return tr("Ohne Doppelgriffe");
    case 2: return tr("Mit Doppelgriffen");
    case 3: return tr("Instr. Mel. / Begleitung");
    case 4: return tr("Instrumentale Melodie");
    case 5: return tr("Gesang (ggf. oktaviert)");
    case 6: return tr("Harmonietöne");
    default: return QString();
    }
}

QString VoiceTabTemplateIndex::voiceRangeText(int voiceRange)
{
    switch (voiceRange) {
    case 1: return tr("Sopranlage");
    case 2: return tr("Altlage");
    case 3: return tr("Tenorlage");
    case 4: return tr("Basslage");
    default: return QString();
    }
}

// The ensemble decides what the variant number means to the user, so the label must fit the list
// that allowedValues gives for the same ensemble.
QString VoiceTabTemplateIndex::variantLabel() const
{
    switch (ensemble) {
    case 0:
    case 1:
    case 2:
    case 10:
    case 11: return tr("Notation:");
    case 23:
    case 24: return tr("Bewegung:");
    default:
        if (ensemble == 3 || (ensemble >= 14 && ensemble <= 20))
            return tr("Klavier:");
        return tr("Schwierigkeitsgrad:");
    }
}

// One number space serves three kinds of choice: 1 to 6 notation, 7 to 10 difficulty, 11 to 13
// motion. Values 8 and 12 share a text but belong to different lists.
QString VoiceTabTemplateIndex::variantText(int variant)
{
    switch (variant) {
    case 1: return tr("Eine Stimme pro Zeile");
    case 2: return tr("Zwei Stimmen pro Zeile");
    case 3: return tr("Akkordisch (einfach)");
    case 4: return tr("Akkordisch (moderat)");
    case 5: return tr("Akkordisch (mittel)");
    case 6: return tr("Akkordisch (schwer)");
    case 7: return tr("Einfach");
    case 8:
    case 12: return tr("Mittel");
    case 9: return tr("Mittel bis schwer");
    case 10: return tr("Schwer");
    case 11: return tr("Langsam");
    case 13: return tr("Schnell");
    default: return QString();
    }
}

void VoiceTabTemplateIndex::voiceRangePitches(int voiceRange, bool widen, int& lowest, int& highest)
{
    static const int ranges[4][2] = { { 60, 81 }, { 55, 76 }, { 48, 69 }, { 40, 64 } };
    if (voiceRange < 1 || voiceRange > 4)
        return;
    // Range 3 is 48 to 69, and 43 to 74 when widened.
    const int widening = widen ? 5 : 0;
    lowest = ranges[voiceRange - 1][0] - widening;
    highest = ranges[voiceRange - 1][1] + widening;
}
