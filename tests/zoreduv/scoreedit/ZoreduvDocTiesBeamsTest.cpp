// Ties, beam groups, enharmonic respelling and transposition through the document interface.
#include "../model/ScoreText.h"
#include "DocEditTestSupport.h"
#include "api/Zoreduv.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tiesbeamstest {

// Selects in the first voice from anchor to cursor, without the object at the cursor: 2 to 5
// covers objects 2, 3 and 4, and equal values select nothing. Objects 0 and 1 are clef and meter.
TSelection tiesTestRange(int from, int to)
{
    TSelection sel;
    sel.anchor = TPos(0, 0, 0, from, 0, 0, 0);
    sel.cursor = TPos(0, 0, 0, to, 0, 0, 0);
    return sel;
}

QString tiesTestMusic(Score& score)
{
    return scoretext::compactVoice(*scoreCommandTestVoice(score));
}

QString tiesTestStepName(Score& score)
{
    QString name;
    score.UndoName(name);
    return name;
}

// The selection 2 to 5 takes the first three of four notes. A tie is set only where the next
// selected object shares a pitch, so both ends must lie inside the selection.
TEST(ZoreduvDocTiesBeams, TiesJoinNeighboursOfTheSamePitch)
{
    Zoreduv lib;
    struct Case { const char* music; bool tie; const char* after; const char* name; };
    // In the first row c4 ties to c4, but c4 and d4 differ, and the first d4 is the last selected
    // note, so its possible partner lies outside. In the third row the shared e is enough for the
    // chord to be tied.
    const Case cases[] = {
        {"treble 4/4 c4 c4 d4 d4", true, "treble 4/4 c4~ c4 d4 d4 |", "Haltebogen setzen"},   // the last one ties outwards
        {"treble 4/4 c4~ c4~ c4 d4", false, "treble 4/4 c4 c4 c4 d4 |", "Haltebogen löschen"},
        {"treble 4/4 <c e>4 e4 f4 f4", true, "treble 4/4 <c e>4~ e4 f4 f4 |", "Haltebogen setzen"},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QString::fromLatin1(c.music)});
        ZoreduvDoc* doc = score->zoreduvDoc;
        const TSelection sel = tiesTestRange(2, 5);
        ASSERT_TRUE(doc->canTied(sel));
        EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setTied(sel, c.tie); })) << c.music;
        EXPECT_EQ(tiesTestMusic(*score).toStdString(), std::string(c.after));
        // The undo names contain an umlaut and are read as UTF-8, while the music strings are
        // plain ASCII, for which Latin-1 is enough.
        EXPECT_EQ(tiesTestStepName(*score), QString::fromUtf8(c.name));
    }
    auto one = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 c4")});
    // From 2 to 3 only one note is selected. It has no neighbour within the selection, so tying is
    // not offered, although the next note has the same pitch.
    EXPECT_FALSE(one->zoreduvDoc->canTied(tiesTestRange(2, 3)));
}

