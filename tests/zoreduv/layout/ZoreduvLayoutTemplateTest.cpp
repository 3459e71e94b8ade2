// ZoreduvLayout: the queries and createEmptyTemplate.
#include "layout/ZoreduvLayout.h"

#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "ZoreduvLayoutTestSupport.h"
#include "api/Zoreduv.h"
#include "base/ScoreLayoutTemplateParams.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdScoreLayout.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Gives each test a Zoreduv of its own, alive from before the test body until after it, so scores
// held in a test's local variables are destroyed first. The tests call the layout object that a
// Score carries in zoreduvLayout and read the result back from the score's systems and its layout
// member.
class ZoreduvLayoutTemplateTest : public ::testing::Test
{
protected:
    // A score made by createEmptyTemplate from a template of the given clefs.
    std::unique_ptr<Score> made(const ScoreLayoutTemplateParams& params, const QList<Clef>& clefs)
    {
        std::unique_ptr<Score> score(new Score);
        score->zoreduvLayout->createEmptyTemplate(params, layoutTestTemplate(clefs));
        return score;
    }

    Zoreduv lib;
};

// The string describes the voice's objects in order, with C for a clef, K for a key and M for a
// meter. The tests rely on this order before they cast an object by its index.
QString zlttTypes(const VozOvudo* voice)
{
    return scoretext::shape(*voice);
}

} // namespace

TEST_F(ZoreduvLayoutTemplateTest, DefaultParametersGiveOneSystemWithSignatures)
{
    std::unique_ptr<Score> score(new Score);
    // Something to throw away: a system and an undo step.
    score->InsertSystem(0, scoretext::system(QStringLiteral("treble c4 d e f"), score.get()));
    // The command is closed into a finished undo step, so the empty list expected further down
    // shows that createEmptyTemplate dropped it.
    score->AddCommand(new CmdScoreLayout(score.get()));
    score->CloseUndoCmd(QStringLiteral("x"), 0, 0, 0);
    ASSERT_EQ(score->UndoRedoSteps().size(), 1);

    // Three different clefs make a swapped or repeated stave visible.
    const QList<Clef> clefs{Clef::createTreble(), Clef::createAlto(), Clef::createBass()};
    score->zoreduvLayout->createEmptyTemplate(ScoreLayoutTemplateParams(), layoutTestTemplate(clefs));
    ZoreduvLayout& zl = *score->zoreduvLayout;
    // These counts are fatal checks because the loop below indexes systems, staves and voices by
    // them.
    ASSERT_EQ(score->NSystems(), 1);
    ASSERT_EQ(zl.numStaves(), 3);
    EXPECT_EQ(zl.staffDescrs(), (QStringList{QStringLiteral("S0"), QStringLiteral("S1"), QStringLiteral("S2")}));
    const System* system = score->System(0);
    ASSERT_EQ(system->NStaves(), 3);
    for (int i = 0; i < 3; ++i) {
        const Stave* stave = system->GetStave(i);
        // Each stave points to the stave layout with its own number, which ties the model to the
        // layout.
        EXPECT_EQ(stave->layoutIndex, i);
        ASSERT_EQ(stave->NVoices(), 1);
        const VozOvudo* voice = stave->GetVoice(0);
        // No keys were given, so no key object is expected between clef and meter. The unchecked
        // casts below depend on this: object 0 must be a clef and object 1 a meter.
        EXPECT_TRUE(zlttTypes(voice).startsWith(QStringLiteral("CM"))) << zlttTypes(voice).toStdString();
        EXPECT_EQ(static_cast<unsigned char>(static_cast<const ClefObj*>(voice->objects.at(0))->clefValue),
                  static_cast<unsigned char>(clefs.at(i)));
        // The second Meter argument is the power of two of the note value, so Meter(4, 2) is 4/4.
        EXPECT_EQ(static_cast<const MeterObj*>(voice->objects.at(1))->meterValue, Meter(4, 2));
        EXPECT_EQ(zl.staffNumVoices(i), 1);
    }
    EXPECT_TRUE(score->UndoRedoSteps().isEmpty());
    EXPECT_EQ(score->layout.autoPlacementVersion, 2);
    EXPECT_EQ(score->layout.breathMarkDistY, 2);
    EXPECT_TRUE(score->layout.breathMarkLiftToNextNote);
    // The kept tree is the model's.
    const ScoreCommandTestDump dump = scoreCommandTestDump(*score);
    EXPECT_EQ(dump.kept, dump.model);
}

