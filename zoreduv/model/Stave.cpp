#include "model/Stave.h"

#include "document/Score.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QDebug>

Stave::Stave(System* owner, const Stave& other)
    : lineColor(other.lineColor), layoutIndex(other.layoutIndex), system(owner),
      extraDistTop(other.extraDistTop), extraDistBottom(other.extraDistBottom), activeVoice(other.activeVoice)
{
    voices.reserve(other.voices.size());
    for (const VozOvudo* v : other.voices)
        voices.append(new VozOvudo(this, *v));
}

Stave::Stave(System* owner, bool withClef)
    : system(owner)
{
    auto* voice = new VozOvudo(this);
    voices.append(voice);
    activeVoice = 0;
    if (withClef)
        voice->InsertElem(new ClefObj(Clef::createTreble()), -1);
}

Stave::~Stave()
{
    qDeleteAll(voices);
    voices.clear();
    // The scenes own these items.
    staveItems.clear();
    nameItems.clear();
    sizeBarItems.clear();
    sizeSepItems.clear();
}

namespace {

// Drops every entry of a view-keyed item map that holds the item.
template <typename Item>
void staveForgetItem(QMap<QObject*, Item*>& map, Item* item)
{
    for (auto it = map.begin(); it != map.end();) {
        if (it.value() == item)
            it = map.erase(it);
        else
            ++it;
    }
}

bool staveSinglePart(const Stave* stave)
{
    const Score* score = stave->system ? stave->system->score : nullptr;
    return score && score->layout.singlePart;
}

} // namespace

void Stave::itemDestroyed(StaveSizeBarItem* item)
{
    staveForgetItem(sizeBarItems, item);
}

void Stave::itemDestroyed(StaveSizeSepItem* item)
{
    staveForgetItem(sizeSepItems, item);
}

void Stave::InsertVoice(int i, VozOvudo* voice)
{
    if (i < 0 || i > voices.size())
        voices.append(voice);
    else
        voices.insert(i, voice);
}

VozOvudo* Stave::InsertVoiceWithSigns(int i, bool withSigns, bool fill)
{
    auto* voice = new VozOvudo(this);
    const VozOvudo* first = voices.isEmpty() ? nullptr : voices.first();
    if (withSigns && first) {
        // The signatures that open the first voice, up to its first durational object.
        for (const NoteObj* o : first->objects) {
            if (o->IsDurational())
                break;
            const int t = o->Type();
            if (t == NoteObj::TypeClef || t == NoteObj::TypeKey || t == NoteObj::TypeMeter)
                voice->InsertElem(o->Clone(), -1);
        }
    }
    if (voice->objects.isEmpty()) {
        const CStaveLayout* layout = Layout();
        voice->InsertElem(new ClefObj(layout ? layout->defaultClef : Clef::createTreble()), -1);
    }
    InsertVoice(i, voice);
    voice->CalcTimes();
    if (fill && first)
        voice->FillRests(this, 0, 1, true, false, false, TTime());
    voice->CalcTimes();
    return voice;
}

VozOvudo* Stave::RemoveVoice(int i)
{
    VozOvudo* v = voices.takeAt(i);
    if (!voices.isEmpty() && activeVoice >= voices.size())
        activeVoice = voices.size() - 1;
    return v;
}

int Stave::FindIndex() const
{
    return system ? system->staves.indexOf(const_cast<Stave*>(this)) : -1;
}

bool Stave::IsVoiceSuppressed(int v) const
{
    if (!staveSinglePart(this))
        return false;
    const CStaveLayout* layout = Layout();
    if (!layout)
        return false;
    if (layout->suppressSingle)
        return true;
    auto flagged = [layout](int k) { return k < CStaveLayout::NVoiceSlots && layout->voiceSuppressed[k]; };
    if (!flagged(v))
        return false;
    if (v != voices.size() - 1)
        return true;
    for (int k = 0; k < v; ++k) {
        if (!flagged(k))
            return true;
    }
    return false;
}

int Stave::NVoicesVisible() const
{
    if (!staveSinglePart(this))
        return voices.size();
    const CStaveLayout* layout = Layout();
    if (!layout)
        return voices.size();
    if (layout->suppressSingle)
        return 0;
    int n = 0;
    for (int k = 0; k < voices.size(); ++k) {
        if (!(k < CStaveLayout::NVoiceSlots && layout->voiceSuppressed[k]))
            ++n;
    }
    return n;
}

QPoint Stave::Pos() const
{
    return system ? QPoint(system->x, system->y + y) : QPoint(0, y);
}

CStaveLayout* Stave::Layout() const
{
    const Score* score = system ? system->score : nullptr;
    if (!score || layoutIndex >= score->layout.NStaveLayouts())
        return nullptr;
    return score->layout.StaveLayout(layoutIndex);
}

int Stave::LineDist() const
{
    return 180;
}
