// The score-wide placement switch, fitting selected objects to their notes and the properties
// of selected graphic objects.
#include "../model/ScoreText.h"
#include "DocEditTestSupport.h"
#include "DrawObjEditTestSupport.h"
#include "api/Zoreduv.h"
#include "base/ScoreChangePlacementParams.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/props/DrawObjProps.h"
#include "layout/TLogFont.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace drawobjplacementtest {

// Puts a ready-made object on a note directly, past the document, so it makes no undo step.
// Objects line up in call order, which gives the index used later, and the caller runs
// UpdateScoreNode once its setup is done. T keeps the concrete type for further settings.
template <class T>
T* placementTestAttach(Score& score, int object, T* obj, int placement)
{
    NoteObj* owner = scoreCommandTestVoice(score)->GetNoteObj(object);
    obj->SetOwner(owner);
    obj->anchorMode.placement = placement;
    owner->InsertDrawObj(obj);
    return obj;
}

// Names a graphic object by its note in the first system and its index in that note's list, which
// is how a selection refers to it.
SelDrawObjEntry placementTestEntry(int object, int index)
{
    SelDrawObjEntry entry;
    entry.pos = TPos(0, 0, 0, object, 0, 0, 0);
    entry.index = index;
    return entry;
}

QString placementTestUndoName(Score& score)
{
    QString name;
    score.UndoName(name);
    return name;
}

// Objects on notes 2 to 5: a text, a picture, a plain line, a text behind the notes, a free slur
// with "noAdjust", a slur without; one more text on the page layer. All manual.
std::unique_ptr<Score> placementTestScore()
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    // The objects differ in what decides whether they may become automatic. The order of the calls
    // fixes their indices: note 4 holds the noAdjust slur at 0 and the other one at 1, and later
    // checks count on that.
    const int manual = AnchorMode::PlacementManual;
    placementTestAttach(*score, 2, new CSimpleTextObj, manual);
    placementTestAttach(*score, 2, new CPixmapObj, manual);
    DrawObj* line = CreateDrawObjOfType(DrawObj::TypeLine, nullptr);
    placementTestAttach(*score, 3, line, manual);
    auto* behind = placementTestAttach(*score, 3, new CSimpleTextObj, manual);
    // The flag is added to those already set; the cast is there because | on a quint16 yields an
    // int.
    behind->flags = quint16(behind->flags | DrawObj::BehindNotesFlag);
    auto* adjusted = placementTestAttach(*score, 4, new CSlurObj, manual);
    adjusted->SetNoteRange(1);
    adjusted->noAdjust = true;
    auto* free = placementTestAttach(*score, 4, new CSlurObj, manual);
    free->SetNoteRange(1);
    NoteObj* background = score->PageBackground();
    // Attached by hand, since the helper looks only in a voice, while this object belongs to the
    // page background.
    auto* onPage = new CSimpleTextObj(background, nullptr);
    onPage->anchorMode.placement = manual;
    background->InsertDrawObj(onPage);
    score->UpdateScoreNode(6);
    return score;
}

// The placement modes of the objects of notes 2 to 4 in order, then the page object's.
QVector<int> placementTestModes(Score& score)
{
    QVector<int> modes;
    for (int i = 2; i <= 4; ++i) {
        const NoteObj* obj = scoreCommandTestVoice(score)->GetNoteObj(i);
        for (int k = 0; k < obj->NDrawObjs(); ++k)
            modes << obj->GetDrawObj(k)->GetPlacement();
    }
    modes << score.PageBackground()->GetDrawObj(0)->GetPlacement();
    return modes;
}

// Of the seven manual objects only the plain text and the slur without noAdjust become automatic.
// The picture, the line, the text behind the notes, the noAdjust slur and the page text stay
// manual. The voice's own placement goes back from 1 to 0 in the same step.
TEST(ZoreduvDocDrawObjPlacement, TheDefaultParametersMakeAutomaticWhatMayBe)
{
    Zoreduv lib;
    auto score = placementTestScore();
    VozOvudo* voice = scoreCommandTestVoice(*score);
    voice->placement = 1;
    score->UpdateScoreNode(6);
    const int a = AnchorMode::PlacementAuto;
    const int m = AnchorMode::PlacementManual;
    EXPECT_TRUE(drawObjEditTestStep(*score, [&] { score->zoreduvDoc->changePlacement(ScoreChangePlacementParams(), false); }));
    EXPECT_EQ(placementTestUndoName(*score), QStringLiteral("Platzierung aller Elemente"));
    // text, picture | line, text behind the notes | adjusted slur, free slur | page text
    EXPECT_EQ(placementTestModes(*score), QVector<int>({a, m, m, m, m, a, m}));
    EXPECT_EQ(scoreCommandTestVoice(*score)->placement, 0);
}