TEST_F(ZoreduvLayoutTemplateTest, ThreeSystemsKeysAndSystemOptions)
{
    ScoreLayoutTemplateParams params;
    params.numSystems = 3;
    // Keys are given per stave: 2 goes to stave 0 and -3 to stave 1, in each of the three systems.
    params.keys = {2, -3};
    params.meter = Meter(3, 2);
    params.instrNotation = 1;
    params.beamGrouping = 5;
    params.leftIndent = 700;
    params.rightIndent = 300;
    params.justified = true;
    params.pageBreak = true;
    auto score = made(params, {Clef::createTreble(), Clef::createBass()});
    ASSERT_EQ(score->NSystems(), 3);
    for (int s = 0; s < 3; ++s) {
        const System* system = score->System(s);
        // The value 1 of instrNotation sits four bits up in the flags, hence 0x10 under the mask.
        EXPECT_EQ(system->flags & System::InstrNotationMask, 0x10u);
        EXPECT_EQ(system->beamGrouping, 5);
        EXPECT_EQ(system->leftIndent, 700);
        // Indents and the two flags below have a second setting with Single in its name. One
        // parameter must fill both, or the two would differ after a new template.
        EXPECT_EQ(system->leftIndentSingle, 700);
        EXPECT_EQ(system->rightIndent, 300);
        EXPECT_EQ(system->rightIndentSingle, 300);
        EXPECT_TRUE(system->flags & System::JustifiedFlag);
        EXPECT_TRUE(system->flags & System::JustifiedSingleFlag);
        EXPECT_TRUE(system->flags & System::PageBreakFlag);
        EXPECT_TRUE(system->flags & System::PageBreakSingleFlag);
        for (int i = 0; i < 2; ++i) {
            const VozOvudo* voice = system->GetStave(i)->GetVoice(0);
            const QString shape = zlttTypes(voice);
            // The first system opens with clef, key and meter. Later systems repeat clef and key
            // but leave the meter out.
            EXPECT_TRUE(shape.startsWith(s == 0 ? QStringLiteral("CKM") : QStringLiteral("CK")))
                << s << " " << shape.toStdString();
            if (s > 0) {
                EXPECT_FALSE(shape.contains(QLatin1Char('M'))) << shape.toStdString();
            }
            // In both shapes the key directly follows the clef, so index 1 is right for every
            // system.
            EXPECT_EQ(static_cast<const KeyObj*>(voice->objects.at(1))->keyValue.Signature(), i == 0 ? 2 : -3);
            // The stave's default meter is set in the later systems too, where no meter object
            // stands in the voice.
            EXPECT_EQ(system->GetStave(i)->defaultTime, Meter(3, 2));
        }
    }
}

TEST_F(ZoreduvLayoutTemplateTest, DefaultsInPlaceOfSignatureObjects)
{
    ScoreLayoutTemplateParams params;
    // Without signature objects the key and meter are kept as defaults of the stave, and the voice
    // holds no clef, key or meter object.
    params.insertSignatures = false;
    params.keys = {2};
    params.meter = Meter(6, 3);
    auto score = made(params, {Clef::createTreble(), Clef::createTreble()});
    const Stave* stave = score->System(0)->GetStave(0);
    EXPECT_EQ(stave->defaultKey.Signature(), 2);
    EXPECT_EQ(stave->defaultTime, Meter(6, 3));
    EXPECT_FALSE(zlttTypes(stave->GetVoice(0)).contains(QRegExp(QStringLiteral("[CKM]"))));
    // The keys list has one entry for two staves, so the second stave falls back to signature 0.
    EXPECT_EQ(score->System(0)->GetStave(1)->defaultKey.Signature(), 0);
}

