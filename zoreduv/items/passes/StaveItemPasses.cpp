// The item passes of a stave and its voices: behind the notes, the stave's own
// items and the voices' items, the drawing objects in front of the notes, and
// the verse rows. Each model element keeps its items per view key.
#include "model/Stave.h"

#include "items/BarNumberItem.h"
#include "items/ItemBuildFlags.h"
#include "items/NoteObjItem.h"
#include "items/StaveNameItem.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "model/System.h"
#include "model/TNoteObjIterator.h"
#include "model/VozOvudo.h"
#include "placement/NoteStaveOverlapCheck.h"
#include "placement/StavePlacement.h"
#include "scoredoc/Score.h"
#include "view/ItemBuildContext.h"
#include "view/StaveItem.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>

#include <cmath>

namespace staveitempasses {

ZoreduvViewImpl* viewOf(const ItemBuildContext& context)
{
    // Gives null when the host is no ZoreduvViewImpl, so callers must test the result before
    // calling it.
    return qobject_cast<ZoreduvViewImpl*>(context.host);
}

// A stave without a system, or one that has no index, counts as visible.
bool staveHidden(const Stave* stave)
{
    const int index = stave->FindIndex();
    return stave->system && index >= 0 && stave->system->IsStaveSuppressed(index);
}

// Halves go up for both signs: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

// The voices in the order of the behind pass and the front pass's first step:
// every voice whose live-part flag is clear, the active voice last whatever its flag.
template <class Build>
void forVoicesActiveLastByFlags(Stave* stave, ItemBuildContext& context, Build build)
{
    // The record is held by reference and outlives this call; build() gets only the voice, so the
    // position in the pass has to be stored here before each call.
    ItemBuildFlags::VoicePass& pass = ItemBuildFlags::voicePass();
    const int count = stave->NVoices();
    const int active = stave->activeVoice;
    pass.visibleVoiceCount = stave->NVoicesVisible();
    pass.visibleVoiceNumber = 0;
    for (int i = 0; i < count; ++i) {
        if (i == active)
            continue;
        // Asks for the next unsuppressed voice from i on; the answer is i itself only when voice i
        // is not suppressed.
        if (stave->VoiceNotSuppressedNext(i) != i)
            continue;
        pass.activeVoicePass = false;
        ItemBuildFlags::setCurrentVoice(context, false);
        build(stave->GetVoice(i));
        ++pass.visibleVoiceNumber;
    }
    // An active index outside the list, such as -1, builds no active voice. During this call
    // visibleVoiceNumber equals the number of the other voices built.
    if (active >= 0 && active < count) {
        pass.activeVoicePass = true;
        ItemBuildFlags::setCurrentVoice(context, true);
        build(stave->GetVoice(active));
    }
    // Leaves the state at the active voice, also when none was built, so later code does not
    // inherit the false of the loop.
    pass.activeVoicePass = true;
    ItemBuildFlags::setCurrentVoice(context, true);
}

// The voices of passes 1 and 3, as the build context asks.
template <class Build>
void forVoicesInPassOrder(Stave* stave, ItemBuildContext& context, Build build)
{
    ItemBuildFlags::VoicePass& pass = ItemBuildFlags::voicePass();
    const int count = stave->NVoices();
    const int active = stave->activeVoice;
    pass.visibleVoiceCount = stave->NVoicesVisible();
    pass.visibleVoiceNumber = 0;
    if (ItemBuildFlags::isActiveVoiceLast(context)) {
        // One extra round at i == count stands for the active voice, whose own place is skipped.
        // With three voices and active 1 the order is 0, 2, 1. A suppressed active voice is left
        // out here, unlike in the function above.
        for (int i = 0; i <= count; ++i) {
            const int v = i == count ? active : i;
            if ((i < count && i == active) || v < 0 || v >= count || stave->IsVoiceSuppressed(v))
                continue;
            pass.activeVoicePass = i == count;
            ItemBuildFlags::setCurrentVoice(context, pass.activeVoicePass);
            build(stave->GetVoice(v));
            ++pass.visibleVoiceNumber;
        }
    } else {
        // Voices keep their model order in this case, and each is built as if it were the active
        // one.
        pass.activeVoicePass = true;
        ItemBuildFlags::setCurrentVoice(context, true);
        for (int v = 0; v < count; ++v) {
            if (stave->IsVoiceSuppressed(v))
                continue;
            build(stave->GetVoice(v));
            ++pass.visibleVoiceNumber;
        }
    }
    pass.activeVoicePass = true;
    ItemBuildFlags::setCurrentVoice(context, true);
}

// Gives every musical object of the voice its items for the running pass.
void createMusicalItems(VozOvudo* voice, ItemBuildContext& context)
{
    TNoteObjIterator it;
    it.Init(voice, 0);
    for (; !it.IsDone(); it.Advance()) {
        NoteObj* obj = it.Item();
        if (obj && obj->IsMusical())
            obj->DoCreateItem(context);
    }
}

} // namespace staveitempasses

