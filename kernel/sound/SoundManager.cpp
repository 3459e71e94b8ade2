/*
 * Coordinates playback of a document: its recording goes through the synthesiser to the sound
 * output, its recognised notes through the sample player to the score-sound library.
 * setSoundState() creates the voices, opens the output and then either runs both players by the
 * clock or holds them at the cursor. The players fetch their content through waveCallbackFunc()
 * and midiCallbackFunc(), which read the settings under m_mutex. m_dTime0, m_dTimeStart and
 * m_dTempoF tie clock time to document time for both paths. stop() must come before the document
 * or the voices change.
 */
#include "sound/SoundManager.h"

#include "analysis/CSpecSample.h"
#include "analysis/CWaveSpectrum.h"
#include "app/App.h"
#include "app/Kernel.h"
#include "audio/CWavePool.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "lame/QLame.h"
#include "music/CTempoMap.h"
#include "frontend/ScoreSound.h"
#include "serializer/CSerializer.h"
#include "sound/CAsyncSoundSamplePlayer.h"
#include "sound/CDurSoundSynthX.h"
#include "sound/CSoundOutput.h"
#include "sound/CSoundSample.h"
#include "tools/Tools.h"

#include "records/ScoreSoundRecords.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QMutexLocker>
#include <QSettings>

#include <algorithm>
#include <climits>
#include <cmath>
#include <thread>

const char* const SoundManager::settingsGroup = "kernel/soundManager";

namespace {

// Rounding to the nearest integer, halves upwards.
int roundUp(double x)
{
    return int(std::floor(x + 0.5));
}

// The folders searched for the score-sound library: the program's folder,
// then (development builds only) the build tree's.
QStringList& libraryFolders()
{
    static QStringList folders;
    return folders;
}

QStringList scoreSoundFolders()
{
    if (!libraryFolders().isEmpty())
        return libraryFolders();
    QStringList folders{ QCoreApplication::applicationDirPath() };
#ifdef ONDIVO_DEV_LIBRARY_DIR
    const QString dev = QStringLiteral(ONDIVO_DEV_LIBRARY_DIR);
    if (!folders.contains(dev))
        folders.append(dev);
#endif
    return folders;
}

} // namespace

void SoundManager::setLibraryFolders(const QStringList& folders)
{
    // The constructor reads the folders once, so a change takes effect only for a manager created
    // afterwards. An empty list brings the standard folders back.
    libraryFolders() = folders;
}

