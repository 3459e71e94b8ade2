#include "document/VoiceTabTemplateIterator.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace {

// Runs through every index; counts them by scheme and checks that each one
// is valid (normalize keeps it) and comes strictly after the one before.
std::map<int, int> voiceTabIterTestCount(const RecogMethodInfo& info, const RecogInstrSet& set)
{
    std::map<int, int> byScheme;
    VoiceTabTemplateIndex previous;
    bool first = true;
    for (VoiceTabTemplateIterator it(info, set); !it.atEnd(); it.next()) {
        const VoiceTabTemplateIndex x = it.index();
        VoiceTabTemplateIndex normalized = x;
        normalized.normalize(info, set);
        EXPECT_EQ(normalized, x) << x.scheme << "," << x.ensemble << "," << x.singing << "," << x.melodyKind << ","
                                 << x.voiceRange << "," << x.variant << "," << x.instrMelody;
        if (!first) {
            EXPECT_TRUE(previous < x);
        }
        first = false;
        previous = x;
        ++byScheme[x.scheme];
    }
    return byScheme;
}

} // namespace

TEST(VoiceTabTemplateIterator, AllTemplatesOfAnyMethod)
{
    // The set with which the built-in arrangements are made.
    const std::map<int, int> byScheme = voiceTabIterTestCount(RecogMethodInfo(), RecogInstrSet(1, true, 1));
    const std::map<int, int> expected = { { 0, 391 }, { 1, 345 }, { 2, 1976 }, { 3, 445 } };
    EXPECT_EQ(byScheme, expected);
    int total = 0;
    for (const auto& s : byScheme)
        total += s.second;
    EXPECT_EQ(total, 3157);
}

TEST(VoiceTabTemplateIterator, FirstIndexAndEnd)
{
    VoiceTabTemplateIterator it(RecogMethodInfo(5), RecogInstrSet(1, false, 1));
    ASSERT_FALSE(it.atEnd());
    // Each field at the first value of its list.
    EXPECT_EQ(it.index(), VoiceTabTemplateIndex(0, 1, 1, 0, 0, 1, 0));
    it.next();
    EXPECT_EQ(it.index(), VoiceTabTemplateIndex(0, 1, 1, 0, 0, 2, 0));
    while (!it.atEnd())
        it.next();
    EXPECT_TRUE(it.index().isNone());
    it.next();
    EXPECT_TRUE(it.atEnd());
}

TEST(VoiceTabTemplateIterator, OtherMethodsAndSets)
{
    // Pool 1 only for the pop set; pool 0 only otherwise. Every index the
    // rules allow for a document is among those of any method.
    const std::map<int, int> pop = voiceTabIterTestCount(RecogMethodInfo(5), RecogInstrSet(2, true, 0));
    EXPECT_EQ(pop.count(0) + pop.count(1), 0u);
    EXPECT_GT(pop.at(2), 0);
    EXPECT_GT(pop.at(3), 0);

    const std::map<int, int> classic = voiceTabIterTestCount(RecogMethodInfo(3), RecogInstrSet(1, false, 1));
    EXPECT_EQ(classic.count(2) + classic.count(3), 0u);
    // Method 3 without singing, scheme 0: ensembles 0, 2, 4..10, 12, 13 with
    // no further choice but the variant: 6 for ensembles 0 and 10, 5 for 2,
    // 3 for 9, none (one index) for 4..8, 12 and 13.
    EXPECT_EQ(classic.at(0), 6 + 5 + 5 * 1 + 3 + 6 + 1 + 1);
}
