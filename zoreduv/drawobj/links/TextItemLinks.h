#pragma once

class CSimpleTextObj;
class CTextObj;
class ItemBuildContext;
class QObject;
class QPoint;
class TrackerItem;

// Link between the texts and their scene items and trackers.

// The scene item of the text (its frame drawn by the same item), registered
// with the object under the context's key.
void simpleTextObjCreateItem(CSimpleTextObj* obj, ItemBuildContext& context, const QPoint* offset);
// The text tracker, and taking its reference point back.
TrackerItem* simpleTextObjCreateTracker(CSimpleTextObj* obj);
bool simpleTextObjApplyTracker(CSimpleTextObj* obj, TrackerItem* tracker, QObject* view);

// The scene item of a rich-text field, registered with the object under the
// context's key; offset is the group's offset for a group member.
void textObjCreateItem(CTextObj* obj, ItemBuildContext& context, const QPoint* offset);
// The rich-text field's tracker, and taking its rectangle back (position and
// width; the height follows the text).
TrackerItem* textObjCreateTracker(CTextObj* obj);
bool textObjApplyTracker(CTextObj* obj, TrackerItem* tracker, QObject* view);
