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
    const int i = system ? system->staves.indexOf(const_cast<Stave*>(this)) : -1;
    if (i < 0)
        qWarning("Stave::FindIndex(): Stave not found in System");
    return i;
}

namespace {

bool staveVoiceFlagged(const Stave* stave, int v)
{
    const CStaveLayout* l = stave->Layout();
    return l && v >= 0 && v < CStaveLayout::NVoiceSlots && l->voiceSuppressed[v];
}

} // namespace

int Stave::VoiceNotSuppressedNext(int n) const
{
    int i = qMax(n, 0);
    if (!staveSinglePart(this))
        return i;
    while (i < voices.size() && staveVoiceFlagged(this, i))
        ++i;
    return i;
}

int Stave::VoiceNotSuppressedPrev(int n) const
{
    int i = qMin(n, voices.size() - 1);
    if (!staveSinglePart(this))
        return i;
    while (i >= 0 && staveVoiceFlagged(this, i))
        --i;
    return i;
}

int Stave::IVoiceAt(int yPos) const
{
    if (voices.size() == 1)
        return 0;
    const int d = LineDist();
    const int n = NVoicesVisible();
    int e = 0;
    if (n == 2)
        e = yPos > 0 ? 1 : 0;
    else if (n == 6)
        e = (yPos + 3 * d) / d;
    else
        e = (yPos + n * d) / (2 * d);
    const int b = qMax(0, qMin(n - 1, e));
    if (!staveSinglePart(this))
        return b;
    const CStaveLayout* layout = Layout();
    if (layout && layout->suppressSingle) {
        qWarning("Stave::IVoiceAt(): Layout()->_suppressSingle is true");
        return -1;
    }
    int seen = 0;
    for (int v = 0; v < voices.size(); ++v) {
        if (!staveVoiceFlagged(this, v) && seen++ == b)
            return v;
    }
    return voices.size() - 1;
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
