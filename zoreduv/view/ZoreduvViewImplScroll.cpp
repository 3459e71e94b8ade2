// The view implementation: scrolling (scroll-bar page steps, keyboard
// navigation, smooth scrolling through the kinetic scroller), bringing
// pages, rectangles and selections into view, the manual-scroll clock and
// the animation hints of the display decision.
#include "view/ZoreduvViewImpl.h"

#include "base/ZoreduvTools.h"
#include "drawobj/DrawObj.h"
#include "interact/KeyboardManager.h"
#include "interact/MouseInputManager.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageAnimManager.h"
#include "view/PageItem.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScrollBar>
#include <QScroller>
#include <QThread>

#include <cmath>
#include <limits>

// ---- scrolling to a position

bool ZoreduvViewImpl::isScrollerMoving() const
{
    // Checked first because asking Qt for a scroller creates one for the viewport if it has none.
    if (!m_kinScroll)
        return false;
    const QScroller::State state = QScroller::scroller(m_pView->viewport())->state();
    return state == QScroller::Dragging || state == QScroller::Scrolling;
}

// The position the view will come to rest at: the end point of a running kinetic scroll, otherwise
// the present position. makeVisible starts from it, so requests made during a scroll build on
// where that scroll leads.
QPoint ZoreduvViewImpl::currentScrollTarget() const
{
    if (m_kinScroll) {
        QScroller* scroller = QScroller::scroller(m_pView->viewport());
        if (scroller->state() == QScroller::Scrolling) {
            const QPointF f = scroller->finalPosition();
            return QPoint(int(std::lround(f.x())), int(std::lround(f.y())));
        }
    }
    return scrollPos(m_pView);
}

// Brings the view to a position, clamped to the scroll range, either at once or through the
// kinetic scroller. A smooth request without kinetic scrolling jumps directly.
void ZoreduvViewImpl::scrollToPosition(const QPoint& target, bool smooth)
{
    if (!isDocShown())
        return;
    QScroller* scroller = m_kinScroll ? QScroller::scroller(m_pView->viewport()) : nullptr;
    // Stopped before the current target is read, so the comparison below uses the real position.
    // Otherwise a jump to the end point of a running scroll would be taken for done.
    if (scroller && !smooth)
        scroller->stop();
    const QPoint current = currentScrollTarget();
    QPoint p = target;
    clampScrollPos(m_pView, p);
    // In the smooth case this also holds when a running scroll already leads there, which then
    // goes on undisturbed instead of starting over.
    if (p == current)
        return;
    if (scroller && smooth) {
        // The running scroll stops where it has come to; the new one starts from there.
        scroller->stop();
        scroller->scrollTo(p, m_scrollOptions.scrollTime);
    } else {
        setScrollPos(m_pView, p);
    }
}

void ZoreduvViewImpl::makeVisible(const QPoint& scrollPosition)
{
    scrollToPosition(scrollPosition, m_scrollOptions.smooth);
}

// ---- the core make-visible

