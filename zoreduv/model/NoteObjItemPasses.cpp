// The library-wide switches of the item passes and the lookup of a chord's
// lyric syllable items; the items themselves are built by the scene items.
#include "model/NChord.h"

bool NoteObj::itemPassBehind = false;
bool NoteObj::itemPassNotes = true;
bool NoteObj::itemPassFront = true;

void NoteObj::SetItemPasses(bool drawObjsBehind, bool noteItems, bool drawObjsFront)
{
    itemPassBehind = drawObjsBehind;
    itemPassNotes = noteItems;
    itemPassFront = drawObjsFront;
}

QGraphicsItem* NChord::itemFor(QObject* viewKey, int verse) const
{
    const auto view = verseItems.constFind(viewKey);
    return view == verseItems.constEnd() ? nullptr : view->value(verse, nullptr);
}
