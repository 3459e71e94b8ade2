// The one-object edits of the drawing-object handle: each is exactly one undo
// step, and undoing it gives back the owner as it was (the whole score XML).
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "base/MusicFontRegistry.h"
#include "base/ZoreduvStyleRegistry.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "layout/LayoutBracket.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"

#include <QFontInfo>

#include <functional>
#include <memory>

namespace handleeditstest {

// A score of one bar of quarter notes on one treble stave, synchronised.
std::unique_ptr<Score> oneBarScore()
{
    // The score is put together by hand: the system is made for this score and appended, the
    // layout of its one stave follows, and Synchronize runs last on the complete structure.
    std::unique_ptr<Score> score(new Score);
    System* sys = scoretext::system(QStringLiteral("treble 4/4 c4 d e f |"), score.get());
    score->systems.append(sys);
    scoretext::staveLayouts(score.get(), 1);
    score->Synchronize(0);
    return score;
}

// The first chord of a voice.
NoteObj* firstChordOf(VozOvudo* voice)
{
    // Voices can begin with objects that are no chords, such as a clef, so index 0 cannot be
    // relied on. The result is null for a voice without chords, which callers have to check.
    for (int i = 0; i < voice->NNoteObjs(); ++i)
        if (voice->GetNoteObj(i)->IsChord())
            return voice->GetNoteObj(i);
    return nullptr;
}

// The texts that hang on the first chord of a voice.
QStringList textsOnFirstChord(VozOvudo* voice)
{
    // A voice without a chord gives an empty list, because the loop condition tests the pointer
    // first. Objects of other kinds, such as slurs, are passed over by the cast.
    QStringList texts;
    NoteObj* chord = firstChordOf(voice);
    for (int k = 0; chord && k < chord->NDrawObjs(); ++k)
        if (auto* text = dynamic_cast<CSimpleTextObj*>(chord->GetDrawObj(k)))
            texts << text->text;
    return texts;
}

} // namespace handleeditstest

class DrawObjHandleEditsTest : public XmlStateTest
{
};

// The edits run one after another on the same score. Each is undone, compared with the XML from
// before it, and redone, so the next edit starts from a score that already carries the earlier
// ones.
TEST_F(DrawObjHandleEditsTest, EachEditIsOneStepThatUndoRestores)
{
    std::unique_ptr<Score> score = handleeditstest::oneBarScore();
    VozOvudo* voice = score->systems.at(0)->staves.at(0)->voices.at(0);
    NoteObj* chord = handleeditstest::firstChordOf(voice);
    ASSERT_NE(chord, nullptr);
    auto* text = new CSimpleTextObj(chord, L"dolce");
    chord->InsertDrawObj(text);
    auto* slur = new CSlurObj(chord);
    slur->SetNoteRange(1);
    chord->InsertDrawObj(slur);
    // Both objects were inserted without an undo step. Writing them into the XML tree here makes
    // them part of the first "before" snapshot.
    score->UpdateScoreNode(6);

    // An empty step text means that the name of the undo step is not checked for that edit.
    struct Edit {
        const char* name;
        std::function<bool()> run;
        QString step;
    };
    // The lambdas fetch their object by index when they run, because undo and redo may have put
    // other object instances on the chord since the last edit. Index 0 is the text and index 1 the
    // slur; the copy made by the first edit must therefore not land in front of the slur.
    const Edit edits[] = {
        {"opposite visibility", [&] { return chord->GetDrawObj(0)->Wrapper()->cloneWithOppositeVisibility(); },
         QStringLiteral("Kopie Einfach-Text mit gegenteiliger Sichtbarkeit")},
        {"properties",
         [&] {
             // The properties are first filled from the object and then changed in the text alone,
             // so setting them back leaves everything else as it was.
             DrawObjProps props;
             DrawObj* d = chord->GetDrawObj(0);
             d->getProps(props);
             props.text.text = QStringLiteral("espressivo");
             return d->Wrapper()->setProps(props, QString());
         },
         QStringLiteral("Einfach-Text bearbeiten")},
        {"mirror", [&] { return chord->GetDrawObj(1)->Wrapper()->mirror(); }, QString()},
        {"adjust", [&] { return chord->GetDrawObj(1)->Wrapper()->adjustToNotes(); }, QString()},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const QByteArray before = score->xmlTree.toByteArray();
        // The count is read anew for each edit, as the redo at the end of a round leaves the step
        // in the list.
        const int steps = score->undoList.steps.size();
        ASSERT_TRUE(e.run());
        ASSERT_EQ(score->undoList.steps.size(), steps + 1);
        if (!e.step.isEmpty()) {
            QString name;
            ASSERT_TRUE(score->UndoName(name));
            EXPECT_EQ(name, e.step);
        }
        TSelection sel;
        ASSERT_TRUE(score->Undo(sel));
        // The whole XML is compared byte by byte, so an undo that restores the object but loses
        // something elsewhere on the score also fails.
        EXPECT_EQ(score->xmlTree.toByteArray().toStdString(), before.toStdString());
        ASSERT_TRUE(score->Redo(sel));
        // Without this check an edit that records a step but changes nothing would pass the undo
        // comparison above.
        EXPECT_NE(score->xmlTree.toByteArray(), before) << "the edit changed the score";
    }
    // Text, slur and the copy from the first edit make three; the edited text still stands at
    // index 0.
    EXPECT_EQ(chord->NDrawObjs(), 3);
    EXPECT_EQ(static_cast<CSimpleTextObj*>(chord->GetDrawObj(0))->text, QStringLiteral("espressivo"));

    CSimpleTextObj loose(nullptr, L"frei");
    EXPECT_FALSE(loose.Wrapper()->cloneWithOppositeVisibility()) << "an object without owner has no step";
}

