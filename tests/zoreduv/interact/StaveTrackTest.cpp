// Stave distances dragged with the mouse on the distance bars and separators
// of an offscreen score view: the values shown while dragging, the items that
// follow, what the end stores (one undo step) and what it leaves alone.
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../view/ViewTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "base/ZoreduvStyleRegistry.h"
#include "drawobj/CSimpleTextObj.h"
#include "interact/StaveTrackManager.h"
#include "items/StaveSizeBarItem.h"
#include "items/StaveSizeSepItem.h"
#include "items/SysItem.h"
#include "items/SystemBarItem.h"
#include "layout/CScoreLayout.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ToolTipHook.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace stavetracktest {

const int kEditFlags = 0xFF | 0x200 | 0x800;

// Two staves per system by default; every system on the first page.
QStringList twoStaveSystems(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QStringLiteral("treble 4/4 c4 d e f | ; bass 4/4 c,1 |");
    return texts;
}

struct StaveDragFixture
{
    explicit StaveDragFixture(const QStringList& systems, const std::function<void(Score&)>& prepare = {},
                              int flags = kEditFlags)
        : score(scoreCommandTestScore(systems))
    {
        if (score->layout.style.FontName.isEmpty()) {
            if (ZoreduvImpl* lib = ZoreduvImpl::instance())
                score->layout.style = lib->styles().currentStyle();
            score->layout.UpdateGlyphBoxes();
        }
        for (int i = 0; i < 4; ++i) {
            score->marginsOdd[i] = 1500;
            score->marginsEven[i] = 1500;
        }
        score->paperWidth = 21000;
        score->paperHeight = 29700;
        score->layout.pageJustified = 0;
        if (prepare)
            prepare(*score);
        score->ArrangeSystems(true);

        widget()->setInteractionFlags(flags);
        widget()->setDistBarsShowMode(ZoreduvView::SHOW_ALWAYS);
        widget()->setPageMode(1);
        widget()->resize(800, 600);
        widget()->setDoc(score->zoreduvDoc);
        widget()->show();
        if (!QTest::qWaitForWindowExposed(widget()))
            ADD_FAILURE() << "the view was not shown";
        settle();
        widget()->setFocus(Qt::OtherFocusReason);
    }
    ~StaveDragFixture()
    {
        QCoreApplication::processEvents();
        widget()->setDoc(nullptr);
    }

    ZoreduvView* widget() const { return view.view.get(); }
    ZoreduvViewImpl* impl() const { return view.impl(); }
    QWidget* viewport() const { return widget()->viewport(); }
    StaveTrackManager* manager() const { return impl()->staveTrackManager(); }

    Stave* stave(int system, int k) const { return score->System(system)->GetStave(k); }
    StaveSizeBarItem* bar(int system, int k) const { return stave(system, k)->FindSizeBarItem(impl()); }
    StaveSizeSepItem* sep(int system, int k) const { return stave(system, k)->FindSizeSepItem(impl()); }
    StaveItem* row(int system, int k) const { return stave(system, k)->staveItems.value(impl(), nullptr); }
    QGraphicsItem* group(int system) const { return score->System(system)->items.value(impl(), nullptr); }

    // Lets the view catch up: pending events, then every page a change invalidated is built again.
    void settle()
    {
        QCoreApplication::processEvents();
        for (int p = 0; p < impl()->pageCount(); ++p) {
            if (!impl()->isPageBuilt(p))
                widget()->forcePageDraw(p);
        }
    }

    // A viewport point on the handle, where the handle is the item under the mouse.
    QPoint pointOn(QGraphicsItem* handle)
    {
        widget()->ensureVisible(handle, 50, 50);
        QCoreApplication::processEvents();
        const QPainterPath shape = handle->shape();
        const QRectF box = shape.boundingRect();
        const double y = box.center().y();
        double left = 0.0;
        double right = -1.0;
        for (int i = 0; i <= 40; ++i) {
            const double x = box.left() + box.width() * i / 40.0;
            if (!shape.contains(QPointF(x, y)))
                continue;
            if (right < left)
                left = x;
            right = x;
        }
        EXPECT_GE(right, left) << "no point of the handle found";
        const QPoint p = widget()->mapFromScene(handle->mapToScene(QPointF((left + right) / 2.0, y)));
        EXPECT_EQ(widget()->itemAt(p), handle) << "the handle is not the item under the mouse";
        return p;
    }

