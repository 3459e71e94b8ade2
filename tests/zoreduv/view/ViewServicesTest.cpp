// Options and colours, coordinates and hit queries, selection and status
// texts, and the services the view gives its scene items.
#include "ViewTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "interact/KeyboardManager.h"
#include "interact/MouseInputManager.h"
#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Each setter in the first block gets back what its own getter returns, so an implementation that
// skips equal values leaves the repaint counter and both signal spies untouched. Real changes
// follow to show that the same counters do react.
TEST(ViewOptionsTest, EqualValuesChangeNothing)
{
    ViewTestFixture f;
    ZoreduvViewImpl* impl = f.impl();
    QSignalSpy colorMode(f.view.get(), &ZoreduvView::si_colorModeChanged);
    QSignalSpy collisions(f.view.get(), &ZoreduvView::si_collisionOptionsChanged);
    const int repaints = impl->repaintCount();
    f.view->setHoverPen(f.view->hoverPen());
    f.view->setSelectionBrush(f.view->selectionBrush());
    f.view->setComplSelObjColor(f.view->complSelObjColor());
    f.view->setPaperColor(f.view->paperColor());
    // True equals the mode the view already has here. The zero signal count depends on that, and
    // so does the later switch to false counting as one change.
    f.view->setColorMode(true);
    f.view->setCollisionOptions(f.view->collisionOptions());
    EXPECT_EQ(impl->repaintCount(), repaints);
    EXPECT_EQ(colorMode.count(), 0);
    EXPECT_EQ(collisions.count(), 0);

    f.view->setHoverPen(QPen(Qt::red, 3.0));
    EXPECT_EQ(impl->repaintCount(), repaints + 1);
    f.view->setColorMode(false);
    EXPECT_EQ(colorMode.count(), 1);
    // Outside colour mode new collision options are only stored and announced.
    ScoreCollisionOptions options;
    options.showCollisionMarkers = true;
    // A fresh baseline is needed because the pen change has already raised the counter and the
    // colour mode switch may have done so too.
    const int repaintsBefore = impl->repaintCount();
    f.view->setCollisionOptions(options);
    EXPECT_EQ(collisions.count(), 1);
    EXPECT_EQ(impl->repaintCount(), repaintsBefore);
}

TEST(ViewOptionsTest, DefaultsAndStoredForms)
{
    ViewTestFixture f;
    EXPECT_EQ(f.view->groundColor(), QColor(128, 128, 128));
    EXPECT_EQ(f.view->noPageGroundColor(), QColor(240, 240, 240));
    EXPECT_FALSE(f.view->paperColor().isValid());
    EXPECT_EQ(f.view->selectionBrush().color(), QColor(255, 234, 0, 150));
    EXPECT_EQ(f.view->interactionFlags(), 255);
    EXPECT_EQ(f.view->keyboardFlags(), 0x3FFFFFFF);
    // 13 is 1 | 4 | 8; the cursor flag test further down starts from these bits.
    EXPECT_EQ(int(f.view->cursorFlags()), 13);
    // A negative delay reads back as 0.0, while a positive one is kept unchanged. 0.25 has an
    // exact binary form, so comparing with == is reliable.
    f.view->setDocUpdateDelay(-1.0);
    EXPECT_EQ(f.view->docUpdateDelay(), 0.0);
    f.view->setDocUpdateDelay(0.25);
    EXPECT_EQ(f.view->docUpdateDelay(), 0.25);
}

TEST(ViewOptionsTest, DistanceBarsFollowTheShowMode)
{
    ViewTestFixture f;
    // Each row sets both the show mode and the colour mode, so no row depends on the one before.
    // SHOW_COLORMODE is tried with both colour modes and follows them; SHOW_ALWAYS and SHOW_NEVER
    // are paired with the colour mode that would give the opposite answer, which proves they
    // ignore it.
    const struct
    {
        ZoreduvView::ShowMode mode;
        bool colorMode;
        bool shown;
    } cases[] = {
        {ZoreduvView::SHOW_COLORMODE, true, true},  {ZoreduvView::SHOW_COLORMODE, false, false},
        {ZoreduvView::SHOW_ALWAYS, false, true},    {ZoreduvView::SHOW_NEVER, true, false},
    };
    for (const auto& c : cases) {
        f.view->setDistBarsShowMode(c.mode);
        f.view->setColorMode(c.colorMode);
        EXPECT_EQ(f.impl()->distanceBarsShown(), c.shown) << int(c.mode) << c.colorMode;
        // The build context has to carry the same decision as the direct query, otherwise the two
        // could drift apart unnoticed.
        EXPECT_EQ(f.impl()->buildContext(0).distanceBars, c.shown);
    }
}