TEST_F(DrawObjHandleEditsTest, StackingLevelsChangeInOneStep)
{
    std::unique_ptr<Score> score = handleeditstest::oneBarScore();
    VozOvudo* voice = score->systems.at(0)->staves.at(0)->voices.at(0);
    NoteObj* chord = handleeditstest::firstChordOf(voice);
    ASSERT_NE(chord, nullptr);
    auto* lower = new CSimpleTextObj(chord, L"cresc.");
    auto* upper = new CSimpleTextObj(chord, L"dim.");
    // Both texts get the same automatic placement below the stave, so they stack on each other.
    // With two in the stack, the first inserted is at the bottom and a single step up takes it to
    // the top.
    for (CSimpleTextObj* t : {lower, upper}) {
        t->anchorMode.placement = AnchorMode::PlacementAuto;
        t->anchorMode.yPlacement = AnchorMode::YPlacementBelow;
        chord->InsertDrawObj(t);
    }
    score->UpdateScoreNode(6);
    EXPECT_FALSE(lower->Wrapper()->canAdjustToNotes()) << "a text is no two-point object";
    EXPECT_TRUE(lower->Wrapper()->isMinLevel());
    EXPECT_FALSE(lower->Wrapper()->canChangeLevel(ZoreduvDrawObj::LevelDown));
    ASSERT_TRUE(lower->Wrapper()->canChangeLevel(ZoreduvDrawObj::LevelUp));
    // The selection held the notes; afterwards it holds the moved object alone.
    TSelection sel;
    // The selection starts on the last note object of the voice, away from the moved text, so the
    // checks below show that the command really replaced it.
    sel.cursor.SetPos(0, 0, 0, voice->NNoteObjs() - 1, 0, 0, 0);
    sel.notes.append(sel.cursor);
    const TSelection untouched = sel;
    // The text is already at the lowest level, so this call must fail without touching the
    // selection that is passed in.
    EXPECT_FALSE(lower->Wrapper()->changeLevel(ZoreduvDrawObj::LevelDown, &sel));
    EXPECT_EQ(sel, untouched) << "a refused level leaves the selection";
    const int steps = score->undoList.steps.size();
    ASSERT_TRUE(lower->Wrapper()->changeLevel(ZoreduvDrawObj::LevelUp, &sel));
    EXPECT_EQ(score->undoList.steps.size(), steps + 1);
    // Pointers are compared: the command reorders the list of the owner and keeps the object
    // itself, so its wrapper stays usable.
    EXPECT_EQ(chord->GetDrawObj(1), lower) << "the two changed places";
    EXPECT_TRUE(lower->Wrapper()->isMaxLevel());
    QString name;
    ASSERT_TRUE(score->UndoName(name));
    EXPECT_EQ(name, QStringLiteral("Anordnung Grafikobjekt"));
    ASSERT_TRUE(sel.IsDrawObj1());
    EXPECT_TRUE(sel.notes.isEmpty());
    // The moved text went from index 0 to 1, and the selection must name the new index, since the
    // old one now belongs to the other text.
    EXPECT_EQ(sel.drawObjs.first().index, 1);
    EXPECT_EQ(sel.drawObjs.first().pos, sel.cursor);
    EXPECT_EQ(sel.anchor, sel.cursor);
    EXPECT_EQ(sel.cursor.DrawObj(score->zoreduvDoc, 1), lower->Wrapper()) << "the place names the moved object";
}