void ZoreduvViewImpl::makeVisible(const QVector<int>& pages, const QVector<QRectF>& rects,
                                  const QVector<double>* weights, const QVector<int>* groups)
{
    if (!isDocShown())
        return;
    const int count = pages.size();
    const int n = pageCount();
    // Lists of unequal length, or a single page out of range, reject the whole request before
    // anything has moved.
    if (count == 0 || rects.size() != count || (weights && weights->size() != count)
        || (groups && groups->size() != count))
        return;
    for (int page : pages) {
        if (page < 0 || page >= n)
            return;
    }
    auto weightAt = [weights](int i) { return weights ? weights->at(i) : 1.0; };
    // Groups are counted from page 0. With two columns, page 5 belongs to the group starting at 4,
    // while in mode 3 every page is its own group.
    const int groupSize = m_pageMode == 3 ? 1 : qMax(1, m_columns);
    auto groupFirst = [groupSize](int page) { return (page / groupSize) * groupSize; };

    // Page-turn decision: targets in two page groups roll the page instead of scrolling.
    if ((m_pageMode == 3 || m_pageMode == 4) && m_scrollOptions.pageAnimation && rects.at(0).isValid() && m_pPageAnim) {
        // The first valid entry whose page lies in another group than entry 0. It can't be 0
        // itself, so a test for above zero is enough.
        int other = -1;
        for (int i = 1; i < count; ++i) {
            if (rects.at(i).isValid() && pages.at(i) / groupSize != pages.at(0) / groupSize) {
                other = i;
                break;
            }
        }
        if (other > 0) {
            const QPointF origin0 = pageOrigin(groupFirst(pages.at(0)));
            // Unites the valid entries before the other one. They all lie in the first group,
            // because the search stopped at the first that didn't.
            QRectF a;
            for (int j = 0; j < other; ++j) {
                if (rects.at(j).isValid())
                    a |= rects.at(j).translated(QPointF(pageOrigin(pages.at(j))) - origin0);
            }
            const QPointF originB = pageOrigin(groupFirst(pages.at(other)));
            // Measured from its own group's origin, so both areas are compared as if the two
            // groups lay on top of each other, just as they do on screen when one replaces the
            // other.
            QRectF b = rects.at(other).translated(QPointF(pageOrigin(pages.at(other))) - originB);
            if (groups) {
                // Only rectangles made from the same selection are joined, so a later, unrelated
                // target can't widen the area and spoil the separation.
                for (int k = other + 1; k < count; ++k) {
                    if (groups->at(k) == groups->at(other) && rects.at(k).isValid())
                        b |= rects.at(k).translated(QPointF(pageOrigin(pages.at(k))) - originB);
                }
            }
            double midH = 0.0;
            double midV = 0.0;
            const bool h = separatedHorizontally(a, b, 0.1, &midH);
            const bool v = separatedVertically(a, b, 0.1, &midV);
            // If the areas overlap in both directions, no line can divide them. The code then goes
            // on to the ordinary path, which shows the first target's page.
            if (h || v) {
                bool horizontal = h;
                if (h && v) {
                    int rdx = 0;
                    int rdy = 0;
                    // A roll already running keeps its axis. Otherwise the configured axis
                    // decides, except that a group of several columns turns horizontally.
                    if (m_pPageAnim->isFocusAnimation(&rdx, &rdy))
                        horizontal = rdx != 0;
                    else
                        horizontal = m_scrollOptions.pageTurnAxis == 0 || (m_pageMode == 4 && m_columns > 1);
                }
                // The centre of the first entry's page (mode 3) or group (mode 4), in group coordinates.
                const QRectF area = m_pageMode == 3 ? singlePageSceneRect(pages.at(0)) : groupSceneRect(pages.at(0));
                const QPointF centre = area.center() - origin0;
                int dx = 0;
                int dy = 0;
                QPointF focus;
                if (horizontal) {
                    // The direction follows from the side of the dividing line on which the second
                    // area begins. With the line at 80 and b starting at 10, dx is 1, and with b
                    // starting at 120 it is -1.
                    dx = midH > b.left() ? 1 : -1;
                    focus = QPointF(midH, centre.y());
                    // Moves the focus onto the group's middle if that lies in the gap. For areas
                    // of 10 to 80 and 120 to 190 with the middle at 100, the gap runs from 80 to
                    // 120 and the focus is set to 100.
                    if (m_pageMode == 4 && m_columns >= 2) {
                        const double lo = qMin(a.right(), b.right());
                        const double hi = qMax(a.left(), b.left());
                        if (centre.x() > lo && centre.x() < hi)
                            focus.setX(centre.x());
                    }
                } else {
                    dy = midV > b.top() ? 1 : -1;
                    focus = QPointF(centre.x(), midV);
                }
                // The focus point in animation pixels: relative to the animated area's top-left corner.
                const QRectF full = QRectF(docPageRect(groupFirst(pages.at(0))));
                const double s = scrollPixPerUnit() * m_zoom;
                const QPointF pix = (focus - full.topLeft()) * s;
                m_pPageAnim->animateTowards(pages.at(0), pages.at(other), dx, dy, pix);
                // The roll shows both targets, so no scrolling follows.
                return;
            }
        }
    }

    // A pending partial roll is completed; the single page follows the first target.
    finishMakeVisible();
    if (m_pageMode == 3 || m_pageMode == 4) {
        // A focus animation that still starts from the first target's group already shows it, so
        // the single page is not changed underneath it.
        const int from = m_pPageAnim ? m_pPageAnim->animatedFromPage() : -1;
        const bool runningFromFirst = from >= 0 && m_pPageAnim->isFocusAnimation(nullptr, nullptr)
                                      && from / groupSize == pages.at(0) / groupSize;
        if (!runningFromFirst && pages.at(0) != m_pageSingleNumber) {
            if (m_scrollOptions.pageAnimation && m_pPageAnim)
                m_pPageAnim->setAnimPageSingleNumber(pages.at(0), m_scrollOptions.pageTurnAxis);
            else
                setPageSingleNumber(pages.at(0));
        }
    }

    const QRect viewportRect = m_pView->viewport()->rect();
    // The host may limit the area in which targets should appear. If it is unset or lies outside
    // the viewport, the whole viewport is used.
    QRect target = m_scrollOptions.visibleArea.intersected(viewportRect);
    if (!m_scrollOptions.visibleArea.isValid() || !target.isValid())
        target = viewportRect;
    // Pages outside the group on show are skipped in the loop below, as scrolling can't bring them
    // into view in modes 3 and 4.
    int firstShown = 0;
    int lastShown = n - 1;
    if (m_pageMode == 3) {
        firstShown = lastShown = m_pageSingleNumber;
    } else if (m_pageMode == 4) {
        firstShown = groupFirst(m_pageSingleNumber);
        lastShown = qMin(n - 1, firstShown + groupSize - 1);
    }
    // Stopping first lets the calculation start from the real position and not from the end of a
    // scroll that is being given up.
    if (m_kinScroll && !m_scrollOptions.smooth)
        QScroller::scroller(m_pView->viewport())->stop();
    QPointF p = currentScrollTarget();
    // Goes backwards so that the first entry is applied last. When the targets don't all fit, the
    // earliest in the list has the final say.
    for (int i = count - 1; i >= 0; --i) {
        const int page = pages.at(i);
        if (page < firstShown || page > lastShown)
            continue;
        QRectF r = rects.at(i);
        double margin = 50.0;
        // A null rectangle stands for the whole page, including the gap around it unless the mode
        // is 0, and needs no further margin.
        if (r.isNull()) {
            PageItem* item = pageItem(page);
            r = item ? item->boundingRect() : QRectF(docPageRect(page));
            if (m_pageMode != 0)
                r.adjust(-m_pageGap, -m_pageGap, m_pageGap, m_pageGap);
            margin = 0.0;
        }
        const QRect pix = sceneRectToZoomRect(r.translated(pageOrigin(page)));
        // The visible area as it would be at the position reached so far, not as it is on screen,
        // so each entry builds on the corrections of those after it in the list.
        const QRectF area = QRectF(target).translated(p);
        const QPointF shift = moveRectInside(QRectF(pix), area, margin, margin);
        // The shift is how far the target would have to move, and scrolling goes the opposite way.
        // A shift of -120 adds 120 to the position at weight 1 and 60 at weight 0.5.
        p -= weightAt(i) * shift;
    }
    scrollToPosition(QPoint(int(std::lround(p.x())), int(std::lround(p.y()))), m_scrollOptions.smooth);
}

