/*
 * Tests a piano keyboard widget from its pitch range and key geometry to mouse play, pedal, status
 * text and painting. The geometry and playing tests use pitches 60 to 71 on 120 x 50 pixels, one
 * octave at 10 pixels per semitone, so that expected positions can be worked out by hand.
 * ClaviatureFixture sets this up and aims its mouse events with keyRectInWidget, so those tests
 * rely on the layout and hit tests being right. The hold-time test replaces the clock shared
 * through setClockSource and must put it back. The painting tests grab an image and sample pixels
 * at places taken from the same key rectangles.
 */
#include "claviature/Claviature.h"

#include "TestSupport.h"
#include "utility/TimeFunctions.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

using VezEdaviv::Claviature;

// A black key at either end is dropped inwards: 22 moves up to 23 and 109 down to 108. Limits
// outside the MIDI range are clamped, so -5 and 200 give 0 and 127, which are both white already.
// The default range has 108 - 21 + 1 = 88 keys.
TEST(Claviature, PitchRangeEndsOnWhiteKeys)
{
    Claviature c;
    EXPECT_EQ(c.pitchMin(), 21);
    EXPECT_EQ(c.pitchMax(), 108);
    EXPECT_EQ(c.keyCount(), 88);
    c.setPitches(22, 109);
    EXPECT_EQ(c.pitchMin(), 23);
    EXPECT_EQ(c.pitchMax(), 108);
    c.setPitches(-5, 200);
    EXPECT_EQ(c.pitchMin(), 0);
    EXPECT_EQ(c.pitchMax(), 127);
    // A pitch below the range must simply count as not pressed.
    EXPECT_FALSE(c.isKeyPressed(-1));
}

// The suite name ends in DeathTest so that googletest runs it before the other suites. EXPECT_EXIT
// runs its block in a child process and checks both the exit code and the text on stderr, so the
// fatal exit doesn't end the test program. The range 61 to 61 is empty because its ends move
// inwards past each other, to 62 and 60.
TEST(ClaviatureDeathTest, EmptyRangeAndUnequalLabelVectorsAreFatal)
{
    EXPECT_EXIT(
        {
            testsupport::reportAndCloseMessageBoxes();
            Claviature c;
            c.setPitches(61, 61);
        },
        ::testing::ExitedWithCode(1), "Claviature::setPitches - Invalid pitch range");
    // Two marker pitches but just one style: the vectors are matched by index and must have equal
    // length.
    EXPECT_EXIT(
        {
            testsupport::reportAndCloseMessageBoxes();
            Claviature c;
            c.setCMarkerCustom({ 3, 4 }, { Claviature::CMarkerStyle(Qt::red, true) });
        },
        ::testing::ExitedWithCode(1), "Claviature::setCMarkerCustom - Invalid vector sizes");
}

TEST(Claviature, KeyLayoutOnTheSemitoneGrid)
{
    Claviature c;
    c.show(); // a shown widget gets its resize events at once
    c.setPitches(60, 71);
    c.resize(120, 50);
    EXPECT_DOUBLE_EQ(c.semitoneWidth(), 10.0);
    // Black keys keep their semitone slot, such as 10 to 20 for pitch 61. The white keys share the
    // space evenly within two groups: C, D and E divide 5 semitones into steps of 16.7 pixels, F
    // to B divide 7 semitones into steps of 17.5. White rectangles therefore overlap the black
    // ones.
    const double expected[12][2] = { { 0, 16.7 },  { 10, 20 },   { 16.7, 33.4 }, { 30, 40 },
                                     { 33.4, 50 }, { 50, 67.5 }, { 60, 70 },     { 67.5, 85 },
                                     { 80, 90 },   { 85, 102.5 }, { 100, 110 },  { 102.5, 120 } };
    for (int i = 0; i < 12; ++i) {
        const QRectF r = c.keyRect(60 + i, true);
        EXPECT_NEAR(r.left(), expected[i][0], 1e-9) << i;
        EXPECT_NEAR(r.right(), expected[i][1], 1e-9) << i;
        // black keys 0.6 of the key length
        EXPECT_DOUBLE_EQ(r.height(), (i == 1 || i == 3 || i == 6 || i == 8 || i == 10) ? 30.0 : 50.0) << i;
    }
    EXPECT_EQ(c.keyRect(60).right(), 17.0); // rounded
}