// ---- stave passes

void Stave::CreateBehindItems(ItemBuildContext& context)
{
    if (staveitempasses::staveHidden(this))
        return;
    // The three flags stand for the passes behind, among and in front of the notes. They are
    // static and shared by all note objects, so each pass sets its own and puts all three back to
    // true before it returns. The hidden test comes first, so that return has nothing to restore.
    NoteObj::SetItemPasses(true, false, false);
    PrepareMusicFonts();
    staveitempasses::forVoicesActiveLastByFlags(
        this, context, [&context](VozOvudo* voice) { staveitempasses::createMusicalItems(voice, context); });
    NoteObj::SetItemPasses(true, true, true);
}

void Stave::CreateItems(ItemBuildContext& context)
{
    if (staveitempasses::staveHidden(this))
        return;
    NoteObj::SetItemPasses(false, true, false);
    ZoreduvViewImpl* view = staveitempasses::viewOf(context);
    const Score* score = system ? system->score : nullptr;
    // The notation is a bit field moved down by 4; 0 means none, and then no name item is made.
    const int notation = system ? int((system->flags & System::InstrNotationMask) >> 4) : 0;
    StaveNameItem* name = nullptr;
    if (notation != 0 && score && score->layout.SingleFlag(notation)) {
        name = new StaveNameItem(this, view);
        nameItems.insert(context.host, name);
    }
    PrepareMusicFonts();
    const int sx = system ? system->x : 0;
    const int sy = system ? system->y : 0;
    // The width the system is drawn with: its justified width when it is justified.
    const int width = system ? system->finalWidth : 0;
    auto* row = new StaveItem(this, view, QPoint(sx, sy + y), 0, width);
    // Must be registered before the voices are built: VozOvudo::CreateItems() looks up this entry
    // by the same host to find its parent.
    staveItems.insert(context.host, row);
    // A parent item takes precedence over the scene. Adding to the scene is only for a row without
    // a parent, as a child enters its parent's scene by itself.
    if (context.parentItem)
        row->setParentItem(context.parentItem);
    else if (context.scene)
        context.scene->addItem(row);
    // Waits until the row exists, though the name was created earlier; as a child it moves and is
    // deleted with the row.
    if (name)
        name->setParentItem(row);
    staveitempasses::forVoicesInPassOrder(this, context, [&context](VozOvudo* voice) { voice->CreateItems(context); });
    // Last: where the notes of this stave and of the visible stave above overlap.
    if (score && score->layout.autoPlacementVersion > 1 && view && view->isNoteStaveCollisionsEnabled()) {
        NoteStaveOverlapCheck check(this, &context);
        check.run();
    }
    NoteObj::SetItemPasses(true, true, true);
}

