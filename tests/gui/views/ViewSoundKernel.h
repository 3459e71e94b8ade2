#pragma once

// Views with the program's sound manager: a transcription over a recording
// and a kernel whose sound manager plays it into a capture folder (no sound
// card needed).

#include "ViewTestDoc.h"

#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "app/Kernel.h"
#include "audio/CWavePool.h"
#include "records/ScoreSoundRecords.h"
#include "sound/SoundManager.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace viewtest {

// A transcription of three voices over a synthesised 10-second recording
// (440 Hz), 100 spectrum samples a second.
inline std::unique_ptr<RecogDoc> makeDocWithRecording()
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
    auto doc = makeDoc(threeVoices(), 3, columns, columns / 100.0);
    if (spectrum)
        doc->setSpectrum(0, spectrum.release());
    return doc;
}

// The program's kernel with its sound manager serving doc: sound goes into
// a capture folder of its own, with the installed soundfont (else the
// default one) and 50 ms latencies. stop() stops playback; the kernel
// leaves the document when it goes (after the views) and puts the capture
// setting back.
class SoundKernel
{
public:
    explicit SoundKernel(AbstractDoc* doc)
    {
        m_hadCapture = qEnvironmentVariableIsSet("ONDIVO_AUDIO_CAPTURE");
        m_capture = qgetenv("ONDIVO_AUDIO_CAPTURE");
        qputenv("ONDIVO_AUDIO_CAPTURE", m_dir.path().toLocal8Bit());
        SoundManager::setLibraryFolders({ QStringLiteral(ONDIVO_BIN_DIR) });
        m_kernel = std::make_unique<Kernel>();
        sound = m_kernel->soundManager();
        SoundManagConfig config = sound->config();
        config.midiOutDev = QFileInfo::exists(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"))
            ? QStringLiteral("SF2: TimGM6mb")
            : ScoreSoundAbi::defaultSoundfontDevice();
        config.waveOutLatMs = 50;
        config.midiOutLatMs = 50;
        sound->setConfig(config);
        m_attached = QMetaObject::invokeMethod(sound, "on_currDocChanged", Qt::DirectConnection,
                                               Q_ARG(AbstractDoc*, doc));
    }
    ~SoundKernel()
    {
        QMetaObject::invokeMethod(sound, "on_currDocChanged", Qt::DirectConnection, Q_ARG(AbstractDoc*, nullptr));
        m_kernel.reset();
        SoundManager::setLibraryFolders({});
        if (m_hadCapture)
            qputenv("ONDIVO_AUDIO_CAPTURE", m_capture);
        else
            qunsetenv("ONDIVO_AUDIO_CAPTURE");
    }
    SoundKernel(const SoundKernel&) = delete;
    SoundKernel& operator=(const SoundKernel&) = delete;

    // Whether the sound manager took the document.
    bool attached() const { return m_attached; }
    void stop() { sound->setSoundState(SoundManager::SoundStop); }

    SoundManager* sound = nullptr;

private:
    QTemporaryDir m_dir;
    bool m_hadCapture = false;
    QByteArray m_capture;
    std::unique_ptr<Kernel> m_kernel;
    bool m_attached = false;
};

} // namespace viewtest
