// Moving a marked graphic object into its page: the one arrangement step that
// reads the laid-out page of a view.
#include "scoreedit/ZoreduvDoc.h"

#include "base/ZoreduvTools.h"
#include "drawobj/DrawObj.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsItem>

// Works on what the view has laid out: the marked object's item and its page are compared in scene
// coordinates. Nothing changes if the view's implementation, the object, its item or the page is
// missing.
void ZoreduvDoc::shiftDrawObjToPage(TSelection& sel, ZoreduvView* view)
{
    ZoreduvViewImpl* impl = ZoreduvView::impl(view);
    // Has to pass before drawObjs.first() is read below.
    if (!impl || !canShiftDrawObjToPage(sel))
        return;
    const int page = sel.cursor.GetPage(this);
    const VozOvudo* voice = m_score->VoiceAt(sel.cursor);
    const NoteObj* anchor = voice ? voice->GetNoteObj(sel.cursor.object) : nullptr;
    const DrawObj* obj = anchor ? anchor->GetDrawObj(sel.drawObjs.first().index) : nullptr;
    QGraphicsItem* item = obj ? obj->ItemAt(impl, page) : nullptr;
    const PageItem* pageItem = impl->pageItem(page);
    if (!item || !pageItem)
        return;
    const QPointF move = moveRectInside(item->sceneBoundingRect(), pageItem->sceneBoundingRect(), 0, 0);
    // Rounds to whole units, so a move of 2.6 becomes 3 and one of 0.3 becomes 0.
    const QPoint d = move.toPoint();
    shiftDrawObjs(sel, QSize(d.x(), d.y()), true);
}