TEST(Claviature, KeyHitByAPointInEveryOrientation)
{
    Claviature c;
    c.show(); // a shown widget gets its resize events at once
    c.setPitches(60, 71);
    c.resize(120, 50);
    // x = 15 lies within the black key 61, which ends at y = 30, so y = 10 hits it while y = 45
    // falls through to the white key 60. x = 18 is past the edge at 16.7 and gives 62. y = 60 is
    // outside the widget, and INT_MIN stands for no key.
    const struct
    {
        int x, y, pitch;
    } horizontal[] = { { 5, 45, 60 }, { 15, 10, 61 }, { 15, 45, 60 }, { 18, 45, 62 }, { 119, 49, 71 }, { 119, 60, INT_MIN } };
    for (const auto& h : horizontal)
        EXPECT_EQ(c.pitchAt(h.x, h.y), h.pitch) << h.x << "," << h.y;

    c.setMirrored(true); // keys hang from the bottom edge: black keys near y = 50
    // Mirroring counts y from the other edge: 45 acts like 5 and hits the black key, 5 acts like
    // 45 and hits the white one.
    EXPECT_EQ(c.pitchAt(15, 45), 61);
    EXPECT_EQ(c.pitchAt(15, 5), 60);

    c.setMirrored(false);
    c.setOrientation(Qt::Vertical);
    c.resize(50, 120); // low pitches at the bottom, tips to the right
    // Pitch now grows upwards, so y = 115 is 5 pixels along the keyboard, y = 104 is 16 and y = 2
    // is 118. The x position takes over the role of depth: 10 is within the black key's 30 pixels,
    // 45 is beyond them.
    EXPECT_EQ(c.pitchAt(45, 115), 60);
    EXPECT_EQ(c.pitchAt(10, 104), 61);
    EXPECT_EQ(c.pitchAt(45, 2), 71);
    // Checks that the rectangle and the hit test use the same rotation, one being the inverse of
    // the other.
    const QRectF r = c.keyRectInWidget(61);
    EXPECT_EQ(c.pitchAt(int(r.center().x()), int(r.center().y())), 61);
}

namespace {

// Shows the widget before sizing it, so that the resize takes effect at once and the key
// rectangles are valid when a test starts.
struct ClaviatureFixture
{
    ClaviatureFixture()
    {
        clav.show();
        clav.setPitches(60, 71);
        clav.resize(120, 50);
    }
    void hover(int pitch)
    {
        // Sent directly: a cursor move to where the cursor already is makes no event.
        const QRectF r = clav.keyRectInWidget(pitch);
        QMouseEvent move(QEvent::MouseMove, QPointF(int(r.center().x()), int(r.bottom()) - 3), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&clav, &move);
    }
    void click(int pitch, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // QTest::mouseClick sends just a press and a release, so the move onto the key has to be
        // sent separately.
        hover(pitch);
        const QRectF r = clav.keyRectInWidget(pitch);
        QTest::mouseClick(&clav, Qt::LeftButton, mods, QPoint(int(r.center().x()), int(r.bottom()) - 3));
    }
    Claviature clav;
};

// A clock the hold-time test moves by hand, so a stalled test process
// cannot let the hold time run out between the press and the release.
double g_claviatureTestClock = 500.0;
// A plain function with its value in a global, because setClockSource is given a function address
// and nothing to go with it.
double claviatureTestClock()
{
    return g_claviatureTestClock;
}

} // namespace

