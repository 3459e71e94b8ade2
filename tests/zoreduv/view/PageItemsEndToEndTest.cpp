// A two-page score written to a file, opened through the library and shown in
// an offscreen view: the items of both pages against the model, a note input
// that rebuilds its page, and the document closed under the view.
#include "ViewTestSupport.h"

#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"
#include "api/Zoreduv.h"
#include "drawobj/CMetafileObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "items/BarNumberItem.h"
#include "items/ChordItem.h"
#include "items/LyricSyllableItem.h"
#include "items/MetafileItem.h"
#include "items/SimpleTextItem.h"
#include "items/StaveNameItem.h"
#include "items/StaveSizeBarItem.h"
#include "items/StaveSizeSepItem.h"
#include "items/SysItem.h"
#include "items/SystemBarItem.h"
#include "items/SystemBracketItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/GraphicsCharsItem.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace pageitemsendtoendtest {

// Indexed by stave. writeFixtureScore stores these names in the layout and checkPage compares the
// shown names with them, so the order must follow the staves from top to bottom.
const wchar_t* const staveNames[3] = {L"Sopran", L"Rechte Hand", L"Linke Hand"};

// Scans the voice in order and returns the first object that is a chord, passing over whatever
// stands before it; nullptr if there is none. writeFixtureScore uses the result directly, so the
// voices it picks need at least one chord in the music text.
NoteObj* firstChord(VozOvudo* voice)
{
    for (int k = 0; k < voice->NNoteObjs(); ++k) {
        if (voice->GetNoteObj(k)->IsChord())
            return voice->GetNoteObj(k);
    }
    return nullptr;
}

// Two systems with a page break between them; three staves under a square
// bracket, the lower two also under a brace; two verses on the top stave
// whose last words run over the page break; names, a text on page 2 and a
// picture on page 1.
bool writeFixtureScore(const QString& file)
{
    // Each string is one system, with its staves separated by semicolons. The note counts of the
    // top stave matter: 8 in the first system and 5 in the second, one for each syllable of a
    // verse set below.
    std::unique_ptr<Score> score = scoreCommandTestScore(
        {QStringLiteral("treble 4/4 c4 d e f | g a b c' | ; treble 4/4 e2 g | c1 | ; bass 4/4 c,1 | g,1 |"),
         QStringLiteral("treble 4/4 d'4 c' b a | g1 || ; treble 4/4 f1 | e1 || ; bass 4/4 g,1 | c,1 ||")});
    // The list holds pointers, and clear() alone would drop them without deleting the brackets.
    // The fixture then sets exactly two of its own, a count the test and checkPage rely on.
    qDeleteAll(score->layout.brackets);
    score->layout.brackets.clear();
    score->layout.suppressBracketsSpanningOneStaff = false;
    // Staves 0 to 2 get the square bracket and staves 1 to 2 the brace; checkPage expects these
    // two spans in each system.
    score->layout.SetBracket(0, 2, 1);
    score->layout.SetBracket(1, 2, 2);
    for (int s = 0; s < 3; ++s)
        score->layout.StaveLayout(s)->name = staveNames[s];
    // Bar numbers belong to system starts only, which is why pageModel counts at most one for each
    // system.
    score->barNumbersAtSystems = true;
    score->barIntervalOn = false;
    // The masked bits are cleared before the new value is set, so it replaces the old setting
    // instead of mixing with it; the other flags stay as they were.
    for (System* system : score->systems)
        system->flags = (system->flags & ~quint32(System::InstrNotationMask)) | 0x20;
    score->systems.at(0)->flags |= System::PageBreakFlag;
    // A slash ends a syllable and the line break starts the next verse. Each verse has 8 syllables
    // for the 8 notes of the stave, and the last one ends in a hyphen because its word continues
    // in the next system.
    score->systems.at(0)->GetStave(0)->GetVoice(0)->SyllablesFromText(
        QStringLiteral("Al/le/Vö/gel/sind/schon/da,/Stro-/\nSie/sin/gen/laut/und/froh/im/Wor-/"), 0, 0, nullptr,
        nullptr, false, -1);
    // Five syllables a verse for the five notes here; the first of each completes the word left
    // open on page 1.
    score->systems.at(1)->GetStave(0)->GetVoice(0)->SyllablesFromText(
        QStringLiteral("phe/eins/zwei/drei/Ende/\nte/vier/fünf/sechs/Schluss/"), 0, 0, nullptr, nullptr, false, -1);
    NoteObj* picturedChord = firstChord(score->systems.at(0)->GetStave(1)->GetVoice(0));
    // The length is passed explicitly: four escaped bytes and the 13 characters after them make
    // 17. Changing the text means changing the number too.
    auto* picture = new CMetafileObj(picturedChord, QByteArray("\xD7\xCD\xC6\x9A vector bytes", 17));
    picturedChord->InsertDrawObj(picture);
    NoteObj* textChord = firstChord(score->systems.at(1)->GetStave(2)->GetVoice(0));
    auto* text = new CSimpleTextObj(textChord, L"dolce");
    textChord->InsertDrawObj(text);
    // Lyrics, drawing objects and flags are all in place by now, so the arrangement takes them
    // into account.
    score->Synchronize(0);
    score->ArrangeSystems(true);
    score->fileType = Zoreduv::FileScoreXml;
    // The tree starts empty and is filled from the finished score before saving; later changes to
    // the score would need another update to reach it.
    score->xmlTree = XmlNode();
    score->UpdateScoreNode(6);
    return score->SaveScoreFile(file, -1, -1);
}

