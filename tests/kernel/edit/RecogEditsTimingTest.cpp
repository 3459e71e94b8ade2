/*
 * Checks the arithmetic behind typed tone values and the edits that change tone lengths,
 * velocities and times. The first tests take ToneExpression and substituteX alone: x is replaced
 * by the old value, and the text is then evaluated as plain arithmetic. The later ones run whole
 * edits on small documents and compare tones, selection and step texts. They cover clamping at
 * both ends of a range, refusal without side effects, and the relation between rhythm times and
 * audio samples.
 */
#include "RecogEditsTestDoc.h"

#include "edit/ToneExpression.h"
#include "music/RhythmRaster.h"

#include "../export/QStringPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using editstest::selTones;

TEST(ToneExpression, ArithmeticOnly)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Covers precedence, left association (8/2/2 is 2, 2-3-4 is -5), signs in front of signs and
    // the number forms. Results that are not finite count as failures, just like names, calls, a
    // decimal comma and unfinished input.
    const Case cases[] = {
        {"1+2*3", true, 7.0},
        {"(1+2)*3", true, 9.0},
        {" -(2) - -3 ", true, 1.0},
        {"+4/8", true, 0.5},
        {"1.5e2", true, 150.0},
        {"2.5E-1", true, 0.25},
        {".5", true, 0.5},
        {"7.", true, 7.0},
        {"8/2/2", true, 2.0},
        {"2-3-4", true, -5.0},
        {"1/0", false, 0},
        {"0/0", false, 0},
        {"1e999", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"max(1, 2)", false, 0},
        {"1+", false, 0},
        {"(1", false, 0},
        {"1)", false, 0},
        {"1e", false, 0},
        {"2**3", false, 0},
        {"1,5", false, 0},
        {"while(true){}", false, 0},
    };
    for (const Case& c : cases) {
        // A marker value: a failed evaluation must leave the caller's variable as it was, so -123
        // has to survive.
        double value = -123.0;
        EXPECT_EQ(ToneExpression::evaluate(QString::fromUtf8(c.text), value), c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, -123.0) << c.text;
    }
}

TEST(ToneExpression, LengthAndDepthLimits)
{
    double value = 0.0;
    // "1" plus pairs of "+0" always has an odd length, so it meets the limit or falls one short.
    // With a limit of 200 it would be 199 characters, and one more pair makes 201; either way the
    // next line but two is beyond the limit.
    const QString longest = QStringLiteral("1") + QStringLiteral("+0").repeated((ToneExpression::maxLength - 1) / 2);
    ASSERT_LE(longest.size(), ToneExpression::maxLength);
    EXPECT_TRUE(ToneExpression::evaluate(longest, value));
    EXPECT_FALSE(ToneExpression::evaluate(longest + QStringLiteral("+0"), value));
    const int d = ToneExpression::maxDepth;
    // One level below the limit must pass and one above must fail; the limit itself is left open.
    // Signs in a row count as depth like brackets do.
    EXPECT_TRUE(ToneExpression::evaluate(QString(d - 1, '(') + '1' + QString(d - 1, ')'), value));
    EXPECT_FALSE(ToneExpression::evaluate(QString(d + 1, '(') + '1' + QString(d + 1, ')'), value));
    EXPECT_FALSE(ToneExpression::evaluate(QString(d + 1, '-') + '1', value));
}

