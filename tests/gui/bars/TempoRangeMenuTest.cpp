// The tempo range popup bound to a transcription view: one undo step per
// gesture (a slider drag from press to release, a click, a spin box change),
// none for a gesture that changes nothing, the range stored as typed even
// when the lowest tempo lies above the highest, and the picture: the band
// of the range and the bar tempo curve over the piece.

#include "../views/ViewTestDoc.h"

#include "menus/TempoRangeMenu.h"
#include "edit/RecogEditor.h"
#include "recog/BeatTable.h"
#include "slider/QSliderX.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace temporangemenutest {

// Eight bars of 4/4 at 120 (a bar lasts 2 s).
QString eightBars()
{
    return QStringLiteral("voice 0: 60@0-1 62@1-2 64@2-3 65@3-4 67@4-5 69@5-6 71@6-7 72@7-8\n");
}

struct Bound
{
    explicit Bound(const QString& text = eightBars())
        : doc(viewtest::makeDoc(text, 3, 1600, 16.0))
        , view(viewtest::makeView(doc.get(), QSize(700, 500), false))
    {
        menu.setView(view.get());
        menu.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
    }
    RecogEditor* editor() const { return doc->editor(); }
    const BeatTable& beats() const { return doc->beatTable(); }

    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
    TempoRangeMenu menu;
};

QPoint handleCentre(VezEdaviv::QSliderX* s)
{
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    opt.upsideDown = s->orientation() == Qt::Vertical;
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
}

// A move with the left button held (what a drag sends).
void dragTo(QWidget* w, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Bar lines every 2 s (120 bpm in 4/4), with the beats between them.
void fillBars(BeatTable& beats, int barLines)
{
    const int beatTicks = int(std::lround(0.5 / beats.tickLength));
    beats.beats.clear();
    for (int bar = 0; bar < barLines; ++bar)
        for (int beat = 0; beat < (bar + 1 < barLines ? 4 : 1); ++beat)
            beats.beats.append(BeatInfo{ (bar * 4 + beat) * beatTicks, bar, beat });
}

bool isWhite(QRgb c)
{
    return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250;
}

// A strong blue as the curve's pen draws it.
bool isCurveBlue(QRgb c)
{
    return qBlue(c) > 120 && qRed(c) < 90 && qGreen(c) < 150;
}

} // namespace temporangemenutest

TEST(TempoRangeMenu, DisabledWithoutADocument)
{
    TempoRangeMenu menu;
    EXPECT_FALSE(menu.isEnabled());
    temporangemenutest::Bound b;
    EXPECT_TRUE(b.menu.isEnabled());
    EXPECT_EQ(b.menu.findChild<QSpinBox*>(QStringLiteral("spTempo0"))->value(), b.beats().minTempo);
    EXPECT_EQ(b.menu.findChild<QSpinBox*>(QStringLiteral("spTempo1"))->value(), b.beats().maxTempo);
    EXPECT_EQ(b.menu.findChild<VezEdaviv::QSliderX*>(QStringLiteral("slTempo1"))->value(), b.beats().maxTempo);
    b.menu.setView(nullptr);
    EXPECT_FALSE(b.menu.isEnabled());
    // Without a document the curve area is plain white.
    const QImage img = b.menu.grab().toImage();
    const QRect curve = b.menu.curveRect();
    for (int y = curve.top() + 1; y < curve.bottom(); y += 7)
        for (int x = curve.left() + 1; x < curve.right(); x += 11)
            ASSERT_TRUE(temporangemenutest::isWhite(img.pixel(x, y))) << x << "," << y;
}

TEST(TempoRangeMenu, SpinBoxChangesAreOneStepEach)
{
    temporangemenutest::Bound b;
    auto* sp0 = b.menu.findChild<QSpinBox*>(QStringLiteral("spTempo0"));
    auto* sp1 = b.menu.findChild<QSpinBox*>(QStringLiteral("spTempo1"));
    const int steps = b.editor()->stepCount();
    const int lowest = b.beats().minTempo;
    const int highest = b.beats().maxTempo;
    ASSERT_LT(lowest, 90);
    sp0->setFocus();
    QTest::keyClick(sp0, Qt::Key_Up);
    EXPECT_EQ(b.beats().minTempo, lowest + 1);
    EXPECT_EQ(b.beats().maxTempo, highest);
    ASSERT_EQ(b.editor()->stepCount(), steps + 1);
    EXPECT_EQ(b.editor()->steps().last().description, QStringLiteral("Tempobereich"));
    QTest::keyClick(sp0, Qt::Key_Up);
    EXPECT_EQ(b.editor()->stepCount(), steps + 2);

    // The lowest tempo above the highest is stored as it stands.
    sp1->setFocus();
    sp1->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(sp1, QStringLiteral("52"));
    sp0->setFocus();
    sp0->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(sp0, QStringLiteral("90"));
    EXPECT_EQ(b.beats().minTempo, 90);
    EXPECT_EQ(b.beats().maxTempo, 52);

    // Undo puts back the range of before.
    RecogSel sel;
    b.editor()->setIndex(steps, &sel);
    EXPECT_EQ(b.beats().minTempo, lowest);
    EXPECT_EQ(b.beats().maxTempo, highest);
}

