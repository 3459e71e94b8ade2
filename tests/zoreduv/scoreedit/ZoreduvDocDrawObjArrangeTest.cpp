// Grouping, dissolving, mirroring, shifting and stacking selected graphic objects.
#include "../model/ScoreText.h"
#include "../view/ViewTestSupport.h"
#include "DocEditTestSupport.h"
#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "base/ZoreduvStyleRegistry.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <iterator>

namespace drawobjarrangetest {

// A text "<name>" attached to object `object` of the first voice with the given placement.
CSimpleTextObj* arrangeTestText(Score& score, int object, const QString& name, int placement)
{
    NoteObj* owner = scoreCommandTestVoice(score)->GetNoteObj(object);
    auto* text = new CSimpleTextObj(owner, nullptr);
    text->text = name;
    text->anchorMode.placement = placement;
    // A new object takes the next free slot of its note, so the order of these calls fixes the
    // indexes that the selections name.
    owner->InsertDrawObj(text);
    return text;
}

// The index counts the slots of the note object, starting at 0: entry (2, 1) is the second object
// attached to the first note.
SelDrawObjEntry arrangeTestEntry(int object, int index)
{
    SelDrawObjEntry entry;
    entry.pos = TPos(0, 0, 0, object, 0, 0, 0);
    entry.index = index;
    return entry;
}

// Cursor and anchor go to the first entry. Without entries they keep their default positions and
// the selection names no objects.
TSelection arrangeTestSelection(const QVector<SelDrawObjEntry>& entries)
{
    TSelection sel;
    if (!entries.isEmpty())
        sel.anchor = sel.cursor = entries.first().pos;
    sel.drawObjs = entries;
    return sel;
}

// The texts of the objects attached to an object; a group shows as "(members)".
QString arrangeTestTexts(const NoteObj* obj)
{
    QStringList out;
    // Slots are read in order, so the string shows order as well as content. Whatever is not a
    // group is cast to a text without a check, so a note carrying a slur must not be passed here.
    for (int i = 0; i < obj->NDrawObjs(); ++i) {
        const DrawObj* d = obj->GetDrawObj(i);
        if (d->IsGroup()) {
            QStringList members;
            for (const DrawObj* m : static_cast<const CGroupObj*>(d)->Members())
                members << static_cast<const CSimpleTextObj*>(m)->text;
            out << QStringLiteral("(") + members.join(QLatin1Char(' ')) + QStringLiteral(")");
        } else {
            out << static_cast<const CSimpleTextObj*>(d)->text;
        }
    }
    return out.join(QLatin1Char(' '));
}

QString arrangeTestUndoName(Score& score)
{
    QString name;
    score.UndoName(name);
    return name;
}

// The first note holds a, b and c in slots 0 to 2 and the second holds x in slot 0. All are placed
// manually.
std::unique_ptr<Score> arrangeTestScore()
{
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    const int manual = AnchorMode::PlacementManual;
    arrangeTestText(*score, 2, QStringLiteral("a"), manual);
    arrangeTestText(*score, 2, QStringLiteral("b"), manual);
    arrangeTestText(*score, 2, QStringLiteral("c"), manual);
    arrangeTestText(*score, 3, QStringLiteral("x"), manual);
    score->UpdateScoreNode(6);
    return score;
}

TEST(ZoreduvDocDrawObjArrange, GroupingTakesRunsOfEntriesOfOneAnchor)
{
    Zoreduv lib;
    struct Case
    {
        QVector<SelDrawObjEntry> entries;
        QString at2;    // the objects of the first note afterwards; empty: nothing grouped
        int groups;
    };
    // Neighbours in the entry list with the same anchor form a run, and a run of two or more
    // becomes a group. The group goes behind the objects that are left, so taking a and c out of a
    // b c gives b (a c). In the fourth case c comes after x, forms a run of one and stays free.
    const Case cases[] = {
        {{arrangeTestEntry(2, 0), arrangeTestEntry(2, 1), arrangeTestEntry(2, 2), arrangeTestEntry(3, 0)},
         QStringLiteral("(a b c)"), 1},
        {{arrangeTestEntry(2, 0), arrangeTestEntry(2, 2)}, QStringLiteral("b (a c)"), 1},
        // Entries of one anchor that are not neighbours are not grouped.
        {{arrangeTestEntry(2, 0), arrangeTestEntry(3, 0), arrangeTestEntry(2, 1)}, QString(), 0},
        {{arrangeTestEntry(2, 0), arrangeTestEntry(2, 1), arrangeTestEntry(3, 0), arrangeTestEntry(2, 2)},
         QStringLiteral("c (a b)"), 1},
    };
    for (const Case& c : cases) {
        auto score = arrangeTestScore();
        ZoreduvDoc* doc = score->zoreduvDoc;
        TSelection sel = arrangeTestSelection(c.entries);
        EXPECT_EQ(doc->canGroupDrawObj(sel), c.groups > 0);
        QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
        const bool changed = docEditTestStep(*score, [&] { doc->groupDrawObj(sel); });
        EXPECT_EQ(changed, c.groups > 0);
        VozOvudo* voice = scoreCommandTestVoice(*score);
        if (c.groups == 0) {
            EXPECT_EQ(changing.count(), 0);
            EXPECT_EQ(arrangeTestTexts(voice->GetNoteObj(2)), QStringLiteral("a b c"));
            continue;
        }
        EXPECT_EQ(arrangeTestUndoName(*score), QStringLiteral("Grafikobjekte gruppieren"));
        EXPECT_EQ(arrangeTestTexts(voice->GetNoteObj(2)), c.at2);
        EXPECT_EQ(arrangeTestTexts(voice->GetNoteObj(3)), QStringLiteral("x"));
        // Afterwards the selection holds the new group alone, and the entry for x is gone as well.
        // Its index follows the group to its new slot, 0 in the first case and 1 where a text is
        // left in front.
        ASSERT_EQ(sel.drawObjs.size(), c.groups);
        EXPECT_EQ(sel.drawObjs.first().pos.object, 2);
        EXPECT_TRUE(voice->GetNoteObj(2)->GetDrawObj(sel.drawObjs.first().index)->IsGroup());
    }
}

TEST(ZoreduvDocDrawObjArrange, AGroupTakesTheLargestPlacementOfItsMembers)
{
    Zoreduv lib;
    // Automatic counts as the smallest placement: a manual or a semi-automatic partner decides for
    // the group, and two automatic members leave it automatic.
    struct Case { int first, second, group; };
    const Case cases[] = {
        {AnchorMode::PlacementAuto, AnchorMode::PlacementManual, AnchorMode::PlacementManual},
        {AnchorMode::PlacementAuto, AnchorMode::PlacementSemiAuto, AnchorMode::PlacementSemiAuto},
        {AnchorMode::PlacementAuto, AnchorMode::PlacementAuto, AnchorMode::PlacementAuto},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
        arrangeTestText(*score, 2, QStringLiteral("a"), c.first);
        arrangeTestText(*score, 2, QStringLiteral("b"), c.second);
        score->UpdateScoreNode(6);
        TSelection sel = arrangeTestSelection({arrangeTestEntry(2, 0), arrangeTestEntry(2, 1)});
        EXPECT_TRUE(docEditTestStep(*score, [&] { score->zoreduvDoc->groupDrawObj(sel); }));
        // Both texts have left the note for the group, so it sits in slot 0.
        const DrawObj* group = scoreCommandTestVoice(*score)->GetNoteObj(2)->GetDrawObj(0);
        ASSERT_TRUE(group->IsGroup());
        EXPECT_EQ(group->GetPlacement(), c.group) << c.second;
    }
}

TEST(ZoreduvDocDrawObjArrange, DissolvingKeepsTheSlotOfTheFirstMember)
{
    Zoreduv lib;
    struct Case
    {
        QVector<SelDrawObjEntry> entries;
        const char* stepName;
    };
    // The step name goes by the number of selected entries, not of groups: the second case selects
    // the text a besides the single group and gets the plural.
    const Case cases[] = {
        {{arrangeTestEntry(2, 1)}, "Gruppe auflösen"},
        {{arrangeTestEntry(2, 0), arrangeTestEntry(2, 1)}, "Gruppen auflösen"},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
        NoteObj* owner = scoreCommandTestVoice(*score)->GetNoteObj(2);
        arrangeTestText(*score, 2, QStringLiteral("a"), AnchorMode::PlacementManual);
        // Before the edit the slots hold a, the group and c. The members are automatic, so a
        // manual placement afterwards can only come from dissolving.
        auto* group = new CGroupObj(owner);
        for (const char* name : {"m1", "m2", "m3"}) {
            auto* member = new CSimpleTextObj(owner, nullptr);
            member->text = QString::fromUtf8(name);
            member->anchorMode.placement = AnchorMode::PlacementAuto;
            group->AddMember(member);
        }
        owner->InsertDrawObj(group);
        arrangeTestText(*score, 2, QStringLiteral("c"), AnchorMode::PlacementAuto);
        score->UpdateScoreNode(6);
        TSelection sel = arrangeTestSelection(c.entries);
        ASSERT_TRUE(score->zoreduvDoc->canUngroupDrawObj(sel));
        EXPECT_TRUE(docEditTestStep(*score, [&] { score->zoreduvDoc->ungroupDrawObj(sel); }));
        // Looked up again, so the checks do not depend on whether the edit kept the old note
        // object.
        owner = scoreCommandTestVoice(*score)->GetNoteObj(2);
        // m1 takes over slot 1, where the group was, and m2 and m3 go to the end behind c. Slots
        // 1, 3 and 4 become manual and are what the selection names, while c in slot 2 stays
        // automatic.
        EXPECT_EQ(arrangeTestTexts(owner), QStringLiteral("a m1 c m2 m3"));
        for (int i : {1, 3, 4})
            EXPECT_TRUE(owner->GetDrawObj(i)->IsManualPlacement()) << i;
        EXPECT_FALSE(owner->GetDrawObj(2)->IsManualPlacement());
        EXPECT_EQ(arrangeTestUndoName(*score), QString::fromUtf8(c.stepName));
        ASSERT_EQ(sel.drawObjs.size(), 3);
        EXPECT_EQ(sel.drawObjs.at(0).index, 1);
        EXPECT_EQ(sel.drawObjs.at(1).index, 3);
        EXPECT_EQ(sel.drawObjs.at(2).index, 4);
    }
    // Without a selected group nothing is dissolved.
    auto score = arrangeTestScore();
    TSelection sel = arrangeTestSelection({arrangeTestEntry(2, 0)});
    EXPECT_FALSE(score->zoreduvDoc->canUngroupDrawObj(sel));
}

TEST(ZoreduvDocDrawObjArrange, ShiftingChangesThePlacementModeByDirection)
{
    Zoreduv lib;
    // The offset is width by height. A vertical move makes the placement manual; a horizontal one
    // makes an automatic object semi-automatic and leaves a manual one as it is.
    struct Case { int before; QSize offset; int after; };
    const Case cases[] = {
        {AnchorMode::PlacementSemiAuto, QSize(0, 5), AnchorMode::PlacementManual},
        {AnchorMode::PlacementAuto, QSize(0, 5), AnchorMode::PlacementManual},
        {AnchorMode::PlacementAuto, QSize(5, 0), AnchorMode::PlacementSemiAuto},
        {AnchorMode::PlacementManual, QSize(5, 0), AnchorMode::PlacementManual},
    };
    for (const Case& c : cases) {
        auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
        CSimpleTextObj* text = arrangeTestText(*score, 2, QStringLiteral("t"), c.before);
        text->pos = QPoint(10, -100);
        // The same offset as scaled to the stave. It must not come out as zero, or the comparison
        // with the old position would be asking for a move that cannot show.
        const QPoint moved = text->ScaleToStave(QPoint(c.offset.width(), c.offset.height()));
        score->UpdateScoreNode(6);
        TSelection sel = arrangeTestSelection({arrangeTestEntry(2, 0)});
        EXPECT_TRUE(docEditTestStep(*score, [&] { score->zoreduvDoc->shiftDrawObjs(sel, c.offset, false); }));
        auto* live = static_cast<CSimpleTextObj*>(scoreCommandTestVoice(*score)->GetNoteObj(2)->GetDrawObj(0));
        EXPECT_EQ(live->GetPlacement(), c.after) << c.offset.width() << "," << c.offset.height();
        EXPECT_NE(live->pos, QPoint(10, -100));
        EXPECT_FALSE(moved.isNull());
        // For a single object the step is named after the object's own description. The next test
        // shows the general name used for two.
        EXPECT_EQ(arrangeTestUndoName(*score), live->description() + QStringLiteral(" verschieben"));
    }
}

TEST(ZoreduvDocDrawObjArrange, ShiftingTwoObjectsLeavesPageObjectsInTheirModeAndZeroDoesNothing)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    arrangeTestText(*score, 2, QStringLiteral("t"), AnchorMode::PlacementAuto);
    NoteObj* background = score->PageBackground();
    auto* onPage = new CSimpleTextObj(background, nullptr);
    onPage->anchorMode.placement = AnchorMode::PlacementAuto;
    background->InsertDrawObj(onPage);
    score->UpdateScoreNode(6);
    SelDrawObjEntry pageEntry;
    // The second text belongs to the page background and not to a note, so its entry carries
    // system -1 in the position.
    pageEntry.pos = TPos(-1, 0, 0, 0, 0, 0, 0);
    TSelection sel = arrangeTestSelection({arrangeTestEntry(2, 0), pageEntry});
    ZoreduvDoc* doc = score->zoreduvDoc;

    QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
    // A zero offset ends without a change signal and with the score unchanged, even though the
    // selection itself could be shifted.
    EXPECT_FALSE(docEditTestStep(*score, [&] { doc->shiftDrawObjs(sel, QSize(0, 0), false); }));
    EXPECT_EQ(changing.count(), 0);

    // The same vertical shift makes the note's text manual, but the text on the page keeps its
    // automatic placement.
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->shiftDrawObjs(sel, QSize(0, 5), false); }));
    EXPECT_EQ(arrangeTestUndoName(*score), QStringLiteral("Grafikobjekte verschieben"));
    EXPECT_TRUE(scoreCommandTestVoice(*score)->GetNoteObj(2)->GetDrawObj(0)->IsManualPlacement());
    EXPECT_TRUE(score->PageBackground()->GetDrawObj(0)->IsAutoPlacement());
    EXPECT_FALSE(doc->canShiftDrawObjs(TSelection()));
}

TEST(ZoreduvDocDrawObjArrange, LevelMovesExchangeSlotsAndTheTopmostStaysWithoutAStep)
{
    Zoreduv lib;
    auto score = arrangeTestScore();
    ZoreduvDoc* doc = score->zoreduvDoc;
    QSignalSpy changing(doc, &ZoreduvDoc::si_docChanging);
    // The last slot is the highest level, so c in slot 2 is already topmost. No signal is sent and
    // the undo index stays at 0.
    TSelection top = arrangeTestSelection({arrangeTestEntry(2, 2)});
    EXPECT_FALSE(docEditTestStep(*score, [&] { doc->changeDrawObjLevels(top, ZoreduvDrawObj::LevelTop); }));
    EXPECT_EQ(changing.count(), 0);
    EXPECT_EQ(score->UndoRedoIndex(), 0);

    TSelection bottom = arrangeTestSelection({arrangeTestEntry(2, 0)});
    // a and c exchange slots, giving c b a. Lifting a past the others one by one would give b c a
    // instead. The selection follows a to slot 2.
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->changeDrawObjLevels(bottom, ZoreduvDrawObj::LevelTop); }));
    EXPECT_EQ(arrangeTestTexts(scoreCommandTestVoice(*score)->GetNoteObj(2)), QStringLiteral("c b a"));
    EXPECT_EQ(arrangeTestUndoName(*score), QStringLiteral("Anordnung markierter Grafikobjekte"));
    ASSERT_EQ(bottom.drawObjs.size(), 1);
    EXPECT_EQ(bottom.drawObjs.first().index, 2);
}