// ---- the forms built on it

QRectF ZoreduvViewImpl::selectionItemRect(const TSelection& sel, int page) const
{
    // The result is relative to the page's origin, as makeVisible expects. An invalid rectangle
    // means that there is nothing to show on this page, which the caller then leaves out.
    if (!m_pScore || page < 0 || page >= pageCount() || sel.IsBackgr())
        return QRectF();
    // An item belongs to the page that holds its centre, so one reaching slightly over the edge
    // still counts. A null item belongs to none.
    auto onPage = [&](const QGraphicsItem* item) {
        return item && pageAtScenePos(item->sceneBoundingRect().center()) == page;
    };
    const QPointF origin = pageOrigin(page);
    QRectF r;
    // Selected drawing objects take precedence over the cursor, and their items are united. Those
    // no longer found in the score are passed over.
    if (!sel.drawObjs.isEmpty()) {
        for (const SelDrawObjEntry& e : sel.drawObjs) {
            const VozOvudo* owner = m_pScore->VoiceAt(e.pos);
            const NoteObj* obj = owner ? owner->GetNoteObj(e.pos.object) : nullptr;
            const DrawObj* drawObj = obj ? obj->GetDrawObj(e.index) : nullptr;
            if (!drawObj)
                continue;
            // The object's item built for this page (an object may show on several).
            if (const QGraphicsItem* item = drawObj->ItemAt(const_cast<ZoreduvViewImpl*>(this), page))
                r |= item->sceneBoundingRect();
        }
        return r.isValid() ? r.translated(-origin) : QRectF();
    }
    const VozOvudo* voice = m_pScore->VoiceAt(sel.cursor);
    if (!voice)
        return QRectF();
    // Items are looked up by the view they were built for. The cast only provides that key.
    QObject* key = const_cast<ZoreduvViewImpl*>(this);
    const NoteObj* obj = voice->GetNoteObj(sel.cursor.object);
    const QGraphicsItem* item = nullptr;
    if (!obj) {
        // Beyond the last object: the right edge of the voice's item.
        item = voice->findItem(key);
        if (!onPage(item))
            return QRectF();
        const QRectF v = item->sceneBoundingRect();
        // A strip one unit wide at the end of the voice, so the request concerns the end position
        // and not the whole voice.
        r = QRectF(v.right() - 1.0, v.top(), 1.0, v.height());
        return r.isValid() ? r.translated(-origin) : QRectF();
    }
    if (sel.lyricsMode) {
        // Only chords carry lyrics, so in lyrics mode any other object yields no item.
        const auto* chord = dynamic_cast<const NChord*>(obj);
        item = chord ? chord->itemFor(key, sel.verse) : nullptr;
    } else {
        item = obj->findItem(key);
    }
    if (!onPage(item))
        return QRectF();
    r = item->sceneBoundingRect();
    return r.isValid() ? r.translated(-origin) : QRectF();
}

