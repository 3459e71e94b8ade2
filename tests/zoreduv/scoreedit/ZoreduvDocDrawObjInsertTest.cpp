// Inserting new graphic objects: refused types, texts and music symbols, hairpins, voltas, note
// ranges, the page-object layer and the warning about rests of a part extraction.
#include "../model/ScoreText.h"
#include "DocEditTestSupport.h"
#include "DrawObjEditTestSupport.h"
#include "api/Zoreduv.h"
#include "base/SMuFLCodeTable.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CTextObj.h"
#include "drawobj/CVoltaObj.h"
#include "drawobj/CWedgeObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "model/NoteObj.h"
#include "model/Rest.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <climits>

#include <gtest/gtest.h>

namespace drawobjinserttest {

// The fourth TPos argument is the object index, so the selection runs from object from to object
// to within one system. The end is exclusive: 2 to 4 covers objects 2 and 3. Equal values give a
// bare insertion point, and from may be larger than to, which gives a reversed selection.
TSelection insertTestRange(int from, int to, int system = 0)
{
    TSelection sel;
    sel.anchor = TPos(system, 0, 0, from, 0, 0, 0);
    sel.cursor = TPos(system, 0, 0, to, 0, 0, 0);
    return sel;
}

// A system index of -1 in both ends addresses the page-object layer instead of a voice; what is
// inserted with it lands on the score's PageBackground().
TSelection insertTestPageLayer()
{
    TSelection sel;
    sel.anchor = sel.cursor = TPos(-1, 0, 0, 0, 0, 0, 0);
    return sel;
}

QString insertTestUndoName(Score& score)
{
    QString name;
    score.UndoName(name);
    return name;
}

// Inserts through the document and checks the step (undo and redo exact); the new object or null.
DrawObj* insertTestStep(Score& score, TSelection& sel, int type, const QString& text, QString* warning = nullptr)
{
    ZoreduvDrawObj* made = nullptr;
    EXPECT_TRUE(drawObjEditTestStep(score, [&] {
        made = score.zoreduvDoc->insertNewDrawObj(sel, ZoreduvDrawObj::ObjType(type), text, QByteArray(), warning);
    }));
    // Callers use this pointer only for a null check. For the object's state they go back to the
    // note, because undo and redo have run since it was made.
    return made ? made->drawObj() : nullptr;
}

// Each case must be refused without a trace: null as result, no undo step, no signal, an untouched
// selection and the same dump as before. The first five cases have a valid anchor on the first
// note and fail by their type; the last two use type 3, which the next test inserts successfully,
// and fail by their position.
TEST(ZoreduvDocDrawObjInsert, TypesOutsideTheInsertableOnesAndFailedAnchorsChangeNothing)
{
    Zoreduv lib;
    // The voice text yields the clef as object 0, the time signature as 1 and the notes as 2 to 5.
    // The indices in these tests rest on this; 6 lies behind the last note.
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
    QSignalSpy changed(doc, &ZoreduvDoc::si_docChanged);
    const ScoreCommandTestDump before = scoreCommandTestDump(*score);
    struct Case { int type; TSelection sel; };
    const Case cases[] = {
        {0, insertTestRange(2, 2)}, {1, insertTestRange(2, 2)}, {2, insertTestRange(2, 2)},
        {19, insertTestRange(2, 2)}, {-1, insertTestRange(2, 2)},
        {3, insertTestRange(0, 0)},   // the clef is not musical
        {3, insertTestRange(6, 6)},   // behind the last object
    };
    for (const Case& c : cases) {
        // The insertion takes the selection by reference and changes it on success. It may alter
        // this copy, while c.sel stays as the value to compare with.
        TSelection sel = c.sel;
        // Filled beforehand, so that the check for emptiness proves the method clears the warning
        // itself even when it refuses.
        QString warning = QStringLiteral("alt");
        EXPECT_EQ(doc->insertNewDrawObj(sel, ZoreduvDrawObj::ObjType(c.type), QString(), QByteArray(), &warning),
                  nullptr) << c.type;
        EXPECT_TRUE(warning.isEmpty());
        EXPECT_EQ(sel, c.sel);
    }
    EXPECT_EQ(score->UndoRedoIndex(), 0);
    EXPECT_EQ(changing.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(scoreCommandTestDump(*score), before);
}

// Runs each text through an insertion on the second note. A request that names nothing usable
// falls back to the plain content "Text"; SYMBOL|12, without the two offset fields, is treated
// this way too and is not taken for a music symbol.
TEST(ZoreduvDocDrawObjInsert, SimpleTextsPresetsAndMusicSymbols)
{
    Zoreduv lib;
    struct Case
    {
        const char* text;
        QString content;       // empty: a music symbol
        QPoint pos;            // for texts
        int height;            // 0: the object's own
        int hint;
        bool placeOnce;        // placed manually once by automatic placement (request 0)
        const char* stepName;  // null: "<description> einfügen"
    };
    const Case cases[] = {
        {"", QStringLiteral("Text"), QPoint(0, -128), 0, -1, true, nullptr},
        {"SYMBOL|12", QStringLiteral("Text"), QPoint(0, -128), 0, -1, true, nullptr},
        {"systemTitle", QStringLiteral("Überschrift"), QPoint(0, -128), 20000, 9, true, nullptr},
        {"rehearsalMark", QStringLiteral("A"), QPoint(0, -128), 14000, 13, true, nullptr},
        {"performanceInstruction", QStringLiteral("legato"), QPoint(0, -128), 10000, 14, true, nullptr},
        {"SYMBOL|100|AUTO|AUTO", QString(), QPoint(), 18000, -1, true, "Musiksymbol einfügen"},
        {"SYMBOL|100|40|AUTO", QString(), QPoint(), 18000, -1, false, "Musiksymbol einfügen"},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
        TSelection sel = insertTestRange(3, 3);
        auto* text = static_cast<CSimpleTextObj*>(insertTestStep(*score, sel, 3, QString::fromUtf8(c.text)));
        ASSERT_NE(text, nullptr) << c.text;
        // After undo and redo the live object is the one in the score.
        text = static_cast<CSimpleTextObj*>(scoreCommandTestVoice(*score)->GetNoteObj(3)->GetDrawObj(0));
        ASSERT_NE(text, nullptr);
        if (c.content.isEmpty()) {
            // The symbol's character depends on the music font of the style. Code 100 is 0x64, so
            // without SMuFL the text holds 0xF000 + 0x64 = 0xF064; with SMuFL the code goes
            // through the mapping table.
            const bool smufl = score->layout.style.SMuFL;
            EXPECT_EQ(text->text, smufl ? QString(SMuFLCodeTable::ondToSMuFL(QChar(100))) : QString(QChar(0xF064)))
                << c.text;
            // Offsets: "AUTO" counts 0; a Unicode music font adds the glyph's alignment offset.
            if (!smufl) {
                // AUTO|AUTO gives x 0 and 40|AUTO gives x 40, with y 0 in both cases. placeOnce
                // can pick between them because it is false just for the case with a given offset.
                EXPECT_EQ(text->pos, QPoint(c.placeOnce ? 0 : 40, 0)) << c.text;
            }
        } else {
            EXPECT_EQ(text->text, c.content) << c.text;
            EXPECT_EQ(text->pos, c.pos) << c.text;
        }
        if (c.height) {
            EXPECT_EQ(text->font.LogFont().height, c.height) << c.text;
        }
        EXPECT_EQ(text->anchorMode.placementHint, c.hint) << c.text;
        EXPECT_TRUE(text->IsManualPlacement()) << c.text;
        // rawAnchor tells two kinds of manual object apart: it is set when automatic placement has
        // positioned the object once, and stays 0 when the request brought a coordinate of its
        // own, as 40|AUTO does.
        EXPECT_EQ(text->rawAnchor != 0, c.placeOnce) << c.text;
        const QString expectedName = c.stepName ? QString::fromUtf8(c.stepName)
                                                : text->description() + QStringLiteral(" einfügen");
        EXPECT_EQ(insertTestUndoName(*score), expectedName);
    }
}

TEST(ZoreduvDocDrawObjInsert, TheNewObjectIsSelectedAndAutomaticPlacementIsAsked)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    // The switch is set directly on the score and not through a document step, so UpdateScoreNode
    // follows before the step helper compares states.
    score->useAutoPlacement = true;
    score->UpdateScoreNode(6);
    TSelection sel = insertTestRange(4, 2);   // reversed: starts at object 2
    DrawObj* hairpin = insertTestStep(*score, sel, ZoreduvDrawObj::TypeWedge, QStringLiteral("cresc"));
    ASSERT_NE(hairpin, nullptr);
    hairpin = scoreCommandTestVoice(*score)->GetNoteObj(2)->GetDrawObj(0);
    // The keyword is case-sensitive: cresc in lower case gives a decrescendo, while CRESC further
    // down gives a crescendo.
    EXPECT_TRUE(static_cast<CWedgeObj*>(hairpin)->IsDecrescendo());
    EXPECT_TRUE(hairpin->IsAutoPlacement());
    // The reversed selection covers objects 2 and 3, and the range counts the steps after the
    // first note: 2 - 1 = 1.
    EXPECT_EQ(hairpin->NoteRange(), 1);
    EXPECT_EQ(sel.anchor, sel.cursor);
    EXPECT_EQ(sel.cursor.object, 2);
    ASSERT_EQ(sel.drawObjs.size(), 1);
    EXPECT_EQ(sel.drawObjs.first().pos.object, 2);
    EXPECT_EQ(sel.drawObjs.first().index, 0);

    TSelection at3 = insertTestRange(3, 3);
    DrawObj* crescendo = insertTestStep(*score, at3, ZoreduvDrawObj::TypeWedge, QStringLiteral("CRESC"));
    ASSERT_NE(crescendo, nullptr);
    EXPECT_FALSE(static_cast<CWedgeObj*>(scoreCommandTestVoice(*score)->GetNoteObj(3)->GetDrawObj(0))->IsDecrescendo());
}

TEST(ZoreduvDocDrawObjInsert, NoteRangesCountOnlyMusicalObjects)
{
    Zoreduv lib;
    struct Case { const char* voice; int from, to, range; };
    // The range is the number of musical objects in the selection minus one, but not below 0.
    // Objects 2 to 5 hold four notes, which gives 3; with the filler rest s4 at index 3 only three
    // count, which gives 2. A single note and an empty selection both give 0.
    const Case cases[] = {
        {"treble 4/4 c4 d4 e4 f4", 2, 6, 3},
        {"treble 4/4 c4 s4 e4 f4", 2, 6, 2},   // a filler rest is not musical
        {"treble 4/4 c4 d4 e4 f4", 2, 3, 0},
        {"treble 4/4 c4 d4 e4 f4", 2, 2, 0},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QString::fromUtf8(c.voice)});
        TSelection sel = insertTestRange(c.from, c.to);
        ASSERT_NE(insertTestStep(*score, sel, ZoreduvDrawObj::TypeLine, QString()), nullptr) << c.voice;
        EXPECT_EQ(scoreCommandTestVoice(*score)->GetNoteObj(c.from)->GetDrawObj(0)->NoteRange(), c.range)
            << c.voice << " " << c.to;
    }
}

