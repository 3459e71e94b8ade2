/*
 * Merges the placement values of objects anchored to notes and supplies the names and translated
 * labels for them. Placement hints are numbers that index one table, which gives both the
 * untranslated name and the description. The label lists work the same way: an entry's position is
 * the value stored in the matching field. Labels are translated at each call, through a tr() that
 * uses a fixed context.
 */
#include "drawobj/props/DrawObjPropsOffset.h"
#include "drawobj/props/DrawObjPropsMerge.h"

#include <QCoreApplication>

using namespace DrawObjPropsMerge;

namespace {

struct HintEntry
{
    const char *name;
    const char *descr;
};

// A hint's number is its position here, from 0 (downBow) to 16 (chordDiagram), so reordering
// changes the meaning of stored numbers. A new entry also needs a larger NPLACEMENTHINTS; too few
// entries would leave null names. The macro only marks the text for translation and leaves it
// unchanged.
const HintEntry kHints[DrawObjPropsOffset::NPLACEMENTHINTS] = {
    {"downBow", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Abstrich (Streicher)")},
    {"downStroke", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Abschlag (Gitarre)")},
    {"upBow", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Aufstrich (Streicher)")},
    {"upStroke", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Aufschlag (Gitarre)")},
    {"dynamics", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Dynamik(zusatz)")},
    {"pedal", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Pedal")},
    {"jump", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Sprunganweisung")},
    {"breathMark", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Atemzeichen / Zäsur")},
    {"musicSymbol", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Musiksymbol")},
    {"systemTitle", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Systemüberschrift")},
    {"movementTitle", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Satzbezeichnung")},
    {"chordSymbol", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Akkordsymbol")},
    {"tempoMarking", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Tempobezeichnung")},
    {"rehearsalMark", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Abschnitt")},
    {"performanceInstruction", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Spielanweisung")},
    {"fingering", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Fingersatz")},
    {"chordDiagram", QT_TRANSLATE_NOOP("DrawObjPropsOffset", "Gitarrengriff")},
};

// Position of systemTitle in the table above; it must move along with that entry.
const int kSystemTitleHint = 9;

} // namespace

DrawObjPropsOffset::DrawObjPropsOffset() = default;
DrawObjPropsOffset::DrawObjPropsOffset(const DrawObjPropsOffset &other) = default;
DrawObjPropsOffset::DrawObjPropsOffset(DrawObjPropsOffset &&other) noexcept = default;
DrawObjPropsOffset &DrawObjPropsOffset::operator=(const DrawObjPropsOffset &other) = default;
DrawObjPropsOffset &DrawObjPropsOffset::operator=(DrawObjPropsOffset &&other) noexcept = default;
DrawObjPropsOffset::~DrawObjPropsOffset() = default;

DrawObjPropsOffset &DrawObjPropsOffset::operator<<(const DrawObjPropsOffset &other)
{
    mergeInt(placement, other.placement);
    mergeFlag(semiAutoAllowed, other.semiAutoAllowed);
    mergeInt(yPlacement, other.yPlacement);
    // "None" (-1) against a real hint such as 9 gives INT_TRISTATE, so "none" and "mixed" stay
    // distinct.
    mergeInt(placementHint, other.placementHint);
    // Merged separately, because objects whose own hints differ can still share the same effective
    // hint.
    mergeInt(effectivePlacementHint, other.effectivePlacementHint);
    // Compared as one number, not bit by bit: 1 and 3 give INT_TRISTATE.
    mergeInt(placementFlags, other.placementFlags);
    mergeFlag(scopeAllowed, other.scopeAllowed);
    mergeInt(horizAlign, other.horizAlign);
    mergeInt(vertAlign, other.vertAlign);
    mergeInt(minDistY, other.minDistY);
    mergeInt(scope, other.scope);
    mergeFlag(noAdjustAllowed, other.noAdjustAllowed);
    mergeFlag(noAdjust, other.noAdjust);
    mergeFlag(behindNotes, other.behindNotes);
    mergeFlag(hasNoteRange, other.hasNoteRange);
    mergeFlag(horizontal, other.horizontal);
    mergeInt(x1, other.x1);
    mergeInt(y1, other.y1);
    mergeInt(x2, other.x2);
    mergeInt(y2, other.y2);
    return *this;
}

QString DrawObjPropsOffset::placementHintName(int hint)
{
    // Has to precede the range check, which would catch the negative marker and return an empty
    // string.
    if (hint == INT_TRISTATE)
        return QStringLiteral("tristate");
    if (hint < 0 || hint >= NPLACEMENTHINTS)
        return QString();
    return QString::fromLatin1(kHints[hint].name);
}

int DrawObjPropsOffset::placementHintFromName(const QString &name)
{
    if (name.isEmpty())
        return -1;
    // Finds the table position, so placementHintName() is reversed for real hints: 9 gives
    // "systemTitle", which gives 9 again.
    for (int i = 0; i < NPLACEMENTHINTS; ++i)
        if (name == QLatin1String(kHints[i].name))
            return i;
    return -1;
}

QString DrawObjPropsOffset::placementHintDescr(int hint)
{
    if (hint == INT_TRISTATE)
        return tr("Unterschiedlich");
    if (hint < 0 || hint >= NPLACEMENTHINTS)
        return QString();
    return tr(kHints[hint].descr);
}

QStringList DrawObjPropsOffset::placements()
{
    // Each arrow is followed by the text-style variation selector.
    return {tr("Auto"), tr("\xE2\x86\x94\xEF\xB8\x8E manuell, \xE2\x86\x95\xEF\xB8\x8E auto"), tr("Manuell")};
}

// The order follows the values of yPlacement: 0, 1 and 2.
QStringList DrawObjPropsOffset::yPlacements()
{
    return {tr("Auto"), tr("Über Zeile"), tr("Unter Zeile")};
}

QStringList DrawObjPropsOffset::horizs()
{
    return {tr("Noten"), tr("Hals")};
}

// vertAlign indexes this list, so new labels belong at the end.
QStringList DrawObjPropsOffset::verts()
{
    return {tr("Notenlinien"), tr("äußerste Note"), tr("innerste Note"), tr("Halsende"), tr("oben"), tr("unten")};
}

QStringList DrawObjPropsOffset::scopes()
{
    return {tr("Stimme"), tr("Zeile"), tr("Geschweifte Systemklammer"), tr("Eckige Systemklammer"),
            tr("Ganzes System")};
}

// Version 5 can hold the table's hints except the system title, which needs version 6. The values
// for "none" and "mixed" fail the range check and give false.
bool DrawObjPropsOffset::isPlacementHintZrdXmlSupported(int hint, int version)
{
    if (hint < 0 || hint >= NPLACEMENTHINTS)
        return false;
    return hint == kSystemTitleHint ? version > 5 : version > 4;
}

// The class has no QObject base to supply tr(). The context must stay equal to the one in the hint
// table, or the descriptions would not find their translations. An n of -1 means no plural form.
QString DrawObjPropsOffset::tr(const char *sourceText, const char *disambiguation, int n)
{
    return QCoreApplication::translate("DrawObjPropsOffset", sourceText, disambiguation, n);
}
