/*
 * Turns voices and notes into FluidSynth calls. A voice gets its channel in createVoice and its
 * sound in loadVoiceSounds; startNotes and stopNotes then work with note ids. Without a capture
 * sink, notes reach the synth straight away and an audio driver pulls the sound. With a sink they
 * enter a queue as timed events, and the thread in renderLoop takes them out and renders the audio
 * itself. Where both mutexes are needed, m_mutex is taken before m_eventMutex; the renderer locks
 * only the latter. One global engine exists between start and shutdown.
 */
#include "ZezererEngine.h"

#include "ZezererSoundfonts.h"
#include "audioout/CCaptureSink.h"

#include <QDebug>
#include <QMutexLocker>

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace ScoreSoundAbi;

namespace {

// Owned by start and shutdown; instance hands out the bare pointer, which must not be kept beyond
// shutdown.
ZezererEngine* g_engine = nullptr;

// The synth's own chatter stays out of the program's output; warnings and
// errors go to the program's warnings.
void synthLog(int level, const char* message, void*)
{
    // FluidSynth's levels fall as severity rises, so this lets panic, error and warning through.
    if (level <= FLUID_WARN)
        qWarning("zezerer: %s", message);
}

int clampInt(int v, int lo, int hi)
{
    return std::max(lo, std::min(hi, v));
}

} // namespace

ZezererEngine* ZezererEngine::instance()
{
    return g_engine;
}

void ZezererEngine::start()
{
    if (!g_engine)
        g_engine = new ZezererEngine();
}

void ZezererEngine::shutdown()
{
    delete g_engine;
    g_engine = nullptr;
}

// Event times and m_t0 both come from this clock, so their difference is meaningful. Being steady,
// it does not jump when the system time is set.
double ZezererEngine::now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ZezererEngine::ZezererEngine()
    : m_channelUsed(channelCount, false)
    , m_defaultDevice(defaultSoundfontDevice())
{
    // Set before the first FluidSynth object is made, so that messages from its creation already
    // take this route. A null handler silences a level.
    fluid_set_log_function(FLUID_PANIC, synthLog, nullptr);
    fluid_set_log_function(FLUID_ERR, synthLog, nullptr);
    fluid_set_log_function(FLUID_WARN, synthLog, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);

    m_settings = new_fluid_settings();
    // The synth takes its channel count from the settings when it is created, so this has to
    // precede new_fluid_synth. Each voice occupies one of these channels.
    fluid_settings_setint(m_settings, "synth.midi-channels", channelCount);
    fluid_settings_setnum(m_settings, "synth.sample-rate", m_rate);
    fluid_settings_setint(m_settings, "synth.chorus.active", 0);
    fluid_settings_setnum(m_settings, "synth.gain", 0.5);
    m_synth = new_fluid_synth(m_settings);
    // A new synth's effects do not always start from a clean state: now and
    // then its first blocks come out as invalid values (full-scale noise on
    // every pitch) until the reverb has settled. A reset before the first
    // block clears them.
    fluid_synth_system_reset(m_synth);
    m_soundfontFiles = ZezererSoundfonts::scan();

    const QByteArray capture = qgetenv("ONDIVO_AUDIO_CAPTURE");
    if (!capture.isEmpty()) {
        // Once m_sink is set, openDriver does nothing and notes are queued instead of played
        // directly.
        m_sink = std::make_unique<CCaptureSink>(QString::fromLocal8Bit(capture), QStringLiteral("notes"));
        // A short buffer keeps the rendering close to the clock, well within
        // the delay of the notes.
        m_sink->setBufferSize(int(0.03 * m_rate) * 4);
        // The capture is the record of what was rendered on the engine's
        // clock: a rendering thread that a busy machine holds up must not cut
        // gaps into the notes, so the capture waits for it.
        m_sink->setWaitsForData(true);
        // Started last, because renderLoop uses the synth, the sink and the queue from its first
        // pass on.
        m_renderer = std::thread([this] { renderLoop(); });
        return;
    }
}