// A volta takes number 2 when another volta ends directly before its anchor. In the loop the first
// covers notes 2 and 3 and the second starts at 4, so they adjoin. In the last block the first
// covers note 2 alone; note 3 lies between them, and the later volta gets number 1 again.
TEST(ZoreduvDocDrawObjInsert, VoltaNumbersFollowAFirstEnding)
{
    Zoreduv lib;
    // One system: the second ending reaches the end of the last system and is closed.
    // Two systems: on the first it stays open.
    struct Case { QStringList systems; bool closed; };
    const Case cases[] = {
        {{QStringLiteral("treble 4/4 c4 d4 e4 f4")}, true},
        {{QStringLiteral("treble 4/4 c4 d4 e4 f4"), QStringLiteral("treble 4/4 g4 a4 b4 c'4")}, false},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore(c.systems);
        TSelection first = insertTestRange(2, 4);
        ASSERT_NE(insertTestStep(*score, first, ZoreduvDrawObj::TypeVolta, QString()), nullptr);
        TSelection second = insertTestRange(4, 6);
        ASSERT_NE(insertTestStep(*score, second, ZoreduvDrawObj::TypeVolta, QString()), nullptr);
        VozOvudo* voice = scoreCommandTestVoice(*score);
        auto* one = static_cast<CVoltaObj*>(voice->GetNoteObj(2)->GetDrawObj(0));
        auto* two = static_cast<CVoltaObj*>(voice->GetNoteObj(4)->GetDrawObj(0));
        EXPECT_EQ(one->firstNumber, 1);
        EXPECT_EQ(one->lastNumber, 1);
        EXPECT_TRUE(one->rightBent);
        EXPECT_EQ(two->firstNumber, 2);
        EXPECT_EQ(two->lastNumber, 2);
        EXPECT_EQ(two->rightBent, c.closed);
        EXPECT_EQ(two->GetPos1().y(), -64);
        EXPECT_EQ(two->anchorMode.vertAlign, 4);
        EXPECT_EQ(two->anchorMode.minDistY, 10);
    }
    // A volta that does not end just before the anchor is no first ending.
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    TSelection first = insertTestRange(2, 3);
    ASSERT_NE(insertTestStep(*score, first, ZoreduvDrawObj::TypeVolta, QString()), nullptr);
    TSelection later = insertTestRange(4, 6);
    ASSERT_NE(insertTestStep(*score, later, ZoreduvDrawObj::TypeVolta, QString()), nullptr);
    EXPECT_EQ(static_cast<CVoltaObj*>(scoreCommandTestVoice(*score)->GetNoteObj(4)->GetDrawObj(0))->firstNumber, 1);
}