// Every item below root, at any depth, of the class T (or derived from it).
template <class T>
QList<T*> itemsBelow(const QGraphicsItem* root)
{
    // Walks the children depth first, parents before their descendants. The root itself is not
    // included.
    QList<T*> result;
    for (QGraphicsItem* child : root->childItems()) {
        if (auto* item = dynamic_cast<T*>(child))
            result.append(item);
        // Descends whether or not the child matched, so items nested inside another item of the
        // same class are found too.
        result.append(itemsBelow<T>(child));
    }
    return result;
}

// Every item below root of exactly the class T.
template <class T>
int countExactlyBelow(const QGraphicsItem* root)
{
    // itemsBelow also returns objects of derived classes. typeid on the dereferenced pointer gives
    // the real class, so those are left out of the count.
    int n = 0;
    for (T* item : itemsBelow<T>(root))
        n += typeid(*item) == typeid(T) ? 1 : 0;
    return n;
}

// Counts for one page, filled by pageModel. checkPage compares them with the items found, and the
// test compares some of them with fixed numbers.
struct PageModel
{
    int systems = 0;
    int staves = 0;
    int voices = 0;
    int verseRows = 0;
    int chords = 0;
    int syllables = 0;
    int brackets = 0;
    int barNumbers = 0;
    int texts = 0;
    int pictures = 0;
};

// What the model holds on a page: the items each class should have there.
PageModel pageModel(const Score& score, int page)
{
    PageModel m;
    // The range is inclusive, so these starting values describe an empty one: if they are left
    // unchanged, the loop does not run and all counts stay 0.
    int first = 0;
    int last = -1;
    score.GetPageSystems(page, first, last);
    for (int i = first; i <= last; ++i) {
        const System* system = score.systems.at(i);
        ++m.systems;
        // Brackets are kept once in the score's layout but drawn for each system, so the whole set
        // counts again every time.
        m.brackets += score.layout.brackets.size();
        // A system that starts at bar 1 shows no number.
        m.barNumbers += system->firstBarNumber > 1 ? 1 : 0;
        for (int s = 0; s < system->NStaves(); ++s) {
            const Stave* stave = system->GetStave(s);
            ++m.staves;
            for (int v = 0; v < stave->NVoices(); ++v) {
                const VozOvudo* voice = stave->GetVoice(v);
                ++m.voices;
                // Both ends are inclusive: verses 0 to 1 give 2 rows. A voice with first 0 and
                // last -1 gives 0, and qMax keeps any lower difference from reducing the sum.
                m.verseRows += qMax(0, voice->lastVerse - voice->firstVerse + 1);
                for (int k = 0; k < voice->NNoteObjs(); ++k) {
                    const NoteObj* obj = voice->GetNoteObj(k);
                    for (int d = 0; d < obj->NDrawObjs(); ++d) {
                        // Drawing objects are counted on every note object, before the chord test
                        // below, since they need not hang on a chord.
                        m.texts += dynamic_cast<const CSimpleTextObj*>(obj->GetDrawObj(d)) ? 1 : 0;
                        m.pictures += dynamic_cast<const CMetafileObj*>(obj->GetDrawObj(d)) ? 1 : 0;
                    }
                    if (const auto* chord = dynamic_cast<const NChord*>(obj)) {
                        ++m.chords;
                        m.syllables += chord->NVerses();
                    }
                }
            }
        }
    }
    return m;
}

