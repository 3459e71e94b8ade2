#include "../model/ScoreText.h"
#include "drawobj/DrawObjList.h"
#include "layout/CStaveLayout.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TSelNotesIterator.h"
#include "model/TSelNotesIteratorSec.h"
#include "model/TSelNotesIteratorSecs.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelIterator.h"
#include "scoreedit/TSelQualification.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<Score> selQueriesScore(std::initializer_list<const char*> systems)
{
    QStringList texts;
    for (const char* text : systems)
        texts << QString::fromLatin1(text);
    return std::unique_ptr<Score>(scoretext::score(texts));
}

TPos selQueriesPos(int system, int stave, int voice, int object)
{
    return TPos(system, stave, voice, object, 0, 0, 0);
}

TSelection selQueriesRange(const TPos& anchor, const TPos& cursor)
{
    TSelection sel;
    sel.anchor = anchor;
    sel.cursor = cursor;
    return sel;
}

VozOvudo* selQueriesVoice(Score& score, int system, int stave, int voice)
{
    return score.systems.at(system)->GetStave(stave)->GetVoice(voice);
}

// Gives objects stand-in graphic-object entries (no graphic object class exists to make real
// ones); only counts and indexes are looked at, and the lists are emptied before the score goes.
class SelQueriesDrawObjs
{
public:
    ~SelQueriesDrawObjs()
    {
        for (NoteObj* obj : m_objs)
            obj->drawObjects->clear();
    }
    void give(NoteObj* obj, int count)
    {
        obj->CreateDrawObjList();
        for (int i = 0; i < count; ++i)
            obj->drawObjects->append(reinterpret_cast<DrawObj*>(&m_standIns[i]));
        m_objs.append(obj);
    }

private:
    QVector<NoteObj*> m_objs;
    char m_standIns[8] = {};
};

std::string selQueriesEnds(const TSelection& sel)
{
    return QStringLiteral("%1.%2.%3.%4-%5.%6.%7.%8")
        .arg(sel.anchor.system).arg(sel.anchor.stave).arg(sel.anchor.voice).arg(sel.anchor.object)
        .arg(sel.cursor.system).arg(sel.cursor.stave).arg(sel.cursor.voice).arg(sel.cursor.object)
        .toStdString();
}

} // namespace

TEST(SelectionQueriesTest, IteratorFactoryAndHostIterator)
{
    auto score = selQueriesScore({"treble 4/4 c4 d e f ; bass 4/4 c1"});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection cursor = selQueriesRange(selQueriesPos(0, 0, 0, 3), selQueriesPos(0, 0, 0, 3));
    EXPECT_EQ(cursor.CreateNotesIterator(doc), nullptr);
    TSelection lyrics = selQueriesRange(selQueriesPos(0, 0, 0, 2), selQueriesPos(0, 0, 0, 4));
    lyrics.lyricsMode = true;
    EXPECT_EQ(lyrics.CreateNotesIterator(doc), nullptr);
    TSelection graphic = lyrics;
    graphic.lyricsMode = false;
    graphic.drawObjs.append(SelDrawObjEntry{selQueriesPos(0, 0, 0, 2), 0});
    EXPECT_EQ(graphic.CreateNotesIterator(doc), nullptr);

    // Whole systems: the sections iterators.
    TSelection system = selQueriesRange(selQueriesPos(0, 0, 0, 2), selQueriesPos(0, 1, 0, 3));
    system.allStaves = true;
    std::unique_ptr<TSelNotesIterator> sections(system.CreateNotesIterator(doc));
    EXPECT_TRUE(dynamic_cast<TSelNotesIteratorSec*>(sections.get()));
    score->systems.append(scoretext::system(QStringLiteral("treble c1 ; bass c1"), score.get()));
    score->systems.last()->score = score.get();
    system.cursor.system = 1;
    sections.reset(system.CreateNotesIterator(doc));
    EXPECT_TRUE(dynamic_cast<TSelNotesIteratorSecs*>(sections.get()));

    // A reversed range is visited forwards, one object per step.
    TSelIterator it(doc, selQueriesRange(selQueriesPos(0, 0, 0, 5), selQueriesPos(0, 0, 0, 2)));
    QStringList visited;
    for (; !it.isDone(); it.advance()) {
        const TSelection item = it.itemSel();
        EXPECT_EQ(item.anchor.object, item.cursor.object + 1);
        visited << QString::number(item.cursor.object);
    }
    EXPECT_EQ(visited.join(QLatin1Char(' ')).toStdString(), "2 3 4");
    TSelIterator none(nullptr, selQueriesRange(selQueriesPos(0, 0, 0, 5), selQueriesPos(0, 0, 0, 2)));
    EXPECT_TRUE(none.isDone());

    // A free list is visited from its last position to its first.
    TSelection multi;
    multi.notes = {selQueriesPos(0, 0, 0, 2), selQueriesPos(0, 1, 0, 2), selQueriesPos(0, 0, 0, 4)};
    multi.anchor = multi.notes.first();
    multi.cursor = multi.notes.last();
    std::unique_ptr<TSelNotesIterator> notes(multi.CreateNotesIterator(doc));
    ASSERT_TRUE(notes);
    QVector<const NoteObj*> seen;
    for (; !notes->IsDone(); notes->Advance())
        seen << notes->Item();
    EXPECT_EQ(seen, QVector<const NoteObj*>({selQueriesVoice(*score, 0, 0, 0)->GetNoteObj(4),
                                             selQueriesVoice(*score, 0, 1, 0)->GetNoteObj(2),
                                             selQueriesVoice(*score, 0, 0, 0)->GetNoteObj(2)}));
}