// The page layer overrules the score's automatic placement: the object ends up manual although
// useAutoPlacement is on. It hangs on the page background and not on a note, and its y is 0, where
// the same preset on a note starts at -128.
TEST(ZoreduvDocDrawObjInsert, ThePageObjectLayerGivesManualObjectsOverAllPages)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    score->useAutoPlacement = true;
    score->UpdateScoreNode(6);
    TSelection sel = insertTestPageLayer();
    DrawObj* text = insertTestStep(*score, sel, ZoreduvDrawObj::TypeSimpleText, QStringLiteral("systemTitle"));
    ASSERT_NE(text, nullptr);
    NoteObj* background = score->PageBackground();
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->NDrawObjs(), 1);
    DrawObj* live = background->GetDrawObj(0);
    EXPECT_TRUE(live->IsPageObject());
    EXPECT_TRUE(live->IsManualPlacement());
    EXPECT_EQ(live->GetPos1().y(), 0);
    // Start values that cannot pass, so the call has to fill both. The range from 0 to INT_MAX
    // stands for all pages without needing the page count.
    int first = -1, last = -1;
    score->zoreduvDoc->getLastUpdatePages(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, INT_MAX);
    // With a graphic object selected the page layer takes no new one.
    EXPECT_FALSE(score->zoreduvDoc->canInsertNewDrawObj(sel));
}