TEST(ToneExpression, SubstituteOnlyFreeStandingX)
{
    // An x next to a letter or digit belongs to a longer word and stays, as in "max". The brackets
    // come with the replacement: x/x gives (1/4)/(1/4), which is 1, while 1/4/1/4 would be 1/16.
    const std::pair<const char*, const char*> cases[] = {
        {"x*2", "(1/4)*2"},
        {"X + 0.1", "(1/4) + 0.1"},
        {"(x)", "((1/4))"},
        {"max(x, 1)", "max((1/4), 1)"},
        {"x2y", "x2y"},
        {"xx", "xx"},
        {"x/x", "(1/4)/(1/4)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(substituteX(QString::fromUtf8(c.first), QStringLiteral("(1/4)")), QString::fromUtf8(c.second))
            << c.first;
}

TEST(RecogEditsTiming, DurationExpressions)
{
    struct Case {
        const char* expression;
        bool ok;
        const char* tones;
    };
    // The piece: two bars (scoreEnd 2).
    const Case cases[] = {
        {"x*2", true, "60@0-1/2 62@1-2"},
        {"x/100", true, "60@0-1/48 62@1-49/48"},
        {"x*1e9", true, "60@0-2 62@1-3"},
        {"-x", true, "60@0-1/48 62@1-49/48"},
        {"abc", false, nullptr},
        {"max(x, 1)", false, nullptr},
        {"1/0", false, nullptr},
        {"", false, nullptr},
        {"x+", false, nullptr},
    };
    for (const Case& c : cases) {
        auto doc = editstest::doc("voice 0: 60@0-1/4 62@1-3/2 64@3/2-2");
        RecogSel sel = selTones({RecogSelTone(0, 0), RecogSelTone(0, 1)}, 0, CFraction(2, 1));
        const RecogSel before = sel;
        EXPECT_EQ(doc->edits()->setToneDurationExpr(sel, QString::fromUtf8(c.expression), false), c.ok)
            << c.expression;
        if (!c.ok) {
            // A refused text files no step and leaves selection and tones alone. Each case has its
            // own document, so the count starts at 0.
            EXPECT_EQ(doc->editor()->stepCount(), 0) << c.expression;
            EXPECT_EQ(sel, before) << c.expression;
            EXPECT_EQ(editstest::tones(*doc, 0), "60@0-1/4 62@1-3/2 64@3/2-2");
            continue;
        }
        const QString expected = QString::fromUtf8(c.tones);
        EXPECT_EQ(doc->editor()->stepTexts(), QStringList{QStringLiteral("Tondauer %1").arg(c.expression)});
        // Looks at the two selected tones only; the third one of the piece is not part of the
        // table.
        const QStringList got = QString::fromStdString(editstest::tones(*doc, 0)).split(' ');
        EXPECT_EQ(got.mid(0, 2).join(' ').toStdString(), expected.toStdString()) << c.expression;
    }
    // An over-long text is refused.
    auto doc = editstest::doc("voice 0: 60@0-1/4");
    RecogSel sel = selTones({RecogSelTone(0, 0)});
    // Digits alone would be well formed, so it is not the grammar that refuses this text.
    EXPECT_FALSE(doc->edits()->setToneDurationExpr(sel, QString(ToneExpression::maxLength + 1, '1'), false));
    EXPECT_EQ(doc->editor()->stepCount(), 0);
}

TEST(RecogEditsTiming, VelocityExpressions)
{
    struct Case {
        int velocity;
        const char* expression;
        bool ok;
        int result;
    };
    // The result is rounded and held between 1 and 127: 130 becomes 127, -100 becomes 1, 25.5
    // becomes 26 and 12.5 becomes 13.
    const Case cases[] = {
        {100, "x+30", true, 127}, {100, "x-200", true, 1}, {51, "x/2", true, 26},  {50, "x/4", true, 13},
        {100, "X", true, 100},    {100, "1e300*1e300", false, 0}, {100, "x%2", false, 0},
    };
    for (const Case& c : cases) {
        auto doc = editstest::doc("voice 0: 60@0-1/4");
        doc->result().tones[0][0].velocity = c.velocity;
        RecogSel sel = selTones({RecogSelTone(0, 0)});
        EXPECT_EQ(doc->edits()->setToneVelocityExpr(sel, QString::fromUtf8(c.expression)), c.ok) << c.expression;
        EXPECT_EQ(doc->result().tones[0][0].velocity, c.ok ? c.result : c.velocity) << c.expression;
        // A valid expression that gives the old velocity, as "X" does, succeeds but files no step.
        EXPECT_EQ(doc->editor()->stepCount(), c.ok && c.result != c.velocity ? 1 : 0) << c.expression;
    }
}

TEST(RecogEditsTiming, TimeExpressions)
{
    // 100 samples over one second.
    auto doc = editstest::doc("voice 0: 60@0-1/4");
    doc->setAnalysisFormat(5, 2, 100, 1.0);
    doc->beatTable().sampleCount = 100;
    doc->beatTable().tickLength = 0.01;
    // Used only to set up the tone. After the edits below the tone is looked up in the document
    // again, since an edit may replace the list this reference points into.
    RecogTone& tone = doc->result().tones[0][0];
    tone.beginSample = 10;
    tone.endSample = 30;
    RecogSel sel = selTones({RecogSelTone(0, 0)});
    RecogEdits* edits = doc->edits();

    // Both empty: true, no step.
    EXPECT_TRUE(edits->setToneTimesExpr(sel, QString(), QString(), false, RhythmRaster(16, false)));
    EXPECT_EQ(doc->editor()->stepCount(), 0);
    // Begin 0.1 s + 0.4 s; the length stays 0.2 s.
    EXPECT_TRUE(edits->setToneTimesExpr(sel, "x+0.4", QString(), false, RhythmRaster(16, false)));
    EXPECT_EQ(doc->result().tones[0][0].beginSample, 50);
    EXPECT_EQ(doc->result().tones[0][0].endSample, 70);
    EXPECT_EQ(doc->editor()->stepTexts().last(), "Tonbeginn x+0.4");
    // A duration alone names the duration.
    EXPECT_TRUE(edits->setToneTimesExpr(sel, QString(), "0.25", false, RhythmRaster(16, false)));
    EXPECT_EQ(doc->result().tones[0][0].beginSample, 50);
    EXPECT_EQ(doc->result().tones[0][0].endSample, 75);
    EXPECT_EQ(doc->editor()->stepTexts().last(), "Tondauer 0.25");
    // A length past the end of the audio becomes the last sample index; a
    // negative begin 0.
    EXPECT_TRUE(edits->setToneTimesExpr(sel, "-5", "x*100", false, RhythmRaster(16, false)));
    EXPECT_EQ(doc->result().tones[0][0].beginSample, 0);
    EXPECT_EQ(doc->result().tones[0][0].endSample, 99);
    // The begin is held at the last sample, 99. A length of 0 still leaves one sample, so the end
    // is 100.
    EXPECT_TRUE(edits->setToneTimesExpr(sel, "1e300", "0", false, RhythmRaster(16, false)));
    EXPECT_EQ(doc->result().tones[0][0].beginSample, 99);
    EXPECT_EQ(doc->result().tones[0][0].endSample, 100);
    EXPECT_EQ(doc->editor()->stepTexts().last(), "Tonbeginn 1e300");
    // With the rhythm following (two seconds per whole note): 0.25 s to
    // 0.5 s on the sixteenth raster.
    EXPECT_TRUE(edits->setToneTimesExpr(sel, "0.25", "0.25", true, RhythmRaster(16, false)));
    EXPECT_EQ(editstest::tones(*doc, 0), "60@1/8-1/4");
    EXPECT_EQ(sel.position, CFraction(1, 8));
    // Not a number: false, nothing changes.
    const int steps = doc->editor()->stepCount();
    EXPECT_FALSE(edits->setToneTimesExpr(sel, "x+", QString(), false, RhythmRaster(16, false)));
    // The begin is valid and only the duration is not: the edit must not apply half of its input.
    EXPECT_FALSE(edits->setToneTimesExpr(sel, "0", "y", false, RhythmRaster(16, false)));
    EXPECT_EQ(doc->editor()->stepCount(), steps);
}

TEST(RecogEditsTiming, ScaleDurations)
{
    struct Case {
        const char* name;
        const char* voice;
        CFraction factor;
        bool fromRunStart;
        const char* tones;
        CFraction cursor;
    };
    // With the flag set, begins and ends are scaled as distances from the start of a run of
    // touching or overlapping tones. Doubling 5/4-7/4 in a run from 1 turns the distances 1/4 and
    // 3/4 into 1/2 and 3/2, so 3/2-5/2. Without the flag each tone keeps its begin. A gap, as
    // between 5/4 and 2, starts a new run.
    const Case cases[] = {
        {"run, from its start", "60@1-5/4 62@5/4-3/2", CFraction(1, 2), true, "60@1-9/8 62@9/8-5/4", CFraction(5, 4)},
        {"run, own starts", "60@1-5/4 62@5/4-3/2", CFraction(1, 2), false, "60@1-9/8 62@5/4-11/8", CFraction(11, 8)},
        {"separate tones", "60@1-5/4 62@2-9/4", CFraction(1, 2), true, "60@1-9/8 62@2-17/8", CFraction(17, 8)},
        {"overlapping run doubled", "60@1-3/2 62@5/4-7/4", CFraction(2, 1), true, "60@1-2 62@3/2-5/2", CFraction(5, 2)},
        {"dotted", "60@0-1/4", CFraction(3, 2), true, "60@0-3/8", CFraction(3, 8)},
    };
    for (const Case& c : cases) {
        auto doc = editstest::doc(QStringLiteral("voice 0: %1").arg(c.voice));
        // The cursor starts at 3, away from each expected position, so the check shows that the
        // edit puts it at the end of the last scaled tone.
        RecogSel sel = selTones({RecogSelTone(0, 0), RecogSelTone(0, 1)}, 0, CFraction(3, 1));
        // The selection must not name a second tone where the case has only one.
        if (doc->result().tones[0].size() == 1)
            sel = selTones({RecogSelTone(0, 0)}, 0, CFraction(3, 1));
        doc->edits()->scaleToneDurations(sel, c.factor, c.fromRunStart, false);
        EXPECT_EQ(editstest::tones(*doc, 0), c.tones) << c.name;
        EXPECT_EQ(sel.position, c.cursor) << c.name;
        EXPECT_EQ(doc->editor()->stepTexts(), QStringList{"Tondauer skalieren"}) << c.name;
    }
}

TEST(RecogEditsTiming, QuantiseAndAlignMoveTheSamples)
{
    // 2 s per whole note at 100 samples per second: a quarter is 50 samples.
    auto doc = editstest::doc("staves treble:2\nvoice 0: 60@0-1/4 62@1/4-1/2\nvoice 1: 48@0-1/2");
    doc->beatTable().sampleCount = 400;
    doc->beatTable().tickLength = 0.01;
    RecogEdits* edits = doc->edits();
    RecogSel sel = selTones({RecogSelTone(0, 1)});
    // At 200 samples per whole note, 1/4 to 1/2 becomes samples 50 to 100.
    edits->quantTones(sel);
    EXPECT_EQ(doc->result().tones[0][1].beginSample, 50);
    EXPECT_EQ(doc->result().tones[0][1].endSample, 100);
    EXPECT_EQ(doc->result().tones[0][0].endSample, 1) << "unselected tones keep their samples";
    EXPECT_EQ(doc->editor()->stepTexts(), QStringList{"Töne quantisieren"});

    // Nothing differs from the score: refused.
    EXPECT_FALSE(edits->canAlignToneBoxes());
    // Off-grid rhythm times in both voices; voice 1 is edited by hand (not
    // recognised), so only the tone of the recognised voice 0 is aligned.
    for (int v : {0, 1}) {
        // Written past the editor, so the score positions are computed again at once;
        // canAlignToneBoxes looks for tones that differ from the score. 1/96 is close enough to 0
        // for the score to keep the tone there.
        doc->result().tones[v][0].rhythmBegin = CFraction(1, 96);
        doc->result().calcScorePositions(v, doc->beatTable());
    }
    // Both flags are set explicitly, so the case does not depend on what the edit above left in
    // them.
    doc->voiceTable().voiceValues()[0].active = true;
    doc->voiceTable().voiceValues()[1].active = false;
    ASSERT_TRUE(edits->canAlignToneBoxes());
    RecogSel cursor;
    cursor.anchorVoice = 1;
    // The cursor at 3 is nearer to the aligned tone's end at 1/4 than to its begin at 0, and the
    // anchor moves from voice 1, which is left out, to voice 0.
    cursor.position = CFraction(3, 1);
    edits->alignToneBoxes(cursor, true);
    EXPECT_EQ(editstest::tones(*doc, 0), "60@0-1/4 62@1/4-1/2");
    EXPECT_EQ(editstest::tones(*doc, 1), "48@1/96-1/2");
    EXPECT_EQ(doc->result().tones[0][0].beginSample, 0);
    EXPECT_EQ(doc->result().tones[0][0].endSample, 50);
    // The aligned tone is selected, anchor and cursor at its nearer edges.
    EXPECT_EQ(editstest::selection(cursor), "tones 0:0 @1/4 a0");
    EXPECT_EQ(doc->editor()->stepTexts().last(), "Tonkästchen angleichen");
}

