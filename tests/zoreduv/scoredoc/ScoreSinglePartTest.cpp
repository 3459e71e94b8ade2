// The auxiliary staves of the single-part view: visible voices per stave
// layout, the clef and key of a part at a system, adding and removing the
// auxiliary staves.
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "ScoreSnapshotStepSupport.h"
#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/DurationalObj.h"
#include "model/KeyObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Text form of a system for whole comparisons: one word per stave, made of its layout index, a
// star when the stave is marked onlySingle, a colon and the shapes of its voices joined by "&".
// Apostrophes are stripped from the shapes. "0*:CKff 1:Cnnn" reads as an auxiliary stave of layout
// 0 above an ordinary stave of layout 1.
std::string singlePartTestShapes(const System& system)
{
    QStringList out;
    for (const Stave* stave : system.staves) {
        QStringList voices;
        for (const VozOvudo* voice : stave->voices)
            voices << scoretext::shape(*voice).remove(QLatin1Char('\''));
        out << QString::number(stave->layoutIndex) + (stave->onlySingle ? QStringLiteral("*:") : QStringLiteral(":"))
                   + voices.join(QLatin1Char('&'));
    }
    return out.join(QLatin1Char(' ')).toStdString();
}

// Two stave layouts: 0 in bass clef with one sharp, 1 suppressed in the single-part view. The
// first system has both; the second only a stave of layout 1.
std::unique_ptr<Score> singlePartTestScore()
{
    auto score = scoreCommandTestScore({QStringLiteral("bass key:8 4/4 c4 d e f | ; treble 4/4 c1 |"),
                                        QStringLiteral("treble c2 c2 | c1 |")});
    // Moving the only stave of the second system to layout 1 leaves layout 0 without a stave
    // there, which is the gap the auxiliary stave has to fill.
    score->System(1)->GetStave(0)->layoutIndex = 1;
    score->layout.StaveLayout(1)->suppressSingle = true;
    // The lines above change the model directly, outside any undo step, so times and kept tree
    // have to catch up before a snapshot step compares the tree with the model.
    score->Synchronize(0);
    score->UpdateScoreNode(6);
    return score;
}

} // namespace

TEST(ScoreSinglePart, VisibleVoiceDigitsPerStaveLayout)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble c1 | & c1 | & c1 | ; bass c1 |")});
    QVector<std::wstring> digits;
    QVector<ushort> counts;
    score->CollectSinglePartVoices(digits, counts);
    // Empty strings here mean that nothing is hidden. Once a voice of layout 0 is hidden, the
    // untouched layout 1 spells out its digits too and changes from empty to "1". counts gives the
    // voices present, hidden ones included.
    EXPECT_EQ(digits, QVector<std::wstring>({std::wstring(), std::wstring()}));
    EXPECT_EQ(counts, QVector<ushort>({3, 1}));

    // The second voice of layout 0 hidden: "13"; the suppressed layout gets none.
    score->layout.StaveLayout(0)->voiceSuppressed[1] = true;
    digits.clear();
    score->CollectSinglePartVoices(digits, counts);
    EXPECT_EQ(digits, QVector<std::wstring>({L"13", L"1"}));
    score->layout.StaveLayout(1)->suppressSingle = true;
    digits.clear();
    score->CollectSinglePartVoices(digits, counts);
    EXPECT_EQ(digits, QVector<std::wstring>({L"13", std::wstring()}));

    // Voices past the six hide flags stay visible.
    auto many = scoreCommandTestScore({QStringLiteral("treble c1 | & c1 | & c1 | & c1 | & c1 | & c1 | & c1 | & c1 |")});
    // Index 5 is the last flag and hides voice 6, so the digit 6 drops out while 7 and 8, which
    // have no flag, are listed.
    many->layout.StaveLayout(0)->voiceSuppressed[5] = true;
    digits.clear();
    many->CollectSinglePartVoices(digits, counts);
    EXPECT_EQ(digits, QVector<std::wstring>({L"1234578"}));
    // counts was not cleared since the calls for the other score, so a single 8 also shows that
    // the call replaces old content.
    EXPECT_EQ(counts, QVector<ushort>({8}));
}