SoundManager::SoundManager(QPointer<SoundManager>* owner)
    : QObject(nullptr)
{
    // Resources in a static library have to be registered explicitly before the metronome sounds
    // below can be opened by their resource path.
    Q_INIT_RESOURCE(ondivo_metronome);
    qRegisterMetaType<SoundManager::SoundState>("SoundManager::SoundState");
    qRegisterMetaType<RecogDoc*>("RecogDoc*");
    qRegisterMetaType<SoundManagConfig>("SoundManagConfig");
    qRegisterMetaType<SoundSettings>("SoundSettings");
    connect(&m_toneTimer, &VezEdaviv::ClockDelay::si_timeout, this, &SoundManager::tonesOff);
    if (owner)
        *owner = this;

    readSettings();
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &SoundManager::writeSettings);
    if (Kernel* kernel = Kernel::instance()) {
        if (DocManager* docs = kernel->docManager()) {
            connect(docs, &DocManager::si_docCreated, this, &SoundManager::on_docCreated);
            connect(docs, &DocManager::si_currDocChanged, this, &SoundManager::on_currDocChanged);
        }
    }

    m_pSoundOutput = new CSoundOutput();
    m_pSynth = new CDurSoundSynthX();
    connect(m_pSynth, &CDurSoundSynthX::si_playPos, this, &SoundManager::on_playPosWave);

    m_pMetronome1 = new CWavePool();
    m_pMetronomeX = new CWavePool();
    loadMetronome(m_pMetronome1, QStringLiteral(":/kernel/sound/sounds/metronome1.wpool"));
    loadMetronome(m_pMetronomeX, QStringLiteral(":/kernel/sound/sounds/metronomeX.wpool"));
    m_nLastMetronomeSample = -1;

    App* app = App::instance();
    m_pScoreSound = new VezEdaviv::ScoreSound(app ? app->language() : QStringLiteral("de"));
    m_pScoreSound->init(scoreSoundFolders(), false);
    m_pScoreSound->setDefaultDevice(ScoreSoundAbi::defaultSoundfontDevice());
    connect(m_pScoreSound, &VezEdaviv::ScoreSound::si_help, this, &SoundManager::on_help);
    // The MP3 decoder is looked for beside the program and in the system's
    // library folders; the score-sound folders would leave the latter out.
    VezEdaviv::QLame::setSearchFolders(VezEdaviv::QLame::defaultSearchFolders());

    m_pSamplePlayer = new CAsyncSoundSamplePlayer();
    m_pSamplePlayer->setScoreSound(m_pScoreSound);
    m_pSamplePlayer->setCallback(this, &SoundManager::midiCallbackFunc);
    // Direct connections, so both slots run in the thread that emits, without waiting for this
    // object's event loop.
    connect(m_pSamplePlayer, &CAsyncSoundSamplePlayer::si_noteOn, this, &SoundManager::on_noteOn,
            Qt::DirectConnection);
    connect(m_pSamplePlayer, &CAsyncSoundSamplePlayer::si_noteOff, this, &SoundManager::on_noteOff,
            Qt::DirectConnection);

    m_pTempoMap = new CTempoMap(1.0);
    // The track holds one empty set and serves every voice; the notes themselves come from
    // midiCallbackFunc().
    m_pSampleTrack = new CSoundSampleTrack();
    m_nSoundState = SoundStop;

    // Without a stored device the default soundfont is preferred. Failing that, a voice with a
    // default sound is created just to learn which device the library picks, and is deleted again;
    // the name found stays in m_config and is saved with it.
    if (m_config.midiOutDev.isEmpty()) {
        qDebug() << "SoundManager::SoundManager: m_sMidiOutDev is empty";
        if (hasDefaultSoundfont()) {
            m_config.midiOutDev = ScoreSoundAbi::defaultSoundfontDevice();
            qDebug() << "SoundManager::SoundManager: m_sMidiOutDev is empty - setting to default soundfont"
                     << m_config.midiOutDev;
        } else {
            ScoreSoundSound sound;
            QString device;
            const int h = m_pScoreSound->createVoice(sound, &device);
            if (h >= 0) {
                m_config.midiOutDev = device;
                m_pScoreSound->deleteVoice(h);
                qDebug() << "SoundManager::SoundManager: m_sMidiOutDev is empty - setting to" << device;
            }
        }
    }
}

SoundManager::~SoundManager()
{
    m_toneTimer.stop();
    // The synthesiser goes before the output it writes to and before the metronome pools its
    // callback hands out, the sample player before the tempo map and track it was given. The
    // library goes last, since tonesOff() and deleteVoices() still call it.
    delete m_pSynth;
    delete m_pSoundOutput;
    delete m_pMetronome1;
    delete m_pMetronomeX;
    delete m_pSamplePlayer;
    delete m_pTempoMap;
    delete m_pSampleTrack;
    tonesOff();
    deleteVoices();
    delete m_pScoreSound;
}

void SoundManager::loadMetronome(CWavePool* pool, const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "SoundManager: the metronome sound" << resource << "is missing";
        pool->setSize(0);
        return;
    }
    QDataStream stream(&file);
    CSerializer ser(stream, false, true);
    pool->serialize(ser);
}

// --- Settings and configuration ---------------------------------------------

void SoundManager::readSettings()
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(settingsGroup));
    m_config.serialize(&settings, QStringLiteral("config"), false);
    settings.endGroup();
}

void SoundManager::writeSettings()
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(settingsGroup));
    m_config.serialize(&settings, QStringLiteral("config"), true);
    settings.endGroup();
}

void SoundManager::setConfig(const SoundManagConfig& config)
{
    // Playback and feedback tones end first, because the voices they use may be deleted below.
    stopAndSignal();
    tonesOff();
    const bool newDevice = config.midiOutDev != m_config.midiOutDev;
    m_config = config;
    // The old device's voices and soundfonts are released at once; updateVoices() creates new
    // voices at the next start.
    if (newDevice) {
        qDebug() << "SoundManager::setConfig - unloading SF2";
        deleteVoices();
        m_pScoreSound->unloadSoundfonts();
    }
    emit si_configChanged(m_config);
}

