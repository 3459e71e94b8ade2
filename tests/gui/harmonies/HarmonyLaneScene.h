#pragma once

// A transcription view for the harmony lane tests: a document from the
// transcription text helper with harmonies, shown at a size in display mode
// 2 with the harmony lane, 100 pixels a second (a whole note is 200 pixels at
// 4/4 and 120) and a quarter raster.

#include "../views/ViewTestDoc.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "music/RhythmRaster.h"
#include "views/HarmonyTracking.h"
#include "views/HarmonyWidget.h"
#include "views/ObjManager.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"
#include "views/overlays/ObjHarmonies.h"

#include "Wait.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <memory>

namespace harmonytest {

// Harmonies (index: range in whole notes, pixels): 0 C 0-1/2 (0-100),
// 1 G 1/2-1 (100-200), 2 Am 1-2 (200-400), 3 F 2-3 (400-600), 4 Dm 9/4-5/2
// inside F (450-500). The tones end at 4 (800 pixels), the piece's end.
inline QString laneText()
{
    return QStringLiteral("staves treble:2 bass\n"
                          "voice 0: 72@0-1 76@1-2 79@2-3 84@3-4\n"
                          "voice 1: 60@0-1 64@1-2\n"
                          "voice 2: 48@0-2 43@2-4\n"
                          "harm C@0-1/2 G@1/2-1 Am@1-2 F@2-3 Dm@9/4-5/2\n");
}

struct LaneScene
{
    explicit LaneScene(const QString& text = laneText(), QSize size = QSize(1000, 600))
    {
        doc = viewtest::makeDoc(text);
        view = viewtest::makeView(doc.get(), size);
        viewtest::settleLayout(view.get());
        view->setDisplayMode(RecogView::DisplayPost);
        RecogViewSettings s = view->viewSettings();
        s.raster = RhythmRaster(4, false);
        s.showHarmonies = true;
        s.showTones = true;
        view->setViewSettings(s);
        view->setZoom(RecogView::ZoomTime, 1.0);
        view->scrollZoomWidget(RecogView::ZoomTime)->setX1(0.0);
        viewtest::settleLayout(view.get());
        lane = qobject_cast<HarmonyWidget*>(view->child("harmonyWidget"));
        // No modifier held from an earlier test.
        QTest::keyRelease(view.get(), Qt::Key_Control, Qt::NoModifier);
        QTest::keyRelease(view.get(), Qt::Key_Shift, Qt::NoModifier);
        QApplication::processEvents();
    }
    ~LaneScene()
    {
        // A test that failed midway leaves no key tracking behind.
        ObjManagerInst::setKeyTracking(false);
    }

    ObjHarmonies* obj() const { return lane->harmonies(); }
    ObjManager* manager() const { return lane->objManager(); }
    QRect box(int i) const { return obj()->harmonyRect(i, true); }
    // A point of the lane at a pixel column, halfway down.
    QPoint at(int x) const { return QPoint(x, obj()->laneHeight() / 2); }
    double pixelsPerSecond() const { return 1.0 / (view->pixToTime(1, false) - view->pixToTime(0, false)); }
    // The lane's column of a rhythm position.
    int xOf(CFraction r) const
    {
        return int(std::lround(view->timeToPix(doc->beatTable().rhythmTToTime(r.toDouble()), true)));
    }

    void select(const QVector<int>& harmonies)
    {
        RecogSel sel = view->selection();
        sel.clear();
        if (!harmonies.isEmpty())
            sel.setHarmonies(harmonies);
        view->setSelection(sel, false);
    }
    QVector<int> selected() const
    {
        const RecogSel s = view->selection();
        return s.isHarmonies() ? s.harmonies : QVector<int>();
    }
    const QVector<RecogHarmony>& harmonies() const { return doc->harmonies().harmonies; }
    ObjHarmoniesHD hovered() const { return ObjHarmoniesHD::fromVariant(manager()->hover().data); }

    // Moves the mouse over the lane (hover follows).
    void hoverAt(QPoint p)
    {
        QCursor::setPos(lane->mapToGlobal(p));
        QMouseEvent move(QEvent::MouseMove, p, lane->mapToGlobal(p), Qt::NoButton, QGuiApplication::mouseButtons(),
                         QGuiApplication::queryKeyboardModifiers());
        QApplication::sendEvent(lane, &move);
        QApplication::processEvents();
    }
    // A mouse move with a button held.
    void dragTo(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        QCursor::setPos(lane->mapToGlobal(p));
        QMouseEvent move(QEvent::MouseMove, p, lane->mapToGlobal(p), Qt::NoButton, button,
                         QGuiApplication::queryKeyboardModifiers());
        QApplication::sendEvent(lane, &move);
    }
    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(lane, button, mods, p);
    }
    void release(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(lane, button, mods, p);
        QApplication::processEvents();
    }
    // Hover at from, press, move to to, release there.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        hoverAt(from);
        press(from, Qt::LeftButton, mods);
        dragTo(to);
        release(to, Qt::LeftButton, mods);
    }
    // Holds or releases a modifier key the way the window system reports it.
    void holdKey(Qt::Key key, Qt::KeyboardModifiers mods, bool down)
    {
        if (down)
            QTest::keyPress(view.get(), key, mods);
        else
            QTest::keyRelease(view.get(), key, Qt::NoModifier);
    }
    void key(Qt::Key k, bool down, bool autoRepeat = false)
    {
        QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, k, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(view.get(), &e);
    }
    // Gives the view the keyboard focus and waits until it has it.
    ::testing::AssertionResult focus()
    {
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        view->setFocus(Qt::OtherFocusReason);
        return testsupport::waitTrue("the view has the focus", [this] { return view->hasFocus(); }, 20000);
    }

    int stepCount() const { return doc->editor()->stepCount(); }
    QString lastStep() const
    {
        const auto& steps = doc->editor()->steps();
        return steps.isEmpty() ? QString() : steps.last().description;
    }

    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
    HarmonyWidget* lane = nullptr;
};

// The ranges of the track in list order as "begin-end" texts of whole
// notes ("0-1/4 1/2-1/1 ..."; zero as "0").
inline QString ranges(const QVector<RecogHarmony>& list)
{
    QStringList out;
    for (const RecogHarmony& h : list)
        out.append(h.begin.toString(true) + QLatin1Char('-') + h.end.toString(true));
    return out.join(QLatin1Char(' '));
}

} // namespace harmonytest