TEST(SelectionQueriesTest, QualificationOfTheSelectedObjects)
{
    auto score = selQueriesScore({"treble 4/4 c4 <d f>4 e f & r1 ; bass 4/4 c1", "treble c1 ; bass c1"});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    VozOvudo* voice = selQueriesVoice(*score, 0, 0, 0);
    auto chordAt = [voice](int i) { return static_cast<NChord*>(voice->GetNoteObj(i)); };
    chordAt(2)->SetArticulation(NChord::ArtStaccato);
    chordAt(3)->SetArticulation(NChord::ArtStaccatoTenuto);
    chordAt(2)->SetBeam(DurationalObj::BeamForce);
    chordAt(3)->SetBeam(DurationalObj::BeamSplit);
    chordAt(3)->heads[0].SetAlterDisplay(1);
    score->systems.at(0)->flags |= System::JustifiedFlag | System::JustifiedSingleFlag;

    TSelQualification q;
    TSelection pair = selQueriesRange(selQueriesPos(0, 0, 0, 4), selQueriesPos(0, 0, 0, 2));   // reversed
    pair.GetQualification(doc, q);
    EXPECT_TRUE(q.hasObjects);
    EXPECT_TRUE(q.hasChords);
    EXPECT_TRUE(q.hasChordsOrHead);
    EXPECT_EQ(q.nChords, 2);
    EXPECT_EQ(q.staccato, 1);
    EXPECT_EQ(q.tenuto, 2);
    EXPECT_EQ(q.beamMode, DurationalObj::BeamForce);   // the last object of the range does not count
    EXPECT_EQ(q.accidentalMode1, 2);                   // one of three heads
    EXPECT_EQ(q.justified, 1);
    EXPECT_FALSE(q.wholeStaves);                       // one voice of a two-voice stave
    EXPECT_FALSE(q.cursorOnDurational);

    // A selected head: only that head counts, and the chord is visited.
    TSelection head = selQueriesRange(selQueriesPos(0, 0, 0, 3), selQueriesPos(0, 0, 0, 3));
    head.head = 0;
    head.GetQualification(doc, q);
    EXPECT_EQ(q.nChords, 1);
    EXPECT_EQ(q.accidentalMode1, 1);
    EXPECT_TRUE(q.hasChordsOrHead);
    EXPECT_EQ(q.beamMode, -2);

    // A plain cursor behind a chord reports that chord's beam mode and where it stands.
    TSelection plain = selQueriesRange(selQueriesPos(0, 0, 0, 3), selQueriesPos(0, 0, 0, 3));
    plain.GetQualification(doc, q);
    EXPECT_TRUE(q.cursorOnDurational);
    EXPECT_EQ(q.beamMode, DurationalObj::BeamForce);
    EXPECT_FALSE(q.hasObjects);

    // Blocks: both voices of the upper stave are complete staves; its second voice alone is not.
    TSelection both = selQueriesRange(selQueriesPos(0, 0, 0, 0), selQueriesPos(0, 0, 1, 1));
    both.GetQualification(doc, q);
    EXPECT_TRUE(q.wholeStaves);
    TSelection partial = selQueriesRange(selQueriesPos(0, 0, 1, 0), selQueriesPos(0, 1, 0, 3));
    partial.GetQualification(doc, q);
    EXPECT_FALSE(q.wholeStaves);

    // Over both systems, one justified and one not; graphic objects selected give the defaults.
    TSelection systems = selQueriesRange(selQueriesPos(0, 0, 0, 0), selQueriesPos(1, 0, 0, 1));
    systems.allStaves = true;
    systems.GetQualification(doc, q);
    EXPECT_EQ(q.justified, 2);
    systems.drawObjs.append(SelDrawObjEntry{selQueriesPos(0, 0, 0, 2), 0});
    systems.GetQualification(doc, q);
    EXPECT_EQ(q.justified, -1);
    EXPECT_FALSE(q.hasObjects);
}

