// The view implementation: coordinates, pages under points and hit queries.
#include "view/ZoreduvViewImpl.h"

#include "base/Clef.h"
#include "base/Key.h"
#include "base/Meter.h"
#include "interact/KeyboardManager.h"
#include "items/ChordItem.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/NoteHead.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"

#include <cmath>
#include <limits>

namespace {

// Maps between scene, zoomed pixels, viewport and page-local coordinates, and finds the page,
// position and pitch at a point. Point queries go from the viewport to the scene, then to a page
// through pageAtScenePos() and pageOrigin(), and from there into system and stave. The page mode
// decides how pages are laid out and searched. Page numbers out of range are clamped or answered
// with a neutral value, depending on the method.
int roundAway(double v)
{
    // Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5)
    // alone would give -2.
    return int(v < 0.0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

} // namespace

PageItem* ZoreduvViewImpl::pageItem(int page) const
{
    // Never reads outside the list: a page out of range has no item.
    if (page < 0 || page >= m_pPageItem.size())
        return nullptr;
    return m_pPageItem.at(page);
}

QPoint ZoreduvViewImpl::pageOrigin(int page) const
{
    if (!hasDoc() || page < 0 || page >= m_pageP0.size())
        return QPoint(0, 0);
    return m_pageP0.at(page);
}

QRect ZoreduvViewImpl::pageRect(int page) const
{
    // Page count and item list can differ in length, so the shorter one limits the index. A page
    // out of range is clamped, not refused: with three pages, 7 is answered as page 2.
    const int n = qMin(pageCount(), m_pPageItem.size());
    if (!hasDoc() || n == 0)
        return QRect();
    page = qBound(0, page, n - 1);
    return pageItemSceneRect(page).toRect();
}

QRect ZoreduvViewImpl::pagePixRect(int page) const
{
    const int n = qMin(pageCount(), m_pPageItem.size());
    if (!hasDoc() || n == 0)
        return QRect();
    page = qBound(0, page, n - 1);
    // toAlignedRect() takes in every pixel the page touches, even partly, whereas pageRect()
    // rounds to the nearest integers.
    return m_pView->viewportTransform().mapRect(pageItemSceneRect(page)).toAlignedRect();
}

QRect ZoreduvViewImpl::sceneRectToZoomRect(const QRectF& rect) const
{
    const QRectF m = viewTransform().mapRect(rect);
    const int left = roundAway(m.left());
    const int top = roundAway(m.top());
    const int right = roundAway(m.right());
    const int bottom = roundAway(m.bottom());
    // The size comes from the rounded edges, so rectangles sharing an edge also share it in
    // pixels. Edges at 0.4 and 10.6 become 0 and 11, width 11, although the exact width is 10.2.
    // Width and height never fall below 1.
    return QRect(left, top, qMax(1, right - left), qMax(1, bottom - top));
}

QSize ZoreduvViewImpl::scrollOffset() const
{
    const QTransform t = m_pView->viewportTransform();
    // Scrolling shows up as a negative translation of the viewport transform, so the sign is
    // turned: dx of -120 is an offset of 120.
    return QSize(roundAway(-t.dx()), roundAway(-t.dy()));
}

QSize ZoreduvViewImpl::sceneZoomSize() const
{
    return sceneRectToZoomRect(QRectF(0, 0, m_sceneSize.width(), m_sceneSize.height())).size();
}

QRect ZoreduvViewImpl::pageZoomRect(int page) const
{
    if (!hasDoc() || page < 0 || page >= pageCount() || page >= m_pPageItem.size())
        return QRect(0, 0, 1, 1);
    if (m_pageMode == 0 || (m_pScore && m_pScore->HasSpecialPageWidths()))
        return sceneRectToZoomRect(pageItemSceneRect(page));
    const QRect r0 = sceneRectToZoomRect(pageItemSceneRect(0));
    const QRect s0 = sceneRectToZoomRect(singlePageSceneRect(0));
    const QRect sp = sceneRectToZoomRect(singlePageSceneRect(page));
    // The page keeps its own single-page position, shifted by the distance between page 0's two
    // rectangles, and takes page 0's size. With r0 at (10, 10), s0 at (0, 0) and sp at (500, 0)
    // the result starts at (510, 10).
    return QRect(sp.topLeft() + r0.topLeft() - s0.topLeft(), r0.size());
}

QRectF ZoreduvViewImpl::pageFrameSceneRect(int page, double inset) const
{
    if (m_pageMode == 0)
        return pageItemSceneRect(page);
    QRectF r(pageZoomRect(page));
    // Each direction is inset only if something remains: with an inset of 4, a width of 9 shrinks
    // to 1 and a width of 8 stays.
    if (r.width() > 2 * inset) {
        r.setLeft(r.left() + inset);
        r.setRight(r.right() - inset);
    }
    if (r.height() > 2 * inset) {
        r.setTop(r.top() + inset);
        r.setBottom(r.bottom() - inset);
    }
    // The inset was taken in zoomed pixels; mapping back keeps the frame equally wide on screen at
    // different zooms.
    return viewTransform().inverted().mapRect(r);
}

int ZoreduvViewImpl::pageAtPix(const QPoint& point) const
{
    return pageAtScenePos(m_pView->mapToScene(point));
}

int ZoreduvViewImpl::pageAtScenePos(const QPointF& q) const
{
    const int n = qMin(pageCount(), m_pageP0.size());
    if (!hasDoc() || n == 0)
        return 0;
    if (m_pageMode == 3)
        return m_pageSingleNumber;
    if (m_pageMode == 0) {
        // Searching from the end finds the last page whose top is not below the point, so a gap
        // belongs to the page above it. With tops at 0, 1000 and 2000, y = 1500 gives page 1. This
        // needs tops that grow with the page number.
        for (int i = n - 1; i >= 1; --i) {
            if (m_pageP0.at(i).y() <= q.y())
                return i;
        }
        return 0;
    }
    int first = 0;
    int last = n - 1;
    if (m_pageMode == 4) {
        // Only the shown group is searched. With page 5 and three columns, first is 5 - 2 = 3 and
        // last is 5, or less at the end of the document.
        first = m_pageSingleNumber - m_pageSingleNumber % qMax(1, m_columns);
        last = qMin(n - 1, first + qMax(1, m_columns) - 1);
    }
    int best = first;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = first; i <= last; ++i) {
        const QPointF c = QRectF(docPageRect(i)).translated(m_pageP0.at(i)).center();
        const double distance = std::hypot(c.x() - q.x(), c.y() - q.y());
        // The nearest page centre wins, so points between or beside pages still get a page; on a
        // tie the lower number stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

int ZoreduvViewImpl::currentVisPage() const
{
    if (!hasDoc())
        return -1;
    if (m_pageMode == 0 || m_pageMode == 3 || m_pageMode == 4)
        return m_currentPage;
    const QRectF visible = m_pView->mapToScene(m_pView->viewport()->rect()).boundingRect();
    // A current page that is wholly visible stays current, even if another page shows a larger
    // area.
    if (m_currentPage >= 0 && visible.contains(pageItemSceneRect(m_currentPage)))
        return m_currentPage;
    int best = -1;
    double bestArea = 0.0;
    for (int i = 0; i < m_pPageItem.size(); ++i) {
        const QRectF common = pageItemSceneRect(i).intersected(visible);
        const double area = common.width() * common.height();
        // Pages outside the view have a common area of 0 and cannot win; if none is visible, the
        // current page is returned.
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best >= 0 ? best : m_currentPage;
}

bool ZoreduvViewImpl::posAndPitchAtPix(const QPoint& point, const QMap<int, int>& voiceOfStave, bool f1, bool f2,
                                       bool f3, bool soundingPitch, bool& flag, TPos& pos, int& pitch)
{
    if (!m_pScore || m_pScore->NSystems() == 0 || pageCount() == 0)
        return false;
    const QPointF q = m_pView->mapToScene(point);
    const int page = pageAtScenePos(q);
    QPoint local = (q - QPointF(pageOrigin(page))).toPoint();
    const int systemIndex = m_pScore->SystemAtPoint(page, local);
    if (systemIndex < 0 || systemIndex >= m_pScore->NSystems())
        return false;
    const ::System* system = m_pScore->System(systemIndex);
    local -= QPoint(system->x, system->y);
    const int staveIndex = system->StaveAt(local.y());
    if (staveIndex < 0 || staveIndex >= system->NStaves())
        return false;
    const Stave* stave = system->GetStave(staveIndex);
    local.ry() -= stave->y;
    const int nVoices = stave->NVoices();
    if (nVoices == 0)
        return false;
    int voiceIndex = qBound(0, stave->activeVoice, nVoices - 1);
    const auto it = voiceOfStave.constFind(stave->layoutIndex);
    if (it != voiceOfStave.constEnd()) {
        // The value -2 splits a two-voice stave at its origin: above it voice 0 is taken, from y =
        // 0 downwards voice 1. On staves with another number of voices -2 matches neither branch,
        // and the active voice remains.
        const int v = it.value();
        if (v == -2 && nVoices == 2)
            voiceIndex = local.y() >= 0 ? 1 : 0;
        else if (v >= 0 && v < nVoices)
            voiceIndex = v;
    }
    const VozOvudo* voice = stave->GetVoice(voiceIndex);
    int index = 0;
    int column = 0;
    int cursorX = 0;
    if (!voice->GetHitObj(local, f1, f2, f3, &flag, &index, &column, &cursorX))
        return false;
    // The position is written before the pitch is checked, so pos, flag and even pitch may have
    // changed when the method returns false.
    pos = TPos(systemIndex, staveIndex, voiceIndex, index, column, 0, 0);
    Clef clef;
    Key key;
    Meter meter;
    voice->GetClefKeyMeter(index, &clef, &key, &meter);
    // The key's stored code k gives t = 7 for code 0, else 4k mod 7 (the key's diatonic pitch).
    const int d = clef.InputPitch() - key.DiatonicPitch();
    const int lineDist = qMax(1, stave->LineDist());
    const int y = local.y();
    // Counts half line distances from the stave origin, upwards positive. With lineDist 10, y = -5
    // gives 30 / 20 = 1, y = -10 gives 50 / 20 = 2 and y = 10 gives 50 / -20 = -2. The separate
    // cases keep the numerator positive, so that truncation rounds alike on both sides.
    const int s = y > 0 ? (lineDist + 4 * y) / (-2 * lineDist) : (lineDist - 4 * y) / (2 * lineDist);
    const int step = s + d;
    if (step < -64 || step > 63 || key.DiatonicPitch() + clef.Base() + step >= 70)
        return false;
    const int chromatic = NoteHead::ChromaticOf(step, 0, clef, key);
    if (chromatic == NoteHead::ChromaticBelowRange)
        return false;
    pitch = chromatic;
    if (soundingPitch) {
        if (const CStaveLayout* layout = stave->Layout())
            pitch += layout->transpose;
    }
    // Tested after transposition: a pitch of 120 with a transpose of 12 gives 132 and is refused.
    return pitch >= 0 && pitch <= 127;
}

QRect ZoreduvViewImpl::cursorRect(const TSelection& sel) const
{
    if (!m_pScore)
        return QRect();
    const bool full = m_cursorFlags.testFlag(ZoreduvView::CURSOR_LONG);
    const int page = sel.cursor.GetPage(doc());
    return m_pKeyboardManager->inputCursorRect(sel, full).translated(pageOrigin(page));
}

QRectF ZoreduvViewImpl::noteObjItemRect(const TPos& pos, int head)
{
    const ZoreduvDoc* d = doc();
    if (!m_pScore || !d || pos.system < 0 || !pos.IsValid(d) || !pos.IsNotRight(d))
        return QRectF();
    // The page is drawn before findItem() looks for the item, so this query can change the scene.
    forcePageDraw(pos.GetPage(d));
    const VozOvudo* voice = m_pScore->VoiceAt(pos);
    NoteObj* obj = voice ? voice->GetNoteObj(pos.object) : nullptr;
    QGraphicsItem* item = obj ? obj->findItem(this) : nullptr;
    if (!item)
        return QRectF();
    // A negative head asks for the whole item; otherwise the item must be a chord that has a head
    // with this index.
    if (head < 0)
        return item->sceneBoundingRect();
    auto* chordItem = dynamic_cast<ChordItem*>(item);
    if (!chordItem || !chordItem->chord() || head >= chordItem->chord()->NHeads())
        return QRectF();
    return chordItem->mapRectToScene(chordItem->headRect(head, false));
}

QRect ZoreduvViewImpl::mapRectToViewport(const QRectF& sceneRect) const
{
    return m_pView->viewportTransform().mapRect(sceneRect).toAlignedRect();
}
