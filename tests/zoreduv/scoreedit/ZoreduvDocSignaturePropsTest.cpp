// Clefs, keys, meters and fixed barlines of a selection read and rewritten through the document interface.
#include "../model/ScoreText.h"
#include "DocEditTestSupport.h"
#include "api/Zoreduv.h"
#include "base/Clef.h"
#include "base/Key.h"
#include "base/Meter.h"
#include "model/ExplicitBarline.h"
#include "model/MeterObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsFixedBarline.h"

#include <gtest/gtest.h>

namespace signaturepropstest {

// Covers objects in system 0, stave 0 from index `from` up to but not including `to`, so (3, 4)
// reads object 3 alone. Passing 1 as toVoice stretches the selection over two voices of the stave.
TSelection signTestRange(int from, int to, int fromVoice = 0, int toVoice = 0)
{
    TSelection sel;
    sel.anchor = TPos(0, 0, fromVoice, from, 0, 0, 0);
    sel.cursor = TPos(0, 0, toVoice, to, 0, 0, 0);
    return sel;
}

// Names the step an undo would take back next, so it has to be called right after the edit under
// test.
QString signTestStepName(Score& score)
{
    QString name;
    score.UndoName(name);
    return name;
}

TEST(ZoreduvDocSignatureProps, DifferentClefsGive255)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 bass c4 treble c4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    Clef clef;
    // Objects are 0 treble, 1 meter, 2 c4, 3 bass, 4 c4, 5 treble, 6 c4. The preset 7 makes the 0
    // expected below prove that the call wrote the argument.
    int invisible = 7;
    doc->getClefProps(signTestRange(0, 7), clef, invisible);
    EXPECT_EQ(int(static_cast<unsigned char>(clef)), 255);
    EXPECT_EQ(invisible, 0);
    // One clef alone gives its own value.
    doc->getClefProps(signTestRange(3, 4), clef, invisible);
    EXPECT_EQ(clef, Clef::createBass());

    // Nothing to read: the arguments stay.
    clef = Clef::createAlto();
    invisible = 5;
    doc->getClefProps(signTestRange(2, 3), clef, invisible);
    EXPECT_EQ(clef, Clef::createAlto());
    EXPECT_EQ(invisible, 5);
}

TEST(ZoreduvDocSignatureProps, PartialWhenOnlySomeVoicesOfAStaveHoldTheClef)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 & treble 4/4 e4 f4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    bool partial = false;
    // Voice 0 alone leaves out the clef of voice 1, so the answer is partial. With both voices
    // selected the flag must be cleared, hence the preset true.
    EXPECT_TRUE(doc->canClefProps(signTestRange(0, 1), &partial));
    EXPECT_TRUE(partial);
    partial = true;
    EXPECT_TRUE(doc->canClefProps(signTestRange(0, 1, 0, 1), &partial));
    EXPECT_FALSE(partial);
    // Object 2 is a note, so there is no clef to edit. The stave has no key either, and a null
    // pointer is accepted for the partial answer.
    EXPECT_FALSE(doc->canClefProps(signTestRange(2, 3), &partial));
    EXPECT_FALSE(doc->canKeyProps(signTestRange(0, 4), nullptr));
}

TEST(ZoreduvDocSignatureProps, MeterSpaces)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 3/4 c2.")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    Meter meter;
    int invisible = 0;
    int space = 0;
    // Only the 4/4 is in range. The second argument of Meter is the denominator's power of two, so
    // 4/4 is Meter(4, 2).
    doc->getMeterProps(signTestRange(1, 2), meter, invisible, space);
    EXPECT_EQ(meter, Meter(4, 2));
    EXPECT_EQ(space, -1);
    EXPECT_EQ(invisible, 0);

    // The first meter now has space 8 while the 3/4 at object 3 keeps -1. Differing spaces read as
    // -2, distinct from the -1 a single meter can hold, and differing meters set the low 15 bits
    // of the word.
    static_cast<MeterObj*>(scoreCommandTestVoice(*score)->GetNoteObj(1))->space = 8;
    doc->getMeterProps(signTestRange(1, 5), meter, invisible, space);
    EXPECT_EQ(space, -2);
    EXPECT_EQ(meter.Word() & 0x7FFFu, 0x7FFFu);
}