TEST(Claviature, PlayedKeyHoldsForTheHoldTime)
{
    // Reset here so that a repeated run in the same process starts from the same time.
    g_claviatureTestClock = 500.0;
    VezEdaviv::setClockSource(&claviatureTestClock);
    // Restores the clock on the way out of the scope, also when an ASSERT returns early. Being
    // declared before the fixture, it is destroyed after it.
    struct ClaviatureClockBack {
        ~ClaviatureClockBack() { VezEdaviv::setClockSource(nullptr); }
    } clockBack;
    ClaviatureFixture f;
    f.clav.setKeyMode(Claviature::KeyModePlay);
    // The press comes at 500.0, so the key is due at 500.35. The mouse is released at 500.05, the
    // key is still held at 500.30, and at 500.40 it may go.
    f.clav.setHoldTime(0.35);
    QSignalSpy pressed(&f.clav, &Claviature::si_keyPressed);
    QSignalSpy released(&f.clav, &Claviature::si_keyReleased);
    f.hover(64);
    const QRectF r = f.clav.keyRectInWidget(64);
    const QPoint p(int(r.center().x()), int(r.bottom()) - 3);
    const double t0 = VezEdaviv::elapsedSecs();
    QTest::mousePress(&f.clav, Qt::LeftButton, Qt::NoModifier, p);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toInt(), 64);
    EXPECT_TRUE(f.clav.isKeyPressed(64));
    g_claviatureTestClock += 0.05;
    QTest::mouseRelease(&f.clav, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(released.count(), 0);
    g_claviatureTestClock += 0.25;
    QTest::qWait(50); // the timer steps run: still held
    EXPECT_EQ(released.count(), 0);
    EXPECT_TRUE(f.clav.isKeyPressed(64));
    g_claviatureTestClock += 0.1;
    // The clock alone releases nothing: the event loop has to run until the widget's timer looks
    // at it again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return released.count() == 1; }, 20000));
    EXPECT_GE(VezEdaviv::elapsedSecs() - t0, 0.35);
    EXPECT_EQ(released.at(0).at(0).toInt(), 64);
    // The second argument is false for a release by time; the pedal test gets true for a key that
    // is clicked off.
    EXPECT_FALSE(released.at(0).at(1).toBool());
    EXPECT_FALSE(f.clav.isKeyPressed(64));

    // Gliding with the button held.
    f.clav.setHoldTime(0);
    pressed.clear();
    released.clear();
    f.hover(60);
    const QRectF r60 = f.clav.keyRectInWidget(60);
    QTest::mousePress(&f.clav, Qt::LeftButton, Qt::NoModifier, QPoint(int(r60.center().x()), 45));
    // A move names no changing button but lists the left one as held, which makes it a glide
    // instead of a hover. It jumps straight from 60 to 62, so there are two presses in all and 61
    // stays silent.
    QMouseEvent move(QEvent::MouseMove, QPointF(int(f.clav.keyRectInWidget(62).center().x()), 45), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.clav, &move);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_TRUE(f.clav.isKeyPressed(62));
    EXPECT_FALSE(f.clav.isKeyPressed(60));
    QTest::mouseRelease(&f.clav, Qt::LeftButton, Qt::NoModifier, QPoint(int(f.clav.keyRectInWidget(62).center().x()), 45));
    EXPECT_FALSE(f.clav.isKeyPressed(62));
}