TEST(SelectionQueriesTest, TimeAreaLayoutsVoicesAndSignatures)
{
    auto score = selQueriesScore({"treble 4/4 c4 d e f & r1 ; bass 4/4 c1", "treble c2 d2 ; bass c1"});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    int first = 0, last = 0, start = 0, end = 0;
    TSelection range = selQueriesRange(selQueriesPos(0, 0, 0, 3), selQueriesPos(0, 0, 0, 5));
    EXPECT_TRUE(range.GetTimeArea(doc, first, last, start, end));
    EXPECT_EQ(QVector<int>({first, last, start, end}), QVector<int>({0, 0, 384, 1152}));
    // Over two systems: the end bound on the second system's half note widens to the bass's whole note.
    TSelection span = selQueriesRange(selQueriesPos(1, 0, 0, 2), selQueriesPos(0, 1, 0, 2));
    EXPECT_TRUE(span.GetTimeArea(doc, first, last, start, end));
    EXPECT_EQ(QVector<int>({first, last, start, end}), QVector<int>({0, 1, 0, 1536}));
    TSelection empty = selQueriesRange(selQueriesPos(0, 0, 0, 3), selQueriesPos(0, 0, 0, 3));
    EXPECT_FALSE(empty.GetTimeArea(doc, first, last, start, end));
    EXPECT_EQ(QVector<int>({first, last, start, end}), QVector<int>({-1, -1, 0, 0}));

    TSelection lower = selQueriesRange(selQueriesPos(0, 1, 0, 0), selQueriesPos(1, 1, 0, 1));
    lower.allStaves = true;
    EXPECT_EQ(lower.ILayout(doc), 1);
    EXPECT_EQ(range.ILayout(doc), -1);
    EXPECT_EQ(lower.ILayouts(doc), QVector<int>({1}));

    // A block within one stave layout over two systems covers its voices from the lower voice on.
    TSelection block = selQueriesRange(selQueriesPos(1, 0, 0, 0), selQueriesPos(0, 0, 1, 0));
    EXPECT_EQ(block.Voices(doc), QVector<TPos>({selQueriesPos(0, 0, 0, 0), selQueriesPos(0, 0, 1, 0),
                                                selQueriesPos(1, 0, 0, 0)}));
    EXPECT_EQ(block.ILayouts(doc), QVector<int>({0}));
    TSelection twoLayouts = selQueriesRange(selQueriesPos(0, 0, 1, 0), selQueriesPos(1, 1, 0, 0));
    EXPECT_EQ(twoLayouts.Voices(doc), QVector<TPos>({selQueriesPos(0, 0, 1, 0), selQueriesPos(0, 1, 0, 0),
                                                     selQueriesPos(1, 0, 0, 0), selQueriesPos(1, 1, 0, 0)}));
    EXPECT_EQ(twoLayouts.ILayouts(doc), QVector<int>({0, 1}));
    TPos background;
    background.SetBackgr(0);
    EXPECT_TRUE(selQueriesRange(background, background).Voices(doc).isEmpty());

    EXPECT_TRUE(selQueriesRange(selQueriesPos(0, 0, 0, 1), selQueriesPos(0, 0, 0, 3)).ContainsSignatureObjs(doc));
    EXPECT_FALSE(range.ContainsSignatureObjs(doc));
    EXPECT_FALSE(range.ContainsSignatureObjs(nullptr));
}