    // The viewport pixels of one unit of the handle (its scale in the scene).
    double pixelsPerUnit(double scale) const
    {
        return widget()->mapFromScene(QPointF(0.0, scale)).y() - widget()->mapFromScene(QPointF(0.0, 0.0)).y();
    }

    void moveHeld(const QPoint& p)
    {
        QMouseEvent event(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &event);
    }
    void hover(const QPoint& p)
    {
        QMouseEvent event(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &event);
    }

    // Presses on the handle and moves the mouse by the given number of units
    // (of the handle's scale) in two steps; returns the last point.
    QPoint pressAndMove(QGraphicsItem* handle, double scale, double units)
    {
        const QPoint from = pointOn(handle);
        EXPECT_GE(pixelsPerUnit(scale), 4.0) << "the view shows a unit too small to drag by";
        const QPointF start = widget()->mapToScene(from);
        const QPoint to = widget()->mapFromScene(start + QPointF(0.0, units * scale));
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, from);
        moveHeld((from + to) / 2);
        moveHeld(to);
        return to;
    }
    void release(const QPoint& at)
    {
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The end of the drag arrives queued.
        QCoreApplication::processEvents();
        settle();
    }
    void drag(QGraphicsItem* handle, double scale, double units) { release(pressAndMove(handle, scale, units)); }

    QString undoName() const
    {
        QString name;
        return score->zoreduvDoc->undoState(&name) ? name : QString();
    }
    bool undo()
    {
        TSelection sel = widget()->selection();
        const bool done = score->zoreduvDoc->doUndo(sel);
        settle();
        return done;
    }

    ViewTestFixture view;
    std::unique_ptr<Score> score;
};

// The page y of each system and of each of its staves' middle lines.
QVector<int> staveYs(const Score& score)
{
    QVector<int> ys;
    for (const System* system : score.systems) {
        for (int k = 0; k < system->NStaves(); ++k)
            ys.append(system->y + system->GetStave(k)->y);
    }
    return ys;
}

void setDistances(Stave* stave, int top, int bottom)
{
    stave->extraDistTop = top;
    stave->extraDistBottom = bottom;
}

SystemBarItem* systemBarOf(QGraphicsItem* group)
{
    if (!group)
        return nullptr;
    for (QGraphicsItem* child : group->childItems()) {
        if (auto* bar = dynamic_cast<SystemBarItem*>(child))
            return bar;
    }
    return nullptr;
}

} // namespace stavetracktest

using namespace stavetracktest;