SoundSettings SoundManager::soundSettings() const
{
    QMutexLocker lock(&m_mutex);
    return m_soundSettings;
}

void SoundManager::setSoundSettings(const SoundSettings& settings)
{
    SoundSettings old;
    {
        QMutexLocker lock(&m_mutex);
        old = m_soundSettings;
        m_soundSettings = settings;
    }
    // The new settings are already stored and the lock is free again, since updateVoicesVolPan()
    // reads them back through soundSettings().
    if (m_nSoundState != SoundStop)
        updateVoicesVolPan();
    // The position reached at the old tempo becomes the new start: begun at 10 s with tempo 1 and
    // changed 4 s later, playback continues from 14 s at the new tempo.
    if (m_nSoundState == SoundPlay && settings.tempo != old.tempo) {
        const double now = getTime();
        startAutoPlay((now - m_dTimeStart) * m_dTempoF + m_dTime0, now, settings.tempo);
    }
    emit si_soundSettingsChanged(settings);
}

int SoundManager::currVoice() const
{
    QMutexLocker lock(&m_mutex);
    return m_nCurrVoice;
}

void SoundManager::setCurrVoice(int voice)
{
    QMutexLocker lock(&m_mutex);
    m_nCurrVoice = voice;
}

// --- Documents ----------------------------------------------------------------

void SoundManager::on_docCreated(AbstractDoc* pDoc)
{
    if (pDoc)
        connect(pDoc, &AbstractDoc::si_changed, this, &SoundManager::on_docChanged);
}

void SoundManager::on_currDocChanged(AbstractDoc* pDoc)
{
    // The callbacks read m_pDoc during playback, so playback ends before the pointer changes.
    stopAndSignal();
    m_pDoc = qobject_cast<RecogDoc*>(pDoc);
    const double dur = m_pDoc ? m_pDoc->duration() : 0.0;
    if (dur != m_dTotalDur) {
        m_dTotalDur = dur;
        emit si_totalDurChanged(m_dTotalDur);
    }
    const double cursor = m_pDoc ? m_pDoc->playCursor() : 0.0;
    if (cursor != m_dPlayCursor) {
        m_dPlayCursor = cursor;
        emit si_playCursorChanged(m_dPlayCursor);
    }
}

void SoundManager::on_docChanged(int nFlags)
{
    Q_UNUSED(nFlags)
    if (m_nSoundState == SoundStop)
        return;
    // Volume and panorama may have changed. A held position is sent again with the force flag,
    // because the cursor itself has not moved.
    updateVoicesVolPan();
    if (m_nSoundState == SoundMouse)
        playSample(m_dPlayCursor, true);
}

// --- Playback state -------------------------------------------------------------

void SoundManager::stop()
{
#ifndef NDEBUG
    // Stopping waits for the playback threads, whose callbacks take the
    // document's locks: whoever stops must not hold them. (The callbacks
    // hold them for moments only, so another thread gets them at once.)
    if (m_pDoc && (m_pSynth->isRunning() || m_pSamplePlayer->isRunning())) {
        bool free = true;
        // The attempt is made from another thread, which fails on a lock the caller holds even if
        // the mutex is recursive. Joining before the check makes the plain bool sufficient.
        std::thread probe([this, &free] {
            for (QMutex* lock : { m_pDoc->soundLock(), m_pDoc->resultLock() }) {
                if (lock->tryLock(500))
                    lock->unlock();
                else
                    free = false;
            }
        });
        probe.join();
        Q_ASSERT_X(free, "SoundManager::stop", "playback stopped while holding the document's locks");
    }
#endif
    // The synthesiser writes into the output, so it stops before the output does.
    m_pSynth->stop();
    m_pSoundOutput->stop();
    m_pSamplePlayer->stop();
    m_nSoundState = SoundStop;
}

void SoundManager::stopAndSignal()
{
    if (m_nSoundState == SoundStop)
        return;
    stop();
    emit si_soundStateChanged(SoundStop);
}