// While the pedal is down a click toggles a key: the first click on 60 presses it and lets it
// sound on, the second releases it with the flag set to true. Letting go of the pedal releases
// what is still sounding, with the flag false.
TEST(Claviature, CtrlActsAsSustainPedal)
{
    ClaviatureFixture f;
    f.clav.setKeyMode(Claviature::KeyModePedal);
    QSignalSpy pressed(&f.clav, &Claviature::si_keyPressed);
    QSignalSpy released(&f.clav, &Claviature::si_keyReleased);
    QSignalSpy pedal(&f.clav, &Claviature::si_pedalToggled);
    QTest::keyPress(&f.clav, Qt::Key_Control, Qt::ControlModifier);
    f.click(60, Qt::ControlModifier);
    f.click(60, Qt::ControlModifier);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toInt(), 60);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).toInt(), 60);
    EXPECT_TRUE(released.at(0).at(1).toBool());
    EXPECT_GE(pedal.count(), 1);

    released.clear();
    f.click(60, Qt::ControlModifier);
    f.click(64, Qt::ControlModifier);
    EXPECT_TRUE(f.clav.isKeyPressed(60));
    EXPECT_TRUE(f.clav.isKeyPressed(64));
    EXPECT_EQ(released.count(), 0);
    // The same point hits no key in the hit test above, so no key is under the mouse when the
    // pedal comes up.
    QMouseEvent away(QEvent::MouseMove, QPointF(119, 60), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.clav, &away); // off the keys
    QTest::keyRelease(&f.clav, Qt::Key_Control, Qt::NoModifier);
    ASSERT_TRUE(testsupport::waitUntil([&] { return released.count() == 2; }, 20000));
    EXPECT_EQ(released.at(0).at(0).toInt(), 60);
    EXPECT_EQ(released.at(1).at(0).toInt(), 64);
    EXPECT_FALSE(released.at(0).at(1).toBool());
    EXPECT_FALSE(f.clav.isKeyPressed(64));
}

TEST(Claviature, HoverTextAndLeaving)
{
    ClaviatureFixture f;
    QStatusBar bar;
    f.clav.setStatusBar(&bar);
    QSignalSpy hover(&f.clav, &Claviature::si_keyHover);
    f.hover(61);
    EXPECT_EQ(bar.currentMessage(), QStringLiteral("Taste: cis'/des'   MIDI-Nr: 61"));
    f.clav.setKeyMode(Claviature::KeyModePedal);
    f.hover(62);
    // Only the start and the end are compared; the name of the modifier between them is left open.
    EXPECT_TRUE(bar.currentMessage().startsWith(QStringLiteral("Taste: d'   MIDI-Nr: 62   Haltepedal: ")));
    EXPECT_TRUE(bar.currentMessage().endsWith(QStringLiteral("-Taste verwenden.")));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&f.clav, &leave);
    EXPECT_TRUE(bar.currentMessage().isEmpty());
    ASSERT_GE(hover.count(), 1);
    // The same INT_MIN that pitchAt uses for no key tells listeners that the hover has ended.
    EXPECT_EQ(hover.last().at(0).toInt(), INT_MIN);
}

namespace {

// Takes image pixels, so positions in the widget fit only at a device pixel ratio of 1. The point
// must lie inside the image.
int claviatureTestGray(const QImage& img, QPointF p)
{
    return qGray(img.pixel(int(p.x()), int(p.y())));
}

struct ClaviaturePaintLog
{
    int calls = 0;
    bool identity = false;
};

// Notes whether the painter arrives without a transform, so that a callback can draw in widget
// coordinates even when the keyboard is vertical.
void claviatureTestCallback(void* data, Claviature*, QPainter* painter, const QRect&)
{
    auto* log = static_cast<ClaviaturePaintLog*>(data);
    ++log->calls;
    log->identity = painter->transform().isIdentity();
}

} // namespace

