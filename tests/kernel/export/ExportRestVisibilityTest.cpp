/*
 * Checks which rests are hidden where two voices share a staff, and that the pruned and the
 * exhaustive search choose alike. Table cases give voices as text, which become chords and times,
 * go through markHiddenRests and come back as strings of marks to compare with the expected ones.
 * The random test skips the text form and hands chooseVisible bare arrays of times and note flags.
 * In the table cases both searches must meet the same expectation, while the random bars have none
 * and only compare the two results.
 */
#include "export/ExportRestVisibility.h"

#include "ExportVoiceText.h"
#include "QStringPrint.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Voices in the text form of ExportVoiceText.h, staves as voice counts.
struct RestVisCase
{
    const char* name;
    // The voices are dealt out to the staves in order: {1, 3} puts voice 0 on the first staff and
    // voices 1 to 3 on the second, so the counts must add up to the number of voices.
    QVector<int> voicesPerStaff;
    QStringList voices;
    CFraction barLength;
    // How much of a full bar is missing at the start: the first bar ends at barLength -
    // pickupOffset, and later bars follow in steps of barLength.
    CFraction pickupOffset;
    // A bar is handled only if it ends at or before this time. With bars of 1/1 and an end time of
    // 3/2, the first bar is handled and the second, ending at 2/1, is left alone.
    CFraction endTime;
    QStringList expected; // per voice and chord: "n" note, "r" visible rest, "-" hidden rest
};

// Runs the step with both searches; the results must agree.
QStringList restVisRun(const RestVisCase& c, ExportRestVisibility::Search search)
{
    QVector<std::vector<ChordGroup>> chords;
    QVector<QVector<CFraction>> times;
    for (const QString& voice : c.voices) {
        chords.append(exportVoiceChords(voice));
        times.append(exportVoiceTimes(chords.last()));
    }
    // Snapshots for the comparisons below, as the step marks the chords in place.
    const QVector<QVector<CFraction>> timesBefore = times;
    const QVector<std::vector<ChordGroup>> chordsBefore = chords;
    ExportRestVisibility::markHiddenRests(chords, times, c.voicesPerStaff, c.barLength, c.pickupOffset, c.endTime,
                                          search);
    QStringList out;
    for (int v = 0; v < chords.size(); ++v) {
        QStringList marks;
        for (size_t i = 0; i < chords[v].size(); ++i) {
            const ChordGroup& g = chords[v][i];
            const ChordGroup& before = chordsBefore[v][i];
            // Only the hidden bit changes, and the chord keeps its duration.
            EXPECT_EQ(g.duration(true), before.duration(true)) << c.name << " voice " << v << " chord " << i;
            // ExactDuration is the bit that marks a rest as hidden. It is masked on one side only,
            // so the check also requires that the parsed chords came in without it.
            EXPECT_EQ(g.flags & ~ChordGroup::ExactDuration, before.flags) << c.name;
            EXPECT_EQ(g.notes, before.notes) << c.name;
            if (!g.isRest()) {
                EXPECT_FALSE(g.flags & ChordGroup::ExactDuration) << c.name << ": a note was hidden";
                marks << QStringLiteral("n");
            } else {
                marks << ((g.flags & ChordGroup::ExactDuration) ? QStringLiteral("-") : QStringLiteral("r"));
            }
        }
        out << marks.join(QLatin1Char(' '));
    }
    EXPECT_EQ(times, timesBefore);
    return out;
}

CFraction restVisF(int n, int d)
{
    return CFraction(n, d);
}

} // namespace

