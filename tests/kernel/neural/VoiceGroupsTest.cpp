#include "neural/VoiceGroups.h"

#include "../FatalTest.h"
#include "NeuroTestSupport.h"

#include <gtest/gtest.h>

using neurotest::voice;

namespace {

using Chains = std::vector<std::vector<int>>;

// Every group's chains, in the order the recognisers run them.
Chains voiceGroupsTest_allChains(const VoiceGroups& groups)
{
    Chains all;
    for (int g = 0; g < groups.count; ++g)
        for (const std::vector<int>& chain : groups.chains(g))
            all.push_back(chain);
    return all;
}

} // namespace

TEST(VoiceGroups, NestingOrderingAndChains)
{
    struct Case
    {
        const char* name;
        QVector<EnsRecogValues> voices;
        std::vector<int> effMin;
        std::vector<int> effMax;
        Chains voiceLists;
        Chains chains;
    };
    const Case cases[] = {
        // A's bottom rises to B's, B's top stays: one chain from B up to A.
        {"wide over narrow", {voice(21, 108), voice(48, 72)}, {48, 48}, {108, 72}, {{0, 1}}, {{1, 0}}},
        // 59 < 60: two chains, the upper one first.
        {"separate ranges", {voice(36, 59), voice(60, 84)}, {36, 60}, {59, 84}, {{1, 0}}, {{1}, {0}}},
        // Equal means keep the lower index first.
        {"equal means", {voice(50, 70), voice(40, 80), voice(30, 50)}, {50, 40, 30}, {70, 70, 50},
         {{0, 1, 2}}, {{2, 1, 0}}},
        // Different instrument groups never share a group, even with equal sets;
        // the map orders by group first, then by set.
        {"instrument groups", {voice(48, 72, 1, 1), voice(48, 72, 1, 0), voice(48, 72, 2, 0)},
         {48, 48, 48}, {72, 72, 72}, {{1}, {2}, {0}}, {{1}, {2}, {0}}},
        {"no voices", {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        VoiceGroups groups;
        groups.build(c.voices, {}, 2);
        EXPECT_EQ(groups.count, int(c.voiceLists.size())) << c.name;
        EXPECT_EQ(groups.voices, c.voiceLists) << c.name;
        EXPECT_EQ(groups.effMinPitch, c.effMin) << c.name;
        EXPECT_EQ(groups.effMaxPitch, c.effMax) << c.name;
        EXPECT_EQ(voiceGroupsTest_allChains(groups), c.chains) << c.name;
        EXPECT_EQ(groups.melodyLink, std::vector<int>(size_t(c.voices.size()), -1)) << c.name;
    }
}

TEST(VoiceGroups, CharacterVoicesAndInstruments)
{
    QVector<EnsRecogValues> voices{voice(48, 72, 5), voice(60, 84, 5), voice(40, 60, 5)};
    voices[1].character = true;
    VoiceGroups groups;
    // Mode 1: the character voice is alone, after the map's groups.
    groups.build(voices, {}, 1);
    EXPECT_EQ(groups.voices, (Chains{{0, 2}, {1}}));
    EXPECT_EQ(groups.instruments, (Chains{{0, 2}, {0, 2}}));
    EXPECT_EQ(groups.groupOf(1), 1);
    EXPECT_EQ(groups.groupOf(7), -1);
    // Mode 2 groups it like every other voice.
    groups.build(voices, {}, 2);
    EXPECT_EQ(groups.voices, (Chains{{1, 0, 2}}));
    EXPECT_EQ(groups.effMinPitch, (std::vector<int>{48, 60, 40}));
    EXPECT_EQ(groups.effMaxPitch, (std::vector<int>{72, 84, 60}));
}

TEST(VoiceGroups, MelodyLinks)
{
    // The melody voice 0 is in instrument group 1, the accompaniment voices in
    // group 0, which the map puts first; voice 1 follows voice 0 from below.
    struct Case
    {
        const char* name;
        QVector<EnsRecogValues> voices;
        QVector<int> links;
        int mode;
        std::vector<int> melodyLink;
        Chains voiceLists;
    };
    auto acc = [](EnsRecogValues v) {
        v.accLowerVoice = true;
        return v;
    };
    const Case cases[] = {
        // The accompaniment is its group's top voice: linked, the melody group moves first.
        {"top of its group", {voice(60, 84, 1, 1), acc(voice(48, 72)), voice(36, 47)}, {-1, 0, -1}, 2,
         {-1, 0, -1}, {{0}, {1, 2}}},
        // Overlapping the voice above it in its own group: refused, no group moves.
        {"overlaps the voice above", {voice(60, 84, 1, 1), acc(voice(30, 60)), voice(50, 70)}, {-1, 0, -1}, 2,
         {-1, -1, -1}, {{2, 1}, {0}}},
        // Below the voice above it without overlap: linked.
        {"below the voice above", {voice(60, 84, 1, 1), acc(voice(30, 48)), voice(50, 70)}, {-1, 0, -1}, 2,
         {-1, 0, -1}, {{0}, {2, 1}}},
        // Links are read only in mode 2.
        {"mode 1", {voice(60, 84, 1, 1), acc(voice(48, 72))}, {-1, 0}, 1, {-1, -1}, {{1}, {0}}},
    };
    for (const Case& c : cases) {
        VoiceGroups groups;
        groups.build(c.voices, c.links, c.mode);
        EXPECT_EQ(groups.melodyLink, c.melodyLink) << c.name;
        EXPECT_EQ(groups.voices, c.voiceLists) << c.name;
    }
}

TEST(VoiceGroups, MelodyGroupWithAccompanimentIsNotMoved)
{
    // The melody's own group holds an accompaniment voice: the link is skipped.
    QVector<EnsRecogValues> voices{voice(60, 84, 1, 1), voice(48, 59, 1, 0), voice(30, 47, 1, 1)};
    voices[1].accLowerVoice = true;
    voices[2].accLowerVoice = true;
    VoiceGroups groups;
    groups.build(voices, {-1, 0, -1}, 2);
    EXPECT_EQ(groups.melodyLink, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(groups.voices, (Chains{{1}, {0, 2}}));
}

TEST(VoiceGroupsDeathTest, InvalidMode)
{
    VoiceGroups groups;
    EXPECT_FATAL(groups.build({voice(48, 72)}, {}, 3), "VoiceGroups::build - Invalid mode");
}