TEST(SelectionQueriesTest, SelectedGraphicObjectsByAnchor)
{
    auto score = selQueriesScore({"treble 4/4 c4 d e f"});
    TSelection sel;
    int entries = -1, runs = -1;
    sel.MultipleDrawObjectsOnSameAnchorCount(entries, runs);
    EXPECT_EQ(QVector<int>({entries, runs}), QVector<int>({0, 0}));
    EXPECT_FALSE(sel.ContainsAllDrawObjectsOnSameAnchor());
    sel.drawObjs = {SelDrawObjEntry{selQueriesPos(0, 0, 0, 2), 0}, SelDrawObjEntry{selQueriesPos(0, 0, 0, 2), 1},
                    SelDrawObjEntry{selQueriesPos(0, 0, 0, 3), 0}};
    sel.MultipleDrawObjectsOnSameAnchorCount(entries, runs);
    EXPECT_EQ(QVector<int>({entries, runs}), QVector<int>({3, 2}));
    EXPECT_TRUE(sel.ContainsMultipleDrawObjectsOnSameAnchor());
    EXPECT_FALSE(sel.ContainsAllDrawObjectsOnSameAnchor());
    sel.drawObjs.removeLast();
    EXPECT_TRUE(sel.ContainsAllDrawObjectsOnSameAnchor());
    // Entries whose graphic object does not exist are skipped.
    EXPECT_TRUE(sel.DrawObjs(score->zoreduvDoc).isEmpty());
    EXPECT_TRUE(sel.DrawObjs(nullptr).isEmpty());
}

TEST(SelectionQueriesTest, SelectAllAndSelectSystem)
{
    auto score = selQueriesScore({"treble 4/4 c4 d e f & r2 ; bass 4/4 c1", "treble c2 d2 & e1 ; bass c2"});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel;
    sel.lyricsMode = true;
    sel.verse = 0;
    sel.SelectAll(doc, -1);
    // The last system's longest voice is the upper stave's second voice, on the anchor's layout, so
    // the anchor moves on to the next stave of the first system.
    EXPECT_TRUE(sel.allStaves);
    EXPECT_FALSE(sel.lyricsMode);
    EXPECT_EQ(selQueriesEnds(sel), "0.1.0.0-1.0.1.1");
    EXPECT_EQ(sel.Type(doc), TSelection::TypeSystems);

    // One stave layout: from voice 0 of its first stave to the voice that ends last in its last one.
    sel.SelectAll(doc, 0);
    EXPECT_EQ(selQueriesEnds(sel), "0.0.0.0-1.0.1.1");
    sel.SelectAll(doc, 1);
    EXPECT_EQ(selQueriesEnds(sel), "0.1.0.0-1.1.0.2");
    TSelection unknown = sel;
    unknown.SelectAll(doc, 7);
    EXPECT_EQ(selQueriesEnds(unknown), selQueriesEnds(sel));

    TSelection voice = selQueriesRange(selQueriesPos(1, 0, 0, 1), selQueriesPos(1, 0, 0, 1));
    voice.SelectSystem(doc, true);
    EXPECT_EQ(selQueriesEnds(voice), "1.0.0.0-1.0.0.3");
    TSelection system = selQueriesRange(selQueriesPos(0, 1, 0, 1), selQueriesPos(0, 1, 0, 1));
    system.SelectSystem(doc, false);
    EXPECT_TRUE(system.allStaves);
    // The treble and the bass both end last: the later one takes the cursor; the anchor goes to the
    // next shown stave after it, or, as here, to the first.
    EXPECT_EQ(selQueriesEnds(system), "0.0.0.0-0.1.0.3");
    EXPECT_EQ(system.Type(doc), TSelection::TypeSystem);
}