// The top (to) or bottom (from) line of a stave in page coordinates.
int staveEdgeY(const System* system, const Stave* stave, bool top)
{
    const CStaveLayout* layout = stave->Layout();
    const int line = top ? int(layout->barlineTo) : int(layout->barlineFrom);
    return system->y + stave->y + (5 - line) * stave->LineDist();
}

// Checks every item of one built page against the model.
void checkPage(ZoreduvViewImpl* view, Score& score, int page)
{
    // The ASSERT macros here leave only this function, not the test that calls it, and the trace
    // tells which page failed.
    SCOPED_TRACE(testing::Message() << "page " << page);
    PageItem* pageItem = view->pageItem(page);
    ASSERT_NE(pageItem, nullptr);
    const PageModel m = pageModel(score, page);
    // Without this an empty model would agree with an empty page, 0 against 0 throughout.
    ASSERT_GT(m.systems, 0);
    EXPECT_EQ(itemsBelow<SysItem>(pageItem).size(), m.systems);
    EXPECT_EQ(countExactlyBelow<StaveItem>(pageItem), m.staves);
    EXPECT_EQ(countExactlyBelow<VozOvudoItem>(pageItem), m.voices);
    EXPECT_EQ(countExactlyBelow<LyricsVerseItem>(pageItem), m.verseRows);
    // Holds for this fixture only: two verses on the top stave and no lyrics on the other two.
    EXPECT_EQ(m.verseRows, 2 * m.systems);
    EXPECT_EQ(itemsBelow<ChordItem>(pageItem).size(), m.chords);
    EXPECT_EQ(itemsBelow<LyricSyllableItem>(pageItem).size(), m.syllables);
    EXPECT_EQ(itemsBelow<SystemBracketItem>(pageItem).size(), m.brackets);
    EXPECT_EQ(itemsBelow<SystemBarItem>(pageItem).size(), m.systems);
    EXPECT_EQ(itemsBelow<BarNumberItem>(pageItem).size(), m.barNumbers);
    EXPECT_EQ(itemsBelow<StaveNameItem>(pageItem).size(), m.staves);
    EXPECT_EQ(itemsBelow<SimpleTextItem>(pageItem).size(), m.texts);
    EXPECT_EQ(itemsBelow<MetafileItem>(pageItem).size(), m.pictures);
    // Handles are built for every stave, shown as the view shows distance bars.
    EXPECT_EQ(itemsBelow<StaveSizeBarItem>(pageItem).size(), m.staves);
    EXPECT_EQ(itemsBelow<StaveSizeSepItem>(pageItem).size(), m.staves);

    // The model keeps its items per view. Most of the maps read below take the view as a QObject,
    // while staveItems is read with the view pointer itself.
    QObject* key = view;
    // Subtracted from scene positions below, so that the comparison is in page coordinates
    // wherever the page lies in the scene.
    const QPointF origin = pageItem->scenePos();
    int first = 0;
    int last = -1;
    score.GetPageSystems(page, first, last);
    // The line distance from which bracket offsets, bar width and bar number offsets are worked
    // out below.
    const int d = score.layout.SingleFlag(2) ? score.layout.normalLineDist : score.layout.normalLineDistSingle;
    for (int i = first; i <= last; ++i) {
        System* system = score.systems.at(i);
        SCOPED_TRACE(testing::Message() << "system " << i);
        auto* group = dynamic_cast<SysItem*>(system->items.value(key, nullptr));
        ASSERT_NE(group, nullptr);

        // Brackets with the arguments the system's rules give them: the square one
        // at the system's x, the brace within it a quarter unit further left.
        QList<SystemBracketItem*> brackets;
        QList<SystemBarItem*> bars;
        QList<BarNumberItem*> numbers;
        // Only direct children of the system's group are sorted here; the page-wide counts above
        // searched at any depth.
        for (QGraphicsItem* child : group->childItems()) {
            if (auto* b = dynamic_cast<SystemBracketItem*>(child))
                brackets.append(b);
            if (auto* b = dynamic_cast<SystemBarItem*>(child))
                bars.append(b);
            if (auto* b = dynamic_cast<BarNumberItem*>(child))
                numbers.append(b);
        }
        const int top0 = staveEdgeY(system, system->GetStave(0), true);
        const int top1 = staveEdgeY(system, system->GetStave(1), true);
        const int bottom2 = staveEdgeY(system, system->GetStave(2), false);
        ASSERT_EQ(brackets.size(), 2);
        // The expected brackets are built without a parent and never enter a scene; they serve
        // only to supply a path for comparison.
        const SystemBracketItem square(system, nullptr, d, system->x, top0, bottom2, false, false, Qt::black);
        const SystemBracketItem brace(system, nullptr, d, system->x - d / 4, top1, bottom2, true, false, Qt::black);
        // Counting matches avoids relying on the order of the children. Two brackets of the same
        // shape would give 2 and 0 and fail.
        int squares = 0;
        int braces = 0;
        for (const SystemBracketItem* b : brackets) {
            if (b->path() == square.path())
                ++squares;
            if (b->path() == brace.path())
                ++braces;
        }
        EXPECT_EQ(squares, 1);
        EXPECT_EQ(braces, 1);
        ASSERT_EQ(bars.size(), 1);
        // The width is an integer division with a floor of 1: a distance of 32 gives 3, while 8
        // gives 24 / 32 = 0 and is raised to 1.
        EXPECT_EQ(bars.first()->barRect(), QRectF(system->x, top0, qMax(1, d * 3 / 32), bottom2 - top0));
        if (system->firstBarNumber > 1) {
            ASSERT_EQ(numbers.size(), 1);
            EXPECT_EQ(numbers.first()->number(), system->firstBarNumber);
            const QList<GraphicsCharsItem*> digits = itemsBelow<GraphicsCharsItem>(numbers.first());
            ASSERT_EQ(digits.size(), 1);
            const Stave* firstStave = system->GetStave(0);
            // Offsets are in half line distances from the system's x and the top stave's y; the
            // vertical one is subtracted, so a positive value moves the number up.
            EXPECT_EQ(digits.first()->pos(),
                      QPointF(system->x + (d * score.barNumbersX + 1) / 2,
                              system->y + firstStave->y - (d * score.barNumbersY + 1) / 2));
        }

        for (int s = 0; s < system->NStaves(); ++s) {
            Stave* stave = system->GetStave(s);
            StaveItem* row = stave->staveItems.value(view, nullptr);
            ASSERT_NE(row, nullptr) << s;
            // Stave rows hang on the page, not on the system's group, so their position has to
            // include the system's own x and y.
            EXPECT_EQ(row->parentItem(), pageItem);
            EXPECT_EQ(row->pos(), QPointF(system->x, system->y + stave->y));
            StaveNameItem* name = stave->nameItems.value(key, nullptr);
            ASSERT_NE(name, nullptr) << s;
            EXPECT_EQ(name->parentItem(), row);
            EXPECT_EQ(name->nameText(), QString::fromWCharArray(staveNames[s]));
            // Left, right or centred in the space left of the system.
            const int align = score.layout.instrumentNameAlign;
            const int gap = 2 * score.layout.normalLineDist;
            // The name is a child of the row, whose x is the system's, so places left of the
            // system are negative. With Left() 200 and a gap of 20, the results are -200 for left,
            // -20 for right and -110 for centred.
            const double nameX = align == 0 ? -system->Left() : align == 2 ? -gap : (-system->Left() - gap) / 2;
            EXPECT_DOUBLE_EQ(name->pos().x(), nameX) << s;
            ASSERT_NE(stave->sizeBarItems.value(key, nullptr), nullptr);
            EXPECT_EQ(stave->sizeBarItems.value(key)->isVisible(), view->distanceBarsShown());

            VozOvudo* voice = stave->GetVoice(0);
            // Half the line distance, rounded up: 7 and 8 both give 4. Verse lines are measured in
            // this unit.
            const int h = (stave->LineDist() + 1) / 2;
            for (int k = 0; k < voice->NNoteObjs(); ++k) {
                NoteObj* obj = voice->GetNoteObj(k);
                for (int o = 0; o < obj->NDrawObjs(); ++o) {
                    QGraphicsItem* drawn = obj->GetDrawObj(o)->Item(key);
                    ASSERT_NE(drawn, nullptr) << s << " " << k;
                    // Only membership of the page is required, at any depth, not a particular
                    // parent.
                    EXPECT_TRUE(pageItem->isAncestorOf(drawn));
                }
                auto* chord = dynamic_cast<NChord*>(obj);
                // Drawing objects were checked above for every note object; the rest applies to
                // chords alone.
                if (!chord)
                    continue;
                auto* item = dynamic_cast<ChordItem*>(chord->items.value(key, nullptr));
                ASSERT_NE(item, nullptr) << s << " " << k;
                EXPECT_DOUBLE_EQ(item->scenePos().x() - origin.x(), system->x + chord->XPos()) << s << " " << k;
                for (int v = 0; v < chord->NVerses(); ++v) {
                    auto* syllable = dynamic_cast<LyricSyllableItem*>(chord->itemFor(key, v));
                    ASSERT_NE(syllable, nullptr) << s << " " << k << " verse " << v;
                    EXPECT_EQ(syllable->parentItem(), item);
                    LyricSyllable record;
                    ASSERT_TRUE(chord->GetVerse(v, record));
                    // A prefix test, because the item may show more after the stored text.
                    EXPECT_TRUE(syllable->shownText().startsWith(record.text)) << syllable->shownText().toStdString();
                    // The syllable's text stands on its verse's line.
                    const QList<GraphicsCharsItem*> chars = itemsBelow<GraphicsCharsItem>(syllable);
                    ASSERT_FALSE(chars.isEmpty());
                    // With h 4, firstLine 12 and lineDist 4, verse 0 stands at 48 and verse 1 at 4
                    // * (12 + 4) = 64.
                    EXPECT_DOUBLE_EQ(chars.first()->pos().y(), h * (voice->firstLine + v * voice->lineDist));
                }
            }
        }
    }
}

} // namespace pageitemsendtoendtest