// Turns each selection into up to five rectangles, all with the same page, weight and group
// number. The core method applies the list from the end, so for one selection the stave band, or
// else the cursor, has the last word over its item and the system start.
void ZoreduvViewImpl::makeVisible(const QVector<TSelection>& selections, const QVector<double>* weights)
{
    if (!m_pScore || (weights && weights->size() != selections.size()))
        return;
    QVector<int> pages;
    QVector<QRectF> rects;
    QVector<double> entryWeights;
    QVector<int> groups;
    for (int index = 0; index < selections.size(); ++index) {
        TSelection sel = selections.at(index);
        // Works on a copy, so the caller's selection stays as it was even if it no longer fits the
        // document.
        sel.MakeValid(doc());
        const bool background = sel.IsBackgr();
        const TPos& c = sel.cursor;
        const ::System* system = (!background && c.system >= 0 && c.system < m_pScore->NSystems())
                                     ? m_pScore->System(c.system)
                                     : nullptr;
        // Without a valid system, page 0 is used.
        const int page = background ? c.page : (system ? system->page : 0);
        const double w = weights ? weights->at(index) : 1.0;
        auto add = [&](const QRectF& r) {
            pages.append(page);
            rects.append(r);
            entryWeights.append(w);
            groups.append(index);
        };
        QRectF cursor = QRectF(m_pKeyboardManager->inputCursorRect(sel, false));
        // The cursor may have no extent. With both sides at zero the core method would take it for
        // a null rectangle and show the whole page.
        if (cursor.width() < 1.0)
            cursor.setWidth(1.0);
        if (cursor.height() < 1.0)
            cursor.setHeight(1.0);
        if (m_scrollOptions.stave >= 0 && system) {
            // Adds a band around one chosen stave, so it stays in view whichever stave holds the
            // cursor. The system's staves are searched for its index, which the test for
            // suppressed staves needs.
            const int layout = m_scrollOptions.stave;
            const Stave* stave = system->StaveByLayout(layout);
            int index0 = -1;
            for (int s = 0; s < system->NStaves(); ++s) {
                if (system->GetStave(s) == stave)
                    index0 = s;
            }
            if (stave && index0 >= 0 && !system->IsStaveSuppressed(index0)) {
                const double y = system->y + stave->y;
                // Five line distances to either side: with y at 100 and a line distance of 2, the
                // band runs from 90 to 110.
                const double d = 5.0 * stave->LineDist();
                QRectF band = cursor;
                band.setTop(y - d);
                band.setBottom(y + d);
                add(band);
            }
        }
        add(cursor);
        // The selection's own item, on its page drawn first.
        if (page >= 0 && page < pageCount()) {
            // The item exists only once its page is built. For a page built earlier this returns
            // at once.
            drawPage(page);
            const QRectF item = selectionItemRect(sel, page);
            if (item.isValid())
                add(item);
        }
        if (m_scrollOptions.fullCursorHeight && !background) {
            const QRect full = m_pKeyboardManager->inputCursorRect(sel, true);
            QRectF r = cursor;
            r.setTop(full.top());
            r.setBottom(full.bottom());
            add(r);
        }
        // A strip one unit wide at the system's left edge, at the cursor's height.
        if (m_scrollOptions.systemStart && !background && system) {
            QRectF r = cursor;
            r.setLeft(system->x);
            r.setWidth(1.0);
            add(r);
        }
    }
    if (pages.isEmpty())
        return;
    // The groups go along so that a page roll keeps the rectangles of one selection together.
    makeVisible(pages, rects, weights ? &entryWeights : nullptr, &groups);
}

