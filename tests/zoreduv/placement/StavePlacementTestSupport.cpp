/*
 * Builds a score from system texts, lays its staves on a page of a graphics scene and lets a test
 * put boxes and obstacles at known heights. The constructor sets the stave positions first, then
 * makes the page, then fills the build context that items are later created with. Heights go in as
 * half stave spaces, are turned into page units through step, and are read back in the same unit
 * by at. The score and the page belong to the scene object, which takes them down in a fixed
 * order.
 */
#include "StavePlacementTestSupport.h"

#include "../model/ScoreText.h"

#include "items/BaseItem.h"
#include "items/DrawObjItem.h"
#include "items/NoteObjItem.h"
#include "layout/CScoreLayout.h"
#include "layout/LayoutBracket.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvViewImpl.h"

#include <cmath>

PlacementBox::PlacementBox(NoteObj* note, int kind, const QRect& box)
    : type(kind), p1(box.topLeft()), size(box.size())
{
    owner = note;
    anchorMode.placement = AnchorMode::PlacementAuto;
}

void PlacementBox::createItem(ItemBuildContext& context, const QPoint*)
{
    // Counts the calls, so a test can tell a rebuilt item from one left standing.
    ++itemsMade;
    auto* item = new DrawObjItem(this, context);
    // The rectangle starts at the item's own origin because setPos below adds p1; with p1 in both
    // places the box would stand at twice its offset.
    item->addRect(QRectF(QPointF(0, 0), QSizeF(size)));
    registerDrawObjItem(this, item, context);
    item->setPos(p1);
}

// Plays back what the test has set: the move is added to p1 and adjustAnswer returned. A side of 0
// counts as undecided and takes hintSide; any other side, or a null pointer, is left alone.
int PlacementBox::AdjustToNotes(int mode, int* side)
{
    adjustMode = mode;
    p1.ry() += adjustMove;
    if (side && *side == 0)
        *side = hintSide;
    return adjustAnswer;
}

PlacementScene::PlacementScene(const QStringList& systems, int distance, bool withView)
    : view(withView ? new ViewTestFixture : nullptr), score(scoretext::score(systems))
{
    score->layout.autoPlacementVersion = 2;
    // The height runs on across systems, whose own y stays 0. With three staves a system and a
    // distance of 3000 they stand at 1000, 4000 and 7000, and the next system begins at 10000.
    int y = 1000;
    for (int s = 0; s < score->NSystems(); ++s) {
        System* system = score->System(s);
        system->y = 0;
        system->page = 0;
        for (int k = 0; k < system->NStaves(); ++k) {
            system->GetStave(k)->y = y;
            y += distance;
        }
    }
    page = new PageItem(nullptr, 0, 0.0, QPointF(0.0, 500.0), QRectF(0, 0, 21000, 29700), QRectF(0, 0, 21000, 29700),
                        0.0, 0, nullptr);
    scene.addItem(page);
    context.host = view ? view->impl() : nullptr;
    context.scene = &scene;
    context.parentItem = page;
    context.pageItem = page;
    if (!view)
        return;
    for (int s = 0; s < score->NSystems(); ++s) {
        System* system = score->System(s);
        for (int k = 0; k < system->NStaves(); ++k) {
            Stave* row = system->GetStave(k);
            auto* item = new StaveItem(row, view->impl(), row->Pos(), 0, 4000);
            item->setParentItem(page);
        }
    }
}

PlacementScene::~PlacementScene()
{
    // Deleting the page also deletes its child items and takes it off the scene, while the score
    // they were built from still exists.
    delete page;
    page = nullptr;
    // The score goes before the view's library.
    score.reset();
}

Stave* PlacementScene::stave(int k, int system) const
{
    return score->System(system)->GetStave(k);
}

NoteObj* PlacementScene::object(int k, int index, int voice, int system) const
{
    return stave(k, system)->GetVoice(voice)->GetNoteObj(index);
}

// Integer half of the line distance in system 0; obstacle and box scale by it for other systems
// too.
int PlacementScene::step(int k) const
{
    return stave(k)->LineDist() / 2;
}

// With the stave at 1000 and a step of 50, -1.5 halves give 1000 - 75 = 925: negative values lie
// above the origin.
int PlacementScene::y(int k, double halves) const
{
    return stave(k)->Pos().y() + int(std::lround(halves * step(k)));
}

NoteObjItem* PlacementScene::obstacle(int k, int index, double top, double bottom, int system)
{
    NoteObj* obj = object(k, index, 0, system);
    auto* item = new NoteObjItem(obj, nullptr);
    const double s = step(k);
    // Both corners are relative to the stave's position set below, so bottom is a second height
    // and not an extent, unlike h in box.
    item->addRect(QRectF(QPointF(0, top * s), QPointF(4000, bottom * s)));
    item->setParentItem(page);
    item->setPos(stave(k, system)->Pos());
    return item;
}

PlacementBox* PlacementScene::box(int k, int index, double top, double h, int type, int x, int w, int system)
{
    NoteObj* owner = object(k, index, 0, system);
    const int yTop = stave(k, system)->Pos().y() + int(std::lround(top * step(k)));
    auto* obj = new PlacementBox(owner, type, QRect(x, yTop, w, int(std::lround(h * step(k)))));
    owner->InsertDrawObj(obj);
    // Written again after the insertion, so the owner holds whatever InsertDrawObj does with it.
    obj->owner = owner;
    return obj;
}

// The reverse of y, divided as double so that a box between two half spaces keeps its fraction.
double PlacementScene::at(const PlacementBox* box, int k) const
{
    return double(box->p1.y() - stave(k)->Pos().y()) / step(k);
}

// -1 tells an item that is null or no BaseItem from one that has 0 marks.
int PlacementScene::marks(QGraphicsItem* item) const
{
    auto* base = dynamic_cast<BaseItem*>(item);
    return base ? base->collisionMarks() : -1;
}

int PlacementScene::staveCollisions() const
{
    return page->staveCollisions().size();
}

void PlacementScene::makeBrace(int upper)
{
    // Clearing the list only drops the pointers, so the old brackets are deleted first. The new
    // one joins stave upper to the one below it.
    qDeleteAll(score->layout.brackets);
    score->layout.brackets.clear();
    score->layout.SetBracket(upper, upper + 1, 2);
}