// Runs in two steps that share deferred. Step 1 collects the drawing objects of the voices, places
// them and stores what has to wait; any other step places what was stored. The caller must
// therefore keep the same vector between the two calls. A hidden stave leaves it untouched.
void Stave::CreateFrontItems(ItemBuildContext& context, int step, QVector<DeferredPlacement>& deferred)
{
    if (staveitempasses::staveHidden(this))
        return;
    NoteObj::SetItemPasses(false, false, true);
    // Saved because the builder fields of the context are used as scratch space during the pass;
    // the value is put back at the end of both steps.
    const qint64 builderValue = context.builderValue;
    if (step == 1) {
        PrepareMusicFonts();
        // The voices' drawing objects in front of the notes are collected, not built.
        ItemBuildFlags::setFrontStep(context, 1);
        // Emptied first, so that only objects of this stave are collected.
        context.builderList.clear();
        staveitempasses::forVoicesActiveLastByFlags(
            this, context, [&context](VozOvudo* voice) { staveitempasses::createMusicalItems(voice, context); });
        ItemBuildFlags::setFrontStep(context, 0);
        // Copied into a local vector before the shared list is cleared again, because the
        // placement works on this copy.
        const QVector<DrawObj*> objects = ItemBuildFlags::collectedDrawObjs(context);
        context.builderList.clear();
        StavePlacement placement(this, objects, &context);
        placement.run();
        deferred = placement.takeDeferred();
    } else {
        // Stops at the first visible voice that has verses; firstVerse greater than lastVerse
        // means it has none.
        bool lyrics = false;
        for (int v = 0; v < voices.size() && !lyrics; ++v)
            lyrics = !IsVoiceSuppressed(v) && voices.at(v)->firstVerse <= voices.at(v)->lastVerse;
        // Lyrics alone are reason enough to run the placement, even with nothing deferred. With
        // neither, the step does no work.
        if (!deferred.isEmpty() || lyrics) {
            PrepareMusicFonts();
            StavePlacement placement(this, deferred, &context);
            placement.run();
        }
    }
    context.builderValue = builderValue;
    NoteObj::SetItemPasses(true, true, true);
}

// Uses the flags of the middle pass and the same voice order as CreateItems(). It belongs after
// that method, since the verse rows look for the stave's item as their parent.
void Stave::CreateVerseItems(ItemBuildContext& context)
{
    if (staveitempasses::staveHidden(this))
        return;
    NoteObj::SetItemPasses(false, true, false);
    PrepareMusicFonts();
    staveitempasses::forVoicesInPassOrder(this, context,
                                          [&context](VozOvudo* voice) { voice->CreateVerseItems(context); });
    NoteObj::SetItemPasses(true, true, true);
}

int Stave::ContentTopWithSystemItems(ItemBuildContext& context) const
{
    int top = ContentTop();
    // Only the first visible stave of the system takes the bar numbers into account; the others,
    // and a stave without a system, return their plain content top.
    if (!system || system->StaveNotSuppressedNext(0) != FindIndex())
        return top;
    const double parentY = context.parentItem ? context.parentItem->scenePos().y() : 0.0;
    for (BarNumberItem* item : system->BarNumberItems(context.host)) {
        // Converts from scene to stave coordinates: first the parent's position is taken off, then
        // the system's and the stave's y. A scene top of 130.4 with the parent at 100, system y 40
        // and stave y 0 gives 30 - 40 - 0 = -10, which wins over a content top of -5.
        const int itemTop = staveitempasses::roundHalfUp(item->sceneBoundingRect().top() - parentY);
        top = qMin(top, itemTop - system->y - y);
    }
    return top;
}

// ---- voice passes