TEST(ExportRestVisibility, CasesOfTwoVoiceStaves)
{
    const CFraction one(1, 1);
    const CFraction zero(0, 1);
    // The expectations follow from what each moment of a bar needs. With "C4/2 r/2" over "r/2
    // E4/2" one voice sounds at any time, so both rests go. With "C4/4 r/4 C4/2" over "E4/4 r/4
    // E4/2" both are silent in the second quarter, so one rest must stay, and the tie goes to the
    // first voice. With "r/8 r/8" over "r/4" the second voice covers the silence with one sign
    // instead of two, and that outweighs the preference for the first voice.
    const RestVisCase cases[] = {
        {"common whole-bar rest: the first voice's stays", {2}, {"r/1", "r/1"}, one, zero, one, {"r", "-"}},
        {"complementary half notes: both rests hidden", {2}, {"C4/2 r/2", "r/2 E4/2"}, one, zero, one,
         {"n -", "- n"}},
        {"one voice rests after a quarter", {2}, {"C4/4 r/2.", "r/1"}, one, zero, one, {"n r", "-"}},
        {"notes throughout beside a resting voice", {2}, {"C4/4 D4/4 E4/4 F4/4", "r/1"}, one, zero, one,
         {"n n n n", "-"}},
        {"second voice resting under the first", {2}, {"r/1", "C4/4 D4/4 E4/4 F4/4"}, one, zero, one,
         {"-", "n n n n"}},
        {"a gap in both voices at once: the first voice fills it", {2}, {"C4/4 r/4 C4/2", "E4/4 r/4 E4/2"}, one,
         zero, one, {"n r n", "n - n"}},
        {"fewer rests made visible beats the first voice", {2}, {"r/8 r/8", "r/4"}, restVisF(1, 4), zero,
         restVisF(1, 4), {"- -", "r"}},
        {"each bar on its own", {2}, {"C4/1 | r/1", "r/1 | r/1"}, one, zero, restVisF(2, 1), {"n r", "- -"}},
        {"a bar ending after endTime is not touched", {2}, {"r/1 | r/1", "r/1 | r/1"}, one, zero,
         restVisF(3, 2), {"r r", "- r"}},
        {"one voice and three voices are not touched", {1, 3}, {"r/1", "r/1", "r/1", "C4/2 r/2"}, one, zero, one,
         {"r", "r", "r", "n r"}},
        {"a two-voice staff after a one-voice staff", {1, 2}, {"r/1", "r/1", "r/1"}, one, zero, one,
         {"r", "r", "-"}},
        // 3/4 with a pickup offset of 1/2: bars 0 .. 1/4 and 1/4 .. 1.
        {"3/4 pickup 1/2, endTime in the first bar", {2}, {"r/4 r/2.", "r/4 r/2."}, restVisF(3, 4),
         restVisF(1, 2), restVisF(1, 4), {"r r", "- r"}},
        {"3/4 pickup 1/2, endTime before the first bar end", {2}, {"r/4 r/2.", "r/4 r/2."}, restVisF(3, 4),
         restVisF(1, 2), restVisF(1, 8), {"r r", "r r"}},
        {"3/4 pickup 1/2, both bars", {2}, {"r/4 r/2.", "r/4 r/2."}, restVisF(3, 4), restVisF(1, 2), one,
         {"r r", "- -"}},
        {"3/4 pickup 1/2, notes and rests", {2}, {"C4/4 r/4 D4/2", "r/4 E4/4 r/2"}, restVisF(3, 4),
         restVisF(1, 2), one, {"n - n", "- n -"}},
        {"no bar before endTime 0", {2}, {"r/1", "r/1"}, one, zero, zero, {"r", "r"}},
    };
    for (const RestVisCase& c : cases) {
        const QStringList pruned = restVisRun(c, ExportRestVisibility::Search::Pruned);
        EXPECT_EQ(pruned, c.expected) << c.name;
        EXPECT_EQ(restVisRun(c, ExportRestVisibility::Search::Exhaustive), c.expected) << c.name;
    }
}

