// The pitch strip's range handles: dragging a voice's limits within the
// document's range and the other limit, the step filed, what is drawn for
// inactive voices and pitches outside the ensemble split, handles kept inside
// the content, the bar's hover and tool tip, and the strip's width.

#include "BeatStripScene.h"

#include "../views/overlays/OverlayPaintRecorder.h"

#include "bars/TitleWidget.h"
#include "document/VoiceTable.h"
#include "document/VoiceValues.h"

#include "Wait.h"

#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

using beatstrips::StripScene;
using overlaypaint::PaintItem;
using overlaypaint::PaintRecorder;

namespace {

struct PitchScene : StripScene
{
    PitchScene()
    {
        view->setDisplayMode(RecogView::DisplayRecog);
        viewtest::settleLayout(view.get());
        // Three semitones of 12 pixels or more: drags move whole steps.
        view->setZoom(RecogView::ZoomPitch, 1.0);
        QApplication::processEvents();
    }
    ObjTonePitches* obj() const { return pitchStrip->objTonePitches(); }
    // Scrolls the pitch axis (ten units a semitone from the top) so that
    // the pitch is in the middle.
    void centrePitch(double pitch)
    {
        ScrollZoomWidget* bar = view->scrollZoomWidget(RecogView::ZoomPitch);
        const double span = bar->x2() - bar->x1();
        bar->setX1((doc->maxPitch() + 0.5 - pitch) * 10.0 - span / 2.0);
        QApplication::processEvents();
    }
    VoiceValues& values(int v) { return doc->voiceTable().voiceValues()[v]; }
    const VoiceValues& current(int v) const { return doc->voiceTable().voiceValues().at(v); }
    void setRange(int v, int lo, int hi)
    {
        values(v).minPitch = lo;
        values(v).maxPitch = hi;
        values(v).syncEnsRecog();
        emit doc->si_changed(RecogDoc::ChangedVoiceSettings);
        QApplication::processEvents();
    }
    QPoint handle(int v, int part) const
    {
        return QPoint(int(std::lround(obj()->columnX(v))), int(std::lround(obj()->handleY(v, part))));
    }
    // Drags a handle by a number of semitones (up is positive) plus extra pixels.
    void dragHandle(int v, int part, double semitones, int extra = 0)
    {
        const QPoint from = handle(v, part);
        const int dy = -int(std::lround(semitones * view->semitoneHeight())) - extra;
        drag(pitchStrip, from, from + QPoint(0, dy));
    }
    QVector<PaintItem> painted() const
    {
        PaintRecorder rec(pitchStrip->size());
        {
            QPainter p(&rec);
            obj()->paint(&p, pitchStrip->rect());
        }
        return rec.items();
    }
};

} // namespace

TEST(PitchStripHandles, DraggedLimitsStopAtTheOtherLimitAndTheDocumentsRange)
{
    struct Case { int part; double semitones; int lo; int hi; const char* what; };
    // Voice 0 holds 60 .. 72; the document 21 .. 108.
    const Case cases[] = {
        { -1, 3.0, 63, 72, "bottom up three" },
        { -1, 20.0, 72, 72, "bottom above the top stops at the top" },
        { -1, -60.0, 21, 72, "bottom below the document stops at its lowest" },
        { +1, -20.0, 60, 60, "top below the bottom stops at the bottom" },
        { +1, 50.0, 60, 108, "top above the document stops at its highest" },
    };
    for (const Case& c : cases) {
        PitchScene s;
        s.setRange(0, 60, 72);
        s.centrePitch(66);
        const int steps = s.stepCount();
        // The handle must be on screen: scroll the pitch axis to it.
        const QPoint h = s.handle(0, c.part);
        ASSERT_GE(h.y(), 0) << c.what;
        ASSERT_LT(h.y(), s.pitchStrip->height()) << c.what;
        s.dragHandle(0, c.part, c.semitones, c.semitones > 0 ? 2 : -2);
        EXPECT_EQ(s.current(0).minPitch, c.lo) << c.what;
        EXPECT_EQ(s.current(0).maxPitch, c.hi) << c.what;
        EXPECT_EQ(s.stepCount(), steps + 1) << c.what;
        EXPECT_EQ(s.lastStep(), QStringLiteral("Tonhöhenbereich")) << c.what;
    }
}