void ZezererEngine::openDriver()
{
    // The device is opened with the first voice, so that a program that
    // never plays a note never touches it.
    if (m_driverTried || m_sink)
        return;
    // Set before the attempt, so a machine without a sound device is probed once and not again
    // with every voice.
    m_driverTried = true;
    for (const char* driver : { "pulseaudio", "alsa" }) {
        fluid_settings_setstr(m_settings, "audio.driver", driver);
        // The driver is picked by the setting made just before, so the order of these two calls
        // matters. Null means that this one could not be opened and the next is tried.
        m_driver = new_fluid_audio_driver(m_settings, m_synth);
        if (m_driver)
            break;
    }
    if (!m_driver)
        qWarning("zezerer: no sound device; voices and notes work silently");
}

// The order matters: the renderer is joined before the sink is stopped, since it writes to it, and
// the driver goes before the synth it pulls audio from. The settings go last, as both were created
// from them.
ZezererEngine::~ZezererEngine()
{
    m_stop = true;
    if (m_renderer.joinable())
        m_renderer.join();
    if (m_sink)
        m_sink->stop();
    if (m_driver)
        delete_fluid_audio_driver(m_driver);
    delete_fluid_synth(m_synth);
    delete_fluid_settings(m_settings);
}

// Fills pcm with interleaved stereo: left samples at even places, right ones at odd places. 100
// frames give 200 values; 0 frames just empty the buffer.
void ZezererEngine::renderFrames(int frames, std::vector<std::int16_t>& pcm)
{
    pcm.resize(size_t(frames) * 2);
    if (frames > 0)
        fluid_synth_write_s16(m_synth, frames, pcm.data(), 0, 2, pcm.data(), 1, 2);
}

// Reads the atomic count rather than m_notes, so the renderer need not wait for m_mutex. stopNotes
// queues its event before it lowers the count, so a note being ended does not look like idleness
// in between.
bool ZezererEngine::hasWork()
{
    if (m_heldNotes.load() > 0)
        return true;
    QMutexLocker lock(&m_eventMutex);
    return !m_events.empty();
}