TEST(ZoreduvDocSignatureProps, RewritingKeysAndMeters)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble key:8 4/4 c1 key:9 c1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Key 8 at object 1 and key 9 at object 4 are both inside; as they differ, the reading gives
    // the unchanged marker.
    TSelection sel = signTestRange(0, 6);
    Key key;
    doc->getKeyProps(sel, key);
    EXPECT_TRUE(key.IsUnchanged());

    // Key byte 15 does nothing at all.
    const int steps = score->UndoRedoIndex();
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    Key none;
    none.SetUnchanged();
    doc->setKeyProps(sel, none);
    EXPECT_EQ(score->UndoRedoIndex(), steps);
    EXPECT_EQ(scoreCommandTestDump(*score), before);

    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setKeyProps(sel, Key(6)); }));
    EXPECT_EQ(signTestStepName(*score), QStringLiteral("Tonart ändern"));
    // A rewrite can alter the number of objects, so the range is taken again over the whole voice.
    sel = signTestRange(0, scoreCommandTestVoice(*score)->NNoteObjs());
    doc->getKeyProps(sel, key);
    EXPECT_EQ(key.Code(), 6);

    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setMeterProps(sel, Meter(3, 2), 1, -1); }));
    EXPECT_EQ(signTestStepName(*score), QStringLiteral("Takt ändern"));
    Meter meter;
    int invisible = 0;
    int space = 0;
    doc->getMeterProps(sel, meter, invisible, space);
    EXPECT_EQ(meter, Meter(3, 2));
    EXPECT_EQ(invisible, 1);
}

TEST(ZoreduvDocSignatureProps, ARemovedClefShortensTheSelectionOnce)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 bass c4 treble c4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Holds the bass at 3, a note at 4 and the treble at 5. With both clefs treble at least one is
    // redundant and goes, so the end must move from 6 to 5 or the selection would take in an
    // object it did not hold before.
    TSelection sel = signTestRange(3, 6);
    const int objects = scoreCommandTestVoice(*score)->NNoteObjs();
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setClefProps(sel, Clef::createTreble(), -1); }));
    EXPECT_EQ(signTestStepName(*score), QStringLiteral("Schlüssel ändern"));
    const int removed = objects - scoreCommandTestVoice(*score)->NNoteObjs();
    EXPECT_GE(removed, 1);
    EXPECT_EQ(sel.cursor.object, 5);
    EXPECT_EQ(sel.anchor.object, 3);
}

TEST(ZoreduvDocSignatureProps, FixedBarlines)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c1 bar c1 bar:double c1")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = signTestRange(0, 7);
    ScorePropsFixedBarline props;
    // The barlines at 3 and 5 differ in type, which reads as -2, but share mode 0.
    doc->getFixedBarlineProps(sel, props);
    EXPECT_EQ(props.barType, -2);
    EXPECT_EQ(props.barMode, 0);

    // When writing, -1 keeps each barline's own type, so only the range changes: mode 2 becomes
    // RangeFull on both.
    props.barType = -1;
    props.barMode = 2;
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setFixedBarlineProps(sel, props); }));
    EXPECT_EQ(signTestStepName(*score), QStringLiteral("Feste Taktstriche bearbeiten"));
    const VozOvudo* voice = scoreCommandTestVoice(*score);
    const auto* first = static_cast<const ExplicitBarline*>(voice->GetNoteObj(3));
    const auto* second = static_cast<const ExplicitBarline*>(voice->GetNoteObj(5));
    EXPECT_EQ(first->type, ExplicitBarline::Single);
    EXPECT_EQ(second->type, ExplicitBarline::Double);
    EXPECT_EQ(first->range, ExplicitBarline::RangeFull);
    EXPECT_EQ(second->range, ExplicitBarline::RangeFull);

    // Values every barline has already record nothing.
    props.barType = -2;
    doc->getFixedBarlineProps(sel, props);
    EXPECT_EQ(props.barMode, 2);
    ScorePropsFixedBarline same;
    same.barType = ExplicitBarline::Single;
    same.barMode = 2;
    TSelection one = signTestRange(3, 4);
    const int steps = score->UndoRedoIndex();
    doc->setFixedBarlineProps(one, same);
    EXPECT_EQ(score->UndoRedoIndex(), steps);
}

} // namespace signaturepropstest
