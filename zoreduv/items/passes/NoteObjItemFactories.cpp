// The item factories of the note objects: each object builds its scene item
// for a view in the item passes of its stave (drawing objects behind the
// notes, the object's own item, drawing objects in front).
#include "drawobj/DrawObjList.h"
#include "items/BarlineItem.h"
#include "items/BeamItem.h"
#include "items/ChordItem.h"
#include "items/HarmonyItem.h"
#include "items/ItemBuildFlags.h"
#include "items/RestItem.h"
#include "items/SignatureItems.h"
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/HarmonyObj.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/PageBackgroundObj.h"
#include "model/Rest.h"
#include "model/VozOvudo.h"
#include "view/ItemBuildContext.h"

#include <QGraphicsScene>

#include <climits>

namespace noteobjfactories {

// Registers the item under the view key and hangs it under the voice's item for that view.
void registerItem(NoteObj* obj, QGraphicsItem* item, ItemBuildContext& context)
{
    // An item built earlier for the same view and not yet deleted (its page is
    // built again before the old items went) lets go of the object: the object
    // knows only the newest item and could not tell the old one when it dies.
    QGraphicsItem* earlier = obj->items.value(context.host, nullptr);
    if (earlier && earlier != item) {
        if (auto* noteItem = dynamic_cast<NoteObjItem*>(earlier))
            noteItem->detachNoteObj();
    }
    obj->items.insert(context.host, item);
    QGraphicsItem* parent = obj->voice ? obj->voice->voiceItems.value(context.host, nullptr) : nullptr;
    if (parent)
        item->setParentItem(parent);
    else if (context.scene)
        context.scene->addItem(item);
}

void drawObjsBehind(NoteObj* obj, ItemBuildContext& context)
{
    if (NoteObj::ItemPassBehind() && obj->DrawObjs())
        obj->DrawObjs()->CreateItems(context, true, INT_MIN);
}

void drawObjsFront(NoteObj* obj, ItemBuildContext& context)
{
    if (NoteObj::ItemPassFront() && obj->DrawObjs())
        obj->DrawObjs()->CreateItems(context, false, INT_MIN);
}

} // namespace noteobjfactories

void ClefObj::DoCreateItem(ItemBuildContext& context)
{
    noteobjfactories::registerItem(this, new ClefItem(this, context), context);
}

void KeyObj::DoCreateItem(ItemBuildContext& context)
{
    noteobjfactories::registerItem(this, new KeyItem(this, context), context);
}

void MeterObj::DoCreateItem(ItemBuildContext& context)
{
    noteobjfactories::registerItem(this, new MeterItem(this, context), context);
}

void ExplicitBarline::DoCreateItem(ItemBuildContext& context)
{
    noteobjfactories::drawObjsBehind(this, context);
    if (NoteObj::ItemPassNotes())
        noteobjfactories::registerItem(this, new ExplicitBarlineItem(this, context), context);
    noteobjfactories::drawObjsFront(this, context);
}

void ImplicitBarline::DoCreateItem(ItemBuildContext& context)
{
    if (NoteObj::ItemPassNotes())
        noteobjfactories::registerItem(this, new ImplicitBarlineItem(this, context), context);
}

void Rest::DoCreateItem(ItemBuildContext& context)
{
    noteobjfactories::drawObjsBehind(this, context);
    if (NoteObj::ItemPassNotes()) {
        noteobjfactories::registerItem(this, new RestItem(this, context), context);
        DoCreateBeamItem(context);
    }
    noteobjfactories::drawObjsFront(this, context);
}

void NChord::DoCreateItem(ItemBuildContext& context)
{
    noteobjfactories::drawObjsBehind(this, context);
    if (NoteObj::ItemPassNotes()) {
        noteobjfactories::registerItem(this, new ChordItem(this, context), context);
        DoCreateBeamItem(context);
    }
    noteobjfactories::drawObjsFront(this, context);
}

void HarmonyObj::DoCreateItem(ItemBuildContext& context)
{
    noteobjfactories::drawObjsBehind(this, context);
    if (NoteObj::ItemPassNotes())
        noteobjfactories::registerItem(this, new HarmonyItem(this, context), context);
    noteobjfactories::drawObjsFront(this, context);
}

void PageBackgroundObj::DoCreateItem(ItemBuildContext& context)
{
    const bool wasPageMode = ItemBuildFlags::isPageObjectMode(context);
    ItemBuildFlags::setPageObjectMode(context, true);
    if (DrawObjs()) {
        if (NoteObj::ItemPassBehind())
            DrawObjs()->CreateItems(context, true, pageIndex + 1);
        if (NoteObj::ItemPassFront())
            DrawObjs()->CreateItems(context, false, pageIndex + 1);
    }
    ItemBuildFlags::setPageObjectMode(context, wasPageMode);
}

void DurationalObj::DoCreateBeamItem(ItemBuildContext& context)
{
    if (beamGroupLength == 0 && graceGroupLength == 0)
        return;
    QGraphicsItem* own = items.value(context.host, nullptr);
    if (!own)
        return;
    auto* beam = new BeamItem(this, context);
    beamItems.insert(context.host, beam);
    beam->setPos(own->pos());
    if (own->parentItem())
        beam->setParentItem(own->parentItem());
    else if (own->scene())
        own->scene()->addItem(beam);
}

BeamItem* DurationalObj::FindBeamItem(QObject* viewKey) const
{
    return beamItems.value(viewKey, nullptr);
}

void NoteObj::DetachItems()
{
    for (QGraphicsItem* item : qAsConst(items)) {
        if (auto* noteItem = dynamic_cast<NoteObjItem*>(item))
            noteItem->detachNoteObj();
    }
    items.clear();
}

DurationalObj::~DurationalObj()
{
    for (BeamItem* beam : qAsConst(beamItems)) {
        if (beam)
            beam->detachNote(this);
    }
    beamItems.clear();
}