void ZezererEngine::renderLoop()
{
    // 44100 / 100 gives 441 frames, or 10 ms; captureHold of 1.0 s then makes 100 periods.
    const int period = m_rate / 100;
    const int holdPeriods = int(std::lround(captureHold * 100));
    std::vector<std::int16_t> block;
    std::vector<std::int16_t> part;
    bool capturing = false;
    bool warned = false;
    int quietPeriods = 0;
    double flushUntil = -1.0;
    for (;;) {
        bool draining = false;   // stopping: nothing more to render
        if (m_stop) {
            // The notes already started reach the capture before it closes
            // (for half a second at most), even when they were ended at once.
            if (!capturing && !m_captureWanted)
                break;
            // The deadline is fixed on the first pass after m_stop; later passes leave it alone,
            // so the wait cannot extend itself.
            if (flushUntil < 0.0)
                flushUntil = now() + 0.5;
            if (now() > flushUntil)
                break;
            // While m_t0 is negative not even the opening silence is written, and an empty buffer
            // would wrongly look like a finished one.
            if (capturing && m_t0 >= 0.0) {
                bool pending = false;
                {
                    QMutexLocker lock(&m_eventMutex);
                    pending = !m_events.empty();
                }
                // A completely free buffer means the sink has taken everything written to it.
                if (!pending && m_sink->bytesFree() >= m_sink->bufferSize())
                    break;
                // With the queue empty no further sound is rendered; the loop merely waits for the
                // buffer to run dry or the deadline to pass.
                draining = !pending;
            }
        }
        if (!capturing) {
            // Nothing plays: the capture is closed and the synthesiser
            // stands still until a note comes.
            if (!hasWork() && !m_captureWanted) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            m_captureWanted = false;
            if (!m_sink->start(2, m_rate)) {
                if (!warned)
                    qWarning("zezerer: the capture file cannot be written; the notes play silently");
                warned = true;
                // The notes take effect at once, unheard.
                std::deque<Event> events;
                {
                    QMutexLocker lock(&m_eventMutex);
                    // Swapping keeps the lock short: the synth calls below run without it, and
                    // startNotes can go on queueing.
                    events.swap(m_events);
                }
                for (const Event& ev : events) {
                    if (ev.on)
                        noteOn(ev.channel, ev.key, ev.velocity, ev.cents);
                    else
                        noteOff(ev.channel, ev.key);
                }
                // While a note is held the start is tried again after this pause; warned keeps the
                // message from repeating each time.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            capturing = true;
            // Every capture has its own clock and frame count. A leftover m_t0 would place the new
            // notes far behind the start of the file.
            m_t0 = -1.0;
            m_rendered = 0;
            quietPeriods = 0;
        }
        // A stereo frame of 16-bit samples takes 4 bytes, so a period needs 441 * 4 = 1764 free
        // bytes.
        while (!draining && m_sink->bytesFree() >= period * 4) {
            if (m_t0 < 0) {
                // The first period is silence; its write starts the capture
                // clock, which places every later event.
                block.assign(size_t(period) * 2, 0);
                m_t0 = now();
                m_sink->write(reinterpret_cast<const char*>(block.data()), qint64(block.size() * 2));
                m_rendered = period;
                continue;
            }
            block.clear();
            int done = 0;
            // Splits the period at its events. With m_rendered at 2205, an event at frame 2293
            // gives at = 88: 88 frames are rendered, the note is applied, and the other 353
            // follow. Events on the same frame are applied one after the other with no frames
            // between them.
            while (done < period) {
                // The next event due within this period, at its own frame.
                Event ev;
                bool have = false;
                int at = period;
                {
                    QMutexLocker lock(&m_eventMutex);
                    if (!m_events.empty()) {
                        const std::int64_t frame = std::llround((m_events.front().time - m_t0) * m_rate);
                        // Only the front needs checking, because events are queued in time order.
                        // A later one stays for a coming period.
                        if (frame < m_rendered + period) {
                            // An event that is already overdue, say frame 2100 with m_rendered at
                            // 2205, would give -105; the lower bound done applies it at once
                            // instead of stepping back.
                            at = int(std::max<std::int64_t>(frame - m_rendered, done));
                            ev = m_events.front();
                            m_events.pop_front();
                            have = true;
                        }
                    }
                }
                renderFrames(at - done, part);
                block.insert(block.end(), part.begin(), part.end());
                done = at;
                if (have) {
                    if (ev.on)
                        noteOn(ev.channel, ev.key, ev.velocity, ev.cents);
                    else
                        noteOff(ev.channel, ev.key);
                }
            }
            m_rendered += period;
            m_sink->write(reinterpret_cast<const char*>(block.data()), qint64(block.size() * 2));
            int peak = 0;
            for (std::int16_t v : block)
                peak = std::max(peak, std::abs(int(v)));
            // One louder sample, a held note or a waiting event starts the count again, so the
            // capture closes only after an unbroken second of quiet.
            quietPeriods = peak <= quietLevel && !hasWork() ? quietPeriods + 1 : 0;
        }
        if (quietPeriods >= holdPeriods) {
            // Everything has faded: the capture file is complete. The next
            // note starts a new one, whose clock starts with it (a note now
            // still waits in the queue).
            m_captureWanted = false;
            m_sink->stop();
            capturing = false;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The channel number is split into a tuning slot, unrelated to the sound's bank: channel 200 uses
// bank 1, program 72. cents is the absolute pitch, 6000 for an untuned key 60. The key is tuned
// before the note starts, so it sounds right from its first sample; the final 1 also retunes notes
// still ringing on that key.
void ZezererEngine::noteOn(int channel, int key, int velocity, double cents)
{
    const int bank = channel / 128;
    const int prog = channel % 128;
    fluid_synth_tune_notes(m_synth, bank, prog, 1, &key, &cents, 1);
    fluid_synth_noteon(m_synth, channel, key, velocity);
}

void ZezererEngine::noteOff(int channel, int key)
{
    fluid_synth_noteoff(m_synth, channel, key);
}

// Reserves a channel and a handle but selects no sound; loadVoiceSounds does that.
int ZezererEngine::createVoice(const SoundDescriptor& sound)
{
    QMutexLocker lock(&m_mutex);
    openDriver();
    const auto it = std::find(m_channelUsed.begin(), m_channelUsed.end(), false);
    if (it == m_channelUsed.end())
        return -1;
    Voice v;
    v.channel = int(it - m_channelUsed.begin());
    const int full = sound.ext ? sound.ext->fullProgram : -1;
    // Percussion can be asked for in either field. Otherwise a full program of 0 to 255 wins, and
    // without one the low seven bits of program count: 0x85 gives 5.
    v.percussion = sound.program == 0x81 || full == 256;
    v.program = v.percussion ? 0 : (full >= 0 && full < 256 ? full : (sound.program & 0x7F));
    if (sound.ext) {
        v.device = text(sound.ext->device);
        v.sample = text(sound.ext->sample);
        v.genericSound = text(sound.ext->genericSound);
    }
    int handle = -1;
    // The search begins after the handle given out last, so a freed handle is not reused right
    // away and a stale one does not soon hit a new voice.
    for (int i = 0; i < 32768; ++i) {
        const int h = (m_nextVoice + i) % 32768;
        if (!m_voices.contains(h)) {
            handle = h;
            break;
        }
    }
    // The channel is marked as used only after this check, so this exit does not lose one.
    if (handle < 0)
        return -1;
    m_nextVoice = (handle + 1) % 32768;
    *it = true;
    m_voices.insert(handle, v);

    const int ch = v.channel;
    fluid_synth_set_channel_type(m_synth, ch, v.percussion ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
    // Every channel has a key tuning of its own (equal temperament until a
    // note sets its key).
    fluid_synth_activate_key_tuning(m_synth, ch / 128, ch % 128, "zezerer", nullptr, 0);
    fluid_synth_activate_tuning(m_synth, ch, ch / 128, ch % 128, 0);
    fluid_synth_cc(m_synth, ch, 7, clampInt(sound.volume, 0, 127));
    // Panorama is centred on 0, the controller on 64: -64 becomes 0, 0 becomes 64 and 63 becomes
    // 127.
    fluid_synth_cc(m_synth, ch, 10, clampInt(sound.panorama + 64, 0, 127));
    return handle;
}

void ZezererEngine::deleteVoice(int voice)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return;
    const int ch = it->channel;
    // Ends the notes before the channel is given back, so the next voice on it does not inherit
    // held ones.
    fluid_synth_all_notes_off(m_synth, ch);
    for (auto n = m_notes.begin(); n != m_notes.end();) {
        if (n->voice == voice)
            n = m_notes.erase(n);
        else
            ++n;
    }
    m_heldNotes = m_notes.size();
    m_channelUsed[size_t(ch)] = false;
    m_voices.erase(it);
}

// Must be called with m_mutex held. Failures are not remembered, so a later call tries again; an
// unknown device triggers a new scan, which finds files added since the last one.
int ZezererEngine::soundfontOf(const QString& device)
{
    const auto loaded = m_loadedSoundfonts.constFind(device);
    if (loaded != m_loadedSoundfonts.constEnd())
        return *loaded;
    if (!m_soundfontFiles.contains(device))
        m_soundfontFiles = ZezererSoundfonts::scan();
    const QString file = m_soundfontFiles.value(device);
    if (file.isEmpty())
        return -1;
    // The 0 keeps the channels' present programs, so loading one soundfont does not change voices
    // already set up.
    const int id = fluid_synth_sfload(m_synth, QFile::encodeName(file).constData(), 0);
    if (id == FLUID_FAILED) {
        qWarning().noquote() << "zezerer: the soundfont" << file << "cannot be loaded";
        return -1;
    }
    m_loadedSoundfonts.insert(device, id);
    return id;
}

int ZezererEngine::loadVoiceSounds(int voice)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return -1;
    // deviceOf locks m_mutex again, which works only because the mutex is recursive.
    const int sf = soundfontOf(deviceOf(it->device));
    if (sf < 0)
        return -1;
    it->soundfont = sf;
    const int ch = it->channel;
    int r = FLUID_FAILED;
    if (it->percussion) {
        r = fluid_synth_program_select(m_synth, ch, unsigned(sf), 128, 0);
    } else {
        // Programs from 128 on take the bank above the General MIDI one
        // where the soundfont has it, else the General MIDI program.
        if (it->program >= 128)
            r = fluid_synth_program_select(m_synth, ch, unsigned(sf), unsigned(it->program / 128),
                                           unsigned(it->program % 128));
        // Also the normal path for programs below 128, as r still holds its failed start value.
        // Program 130 first tries bank 1, program 2, then bank 0, program 2.
        if (r != FLUID_OK)
            r = fluid_synth_program_select(m_synth, ch, unsigned(sf), 0, unsigned(it->program % 128));
    }
    return r == FLUID_OK ? 0 : -1;
}

int ZezererEngine::setVolPan(int voice, const SoundDescriptor& sound)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_voices.constFind(voice);
    if (it == m_voices.constEnd())
        return -1;
    fluid_synth_cc(m_synth, it->channel, 7, clampInt(sound.volume, 0, 127));
    fluid_synth_cc(m_synth, it->channel, 10, clampInt(sound.panorama + 64, 0, 127));
    return 0;
}

int ZezererEngine::readVoice(int voice, SoundDescriptor& sound)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_voices.constFind(voice);
    if (it == m_voices.constEnd())
        return -1;
    // Volume and panorama are read back from the synth, since Voice does not store them.
    int vol = 100;
    int pan = 64;
    fluid_synth_get_cc(m_synth, it->channel, 7, &vol);
    fluid_synth_get_cc(m_synth, it->channel, 10, &pan);
    sound.kind = 0xFF;
    // Only seven bits go here: program 130 gives 2, while the extension, if the caller supplied
    // one, gets fullProgram 130 and upperProgram 2.
    sound.program = it->percussion ? 0x81 : std::uint8_t(it->program & 0x7F);
    sound.volume = std::uint8_t(clampInt(vol, 0, 127));
    sound.fixed3 = 0xF7;
    sound.fixed4 = 0;
    sound.panorama = std::int8_t(clampInt(pan - 64, -64, 63));
    if (sound.ext) {
        sound.ext->fullProgram = it->percussion ? 256 : it->program;
        sound.ext->upperProgram = (!it->percussion && it->program >= 128) ? std::uint8_t(it->program - 128) : 0xFF;
        setText(sound.ext->device, it->device);
        setText(sound.ext->sample, it->sample);
        setText(sound.ext->genericSound, it->genericSound);
    }
    return 0;
}

void ZezererEngine::startNotes(NoteStartRecord* notes, int count)
{
    QMutexLocker lock(&m_mutex);
    // One time for the whole batch, so the notes of a chord start on the same frame. Taken under
    // m_mutex, which keeps the queue in time order.
    const double t = now() + captureDelay;
    for (int i = 0; i < count; ++i) {
        NoteStartRecord& r = notes[i];
        const auto it = m_voices.constFind(int(r.voice));
        if (it == m_voices.constEnd() || r.pitch > 127) {
            // Notes of unknown voices (a failed voice's handle among them)
            // are ignored.
            r.velocityOrId = -1;
            continue;
        }
        const int id = m_nextNote;
        // Ids run from 0 to 32767 and so fit the signed 16-bit field that carries them back.
        m_nextNote = (m_nextNote + 1) % 32768;
        m_notes.insert(id, Note{ int(r.voice), it->channel, int(r.pitch) });
        m_heldNotes = m_notes.size();
        // velocityOrId holds the velocity until the id overwrites it below. The lower limit is 1
        // because a note-on with velocity 0 means note-off in MIDI.
        const int velocity = clampInt(int(r.velocityOrId), 1, 127);
        // fine counts tenths of a cent: pitch 60 with fine 25 gives 6000 + 2.5 = 6002.5.
        const double cents = r.pitch * 100.0 + r.fine / 10.0;
        if (m_sink) {
            QMutexLocker events(&m_eventMutex);
            m_events.push_back(Event{ t, true, it->channel, int(r.pitch), velocity, cents });
            m_captureWanted = true;
        }
        else
            noteOn(it->channel, r.pitch, velocity, cents);
        r.velocityOrId = std::int16_t(id);
    }
}

void ZezererEngine::stopNotes(const std::uint16_t* ids, int count)
{
    QMutexLocker lock(&m_mutex);
    // The same delay as at the start, so a captured note keeps its length.
    const double t = now() + captureDelay;
    for (int i = 0; i < count; ++i) {
        // An id of -1 from a refused note arrives here as 65535, matches nothing and is skipped.
        const auto it = m_notes.find(int(ids[i]));
        if (it == m_notes.end())
            continue;
        if (m_sink) {
            QMutexLocker events(&m_eventMutex);
            m_events.push_back(Event{ t, false, it->channel, it->key, 0, 0.0 });
        }
        else
            noteOff(it->channel, it->key);
        m_notes.erase(it);
        m_heldNotes = m_notes.size();
    }
}

// The queue is emptied first, so that note-ons still waiting there do not sound after the silence.
// Voices and their channels stay.
void ZezererEngine::allNotesOff()
{
    QMutexLocker lock(&m_mutex);
    {
        QMutexLocker events(&m_eventMutex);
        m_events.clear();
    }
    m_notes.clear();
    m_heldNotes = 0;
    for (int ch = 0; ch < channelCount; ++ch)
        fluid_synth_all_notes_off(m_synth, ch);
}

QStringList ZezererEngine::deviceNames() const
{
    QMutexLocker lock(&m_mutex);
    return m_soundfontFiles.keys();
}

// Voices without a device of their own take up the new default at their next loadVoiceSounds; a
// sound already selected stays.
void ZezererEngine::setDefaultDevice(const QString& device)
{
    QMutexLocker lock(&m_mutex);
    m_defaultDevice = device;
}

QString ZezererEngine::defaultDevice() const
{
    QMutexLocker lock(&m_mutex);
    return m_defaultDevice;
}

QString ZezererEngine::deviceOf(const QString& device) const
{
    QMutexLocker lock(&m_mutex);
    return device.isEmpty() ? m_defaultDevice : device;
}

// Clearing the table makes soundfontOf load the files afresh. Voices keep their channels but need
// loadVoiceSounds again to get their sound back.
void ZezererEngine::unloadSoundfonts()
{
    QMutexLocker lock(&m_mutex);
    for (int id : m_loadedSoundfonts)
        fluid_synth_sfunload(m_synth, id, 1);
    m_loadedSoundfonts.clear();
    for (Voice& v : m_voices)
        v.soundfont = -1;
}

// Soundfonts already loaded are unaffected: soundfontOf looks in its table of loaded ones first.
void ZezererEngine::rescan()
{
    QMutexLocker lock(&m_mutex);
    m_soundfontFiles = ZezererSoundfonts::scan();
}