TEST_F(ZoreduvLayoutTemplateTest, VoiceCountsAndKeysClamped)
{
    ScoreLayoutTemplateParams params;
    // A count of 0 is raised to 1, since a stave is given at least one voice.
    params.voices = {2, 0};
    auto score = made(params, {Clef::createTreble(), Clef::createBass()});
    const System* system = score->System(0);
    ASSERT_EQ(system->GetStave(0)->NVoices(), 2);
    // Two voices on a stave get opposite stem directions, positive for the first and negative for
    // the second. A single voice keeps 0.
    EXPECT_GT(system->GetStave(0)->GetVoice(0)->stemDir, 0);
    EXPECT_LT(system->GetStave(0)->GetVoice(1)->stemDir, 0);
    EXPECT_EQ(system->GetStave(1)->NVoices(), 1);
    EXPECT_EQ(system->GetStave(1)->GetVoice(0)->stemDir, 0);
    EXPECT_EQ(score->zoreduvLayout->staffNumVoices(0), 2);
    // With a single system, each of the two voices is counted once.
    EXPECT_EQ(score->zoreduvLayout->staffVoiceCount(0), (QVector<int>{1, 1}));

    ScoreLayoutTemplateParams wild;
    // Voice counts are limited to 1 to 6: 9 becomes 6, -4 becomes 1 and 3 stays.
    wild.voices = {9, -4, 3};
    // Signatures are limited to -7 to 7: 12 becomes 7, -9 becomes -7 and 7 stays.
    wild.keys = {12, -9, 7};
    auto clamped = made(wild, {Clef::createTreble(), Clef::createBass(), Clef::createAlto()});
    const System* first = clamped->System(0);
    EXPECT_EQ(first->GetStave(0)->NVoices(), 6);
    EXPECT_EQ(first->GetStave(1)->NVoices(), 1);
    EXPECT_EQ(first->GetStave(2)->NVoices(), 3);
    EXPECT_EQ(first->GetStave(2)->GetVoice(1)->stemDir, 0);   // stems are set only for exactly two voices
    // Voice 5 is the last of the six. Finding the key there shows that signatures are not written
    // to the first voice alone.
    EXPECT_EQ(static_cast<const KeyObj*>(first->GetStave(0)->GetVoice(5)->objects.at(1))->keyValue.Signature(), 7);
    EXPECT_EQ(static_cast<const KeyObj*>(first->GetStave(1)->GetVoice(0)->objects.at(1))->keyValue.Signature(), -7);
    EXPECT_EQ(clamped->zoreduvLayout->staffNumVoices(0), 6);
    // The clamped score saves as a valid tree.
    const ScoreCommandTestDump dump = scoreCommandTestDump(*clamped);
    EXPECT_EQ(dump.kept, dump.model);
}