void SoundManager::computeLatencies(const QString& device)
{
    // The faster path is held back by the difference so that both are heard together. With 200 ms
    // for the wave output and 50 ms for MIDI the notes wait 0.15 s, the recording does not wait,
    // and the larger latency is 0.2 s.
    const double w = m_config.waveOutLatMs / 1000.0;
    const double m = m_config.midiOutLatency(device) / 1000.0;
    m_dWaveDelay = 0.0;
    m_dMidiDelay = 0.0;
    if (w > m)
        m_dMidiDelay = w - m;
    else
        m_dWaveDelay = m - w;
    m_dMaxLatency = std::max(w, m);
}

bool SoundManager::setSoundState(SoundState state)
{
    const SoundState old = m_nSoundState;
    if (state == old)
        return true;
    // Within the last 0.1 s playing starts over: with a duration of 60 s, a cursor at 59.95 s goes
    // back to 0.
    if (state == SoundPlay && m_pDoc && m_dPlayCursor >= m_dTotalDur - 0.1)
        setPlayCursor(0.0);
    bool result = true;
    if (state == SoundStop) {
        stop();
    } else if (!m_pDoc) {
        m_sErr = tr("Kein Projekt geöffnet.");
        return false;
    } else {
        // Voices and output are built only when coming out of a stop; a change between playing and
        // holding keeps them. A failure returns with the state still SoundStop.
        if (old == SoundStop) {
            QString device;
            if (!updateVoices(m_sErr, device))
                return false;
            updatePitchShift();
            m_dWaveDelay = m_dMidiDelay = m_dMaxLatency = 0.0;
            m_dTime0 = m_dTimeStart = 0.0;
            m_dTempoF = 1.0;
            computeLatencies(device);
            if (!startWaveOutput(m_sErr)) {
                deleteVoices();
                return false;
            }
        }
        // Set before playback begins, since on_playPosWave() drops positions while the state is
        // not SoundPlay.
        m_nSoundState = state;
        if (state == SoundPlay) {
            if (old == SoundStop)
                m_pDoc->setPlayStart(m_dPlayCursor);
            startAutoPlay(m_dPlayCursor, getTime(), soundSettings().tempo);
        } else {
            playSample(m_dPlayCursor, false);
        }
    }
    if (m_nSoundState != old)
        emit si_soundStateChanged(m_nSoundState);
    return result;
}

bool SoundManager::startWaveOutput(QString& sErr)
{
    if (!m_pDoc) {
        sErr = tr("Kein Projekt geöffnet.");
        return false;
    }
    // Keeps the first callback from clicking for beats of an earlier playback.
    m_nLastMetronomeSample = -1;
    CWaveSpectrum* format = m_pDoc->spectrum(0);
    const bool stereo = m_pDoc->channelCount() == 2;
    const double bufLat = m_config.waveOutBufLatMs / 1000.0;
    // The ring holds at least 10 s and at least one second more than the latency: 200 ms gives 10
    // s, 9.5 s would give 10.5 s. Without a spectrum the rate falls back to 44100 Hz.
    m_pSoundOutput->setConfig(m_config.waveOutDev, stereo, format ? format->waveSampleRate() : 44100,
                              std::max(bufLat + 1.0, 10.0), bufLat);
    if (!m_pSoundOutput->start()) {
        sErr = m_pSoundOutput->errorText();
        return false;
    }
    const int stream = m_pSoundOutput->addStream();
    const int rate = std::max(1, m_config.waveOutIFFTRate);
    if (!m_pSynth->setup(m_pSoundOutput, stream, format, double(rate), m_config.waveOutPhaseCorrMode,
                         m_config.waveOutPhaseCorrParam, 0, m_pDoc->sampleCount() - 1, stereo, true, stereo, nullptr,
                         nullptr, &SoundManager::waveCallbackFunc, this, 1.0 / rate)) {
        sErr = m_pSynth->errorText();
        m_pSoundOutput->stop();
        return false;
    }
    return true;
}

void SoundManager::deleteVoices()
{
    for (int h : qAsConst(m_hVoices))
        m_pScoreSound->deleteVoice(h);
    m_hVoices.clear();
}

