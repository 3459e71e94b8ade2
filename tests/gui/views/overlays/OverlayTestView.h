#pragma once

// The transcription view of the overlay tests: a view of a transcription from
// the text helper, optionally with the program's sound manager serving it
// (sound into a capture folder, no sound card needed), and its tone carpet
// painted into a recording paint device.

#include "../ViewTestDoc.h"
#include "OverlayPaintRecorder.h"

#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "app/Kernel.h"
#include "audio/CWavePool.h"
#include "scoresound/ScoreSoundRecords.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "sound/SoundManager.h"
#include "views/ObjManager.h"
#include "views/ToneWidget.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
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
            m_hadCapture = qEnvironmentVariableIsSet("ONDIVO_AUDIO_CAPTURE");
            m_capture = qgetenv("ONDIVO_AUDIO_CAPTURE");
            qputenv("ONDIVO_AUDIO_CAPTURE", m_dir.path().toLocal8Bit());
            SoundManager::setLibraryFolders({ QStringLiteral(ONDIVO_BIN_DIR) });
            kernel = std::make_unique<Kernel>();
            sound = kernel->soundManager();
            SoundManagConfig config = sound->config();
            config.midiOutDev = QFileInfo::exists(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"))
                ? QStringLiteral("SF2: TimGM6mb")
                : ScoreSoundAbi::defaultSoundfontDevice();
            config.waveOutLatMs = 50;
            config.midiOutLatMs = 50;
            sound->setConfig(config);
            doc = docWithRecording();
            QMetaObject::invokeMethod(sound, "on_currDocChanged", Qt::DirectConnection,
                                      Q_ARG(AbstractDoc*, doc.get()));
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
        if (sound)
            sound->setSoundState(SoundManager::SoundStop);
        view.reset();
        if (sound)
            QMetaObject::invokeMethod(sound, "on_currDocChanged", Qt::DirectConnection,
                                      Q_ARG(AbstractDoc*, nullptr));
        kernel.reset();
        doc.reset();
        if (sound) {
            SoundManager::setLibraryFolders({});
            if (m_hadCapture)
                qputenv("ONDIVO_AUDIO_CAPTURE", m_capture);
            else
                qunsetenv("ONDIVO_AUDIO_CAPTURE");
        }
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

    // A transcription over a synthesised 10-second recording (440 Hz), 100
    // spectrum samples a second.
    static std::unique_ptr<RecogDoc> docWithRecording()
    {
        const int rate = 22050;
        const int n = 10 * rate;
        CWavePool pool(n);
        pool.setSampleRate(rate);
        for (int i = 0; i < n; ++i)
            pool.samples()[size_t(i)] = float(0.3 * std::sin(2.0 * M_PI * 440.0 * i / rate));
        QString error;
        std::unique_ptr<CWaveSpectrum> spectrum(Wave_createFFTSpectrumFromPool(
            &pool, nullptr, 1, 0, n - 1, 2048, 100.0, 1, 2.0, true, false, 0.0, &error, nullptr));
        const int columns = spectrum ? spectrum->numSamples() : 1000;
        auto doc = viewtest::makeDoc(viewtest::threeVoices(), 3, columns, columns / 100.0);
        if (spectrum)
            doc->setSpectrum(0, spectrum.release());
        return doc;
    }

    std::unique_ptr<Kernel> kernel;
    SoundManager* sound = nullptr;
    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
    ToneWidget* carpet = nullptr;
    ObjManager* manager = nullptr;
    ScrollZoomWidget* time = nullptr;

private:
    QTemporaryDir m_dir;
    bool m_hadCapture = false;
    QByteArray m_capture;
};

} // namespace overlaytest
