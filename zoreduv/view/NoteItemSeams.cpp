// The note-object items (chords, rests, barlines, signatures) and the items
// of graphic objects are not built yet: no scene item counts as one, so a
// context click finds no note object below the clicked item and the rubber
// band collects no graphic objects.
#include "view/ZoreduvViewImpl.h"

bool ZoreduvViewImpl::isNoteObjectItem(const QGraphicsItem*)
{
    return false;
}

bool ZoreduvViewImpl::drawObjEntryOfItem(const QGraphicsItem*, SelDrawObjEntry&)
{
    return false;
}