bool SoundManager::updateVoices(QString& sErr, QString& sDevice)
{
    sDevice.clear();
    deleteVoices();
    if (!m_pDoc) {
        sErr = tr("Kein Projekt geöffnet.");
        return false;
    }
    const VoiceTable& table = m_pDoc->voiceTable();
    for (int i = 0; i < table.voiceCount(); ++i) {
        ScoreSoundSound sound = table.voiceSounds().value(i);
        if (sound.device.isEmpty())
            sound.device = m_config.midiOutDev;
        QString device;
        const int h = m_pScoreSound->createVoice(sound, &device);
        if (h < 0) {
            sErr = m_pScoreSound->lastError();
            deleteVoices();
            return false;
        }
        // The device of the first voice stands for all when the latencies are computed.
        if (i == 0)
            sDevice = device;
        // The position in m_hVoices equals the voice's index in the table; the note slots and
        // midiCallbackFunc() translate handles back through it.
        m_hVoices.append(h);
    }
    updateVoicesVolPan();
    return true;
}

void SoundManager::updateVoicesVolPan()
{
    if (!m_pDoc)
        return;
    const VoiceTable& table = m_pDoc->voiceTable();
    // After voices were added or removed the handles no longer match the table, so nothing is set
    // until the next start rebuilds them.
    if (table.voiceCount() != m_hVoices.size() || m_hVoices.isEmpty())
        return;
    const SoundSettings s = soundSettings();
    double recGain = 0.0, synthGain = 0.0;
    s.mixGains(recGain, synthGain);
    for (int i = 0; i < m_hVoices.size(); ++i) {
        const ScoreSoundSound sound = table.voiceSounds().value(i);
        // A gain of 0.5, a MIDI volume of 1 and a sound volume of 101 give 50.5, rounded to 51.
        const int volume = std::clamp(roundUp(synthGain * s.midiVolume * sound.volume), 0, 127);
        m_pScoreSound->setVoiceVolPan(m_hVoices[i], volume, sound.panorama);
    }
}

void SoundManager::updatePitchShift()
{
    // Read once per start and kept, so a note-off is shifted back by the same amount as its
    // note-on.
    if (m_pDoc)
        m_nPitchShift = m_pDoc->stdPitchTranspose();
}

void SoundManager::startAutoPlay(double dTime0, double dTimeStart, double dTempoF)
{
    if (!m_pDoc)
        return;
    // Stored even when there are no voices, because playTime() and a tempo change compute from
    // these values.
    m_dTime0 = dTime0;
    m_dTimeStart = dTimeStart;
    m_dTempoF = dTempoF;
    m_pSynth->play(m_pDoc->timeToSample(dTime0), dTempoF, 0, -1, dTimeStart, m_dWaveDelay, m_dMaxLatency);
    // A transcription without voices plays its recording alone.
    if (m_hVoices.isEmpty()) {
        m_pSamplePlayer->stop();
        return;
    }
    QList<int> voices;
    QList<CSoundSampleTrack*> tracks;
    for (int h : qAsConst(m_hVoices)) {
        voices.append(h);
        tracks.append(m_pSampleTrack);
    }
    m_pSamplePlayer->playAuto(dTime0, dTempoF, 0.0, -1.0, m_pTempoMap, voices, tracks, dTimeStart, m_dMidiDelay,
                              m_dMaxLatency, 0, 0.0);
}

void SoundManager::playSample(double dTime, bool bForce)
{
    if (!m_pDoc)
        return;
    // Each path starts after its own delay. The notes are also given what remains of the larger
    // latency: 0.2 s less a delay of 0.15 s leaves 0.05 s.
    const double t = getTime();
    m_pSynth->schedulePosition(m_pDoc->timeToSample(dTime), t + m_dWaveDelay, bForce);
    for (int h : qAsConst(m_hVoices))
        m_pSamplePlayer->playSample(h, CSoundSample(), t + m_dMidiDelay, 0, m_pTempoMap->timeToRhythmT(dTime),
                                    m_dMaxLatency - m_dMidiDelay);
}

