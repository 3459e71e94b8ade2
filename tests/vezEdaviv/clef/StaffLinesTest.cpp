/*
 * Drives the staff-line view through synthetic mouse and key events and compares the resulting
 * pattern string, bar ends, pitches or pixels with worked-out values. Pure clef arithmetic and
 * scene measures are checked first without a window; the interactive tests then build a ShownView,
 * find graphics items by position and send events to the viewport at points mapped from scene
 * coordinates. Two vertical scales are in use: line positions 0 to 10 index the pattern string and
 * rise upwards, while clef steps count half spaces downwards from the top line. The interactive
 * tests read live scene state through pointers and references, so a value needed after a drag has
 * to be copied before it.
 */
#include "clef/ClefGlyphs.h"
#include "clef/NotelinesItems.h"
#include "clef/sceneNotelines.h"
#include "clef/widgetnotelines.h"

#include "TestSupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace VezEdaviv;

namespace stafflinestest {

// Sends the event straight to the viewport, so its handlers have run by the time this returns. Qt
// keeps two button fields apart: the button that caused the event, and those held afterwards. A
// move therefore has no causing button but still reports the held one, without which it would not
// look like a drag; a release names its button but holds none.
void viewMouse(QGraphicsView* view, QEvent::Type type, const QPointF& scenePos,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton pressed = Qt::LeftButton)
{
    const QPoint pos = view->mapFromScene(scenePos);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(pressed);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : pressed;
    QMouseEvent e(type, pos, view->viewport()->mapToGlobal(pos), button, held, modifiers);
    QApplication::sendEvent(view->viewport(), &e);
}

// Reproduces the four events Qt delivers for a real double click. The item thus also sees the
// plain press and release that come first, and the tests count signals on the assumption that
// those two change nothing.
void doubleClick(QGraphicsView* view, const QPointF& at)
{
    viewMouse(view, QEvent::MouseButtonPress, at);
    viewMouse(view, QEvent::MouseButtonRelease, at);
    viewMouse(view, QEvent::MouseButtonDblClick, at);
    viewMouse(view, QEvent::MouseButtonRelease, at);
}

// Results follow the scene's stacking order, not the staff order, so callers pick an item by its
// position or coordinates and not by its index in the list. The dynamic_cast also accepts
// subclasses of Item.
template <class Item>
QList<Item*> itemsOf(QGraphicsScene* scene)
{
    QList<Item*> out;
    for (QGraphicsItem* i : scene->items())
        if (auto* x = dynamic_cast<Item*>(i))
            out.append(x);
    return out;
}

// Gives a test a view that is exposed, active and focused before the first event goes out. The
// results of both waits are dropped, so a window that does not become active in time does not fail
// the test here.
struct ShownView
{
    explicit ShownView(int flags)
        : view(flags)
    {
        view.resize(view.sizeHint() + QSize(20, 20));
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
        view.activateWindow();
        (void)QTest::qWaitForWindowActive(&view);
        view.setFocus();
    }
    widgetnotelines view;
    sceneNotelines* scene() { return view.notelinesScene(); }
};

} // namespace stafflinestest

using namespace stafflinestest;

