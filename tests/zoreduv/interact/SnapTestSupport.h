#pragma once

// A score view with graphic objects for the snapping, anchor and marker
// tests: one page of music with editing interaction on.
#include "../view/ViewTestSupport.h"

#include "drawobj/CRectEllipseObj.h"
#include "items/trackers/TrackerItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <memory>

#include <gtest/gtest.h>

struct SnapView
{
    explicit SnapView(const QStringList& systems = {QStringLiteral("treble 4/4 c4 d e f | g a b c'")})
    {
        score = viewTestScore(systems);
        f.view->setPageMode(1);
        f.view->resize(900, 700);
        f.view->setInteractionFlags(0xFFFF, 0xFFFF);
        f.view->setDoc(score->zoreduvDoc);
        f.view->forcePageDraw(0);
    }
    ~SnapView() { score.reset(); }

    ZoreduvViewImpl* impl() const { return f.impl(); }
    VozOvudo* voice(int system = 0, int stave = 0, int v = 0) const
    {
        return score->System(system)->GetStave(stave)->GetVoice(v);
    }
    // The index-th chord of the voice.
    NoteObj* chord(int index, int system = 0) const
    {
        int n = 0;
        for (NoteObj* obj : voice(system)->objects) {
            if (obj->IsChord() && n++ == index)
                return obj;
        }
        return nullptr;
    }
    // A rectangle on owner between two corners in object units (relative to
    // the owner's anchor point), manually placed so the layout leaves it.
    CRectEllipseObj* rect(NoteObj* owner, QPoint a, QPoint b)
    {
        auto* r = new CRectEllipseObj(owner, 0);
        r->point1 = a;
        r->point2 = b;
        r->filled = false;
        r->noAdjust = true;
        r->SetPlacement(2);
        owner->InsertDrawObj(r);
        return r;
    }
    // Rebuilds the page items after objects were added.
    void rebuild()
    {
        impl()->invalidatePages(0, 0);
        f.view->forcePageDraw(0);
    }
    TSelection selectionOf(const QList<DrawObj*>& objects) const
    {
        TSelection sel = impl()->selection();
        sel.Reset();
        sel.drawObjs.clear();
        for (DrawObj* o : objects) {
            TPos pos;
            pos.page = 0;
            o->Owner()->GetPos(pos);
            sel.cursor = pos;
            sel.drawObjs.append(SelDrawObjEntry{pos, o->Owner()->DrawObjIndex(o)});
        }
        sel.anchor = sel.cursor;
        return sel;
    }
    void select(const QList<DrawObj*>& objects) { impl()->setSelection(selectionOf(objects), false, false); }

    ViewTestFixture f;
    std::unique_ptr<Score> score;
};