// The argument order differs between the setters: interaction and keyboard flags take (mask,
// value), cursor flags take (value, mask). In both forms only the bits in the mask change, and
// they take their state from the value.
TEST(ViewServicesTest, FlagWordsMaskFirstCursorFlagsValueFirst)
{
    ViewTestFixture f;
    MouseInputManager* mouse = f.impl()->mouseInputManager();
    const int refreshed = mouse->refreshCount(1);
    // Mask 0x4 with value 0 clears that one bit, 255 becoming 251. Read the other way round, value
    // 4 under an empty mask would change nothing.
    f.view->setInteractionFlags(0x4, 0);
    EXPECT_EQ(f.view->interactionFlags(), 255 & ~0x4);
    EXPECT_EQ(mouse->refreshCount(1), refreshed + 1);
    // With a single argument the whole word is replaced, so the bits left over from 251 disappear.
    f.view->setInteractionFlags(0x800);
    EXPECT_EQ(f.view->interactionFlags(), 0x800);

    // The mask selects bits 0 and 1 and the value holds only bit 0. Bit 0 therefore stays set and
    // bit 1 is cleared, giving 0x3FFFFFFD.
    f.view->setKeyboardFlags(0x3, 0x1);
    EXPECT_EQ(f.view->keyboardFlags(), 0x3FFFFFFF & ~0x2);

    f.view->setCursorFlags(ZoreduvView::CURSOR_THICK, ZoreduvView::CURSOR_THICK);
    EXPECT_EQ(int(f.view->cursorFlags()), 13 | 16);
    // An empty value under the CURSOR_BLINK mask clears just that bit: 29 loses 4 and becomes 25,
    // and the thick flag set before survives.
    f.view->setCursorFlags(ZoreduvView::CURSOR_NOFLAG, ZoreduvView::CURSOR_BLINK);
    EXPECT_EQ(int(f.view->cursorFlags()), 1 | 8 | 16);
}

// The lowest bit that is set in both the collision flags and the highlight mask picks the colour
// index. With mask 7, flags 6 have bits 1 and 2, so index 1 (green) wins; flags 5 have bits 0 and
// 2, so index 0 (red) wins; flags 8 share no bit with the mask and give an invalid colour.
TEST(ViewServicesTest, CollisionColoursFollowMaskAndColourMode)
{
    ViewTestFixture f;
    ScoreCollisionOptions options;
    options.collisionHighlightMask = 7;
    options.collisionHighlightColors[0] = Qt::red;
    options.collisionHighlightColors[1] = Qt::green;
    options.collisionHighlightColors[2] = Qt::blue;
    f.view->setCollisionOptions(options);
    EXPECT_EQ(f.impl()->collisionColor(6), QColor(Qt::green));
    EXPECT_EQ(f.impl()->collisionColor(5), QColor(Qt::red));
    EXPECT_FALSE(f.impl()->collisionColor(8).isValid());
    // Mask 4 hides bit 1 of the flags 6, so bit 2 is the lowest one left and the answer moves from
    // green to blue.
    options.collisionHighlightMask = 4;
    f.view->setCollisionOptions(options);
    EXPECT_EQ(f.impl()->collisionColor(6), QColor(Qt::blue));
    f.view->setColorMode(false);
    EXPECT_FALSE(f.impl()->collisionColor(6).isValid());
}