TEST(ScoreSinglePart, ASystemOfSuppressedStavesGetsTheAuxiliaryStaveWithThePartsSigns)
{
    auto score = singlePartTestScore();
    QVector<std::wstring> digits;
    QVector<ushort> counts;
    int at = -1;
    scoreSnapshotStep(*score, [&] { score->InsertSinglePartStave(1, digits, counts, at); },
                      QStringLiteral("Einzelstimme"));
    // Receives the index of the new stave, which goes above the stave of layout 1.
    EXPECT_EQ(at, 0);
    EXPECT_EQ(digits, QVector<std::wstring>({L"1", std::wstring()}));
    const System* system = score->System(1);
    // The new stave gets clef, key and two fillers over the two bars, against clef and three notes
    // on the real stave.
    EXPECT_EQ(singlePartTestShapes(*system), "0*:CKff 1:Cnnn");
    const VozOvudo* voice = system->GetStave(0)->GetVoice(0);
    EXPECT_TRUE(static_cast<const ClefObj*>(voice->GetNoteObj(0))->clefValue.IsBass());
    EXPECT_EQ(static_cast<const KeyObj*>(voice->GetNoteObj(1))->keyValue, Key(8));
    // The fillers have to end exactly where the music does, or the staves of the system would
    // differ in length.
    EXPECT_TRUE(voice->endTime == system->GetStave(1)->GetVoice(0)->endTime);

    // Leaving the view removes it again.
    scoreSnapshotStep(*score, [&] { score->RemoveSinglePartStaves(); }, QStringLiteral("Einzelstimme aus"));
    EXPECT_EQ(singlePartTestShapes(*score->System(1)), "1:Cnnn");
    // Suppression alone removes nothing: the written stave of layout 1 in the first system is
    // still there.
    EXPECT_EQ(singlePartTestShapes(*score->System(0)), "0:CKMnnnn 1:CMn");
}

TEST(ScoreSinglePart, WithoutAnEarlierSystemTheKeyComesFromALaterOne)
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 |"),
                                        QStringLiteral("alto key:6 c1 | ; treble c1 |")});
    score->System(0)->GetStave(0)->layoutIndex = 1;
    score->layout.StaveLayout(1)->suppressSingle = true;
    score->layout.StaveLayout(0)->defaultClef = Clef::createTenor();
    QVector<std::wstring> digits;
    QVector<ushort> counts;
    score->CollectSinglePartVoices(digits, counts);
    Key key(Key::NEUTRAL);
    Clef clef = Clef::createTreble();
    // The two signs have different sources. The key is taken from system 1, the only one with a
    // stave of layout 0, but the alto clef standing there is passed over.
    EXPECT_TRUE(score->SinglePartSigns(0, 0, digits, key, clef));
    EXPECT_EQ(key, Key(6));
    EXPECT_TRUE(clef.IsTenor());   // the layout's default clef
    // Nothing after the last system either.
    key = Key(Key::NEUTRAL);
    EXPECT_FALSE(score->SinglePartSigns(0, 1, QVector<std::wstring>({std::wstring(), std::wstring()}), key, clef));
}

TEST(ScoreSinglePart, WrittenAuxiliaryStavesStayAndTheLastStaveOfASystemStays)
{
    {
        SCOPED_TRACE("notes entered into the auxiliary stave");
        auto score = singlePartTestScore();
        QVector<std::wstring> digits;
        QVector<ushort> counts;
        int at = -1;
        score->InsertSinglePartStave(1, digits, counts, at);
        VozOvudo* voice = score->System(1)->GetStave(0)->GetVoice(0);
        // Clef and key stay, the fillers go. The voice holds plain pointers, so the objects are
        // deleted before resize drops them from the list; resizing alone would leak them.
        qDeleteAll(voice->objects.mid(2));
        voice->objects.resize(2);
        scoretext::fillCompact(voice, QStringLiteral("c2 s2 s1"));
        score->Synchronize(0);
        score->UpdateScoreNode(6);
        scoreSnapshotStep(*score, [&] { score->RemoveSinglePartStaves(); }, QStringLiteral("Einzelstimme aus"));
        // The star is gone and the rests read r instead of f: the stave has become an ordinary one
        // with visible rests.
        EXPECT_EQ(singlePartTestShapes(*score->System(1)), "0:CKnrr 1:Cnnn");
        EXPECT_FALSE(static_cast<const DurationalObj*>(voice->GetNoteObj(3))->IsInvisible());
    }
    {
        SCOPED_TRACE("an auxiliary stave that is its system's only stave");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 |"), QStringLiteral("treble s1 |")});
        score->System(1)->GetStave(0)->onlySingle = true;
        score->UpdateScoreNode(6);
        scoreSnapshotStep(*score, [&] { score->RemoveSinglePartStaves(); }, QStringLiteral("Einzelstimme aus"));
        // A system may not lose its last stave, so only the mark goes.
        EXPECT_EQ(singlePartTestShapes(*score->System(1)), "0:Cr");
    }
    {
        SCOPED_TRACE("an ordinary stave of filler rests beside others goes, the written one stays");
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 | ; bass 4/4 s1 |")});
        scoreSnapshotStep(*score, [&] { score->RemoveSinglePartStaves(); }, QStringLiteral("Einzelstimme aus"));
        EXPECT_EQ(singlePartTestShapes(*score->System(0)), "0:CMn");
        // Nothing to do: no change at all.
        const ScoreCommandTestDump before = scoreCommandTestDump(*score);
        score->RemoveSinglePartStaves();
        EXPECT_TRUE(scoreCommandTestDump(*score) == before);
    }
}
