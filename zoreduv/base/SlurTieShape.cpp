/*
 * Compares, merges and names slur shapes by their four integers. The preset index ties the parts
 * together: kPresets, kPresetNames and presetUserNames() share one order, and lookups by shape or
 * by name return that index. A merge starts from one shape and folds others in, after which
 * presetInd() tells whether the result still equals a preset.
 */
#include "base/SlurTieShape.h"

#include <QCoreApplication>

namespace {

const SlurTieShape kPresets[SlurTieShape::NPRESETS] = {
    SlurTieShape(0, 6, 0, 100),
    SlurTieShape(2, 2, 32, 75),
    SlurTieShape(3, 3, 16, 25),
};

const char *const kPresetNames[SlurTieShape::NPRESETS] = {"normal", "dashed", "dotted"};

// A mark stays once set, since a real value differs from INT_TRISTATE and so sets it again.
inline void mergeInt(int &a, int b)
{
    if (a != b)
        a = SlurTieShape::INT_TRISTATE;
}

} // namespace

SlurTieShape::SlurTieShape(int endWidth, int midWidth, int dotDist, int dotWidth)
    : endWidth(endWidth), midWidth(midWidth), dotDist(dotDist), dotWidth(dotWidth)
{
}

bool SlurTieShape::operator==(const SlurTieShape &other) const
{
    return endWidth == other.endWidth && midWidth == other.midWidth && dotDist == other.dotDist
           && dotWidth == other.dotWidth;
}

// Merging (2, 2, 16, 75) into the dashed preset (2, 2, 32, 75) marks dotDist alone; presetInd()
// then gives -1.
SlurTieShape &SlurTieShape::operator<<(const SlurTieShape &other)
{
    mergeInt(endWidth, other.endWidth);
    mergeInt(midWidth, other.midWidth);
    mergeInt(dotDist, other.dotDist);
    mergeInt(dotWidth, other.dotWidth);
    return *this;
}

void SlurTieShape::setTriState()
{
    endWidth = midWidth = dotDist = dotWidth = INT_TRISTATE;
}

void SlurTieShape::setPreset(int index)
{
    if (index >= 0 && index < NPRESETS)
        *this = kPresets[index];
}

bool SlurTieShape::isPreset(int index) const
{
    return *this == preset(index);
}

int SlurTieShape::presetInd() const
{
    for (int i = 0; i < NPRESETS; ++i)
        if (*this == kPresets[i])
            return i;
    return -1;
}

SlurTieShape SlurTieShape::preset(int index)
{
    return (index >= 1 && index < NPRESETS) ? kPresets[index] : kPresets[0];
}

QString SlurTieShape::presetIndToName(int index)
{
    if (index < 0 || index >= NPRESETS)
        return QString();
    return QString::fromLatin1(kPresetNames[index]);
}

// Matches the untranslated names exactly, case included, so the result does not depend on the
// user's language.
int SlurTieShape::presetNameToInd(const QString &name)
{
    for (int i = 0; i < NPRESETS; ++i)
        if (name == QLatin1String(kPresetNames[i]))
            return i;
    return -1;
}

QStringList SlurTieShape::presetUserNames()
{
    return {tr("Normal"), tr("Gestrichelt"), tr("Punktiert")};
}

QString SlurTieShape::tr(const char *sourceText, const char *disambiguation, int n)
{
    return QCoreApplication::translate("SlurTieShape", sourceText, disambiguation, n);
}
