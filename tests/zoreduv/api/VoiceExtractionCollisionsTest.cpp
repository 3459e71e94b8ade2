// The page pass of producing a part: when asked, the stave collisions of the
// part's pages are resolved through the view that lays the pages out.
#include "../view/StaveCollisionTestSupport.h"
#include "../view/ViewTestSupport.h"

#include "api/VoiceExtractionViewSteps.h"
#include "api/Zoreduv.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"

#include <gtest/gtest.h>

// Lays out a two-system part of two staves once with the flag and once without it, then reads the
// gap left between the staves; the asked case must end at 3, the other at 0.
TEST(VoiceExtractionCollisions, ThePagePassResolvesThePartsCollisionsWhenAsked)
{
    const struct {
        const char* name;
        bool resolve;
        int distance;
    } cases[] = {{"asked", true, 3}, {"not asked", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Zoreduv library;
        std::unique_ptr<Score> part = viewTestScore(
            {QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c4 d e f |"),
             QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c4 d e f |")});
        // Installed before the page pass, so that the views made during the pass come under the
        // rules.
        StaveCollisionRules rules;
        rules.rules = {{0, 0, 3}, {1, 0, 3}};
        rules.watchNewViews();
        voiceExtractionLayoutPages(part->zoreduvDoc, c.resolve);
        ASSERT_GE(rules.pagesDrawn, 2) << "the page pass drew no pages";
        for (int system = 0; system < 2; ++system) {
            // The added space may sit below the upper stave or above the lower one, so the sum is
            // compared.
            const int distance = part->System(system)->GetStave(0)->ExtraDistBottom()
                                 + part->System(system)->GetStave(1)->ExtraDistTop();
            EXPECT_EQ(distance, c.distance) << system;
        }
    }
}