TEST(TempoRangeMenu, SliderGesturesAreOneStepEach)
{
    temporangemenutest::Bound b;
    auto* sl1 = b.menu.findChild<VezEdaviv::QSliderX*>(QStringLiteral("slTempo1"));
    ASSERT_TRUE(sl1);
    const QPoint start = temporangemenutest::handleCentre(sl1);
    const QPoint lower(start.x(), start.y() + sl1->height() / 4);
    ASSERT_LT(lower.y(), sl1->height());

    // A click sets the value under the mouse: one step.
    int steps = b.editor()->stepCount();
    QTest::mouseClick(sl1, Qt::LeftButton, Qt::NoModifier, start);
    const int atStart = sl1->value();
    EXPECT_EQ(b.beats().maxTempo, atStart);
    EXPECT_LE(b.editor()->stepCount(), steps + 1);
    steps = b.editor()->stepCount();

    // A drag away and back to where it started changes nothing: no step.
    QTest::mousePress(sl1, Qt::LeftButton, Qt::NoModifier, start);
    temporangemenutest::dragTo(sl1, lower);
    EXPECT_LT(b.beats().maxTempo, atStart); // written while dragging
    temporangemenutest::dragTo(sl1, start);
    QTest::mouseRelease(sl1, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(sl1->value(), atStart);
    EXPECT_EQ(b.beats().maxTempo, atStart);
    EXPECT_EQ(b.editor()->stepCount(), steps);

    // A drag over many values is one step from press to release.
    QTest::mousePress(sl1, Qt::LeftButton, Qt::NoModifier, start);
    for (int dy = 2; dy <= lower.y() - start.y(); dy += 6)
        temporangemenutest::dragTo(sl1, QPoint(start.x(), start.y() + dy));
    temporangemenutest::dragTo(sl1, lower);
    QTest::mouseRelease(sl1, Qt::LeftButton, Qt::NoModifier, lower);
    EXPECT_LT(sl1->value(), atStart - 20);
    EXPECT_EQ(b.beats().maxTempo, sl1->value());
    ASSERT_EQ(b.editor()->stepCount(), steps + 1);
    EXPECT_EQ(b.editor()->steps().last().description, QStringLiteral("Tempobereich"));

    // A key on the slider is one step.
    sl1->setFocus();
    QTest::keyClick(sl1, Qt::Key_Up);
    EXPECT_EQ(b.editor()->stepCount(), steps + 2);
    EXPECT_EQ(b.beats().maxTempo, sl1->value());
}

TEST(TempoRangeMenu, BandAndCurve)
{
    struct Case
    {
        int barLines;
        int lowest;
        int highest;
        bool curve;
    };
    const Case cases[] = {
        { 9, 200, 300, true },
        { 9, 300, 200, true }, // the band either way
        { 3, 200, 300, true }, // two bars: two points
        { 2, 200, 300, false }, // one bar: a single point draws no curve
        { 0, 200, 300, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowest << "-" << c.highest << " bar lines " << c.barLines);
        temporangemenutest::Bound b;
        auto* sp0 = b.menu.findChild<QSpinBox*>(QStringLiteral("spTempo0"));
        auto* sp1 = b.menu.findChild<QSpinBox*>(QStringLiteral("spTempo1"));
        sp1->setValue(c.highest);
        sp0->setValue(c.lowest);
        temporangemenutest::fillBars(b.doc->beatTable(), c.barLines);
        std::vector<double> times;
        std::vector<double> tempi;
        b.beats().barTempoCurve(times, tempi);
        ASSERT_EQ(times.size() >= 2, c.curve) << times.size();
        b.menu.setView(b.view.get());
        ASSERT_EQ(b.beats().minTempo, c.lowest);
        ASSERT_EQ(b.beats().maxTempo, c.highest);

        const QImage img = b.menu.grab().toImage();
        const QRect r = b.menu.curveRect();
        const int x = r.left() + r.width() / 3;
        // Inside the band tinted, outside white.
        const QRgb inBand = img.pixel(x, int(b.menu.tempoY(250)));
        EXPECT_FALSE(temporangemenutest::isWhite(inBand));
        EXPECT_GT(qBlue(inBand), qRed(inBand));
        EXPECT_TRUE(temporangemenutest::isWhite(img.pixel(x, int(b.menu.tempoY(330)))));
        EXPECT_TRUE(temporangemenutest::isWhite(img.pixel(x, int(b.menu.tempoY(170)))));
        // The curve runs at the pieces' tempo (120) somewhere in its row.
        bool blue = false;
        const int y120 = int(b.menu.tempoY(120.0));
        for (int y = y120 - 2; y <= y120 + 2; ++y)
            for (int xx = r.left(); xx <= r.right(); ++xx)
                blue = blue || temporangemenutest::isCurveBlue(img.pixel(xx, y));
        EXPECT_EQ(blue, c.curve);
    }
}

TEST(TempoRangeMenu, ScaleAndMarksArePainted)
{
    temporangemenutest::Bound b;
    const QImage img = b.menu.grab().toImage();
    // The scale's vertical line at the right edge of its area.
    const QRect s = b.menu.scaleRect();
    const int xLine = s.x() + s.width() - 1;
    int dark = 0;
    for (int y = s.top() + 2; y < s.bottom() - 2; ++y)
        dark += qGray(img.pixel(xLine, y)) < 200;
    EXPECT_GT(dark, s.height() / 2);
    // Each mark band is white inside, framed at its bounds.
    const QRect m = b.menu.marksRect();
    EXPECT_TRUE(temporangemenutest::isWhite(img.pixel(m.left() + 2, int(b.menu.tempoY(300)))));
    EXPECT_DOUBLE_EQ(b.menu.tempoY(400.0), s.top());
    EXPECT_DOUBLE_EQ(b.menu.tempoY(50.0), s.top() + s.height());
}
