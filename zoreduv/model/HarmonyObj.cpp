// Harmony symbols: durational, but not musical objects.
#include "model/HarmonyObj.h"

#include "harmony/HarmonyData.h"
#include "model/ModelLayoutAccess.h"
#include "musictext/MusicMultiString.h"

#include <algorithm>
#include <cmath>

// The record is created here so that CloneSource and RecalcMetrics can use source without a null
// test.
HarmonyObj::HarmonyObj(int durStep, int dots)
    : DurationalObj(durStep, dots), source(new HarmonyData)
{
    font.setFamily(QStringLiteral("Arial"));
    font.setPixelSize(400);
}

HarmonyObj::~HarmonyObj() = default;

bool HarmonyObj::IsHarmony() const
{
    return true;
}

bool HarmonyObj::IsMusical() const
{
    return false;
}

void HarmonyObj::SetSource(HarmonyData* data)
{
    // Resetting to the record already held would delete it and leave source dangling.
    if (data == source.get())
        return;
    source.reset(data ? data : new HarmonyData);
}

HarmonyData* HarmonyObj::CloneSource() const
{
    return source->Clone();
}

void HarmonyObj::RecalcMetrics()
{
    symbol.reset(source->createText(font));
    // The left margin scales with the line distance: 180 gives 180 * 150 / 256 = 105. It also
    // moves the right edge.
    const int left = ModelLayout::lineDist(this) * 150 / 256;
    // The symbol's right edge, rounded up so that the symbol fits.
    const double right = std::ceil(symbol->bounds().right()) + left;
    dxLeft = qint16(std::min(32767, left));
    dxRight = qint16(std::max(-32768.0, std::min(32767.0, right)));
}

NoteObj* HarmonyObj::Clone() const
{
    // The 0 dots are provisional; CopyDurationalFieldsTo brings the real ones in durFlags.
    auto* c = new HarmonyObj(step, 0);
    CopyBaseTo(c);
    CopyDurationalFieldsTo(c);
    c->text = text;
    // Each object deletes its own record, so the clone needs a copy.
    c->SetSource(CloneSource());
    return c;
}

DurationalObj* HarmonyObj::CloneBasic() const
{
    return static_cast<DurationalObj*>(Clone());
}
