#pragma once

// The transcription view of the overlay tests: a view of a transcription from
// the text helper, optionally with the program's sound manager serving it
// (sound into a capture folder, no sound card needed), and its tone carpet
// painted into a recording paint device.

#include "../ViewSoundKernel.h"
#include "OverlayPaintRecorder.h"

#include "scrollzoom/ScrollZoomWidget.h"
#include "sound/SoundManager.h"
#include "views/ObjManager.h"
#include "views/ToneWidget.h"

#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <memory>

namespace overlaytest {

// A view of three voices (4/4 at 120, 10 s) with 100 pixels a second on the
// carpet. With sound, the sound manager plays the document (a synthesised
// 440 Hz recording under it).
class OverlayView
{
public:
    explicit OverlayView(bool withSound = false, QSize size = QSize(900, 600))
    {
        if (withSound) {
            doc = viewtest::makeDocWithRecording();
            soundKernel = std::make_unique<viewtest::SoundKernel>(doc.get());
            sound = soundKernel->sound;
        } else {
            doc = viewtest::makeDoc();
        }
        view = viewtest::makeView(doc.get(), size);
        viewtest::settleLayout(view.get());
        carpet = view->toneWidget();
        manager = carpet->objManager();
        time = view->scrollZoomWidget(RecogView::ZoomTime);
        // Background and tone boxes shown, as after the introduction.
        RecogViewSettings vs = view->viewSettings();
        vs.showBackgr = true;
        vs.showTones = true;
        view->setViewSettings(vs);
        // 100 pixels a second, from time 0.
        view->setZoom(RecogView::ZoomTime, 1.0);
        time->setX1(0.0);
        QApplication::processEvents();
    }
    ~OverlayView()
    {
        if (soundKernel)
            soundKernel->stop();
        view.reset();
        soundKernel.reset();
        doc.reset();
    }

    // The carpet painted into a recorder.
    void render(overlaypaint::PaintRecorder& rec) const { carpet->render(&rec); }

    // Mouse input to the carpet as the window system delivers it (the
    // application then knows the modifiers held).
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QMouseEvent e(type, pos, carpet->mapToGlobal(pos), button, buttons, mods);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(carpet, &e);
    }
    void press(QPoint pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        mouse(QEvent::MouseButtonPress, pos, button, button, mods);
    }
    void move(QPoint pos, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        mouse(QEvent::MouseMove, pos, Qt::NoButton, buttons, mods);
    }
    void release(QPoint pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        mouse(QEvent::MouseButtonRelease, pos, button, Qt::NoButton, mods);
    }

    // A point of the carpet at a time and pitch.
    QPoint at(double seconds, double pitch) const
    {
        return QPoint(int(std::lround(view->timeToPix(seconds, true))), int(std::lround(view->pitchToY(pitch))));
    }

    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<viewtest::SoundKernel> soundKernel;
    SoundManager* sound = nullptr;
    std::unique_ptr<RecogView> view;
    ToneWidget* carpet = nullptr;
    ObjManager* manager = nullptr;
    ScrollZoomWidget* time = nullptr;
};

} // namespace overlaytest
