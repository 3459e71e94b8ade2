// The auxiliary staves of the single-part view: a system in which every stave
// is hidden gets a stave of the first visible stave layout with the part's
// clef and key and invisible filler rests; leaving the view removes it again
// unless the user wrote into it.
#include "scoredoc/Score.h"

#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/DurationalObj.h"
#include "model/KeyObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

// Determines which voices of each stave layout stay visible, reads clef and key from systems
// around the wanted one, and builds or removes the auxiliary staves. InsertSinglePartStave fills
// digits and voiceCounts through CollectSinglePartVoices when digits is empty, so a caller can
// pass the same vectors for one system after another. The onlySingle flag it sets is what
// RemoveSinglePartStaves later goes by. Removal updates the node of each changed system itself,
// while insertion leaves that to the caller.
void Score::CollectSinglePartVoices(QVector<std::wstring>& digits, QVector<ushort>& voiceCounts) const
{
    const int layouts = layout.NStaveLayouts();
    voiceCounts.fill(0, layouts);
    bool hides = false;
    for (int l = 0; l < layouts; ++l)
        hides = hides || layout.StaveLayout(l)->suppressSingle || layout.StaveLayout(l)->HasSuppressedVoices();
    for (const ::System* system : qAsConst(systems)) {
        for (const Stave* stave : system->staves) {
            // Keeps the largest voice count found in any system: staves of one layout with 1 and 3
            // voices give 3. Staves whose index has no layout are skipped, which keeps at() in
            // range.
            if (stave->layoutIndex < layouts && stave->NVoices() > voiceCounts.at(stave->layoutIndex))
                voiceCounts[stave->layoutIndex] = ushort(stave->NVoices());
        }
    }
    digits.resize(layouts);
    if (!hides)
        return;
    for (int l = 0; l < layouts; ++l) {
        const CStaveLayout* staveLayout = layout.StaveLayout(l);
        if (staveLayout->suppressSingle)
            continue;
        // The layout has hide flags for the first voices only; later voices stay visible.
        for (int j = 0; j < voiceCounts.at(l); ++j) {
            // Digits count from 1 while j counts from 0: three voices with the second one hidden
            // give "13".
            if (j >= CStaveLayout::NVoiceSlots || !staveLayout->voiceSuppressed[j])
                digits[l] += wchar_t(L'1' + j);
        }
    }
}

// The nearest earlier system with a visible voice of the layout supplies both signs. Failing that,
// a later system supplies the key alone and the clef stays the layout's default. On false the key
// is untouched.
bool Score::SinglePartSigns(int layoutIndex, int system, const QVector<std::wstring>& digits, Key& key,
                            Clef& clef) const
{
    if (layoutIndex < 0 || layoutIndex >= layout.NStaveLayouts())
        return false;
    clef = layout.StaveLayout(layoutIndex)->defaultClef;
    const std::wstring visible = layoutIndex < digits.size() ? digits.at(layoutIndex) : std::wstring();
    // The qMin keeps the start inside the list if system lies past its end. For system 3 the
    // search begins at 2 and runs down to 0.
    for (int s = qMin(system, int(systems.size())) - 1; s >= 0; --s) {
        for (const Stave* stave : systems.at(s)->staves) {
            if (stave->layoutIndex != layoutIndex)
                continue;
            for (int v = 0; v < stave->NVoices(); ++v) {
                if (visible.find(wchar_t(L'1' + v)) == std::wstring::npos)
                    continue;
                const VozOvudo* voice = stave->GetVoice(v);
                Meter meter;
                // The position behind the last object is used, so sign changes within that system
                // count.
                voice->GetClefKeyMeter(voice->NNoteObjs(), &clef, &key, &meter);
                return true;
            }
        }
    }
    for (int s = qMax(0, system + 1); s < systems.size(); ++s) {
        const Stave* stave = systems.at(s)->StaveByLayout(layoutIndex);
        if (!stave || stave->voices.isEmpty())
            continue;
        // A first voice without a durational object has no key to offer, so the search moves on to
        // the next system.
        if (const DurationalObj* first = stave->GetVoice(0)->FirstDurationalObj()) {
            key = first->key;
            return true;
        }
    }
    return false;
}