TEST(ZoreduvDocTiesBeams, BeamModeTexts)
{
    struct Case { int mode; const char* text; };
    // The two negative values describe a selection, one that does not fit and one with differing
    // modes, while 0 to 3 are modes that can be set. Numbers beyond either end must give an empty
    // text.
    const Case cases[] = {
        {-2, "Unpassende Selektion"}, {-1, "Unterschiedlich"}, {0, "Balken automatisch"},
        {1, "Balken verbinden"}, {2, "Balken trennen"}, {3, "Balken untergliedern"}, {7, ""}, {-3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZoreduvDoc::beamModeToString(ZoreduvDoc::BeamMode(c.mode)), QString::fromLatin1(c.text)) << c.mode;
}

TEST(ZoreduvDocTiesBeams, ConnectingANoteWithARestSubdividesAndSuppressesTheStem)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c8 r8 d4 e2")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // Nothing is selected; the cursor stands between the c8 at object 2 and the r8 at object 3,
    // and the mode applies to this pair.
    TSelection sel = tiesTestRange(3, 3);
    ASSERT_TRUE(doc->canBeamMode(sel));
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->setBeamMode(sel, ZoreduvDoc::BeamModeConnect); }));
    EXPECT_EQ(tiesTestStepName(*score), QStringLiteral("Balken verbinden"));
    const VozOvudo* voice = scoreCommandTestVoice(*score);
    // The casts are not checked at run time, so they rely on the object order of the music string:
    // 2 is the note, 3 the rest and 4 the quarter.
    const auto* note = static_cast<const DurationalObj*>(voice->GetNoteObj(2));
    const auto* rest = static_cast<const Rest*>(voice->GetNoteObj(3));
    // Connect was asked for, but across a rest both sides are stored as divided. The negative
    // stemUnderBeam on the rest is what keeps its stem away.
    EXPECT_EQ(note->Beam(), DurationalObj::BeamDivide);
    EXPECT_EQ(rest->Beam(), DurationalObj::BeamDivide);
    EXPECT_LT(rest->stemUnderBeam, 0);
    // The change must not spread beyond the pair, so the following quarter stays automatic.
    EXPECT_EQ(static_cast<const DurationalObj*>(voice->GetNoteObj(4))->Beam(), DurationalObj::BeamAuto);
    // A mode outside 0..3 changes nothing.
    const int steps = score->UndoRedoIndex();
    doc->setBeamMode(sel, ZoreduvDoc::BeamMode(7));
    EXPECT_EQ(score->UndoRedoIndex(), steps);
}

TEST(ZoreduvDocTiesBeams, NeighbourNotationsAndBeamSettingsAreReset)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c8 d8 <e g>4 f2")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    VozOvudo* voice = scoreCommandTestVoice(*score);
    // Prepares both ways of moving notes to a neighbouring stave, a whole chord (object 2) and a
    // single head (the upper one of object 4), plus a beam slope on object 3. All of it is written
    // straight into the model, so UpdateScoreNode runs before the document is asked.
    static_cast<NChord*>(voice->GetNoteObj(2))->SetNotationStaff(1);
    static_cast<NChord*>(voice->GetNoteObj(4))->heads[1].SetNotationStaff(-1);
    static_cast<NChord*>(voice->GetNoteObj(3))->SetBeamSlope(12);
    score->UpdateScoreNode(6);
    EXPECT_TRUE(doc->hasNeighbourNotations());
    EXPECT_TRUE(doc->hasModifiedBeams());
    // Works on the whole score without a selection and must clear the chord and the single head in
    // one step.
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->resetNeighbourNotations(); }));
    EXPECT_EQ(tiesTestStepName(*score), QStringLiteral("Notation in Nachbarzeile zurücksetzen"));
    EXPECT_FALSE(doc->hasNeighbourNotations());
    // The two resets are independent: the beam slope of 12 has to survive the first one.
    EXPECT_TRUE(doc->hasModifiedBeams());
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->resetModifiedBeams(); }));
    EXPECT_FALSE(doc->hasModifiedBeams());
}