// A step counts half spaces downwards from the top line. The five lines are steps 0, 2, 4, 6 and
// 8, so 10 is the first ledger line below the staff and -2 the first one above it.
TEST(StaffLines, ReferenceNoteOfEachClef)
{
    struct Case
    {
        int clef;
        int step;
        const char* label;
    };
    const Case cases[] = {
        {88, 10, "c'"},  {74, -2, "c'"}, {152, 10, "c"}, {24, 3, "c'"}, {81, 4, "c'"},
        {73, 2, "c'"},   {89, 6, "c'"},  {66, 3, "c''"}, {138, 5, "c'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clef);
        const ClefReference r = clefReferenceNote(c.clef);
        EXPECT_EQ(r.step, c.step);
        EXPECT_EQ(r.label, QLatin1String(c.label));
    }
}

// Higher pitches have smaller steps. For clef 88, pitch 77 lies on the top line (0), 64 on the
// bottom line (8) and 60 one ledger line below (10).
TEST(StaffLines, PitchStepsFollowTheClef)
{
    struct Case
    {
        int clef;
        int pitch;
        int step;
    };
    const Case cases[] = {{88, 60, 10}, {88, 64, 8}, {88, 77, 0}, {74, 60, -2}, {74, 43, 8},
                          {81, 60, 4},  {152, 48, 10}, {24, 72, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clef) + "/" + std::to_string(c.pitch));
        EXPECT_EQ(clefStepOfPitch(c.clef, c.pitch), c.step);
    }
    // The inverse direction yields white keys, so neighbouring steps differ by one or two
    // semitones: from 60 at step 10, one step up gives 62 and one step down gives 59.
    EXPECT_EQ(clefWhiteKeyPitchOfStep(88, 10), 60);
    EXPECT_EQ(clefWhiteKeyPitchOfStep(88, 9), 62);
    EXPECT_EQ(clefWhiteKeyPitchOfStep(88, 11), 59);
}

TEST(StaffLines, MeasuresFollowTheFlags)
{
    for (int flags : {0, 1, 4, 8, 16}) {
        SCOPED_TRACE(flags);
        sceneNotelines s(flags);
        const double ppm = s.pixelsPerHundredthMm();
        // Flag 8 selects the narrower spacing of 132 hundredths of a millimetre instead of 200.
        // The product is rounded up to whole pixels before the other measures are built from it,
        // so recomputing those from the unrounded value would not match.
        const int space = int(std::ceil(ppm * ((flags & 8) ? 132 : 200)));
        EXPECT_EQ(s.space(), space);
        // With an odd height, sceneH / 2 is a true middle row: for 201 it is row 100, with 100
        // rows above and 100 below.
        EXPECT_EQ(s.sceneH() & 1, 1);
        if (flags & 16) {
            EXPECT_EQ(s.linesText(), QStringLiteral("|||||_|||||"));
            EXPECT_EQ(s.clef(), 64);
            EXPECT_EQ(s.secondClef(), 98);
            // The bitwise or makes an even product odd by adding one pixel and leaves an odd one
            // alone: a space of 8 gives 200, hence 201.
            EXPECT_EQ(s.sceneH(), (25 * space) | 1);
        } else {
            EXPECT_EQ(s.linesText(), QStringLiteral("___|||||___"));
            EXPECT_EQ(s.secondClef(), 92);
        }
        if (flags & 8)
            EXPECT_EQ(s.sceneW(), 15 * space);
        else if (flags & 1)
            EXPECT_EQ(s.sceneW(), int(std::ceil(s.sceneH() / 0.618)));
        // The middle line sits on the centre row, so the top line is two spaces above it. The same
        // formula is expected for the pattern of flag 16.
        EXPECT_EQ(s.topLineY(), s.sceneH() / 2 - 2 * space);
        EXPECT_EQ(s.sceneRect(), QRectF(-10000, -10000, s.sceneW() + 20000, s.sceneH() + 20000));
    }
}

// Position 9 starts as '_', and the cycle runs '_', ':', '|' and back to '_'. The count has to
// grow by exactly one per double click.
TEST(StaffLines, ThreeDoubleClicksCycleALinePosition)
{
    ShownView v(1);
    QSignalSpy changed(&v.view, &widgetnotelines::linesChanged);
    LineItemH* item = nullptr;
    for (LineItemH* i : itemsOf<LineItemH>(v.scene()))
        if (i->position() == 9)
            item = i;
    ASSERT_TRUE(item);
    // There is an item for each of the 11 pattern positions, including those without a line;
    // otherwise an empty position could not be clicked to get one.
    ASSERT_EQ(itemsOf<LineItemH>(v.scene()).size(), 11);
    const QPointF at = item->sceneBoundingRect().center();
    const char expected[3] = {':', '|', '_'};
    for (int i = 0; i < 3; ++i) {
        doubleClick(&v.view, at);
        EXPECT_EQ(item->character(), expected[i]);
        ASSERT_EQ(changed.count(), i + 1);
        EXPECT_EQ(changed.last().at(0).toString().at(9), QLatin1Char(expected[i]));
    }
    EXPECT_EQ(v.view.lines(), QStringLiteral("___|||||___"));
}