TEST_F(ZoreduvLayoutTemplateTest, PaperMarginsAndDistances)
{
    ScoreLayoutTemplateParams params;
    // A side of -1 keeps the score's present measure. Here the width changes from 18000 to 21000
    // and the height stays 29700.
    params.paperSize = QSize(21000, -1);
    params.margins[0] = 1000;
    params.margins[3] = 3000;
    params.allowCompression = true;
    params.justifyMinPerc = 40;
    params.systemsTop = 6;
    params.systemsBetween = 2;
    // The deltas are added to the template's distances and the result does not fall below 0: 4 -
    // 10 gives 0 and 4 + 3 gives 7. At the bottom, 4 + 0 gives 4 and 4 - 1 gives 3.
    params.staffTopDeltas = {-10, 3};
    params.staffBottomDeltas = {0, -1};

    std::unique_ptr<Score> portrait(new Score);
    portrait->paperWidth = 18000;
    portrait->paperHeight = 29700;
    // Set beforehand so that the test can see the template clear it.
    portrait->layout.systemsTopSingleSet = true;
    portrait->zoreduvLayout->createEmptyTemplate(params, layoutTestTemplate({Clef::createTreble(), Clef::createBass()}));
    EXPECT_EQ(portrait->paperWidth, 21000);
    EXPECT_EQ(portrait->paperHeight, 29700);
    // The name goes with the resulting size, 21000 by 29700, although just the width was passed.
    EXPECT_EQ(portrait->paperName, "A4");
    EXPECT_FALSE(portrait->landscape);
    // One margins array serves odd and even pages. Index 1 was not set in the parameters and comes
    // out as 2000.
    EXPECT_EQ(portrait->marginsOdd[0], 1000);
    EXPECT_EQ(portrait->marginsEven[0], 1000);
    EXPECT_EQ(portrait->marginsOdd[1], 2000);
    EXPECT_EQ(portrait->marginsEven[3], 3000);
    EXPECT_TRUE(portrait->allowCompression);
    EXPECT_EQ(portrait->justifyMinPerc, 40);
    const CScoreLayout& layout = portrait->layout;
    EXPECT_EQ(layout.systemsTop, 6);
    // The single-part distance takes the same value as the general one, and its separate mark is
    // cleared.
    EXPECT_EQ(layout.systemsTopSingle, 6);
    EXPECT_FALSE(layout.systemsTopSingleSet);
    EXPECT_EQ(layout.systemsBetween, 2);
    EXPECT_EQ(layout.systemsBetweenSingle, 2);
    // The template's stave layouts have top and bottom distances of 4.
    EXPECT_EQ(layout.StaveLayout(0)->top, 0);
    EXPECT_EQ(layout.StaveLayout(1)->top, 7);
    EXPECT_EQ(layout.StaveLayout(0)->bottom, 4);
    EXPECT_EQ(layout.StaveLayout(1)->bottom, 3);

    // A landscape score stores the portrait width as its height.
    std::unique_ptr<Score> landscape(new Score);
    landscape->landscape = true;
    landscape->paperWidth = 29700;
    landscape->paperHeight = 18000;
    ScoreLayoutTemplateParams wide;
    // The size is given as for a portrait sheet. Its width of 21000 replaces the stored height of
    // 18000, and its -1 leaves the stored width at 29700.
    wide.paperSize = QSize(21000, -1);
    wide.landscape = true;
    landscape->zoreduvLayout->createEmptyTemplate(wide, layoutTestTemplate({Clef::createTreble()}));
    EXPECT_TRUE(landscape->landscape);
    EXPECT_EQ(landscape->paperWidth, 29700);
    EXPECT_EQ(landscape->paperHeight, 21000);
    EXPECT_EQ(landscape->paperName, "A4");

    // Turning a portrait sheet exchanges the stored sides.
    std::unique_ptr<Score> turned(new Score);
    turned->paperWidth = 21000;
    turned->paperHeight = 29700;
    // No paper size is set here, so the exchange comes from the landscape parameter alone.
    ScoreLayoutTemplateParams turn;
    turn.landscape = true;
    turned->zoreduvLayout->createEmptyTemplate(turn, layoutTestTemplate({Clef::createTreble()}));
    EXPECT_EQ(turned->paperWidth, 29700);
    EXPECT_EQ(turned->paperHeight, 21000);
}

