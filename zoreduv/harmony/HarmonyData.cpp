/*
 * Keeps a chord together with the interpretations that spell it, and moves both to and from score
 * XML. The chord fields are filled by ReadZRDX or by an interpretation's buildTones, while
 * setInterpretation decides which interpretation is shown and which is the source. The source is
 * stored as a type number rather than a pointer, so it is looked up in the list when it is needed.
 * The list order matters throughout, because the first entry is the one createText draws.
 */
#include "harmony/HarmonyData.h"

#include "base/Interval.h"
#include "harmony/HarmonyInterpretation.h"
#include "harmony/HarmonyTools.h"
#include "musictext/MusicMultiString.h"

#include <QByteArray>

#include <algorithm>

using namespace VezEdaviv;

HarmonyData::HarmonyData() = default;

HarmonyData::~HarmonyData()
{
    qDeleteAll(m_interpretations);
}

// The chord fields are copied one by one because the record itself cannot be copied, so a field
// added to the class must be added here too. The interpretations keep their order, so the copy
// shows the same symbol.
HarmonyData* HarmonyData::Clone() const
{
    auto* copy = new HarmonyData;
    copy->base = base;
    copy->bassDegree = bassDegree;
    copy->bassAlteration = bassAlteration;
    copy->tones = tones;
    copy->sourceInterpretation = sourceInterpretation;
    copy->m_interpretations.reserve(m_interpretations.size());
    for (const HarmonyInterpretation* interpretation : m_interpretations)
        copy->m_interpretations.append(interpretation->Clone());
    return copy;
}

HarmonyInterpretation* HarmonyData::sourceInterpretationObject() const
{
    for (HarmonyInterpretation* interpretation : m_interpretations)
        if (interpretation->type() == sourceInterpretation)
            return interpretation;
    return nullptr;
}

void HarmonyData::setInterpretation(HarmonyInterpretation* interpretation, bool replace)
{
    if (!interpretation)
        return;
    HarmonyInterpretation* source = sourceInterpretationObject();
    // Thins the list to the source alone, or to nothing when no entry has the source type. Going
    // from the back keeps the indexes still to be visited valid after removeAt.
    for (int i = m_interpretations.size() - 1; i >= 0; --i) {
        HarmonyInterpretation* entry = m_interpretations.at(i);
        if (entry == source)
            continue;
        m_interpretations.removeAt(i);
        // The new interpretation may already stand in the list: it leaves the
        // list here but comes back below, so it must survive.
        if (entry != interpretation)
            delete entry;
    }
    // With no source left, the new interpretation becomes the source whatever replace says.
    if (m_interpretations.isEmpty()) {
        m_interpretations.append(interpretation);
        sourceInterpretation = interpretation->type();
    } else if (replace) {
        // The list now holds just the source, at index 0. Passing the source itself must change
        // nothing, or it would be deleted while still listed.
        if (source != interpretation) {
            m_interpretations[0] = interpretation;
            delete source;
            sourceInterpretation = interpretation->type();
        }
    } else if (source != interpretation) {
        // With source A behind a shown B, adding C gives the list C, A.
        m_interpretations.prepend(interpretation);
    }
}

MusicMultiString* HarmonyData::createText(const QFont& font) const
{
    if (m_interpretations.isEmpty())
        return new MusicMultiString;
    return m_interpretations.first()->createText(font);
}

Interval HarmonyData::intervalOf(int degree, int alteration)
{
    // Compound numbers fold into one octave: 9 gives step 1, a second.
    const int step = HarmonyTools::mod(degree - 1, 7);
    const bool perfect = step == 0 || step == 3 || step == 4;
    int modification;
    // The alteration is cut to -1..1 and each semitone is two quality numbers away from PERFECT,
    // so 5 with -2 gives the same interval as 5 with -1.
    if (perfect)
        modification = Interval::PERFECT + 2 * std::max(-1, std::min(1, alteration));
    else
        modification = alteration >= 1 ? Interval::AUGMENTED
                     : alteration == 0  ? Interval::MAJOR
                     : alteration == -1 ? Interval::MINOR
                                        : Interval::DIMINISHED;
    return Interval(step, modification, true);
}

// ---- score XML -------------------------------------------------------------------------

int HarmonyData::ReadZRDX(XmlNode harmony)
{
    using HarmonyTools::parseInt;
    // Without the attribute the record keeps its source type; an unknown name sets it to none.
    if (harmony.hasAttribute("sourceInterpretation"))
        sourceInterpretation =
            interpretationTypeFromName(QString::fromUtf8(harmony.getAttribute("sourceInterpretation")));
    const XmlNode toneList = harmony.child("tones");
    if (!toneList.isEmpty()) {
        base = parseInt(toneList.getAttribute("base"));
        const XmlNode bass = toneList.child("bass");
        if (!bass.isEmpty()) {
            bassDegree = parseInt(bass.getAttribute("degree"));
            bassAlteration = parseInt(bass.getAttribute("alteration"));
        }
        for (XmlNode tone = toneList.firstChild("tone"); !tone.isEmpty(); tone = tone.nextSibling("tone"))
            tones.append(qMakePair(parseInt(tone.getAttribute("degree")), parseInt(tone.getAttribute("alteration"))));
    }
    for (XmlNode element = harmony.firstChild("interpretation"); !element.isEmpty();
         element = element.nextSibling("interpretation")) {
        // An element whose type is missing or unknown gives null and is dropped, so no null entry
        // gets into the list.
        if (HarmonyInterpretation* interpretation = readInterpretation(element))
            m_interpretations.append(interpretation);
    }
    return 0;
}

XmlNode HarmonyData::WriteZRDX(XmlNode parent, int position) const
{
    // A position equal to childCount is already past the last child, so the element is appended.
    const int at = position >= 0 && position < parent.childCount() ? position : -1;
    XmlNode harmony = parent.addChild("harmony", at);
    harmony.addAttribute("sourceInterpretation", interpretationTypeName(sourceInterpretation).toUtf8().constData());
    XmlNode toneList = harmony.addChild("tones");
    toneList.addAttribute("base", QByteArray::number(base).constData());
    // Two zeros are the values a fresh record starts with, so the element can be left out. An
    // alteration of 0 is omitted as well, because parseInt reads a missing text as 0.
    if (bassDegree != 0 || bassAlteration != 0) {
        XmlNode bass = toneList.addChild("bass");
        bass.addAttribute("degree", QByteArray::number(bassDegree).constData());
        if (bassAlteration != 0)
            bass.addAttribute("alteration", QByteArray::number(bassAlteration).constData());
    }
    for (const QPair<int, int>& tone : tones) {
        XmlNode element = toneList.addChild("tone");
        element.addAttribute("degree", QByteArray::number(tone.first).constData());
        if (tone.second != 0)
            element.addAttribute("alteration", QByteArray::number(tone.second).constData());
    }
    for (const HarmonyInterpretation* interpretation : m_interpretations)
        interpretation->WriteXML(harmony);
    return harmony;
}