TEST(ZoreduvDocDrawObjArrange, MirroringActsOnFreeSlurs)
{
    Zoreduv lib;
    auto score = scoreCommandTestScore({QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    NoteObj* first = scoreCommandTestVoice(*score)->GetNoteObj(2);
    auto* slur = new CSlurObj(first);
    slur->anchorMode.placement = AnchorMode::PlacementManual;
    slur->SetNoteRange(1);
    first->InsertDrawObj(slur);
    arrangeTestText(*score, 3, QStringLiteral("t"), AnchorMode::PlacementManual);
    score->UpdateScoreNode(6);
    ZoreduvDoc* doc = score->zoreduvDoc;
    // A text cannot be mirrored, so a selection with this one alone is refused.
    TSelection text = arrangeTestSelection({arrangeTestEntry(3, 0)});
    EXPECT_FALSE(doc->canMirrorDrawObjs(text));
    TSelection both = arrangeTestSelection({arrangeTestEntry(2, 0), arrangeTestEntry(3, 0)});
    // A manually placed slur on a note can be mirrored, and so can a
    // selection that holds it.
    ASSERT_TRUE(slur->Wrapper()->canMirror());
    ASSERT_TRUE(doc->canMirrorDrawObjs(both));
    // The lambda copies the points each time it is called, so the first call keeps the old
    // outline. It reads through the slur pointer from before the step, which relies on the step
    // changing that object in place.
    const auto contour = [&] { return QVector<QPoint>(std::begin(slur->points), std::end(slur->points)); };
    const QVector<QPoint> before = contour();
    EXPECT_TRUE(docEditTestStep(*score, [&] { doc->mirrorDrawObjs(both); }));
    EXPECT_EQ(arrangeTestUndoName(*score), QStringLiteral("Markierte Grafikobjekte spiegeln"));
    // Both entries remain selected, the text included, though it cannot be mirrored itself.
    EXPECT_EQ(both.drawObjs.size(), 2);
    // The slur turns to the other side of the notes.
    EXPECT_NE(contour(), before);
}

TEST(ZoreduvDocDrawObjArrange, ShiftToPageBringsTheObjectInsideItsPage)
{
    ViewTestFixture view;
    auto score = viewTestScore(QStringList{QStringLiteral("treble 4/4 c4 d4 e4 f4")});
    // A style without a font name is replaced by the library's current one, and the glyph boxes
    // are computed anew before anything is drawn.
    if (score->layout.style.FontName.isEmpty()) {
        if (ZoreduvImpl* lib = ZoreduvImpl::instance())
            score->layout.style = lib->styles().currentStyle();
        score->layout.UpdateGlyphBoxes();
    }
    NoteObj* owner = scoreCommandTestVoice(*score)->GetNoteObj(2);
    auto* text = new CSimpleTextObj(owner, nullptr);
    text->text = QStringLiteral("weit weg");
    text->pos = QPoint(-20000, -128);   // far left of the page
    owner->InsertDrawObj(text);
    score->UpdateScoreNode(6);
    view.view->setPageMode(1);
    view.view->resize(800, 600);
    view.view->setDoc(score->zoreduvDoc);
    // Draws page 0 at once, so that ItemAt and pageItem below have items to return.
    view.view->forcePageDraw(0);
    ZoreduvViewImpl* impl = view.impl();
    QGraphicsItem* item = text->ItemAt(impl, 0);
    PageItem* page = impl->pageItem(0);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(page, nullptr);
    // The text has to start outside the page, or the final check would pass without any shift.
    ASSERT_FALSE(page->sceneBoundingRect().contains(item->sceneBoundingRect()));
    const int before = text->pos.x();

    TSelection sel = arrangeTestSelection({arrangeTestEntry(2, 0)});
    EXPECT_TRUE(score->zoreduvDoc->canShiftDrawObjToPage(sel));
    EXPECT_TRUE(docEditTestStep(*score, [&] { score->zoreduvDoc->shiftDrawObjToPage(sel, view.view.get()); }));
    const auto* live = static_cast<CSimpleTextObj*>(scoreCommandTestVoice(*score)->GetNoteObj(2)->GetDrawObj(0));
    EXPECT_GT(live->pos.x(), before);
    // The page is drawn again, so the item fetched next shows the new position.
    view.view->forcePageDraw(0);
    QGraphicsItem* after = live->ItemAt(impl, 0);
    ASSERT_NE(after, nullptr);
    // The page area is widened by 2 on each side, so an item that oversteps the edge by that
    // little still counts as inside.
    const QRectF area = impl->pageItem(0)->sceneBoundingRect().adjusted(-2, -2, 2, 2);
    EXPECT_TRUE(area.contains(after->sceneBoundingRect()));
    // Without a view nothing happens.
    const int steps = score->UndoRedoIndex();
    score->zoreduvDoc->shiftDrawObjToPage(sel, nullptr);
    EXPECT_EQ(score->UndoRedoIndex(), steps);
}

} // namespace drawobjarrangetest
