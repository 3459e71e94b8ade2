#include "RecogEditsTestDoc.h"

#include "api/Zoreduv.h"
#include "export/RecogExport.h"
#include "export/RecogExportSettings.h"
#include "scoreedit/TPos.h"
#include "scoreedit/ZoreduvDoc.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Twelve bars of 4/4 at 120 quarter notes per minute (two seconds per bar),
// 24 s of audio, exported with four bars per system: three systems.
class RecogDocScorePosFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc = editstest::doc("voice 0: 60@0-4 62@4-8 64@8-12");
        doc->setAnalysisFormat(5, 2, 2400, 24.0);
        doc->beatTable().sampleCount = 2400;
        doc->beatTable().tickLength = 0.01;
        doc->recalcVoiceChords();
        ASSERT_EQ(doc->voiceChords().scoreEnd, CFraction(12, 1));
        RecogExportSettings settings;
        settings.barsPerSystem = 4;
        settings.fillUniform = true; // a fixed number of bars per system
        settings.pageNumbers = false;
        settings.barNumbers = false;
        settings.harmonies = false;
        exporter.setSettings(settings);
        score = exporter.updateExportDoc(doc.get());
        ASSERT_NE(score, nullptr);
        ASSERT_EQ(score->numSystems(), 3);
    }

    Zoreduv library;
    RecogExport exporter{&library};
    std::unique_ptr<RecogDoc> doc;
    ZoreduvDoc* score = nullptr;
};

} // namespace

TEST_F(RecogDocScorePosFixture, BarStartsAreSystemStartsAndBack)
{
    for (int system = 0; system < 3; ++system) {
        const CFraction start(4 * system, 1);
        TPos pos;
        RecogDoc::rhythmTToScorePos(pos, score, start, 0, 0);
        EXPECT_EQ(pos.system, system);
        EXPECT_EQ(pos.GetSysTime(score, false), 0);
        EXPECT_EQ(doc->scorePosToRhythmT(score, pos, false), start);
        EXPECT_DOUBLE_EQ(doc->scorePosToTime(score, pos, false), 8.0 * system);

        TPos fromTime;
        doc->timeToScorePos(fromTime, score, 8.0 * system, 0, 0);
        EXPECT_EQ(fromTime.system, system);
        EXPECT_EQ(doc->scorePosToRhythmT(score, fromTime, false), start);
    }
    // A bar inside a system: the second bar of the second system.
    TPos pos;
    doc->timeToScorePos(pos, score, 10.0, 0, 0);
    EXPECT_EQ(pos.system, 1);
    EXPECT_EQ(pos.GetSysTime(score, false), 1536);
    EXPECT_EQ(doc->scorePosToRhythmT(score, pos, false), CFraction(5, 1));
}

TEST_F(RecogDocScorePosFixture, ClampedAtBothEnds)
{
    // Negative times and rhythm times give the start.
    TPos pos;
    doc->timeToScorePos(pos, score, -3.0, 0, 0);
    EXPECT_EQ(pos.system, 0);
    EXPECT_EQ(doc->scorePosToRhythmT(score, pos, false), CFraction(0, 1));
    RecogDoc::rhythmTToScorePos(pos, score, CFraction(-7, 4), 0, 0);
    EXPECT_EQ(doc->scorePosToRhythmT(score, pos, false), CFraction(0, 1));

    // Past the end: the end of the last system (also for times no number
    // can hold).
    for (double t : {1.0e300, std::numeric_limits<double>::infinity()}) {
        TPos far;
        doc->timeToScorePos(far, score, t, 0, 0);
        EXPECT_EQ(far.system, 2) << t;
        EXPECT_EQ(doc->scorePosToRhythmT(score, far, false), CFraction(12, 1)) << t;
    }
    RecogDoc::rhythmTToScorePos(pos, score, CFraction(40, 1), 0, 0);
    EXPECT_EQ(pos.system, 2);
    EXPECT_EQ(doc->scorePosToRhythmT(score, pos, false), CFraction(12, 1));
    EXPECT_DOUBLE_EQ(doc->scorePosToTime(score, pos, false), 24.0);
    // A transcription whose chords end earlier and whose audio is shorter
    // clamps to both.
    doc->voiceChords().scoreEnd = CFraction(10, 1);
    doc->setAnalysisFormat(5, 2, 2400, 15.0);
    EXPECT_EQ(doc->scorePosToRhythmT(score, pos, false), CFraction(10, 1));
    EXPECT_DOUBLE_EQ(doc->scorePosToTime(score, pos, false), 15.0);

    // A negative system index (the page layer) gives 0.
    TPos page;
    page.SetBackgr(0);
    ASSERT_LT(page.system, 0);
    EXPECT_EQ(doc->scorePosToRhythmT(score, page, false), CFraction(0, 1));
    EXPECT_DOUBLE_EQ(doc->scorePosToTime(score, page, true), 0.0);
    // Without a score: the start.
    EXPECT_EQ(doc->scorePosToRhythmT(nullptr, pos, false), CFraction(0, 1));
}