// Unless forced, a selection that spans a range doesn't move the view, and only a plain cursor is
// followed.
void ZoreduvViewImpl::makeVisible(const TSelection& sel, bool force)
{
    if (!force && sel.anchor != sel.cursor)
        return;
    makeVisible(QVector<TSelection>{sel}, nullptr);
}

void ZoreduvViewImpl::makeVisible(int page, const QRectF& rect)
{
    makeVisible(QVector<int>{page}, QVector<QRectF>{rect}, nullptr, nullptr);
}

// Shows a page from the given fractions of its height and width onwards. The rectangle reaches to
// the page's lower right corner: a fractionY of 0.25 on a page 400 high moves the top down by 100
// and leaves 300.
void ZoreduvViewImpl::makeVisible(int page, double fractionY, double fractionX)
{
    if (!isDocShown() || page < 0 || page >= pageCount())
        return;
    QRectF r = QRectF(docPageRect(page));
    r.setTop(r.top() + fractionY * r.height());
    r.setLeft(r.left() + fractionX * r.width());
    makeVisible(page, r);
}

void ZoreduvViewImpl::showPage(int page)
{
    makeVisible(page, 0.0, 0.0);
}

// ---- waiting and completing

void ZoreduvViewImpl::waitForMakeVisible()
{
    // The events handled in the loop may delete this object. The guard turns null then, and no
    // member may be touched afterwards, not even the counter.
    QPointer<ZoreduvViewImpl> guard(this);
    // Raised while events run inside this call, and lowered again only if the object still exists.
    ++m_reentrancy;
    while (guard && (isScrollerMoving() || (m_pPageAnim && m_pPageAnim->isAnimating()))) {
        // Scroller and animation advance through events, so these must run for the wait to end.
        // User input stays queued, so it can't start new movements meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!guard)
            return;
        // A short pause keeps the loop from taking a whole processor core.
        QThread::msleep(10);
    }
    if (guard)
        --m_reentrancy;
}

void ZoreduvViewImpl::finishMakeVisible()
{
    if (m_pPageAnim)
        m_pPageAnim->finishMakeVisible();
}

// ---- scroll bars and keyboard navigation

void ZoreduvViewImpl::on_scrollBarPageH(int nDir)
{
    // A page is the viewport's width times a factor, and nDir gives the sign. With a width of 600
    // and a factor of 0.9, one step is 540 pixels.
    const QPoint p = scrollPos(m_pView)
                     + QPoint(nDir * int(std::lround(m_pView->viewport()->width() * m_pageStepFactor)), 0);
    scrollToPosition(p, m_scrollOptions.smooth);
    // Stamped in addition to the scroll itself, as scrollToPosition also serves scrolling that the
    // user didn't ask for and leaves the clock alone.
    m_lastManualScroll = elapsedSecs();
}

void ZoreduvViewImpl::on_scrollBarPageV(int nDir)
{
    const QPoint p = scrollPos(m_pView)
                     + QPoint(0, nDir * int(std::lround(m_pView->viewport()->height() * m_pageStepFactor)));
    scrollToPosition(p, m_scrollOptions.smooth);
    m_lastManualScroll = elapsedSecs();
}