TEST(Claviature, RenderingPutsKeysWhereTheModelHasThem)
{
    for (Qt::Orientation o : { Qt::Horizontal, Qt::Vertical }) {
        Claviature c;
        c.setPitches(21, 108);
        c.setOrientation(o);
        // 88 pitches along 880 pixels give 10 pixels per semitone in both orientations.
        c.resize(o == Qt::Horizontal ? QSize(880, 68) : QSize(68, 880));
        ClaviaturePaintLog log;
        c.setPaintCallback(&log, claviatureTestCallback);
        c.setKeyColor(64, QColor(255, 0, 0, 255));
        const QImage img = c.grab().toImage();
        // One grab must mean one call, made after any rotation for the keys has been undone.
        EXPECT_EQ(log.calls, 1);
        EXPECT_TRUE(log.identity);
        // A white key is light near its tip, a black key dark in its middle.
        for (int pitch : { 60, 62, 71, 21, 108 }) {
            const QRectF r = c.keyRectInWidget(pitch);
            // The tips point down on a horizontal keyboard and to the right on a vertical one.
            const QPointF tip = o == Qt::Horizontal ? QPointF(r.center().x(), r.bottom() - 10)
                                                    : QPointF(r.right() - 10, r.center().y());
            EXPECT_GT(claviatureTestGray(img, tip), 180) << pitch;
        }
        for (int pitch : { 61, 70, 22 }) {
            const QRectF r = c.keyRectInWidget(pitch);
            EXPECT_LT(claviatureTestGray(img, r.center()), 90) << pitch;
        }
        // (near the tip: the black key before it casts its shadow over the back part)
        const QRectF e = c.keyRectInWidget(64);
        const QPointF eTip = o == Qt::Horizontal ? QPointF(e.center().x(), e.bottom() - 5)
                                                 : QPointF(e.right() - 5, e.center().y());
        const QColor marker = img.pixelColor(int(eTip.x()), int(eTip.y()));
        // The key colour has full alpha, so it must come out unmixed at this spot.
        EXPECT_EQ(marker, QColor(255, 0, 0));
    }
}

TEST(Claviature, NarrowKeyboardsDrawFlatKeysAndLabelsFollowTheirStyles)
{
    Claviature narrow;
    narrow.setPitches(21, 108);
    narrow.resize(100, 40); // semitone width about 1.1 pixels
    const QImage flat = narrow.grab().toImage();
    bool flatWhite = false;
    // Row 35 of 40 is below the black keys, which end at 24. One pixel of exactly this gray is
    // enough to show the flat drawing.
    for (int x = 0; x < flat.width() && !flatWhite; ++x)
        flatWhite = flat.pixelColor(x, 35) == QColor(230, 230, 230);
    EXPECT_TRUE(flatWhite);

    Claviature c;
    c.setPitches(24, 108);
    c.setCMarkerEnabled(true);
    // 85 pitches on 850 pixels give 10 pixels per semitone, and black keys end at y = 72.
    c.resize(850, 120);
    const QImage img = c.grab().toImage();
    // Searches the part of a key below the black ones. The thresholds leave room for the blended
    // edges of the letters.
    auto redPixels = [&](int pitch) {
        const QRectF r = c.keyRectInWidget(pitch);
        int n = 0;
        for (int x = int(r.left()) + 1; x < int(r.right()); ++x) {
            for (int y = int(r.height() * 0.6); y < int(r.bottom()); ++y) {
                const QColor p = img.pixelColor(x, y);
                if (p.red() > 150 && p.green() < 120 && p.blue() < 120)
                    ++n;
            }
        }
        return n;
    };
    // Keeps 3 pixels from the sides and 6 from the bottom, so that key borders don't count as
    // text. Black at alpha 128 roughly halves what is under it, for example 230 to about 115, well
    // below the limit of 170.
    auto darkPixels = [&](int pitch) {
        const QRectF r = c.keyRectInWidget(pitch);
        int n = 0;
        for (int x = int(r.left()) + 3; x < int(r.right()) - 3; ++x) {
            for (int y = int(r.height() * 0.65); y < int(r.bottom()) - 6; ++y) {
                if (qGray(img.pixel(x, y)) < 170)
                    ++n;
            }
        }
        return n;
    };
    EXPECT_GT(redPixels(60), 0);   // middle C: red and italic by default
    EXPECT_EQ(redPixels(48), 0);
    EXPECT_GT(darkPixels(48), 0);  // other C labels: black with alpha 128
    EXPECT_EQ(darkPixels(24), 0);  // no label at the ends of the range
    EXPECT_EQ(darkPixels(108), 0);
}