// The first stave's bar changes only its upper distance; the stave and
// everything below it on the page (staves, handles, later systems and the
// graphic objects on their notes) move with the mouse, the staves above and
// the objects above stay. The end stores one step that undo takes back.
TEST(StaveTrackTest, FirstStaveBarMovesEverythingBelow)
{
    CSimpleTextObj* text = nullptr;
    StaveDragFixture f(twoStaveSystems(3), [&text](Score& score) {
        VozOvudo* voice = score.System(1)->GetStave(0)->GetVoice(0);
        for (int i = 0; i < voice->NNoteObjs() && !text; ++i) {
            if (voice->GetNoteObj(i)->IsChord()) {
                text = new CSimpleTextObj(voice->GetNoteObj(i), L"dolce");
                voice->GetNoteObj(i)->InsertDrawObj(text);
            }
        }
    });
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(f.score->pageCount, 1);
    StaveSizeBarItem* bar = f.bar(0, 0);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->changesUpper());
    ASSERT_FALSE(f.bar(0, 1)->changesUpper());
    const double scale = bar->scale();
    const QVector<int> ysBefore = staveYs(*f.score);
    const int undoBefore = f.score->UndoRedoIndex();

    QGraphicsItem* textItem = text->ItemAt(f.impl(), 0);
    ASSERT_NE(textItem, nullptr);
    struct Watched
    {
        const char* name;
        QGraphicsItem* item;
        QPointF start;
    };
    QVector<Watched> watched = {
        {"stave 0", f.row(0, 0), {}},       {"stave 1", f.row(0, 1), {}},      {"bar 0", f.bar(0, 0), {}},
        {"separator 1", f.sep(0, 1), {}},   {"system 1", f.group(1), {}},      {"system 2 stave 1", f.row(2, 1), {}},
        {"system 2 bar 1", f.bar(2, 1), {}}, {"text", textItem, {}},
    };
    for (Watched& w : watched) {
        ASSERT_NE(w.item, nullptr) << w.name;
        w.start = w.item->scenePos();
    }
    const QRectF systemBar = systemBarOf(f.group(0))->barRect();

    const QPoint at = f.pressAndMove(bar, scale, 2.5);
    EXPECT_TRUE(f.manager()->isTracking());
    EXPECT_EQ(f.manager()->mode(), 0);
    EXPECT_EQ(bar->top(), 2);
    EXPECT_EQ(bar->bottom(), 0);
    EXPECT_EQ(ToolTipHook::lastText(), QStringLiteral("2"));
    // The tip stands 200 units right of the page's left edge, at the upper end of the bar, 30 pixels higher.
    const QPointF tipScene(f.impl()->pageOrigin(0).x() + 200.0, f.impl()->pageOrigin(0).y() + bar->pos().y()
                                                                    - scale * bar->top());
    EXPECT_EQ(ToolTipHook::lastPos(), f.viewport()->mapToGlobal(f.widget()->mapFromScene(tipScene)) - QPoint(0, 30));
    for (const Watched& w : watched)
        EXPECT_EQ(w.item->scenePos(), w.start + QPointF(0.0, 2 * scale)) << w.name;
    // The system's own items are built again for the staves' new places.
    const int unit = qRound(scale);
    EXPECT_EQ(systemBarOf(f.group(0))->barRect(), systemBar.translated(0, 2 * unit));
    EXPECT_EQ(f.score->UndoRedoIndex(), undoBefore);

    f.release(at);
    EXPECT_FALSE(f.manager()->isTracking());
    EXPECT_EQ(f.score->UndoRedoIndex(), undoBefore + 1);
    EXPECT_EQ(f.undoName(), QStringLiteral("Notenzeilen-Abstand ziehen"));
    EXPECT_EQ(f.stave(0, 0)->ExtraDistTop(), 2);
    EXPECT_EQ(f.stave(0, 0)->ExtraDistBottom(), 0);
    EXPECT_EQ(f.stave(0, 1)->ExtraDistTop(), 0);
    EXPECT_TRUE(ToolTipHook::lastText().isEmpty());
    const QVector<int> ysAfter = staveYs(*f.score);
    ASSERT_EQ(ysAfter.size(), ysBefore.size());
    const int d = f.stave(0, 0)->LineDist();
    for (int i = 0; i < ysAfter.size(); ++i)
        EXPECT_EQ(ysAfter.at(i), ysBefore.at(i) + 2 * d) << "stave " << i;
    // The page was built again from the model: the new handles show the stored value.
    ASSERT_NE(f.bar(0, 0), nullptr);
    EXPECT_EQ(f.bar(0, 0)->top(), 2);

    ASSERT_TRUE(f.undo());
    EXPECT_EQ(f.stave(0, 0)->ExtraDistTop(), 0);
    EXPECT_EQ(staveYs(*f.score), ysBefore);
}

