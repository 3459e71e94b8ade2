// Simple texts and rich-text fields make their items and trackers here.
#include "drawobj/links/TextItemLinks.h"

#include "items/trackers/BoxTrackers.h"
#include "items/trackers/TextTracker.h"

#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CTextObj.h"
#include "items/DrawObjItem.h"
#include "items/RichTextItem.h"
#include "items/SimpleTextItem.h"
#include "view/ItemBuildContext.h"

void simpleTextObjCreateItem(CSimpleTextObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    // The last argument is true only when the caller gave no offset.
    auto* item = new SimpleTextItem(obj, context, offset == nullptr);
    QPoint at = obj->ScaledRefPoint();
    if (offset)
        at += *offset;
    // The position is set before registering; the offset, when given, is added to the already
    // scaled reference point.
    item->setPos(at);
    registerDrawObjItem(obj, item, context);
}


void textObjCreateItem(CTextObj* obj, ItemBuildContext& context, const QPoint* offset)
{
    // Only the outer box is shifted by the offset; ContentRect() is passed on unshifted.
    QRect placed = obj->TextBoxRect();
    if (offset)
        placed.translate(*offset);
    registerDrawObjItem(obj, new RichTextItem(obj, context, placed, obj->ContentRect(), offset == nullptr), context);
}

// ---- trackers

TrackerItem* simpleTextObjCreateTracker(CSimpleTextObj* obj)
{
    return new SimpleTextTracker(obj);
}

bool simpleTextObjApplyTracker(CSimpleTextObj* obj, TrackerItem* tracker, QObject*)
{
    auto* text = dynamic_cast<SimpleTextTracker*>(tracker);
    if (!text)
        return false;
    obj->pos = obj->UnscaleFromStave(text->refPoint() - obj->AnchorPoint(false));
    // The frame is updated after pos is stored, so that it can follow the new position.
    if (obj->framed)
        obj->UpdateFrame();
    return true;
}

TrackerItem* textObjCreateTracker(CTextObj* obj)
{
    return new TextTracker(obj);
}

bool textObjApplyTracker(CTextObj* obj, TrackerItem* tracker, QObject*)
{
    auto* text = dynamic_cast<TextTracker*>(tracker);
    if (!text)
        return false;
    // Translating by the negative anchor makes the corner relative to it and leaves the width as
    // it was.
    const QRect r = text->rect().translated(-obj->AnchorPoint(false));
    obj->pos = obj->UnscaleFromStave(r.topLeft());
    const int width = obj->UnscaleValue(r.width());
    // Widths are compared in unscaled units. Only a different width resets the stored height to
    // -1; a plain move does not reset it here.
    if (width != obj->width) {
        obj->width = width;
        obj->storedHeight = -1;
    }
    // Runs after pos and width are stored, and the width is applied before the text is measured.
    // Both steps run even if only the position changed.
    obj->ApplyWidth();
    obj->Measure();
    return true;
}