TEST(PageItemsEndToEndTest, TwoPagesOpenedFromAFileShowTheModel)
{
    // Declared before the view fixture and therefore destroyed after it, so the directory outlives
    // the library and the document opened from it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("zwei-seiten.zrdx"));
    // The score that was written is destroyed inside the helper, so everything checked from here
    // on comes from the file.
    ASSERT_TRUE(pageitemsendtoendtest::writeFixtureScore(file));

    ViewTestFixture f;
    ZoreduvDoc* doc = f.library.openDoc(file);
    ASSERT_NE(doc, nullptr) << f.library.lastError().toStdString();
    Score& score = *ZoreduvDoc::score(doc);
    ASSERT_EQ(score.systems.size(), 2);
    ASSERT_EQ(score.pageCount, 2);
    ASSERT_EQ(score.layout.brackets.size(), 2);
    // The verses run over the page break: both systems carry two verses.
    for (System* system : score.systems)
        ASSERT_EQ(system->GetStave(0)->GetVoice(0)->NVerses(), 2);
    // The picture is on page 1, the text on page 2, a bar number starts the second system.
    const pageitemsendtoendtest::PageModel first = pageitemsendtoendtest::pageModel(score, 0);
    const pageitemsendtoendtest::PageModel second = pageitemsendtoendtest::pageModel(score, 1);
    // checkPage only compares items with the model, and would accept a picture missing from both.
    // These fixed numbers make sure that loading kept the fixture's content.
    ASSERT_EQ(first.pictures, 1);
    ASSERT_EQ(first.texts, 0);
    ASSERT_EQ(second.texts, 1);
    ASSERT_EQ(second.pictures, 0);
    // Two verses over 8 chords on page 1, and over 5 chords on page 2.
    ASSERT_EQ(first.syllables, 16);
    ASSERT_EQ(second.syllables, 10);
    ASSERT_EQ(first.barNumbers, 0);
    ASSERT_EQ(second.barNumbers, 1);

    f.view->setPageMode(1);
    f.view->resize(800, 600);
    f.view->setDoc(doc);
    ZoreduvViewImpl* view = f.impl();
    ASSERT_EQ(view->pageCount(), 2);
    // Page 2 first, then page 1: each builds on its own.
    f.view->forcePageDraw(1);
    f.view->forcePageDraw(0);
    pageitemsendtoendtest::checkPage(view, score, 0);
    pageitemsendtoendtest::checkPage(view, score, 1);

    // A note put in through the document: the page goes, and the next drawing builds it again with the note.
    const QStringList music = scoretext::compactSystems(score);
    VozOvudo* voice = score.systems.at(0)->GetStave(1)->GetVoice(0);
    // The index is needed here rather than the object, because the cursor position is made of
    // indices.
    int firstChord = 0;
    while (firstChord < voice->NNoteObjs() && !voice->GetNoteObj(firstChord)->IsChord())
        ++firstChord;
    TSelection sel;
    // The first four values are system 0, stave 1, voice 0 and the chord found above, matching the
    // voice that was searched.
    sel.cursor = TPos(0, 1, 0, firstChord, 0, 0, 0);
    sel.Reset();
    // The duration is no argument of the insertion, so it is set in the library beforehand.
    f.library.setCurDuration(Zoreduv::STEP_QUARTER);
    doc->insertChromaticNote(sel, 67, false, false, false, false, -1, Zoreduv::PlayChordInput, false, false);
    ASSERT_NE(scoretext::compactSystems(score), music) << "the note changed the music";
    // Page items fetched before the edit must not be used after it; checkPage looks them up afresh
    // and also counts the model again, including the new note.
    EXPECT_FALSE(view->isPageBuilt(0));
    f.view->forcePageDraw(0);
    ASSERT_TRUE(view->isPageBuilt(0));
    pageitemsendtoendtest::checkPage(view, score, 0);

    // The document closed under the view: the view lets go of every page and item.
    QPointer<QGraphicsScene> scene = f.view->scene();
    // The score reference and the doc pointer are not used after this call; the remaining checks
    // go through the view and the scene only.
    f.library.closeDoc(doc);
    EXPECT_EQ(view->pageCount(), 0);
    EXPECT_EQ(view->pageItem(0), nullptr);
    ASSERT_FALSE(scene.isNull());
    // items() lists nested items as well as top-level ones. Other items may remain, so only the
    // score's page, system and chord classes are ruled out.
    for (QGraphicsItem* item : scene->items()) {
        EXPECT_EQ(dynamic_cast<ChordItem*>(item), nullptr);
        EXPECT_EQ(dynamic_cast<PageItem*>(item), nullptr);
        EXPECT_EQ(dynamic_cast<SysItem*>(item), nullptr);
    }
    // Drawing and painting the empty view afterwards touch nothing of the old score.
    f.view->forcePageDraw(0);
    // repaint() asks for painting at once, where update() would leave it to the event loop, which
    // this test does not run afterwards.
    f.view->viewport()->repaint();
}