TEST(StaffLines, RightButtonMenuOffersTheLineKinds)
{
    ShownView v(1);
    LineItemH* item = nullptr;
    for (LineItemH* i : itemsOf<LineItemH>(v.scene()))
        if (i->position() == 1)
            item = i;
    ASSERT_TRUE(item);
    QSignalSpy changed(&v.view, &widgetnotelines::linesChanged);
    QStringList texts;
    int checked = -1;
    // Armed before the click because the menu is expected to run its own event loop inside
    // viewMouse; the lambda fires in that loop and closes the menu. The captured locals are still
    // alive then, and the checks below run after the menu has gone. If no menu is open, texts
    // stays empty and the comparison fails.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (int i = 0; i < menu->actions().size(); ++i) {
            texts << menu->actions().at(i)->text();
            if (menu->actions().at(i)->isChecked())
                checked = i;
        }
        // Picks the third entry, the solid line, which turns position 1 from '_' into '|'. The
        // entry checked on opening was 0, matching the '_' the item still had.
        menu->setActiveAction(menu->actions().at(2));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPointF at = item->sceneBoundingRect().center();
    viewMouse(&v.view, QEvent::MouseButtonPress, at, Qt::NoModifier, Qt::RightButton);
    viewMouse(&v.view, QEvent::MouseButtonRelease, at, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(texts, QStringList({QStringLiteral("ohne Linie"), QStringLiteral("gestrichelt"),
                                  QStringLiteral("durchgezogen")}));
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(item->character(), '|');
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(v.view.lines(), QStringLiteral("_|_|||||___"));
}

TEST(StaffLines, UpperBarMarkerDraggedBelowTheLowerSwapsAndEscapeRestores)
{
    ShownView v(2);
    auto bars = itemsOf<BarLineItemH>(v.scene());
    ASSERT_EQ(bars.size(), 1);
    BarLineItemH* bar = bars.first();
    const int space = v.scene()->space();
    // Points into the scene's own state, so the same pointer shows the new values after each event
    // without being fetched again.
    NotelinesBarEnd* ends = v.scene()->barExtent();
    QSignalSpy changed(&v.view, &widgetnotelines::linesChanged);

    // marker 1 (line 7) down by five spaces to line 2, below marker 0 (line 3)
    const QPointF upper = bar->mapToScene(bar->markerRect(1).center());
    viewMouse(&v.view, QEvent::MouseButtonPress, upper);
    EXPECT_EQ(bar->draggedMarker(), 1);
    viewMouse(&v.view, QEvent::MouseMove, upper + QPointF(0, 5 * space));
    // While the button is held, marker 1 may pass marker 0: 7 - 5 = 2 lies below 3 and both stay
    // as they are. The release sorts them, so that ends[0] is the lower end again.
    EXPECT_EQ(ends[1].index, 2);
    viewMouse(&v.view, QEvent::MouseButtonRelease, upper + QPointF(0, 5 * space));
    EXPECT_EQ(ends[0].index, 2);
    EXPECT_EQ(ends[1].index, 3);
    EXPECT_EQ(bar->draggedMarker(), -1);
    // A drag may report intermediate positions as well, so the number of signals is left open.
    EXPECT_GE(changed.count(), 1);

    // beyond the last position: ignored
    const QPointF low = bar->mapToScene(bar->markerRect(0).center());
    viewMouse(&v.view, QEvent::MouseButtonPress, low);
    viewMouse(&v.view, QEvent::MouseMove, low + QPointF(0, 4 * space));
    EXPECT_EQ(ends[0].index, 2);
    viewMouse(&v.view, QEvent::MouseButtonRelease, low);

    // Escape during a drag restores the marker
    const QPointF top = bar->mapToScene(bar->markerRect(1).center());
    viewMouse(&v.view, QEvent::MouseButtonPress, top);
    viewMouse(&v.view, QEvent::MouseMove, top - QPointF(0, 4 * space));
    EXPECT_EQ(ends[1].index, 7);
    // No release follows: Escape alone has to end the drag and bring back index 3, the value at
    // the press, although the marker had already reached 7.
    QTest::keyClick(v.view.viewport(), Qt::Key_Escape);
    EXPECT_EQ(ends[1].index, 3);
    EXPECT_EQ(bar->draggedMarker(), -1);
}