TEST(PitchStripHandles, LessThanASemitoneFilesNothing)
{
    PitchScene s;
    s.setRange(0, 60, 72);
    s.centrePitch(66);
    const int steps = s.stepCount();
    const int part = +1;
    const QPoint from = s.handle(0, part);
    const int dy = -int(std::floor(s.view->semitoneHeight() * 0.8));
    s.hoverAt(s.pitchStrip, from);
    s.press(s.pitchStrip, from);
    ASSERT_TRUE(s.pitchStrip->objManager()->isTracking());
    s.dragTo(s.pitchStrip, from + QPoint(0, dy));
    s.release(s.pitchStrip, from + QPoint(0, dy));
    EXPECT_EQ(s.current(0).maxPitch, 72);
    EXPECT_EQ(s.stepCount(), steps);
    // Escape after a real move puts the limit back and files nothing.
    s.hoverAt(s.pitchStrip, from);
    s.press(s.pitchStrip, from);
    s.dragTo(s.pitchStrip, from + QPoint(0, -int(4 * s.view->semitoneHeight())));
    EXPECT_EQ(s.current(0).maxPitch, 76);
    s.pitchStrip->objManager()->cancelTracking();
    EXPECT_EQ(s.current(0).maxPitch, 72);
    EXPECT_EQ(s.stepCount(), steps);
}

TEST(PitchStripHandles, HoverTextsAndBarPress)
{
    PitchScene s;
    s.setRange(1, 55, 67);
    s.centrePitch(61);
    const QPoint handle = s.handle(1, +1);
    s.hoverAt(s.pitchStrip, handle);
    ObjManager* m = s.pitchStrip->objManager();
    ASSERT_EQ(m->hoveredObj(), s.obj());
    const QString handleStatus = s.obj()->statusText(m->hover());
    EXPECT_TRUE(handleStatus.startsWith(QStringLiteral("Tonhöhenbereich '"))) << qPrintable(handleStatus);
    EXPECT_TRUE(handleStatus.contains(QStringLiteral("(55 - 67)"))) << qPrintable(handleStatus);
    EXPECT_FALSE(handleStatus.contains(QStringLiteral("Anfasser")));
    EXPECT_FALSE(s.obj()->toolTip(m->hover()).contains(QStringLiteral("Anfasser")));
    // The bar between the handles: the hint follows; a press is not handled.
    const QPoint bar((handle.x()), int(std::lround(s.view->pitchToY(61))));
    s.hoverAt(s.pitchStrip, bar);
    ASSERT_EQ(m->hoveredObj(), s.obj());
    EXPECT_EQ(m->hover().data.toList().value(1).toInt(), 0);
    EXPECT_TRUE(s.obj()->statusText(m->hover()).endsWith(
        QStringLiteral(".  Verändern durch Ziehen der Anfasser am oberen/unteren Ende.")));
    EXPECT_TRUE(s.obj()->toolTip(m->hover()).contains(
        QStringLiteral("<p>Verändern durch Ziehen der Anfasser am oberen/unteren Ende.</p>")));
    const int steps = s.stepCount();
    s.press(s.pitchStrip, bar);
    EXPECT_FALSE(m->isTracking());
    s.release(s.pitchStrip, bar);
    EXPECT_EQ(s.stepCount(), steps);
}

TEST(PitchStripHandles, ToolTipEscapesTheVoiceName)
{
    PitchScene s;
    VoiceTable& table = s.doc->voiceTable();
    QString name = table.voiceName(2);
    const int cut = name.indexOf(QStringLiteral(" ("));
    if (cut >= 0)
        name.truncate(cut);
    QString xml = table.layoutXml();
    ASSERT_TRUE(xml.contains(name)) << qPrintable(xml);
    xml.replace(name, QStringLiteral("Bass &lt;i&gt; &amp; Co"));
    table.setLayoutXml(xml);
    ASSERT_TRUE(table.voiceName(2).contains(QStringLiteral("<i>"))) << qPrintable(table.voiceName(2));
    const ObjHoverInfo info(1, QVariantList{ 2, 1 });
    const QString tip = s.obj()->toolTip(info);
    EXPECT_TRUE(tip.contains(QStringLiteral("Bass &lt;i&gt; &amp; Co"))) << qPrintable(tip);
    EXPECT_FALSE(tip.contains(QStringLiteral("<i>"))) << qPrintable(tip);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("<p style='white-space:pre'>Tonhöhenbereich '")));
}