TEST(ViewServicesTest, HostVetoesAGraphicObjectOperation)
{
    ViewTestFixture f;
    QSignalSpy asked(f.view.get(), &ZoreduvView::si_queryDrawObjOpAllowed);
    TSelection notes;
    // A selection without drawing objects is allowed straight away, without the signal being
    // emitted.
    EXPECT_TRUE(f.view->queryDrawObjOpAllowed(notes, ZoreduvView::DRAWOBJ_DELETE));
    EXPECT_EQ(asked.count(), 0);

    TSelection objects;
    objects.drawObjs.append(SelDrawObjEntry{TPos(0, 0, 0, 1, 0, 0, 0), 0});
    objects.drawObjs.append(SelDrawObjEntry{TPos(0, 0, 0, 1, 0, 0, 0), 1});
    // The host answers through the bool reference, which works only if the slot runs during the
    // emit. Sender and receiver are the same view, so the default connection is a direct one.
    QObject::connect(f.view.get(), &ZoreduvView::si_queryDrawObjOpAllowed, f.view.get(),
                     [](TPos, int index, ZoreduvView::DrawObjOp, bool& allowed) { allowed = index != 1; });
    EXPECT_FALSE(f.view->queryDrawObjOpAllowed(objects, ZoreduvView::DRAWOBJ_DELETE));
    // The signal goes out once per object. Index 0 is approved and index 1 refused, and that
    // single refusal makes the whole answer false.
    EXPECT_EQ(asked.count(), 2);
}

TEST(ViewSelectionTest, EqualSelectionEmitsNothing)
{
    ViewTestFixture f;
    auto score = viewTestScore(2);
    f.view->setDoc(score->zoreduvDoc);
    // The spy is attached after setDoc, so signals sent while the document is being set are not
    // counted.
    QSignalSpy changed(f.view.get(), &ZoreduvView::si_selectionChanged);
    const TSelection current = f.view->selection();
    f.view->setSelection(current, false, false);
    EXPECT_EQ(changed.count(), 0);

    TSelection other = current;
    other.cursor = TPos(1, 0, 0, 2, 0, 0, 0);
    other.Reset();
    f.view->setSelection(other, false, false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(f.view->selection().cursor.system, 1);
    // The cursor rectangle lies on the cursor's page.
    const QRect cursor = f.view->cursorRect(f.view->selection());
    EXPECT_TRUE(f.view->pageRect(1).intersects(cursor)) << cursor.x() << "," << cursor.y();
    // Without score: empty answers, nothing stored.
    f.view->setDoc(nullptr);
    EXPECT_TRUE(f.view->selection().IsEmpty());
    EXPECT_EQ(f.view->cursorRect(other), QRect());
}

// Follows one sequence of texts through the status stack and the two priority slots. A priority
// text hides the stack, slot 0 hides slot 1, and an empty string clears a slot.
TEST(ViewSelectionTest, StatusStackAndPriorityTexts)
{
    ViewTestFixture f;
    ZoreduvViewImpl* impl = f.impl();
    QSignalSpy status(f.view.get(), &ZoreduvView::si_statusInfo);
    impl->pushStatusInfo(QStringLiteral("A"));
    impl->pushStatusInfo(QStringLiteral("B"));
    impl->pushStatusInfo(QStringLiteral("A"));
    EXPECT_EQ(impl->statusInfo(), QStringLiteral("A"));
    impl->removeStatusInfo(QStringLiteral("A"));
    EXPECT_EQ(impl->statusInfo(), QStringLiteral("B"));   // one A only: B is revealed
    impl->setPriorityStatusInfo(1, QStringLiteral("second"));
    EXPECT_EQ(impl->statusInfo(), QStringLiteral("second"));
    impl->setPriorityStatusInfo(0, QStringLiteral("first"));
    // C is pushed while slot 0 is showing, so it stays hidden and emits nothing. It appears only
    // once both slots are empty.
    impl->pushStatusInfo(QStringLiteral("C"));
    EXPECT_EQ(impl->statusInfo(), QStringLiteral("first"));
    impl->setPriorityStatusInfo(0, QString());
    impl->setPriorityStatusInfo(1, QString());
    EXPECT_EQ(impl->statusInfo(), QStringLiteral("C"));
    const QStringList expected = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"),
                                  QStringLiteral("B"), QStringLiteral("second"), QStringLiteral("first"),
                                  QStringLiteral("second"), QStringLiteral("C")};
    QStringList emitted;
    for (const QList<QVariant>& args : status)
        emitted << args.at(0).toString();
    // Nine calls give eight signals, because a signal is expected only when the visible text
    // changes; the hidden push of C is the missing one.
    EXPECT_EQ(emitted, expected);
    // Override cursors form a stack shared by the whole application. It must be empty here, or the
    // checks below could look at a cursor left by something else.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    impl->showAllVoicesHint();
    EXPECT_TRUE(impl->statusInfo().contains(QStringLiteral("ALLE Stimmen")));
    // The drag's cursor: the library's four-way arrow, its hot spot in the middle.
    const QCursor* cursor = QApplication::overrideCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(cursor->hotSpot(), QPoint(16, 16));
    const QImage arrow = cursor->pixmap().toImage();
    EXPECT_EQ(qAlpha(arrow.pixel(16, 16)), 255);   // the cross of the arrows
    EXPECT_EQ(qAlpha(arrow.pixel(3, 3)), 0);       // nothing in the corners
    // Takes the hint's cursor off the application-wide stack again, so that it does not leak into
    // later tests in the same process.
    QApplication::restoreOverrideCursor();
}