// Another stave's bar shares the change between the previous stave's lower
// distance and its own upper one, in proportion to their start values; a
// negative start value halves it (halves rounded up); the tip shows both.
TEST(StaveTrackTest, InnerBarSharesTheChangeWithThePreviousStave)
{
    struct Case
    {
        int prevBottom;
        int top;
        double units;
        int storedPrevBottom;
        int storedTop;
    };
    const Case cases[] = {
        {2, 4, 3.5, 3, 6},      // 3 × 2 / 6 = 1 to the previous stave
        {-1, 4, 3.5, 1, 5},     // negative start value: 2 to the previous stave, 1 to the stave
        {3, -2, -3.5, 2, -4},   // -3 halved: -1.5 rounds up to -1
        {0, 0, 2.5, 1, 1},      // both zero: shared in halves
        {6, 0, -2.5, 4, 0},     // all of it where the start value lies
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.prevBottom << "/" << c.top << " drag " << c.units);
        StaveDragFixture f(twoStaveSystems(2), [&c](Score& score) {
            setDistances(score.System(0)->GetStave(0), 0, c.prevBottom);
            setDistances(score.System(0)->GetStave(1), c.top, 0);
        });
        StaveSizeBarItem* bar = f.bar(0, 1);
        ASSERT_NE(bar, nullptr);
        ASSERT_FALSE(bar->changesUpper());
        const QVector<int> ysBefore = staveYs(*f.score);
        const QPointF aboveStart = f.row(0, 0)->scenePos();
        const QPointF prevSepStart = f.sep(0, 0)->scenePos();
        const int n = int(c.units);
        const int b = c.storedPrevBottom - c.prevBottom;

        const QPoint at = f.pressAndMove(bar, bar->scale(), c.units);
        EXPECT_EQ(f.manager()->mode(), 1);
        EXPECT_EQ(ToolTipHook::lastText(), QStringLiteral("%1\n%2").arg(c.storedPrevBottom).arg(c.storedTop));
        EXPECT_EQ(f.bar(0, 0)->bottom(), c.storedPrevBottom);
        EXPECT_EQ(bar->top(), c.storedTop);
        // The previous stave stays; its separator moves by its share.
        EXPECT_EQ(f.row(0, 0)->scenePos(), aboveStart);
        EXPECT_EQ(f.sep(0, 0)->scenePos(), prevSepStart + QPointF(0.0, b * bar->scale()));
        f.release(at);

        EXPECT_EQ(f.undoName(), QStringLiteral("Notenzeilen-Abstand ziehen"));
        EXPECT_EQ(f.stave(0, 0)->ExtraDistBottom(), c.storedPrevBottom);
        EXPECT_EQ(f.stave(0, 0)->ExtraDistTop(), 0);
        EXPECT_EQ(f.stave(0, 1)->ExtraDistTop(), c.storedTop);
        EXPECT_EQ(f.stave(0, 1)->ExtraDistBottom(), 0);
        // The stave moved by the whole drag, the one above stayed.
        const int d = f.stave(0, 0)->LineDist();
        const QVector<int> ysAfter = staveYs(*f.score);
        EXPECT_EQ(ysAfter.at(0), ysBefore.at(0));
        EXPECT_EQ(ysAfter.at(1), ysBefore.at(1) + n * d);
        // One step for both staves.
        ASSERT_TRUE(f.undo());
        EXPECT_EQ(f.stave(0, 0)->ExtraDistBottom(), c.prevBottom);
        EXPECT_EQ(f.stave(0, 1)->ExtraDistTop(), c.top);
    }
}

// A separator between two staves moves the border between the upper stave's
// lower and the next stave's upper distance; the separator of the page's
// last stave changes only that stave's lower distance. Only the separator
// follows the mouse.
TEST(StaveTrackTest, SeparatorsShiftTheBorderOrTheLastLowerDistance)
{
    struct Case
    {
        int system;
        int stave;
        bool last;
        double units;
        const char* tip;
        int bottom;        // of the dragged stave
        int nextTop;       // of the next stave (when not last)
    };
    const Case cases[] = {
        {0, 0, false, 1.5, "1\n-1", 1, -1},
        {0, 1, false, -2.5, "-2\n2", -2, 2},    // to the first stave of the next system
        {1, 1, true, 2.5, "2", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "system " << c.system << " stave " << c.stave);
        StaveDragFixture f(twoStaveSystems(2));
        StaveSizeSepItem* sep = f.sep(c.system, c.stave);
        ASSERT_NE(sep, nullptr);
        ASSERT_EQ(sep->isLast(), c.last);
        const double scale = f.bar(c.system, c.stave)->scale();
        const QPointF sepStart = sep->scenePos();
        const QPointF rowStart = f.row(c.system, c.stave)->scenePos();
        const int undoBefore = f.score->UndoRedoIndex();

        const QPoint at = f.pressAndMove(sep, scale, c.units);
        EXPECT_EQ(f.manager()->mode(), c.last ? 2 : 3);
        EXPECT_EQ(ToolTipHook::lastText(), QString::fromLatin1(c.tip));
        EXPECT_EQ(sep->scenePos(), sepStart + QPointF(0.0, int(c.units) * scale));
        EXPECT_EQ(f.row(c.system, c.stave)->scenePos(), rowStart);
        EXPECT_EQ(f.bar(c.system, c.stave)->bottom(), c.bottom);
        f.release(at);

        EXPECT_EQ(f.score->UndoRedoIndex(), undoBefore + 1);
        EXPECT_EQ(f.undoName(), QStringLiteral("Notenzeilen-Abstand ziehen"));
        EXPECT_EQ(f.stave(c.system, c.stave)->ExtraDistBottom(), c.bottom);
        EXPECT_EQ(f.stave(c.system, c.stave)->ExtraDistTop(), 0);
        Stave* next = c.last ? nullptr : f.score->NextStave(f.stave(c.system, c.stave));
        if (next) {
            EXPECT_EQ(next->ExtraDistTop(), c.nextTop);
            EXPECT_EQ(next->ExtraDistBottom(), 0);
        }
        // No other stave changed.
        for (System* system : f.score->systems) {
            for (int k = 0; k < system->NStaves(); ++k) {
                const Stave* s = system->GetStave(k);
                if (s == f.stave(c.system, c.stave) || s == next)
                    continue;
                EXPECT_EQ(s->ExtraDistTop(), 0);
                EXPECT_EQ(s->ExtraDistBottom(), 0);
            }
        }
    }
}