TEST(ZoreduvDocDrawObjInsert, ARestOfAPartExtractionAsAnchorFillsTheWarning)
{
    Zoreduv lib;
    for (const bool extraction : {true, false}) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 r4 c4 d4 e4")});
        auto* rest = static_cast<Rest*>(scoreCommandTestVoice(*score)->GetNoteObj(2));
        // Index 2 must really hold a rest, otherwise the write to onlySingle through the
        // static_cast pointer would hit an object of another type.
        ASSERT_EQ(rest->Type(), NoteObj::TypeRest);
        rest->onlySingle = extraction;
        score->UpdateScoreNode(6);
        TSelection sel = insertTestRange(2, 2);
        QString warning = QStringLiteral("alt");
        ASSERT_NE(insertTestStep(*score, sel, ZoreduvDrawObj::TypeSimpleText, QString(), &warning), nullptr);
        EXPECT_EQ(warning.startsWith(QStringLiteral("Achtung: Die als Anker verwendete Pause")), extraction);
        if (!extraction) {
            EXPECT_TRUE(warning.isEmpty());
        }
    }
}

// The placement argument decides the clone's mode, and the source's own mode does not: the source
// is automatic, yet 0 and -1 give manual clones and only 1 gives an automatic one.
TEST(ZoreduvDocDrawObjInsert, ClonesFollowThePlacementAsked)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    ZoreduvDoc* doc = score->zoreduvDoc;
    TSelection sel = insertTestRange(2, 2);
    ASSERT_NE(insertTestStep(*score, sel, ZoreduvDrawObj::TypeSimpleText, QStringLiteral("fingering")), nullptr);
    DrawObj* source = scoreCommandTestVoice(*score)->GetNoteObj(2)->GetDrawObj(0);
    source->SetPlacement(AnchorMode::PlacementAuto);
    score->UpdateScoreNode(6);
    struct Case { int placement; int expected; };
    const Case cases[] = {{0, AnchorMode::PlacementManual}, {1, AnchorMode::PlacementAuto},
                          {-1, AnchorMode::PlacementManual}};
    // Each clone goes to a note of its own, 3, 4 and 5, so it is the first graphic object there
    // and index 0 finds it.
    int object = 3;
    for (const Case& c : cases) {
        TSelection target = insertTestRange(object, object);
        ZoreduvDrawObj* clone = nullptr;
        // Fetched anew in each round, because undo and redo in the previous step may have replaced
        // the object.
        source = scoreCommandTestVoice(*score)->GetNoteObj(2)->GetDrawObj(0);
        EXPECT_TRUE(docEditTestStep(*score, [&] {
            clone = doc->insertDrawObjClone(target, source->Wrapper(), c.placement, QStringLiteral("Kopie"), nullptr);
        }));
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(insertTestUndoName(*score), QStringLiteral("Kopie"));
        DrawObj* live = scoreCommandTestVoice(*score)->GetNoteObj(object)->GetDrawObj(0);
        EXPECT_EQ(live->GetPlacement(), c.expected) << c.placement;
        EXPECT_EQ(static_cast<CSimpleTextObj*>(live)->text, QStringLiteral("1"));
        ++object;
    }
}

