#pragma once

// The program's kernel and GUI with the sound bar in the main window and a
// transcription (from the transcription text helper) over a synthesised
// recording: the scene of the sound bar's tests. All sound goes into a
// capture folder ("wave.wav" the recording, "notes.wav" the tones), so no
// sound card is needed.

#include "../../kernel/export/QStringPrint.h"
#include "../../kernel/export/TranscriptionText.h"
#include "../../kernel/sound/SoundTestAudio.h"

#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "app/Kernel.h"
#include "audio/CWavePool.h"
#include "bars/SoundBar.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "managers/DisplayManager.h"
#include "managers/GuiDocManager.h"
#include "records/ScoreSoundRecords.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "sound/SoundManager.h"
#include "views/RecogView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace soundbartest {

constexpr int kRate = 22050;

// Three voices held through the piece (4/4 at 120: a whole note lasts 2 s):
// C5, F#4 and A3, none a harmonic of another.
inline QString heldVoices()
{
    return QStringLiteral("staves treble:2 bass\n"
                          "voice 0: 72@0-6\n"
                          "voice 1: 66@0-6\n"
                          "voice 2: 57@0-6\n");
}

inline double midiHz(int pitch)
{
    return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

// A transcription over a synthesised recording of a sine of recordingHz,
// 100 spectrum samples a second, with a beat every half second (four to the
// bar).
inline std::unique_ptr<RecogDoc> soundDoc(const QString& text = heldVoices(), double seconds = 12.0,
                                          double recordingHz = 440.0)
{
    const int n = int(seconds * kRate);
    CWavePool pool(n);
    pool.setSampleRate(kRate);
    for (int i = 0; i < n; ++i)
        pool.samples()[size_t(i)] = float(0.3 * std::sin(2.0 * M_PI * recordingHz * i / kRate));
    QString error;
    std::unique_ptr<CWaveSpectrum> spectrum(Wave_createFFTSpectrumFromPool(
        &pool, nullptr, 1, 0, n - 1, 2048, 100.0, 1, 2.0, true, false, 0.0, &error, nullptr));
    EXPECT_TRUE(spectrum) << error.toStdString();
    std::unique_ptr<RecogDoc> doc = transcriptiontext::doc(text);
    const int samples = spectrum ? spectrum->numSamples() : int(seconds * 100);
    doc->setAnalysisFormat(3, 1, samples, samples / 100.0);
    if (spectrum)
        doc->setSpectrum(0, spectrum.release());
    BeatTable& beats = doc->beatTable();
    beats.sampleCount = samples;
    beats.beats.clear();
    for (int k = 0; 50 * k < samples; ++k)
        beats.beats.append(BeatInfo{ 50 * k, k / 4, k % 4 });
    return doc;
}

// The score-sound device of the tests: the small soundfont where it is
// installed, else the default one.
inline QString soundBarTestDevice()
{
    if (QFileInfo::exists(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")))
        return QStringLiteral("SF2: TimGM6mb");
    return ScoreSoundAbi::defaultSoundfontDevice();
}

// Waits for a condition with a generous deadline, letting events run.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Answers the next modal widget that appears with fn, from a timer; the
// text of a message box answered so is kept in *text when given.
inline void answerNextModal(const std::function<void(QWidget*)>& fn)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fn]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        fn(modal);
    });
    timer->start();
}

// Closes the next message box, keeping its title and text.
inline void closeNextMessageBox(QString* title, QString* text)
{
    answerNextModal([title, text](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            *title = box->windowTitle();
            *text = box->text();
        }
        QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
}

struct SoundBarScene
{
    // wizard: the assistant mode (with the start side bar hidden, so that
    // the bar shows).
    explicit SoundBarScene(bool wizard = false, bool withDoc = true, bool show = true)
    {
        QSettings settings;
        settings.remove(QStringLiteral("gui"));
        settings.remove(QStringLiteral("kernel/soundManager"));
        RecogView::setIntroTimeScale(0.0);
        SoundManager::setLibraryFolders({ QStringLiteral(ONDIVO_BIN_DIR) });
        kernel = std::make_unique<Kernel>();
        SoundManagConfig config = sound()->config();
        config.midiOutDev = soundBarTestDevice();
        config.waveOutLatMs = 50;
        config.midiOutLatMs = 50;
        sound()->setConfig(config);
        gui = std::make_unique<Gui>();
        // The tests play through the small soundfont: the hint on the
        // default one, which the GUI's last start-up stage would show in the
        // middle of a test, is switched off (its own tests switch it on).
        DisplayManagConfig hints = gui->displayManager()->config();
        hints.dontShowSF2Hint = true;
        gui->displayManager()->setConfig(hints);
        gui->setStartVisible(false);
        gui->setWizardMode(wizard);
        if (show) {
            window()->showNormal();
            window()->resize(1000, 700);
            window()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window()));
        }
        if (withDoc)
            openDoc();
    }
    ~SoundBarScene()
    {
        if (kernel)
            sound()->setSoundState(SoundManager::SoundStop);
        gui.reset();
        kernel.reset();
        SoundManager::setLibraryFolders({});
        RecogView::setIntroTimeScale(1.0);
    }
    SoundBarScene(const SoundBarScene&) = delete;
    SoundBarScene& operator=(const SoundBarScene&) = delete;

    // A new transcription becomes the current document with its view.
    RecogDoc* openDoc(std::unique_ptr<RecogDoc> doc = soundDoc())
    {
        RecogDoc* raw = doc.get();
        kernel->docManager()->addDoc(doc.release());
        QApplication::processEvents();
        return raw;
    }
    RecogView* view() const { return qobject_cast<RecogView*>(gui->guiDocManager()->currView()); }
    MainWindow* window() const { return gui->mainWindow(); }
    SoundBar* bar() const { return window()->soundBar(); }
    SoundManager* sound() const { return kernel->soundManager(); }
    QAction* action(const char* name) const
    {
        QAction* a = bar()->findChild<QAction*>(QLatin1String(name));
        EXPECT_TRUE(a) << name;
        return a;
    }
    QString iconName(const char* name) const { return action(name)->property("iconName").toString(); }
    // The sound settings of the view with one change.
    void changeSettings(const std::function<void(SoundSettings&)>& fn) const
    {
        SoundSettings s = view()->soundSettings();
        fn(s);
        view()->setSoundSettings(s);
    }

    CaptureFolder capture; // before the kernel: its output goes there
    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<Gui> gui;
};

} // namespace soundbartest