TEST_F(ZoreduvLayoutTemplateTest, UnreadableTemplateChangesNothing)
{
    auto score = made(ScoreLayoutTemplateParams(), {Clef::createTreble(), Clef::createBass()});
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    // The spies are attached after the score is made, so signals from that first template are not
    // counted.
    QSignalSpy changed(score->zoreduvLayout, &ZoreduvLayout::si_changed);
    QSignalSpy docChanging(score->zoreduvDoc, &ZoreduvDoc::si_docChanging);
    // The texts are, in turn, empty, cut off, of another root element, without a staves element,
    // and with a staves element that has no entries.
    const QByteArray texts[] = {
        QByteArray(), QByteArray("<layout><staves>"), QByteArray("<other/>"), QByteArray("<layout/>"),
        QByteArray("<layout><staves/></layout>"),
    };
    for (const QByteArray& text : texts) {
        ScoreLayoutTemplateParams params;
        // Four systems differ from the one present, so a template applied in spite of the bad text
        // would show in the count.
        params.numSystems = 4;
        score->zoreduvLayout->createEmptyTemplate(params, text);
        EXPECT_EQ(score->NSystems(), 1) << text.constData();
        EXPECT_EQ(score->zoreduvLayout->numStaves(), 2) << text.constData();
        // The other calls that take a layout text must refuse it as well. The dump is compared
        // after each text, so every round starts from the same score.
        score->zoreduvLayout->setContentModified(text);
        score->zoreduvLayout->insertStaves(0, 1, text);
        score->zoreduvLayout->moveStaves(1, 1, -1, text);
        EXPECT_EQ(scoreCommandTestDump(*score), before) << text.constData();
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(docChanging.count(), 0);
    EXPECT_TRUE(score->UndoRedoSteps().isEmpty());
}

TEST_F(ZoreduvLayoutTemplateTest, ContentReadsBackTheLayout)
{
    auto score = made(ScoreLayoutTemplateParams(), {Clef::createTreble(), Clef::createBass()});
    const QByteArray text = score->zoreduvLayout->content();
    EXPECT_TRUE(text.startsWith("<layout")) << text.constData();
    // The text is a bare layout element without an XML declaration.
    EXPECT_FALSE(text.contains("<?xml"));
    EXPECT_TRUE(text.contains("<staves>"));
    // Leaving out the closing bracket lets the search match start tags that carry attributes. End
    // tags begin with a slash and are not counted.
    EXPECT_EQ(text.count("<staffLayout"), 2);
    // The same text read into a fresh score gives the same template.
    auto copy = made(ScoreLayoutTemplateParams(), {Clef::createAlto()});
    copy->zoreduvLayout->createEmptyTemplate(ScoreLayoutTemplateParams(), text);
    EXPECT_EQ(copy->zoreduvLayout->content(), text);
}

TEST_F(ZoreduvLayoutTemplateTest, VoiceVolumeAndVisibilityQueries)
{
    auto score = made(ScoreLayoutTemplateParams(), {Clef::createTreble(), Clef::createBass()});
    ZoreduvLayout& zl = *score->zoreduvLayout;
    CStaveLayout* staff = score->layout.StaveLayout(0);
    // The voice count reaches to the last used voice, not the number of used ones: entry 2 is the
    // last above 0, so there are 3 voices. The usage list keeps the 0 in the gap and drops the
    // zeros after it.
    const qint16 usage[6] = {3, 0, 2, 0, 0, 0};
    std::copy(std::begin(usage), std::end(usage), staff->voiceUsage);
    EXPECT_EQ(zl.staffNumVoices(0), 3);
    EXPECT_EQ(zl.staffVoiceCount(0), (QVector<int>{3, 0, 2}));

    // One sound stands for all three voices. When there are fewer sounds than voices, the last one
    // is repeated, so 100 and 60 give 100, 60, 60.
    staff->sounds = {StaveSound()};
    staff->sounds[0].volume = 80;
    EXPECT_EQ(zl.staffVolumes(0), (QVector<int>{80, 80, 80}));
    staff->sounds.append(StaveSound());
    staff->sounds[0].volume = 100;
    staff->sounds[1].volume = 60;
    EXPECT_EQ(zl.staffVolumes(0), (QVector<int>{100, 60, 60}));
    // The mean is taken over voices, not sounds: (100 + 60 + 60) / 3 is 73 in whole numbers, while
    // the two sounds alone would give 80.
    EXPECT_EQ(zl.staffMeanVolume(0), 73);

    staff->entryMap[127] = 11;
    staff->entryMap[0] = 22;
    staff->outputMap[127] = 33;
    // Keys outside 0 to 127 are moved to the nearest end before the lookup: 300 reads entry 127
    // and -5 reads entry 0. An entry left untouched returns its own key, as 64 does.
    EXPECT_EQ(zl.applyKeyMapIn(0, 300), 11);
    EXPECT_EQ(zl.applyKeyMapIn(0, -5), 22);
    EXPECT_EQ(zl.applyKeyMapIn(0, 64), 64);
    EXPECT_EQ(zl.applyKeyMapOut(0, 128), 33);

    // Three voices, the second suppressed.
    staff->voiceSuppressed[1] = true;
    EXPECT_FALSE(zl.isSinglePartMode());
    // Bit n stands for voice n. With voice 1 suppressed, bits 0 and 2 remain, 1 + 4 = 5.
    EXPECT_EQ(zl.staffVisibleVoices(0), 5);
    // Suppression takes effect in single-part mode, so outside it the effective mask still has all
    // three bits, 7.
    EXPECT_EQ(zl.staffEffVisibleVoices(0), 7);
    // This query goes by the stored setting and answers false even though the effective mask is
    // full.
    EXPECT_FALSE(zl.isAllVoicesVisible());
    score->layout.singlePart = true;
    EXPECT_EQ(zl.staffEffVisibleVoices(0), 5);
    // Suppressing the whole stave empties its mask, whatever its voices say.
    staff->suppressSingle = true;
    EXPECT_EQ(zl.staffVisibleVoices(0), 0);
    EXPECT_TRUE(zl.isStaffSuppressed(0));
    EXPECT_TRUE(zl.isStaffEffSuppressed(0));
    score->layout.singlePart = false;
    // The stave's own flag is still set, but outside single-part mode it has no effect.
    EXPECT_FALSE(zl.isStaffEffSuppressed(0));
    staff->suppressSingle = false;
    staff->voiceSuppressed[1] = false;
    EXPECT_TRUE(zl.isAllVoicesVisible());

    EXPECT_FALSE(zl.hasSmallStaves());
    score->layout.StaveLayout(1)->small = true;
    EXPECT_TRUE(zl.hasSmallStaves());
    score->layout.StaveLayout(1)->type = 1;
    EXPECT_TRUE(zl.isStaffHarmonic(1));
    EXPECT_FALSE(zl.isStaffHarmonic(0));
    score->layout.StaveLayout(1)->transpose = -2;
    EXPECT_EQ(zl.staffTranspose(1), -2);
    // isSinglePartInstr is the reverse of multiPartByName.
    score->layout.multiPartByName = false;
    EXPECT_TRUE(zl.isSinglePartInstr());
}

TEST_F(ZoreduvLayoutTemplateTest, NamesAndBrackets)
{
    auto score = made(ScoreLayoutTemplateParams(), {Clef::createTreble(), Clef::createBass(), Clef::createBass()});
    CScoreLayout& layout = score->layout;
    // The umlaut checks that a wide string survives the conversion to QString.
    layout.StaveLayout(0)->name = L"Flöte";
    layout.StaveLayout(0)->abbrev = L"Fl.";
    // Brackets are numbered in the order they were set, not by position, so the one over staves 1
    // to 2 is number 0. The range includes both ends, and the next bracket covers stave 0 alone.
    layout.SetBracket(1, 2, 2);
    layout.SetBracket(0, 0, 3);
    ZoreduvLayout& zl = *score->zoreduvLayout;
    EXPECT_EQ(zl.staffName(0), QStringLiteral("Flöte"));
    EXPECT_EQ(zl.staffAbbrev(0), QStringLiteral("Fl."));
    EXPECT_EQ(zl.staffDescr(2), QStringLiteral("S2"));
    ASSERT_EQ(zl.numBrackets(), 2);
    // Starting at -1, which is no stave, makes an output that was not written fail the check.
    int from = -1;
    int to = -1;
    zl.bracketRange(0, from, to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    // Kind 2 reads back as curly and kind 3 as thin.
    EXPECT_TRUE(zl.bracketCurly(0));
    EXPECT_FALSE(zl.bracketThin(0));
    EXPECT_TRUE(zl.bracketThin(1));
    EXPECT_FALSE(zl.bracketCurly(1));
}