TEST(ZoreduvDocDrawObjPlacement, ManualForAllGivesNoAdjustToTwoPointObjects)
{
    Zoreduv lib;
    auto score = placementTestScore();
    VozOvudo* voice = scoreCommandTestVoice(*score);
    // Starts from the opposite state: the six objects on notes are made automatic by hand, while
    // the page text stays manual from the setup.
    for (int i = 2; i <= 4; ++i) {
        NoteObj* obj = voice->GetNoteObj(i);
        for (int k = 0; k < obj->NDrawObjs(); ++k)
            obj->GetDrawObj(k)->anchorMode.placement = AnchorMode::PlacementAuto;
    }
    score->UpdateScoreNode(6);
    ScoreChangePlacementParams params;
    params.objPlacement = 2;
    EXPECT_TRUE(drawObjEditTestStep(*score, [&] { score->zoreduvDoc->changePlacement(params, false); }));
    const int m = AnchorMode::PlacementManual;
    EXPECT_EQ(placementTestModes(*score), QVector<int>({m, m, m, m, m, m, m}));
    NoteObj* slurs = scoreCommandTestVoice(*score)->GetNoteObj(4);
    // Index 1 is the slur set up without noAdjust, so the flag must come from the command; index 0
    // had it from the start and would prove nothing. The text on note 2 is no two-point object and
    // stays without it.
    EXPECT_TRUE(slurs->GetDrawObj(1)->noAdjust);
    EXPECT_FALSE(scoreCommandTestVoice(*score)->GetNoteObj(2)->GetDrawObj(0)->noAdjust);
}

TEST(ZoreduvDocDrawObjPlacement, WithoutUndoNoStepButTheChangeIsReported)
{
    Zoreduv lib;
    auto score = placementTestScore();
    ZoreduvDoc* doc = score->zoreduvDoc;
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    // With true as second argument the undo step is skipped, so the index stays 0, but
    // si_docChanged still goes out once.
    doc->changePlacement(ScoreChangePlacementParams(), true);
    EXPECT_EQ(score->UndoRedoIndex(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(scoreCommandTestVoice(*score)->GetNoteObj(2)->GetDrawObj(0)->IsAutoPlacement());
    // The kept tree follows the model.
    const ScoreCommandTestDump dump = scoreCommandTestDump(*score);
    EXPECT_EQ(dump.kept.toStdString(), dump.model.toStdString());
}

// Switching manual lyrics to automatic must not move them across the stave. firstLine tells where
// they stand, -4 above and 6 below. With -4 and yPlacement 0 the result is 1, so they stay above;
// 6 with yPlacement 1 gives 2, because the mark for above does not match where they stand.
TEST(ZoreduvDocDrawObjPlacement, ManualLyricsAboveTheStaveKeepTheirSide)
{
    Zoreduv lib;
    struct Case { int firstLine; int yPlacement; int expected; };
    const Case cases[] = {
        {-4, 0, 1},   // above the stave, automatic side below: made "above"
        {-4, 1, 1},   // already above
        {6, 0, 0},    // below, as the automatic side
        {6, 1, 2},    // below the stave but marked above
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
        VozOvudo* voice = scoreCommandTestVoice(*score);
        LyricSyllable s;
        s.text = QStringLiteral("la");
        static_cast<NChord*>(voice->GetNoteObj(2))->SetVerse(0, s);
        score->Synchronize(0);
        voice->placement = 1;
        voice->firstLine = qint8(c.firstLine);
        voice->yPlacement = c.yPlacement;
        score->UpdateScoreNode(6);
        // Guards the setup: without a verse in the voice the cases below would test nothing about
        // lyrics.
        ASSERT_LE(voice->firstVerse, voice->lastVerse);
        docEditTestStep(*score, [&] { score->zoreduvDoc->changePlacement(ScoreChangePlacementParams(), false); });
        voice = scoreCommandTestVoice(*score);
        EXPECT_EQ(voice->placement, 0);
        EXPECT_EQ(voice->yPlacement, c.expected) << c.firstLine << " " << c.yPlacement;
    }
}

TEST(ZoreduvDocDrawObjPlacement, PropertiesMergeOverTheSelectionAndAreSetInOneStep)
{
    Zoreduv lib;
    struct Case { int secondHeight; int expected; };
    // The font height is in thousandths of the size in the record: 12000 in both texts gives 12.
    // For 12000 and 16000 there is no common value, and the field gets the tristate mark.
    const Case cases[] = {{12000, 12}, {16000, DrawObjPropsText::_FONTSIZE_TRISTATE}};
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
        auto* one = placementTestAttach(*score, 2, new CSimpleTextObj, AnchorMode::PlacementManual);
        auto* two = placementTestAttach(*score, 3, new CSimpleTextObj, AnchorMode::PlacementManual);
        one->text = two->text = QStringLiteral("x");
        // Both objects get the same base font, so the height is the only font attribute in which
        // they can differ.
        TLogFont font = two->font.LogFont();
        font.height = 12000;
        one->font.Set(font);
        font.height = c.secondHeight;
        two->font.Set(font);
        score->UpdateScoreNode(6);
        TSelection sel;
        sel.drawObjs = {placementTestEntry(2, 0), placementTestEntry(3, 0)};
        DrawObjProps props;
        score->zoreduvDoc->getDrawObjProps(sel, props);
        EXPECT_EQ(props.text.fontSize, c.expected) << c.secondHeight;
    }
    // Without selected objects the record stays as it was.
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    DrawObjProps props;
    props.text.fontSize = 77;
    score->zoreduvDoc->getDrawObjProps(TSelection(), props);
    EXPECT_EQ(props.text.fontSize, 77);

    auto* one = placementTestAttach(*score, 2, new CSimpleTextObj, AnchorMode::PlacementManual);
    placementTestAttach(*score, 3, new CSimpleTextObj, AnchorMode::PlacementManual);
    one->text = QStringLiteral("x");
    score->UpdateScoreNode(6);
    TSelection sel;
    sel.drawObjs = {placementTestEntry(2, 0), placementTestEntry(3, 0)};
    // Reading first fills the record with the merged state of the selection. Only the line colour
    // is then changed, so the other properties go back as they were read.
    score->zoreduvDoc->getDrawObjProps(sel, props);
    props.lineColor = QColor(10, 20, 30);
    EXPECT_TRUE(docEditTestStep(*score, [&] { score->zoreduvDoc->setDrawObjProps(sel, props); }));
    EXPECT_EQ(placementTestUndoName(*score), QStringLiteral("Markierte Objekte bearbeiten"));
    // Checked on the second object, which shows that the step reaches beyond the first entry of
    // the selection.
    EXPECT_EQ(scoreCommandTestVoice(*score)->GetNoteObj(3)->GetDrawObj(0)->GetLineColor(), QColor(10, 20, 30));
}

// Only the tail in the second system is selected, yet setting continued also changes the head in
// the first one, whose note range grows from 1 to 4. The step therefore touches two systems.
TEST(ZoreduvDocDrawObjPlacement, PropertiesOfAContinuedSlurRestoreBothHalves)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore(
        {QStringLiteral("treble 4/4 c4 d4 e4 f4"), QStringLiteral("treble 4/4 g4 a4 b4 c'4")});
    VozOvudo* firstVoice = scoreCommandTestVoice(*score, 0);
    VozOvudo* secondVoice = scoreCommandTestVoice(*score, 1);
    auto* head = new CSlurObj(firstVoice->GetNoteObj(4));
    head->anchorMode.placement = AnchorMode::PlacementManual;
    // Reaches from note 4 to note 5, the last one of the system, so the slur ends where the next
    // system takes over.
    head->SetNoteRange(1);
    firstVoice->GetNoteObj(4)->InsertDrawObj(head);
    // The continuation hangs on the first object of the next system.
    auto* tail = new CSlurObj(secondVoice->GetNoteObj(0));
    tail->anchorMode.placement = AnchorMode::PlacementManual;
    tail->SetNoteRange(2);
    secondVoice->GetNoteObj(0)->InsertDrawObj(tail);
    score->UpdateScoreNode(6);
    // No link is set by hand: the tail has to find its head after the update. Without this pairing
    // the checks below would say nothing about a continued slur.
    ASSERT_EQ(tail->ContinuationPartner(), head);
    TSelection sel;
    SelDrawObjEntry entry;
    entry.pos = TPos(1, 0, 0, 0, 0, 0, 0);
    sel.drawObjs = {entry};
    DrawObjProps props;
    score->zoreduvDoc->getDrawObjProps(sel, props);
    props.continued = 1;
    // One undo gives both halves back (the dump covers both systems).
    EXPECT_TRUE(docEditTestStep(*score, [&] { score->zoreduvDoc->setDrawObjProps(sel, props); }));
    const DrawObj* liveHead = scoreCommandTestVoice(*score, 0)->GetNoteObj(4)->GetDrawObj(0);
    EXPECT_EQ(liveHead->NoteRange(), 4);
    EXPECT_TRUE(scoreCommandTestVoice(*score, 1)->GetNoteObj(0)->GetDrawObj(0)->continued);
}