// A dense bar where every rest time is a choice: the first voice fills every
// gap, the plain search and the pruned one agree.
TEST(ExportRestVisibility, AlternatingThirtySecondsInBothVoices)
{
    // Sixteen pairs of 1/32 note and 1/32 rest fill the bar exactly. Both voices get the same
    // text, so all sixteen gaps coincide and either voice can fill each, which makes 65536 ways
    // with one rest per gap.
    QString voice;
    for (int k = 0; k < 16; ++k)
        voice += QStringLiteral("C4/32 r/32 ");
    RestVisCase c{"alternating", {2}, {voice, voice}, CFraction(1, 1), CFraction(0, 1), CFraction(1, 1), {}};
    QStringList first;
    QStringList second;
    for (int k = 0; k < 16; ++k) {
        first << QStringLiteral("n") << QStringLiteral("r");
        second << QStringLiteral("n") << QStringLiteral("-");
    }
    c.expected = QStringList{first.join(QLatin1Char(' ')), second.join(QLatin1Char(' '))};
    EXPECT_EQ(restVisRun(c, ExportRestVisibility::Search::Pruned), c.expected);
    EXPECT_EQ(restVisRun(c, ExportRestVisibility::Search::Exhaustive), c.expected);
}

// The pruned search against the plain one on random bars of sixteenths,
// eighths and quarters, rests more frequent than notes, so that both voices
// often rest together.
TEST(ExportRestVisibility, PrunedSearchAgreesWithThePlainOneOnRandomBars)
{
    // The fixed seed makes a failing round repeatable with the same standard library; the
    // distributions may map the same generator output differently in another one.
    std::mt19937 random(20261214);
    int choices = 0;
    for (int round = 0; round < 600; ++round) {
        std::vector<CFraction> times[2];
        std::vector<char> isNote[2];
        for (int v = 0; v < 2; ++v) {
            int t = 0; // sixteenths
            // times holds one entry more than isNote: chord i lasts from entry i to entry i + 1,
            // and the last entry is the end of the bar.
            times[v].push_back(CFraction(0, 1));
            while (t < 16) {
                // Lengths are 1, 2 or 4 sixteenths, cut at the bar's end: a quarter drawn at t =
                // 14 becomes 2 sixteenths.
                const int len = std::min(16 - t, 1 << std::uniform_int_distribution<int>(0, 2)(random));
                // Three draws in ten give a note, the other seven a rest.
                isNote[v].push_back(std::uniform_int_distribution<int>(0, 9)(random) < 3);
                t += len;
                times[v].push_back(CFraction(t, 16));
            }
        }
        // Counts pairs of rests that start together, whatever their lengths. The bound i + 1
        // leaves out the closing time, which has no chord.
        for (size_t i = 0; i + 1 < times[0].size(); ++i)
            for (size_t j = 0; j + 1 < times[1].size(); ++j)
                choices += times[0][i] == times[1][j] && !isNote[0][i] && !isNote[1][j];
        // chooseVisible changes these flags in place, starting from the notes, so each search
        // needs its own copies.
        std::vector<char> pruned0 = isNote[0];
        std::vector<char> pruned1 = isNote[1];
        std::vector<char> plain0 = isNote[0];
        std::vector<char> plain1 = isNote[1];
        const int n0 = int(isNote[0].size());
        const int n1 = int(isNote[1].size());
        ExportRestVisibility::chooseVisible(times[0].data(), n0, times[1].data(), n1, pruned0, pruned1,
                                            ExportRestVisibility::Search::Pruned);
        ExportRestVisibility::chooseVisible(times[0].data(), n0, times[1].data(), n1, plain0, plain1,
                                            ExportRestVisibility::Search::Exhaustive);
        ASSERT_EQ(pruned0, plain0) << "round " << round;
        ASSERT_EQ(pruned1, plain1) << "round " << round;
        // A note's flag must survive the choice. Checking the pruned result is enough, as it was
        // just found equal to the plain one.
        for (int i = 0; i < n0; ++i)
            ASSERT_TRUE(!isNote[0][size_t(i)] || pruned0[size_t(i)]);
        for (int i = 0; i < n1; ++i)
            ASSERT_TRUE(!isNote[1][size_t(i)] || pruned1[size_t(i)]);
    }
    // The bars really offered choices between the voices.
    EXPECT_GT(choices, 1000);
}
