// The view implementation: context clicks, double clicks and tool-tip
// requests of the scene items, reported to the host, and the choice of the
// item that the hide-item command makes transparent to clicks.
#include "view/ZoreduvViewImpl.h"

#include "base/ZoreduvTools.h"
#include "interact/DrawObjManager.h"
#include "interact/KeyboardManager.h"
#include "model/DurationalObj.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelQualification.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvDocSelectionWalk.h"
#include "view/ClickThrough.h"
#include "view/MessageManager.h"
#include "view/PageAnimManager.h"

#include <QAction>
#include <QGraphicsItem>

namespace {

// The note objects a context click of the given kind names through the
// second position of its selection.
QVector<const NoteObj*> clickedNoteObjs(Score* score, ZoreduvView::ClickContext kind, const TSelection& sel)
{
    QVector<const NoteObj*> found;
    const TPos& pos = sel.cursor;
    if (pos.IsBackgr())
        return found;
    VozOvudo* voice = score->VoiceAt(pos);
    if (!voice)
        return found;
    const int i = pos.object;
    switch (kind) {
    case ZoreduvView::CLICK_STAVELABEL:
        for (int k : {i - 1, i}) {
            if (const NoteObj* obj = voice->GetNoteObj(k))
                found.append(obj);
        }
        break;
    case ZoreduvView::CLICK_DRAWOBJ:
    case ZoreduvView::CLICK_LYRICS:
    case ZoreduvView::CLICK_NOTEOBJ:
        if (const NoteObj* obj = voice->GetNoteObj(i); obj && obj->IsDurational())
            found.append(obj);
        break;
    case ZoreduvView::CLICK_BEAM: {
        int first = -1;
        int last = -1;
        if (voice->GetGroupBounds(i, &first, &last)) {
            if (const NoteObj* obj = voice->GetNoteObj(first))
                found.append(obj);
        }
        break;
    }
    default:
        break;
    }
    return found;
}

} // namespace

void ZoreduvViewImpl::contextClick(ZoreduvView::ClickContext context, const TSelection& sel, const QPoint& screenPos,
                                   QGraphicsItem* item)
{
    // A right click just after a scroll is taken for the end of the scroll
    // gesture; page turns and a shown message drop context clicks as well.
    if (m_lastScrollChange > 0.0 && elapsedSecs() - m_lastScrollChange < 0.1)
        return;
    if (m_pPageAnim->isAnimating() || m_pMessageManager->isShowing())
        return;
    if (context == ZoreduvView::CLICK_NODOC) {
        setClickCandidate(nullptr);
        emit m_pView->si_contextClicked(context, sel, screenPos, m_pHideItemAction);
        return;
    }
    // Without a score (or with a PDF document) nothing is reported.
    if (!m_pScore || !doc())
        return;
    ZoreduvDoc* scoreDoc = doc();
    const TSelection current = m_pKeyboardManager->selection();
    // The cursor selection as a forward range that takes in a selected head's chord.
    const TSelection range = zdChordOrderedSelection(scoreDoc, current);

    ZoreduvView::ClickContext kind = context;
    TSelection reported = sel;
    QPoint position = screenPos;
    if (current.IsDrawObj()) {
        if (kind == ZoreduvView::CLICK_DRAWOBJ) {
            if (!sel.drawObjs.isEmpty() && current.drawObjs.contains(sel.drawObjs.first())) {
                prepareClickThrough(item);
                emit m_pView->si_contextClicked(ZoreduvView::CLICK_DRAWOBJ, current, screenPos, m_pHideItemAction);
                return;
            }
        } else if (kind == ZoreduvView::CLICK_EMPTY) {
            // The menu of the selected objects opens beside them.
            const QRectF bounds = m_pDrawObjManager->trackerSceneRect();
            if (bounds.isValid()) {
                const QPoint corner = m_pView->mapFromScene(bounds.topLeft());
                position = m_pView->viewport()->mapToGlobal(corner) + QPoint(10, 10);
            }
            prepareClickThrough(item);
            emit m_pView->si_contextClicked(ZoreduvView::CLICK_DRAWOBJ, current, position, m_pHideItemAction);
            return;
        }
    }
    TSelQualification qualification;
    current.GetQualification(scoreDoc, qualification);
    if (qualification.hasObjects) {
        const QVector<const NoteObj*> clicked = clickedNoteObjs(m_pScore, kind, sel);
        if (!clicked.isEmpty()) {
            for (const NoteObj* obj : zdSelectedNoteObjs(scoreDoc, range)) {
                if (clicked.contains(obj)) {
                    setClickCandidate(nullptr);
                    emit m_pView->si_contextClicked(ZoreduvView::CLICK_SELECTION, current, screenPos,
                                                    m_pHideItemAction);
                    return;
                }
            }
        }
        if (kind == ZoreduvView::CLICK_EMPTY || kind == ZoreduvView::CLICK_BARNUMBER) {
            setClickCandidate(nullptr);
            kind = ZoreduvView::CLICK_SELECTION;
            reported = current;
        } else {
            prepareClickThrough(item);
        }
    } else {
        prepareClickThrough(item);
    }
    emit m_pView->si_contextClicked(kind, reported, position, m_pHideItemAction);
}

void ZoreduvViewImpl::contextDblClick(ZoreduvView::ClickContext context, const TSelection& sel)
{
    emit m_pView->si_contextDblClicked(context, sel);
}

void ZoreduvViewImpl::contextToolTip(ZoreduvView::ClickContext context, const TSelection& sel, QString& tip)
{
    tip.clear();
    emit m_pView->si_contextToolTip(context, sel, tip);
}

void ZoreduvViewImpl::prepareClickThrough(QGraphicsItem* item)
{
    setClickCandidate(clickThroughCandidate(item, &ZoreduvViewImpl::isNoteObjectItem));
}