TEST(PitchStripHandles, InactiveVoicesAndPitchesOutsideTheSplitAreFaint)
{
    PitchScene s;
    // Voice 0 inactive; voices 1 and 2 ensemble voices whose ranges overlap,
    // so the split gives each only part of its range.
    s.values(0).active = false;
    s.setRange(0, 70, 74);
    s.setRange(1, 50, 80);
    s.setRange(2, 40, 70);
    const QVector<QColor>& colours = s.doc->voiceTable().voiceColors();
    ASSERT_GE(colours.size(), 3);
    const QVector<PaintItem> items = s.painted();
    QSet<int> inactive;
    QSet<int> active1;
    for (const PaintItem& it : items) {
        if (it.kind != PaintItem::Rect)
            continue;
        const int o = int(std::lround(it.opacity * 100));
        if (it.filledWith(colours.at(0)) && std::abs(it.rect.center().x() - s.obj()->columnX(0)) < 0.01)
            inactive.insert(o);
        if (it.filledWith(colours.at(1)) && std::abs(it.rect.center().x() - s.obj()->columnX(1)) < 0.01)
            active1.insert(o);
    }
    EXPECT_TRUE(inactive.contains(30)) << inactive.values().size();
    QSet<int> rest = inactive;
    rest.subtract(QSet<int>{ 30, 9 });
    EXPECT_TRUE(rest.isEmpty());
    EXPECT_TRUE(active1.contains(100));
    EXPECT_TRUE(active1.contains(30)) << "the split leaves voice 1 part of its range";
}

TEST(PitchStripHandles, HandlesStayInsideTheContentAndRangesInsideTheDocument)
{
    PitchScene s;
    s.setRange(0, 21, 108);
    ScrollZoomWidget* bar = s.view->scrollZoomWidget(RecogView::ZoomPitch);
    s.view->setZoom(RecogView::ZoomPitch, 3.0);
    bar->setX1(bar->totalX0());
    QApplication::processEvents();
    const int start = s.pitchStrip->yStart();
    EXPECT_DOUBLE_EQ(s.obj()->handleY(0, +1) + start, 1.0);
    bar->setX1(bar->totalX1());
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(s.obj()->handleY(0, -1) + s.pitchStrip->yStart(), s.pitchStrip->yTotal() - 1.0);

    // A range stored beyond the document's (an old project): drawn and
    // dragged only inside 21 .. 108.
    s.view->setZoom(RecogView::ZoomPitch, 1.0);
    QApplication::processEvents();
    s.setRange(1, 5, 127);
    EXPECT_EQ(s.obj()->shownMinPitch(1), 21);
    EXPECT_EQ(s.obj()->shownMaxPitch(1), 108);
    const QVector<QColor>& colours = s.doc->voiceTable().voiceColors();
    int rows = 0;
    for (const PaintItem& it : s.painted()) {
        if (it.kind == PaintItem::Rect && it.filledWith(colours.at(1)) && it.rect.width() < 2.5
            && std::abs(it.rect.center().x() - s.obj()->columnX(1)) < 0.01)
            ++rows;
    }
    EXPECT_EQ(rows, 108 - 21 + 1);
    // Escape leaves the stored limits as they were; a real move starts from
    // the document's lowest pitch.
    const QPoint from = s.handle(1, -1);
    s.hoverAt(s.pitchStrip, from);
    s.press(s.pitchStrip, from);
    s.pitchStrip->objManager()->cancelTracking();
    EXPECT_EQ(s.current(1).minPitch, 5);
    EXPECT_EQ(s.current(1).maxPitch, 127);
}

TEST(PitchStripHandles, StripWidthFollowsTheVoiceCount)
{
    PitchScene s;
    ASSERT_TRUE(s.pitchStrip->isVisible());
    const int three = s.pitchStrip->sizeHint().width();
    EXPECT_EQ(three, 2 * 15 + 2 * 15);
    // The strip is as wide as its hint, and never narrower than the title
    // bar above it needs for its text.
    const int title = s.view->titleWidget(2)->minimumSizeHint().width();
    ONDIVO_EXPECT_WAIT_EQ(s.pitchStrip->width(), std::max(three, title), 5000);
    // More voices widen the strip beyond its title.
    QVector<VoiceValues> values = s.doc->voiceTable().voiceValues();
    while (15 * (values.size() + 1) <= title)
        values.append(values.last());
    values.append(values.last());
    s.doc->voiceTable().setVoiceValues(values);
    emit s.doc->si_changed(RecogDoc::ChangedVoiceTable);
    QApplication::processEvents();
    const int more = three + 15 * (values.size() - 3);
    EXPECT_EQ(s.pitchStrip->sizeHint().width(), more);
    ASSERT_GT(more, title);
    ONDIVO_EXPECT_WAIT_EQ(s.pitchStrip->width(), more, 5000);
}
