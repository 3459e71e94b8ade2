// The view's harmony selection as the harmony lane reads it.

#include "../views/ViewTestDoc.h"

#include "edit/RecogSel.h"

#include <gtest/gtest.h>

namespace harmonyselectiontest {

TEST(HarmonySelection, SingleHarmonyOnlyForExactlyOneSelectedHarmony)
{
    // Three harmonies allow a selection of 0 and 2 that leaves out the one between.
    auto doc = viewtest::makeDoc(viewtest::threeVoices() + QStringLiteral("harm C@0-1 G7@1-2 Am@2-3\n"));
    auto view = viewtest::makeView(doc.get(), QSize(900, 600), false);
    struct Case {
        const char* name;
        QVector<int> harmonies;
        bool tones;
        bool single;
    };
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"one harmony", {1}, false, true},
        {"two harmonies", {0, 2}, false, false},
        {"tones", {}, true, false},
    };
    for (const Case& c : cases) {
        // A new selection in each round keeps marks of the case before out of this one; the first
        // case stays empty.
        RecogSel sel;
        if (c.tones)
            sel.setTone(*doc, 0, 0);
        else if (!c.harmonies.isEmpty())
            sel.setHarmonies(c.harmonies);
        view->setSelection(sel, false);
        // Marked tones give false as well: the answer needs a harmony selection with exactly one
        // entry.
        EXPECT_EQ(view->isSingleHarmonySelected(), c.single) << c.name;
    }
}

} // namespace harmonyselectiontest