// The drag shows values beyond ±100; the step stores them limited. (A lower
// distance of -99 puts the separator far above its stave: that stave is the
// last of a full page.)
TEST(StaveTrackTest, ValuesBeyondAHundredAreStoredLimited)
{
    struct Case
    {
        int systems;
        int start;
        double units;
        const char* tip;
        int stored;
    };
    const Case cases[] = {{1, 99, 3.5, "102", 100}, {7, -99, -3.5, "-102", -100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        const int last = c.systems - 1;
        StaveDragFixture f(twoStaveSystems(c.systems), [&c, last](Score& score) {
            setDistances(score.System(last)->GetStave(1), 0, c.start);
        });
        StaveSizeSepItem* sep = f.sep(last, 1);
        ASSERT_NE(sep, nullptr);
        ASSERT_TRUE(sep->isLast());
        ASSERT_EQ(f.score->System(last)->page, 0);
        const QPoint at = f.pressAndMove(sep, f.bar(last, 1)->scale(), c.units);
        EXPECT_EQ(f.manager()->mode(), 2);
        EXPECT_EQ(ToolTipHook::lastText(), QString::fromLatin1(c.tip));
        f.release(at);
        EXPECT_EQ(f.undoName(), QStringLiteral("Notenzeilen-Abstand ziehen"));
        EXPECT_EQ(f.stave(last, 1)->ExtraDistBottom(), c.stored);
    }
}

// A drag of less than a unit and a drag ended with Escape store nothing and
// put everything back; the bar's hover highlight returns.
TEST(StaveTrackTest, ShortDragsAndEscapeLeaveNoStep)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "less than a unit");
        StaveDragFixture f(twoStaveSystems(2));
        StaveSizeBarItem* bar = f.bar(0, 1);
        ASSERT_NE(bar, nullptr);
        const QVector<int> ysBefore = staveYs(*f.score);
        const QPointF rowStart = f.row(0, 1)->scenePos();
        const QPointF groupStart = f.group(1)->scenePos();
        const QRectF systemBar = systemBarOf(f.group(0))->barRect();
        const int undoBefore = f.score->UndoRedoIndex();

        const QPoint at = f.pressAndMove(bar, bar->scale(), escape ? 2.5 : 0.4);
        ASSERT_TRUE(f.manager()->isTracking());
        EXPECT_EQ(bar->visualState(), 3);
        EXPECT_EQ(f.bar(0, 0)->visualState(), 4);
        if (escape) {
            EXPECT_EQ(f.row(0, 1)->scenePos(), rowStart + QPointF(0.0, 2 * bar->scale()));
            QTest::keyClick(f.widget(), Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_FALSE(f.manager()->isTracking());
            EXPECT_EQ(f.row(0, 1)->scenePos(), rowStart);
            EXPECT_EQ(f.group(1)->scenePos(), groupStart);
            EXPECT_EQ(systemBarOf(f.group(0))->barRect(), systemBar);
            EXPECT_EQ(bar->top(), 0);
            EXPECT_EQ(f.bar(0, 0)->bottom(), 0);
        }
        f.release(at);
        EXPECT_FALSE(f.manager()->isTracking());
        EXPECT_EQ(f.score->UndoRedoIndex(), undoBefore);
        EXPECT_EQ(staveYs(*f.score), ysBefore);
        EXPECT_EQ(f.row(0, 1)->scenePos(), rowStart);
        EXPECT_EQ(f.stave(0, 1)->ExtraDistTop(), 0);
        EXPECT_EQ(f.stave(0, 0)->ExtraDistBottom(), 0);
        EXPECT_EQ(bar->visualState(), 7);
        EXPECT_EQ(f.bar(0, 0)->visualState(), 0);
        EXPECT_TRUE(ToolTipHook::lastText().isEmpty());
    }
}

