// The score view's part of the export: the export document is shown in the
// view, every page is drawn before the document is saved, and the PDF is
// printed through the view.
#include "export/RecogExportViewSteps.h"

#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "placement/CollisionRecord.h"
#include "placement/NoteStaveOverlapCheck.h"
#include "scoredoc/Score.h"
#include "scoreedit/ScorePropsStave.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsStaveGeneral.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPdfWriter>
#include <QSet>

namespace {

// A distance that has grown this many steps without making room is given
// back and left as it was; a page takes at most kClearancePageSteps steps.
const int kClearanceMaxSteps = 30;
const int kClearancePageSteps = 200;
// The placement hint that chord symbols are made with
// (ZoreduvDrawObj::createChordSymbol): the objects on notes that keep the
// clearance; tuplet brackets and the like do not.
const int kChordSymbolHint = 11;

// Where two things stand closer than the clearance: the stave whose distance
// grows, above it or below it.
struct ClearanceConflict
{
    Stave* stave = nullptr;
    bool above = true;
};

// The clearance around the chord symbols and the page texts: half a line
// distance of the stave concerned, in scene units.
double clearanceOf(const Stave* stave)
{
    return stave->LineDist() / 2.0;
}

// What comes into area (scene coordinates) of item's scene: the records of
// the items the rectangle touches, item itself left out.
QList<CollisionRecord> recordsIn(QGraphicsItem* item, const QRectF& area)
{
    QGraphicsScene* scene = item ? item->scene() : nullptr;
    if (!scene || !area.isValid())
        return {};
    QGraphicsRectItem probe(area);
    probe.setPen(Qt::NoPen);
    probe.setVisible(false);
    scene->addItem(&probe);
    const QList<CollisionRecord> records = collidingItems(&probe, item);
    scene->removeItem(&probe);
    return records;
}

// What comes within margin of item: the records of the items that a
// rectangle round item's box, grown by margin, touches.
QList<CollisionRecord> recordsNear(QGraphicsItem* item, double margin)
{
    const QRectF box = item ? item->sceneBoundingRect() : QRectF();
    if (!box.isValid())
        return {};
    return recordsIn(item, box.adjusted(-margin, -margin, margin, margin));
}

// The line a page text stands on: its box, grown by margin above and below,
// across the whole width of the page. Nothing of the music stands beside a
// title either, where it would read as part of it.
QRectF pageTextLine(ZoreduvViewImpl* impl, int page, const QRectF& box, double margin)
{
    const PageItem* pageItem = impl->pageItem(page);
    const QRectF paper = pageItem ? pageItem->mapRectToScene(pageItem->pageRect()) : box;
    return QRectF(paper.left(), box.top() - margin, paper.width(), box.height() + 2 * margin);
}

bool staveStandsAbove(const Stave* a, const Stave* b)
{
    const int systemA = a->system->FindIndex();
    const int systemB = b->system->FindIndex();
    return systemA != systemB ? systemA < systemB : a->FindIndex() < b->FindIndex();
}

// The first shown stave of system, or null.
Stave* firstShownStave(System* system)
{
    const int first = system ? system->StaveNotSuppressedNext(0) : -1;
    return first >= 0 && first < system->NStaves() ? system->GetStave(first) : nullptr;
}

// A page text (the title) closer than the clearance to a system below it, or
// something of that system beside it on its line: the system moves down, its
// first shown stave gets more room above.
bool findPageTextConflict(ZoreduvDoc* doc, ZoreduvViewImpl* impl, Score* score, int page,
                          const QSet<Stave*>& givenUp, ClearanceConflict& out)
{
    // The clearance is that of the page's first system.
    Stave* pageTop = nullptr;
    for (int s = 0; s < score->NSystems() && !pageTop; ++s) {
        if (score->System(s) && score->System(s)->page == page)
            pageTop = firstShownStave(score->System(s));
    }
    if (!pageTop)
        return false;
    // The objects on the page itself, not on a note: the title and the page number.
    for (ZoreduvDrawObj* pageObject : TPos(-1, 0, 0, 0, 0, 0, 0).DrawObjs(doc)) {
        DrawObj* obj = pageObject ? pageObject->drawObj() : nullptr;
        QGraphicsItem* item = obj ? obj->ItemAt(impl, page) : nullptr;
        if (!item || !item->isVisible())
            continue;
        const QRectF box = item->sceneBoundingRect();
        if (!box.isValid())
            continue;
        for (const CollisionRecord& record : recordsIn(item, pageTextLine(impl, page, box, clearanceOf(pageTop)))) {
            System* system = record.stave ? record.stave->system : nullptr;
            if (!system || system->page != page)
                continue;
            Stave* top = firstShownStave(system);
            const StaveItem* row = top ? top->staveItems.value(impl, nullptr) : nullptr;
            // Only a text above the system moves it; one beside or below it stays.
            if (!row || box.center().y() >= row->sceneBoundingRect().top() || givenUp.contains(top))
                continue;
            out.stave = top;
            out.above = true;
            return true;
        }
    }
    return false;
}

// A chord symbol closer than the clearance to a note of another stave (a
// note with ledger lines reaching towards it): the distance between the
// two staves grows on the symbol's side.
bool findSymbolConflict(ZoreduvViewImpl* impl, Score* score, int page, const QSet<Stave*>& givenUp,
                        ClearanceConflict& out)
{
    for (int s = 0; s < score->NSystems(); ++s) {
        System* system = score->System(s);
        if (!system || system->page != page)
            continue;
        for (int st = 0; st < system->NStaves(); ++st) {
            if (system->IsStaveSuppressed(st))
                continue;
            Stave* stave = system->GetStave(st);
            const double margin = clearanceOf(stave);
            for (int v = 0; v < stave->NVoices(); ++v) {
                if (stave->IsVoiceSuppressed(v))
                    continue;
                for (const NoteObj* obj : stave->GetVoice(v)->objects) {
                    for (int d = 0; d < obj->NDrawObjs(); ++d) {
                        const DrawObj* symbol = obj->GetDrawObj(d);
                        QGraphicsItem* item = symbol->EffectivePlacementHint() == kChordSymbolHint
                                                  ? symbol->Item(impl)
                                                  : nullptr;
                        if (!item || !item->isVisible())
                            continue;
                        for (const CollisionRecord& record : recordsNear(item, margin)) {
                            Stave* other = record.stave;
                            if (record.kind != 0 || !other || other == stave || !other->system
                                || other->system->page != page
                                || !NoteStaveOverlapCheck::countsAsObstacle(record.noteObj))
                                continue;
                            if (givenUp.contains(stave))
                                continue;
                            out.stave = stave;
                            out.above = staveStandsAbove(other, stave);
                            return true;
                        }
                    }
                }
            }
        }
    }
    return false;
}

TSelection staveCursor(const Stave* stave)
{
    TSelection sel;
    sel.cursor = TPos(stave->system->FindIndex(), stave->FindIndex(), 0, 0, 0, 0, 0);
    sel.Reset();
    return sel;
}

void settle(ZoreduvDoc* doc)
{
    Score* score = ZoreduvDoc::score(doc);
    if (score && score->changeCollector.isPending())
        score->changeCollector.flush();
}

// Chord symbols keep half a line distance from the notes of other staves,
// and the page texts (the title) from the first system below them: the
// distance on the symbol's side, or above the system under the text, grows
// step by step. The collision pass of the view leaves them alone as long as
// they do not overlap.
void keepClearances(ZoreduvDoc* doc, ZoreduvView& view, int page)
{
    ZoreduvViewImpl* impl = ZoreduvView::impl(&view);
    Score* score = ZoreduvDoc::score(doc);
    if (!impl || !score)
        return;
    QSet<Stave*> givenUp;
    Stave* current = nullptr;
    bool currentAbove = true;
    ScorePropsStave kept;
    int steps = 0;
    for (int pageSteps = 0; pageSteps < kClearancePageSteps && page < doc->numPages(); ++pageSteps) {
        settle(doc);
        view.forcePageDraw(page);
        ClearanceConflict conflict;
        if (!findPageTextConflict(doc, impl, score, page, givenUp, conflict)
            && !findSymbolConflict(impl, score, page, givenUp, conflict))
            return;
        if (conflict.stave != current || conflict.above != currentAbove) {
            current = conflict.stave;
            currentAbove = conflict.above;
            steps = 0;
            const TSelection sel = staveCursor(current);
            doc->getStaveProps(sel, kept);
        }
        TSelection sel = staveCursor(current);
        ScorePropsStave props;
        doc->getStaveProps(sel, props);
        int& distance = currentAbove ? props.general.distTop : props.general.distBottom;
        if (steps >= kClearanceMaxSteps || distance + 1 > ScorePropsStaveGeneral::_MAX_DIST) {
            doc->setStaveProps(sel, kept);
            givenUp.insert(current);
            current = nullptr;
            continue;
        }
        ++distance;
        ++steps;
        doc->setStaveProps(sel, props);
    }
}

} // namespace

