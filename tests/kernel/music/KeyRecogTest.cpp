#include "music/KeyRecog.h"

#include "../FatalTest.h"

#include <gtest/gtest.h>

TEST(KeyRecog, TablesAndZeroProfile)
{
    KeyRecog recog;
    recog.init();
    recog.init(); // a second call changes nothing
    ASSERT_EQ(recog.candidates().size(), 26u);
    EXPECT_EQ(recog.candidates()[0], (KeyCandidate{0, -6}));
    EXPECT_EQ(recog.candidates()[13 + 6], (KeyCandidate{1, 0}));
    // C belongs to 7 major scales and 8 minor scales (A minor with weight 1,
    // C sharp minor and D minor as their sixth or seventh...).
    EXPECT_EQ(recog.candidatesOfClass(0).size(), recog.weightsOfClass(0).size());
    int majors = 0;
    for (int i : recog.candidatesOfClass(0))
        majors += i < 13 ? 1 : 0;
    EXPECT_EQ(majors, 7);

    std::vector<KeyCandidate> keys{{1, 1}};
    std::vector<double> rel{0.5};
    EXPECT_FALSE(recog.analyzeKey(std::vector<double>(12, 0.0), 3, keys, rel));
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(rel.empty());
}

TEST(KeyRecog, TriadRanking)
{
    KeyRecog recog;
    recog.init();
    std::vector<double> profile(12, 0.0);
    profile[0] = profile[4] = profile[7] = 1.0;
    std::vector<KeyCandidate> keys;
    std::vector<double> rel;
    ASSERT_TRUE(recog.analyzeKey(profile, 4, keys, rel));
    const std::vector<KeyCandidate> expected{{0, -1}, {0, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(rel, (std::vector<double>{1.0, 1.0, 1.0, 1.0}));

    // The next ones are A minor, D minor, F minor... with 2.75 / 3.
    ASSERT_TRUE(recog.analyzeKey(profile, 7, keys, rel));
    EXPECT_EQ(keys[4], (KeyCandidate{1, -4})); // F minor: index 13 + 2 comes before D minor and A minor
    EXPECT_DOUBLE_EQ(rel[4], 2.75 / 3.0);

    // More suggestions than keys with a positive score: only those.
    std::vector<double> one(12, 0.0);
    one[6] = 1.0; // F sharp
    ASSERT_TRUE(recog.analyzeKey(one, 26, keys, rel));
    int positive = 0;
    for (int i = 0; i < 26; ++i)
        for (int c : recog.candidatesOfClass(6))
            positive += c == i ? 1 : 0;
    EXPECT_EQ(int(keys.size()), positive);
    EXPECT_FATAL(recog.analyzeKey(profile, 0, keys, rel), "KeyRecog::analyzeKey - Invalid suggestion count");
    EXPECT_FATAL(recog.analyzeKey(std::vector<double>(11, 1.0), 1, keys, rel),
                 "KeyRecog::analyzeKey - Invalid tone-ampl vector size");
    KeyRecog bare;
    EXPECT_FATAL(bare.analyzeKey(profile, 1, keys, rel), "KeyRecog::analyzeKey - Not init");
}

TEST(KeyRecog, ToMusicKey)
{
    EXPECT_EQ(toMusicKey(KeyCandidate{1, -3}), CMusicKey(-3, true));
    EXPECT_EQ(toMusicKey(KeyCandidate{0, 2}), CMusicKey(2, false));
}
