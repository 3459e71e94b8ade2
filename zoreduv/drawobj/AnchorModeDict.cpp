// The dictionary form of the placement attributes (the scripting interface):
// the keys of the "basic" element, read with their types and ranges checked.
#include "drawobj/AnchorMode.h"

#include "base/PyDict.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/props/DrawObjPropsOffset.h"

#include <QVariant>

#include <string>

namespace {

std::string dictText(PyObject* dict, const char* key)
{
    return pyDictGetString(dict, key);
}

} // namespace

// Fills the members from a dictionary, checking each number's range before it is narrowed.
// Alignments, flags and distance that are missing or refused leave the member untouched, so a
// newly made object is needed to end up with the defaults.
void AnchorMode::ReadDict(PyObject* dict)
{
    // The temporary string lives until the end of the statement, which is enough because only a
    // number is kept from it.
    placement = placementFromName(dictText(dict, "placement").c_str());
    yPlacement = yPlacementFromName(dictText(dict, "yPlacement").c_str());
    // An unknown hint name leaves the object without a hint; the placement stays as read.
    const std::string hint = dictText(dict, "placementHint");
    placementHint = hint.empty() ? -1 : DrawObjPropsOffset::placementHintFromName(QString::fromStdString(hint));
    // Any other negative result is folded into -1, the one value that means no hint.
    if (placementHint < -1)
        placementHint = -1;
    const int flagsRead = pyDictGetInt(dict, "placementFlags", 0);
    if (flagsRead >= 0)
        placementFlags = flagsRead;
    const int h = pyDictGetInt(dict, "horizAlign", 0);
    if (h > 0 && h <= 255)
        horizAlign = quint8(h);
    const int v = pyDictGetInt(dict, "vertAlign", 0);
    if (v > 0 && v <= 255)
        vertAlign = quint8(v);
    const int vis = pyDictGetInt(dict, "visibilityFlags", 127);
    // 127 means all visible and is skipped like values out of range. 126 is shifted to 0xFC, and
    // bit 0 keeps its state.
    if (vis >= 0 && vis < 127)
        visibility = quint8(((vis << 1) & 0xFE) | (visibility & 1));
    double single = 0.0;
    if (scriptDictNumber(dict, "onlySingle", single) && single != 0.0)
        onlySingle = true;
    double dist = 0.0;
    if (scriptDictNumber(dict, "minDistY", dist)) {
        const double twice = dist * 2.0;
        // Unlike ReadXml, which limits the value, this ignores a distance that does not fit: 127.5
        // gives 255, while 128 gives 256 and is refused.
        if (twice >= 1.0 && twice < 256.0)
            minDistY = quint8(int(twice));
    }
    scope = scopeFromText(dictText(dict, "scope").c_str());
    // Comes after alignments and distance because an automatic mode clears them again.
    SetPlacementMode(placement);
}

void AnchorMode::WriteDict(PyObject* dict) const
{
    if (placement != PlacementManual)
        pyDictSetVariant(dict, "placement", QString::fromLatin1(placementName(placement)));
    if (yPlacement != YPlacementAuto)
        pyDictSetVariant(dict, "yPlacement", QString::fromLatin1(yPlacementName(yPlacement)));
    if (placementHint != -1)
        pyDictSetVariant(dict, "placementHint", DrawObjPropsOffset::placementHintName(placementHint));
    if (placementFlags != 0)
        pyDictSetVariant(dict, "placementFlags", placementFlags);
    if (horizAlign != 0)
        pyDictSetVariant(dict, "horizAlign", int(horizAlign));
    if (vertAlign != 0)
        pyDictSetVariant(dict, "vertAlign", int(vertAlign));
    // The value written is at most 126, as 127 would mean that everything is visible.
    if (!IsAllVisible())
        pyDictSetVariant(dict, "visibilityFlags", int(visibility >> 1));
    if (onlySingle)
        pyDictSetVariant(dict, "onlySingle", true);
    // Dividing by 2.0 keeps the half: a stored 3 is written as 1.5, which ReadDict doubles back to
    // 3.
    if (minDistY != 0)
        pyDictSetVariant(dict, "minDistY", minDistY / 2.0);
    if (scope != ScopeVoice)
        pyDictSetVariant(dict, "scope", QString::fromLatin1(scopeName(scope)));
}
