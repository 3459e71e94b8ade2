#pragma once

// A transcription view for the beat strip and pitch strip tests: a document
// from the transcription text helper (100 spectrum samples a second, so a
// tick is 0.01 s) with a beat table at 120 bpm (a beat every 50 ticks) in a
// chosen metre, two markers (a bar-line marker at tick 200, an any-beat
// marker at tick 450) and the tempo spline of those beats; shown in display
// mode 0 with every beat element on and the layers revealed.

#include "../views/ViewTestDoc.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "recog/BeatTable.h"
#include "views/BeatWidget.h"
#include "views/ObjManager.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"
#include "views/TonePitchWidget.h"
#include "views/ToneWidget.h"
#include "views/overlays/ObjBeatElems.h"
#include "views/overlays/ObjTonePitches.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <memory>

namespace beatstrips {

// Beats every 50 ticks over the whole document in the metre, bars counted
// from 1; markers as given; the tempo spline from the beats.
inline void fillBeatTable(RecogDoc& doc, int num, int den, const QVector<BeatMarker>& markers)
{
    BeatTable& bt = doc.beatTable();
    bt.sampleCount = doc.sampleCount();
    bt.tickLength = doc.sampleToTime(1.0);
    bt.musicTime = CMusicTime(num, den);
    bt.beats.clear();
    for (int i = 0; i * 50 < doc.sampleCount(); ++i)
        bt.beats.append(BeatInfo{ i * 50, i / num + 1, i % num });
    bt.markers = markers;
    bt.calcTempoMap();
}

inline QVector<BeatMarker> twoMarkers()
{
    return { BeatMarker{ 200, 0 }, BeatMarker{ 450, 1 } };
}

struct StripScene
{
    explicit StripScene(int num = 4, int den = 4, const QVector<BeatMarker>& markers = twoMarkers(),
                        int columns = 1000, QSize size = QSize(1000, 600))
    {
        doc = viewtest::makeDoc(viewtest::threeVoices(), 3, columns, columns / 100.0);
        fillBeatTable(*doc, num, den, markers);
        view = viewtest::makeView(doc.get(), size);
        viewtest::settleLayout(view.get());
        RecogViewAnimSettings anim = view->animSettings();
        anim.revealAll();
        anim.introPlayed = true;
        view->setAnimSettings(anim);
        view->setDisplayMode(RecogView::DisplayBeats);
        RecogViewSettings s = view->viewSettings();
        s.showBeat = true;
        s.barLines = true;
        s.beatLines = true;
        s.barNumbers = true;
        s.musicAccents = false;
        s.tempoCurve = false;
        view->setViewSettings(s);
        view->setZoom(RecogView::ZoomTime, 1.0);
        view->scrollZoomWidget(RecogView::ZoomTime)->setX1(0.0);
        viewtest::settleLayout(view.get());
        strip = qobject_cast<BeatWidget*>(view->child("beatWidget"));
        pitchStrip = qobject_cast<TonePitchWidget*>(view->child("tonePitchWidget"));
        QTest::keyRelease(view.get(), Qt::Key_Control, Qt::NoModifier);
        QTest::keyRelease(view.get(), Qt::Key_Shift, Qt::NoModifier);
        QApplication::processEvents();
    }
    ~StripScene()
    {
        // A test that failed midway leaves no drag behind.
        if (strip && strip->objManager()->isTracking())
            strip->objManager()->cancelTracking();
        ObjManagerInst::setTrackingManager(nullptr);
    }

    ObjBeatElems* beats() const { return strip->objBeatElems(); }
    ObjBeatElems* lines() const { return view->toneWidget()->objBeatElems(); }
    ToneWidget* carpet() const { return view->toneWidget(); }
    const QVector<BeatMarker>& markers() const { return doc->beatTable().markers; }
    // The strip's point over a tick, inside the triangle band.
    QPoint stripAt(int tick) const { return QPoint(beats()->xOf(tick), 20); }
    // The carpet's point over a tick, near the bottom (below the tones).
    QPoint carpetAt(int tick) const { return QPoint(lines()->xOf(tick), carpet()->height() - 8); }

    void setTimeZoom(double factor)
    {
        view->setZoom(RecogView::ZoomTime, factor);
        view->scrollZoomWidget(RecogView::ZoomTime)->setX1(0.0);
        QApplication::processEvents();
    }
    // Scrolls the time axis so that the tick is the first one shown.
    void scrollTo(int tick)
    {
        view->scrollZoomWidget(RecogView::ZoomTime)->setX1(std::max(0, tick));
        QApplication::processEvents();
    }
    void select(const QVector<int>& list)
    {
        RecogSel sel = view->selection();
        sel.clear();
        if (!list.isEmpty())
            sel.setBeats(list);
        view->setSelection(sel, false);
    }
    QVector<int> selected() const
    {
        const RecogSel s = view->selection();
        return s.isBeats() ? s.beats : QVector<int>();
    }

    static void hoverAt(QWidget* w, QPoint p)
    {
        QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QApplication::processEvents();
    }
    static void dragTo(QWidget* w, QPoint p)
    {
        QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    static void press(QWidget* w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(w, &e);
    }
    static void release(QWidget* w, QPoint p)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
        QApplication::processEvents();
    }
    // Hover at from, press, move to to, release there.
    static void drag(QWidget* w, QPoint from, QPoint to)
    {
        hoverAt(w, from);
        press(w, from);
        dragTo(w, to);
        release(w, to);
    }

    int stepCount() const { return doc->editor()->stepCount(); }
    QString lastStep() const
    {
        const auto& steps = doc->editor()->steps();
        return steps.isEmpty() ? QString() : steps.last().description;
    }

    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
    BeatWidget* strip = nullptr;
    TonePitchWidget* pitchStrip = nullptr;
};

} // namespace beatstrips