TEST(SelectionQueriesTest, NextGraphicObjectPageStartAndLyricsMode)
{
    auto score = selQueriesScore({"treble 4/4 c4 d e f ; bass 4/4 r1"});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    VozOvudo* voice = selQueriesVoice(*score, 0, 0, 0);
    SelQueriesDrawObjs standIns;
    standIns.give(voice->GetNoteObj(3), 2);

    // Only the object at the cursor carries graphic objects: its two are cycled.
    TSelection sel = selQueriesRange(selQueriesPos(0, 0, 0, 3), selQueriesPos(0, 0, 0, 3));
    QStringList steps;
    for (int i = 0; i < 3; ++i) {
        sel.SelectNextDrawObj(doc, false);
        ASSERT_EQ(sel.drawObjs.size(), 1);
        steps << QStringLiteral("%1/%2").arg(sel.drawObjs.first().pos.object).arg(sel.drawObjs.first().index);
    }
    EXPECT_EQ(steps.join(QLatin1Char(' ')).toStdString(), "3/0 3/1 3/0");

    // Backwards over two carriers, wrapping around the voice.
    standIns.give(voice->GetNoteObj(2), 1);
    sel = selQueriesRange(selQueriesPos(0, 0, 0, 5), selQueriesPos(0, 0, 0, 5));
    steps.clear();
    for (int i = 0; i < 4; ++i) {
        sel.SelectNextDrawObj(doc, true);
        steps << QStringLiteral("%1/%2").arg(sel.drawObjs.first().pos.object).arg(sel.drawObjs.first().index);
    }
    EXPECT_EQ(steps.join(QLatin1Char(' ')).toStdString(), "3/1 3/0 2/0 3/1");
    EXPECT_EQ(sel.anchor, sel.cursor);
    // Behind the last object the forward search starts at the voice's beginning.
    sel = selQueriesRange(selQueriesPos(0, 0, 0, 6), selQueriesPos(0, 0, 0, 6));
    sel.SelectNextDrawObj(doc, false);
    EXPECT_EQ(sel.cursor.object, 2);
    // A voice without graphic objects leaves the selection as it is.
    TSelection bass = selQueriesRange(selQueriesPos(0, 1, 0, 2), selQueriesPos(0, 1, 0, 2));
    const TSelection before = bass;
    bass.SelectNextDrawObj(doc, false);
    EXPECT_EQ(bass, before);

    // The page's first system, first stave and voice, at its first durational object.
    TSelection page;
    page.SetPageStart(doc, 0);
    EXPECT_EQ(selQueriesEnds(page), "0.0.0.2-0.0.0.2");
    score->layout.singlePart = true;
    score->layout.StaveLayout(0)->suppressSingle = true;
    page.SetPageStart(doc, 0);
    EXPECT_EQ(selQueriesEnds(page), "0.1.0.2-0.1.0.2");
    page.SetPageStart(doc, score->pageCount);
    EXPECT_EQ(page, TSelection());
    score->layout.singlePart = false;

    // Lyrics mode: a voice without chords refuses; behind the end the search starts one back.
    TSelection rests = selQueriesRange(selQueriesPos(0, 1, 0, 2), selQueriesPos(0, 1, 0, 2));
    EXPECT_FALSE(rests.SwitchLyricsMode(doc, true, false));
    EXPECT_FALSE(rests.lyricsMode);
    TSelection lyrics = selQueriesRange(selQueriesPos(0, 0, 0, 0), selQueriesPos(0, 0, 0, 6));
    EXPECT_TRUE(lyrics.SwitchLyricsMode(doc, true, false));
    EXPECT_TRUE(lyrics.lyricsMode);
    EXPECT_EQ(selQueriesEnds(lyrics), "0.0.0.5-0.0.0.5");
    EXPECT_EQ(QVector<int>({lyrics.verse, lyrics.textPos}), QVector<int>({0, 0}));
    EXPECT_FALSE(lyrics.SwitchLyricsMode(doc, true, false));   // already on
    EXPECT_TRUE(lyrics.SwitchLyricsMode(doc, false, false));
    EXPECT_FALSE(lyrics.lyricsMode);
    // With lyrics: only a chord that carries a syllable qualifies, searched back first, then forward.
    LyricSyllable syllable;
    syllable.text = QStringLiteral("la");
    static_cast<NChord*>(voice->GetNoteObj(4))->SetVerse(0, syllable);
    TSelection withLyrics = selQueriesRange(selQueriesPos(0, 0, 0, 3), selQueriesPos(0, 0, 0, 3));
    EXPECT_TRUE(withLyrics.SwitchLyricsMode(doc, true, true));
    EXPECT_EQ(withLyrics.cursor.object, 4);
}