// The previous stave of a system's first stave is the last stave of the
// system before; a system linked to its predecessor is passed over.
TEST(StaveTrackTest, PreviousStaveAcrossSystemsPassesLinkedSystems)
{
    StaveDragFixture f(twoStaveSystems(3), [](Score& score) {
        score.System(1)->isCoda = true;
        setDistances(score.System(0)->GetStave(1), 0, 2);
        setDistances(score.System(2)->GetStave(0), 2, 0);
    });
    ASSERT_TRUE(f.score->System(1)->IsLinkedToPrev());
    ASSERT_FALSE(f.score->System(2)->IsLinkedToPrev());
    StaveSizeBarItem* bar = f.bar(2, 0);
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->changesUpper());
    const int linkedBottom = f.score->System(1)->GetStave(1)->extraDistBottom;

    const QPoint at = f.pressAndMove(bar, bar->scale(), 2.5);
    EXPECT_EQ(f.manager()->mode(), 1);
    EXPECT_EQ(ToolTipHook::lastText(), QStringLiteral("3\n3"));
    f.release(at);

    EXPECT_EQ(f.undoName(), QStringLiteral("Notenzeilen-Abstand ziehen"));
    EXPECT_EQ(f.stave(0, 1)->ExtraDistBottom(), 3);
    EXPECT_EQ(f.stave(2, 0)->ExtraDistTop(), 3);
    EXPECT_EQ(f.score->System(1)->GetStave(1)->extraDistBottom, linkedBottom);
}

// The handles are draggable only when the view allows editing and stave
// distance changes (0x200 and 0x800); otherwise their tips carry the view's
// restriction tip and a drag changes nothing. Hover and tip flags are the
// view's own.
TEST(StaveTrackTest, HandlesFollowTheViewsInteractionFlags)
{
    const QString restriction = QStringLiteral("Nur zum Ansehen");
    struct Case
    {
        int flags;
        int handleFlags;
    };
    const Case cases[] = {
        {kEditFlags, 7},
        {0xFF | 0x200, 3},
        {0xFF | 0x800, 3},
        {0x200 | 0x800 | 0x4, 4},
        {0x1 | 0x4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        StaveDragFixture f(twoStaveSystems(2), {}, c.flags);
        f.widget()->setRestrictionTip(restriction);
        const bool draggable = c.handleFlags & 4;
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(f.bar(0, k)->interactFlags(), c.handleFlags);
            EXPECT_EQ(f.sep(0, k)->interactFlags(), c.handleFlags);
            EXPECT_EQ(f.bar(0, k)->restrictionTip(), draggable ? QString() : restriction);
            EXPECT_EQ(f.sep(0, k)->restrictionTip(), draggable ? QString() : restriction);
            if (c.handleFlags & 2) {
                EXPECT_EQ(f.bar(0, k)->toolTipText().endsWith(QStringLiteral("\n") + restriction), !draggable);
            } else {
                EXPECT_TRUE(f.bar(0, k)->toolTipText().isEmpty());
            }
        }
        const int undoBefore = f.score->UndoRedoIndex();
        StaveSizeBarItem* bar = f.bar(0, 1);
        // The tip the view shows for the bar under the mouse.
        const QPoint tipAt = f.pointOn(bar);
        ToolTipHook::hideText();
        QHelpEvent help(QEvent::ToolTip, tipAt, f.viewport()->mapToGlobal(tipAt));
        QCoreApplication::sendEvent(f.viewport(), &help);
        EXPECT_EQ(ToolTipHook::lastText(), bar->toolTipText());
        if (c.handleFlags & 2) {
            EXPECT_EQ(ToolTipHook::lastText().endsWith(restriction), !draggable);
        }
        const QPoint at = f.pressAndMove(bar, bar->scale(), 2.5);
        EXPECT_EQ(f.manager()->isTracking(), draggable);
        f.release(at);
        EXPECT_EQ(f.score->UndoRedoIndex(), undoBefore + (draggable ? 1 : 0));
        EXPECT_EQ(f.stave(0, 1)->ExtraDistTop(), draggable ? 1 : 0);
    }

    // A change of the flags reaches the built handles; setting the same flags again re-applies nothing.
    StaveDragFixture f(twoStaveSystems(1), {}, 0xFF | 0x200);
    f.widget()->setRestrictionTip(restriction);
    EXPECT_EQ(f.bar(0, 0)->interactFlags(), 3);
    f.widget()->setInteractionFlags(kEditFlags);
    EXPECT_EQ(f.bar(0, 0)->interactFlags(), 7);
    EXPECT_EQ(f.sep(0, 0)->restrictionTip(), QString());
    f.bar(0, 0)->setInteractFlags(0);
    f.widget()->setInteractionFlags(kEditFlags);
    EXPECT_EQ(f.bar(0, 0)->interactFlags(), 0);
    f.widget()->setInteractionFlags(0x800, 0);
    EXPECT_EQ(f.bar(0, 0)->interactFlags(), 3);
    EXPECT_EQ(f.sep(0, 0)->restrictionTip(), restriction);
}