// Rich texts share preset names with simple texts, and systemTitle has hint 9 in both. They start
// at y 128 instead of -128, though, and carry a width: 1600 for the title and 640 for the others.
TEST(ZoreduvDocDrawObjInsert, RichTextPresetsShapesAndPictures)
{
    Zoreduv lib;
    struct Case { const char* text; int width; const char* contains; int hint; };
    const Case cases[] = {
        {"systemTitle", 1600, "Überschrift", 9},
        {"tempoMarking", 640, "Andante", 12},
        {"jump", 640, "da capo al", 6},
        {"", 640, nullptr, -1},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
        TSelection sel = insertTestRange(2, 2);
        ASSERT_NE(insertTestStep(*score, sel, ZoreduvDrawObj::TypeRichText, QString::fromUtf8(c.text)), nullptr);
        auto* text = static_cast<CTextObj*>(scoreCommandTestVoice(*score)->GetNoteObj(2)->GetDrawObj(0));
        EXPECT_EQ(text->width, c.width) << c.text;
        EXPECT_EQ(text->GetPos1().y(), 128) << c.text;
        EXPECT_EQ(text->anchorMode.placementHint, c.hint) << c.text;
        if (c.contains) {
            EXPECT_TRUE(QString::fromUtf8(text->HtmlData()).contains(QString::fromUtf8(c.contains))) << c.text;
        }
    }

    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    TSelection sel = insertTestRange(2, 2);
    ASSERT_NE(insertTestStep(*score, sel, ZoreduvDrawObj::TypeRectEllipse, QStringLiteral("RECT")), nullptr);
    sel = insertTestRange(3, 3);
    ASSERT_NE(insertTestStep(*score, sel, ZoreduvDrawObj::TypeRectEllipse, QStringLiteral("oval")), nullptr);
    EXPECT_EQ(static_cast<CRectEllipseObj*>(scoreCommandTestVoice(*score)->GetNoteObj(2)->GetDrawObj(0))->radius, 0);
    EXPECT_EQ(static_cast<CRectEllipseObj*>(scoreCommandTestVoice(*score)->GetNoteObj(3)->GetDrawObj(0))->radius, -1);

    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    sel = insertTestRange(4, 4);
    ZoreduvDrawObj* made = nullptr;
    // insertTestStep passes an empty byte array, so the picture, which needs its data, goes to the
    // document directly.
    EXPECT_TRUE(drawObjEditTestStep(*score, [&] {
        made = score->zoreduvDoc->insertNewDrawObj(sel, ZoreduvDrawObj::TypePixmap, QStringLiteral("PNG"), png, nullptr);
    }));
    ASSERT_NE(made, nullptr);
    const auto* picture = static_cast<CPixmapObj*>(scoreCommandTestVoice(*score)->GetNoteObj(4)->GetDrawObj(0));
    // The format name is given as PNG and kept in lower case, while the bytes must come back
    // unchanged.
    EXPECT_EQ(picture->Format(), QStringLiteral("png"));
    EXPECT_EQ(picture->Bytes(), png);
    EXPECT_TRUE(picture->IsManualPlacement());
}

} // namespace drawobjinserttest