void SoundManager::setPlayCursor(double dTime)
{
    if (!m_pDoc)
        return;
    double t = dTime > 0.0 ? dTime : 0.0;
    t = std::min(t, m_pDoc->duration());
    m_pDoc->setPlayCursor(t);
    m_dPlayCursor = t;
    emit si_playCursorChanged(m_dPlayCursor);
    if (m_nSoundState == SoundPlay)
        startAutoPlay(m_dPlayCursor, getTime(), soundSettings().tempo);
    else if (m_nSoundState == SoundMouse)
        playSample(m_dPlayCursor, false);
}

void SoundManager::on_playPosWave(int nSample)
{
    if (m_nSoundState != SoundPlay || !m_pDoc)
        return;
    const double t = m_pDoc->sampleToTime(nSample);
    // The cursor is stored directly; setPlayCursor() would restart playback on every report.
    m_pDoc->setPlayCursor(t);
    m_dPlayCursor = t;
    emit si_playCursorChanged(m_dPlayCursor);
    if (nSample + 1 == m_pDoc->sampleCount())
        stopAndSignal();
}

double SoundManager::playTime() const
{
    if (m_nSoundState != SoundPlay)
        return m_dPlayCursor;
    // The latency is taken off in clock time, and the recording delay is scaled by the tempo:
    // started at 10 s, 2 s ago, with 0.2 s latency and 80 ms delay, tempo 1 gives 11.72 s and
    // tempo 0.5 gives 10.86 s.
    const double t = (getTime() - m_dTimeStart - m_dMaxLatency) * m_dTempoF + m_dTime0 -
                     m_config.recordBeatsLatMs / 1000.0 * m_dTempoF;
    const double r = std::min(m_dTotalDur, t);
    return r > 0.0 ? r : 0.0;
}

// --- Note relay -----------------------------------------------------------------

void SoundManager::on_noteOn(int hVoice, int nNote, int nVel, int nUserData, double dUserData)
{
    // Handles that are not in the list belong to no voice of the document and are ignored. Taking
    // the shift off gives the document's own pitch.
    const int i = m_hVoices.indexOf(hVoice);
    if (i >= 0)
        emit si_noteOn(m_pDoc, i, nNote - m_nPitchShift, nVel, dUserData, nUserData);
}

void SoundManager::on_noteOff(int hVoice, int nNote)
{
    const int i = m_hVoices.indexOf(hVoice);
    if (i >= 0)
        emit si_noteOff(m_pDoc, i, nNote - m_nPitchShift);
}

void SoundManager::on_help(const QString& sTarget)
{
    emit si_help(sTarget);
}

// --- Callbacks ------------------------------------------------------------------

void SoundManager::waveCallbackFunc(void* pUserData, int nInd, CSpecSample& sample0, CSpecSample& sample1,
                                    QList<CDurSoundXMixPool>& mixPools)
{
    auto* self = static_cast<SoundManager*>(pUserData);
    RecogDoc* doc = self->m_pDoc;
    if (!doc)
        return;
    const SoundSettings s = self->soundSettings();
    double recGain = 0.0, synthGain = 0.0;
    s.mixGains(recGain, synthGain);
    const double g = s.waveVolume * recGain;

    auto copyScaled = [g](const CWaveSpectrum* spectrum, int index, CSpecSample& out) {
        if (!spectrum || index < 0 || index >= spectrum->numSamples())
            return;
        const CSpecSample& src = spectrum->sample(index);
        if (out.size() != src.size())
            out.resize(src.size());
        out.copyFrom(src);
        out.scaleAmpl(g);
    };
    copyScaled(doc->spectrum(0), nInd, sample0);
    if (doc->channelCount() == 2)
        copyScaled(doc->spectrum(1), nInd, sample1);

    // A beat clicks when it lies after the last index and not after this one: going from 100 to
    // 102, a beat at 101 or 102 qualifies and one at 100 does not. The first callback and a jump
    // backwards give no click, and one call adds at most one.
    const int last = self->m_nLastMetronomeSample;
    if (s.beatClicks && last >= 0 && last < nInd) {
        QMutexLocker lock(doc->soundLock());
        const QVector<BeatInfo>& beats = doc->beatTable().beats;
        const auto it = std::upper_bound(beats.begin(), beats.end(), last,
                                         [](int v, const BeatInfo& b) { return v < b.position; });
        if (it != beats.end() && it->position <= nInd) {
            CDurSoundXMixPool pool;
            pool.pool = it->beat == 0 ? self->m_pMetronome1 : self->m_pMetronomeX;
            pool.volume = s.metronomeVolume;
            mixPools.append(pool);
        }
    }
    // Updated with clicks switched off as well, so switching them on does not sound a beat passed
    // long ago.
    self->m_nLastMetronomeSample = nInd;
}