void VozOvudo::CreateItems(ItemBuildContext& context)
{
    // May be null for another kind of host; it is only passed on to the row here.
    ZoreduvViewImpl* view = staveitempasses::viewOf(context);
    auto* row = new VozOvudoItem(this, view);
    voiceItems.insert(context.host, row);
    // The stave's row is found by host, so it must have been made for the same view before.
    // Without one, the voice row goes straight into the scene.
    if (QGraphicsItem* staveRow = stave ? stave->staveItems.value(context.host, nullptr) : nullptr)
        row->setParentItem(staveRow);
    else if (context.scene)
        context.scene->addItem(row);
    // The extent starts at 0 and can only grow from there, so itemTop is never above 0 in value
    // and itemBottom never below it, unless the staff lines' range replaces both first.
    itemTop = 0;
    itemBottom = 0;
    const Score* score = stave && stave->system ? stave->system->score : nullptr;
    const bool autoPlacement = score && score->layout.autoPlacementVersion > 1;
    if (autoPlacement && stave) {
        int top = 0;
        int bottom = 0;
        if (stave->GetLinesRange(top, bottom, true)) {
            itemTop = top;
            itemBottom = bottom;
        }
    }
    ClearVerseFlags();
    TNoteObjIterator it;
    it.Init(this, 1);
    for (; !it.IsDone(); it.Advance()) {
        NoteObj* obj = it.Item();
        if (!obj)
            continue;
        // Notes and lyrics are both created before the item is looked up, so an object without an
        // item of its own for this host can still have lyrics.
        obj->DoCreateItem(context);
        obj->DoCreateLyricItems(context);
        QGraphicsItem* item = obj->items.value(context.host, nullptr);
        if (!item)
            continue;
        QRectF r;
        // With automatic placement a note object counts with its hit rectangle; other items, and
        // every item without that placement, count with their bounding rectangle.
        auto* noteItem = dynamic_cast<NoteObjItem*>(item);
        if (autoPlacement && noteItem)
            r = noteItem->hitRect();
        else
            r = item->boundingRect();
        // An empty or inverted rectangle is not valid in Qt and must not stretch the extent.
        if (!r.isValid())
            continue;
        itemTop = qMin(itemTop, staveitempasses::roundHalfUp(r.top()));
        itemBottom = qMax(itemBottom, staveitempasses::roundHalfUp(r.bottom()));
    }
}

// Builds one row per verse from firstVerse to lastVerse, both included; when the first is greater
// than the last, nothing happens.
void VozOvudo::CreateVerseItems(ItemBuildContext& context)
{
    ZoreduvViewImpl* view = staveitempasses::viewOf(context);
    QGraphicsItem* staveRow = stave ? stave->staveItems.value(context.host, nullptr) : nullptr;
    for (int v = firstVerse; v <= lastVerse; ++v) {
        // A row the placement already made for this verse is replaced, never doubled.
        // The marks the placement gave it stay with the new row.
        int marks = 0;
        if (LyricsVerseItem* old = itemFor(context.host, v)) {
            marks = old->collisionMarks();
            // Taken out of its scene before it is deleted, as Qt advises, and only if it is in
            // one.
            if (old->scene())
                old->scene()->removeItem(old);
            delete old;
        }
        auto* row = new LyricsVerseItem(this, view, v);
        row->addCollisionMarks(marks);
        // Overwrites the map's pointer to the row just deleted. The insertion must stay in the
        // same round as the delete, or itemFor() would return a dangling pointer.
        verseItems[context.host].insert(v, row);
        if (staveRow)
            row->setParentItem(staveRow);
        else if (context.scene)
            context.scene->addItem(row);
        // Puts the row behind its siblings, whatever the order in which they were added.
        row->setZValue(-1000000);
    }
}

QGraphicsItem* VozOvudo::findItem(QObject* viewKey) const
{
    return voiceItems.value(viewKey, nullptr);
}

// Looks up without inserting: operator[] would add an empty entry for an unknown view, which a
// const method cannot do. An unknown view and an unknown verse both give null.
LyricsVerseItem* VozOvudo::itemFor(QObject* viewKey, int verse) const
{
    const auto view = verseItems.constFind(viewKey);
    return view == verseItems.constEnd() ? nullptr : view->value(verse, nullptr);
}
