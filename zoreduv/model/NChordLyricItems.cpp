// The lyric step of a chord: one syllable item per verse index below the
// chord's verse count, as children of the chord's item; the first chord of a
// voice also carries what runs on from the previous system.
#include "model/NChord.h"

#include "document/Score.h"
#include "items/LyricSyllableItem.h"
#include "layout/CScoreLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "view/ItemBuildContext.h"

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
    NChord* next = NextChord();
    for (int v = 0; v < count && v < 9; ++v) {
        if (QGraphicsItem* old = itemFor(context.host, v)) {
            if (old->scene())
                old->scene()->removeItem(old);
            delete old;
        }
        auto* item = new LyricSyllableItem(this, next, v, continuedExtender[v], continuedHyphen[v], context);
        verseItems[context.host].insert(v, item);
        item->setParentItem(own);
    }
}