TEST(StaffLines, AmbitusDragsStayOnWhiteKeysWithShiftAndInTheirRange)
{
    ShownView v(8);
    v.view.setAmbitusRanges(55, 65, 60, 84);
    v.view.setAmbitus(60, 72);
    auto notes = itemsOf<NoteHoverItem>(v.scene());
    ASSERT_EQ(notes.size(), 2);
    const NotelinesAmbitus& a = v.scene()->ambitus();
    // The stacking order does not tell which note is the low one, so it is recognised by its
    // position. The assertion after it confirms the fallback choice too.
    NoteHoverItem* lowItem = notes.at(0)->pos() == a.lowPos ? notes.at(0) : notes.at(1);
    ASSERT_EQ(lowItem->pos(), a.lowPos);
    const double half = v.scene()->space() / 2.0;
    QSignalSpy spy(v.scene(), &sceneNotelines::ambitusChanged);

    struct Step
    {
        // Offsets count from the press, not from the previous move. The last row shows this: after
        // clamping at 55, two half spaces above the start give 64, two white keys up from 60.
        int halfSpaces; // downwards from the press
        Qt::KeyboardModifiers mods;
        int pitch;
    };
    const Step shiftDrag[] = {{1, Qt::ShiftModifier, 59},
                              {2, Qt::ShiftModifier, 57},
                              {3, Qt::ShiftModifier, 55},
                              {4, Qt::ShiftModifier, 55}, // f is below the range: clamped
                              {-2, Qt::ShiftModifier, 64}};
    // A copy is needed, since a refers to the live ambitus and lowPos moves along with the note.
    const QPointF start = a.lowPos;
    viewMouse(&v.view, QEvent::MouseButtonPress, start);
    int emitted = 0;
    int last = 60;
    for (const Step& s : shiftDrag) {
        SCOPED_TRACE(s.halfSpaces);
        viewMouse(&v.view, QEvent::MouseMove, start + QPointF(0, s.halfSpaces * half), s.mods);
        EXPECT_EQ(a.lowPitch, s.pitch);
        // A signal is due when the pitch changes. The clamped fourth move gives 55 again and adds
        // none, so five moves make four signals.
        if (s.pitch != last)
            ++emitted;
        last = s.pitch;
        ASSERT_EQ(spy.count(), emitted);
        // The signal carries its pitches as char; the conversion to int compares them as numbers
        // and prints them as such on failure.
        EXPECT_EQ(int(spy.last().at(0).value<char>()), s.pitch);
        EXPECT_EQ(int(spy.last().at(1).value<char>()), 72);
    }
    viewMouse(&v.view, QEvent::MouseButtonRelease, start);

    // without a modifier one semitone per half space, black keys too
    const QPointF from = a.lowPos;
    viewMouse(&v.view, QEvent::MouseButtonPress, from);
    viewMouse(&v.view, QEvent::MouseMove, from + QPointF(0, 1 * half));
    EXPECT_EQ(a.lowPitch, 63);
    viewMouse(&v.view, QEvent::MouseMove, from - QPointF(0, 5 * half));
    EXPECT_EQ(a.lowPitch, 65); // clamped to the top of the range
    viewMouse(&v.view, QEvent::MouseButtonRelease, from);
    EXPECT_FALSE(lowItem->isDragging());
}