TEST(ViewServicesTest, LibraryIconsByName)
{
    ViewTestFixture f;
    ZoreduvImpl* library = ZoreduvImpl::instance();
    ASSERT_NE(library, nullptr);
    EXPECT_FALSE(library->iconByName(QStringLiteral("arrow4")).isNull());
    // An unknown name yields a null icon, so a caller can test for it with isNull().
    EXPECT_TRUE(library->iconByName(QStringLiteral("noSuchIcon")).isNull());
    EXPECT_EQ(library->selectionCursor().pixmap().size(), QSize(32, 32));
    // The anchor drag cursor: its own drawing, pointing with its top left corner.
    const QCursor anchor = library->anchorCursor();
    EXPECT_EQ(anchor.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(anchor.hotSpot(), QPoint(0, 0));
    EXPECT_FALSE(library->iconByName(QStringLiteral("anchor")).isNull());
    EXPECT_NE(anchor.pixmap().toImage(), library->selectionCursor().pixmap().toImage());
}

// Without a document the page queries give neutral values. With three pages, pageRect clamps its
// index, so -5 means page 0 and 1000 means page 2, whereas pageOrigin and pageItem do not clamp
// and answer (0, 0) and null for an index out of range.
TEST(ViewCoordinatesTest, PageQueriesClampOrAnswerNeutralValues)
{
    ViewTestFixture f;
    EXPECT_EQ(f.view->pageRect(0), QRect());
    EXPECT_EQ(f.view->pageOrigin(0), QPoint(0, 0));
    EXPECT_EQ(f.view->pageAtPix(QPoint(10, 10)), 0);
    EXPECT_EQ(f.view->currentVisPage(), -1);
    auto score = viewTestScore(3);
    f.view->setPageMode(1);
    f.view->setDoc(score->zoreduvDoc);
    EXPECT_EQ(f.view->pageRect(-5), f.view->pageRect(0));
    EXPECT_EQ(f.view->pageRect(1000), f.view->pageRect(2));
    // Guards the clamping checks: if all pages had the same rectangle, they would pass without
    // proving anything.
    EXPECT_NE(f.view->pageRect(1), f.view->pageRect(2));
    EXPECT_EQ(f.view->pageOrigin(-1), QPoint(0, 0));
    EXPECT_EQ(f.view->pageOrigin(3), QPoint(0, 0));
    EXPECT_EQ(f.impl()->pageItem(3), nullptr);
    EXPECT_EQ(f.impl()->pageItem(-1), nullptr);
    // Mode 0: above the first page is page 0, below the last the last page.
    f.view->setPageMode(0);
    EXPECT_EQ(f.impl()->pageAtScenePos(QPointF(700, -5000)), 0);
    EXPECT_EQ(f.impl()->pageAtScenePos(QPointF(700, 1e7)), 2);
}

namespace {

// The pitch at a scene offset dy (downwards) from the reference line of the
// first stave of system 0, over its second note.
struct PitchProbe
{
    bool ok = false;
    // Stays -1 unless the view writes a pitch, so a failed query that wrote nothing can be told
    // from one that did.
    int pitch = -1;
    TPos pos;
};

PitchProbe probe(ZoreduvView* view, Score* score, double dy, const QMap<int, int>& voices, bool sounding = false)
{
    const System* system = score->System(0);
    const Stave* stave = system->GetStave(0);
    const QPoint origin = view->pageOrigin(0);
    // The positions are nested: the stave's y is relative to its system, and the system's position
    // to its page, so all of them are added to reach scene coordinates.
    const QPointF at(origin.x() + system->x + 600, origin.y() + system->y + stave->y + dy);
    // mapFromScene rounds to whole pixels, so dy is hit exactly only when the zoom maps one scene
    // unit to one pixel.
    const QPoint pixel = view->mapFromScene(at);
    PitchProbe p;
    bool between = false;
    p.ok = view->posAndPitchAtPix(pixel, voices, false, false, false, sounding, between, p.pos, p.pitch);
    return p;
}

} // namespace

TEST(ViewCoordinatesTest, PositionAndPitchUnderTheMouse)
{
    ViewTestFixture f;
    auto score = viewTestScore(QStringList{QStringLiteral("treble 4/4 c4 d e f | g a b c' | & e4 f g a | b c' d' e' |")});
    // One pixel per scene unit, so that every offset is exact.
    f.view->setPixPerMm(100.0);
    f.view->resize(4000, 4000);
    f.view->setPageMode(1);
    f.view->setDoc(score->zoreduvDoc);
    const int L = score->System(0)->GetStave(0)->LineDist();
    ASSERT_GT(L, 0);
    const QMap<int, int> none;
    const PitchProbe line = probe(f.view.get(), score.get(), 0, none);
    ASSERT_TRUE(line.ok);
    EXPECT_EQ(line.pos.system, 0);
    EXPECT_EQ(line.pos.stave, 0);
    // Treble clef: the reference (middle) line is B above middle C.
    EXPECT_EQ(line.pitch, 71);
    // One diatonic step is half a line distance, and the offset is rounded to the nearest step.
    // L/8 is a quarter step and stays on B; L/4 is exactly half a step and already counts as one
    // down; L is two steps down, to G.
    const struct
    {
        double dy;
        int stepsDown;
    } steps[] = {{L / 8.0, 0}, {L / 4.0, 1}, {L / 2.0, 1}, {L, 2}, {-L / 2.0, -1}};
    const int scale[] = {71, 69, 67, 65, 64};   // B A G F E going down in C major
    for (const auto& s : steps) {
        const PitchProbe p = probe(f.view.get(), score.get(), s.dy, none);
        ASSERT_TRUE(p.ok) << s.dy;
        // A negative step count cannot index the table. One step up from B is C, a semitone
        // higher, hence 72.
        if (s.stepsDown >= 0)
            EXPECT_EQ(p.pitch, scale[s.stepsDown]) << s.dy;
        else
            EXPECT_EQ(p.pitch, 72) << s.dy;
    }
    // Two voices and the value -2: the side of the reference line decides.
    const QMap<int, int> bySide{{score->System(0)->GetStave(0)->layoutIndex, -2}};
    EXPECT_EQ(probe(f.view.get(), score.get(), -L, bySide).pos.voice, 0);
    EXPECT_EQ(probe(f.view.get(), score.get(), L, bySide).pos.voice, 1);
    EXPECT_EQ(probe(f.view.get(), score.get(), L, none).pos.voice, 0);   // the stave's current voice
    // A transposition beyond 127: the pitch is written, the answer is false.
    score->layout.StaveLayout(0)->transpose = 100;
    const PitchProbe high = probe(f.view.get(), score.get(), 0, none, true);
    EXPECT_FALSE(high.ok);
    EXPECT_EQ(high.pitch, 171);
}