// The mouse over a separator marks the bar of its stave and the bar of the
// next stave; over the last separator only its own bar. The mouse over a bar
// highlights its stave's row.
TEST(StaveTrackTest, HoveredHandlesMarkTheirStaves)
{
    StaveDragFixture f(twoStaveSystems(2));
    const QPoint away(5, 5);
    ASSERT_NE(f.widget()->itemAt(away), f.sep(0, 1));

    f.hover(f.pointOn(f.sep(0, 1)));
    EXPECT_TRUE(f.sep(0, 1)->isHovered());
    EXPECT_EQ(f.bar(0, 1)->visualState(), 4);
    EXPECT_EQ(f.bar(1, 0)->visualState(), 1);
    EXPECT_EQ(f.bar(0, 0)->visualState(), 0);
    f.hover(away);
    EXPECT_EQ(f.bar(0, 1)->visualState(), 0);
    EXPECT_EQ(f.bar(1, 0)->visualState(), 0);

    f.hover(f.pointOn(f.sep(1, 1)));
    EXPECT_EQ(f.bar(1, 1)->visualState(), 4);
    EXPECT_EQ(f.bar(1, 0)->visualState(), 0);
    f.hover(away);

    f.hover(f.pointOn(f.bar(0, 1)));
    EXPECT_EQ(f.bar(0, 1)->visualState(), 7);
    ASSERT_TRUE(f.impl()->isHoverFeedbackActive());
    EXPECT_TRUE(f.row(0, 1)->isStrongHover());
    EXPECT_FALSE(f.row(0, 0)->isHover());
    f.hover(away);
    EXPECT_FALSE(f.row(0, 1)->isHover());
    EXPECT_EQ(f.bar(0, 1)->visualState(), 0);
}

// The page built again during a drag (a change from elsewhere) takes the
// dragged handle with it: the drag ends without a step, the staves are laid
// out where they were, and the release that follows finds nothing to end.
TEST(StaveTrackTest, PageBuiltAgainDuringADragEndsIt)
{
    StaveDragFixture f(twoStaveSystems(2));
    StaveSizeBarItem* bar = f.bar(0, 1);
    ASSERT_NE(bar, nullptr);
    const QVector<int> ysBefore = staveYs(*f.score);
    const int undoBefore = f.score->UndoRedoIndex();
    const QPoint at = f.pressAndMove(bar, bar->scale(), 2.5);
    ASSERT_TRUE(f.manager()->isTracking());
    ASSERT_NE(staveYs(*f.score), ysBefore);

    f.impl()->invalidatePages(0, 0);
    EXPECT_FALSE(f.manager()->isTracking());
    EXPECT_EQ(staveYs(*f.score), ysBefore);
    f.settle();
    f.release(at);
    EXPECT_FALSE(f.manager()->isTracking());
    EXPECT_EQ(f.score->UndoRedoIndex(), undoBefore);
    EXPECT_EQ(staveYs(*f.score), ysBefore);
    ASSERT_NE(f.bar(0, 1), nullptr);
    EXPECT_EQ(f.bar(0, 1)->top(), 0);
    EXPECT_EQ(f.row(0, 1)->pos().y(), f.score->System(0)->y + f.stave(0, 1)->y);
}