void SoundManager::midiCallbackFunc(void* pUserData, int hVoice, int nClass, double dRhythmT, CSoundSample& sample)
{
    Q_UNUSED(nClass)
    auto* self = static_cast<SoundManager*>(pUserData);
    SoundSettings s;
    int currVoice = 0;
    {
        // Both values are copied under one short lock, which is released before the document's
        // locks are taken.
        QMutexLocker lock(&self->m_mutex);
        s = self->m_soundSettings;
        currVoice = self->m_nCurrVoice;
    }
    // Cleared first, so each early return below means silence for this voice.
    sample.notes.clear();
    if (s.waveMidi == 0)
        return;
    const int i = self->m_hVoices.indexOf(hVoice);
    if (i < 0 || !s.playVoices.contains(i, currVoice))
        return;
    RecogDoc* doc = self->m_pDoc;
    if (!doc)
        return;
    // dRhythmT belongs to the player's own tempo map, not to the document's beats, so it goes
    // through seconds before the beat table converts it.
    const double t = self->m_pTempoMap->rhythmTToTime(dRhythmT);
    const double c = 12.0 * std::log2(doc->stdPitch() / 440.0);
    const int shift = self->m_nPitchShift;
    // What the whole semitones of the shift leave over: at 442 Hz with shift 0 the deviation is
    // 0.0785 semitones, sent as 79 thousandths.
    const int fine = roundUp((c - shift) * 1000.0);

    // Both locks are held to the end because the list and the tones used below are the document's
    // own data. Code that needs both must take them in this order to avoid a deadlock.
    QMutexLocker soundLock(doc->soundLock());
    QMutexLocker resultLock(doc->resultLock());
    const RecogResult& result = doc->result();
    if (i >= result.tones.size())
        return;
    const std::vector<int>* list = nullptr;
    // Quantised playback looks tones up by rhythm time, otherwise by sample; a voice or position
    // without an entry stays silent.
    if (s.quantised) {
        if (i < result.rhythmIndex.size())
            list = result.rhythmIndex[i].bucketAt(doc->beatTable().timeToRhythmT(t));
    } else if (i < result.sampleIndex.size()) {
        list = result.sampleIndex[i].bucketAt(doc->timeToSample(t));
    }
    if (!list)
        return;
    const QVector<RecogTone>& tones = result.tones[i];
    for (int index : *list) {
        if (index < 0 || index >= tones.size())
            continue;
        const RecogTone& tone = tones[index];
        const int p = tone.pitch + shift;
        if (p < 0 || p > 127)
            continue;
        bool present = false;
        // The notes are kept in ascending pitch with one entry per pitch: 64 goes between 60 and
        // 67, and a second 64 is dropped in favour of the first.
        int at = 0;
        for (; at < sample.notes.size(); ++at) {
            if (sample.notes[at].pitch == p) {
                present = true;
                break;
            }
            if (sample.notes[at].pitch > p)
                break;
        }
        if (present)
            continue;
        CSoundSample::Note note;
        note.pitch = std::uint8_t(p);
        note.velocity = std::uint8_t(s.velocities ? std::clamp(tone.velocity, 0, 127) : 100);
        note.fine = std::int16_t(fine);
        const double begin = tone.rhythmBegin.toDouble();
        // Pitch is at most 127, so the factor 200 keeps pitch and begin apart: pitch 60 starting
        // at 0.25 gives 60 + 200 x 384 = 76860. A repeated pitch with another begin thus counts as
        // a new note.
        note.identity = p + 200 * roundUp(begin * 1536.0);
        note.userInt = index;
        note.userDouble = s.quantised ? doc->beatTable().rhythmTToTime(begin) : doc->sampleToTime(tone.beginSample);
        sample.notes.insert(at, note);
    }
}