TEST_F(DrawObjHandleEditsTest, MusicFontsOfTheLibraryAndOfADocument)
{
    {
        // Before a library instance exists: the library's own music font, never an empty family.
        ASSERT_EQ(ZoreduvImpl::instance(), nullptr);
        // The flag is preset to the opposite of the expected answer here and in the later calls
        // that check it, which proves that the call writes it.
        bool smufl = true;
        const QFont before = ZoreduvDrawObj::defaultMusicFont(&smufl);
        EXPECT_FALSE(smufl);
        EXPECT_EQ(before.family(), MusicFontRegistry::referenceFamily());
        // QFontInfo reports the font that is really used, not the one asked for, so this fails if
        // the family name is right but the font is not available to Qt.
        EXPECT_EQ(QFontInfo(before).family(), QStringLiteral("Bravura"));
    }
    Zoreduv lib(QStringLiteral("de"));
    bool smufl = true;
    const QFont standard = ZoreduvDrawObj::defaultMusicFont(&smufl);
    EXPECT_FALSE(smufl);
    EXPECT_TRUE(MusicFontRegistry::isLibraryFamily(standard.family())) << standard.family().toStdString();
    EXPECT_EQ(standard.pointSize(), 18);
    EXPECT_EQ(standard.weight(), QFont::Normal);
    EXPECT_FALSE(standard.italic());
    EXPECT_EQ(ZoreduvDrawObj::defaultMusicFont(), standard) << "the flag is optional";
    EXPECT_EQ(ZoreduvDrawObj::docMusicFont(nullptr, &smufl), standard) << "no document: the library's font";

    std::unique_ptr<Score> score(new Score);
    // The assertion after this line keeps the test honest: the document's font can only raise the
    // flag if the chosen style is a SMuFL one.
    ZoreduvStyleRegistry::getFixedStyle(6, &score->layout.style);
    ASSERT_TRUE(score->layout.style.SMuFL);
    const QFont own = ZoreduvDrawObj::docMusicFont(score->zoreduvDoc, &smufl);
    EXPECT_TRUE(smufl);
    EXPECT_EQ(own.family(), score->layout.style.FontName);
    EXPECT_EQ(own.pointSize(), 18);
    bool libraryFlag = true;
    // The default is asked again after the document's font was fetched, to show that one does not
    // leak into the other.
    EXPECT_EQ(ZoreduvDrawObj::defaultMusicFont(&libraryFlag).family(), standard.family())
        << "the document's font is its own";
    EXPECT_FALSE(libraryFlag);
}