void recogExportShowInView(ZoreduvView* view, ZoreduvDoc* doc)
{
    if (view && doc)
        view->setDoc(doc);
}

void recogExportDrawAllPages(ZoreduvView* view, ZoreduvDoc* doc)
{
    if (!view || !doc)
        return;
    for (int page = 0; page < doc->numPages(); ++page)
        view->forcePageDraw(page);
}

void recogExportMakeRoomBetweenStaves(ZoreduvDoc* doc)
{
    // The view is a widget: a host without a widget application keeps the
    // distances of the template.
    if (!doc || doc->numPages() == 0 || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    ZoreduvView view;
    view.setPageMode(1);
    view.setDoc(doc);
    // A collision that cannot be resolved keeps its distance; the rest of
    // the score is still worked through page by page. The collisions the
    // view reports are those of overlapping staves; the clearances round the
    // chord symbols and the page texts come after them.
    for (int page = 0; page < doc->numPages(); ++page) {
        doc->resolveStaveCollisions(page, &view);
        keepClearances(doc, view, page);
    }
    settle(doc);
    view.setDoc(nullptr);
}

bool recogExportSavePdf(ZoreduvView* view, ZoreduvDoc* doc, QPdfWriter& writer, QString& error)
{
    if (!view || !doc) {
        error = QCoreApplication::translate("RecogExport",
                                            "Fehler: Der PDF-Export ist nicht verfügbar, weil die Partituransicht fehlt.");
        return false;
    }
    view->setDoc(doc);
    if (!view->savePDF(&writer)) {
        error = view->lastError();
        return false;
    }
    return true;
}