// --- Feedback tones ---------------------------------------------------------------

void SoundManager::playFeedbackTones(const QList<FeedbackTone>& tones, double dStdPitch, bool bScaleVol,
                                     bool bSettingsVel, bool bAutoOff)
{
    tonesOff();
    if (tones.isEmpty())
        return;
    // The reference pitch is split into whole semitones and a rest: 415 Hz gives -1.0127, so pitch
    // 60 is played as 59 with a fine value of -13.
    const double c = 12.0 * std::log2(dStdPitch / 440.0);
    const int s = roundUp(c);
    const SoundSettings settings = soundSettings();
    for (const FeedbackTone& tone : tones) {
        ScoreSoundSound sound = tone.sound;
        if (bScaleVol)
            sound.volume = std::clamp(roundUp(sound.volume * settings.midiVolume), 0, 127);
        if (sound.device.isEmpty())
            sound.device = m_config.midiOutDev;
        // One handle per tone, so that m_feedbackVoices[i] below belongs to tones[i].
        m_feedbackVoices.append(m_pScoreSound->createVoice(sound, nullptr));
    }
    QList<VezEdaviv::NoteRequest> requests;
    for (int i = 0; i < tones.size(); ++i) {
        const int p = tones[i].pitch + s;
        if (p < 0 || p > 127)
            continue;
        const int velocity = (bSettingsVel && !settings.velocities) ? 100 : tones[i].velocity;
        requests.append(VezEdaviv::NoteRequest{ m_feedbackVoices[i], p, velocity, roundUp((c - s) * 1000.0) });
    }
    m_feedbackNotes = m_pScoreSound->playNotes(requests, INT_MIN);
    // Without the timer the tones sound until tonesOff() or the next call.
    if (bAutoOff)
        m_toneTimer.start();
}

void SoundManager::tonesOff()
{
    // A timeout still pending from earlier tones would cut off the ones played next.
    m_toneTimer.stop();
    if (!m_pScoreSound)
        return;
    m_pScoreSound->stopNotes(m_feedbackNotes);
    m_feedbackNotes.clear();
    for (int h : qAsConst(m_feedbackVoices))
        m_pScoreSound->deleteVoice(h);
    m_feedbackVoices.clear();
}

// --- Sound-library services ---------------------------------------------------------

void SoundManager::soundNames(const ScoreSoundSound& sound, QString& name, QString& description)
{
    m_pScoreSound->soundNames(sound, name, description);
}

bool SoundManager::selectSound(ScoreSoundSound& sound, QWidget* anchor, bool a, bool b)
{
    return m_pScoreSound->selectSound(sound, anchor, a, b);
}

bool SoundManager::selectDevice(ScoreSoundSound& sound, QWidget* anchor, bool a, bool b)
{
    return m_pScoreSound->selectDevice(sound, anchor, a, b);
}

void SoundManager::playSoundTest(const ScoreSoundSound& sound, bool single)
{
    m_pScoreSound->playSoundTest(sound, single);
}

void SoundManager::configureSoundfont(QWidget* parent)
{
    // Everything that uses the library's voices is released before the dialog may change the
    // soundfonts; the next start creates the voices again.
    stopAndSignal();
    deleteVoices();
    tonesOff();
    m_bSoundfontDialog = true;
    m_pScoreSound->soundfontDialog(parent, true, QString(), QString(), false);
    m_bSoundfontDialog = false;
}

void SoundManager::installDefaultSoundfont(QWidget* parent)
{
    stopAndSignal();
    deleteVoices();
    tonesOff();
    if (!hasDefaultSoundfont())
        m_pScoreSound->installDefaultSoundfont(parent, false);
}

bool SoundManager::hasDefaultSoundfont()
{
    return m_pScoreSound->deviceNames().contains(ScoreSoundAbi::defaultSoundfontDevice());
}

QWidget* SoundManager::createTemplateEditor()
{
    return m_pScoreSound->createTemplateEditor(nullptr);
}

void SoundManager::setSoundLibraryIcons(const QList<int>& ids, const QList<QIcon>& icons)
{
    m_pScoreSound->setIcons(ids.toVector(), icons.toVector());
}