// Each case puts one text on the first chord of the first voice and counts the texts that arrive
// on the first chords of the other voices.
TEST_F(DrawObjHandleEditsTest, CopiesForTheScopeGoToEveryOtherVoiceInOneStep)
{
    struct Case {
        const char* name;
        const char* music;
        int scope;
        bool brace;          // a brace joins the two staves
        // Entry 0 stands for the voice with the original and is 0 throughout. For two voices on
        // the first stave and one on the second, {0, 1, 0} means that only the second voice of the
        // first stave gets a copy.
        QVector<int> copied; // per voice (stave-major), the copies made
    };
    const Case cases[] = {
        {"staff of three voices", "treble c4 d4 & e4 f4 & g4 a4", AnchorMode::ScopeStaff, false, {0, 1, 1}},
        {"staff leaves the other stave", "treble c4 d4 & e4 f4 ; bass c4 d4", AnchorMode::ScopeStaff, false, {0, 1, 0}},
        {"brace takes in its staves", "treble c4 d4 ; bass c4 d4 ; bass e4 f4", AnchorMode::ScopeBrace, true, {0, 1, 0}},
        {"brace without a brace", "treble c4 d4 ; bass c4 d4", AnchorMode::ScopeBrace, false, {0, 0}},
        {"system takes in everything", "treble c4 d4 & e4 f4 ; bass c4 d4", AnchorMode::ScopeSystem, false, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Score> score(scoretext::score({QString::fromLatin1(c.music)}));
        // The brace spans staves 0 and 1 and is added before the score is synchronised. The third
        // stave of that case lies outside it and must stay without a copy.
        if (c.brace) {
            auto* brace = new LayoutBracket;
            brace->from = 0;
            brace->to = 1;
            brace->curly = true;
            score->layout.brackets.append(brace);
        }
        score->Synchronize(0);
        System* sys = score->System(0);
        QVector<VozOvudo*> voices;
        for (Stave* stave : sys->staves)
            for (VozOvudo* v : stave->voices)
                voices << v;
        ASSERT_EQ(voices.size(), c.copied.size());
        NoteObj* chord = handleeditstest::firstChordOf(voices.first());
        auto* text = new CSimpleTextObj(chord, L"dolce");
        text->anchorMode.scope = c.scope;
        // 0x7E has bit 0x40 set and bit 0x80 clear. The copies must come out the other way round,
        // which is what the mask 0xC0 checks further down.
        text->anchorMode.visibility = 0x7E;   // shown while several parts are displayed only
        chord->InsertDrawObj(text);
        score->UpdateScoreNode(6);
        const QByteArray before = score->xmlTree.toByteArray();
        const int steps = score->undoList.steps.size();

        // A case without receiving voices, such as the brace scope with no brace, must answer
        // false and add no undo step.
        const bool any = c.copied.contains(1);
        EXPECT_EQ(text->Wrapper()->cloneToScope(), any);
        EXPECT_EQ(score->undoList.steps.size(), steps + (any ? 1 : 0));
        // The loop starts at 1 because voice 0 holds the original, which would be counted as a
        // text too.
        for (int v = 1; v < voices.size(); ++v) {
            SCOPED_TRACE(v);
            const QStringList texts = handleeditstest::textsOnFirstChord(voices.at(v));
            EXPECT_EQ(texts.size(), c.copied.at(v));
        }
        if (!any)
            continue;
        QString name;
        ASSERT_TRUE(score->UndoName(name));
        EXPECT_EQ(name, QStringLiteral("Kopie(n) Einfach-Text für alle Stimmen in Einzelstimmendarstellung"));
        // The first voice marked with 1 stands for all receivers; the copy is the last object on
        // its first chord.
        const NoteObj* target = handleeditstest::firstChordOf(voices.at(c.copied.indexOf(1)));
        const DrawObj* copy = target->GetDrawObj(target->NDrawObjs() - 1);
        EXPECT_EQ(copy->anchorMode.visibility & 0xC0, 0x80) << "the copy is shown in the single-part display";
        TSelection sel;
        ASSERT_TRUE(score->Undo(sel));
        // However many voices received a copy, a single undo has to remove them all.
        EXPECT_EQ(score->xmlTree.toByteArray().toStdString(), before.toStdString());
    }
}

// Each case breaks a single condition and fulfils the others, so a refusal can be traced to that
// condition.
TEST_F(DrawObjHandleEditsTest, CopiesForTheScopeNeedAScopeAndTheMultiPartDisplayOnly)
{
    struct Case {
        const char* name;
        int scope;
        quint8 visibility;
        bool page;
    };
    // The two top bits of the visibility decide here: 0x7E sets only 0x40, 0xFE sets both, 0xBE
    // sets only 0x80. Just the first of these allows copies, so the voice scope and page object
    // cases use it and must be refused for another reason.
    const Case cases[] = {
        {"voice scope", AnchorMode::ScopeVoice, 0x7E, false},
        {"shown in both displays", AnchorMode::ScopeStaff, 0xFE, false},
        {"shown in the single-part display only", AnchorMode::ScopeStaff, 0xBE, false},
        {"page object", AnchorMode::ScopeStaff, 0x7E, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4 d4 & e4 f4")}));
        score->Synchronize(0);
        VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
        NoteObj* owner = c.page ? score->PageBackground() : handleeditstest::firstChordOf(voice);
        ASSERT_NE(owner, nullptr);
        auto* text = new CSimpleTextObj(owner, L"dolce");
        text->anchorMode.scope = c.scope;
        text->anchorMode.visibility = c.visibility;
        owner->InsertDrawObj(text);
        score->UpdateScoreNode(6);
        const QByteArray before = score->xmlTree.toByteArray();
        const int steps = score->undoList.steps.size();
        EXPECT_FALSE(text->Wrapper()->cloneToScope());
        EXPECT_EQ(score->undoList.steps.size(), steps);
        EXPECT_EQ(score->xmlTree.toByteArray(), before);
        // The second voice is the one that would have received the copy under the staff scope.
        EXPECT_TRUE(handleeditstest::textsOnFirstChord(score->System(0)->GetStave(0)->GetVoice(1)).isEmpty());
    }
    CSimpleTextObj loose(nullptr, L"frei");
    // Scope and visibility are set to values that would allow copying, which leaves the missing
    // owner as the only reason for the refusal.
    loose.anchorMode.scope = AnchorMode::ScopeStaff;
    loose.anchorMode.visibility = 0x7E;
    EXPECT_FALSE(loose.Wrapper()->cloneToScope());
}
