// The lyric step of a chord: one syllable item per verse index below the
// chord's verse count, as children of the chord's item; the first chord of a
// voice also carries what runs on from the previous system. A voice runs the
// step alone for all its objects when only its lyrics changed.
#include "model/NChord.h"

#include "items/ItemBuildFlags.h"
#include "items/LyricSyllableItem.h"
#include "layout/CScoreLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TNoteObjIterator.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/ItemBuildContext.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>

namespace nchordlyricitems {

bool isFirstChord(const NChord* chord)
{
    for (const NoteObj* obj : chord->voice->objects) {
        if (obj->IsChord())
            return obj == chord;
    }
    return false;
}

} // namespace nchordlyricitems

void NChord::DoCreateLyricItems(ItemBuildContext& context)
{
    QGraphicsItem* own = items.value(context.host, nullptr);
    if (!own || !voice)
        return;
    int count = NVerses();
    bool continuedExtender[9] = {};
    bool continuedHyphen[9] = {};
    const System* system = voice->stave ? voice->stave->system : nullptr;
    const Score* score = system ? system->score : nullptr;
    if (score && !score->layout.lyricsExtenderNoWrap && system->FindIndex() > 0
        && nchordlyricitems::isFirstChord(this)) {
        if (const VozOvudo* previous = voice->PreviousSystemVoice()) {
            count = qMax(count, previous->NVerses());
            for (int v = 0; v < count && v < 9; ++v) {
                continuedExtender[v] = previous->LastChordHasExtender(v);
                continuedHyphen[v] = previous->MelismaReachesEnd(v);
            }
        }
    }
    // The syllables built before for this view go, also those of verses the
    // chord no longer has (each item takes itself out of the map).
    const QMap<int, QGraphicsItem*> previous = verseItems.value(context.host);
    for (QGraphicsItem* old : previous) {
        if (old->scene())
            old->scene()->removeItem(old);
        delete old;
    }
    verseItems.remove(context.host);
    NChord* next = NextChord();
    for (int v = 0; v < count && v < 9; ++v) {
        auto* item = new LyricSyllableItem(this, next, v, continuedExtender[v], continuedHyphen[v], context);
        verseItems[context.host].insert(v, item);
        item->setParentItem(own);
    }
}

void VozOvudo::LayoutLyrics(QObject* viewKey)
{
    const System* system = stave ? stave->system : nullptr;
    ItemBuildContext context;
    if (auto* view = qobject_cast<ZoreduvViewImpl*>(viewKey))
        context = view->buildContext(system ? system->page : 0);
    else
        context.host = viewKey;
    // The syllables take the colours the voice's items were built with: in
    // colour mode only the stave's current voice shows its own colours.
    const bool current = stave && stave->activeVoice >= 0 && stave->activeVoice < stave->NVoices()
                         && stave->GetVoice(stave->activeVoice) == this;
    ItemBuildFlags::setCurrentVoice(context, !context.colorMode || current);
    ClearVerseFlags();
    TNoteObjIterator it;
    it.Init(this, 1);
    for (; !it.IsDone(); it.Advance()) {
        if (NoteObj* obj = it.Item())
            obj->DoCreateLyricItems(context);
    }
}