TEST(PositionQueriesTest, BarTimeInputCheckAndGraphicObjects)
{
    auto score = selQueriesScore({"treble 4/4 c4 d e f | g a b"});
    const ZoreduvDoc* doc = score->zoreduvDoc;
    struct Case
    {
        int object;
        int ticks;
    };
    const Case cases[] = {{2, 0}, {4, 768}, {5, 1152}, {6, 0}, {7, 384}, {9, 1152}};
    for (const Case& c : cases)
        EXPECT_EQ(selQueriesPos(0, 0, 0, c.object).GetBarTime(doc), c.ticks) << c.object;
    TPos background;
    background.SetBackgr(0);
    EXPECT_EQ(background.GetBarTime(doc), 0);
    EXPECT_EQ(selQueriesPos(0, 0, 0, 4).GetBarTime(nullptr), 0);
    // A bar that began in the system before starts at the negated bar phase.
    score->systems.at(0)->startTime = TTime(2, 0);
    auto phase = selQueriesScore({"c4 d4 | e4"});
    phase->systems.at(0)->startTime = TTime(2, 0);
    EXPECT_EQ(selQueriesPos(0, 0, 0, 1).GetBarTime(phase->zoreduvDoc), 768);

    // Input positions under the edit constraints.
    const TPos signature = selQueriesPos(0, 0, 0, 1);
    const TPos note = selQueriesPos(0, 0, 0, 2);
    EXPECT_TRUE(signature.IsValidInputPos(doc, TPos::InputNotes));
    score->zoreduvDoc->setEditConstraints(ZoreduvDoc::ProtectLeadingSignatures);
    EXPECT_EQ(score->editConstraints, 2);
    EXPECT_FALSE(signature.IsValidInputPos(doc, TPos::InputNotes));
    EXPECT_TRUE(note.IsValidInputPos(doc, TPos::InputNotes));
    score->layout.StaveLayout(0)->type = 1;   // a harmonic staff
    EXPECT_TRUE(note.IsValidInputPos(doc, TPos::InputNotes));
    score->zoreduvDoc->setEditConstraints(ZoreduvDoc::HarmonicStaffNoNotes);
    EXPECT_FALSE(note.IsValidInputPos(doc, TPos::InputNotes));
    EXPECT_TRUE(note.IsValidInputPos(doc, TPos::InputHarmonies));
    score->zoreduvDoc->setEditConstraints(ZoreduvDoc::HarmonicStaffNoHarmonies);
    EXPECT_TRUE(note.IsValidInputPos(doc, TPos::InputNotes));
    EXPECT_FALSE(note.IsValidInputPos(doc, TPos::InputHarmonies));
    EXPECT_FALSE(note.IsValidInputPos(nullptr, TPos::InputNotes));
    EXPECT_FALSE(background.IsValidInputPos(doc, TPos::InputNotes));

    EXPECT_EQ(note.DrawObj(doc, 0), nullptr);
    EXPECT_EQ(note.DrawObj(nullptr, 0), nullptr);
    EXPECT_TRUE(note.DrawObjs(doc).isEmpty());
}