TEST(StaffLines, PresetsFollowThePattern)
{
    ShownView v(1 | 2);
    QToolButton normal, single, custom;
    QButtonGroup group;
    for (QToolButton* b : {&normal, &single, &custom}) {
        b->setCheckable(true);
        group.addButton(b);
    }
    v.view.addPreset(&normal, "___|||||___");
    v.view.addPreset(&single, "_____|_____");
    // A null pattern marks the button for whatever matches none of the other presets.
    v.view.addPreset(&custom, nullptr);
    v.view.updatePresets();
    EXPECT_TRUE(normal.isChecked());

    QSignalSpy changed(&v.view, &widgetnotelines::linesChanged);
    QTest::mouseClick(&single, Qt::LeftButton);
    EXPECT_EQ(v.view.lines(), QStringLiteral("_____|_____"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(single.isChecked());
    QTest::mouseClick(&single, Qt::LeftButton); // same pattern: no signal
    EXPECT_EQ(changed.count(), 1);

    // an edited line makes it the custom pattern
    LineItemH* item = nullptr;
    for (LineItemH* i : itemsOf<LineItemH>(v.scene()))
        if (i->position() == 2)
            item = i;
    ASSERT_TRUE(item);
    // Position 2 goes from '_' to ':', which no preset has. Two more double clicks pass through
    // '|' back to '_' and restore "_____|_____".
    doubleClick(&v.view, item->sceneBoundingRect().center());
    EXPECT_TRUE(custom.isChecked());
    // and back to a preset's pattern
    doubleClick(&v.view, item->sceneBoundingRect().center());
    doubleClick(&v.view, item->sceneBoundingRect().center());
    EXPECT_TRUE(single.isChecked());

    // undetermined lines uncheck every preset
    v.scene()->lines()[4] = '?';
    v.view.updatePresets();
    EXPECT_FALSE(normal.isChecked() || single.isChecked() || custom.isChecked());
}

TEST(StaffLines, DisabledViewDrawsGrayUnderAVeil)
{
    widgetnotelines view(4);
    view.setClef(88);
    view.resize(view.sizeHint() + QSize(4, 4));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const sceneNotelines* s = view.notelinesScene();
    // Two spaces from the right edge the line runs clear of the clef and the note.
    const QPoint at = view.mapFromScene(QPointF(s->sceneW() - 2 * s->space(), s->lineY(5)));
    // The grab covers the whole view with its frame, while mapFromScene gives viewport
    // coordinates, so the viewport's offset has to be added.
    const int x = at.x() + view.viewport()->x();
    const int y = at.y() + view.viewport()->y();
    const QImage enabled = view.grab().toImage();
    view.setEnabled(false);
    const QImage disabled = view.grab().toImage();
    // the middle line: black when enabled, gray and veiled when disabled
    EXPECT_LT(qGray(enabled.pixel(x, y)), 60);
    EXPECT_GT(qGray(disabled.pixel(x, y)), 80);
    // the white background is veiled
    EXPECT_LT(qGray(disabled.pixel(2, 2)), 255);
}

// The reference note of the treble clef stands on one ledger line below the
// staff: the view draws a line there only across the note.
TEST(StaffLines, ReferenceNoteStandsOnItsLedgerLine)
{
    struct Case
    {
        int clef;
        int ledgerStep;
    };
    const Case cases[] = {{88, 10}, {74, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clef);
        widgetnotelines view(4);
        view.setClef(quint8(c.clef));
        view.resize(view.sizeHint() + QSize(4, 4));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const sceneNotelines* s = view.notelinesScene();
        // Grabbing the viewport itself makes mapped points usable as pixel positions without an
        // offset.
        const QImage img = view.viewport()->grab().toImage();
        // Turns a step into a scene height: step 10 is five spaces below the top line, one below
        // the bottom line, and -2 is one space above the top line.
        const double y = s->topLineY() + c.ledgerStep * s->space() / 2.0;
        const double noteX = s->space() + 13.0 * s->space() / 2;
        auto darkAt = [&](double sx) {
            const QPoint p = view.mapFromScene(QPointF(sx, y));
            return qGray(img.pixel(p)) < 128;
        };
        EXPECT_TRUE(darkAt(noteX - s->space() / 4.0));      // the ledger line left of the head
        EXPECT_FALSE(darkAt(s->sceneW() - 2 * s->space())); // no staff line there
    }
}