void ZoreduvViewImpl::on_scrollBarValueChanged()
{
    // Any change of the bars counts here, whatever caused it. It is therefore kept apart from
    // m_lastManualScroll, which this method must not touch.
    m_lastScrollChange = elapsedSecs();
    if (m_pScore)
        m_pMouseInputManager->updateInput(1);
}

void ZoreduvViewImpl::on_scrollBarActionTriggered()
{
    m_lastManualScroll = elapsedSecs();
}

void ZoreduvViewImpl::triggerManualScroll()
{
    m_lastManualScroll = elapsedSecs();
}

// Always goes to the left edge, and to the top only on request. Otherwise the vertical position
// stays.
void ZoreduvViewImpl::scrollToStart(bool toTop)
{
    const QPoint p(0, toTop ? 0 : scrollPos(m_pView).y());
    scrollToPosition(p, m_scrollOptions.smooth);
    m_lastManualScroll = elapsedSecs();
}

// The counterpart at the right edge, with the bottom on request. The bars' maximum is the last
// position that can be reached, so the clamping changes nothing.
void ZoreduvViewImpl::scrollToEnd(bool toBottom)
{
    const QPoint p(m_pView->horizontalScrollBar()->maximum(),
                   toBottom ? m_pView->verticalScrollBar()->maximum() : scrollPos(m_pView).y());
    scrollToPosition(p, m_scrollOptions.smooth);
    m_lastManualScroll = elapsedSecs();
}

// A positive fraction scrolls down and a negative one up: 0.25 of a viewport 600 high moves by
// 150.
void ZoreduvViewImpl::scrollByViewportFraction(double fraction)
{
    const QPoint p = scrollPos(m_pView) + QPoint(0, int(std::lround(m_pView->viewport()->height() * fraction)));
    scrollToPosition(p, m_scrollOptions.smooth);
    m_lastManualScroll = elapsedSecs();
}

// ---- the manual-scroll clock

bool ZoreduvViewImpl::isUserScrolling() const
{
    if (m_pView->horizontalScrollBar()->isSliderDown() || m_pView->verticalScrollBar()->isSliderDown())
        return true;
    if (m_kinScroll) {
        const QScroller::State state = QScroller::scroller(m_pView->viewport())->state();
        // The state Scrolling is left out on purpose of this test, as scrollTo puts the scroller
        // into it as well and it would not tell a user's flick from the program's own movement.
        if (state == QScroller::Pressed || state == QScroller::Dragging)
            return true;
    }
    return m_pPageAnim && m_pPageAnim->isUserPageTurn();
}

// Gives the seconds since the user last scrolled: 0 while it is still going on, and the largest
// double if it has never happened. A caller can thus compare it with a waiting time without
// special cases.
double ZoreduvViewImpl::lastManualScrollTime() const
{
    if (isUserScrolling())
        return 0.0;
    if (m_lastManualScroll == 0.0)
        return std::numeric_limits<double>::max();
    return elapsedSecs() - m_lastManualScroll;
}

// ---- animation hints

void ZoreduvViewImpl::startAnim(bool bAllowTiles)
{
    // The hint is combined before the running flag is set, so an old hint counts only if its
    // animation still runs. A start with true followed by one with false keeps true, but after
    // stopAnim a start with false gives false.
    m_motion.animHint = (m_motion.animRunning && m_motion.animHint) || bAllowTiles;
    m_motion.animRunning = true;
    adaptShowPixCache();
}

void ZoreduvViewImpl::stopAnim()
{
    // The hint may stay as it is, since it is read only together with the running flag.
    m_motion.animRunning = false;
    adaptShowPixCache();
}

void ZoreduvViewImpl::triggerAnim(bool bAllowTiles)
{
    // Follows the same rule as startAnim: a hint given earlier in the same short animation is
    // kept, and one from a finished animation is not.
    m_motion.shortAnimHint = (m_motion.shortAnim && m_motion.shortAnimHint) || bAllowTiles;
    m_motion.shortAnim = true;
    // Each trigger renews the time, so repeated triggers count as one continuing animation,
    // measured from the last of them.
    m_shortAnimTime = elapsedSecs();
    adaptShowPixCache();
}