TEST(ZoreduvDocTiesBeams, SteppingTheSpellingOfAHead)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 e4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = tiesTestRange(2, 2);
    // The range is empty, so the head index names the one note that is respelled.
    sel.head = 0;
    ASSERT_TRUE(doc->canStepEnharmonic(sel));
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->stepEnharmonic(sel, 1); }));
    EXPECT_EQ(tiesTestStepName(*score), QStringLiteral("Enharmonisch verwechseln"));
    const auto* chord = static_cast<const NChord*>(scoreCommandTestVoice(*score)->GetNoteObj(2));
    // Pitch counts note names with C as 0, so C becomes the B below it, raised by a sharp: 71 + 1
    // gives the same sound as C, 72.
    EXPECT_EQ(chord->heads[0].Pitch(), -1);
    EXPECT_EQ(chord->heads[0].Alter(), 1);
    EXPECT_EQ(chord->ChromaticPitch(0, false), 72);   // the sound stays

    // B sharp cannot step down to A: refused without a step, and the change it opened is closed.
    QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    const int steps = score->UndoRedoIndex();
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    doc->stepEnharmonic(sel, 1);
    EXPECT_EQ(score->UndoRedoIndex(), steps);
    EXPECT_EQ(scoreCommandTestDump(*score), before);
    EXPECT_EQ(changing.count(), 1);
    EXPECT_EQ(changed.count(), 1);

    // Stepping back up gives C again.
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->stepEnharmonic(sel, -1); }));
    // The chord is looked up again, so the test does not depend on the edit keeping the same
    // object.
    chord = static_cast<const NChord*>(scoreCommandTestVoice(*score)->GetNoteObj(2));
    EXPECT_EQ(chord->heads[0].Pitch(), 0);
    EXPECT_EQ(chord->heads[0].Alter(), 0);
}

TEST(ZoreduvDocTiesBeams, TranspositionRefusalsSayWhy)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 e4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection background;
    background.cursor.SetBackgr(0);
    background.Reset();
    TSelection lyrics = tiesTestRange(2, 2);
    lyrics.lyricsMode = true;
    TSelection drawObj = tiesTestRange(2, 2);
    // A default entry is enough, because the refusal depends on the list not being empty.
    drawObj.drawObjs.append(SelDrawObjEntry());
    struct Case { TSelection sel; const char* text; };
    const Case cases[] = {
        {background, "Vor einer Transposition muss der Seitenanker verlassen werden."},
        {drawObj, "Bei einer Transposition darf kein Grafikobjekt markiert sein."},
        {lyrics, "Vor einer Transposition muss der Liedtextmodus verlassen werden."},
    };
    for (const Case& c : cases) {
        // transpose gets a copy, so the selections in the constant table stay as written.
        TSelection sel = c.sel;
        ZoreduvDoc::TransParams params;
        params.semitones = 2;
        const int steps = score->UndoRedoIndex();
        EXPECT_FALSE(doc->transpose(sel, params));
        EXPECT_EQ(lib.lastError(), QString::fromLatin1(c.text));
        EXPECT_EQ(score->UndoRedoIndex(), steps);
    }
    EXPECT_TRUE(doc->canTranspose(tiesTestRange(2, 3)));
    // The refusals before left their texts in lastError; a query that succeeds must not leave an
    // old one standing.
    EXPECT_TRUE(lib.lastError().isEmpty());
}

TEST(ZoreduvDocTiesBeams, AnEmptySelectionTransposesTheWholeScore)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 e4 ; bass 4/4 c,2")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    // The cursor is in the upper stave and nothing is selected. That has to reach the bass stave
    // too, and the selection must come back unchanged.
    TSelection sel = tiesTestRange(3, 3);
    const TSelection kept = sel;
    // Finds the first note of a stave anew at each call, so the same lambda serves before and
    // after the edit.
    const auto pitchAt = [&](int stave) {
        return static_cast<const NChord*>(scoreCommandTestVoice(*score, 0, stave, 0)->GetNoteObj(2))->ChromaticPitch(0, false);
    };
    const int topBefore = pitchAt(0);
    const int bottomBefore = pitchAt(1);
    ZoreduvDoc::TransParams params;
    params.accidentalChoice2 = true;
    params.semitones = 2;
    EXPECT_TRUE(docEditTestStep(*score, [&] { EXPECT_TRUE(doc->transpose(sel, params)); }));
    EXPECT_EQ(tiesTestStepName(*score), QStringLiteral("Transponiere Markierung"));
    EXPECT_EQ(sel, kept);
    // Both staves must rise by the same two semitones, the upper C for example from 72 to 74.
    EXPECT_EQ(pitchAt(0), topBefore + 2);
    EXPECT_EQ(pitchAt(1), bottomBefore + 2);
}

} // namespace tiesbeamstest
