#pragma once

#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"
#include "TestDrawObjKinds.h"

#include "drawobj/DrawObjList.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <memory>

// Drawing-object tests on a small score: the test kinds are in the factories
// and the XML state is fresh around every test.
class DrawObjTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        kinds.reset(new TestKindsRegistration);
    }
    void TearDown() override
    {
        score.reset();
        kinds.reset();
        XmlStateTest::TearDown();
    }

    // Builds the score from compact systems, one stave each.
    void makeScore(const QStringList& systems) { score.reset(scoretext::score(systems)); }
    VozOvudo* voice(int system, int stave = 0, int v = 0) const
    {
        return score->System(system)->GetStave(stave)->GetVoice(v);
    }
    NoteObj* note(int system, int index, int stave = 0, int v = 0) const
    {
        return voice(system, stave, v)->GetNoteObj(index);
    }
    NoteObj* pageHolder() const { return score->PageBackground(); }

    template <typename Kind>
    Kind* attach(NoteObj* owner)
    {
        auto* obj = new Kind(owner);
        owner->InsertDrawObj(obj);
        return obj;
    }

    std::unique_ptr<TestKindsRegistration> kinds;
    std::unique_ptr<Score> score;
};