void Score::InsertSinglePartStave(int system, QVector<std::wstring>& digits, QVector<ushort>& voiceCounts,
                                  int& insertIndex)
{
    // A result of -1 tells the caller that no stave was added; SetSinglePartMode then skips the
    // system.
    insertIndex = -1;
    if (system < 0 || system >= systems.size())
        return;
    ::System* target = systems.at(system);
    // Chosen before the new stave goes in, so the model is always one of the system's existing
    // voices.
    const VozOvudo* model = target->LongestVoice(nullptr, nullptr, false, false);
    int j = -1;
    for (int l = 0; l < layout.NStaveLayouts() && j < 0; ++l) {
        if (!layout.StaveLayout(l)->suppressSingle)
            j = l;
    }
    // Without a visible stave layout there is nothing an auxiliary stave could show.
    if (j < 0)
        return;
    insertIndex = 0;
    for (int s = 0; s < target->NStaves(); ++s) {
        // Keeps the staves in layout order: with staves of layouts 0 and 2 and j = 1, the new
        // stave goes in at index 1.
        if (target->GetStave(s)->layoutIndex < j)
            insertIndex = s + 1;
    }
    auto* stave = new Stave(target, false);
    stave->onlySingle = true;
    stave->layoutIndex = quint8(j);
    if (model && model->stave)
        stave->defaultTime = model->stave->defaultTime;
    target->InsertStave(insertIndex, stave);
    if (!model || model->NNoteObjs() == 0)
        return;

    // These are the fallbacks if SinglePartSigns finds nothing, which is why its result needs no
    // check.
    Key key(Key::NEUTRAL);
    Clef clef = Clef::createTreble();
    if (digits.isEmpty())
        CollectSinglePartVoices(digits, voiceCounts);
    SinglePartSigns(j, system, digits, key, clef);
    VozOvudo* voice = stave->GetVoice(0);
    voice->InsertElem(new ClefObj(clef), -1);
    voice->InsertElem(new KeyObj(key), -1);
    voice->FillRests(model->stave, model->stave->voices.indexOf(const_cast<VozOvudo*>(model)), 1, true, false,
                     false, TTime());
    voice->CalcTimes();
}

void Score::RemoveSinglePartStaves()
{
    for (int i = 0; i < systems.size(); ++i) {
        ::System* system = systems.at(i);
        bool changed = false;
        // Runs backwards so that removing a stave does not shift those still to be visited.
        for (int s = system->NStaves() - 1; s >= 0; --s) {
            Stave* stave = system->GetStave(s);
            // A stave without voices does not count as empty here and is therefore not deleted.
            bool empty = !stave->voices.isEmpty();
            bool reachesTime = false;
            for (VozOvudo* voice : qAsConst(stave->voices)) {
                if (voice->RemoveForeignDrawObjs())
                    changed = true;
                empty = empty && voice->OnlyFillerRests();
                reachesTime = reachesTime || int(voice->endTime) >= 1;
            }
            // Counted anew for each stave: of three removable staves, 2 and 1 go and 0 remains.
            const bool lastStave = system->NStaves() == 1;
            // An ordinary stave of nothing but filler rests goes too, provided one of its voices
            // ends at time 1 or later.
            if (empty && (stave->onlySingle || reachesTime) && !lastStave) {
                // Must precede the delete, since it still needs the stave.
                ReleaseEmbeddedFilesOfStave(stave);
                delete system->RemoveStave(s);
                changed = true;
                continue;
            }
            // What the user entered stays as an ordinary stave with real rests; so does a system's
            // last stave, so that no system is left without staves.
            if (stave->onlySingle && (!empty || lastStave)) {
                stave->onlySingle = false;
                for (VozOvudo* voice : qAsConst(stave->voices))
                    voice->FillersToRests();
                changed = true;
            }
        }
        if (changed)
            UpdateSystemsNode(i, i);
    }
}