TEST(ZoreduvDocDrawObjPlacement, AdjustingToNotesIsOneStepPerSelection)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    for (int object : {2, 3}) {
        auto* slur = placementTestAttach(*score, object, new CSlurObj, AnchorMode::PlacementManual);
        slur->SetNoteRange(1);
        slur->SetPos1(QPoint(0, -900));
    }
    score->UpdateScoreNode(6);
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel;
    sel.drawObjs = {placementTestEntry(2, 0), placementTestEntry(3, 0)};
    ASSERT_TRUE(doc->canAdjustDrawObjsToNotes(sel));
    docEditTestStep(*score, [&] { doc->adjustDrawObjsToNotes(sel); });
    EXPECT_EQ(placementTestUndoName(*score), QStringLiteral("Grafikobjekte an Noten anpassen"));
    // A note range without graphic objects offers nothing to fit.
    TSelection notes;
    // Covers notes 4 and 5. The slur on note 3 ends at note 4, but it hangs on note 3, so this
    // range holds no graphic object of its own.
    notes.anchor = TPos(0, 0, 0, 4, 0, 0, 0);
    notes.cursor = TPos(0, 0, 0, 6, 0, 0, 0);
    EXPECT_FALSE(doc->canAdjustDrawObjsToNotes(notes));
}

} // namespace drawobjplacementtest
