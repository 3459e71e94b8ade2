#pragma once

#include "records/ScoreSoundRecords.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;
class CCaptureSink;

// The score-sound library's synthesiser: one synth with 256 MIDI channels,
// one channel per voice (percussion on a drum channel, bank 128), volume and
// panorama as controllers 7 and 10, every note tuned exactly through the
// channel's key tuning. Sound goes to the system's driver (PulseAudio, else
// ALSA), opened with the first voice; without one voices and notes work
// silently. Under
// ONDIVO_AUDIO_CAPTURE it renders in real time into "notes.wav" of that
// folder, each note sounding captureDelay after it was started: frame f of
// the file is the engine's time of the first frame plus f / rate, even when
// the renderer fell behind (the capture then waits for it). The capture runs
// only while something plays: it opens with the first note and is complete
// once no note is held and the sound has faded for captureHold; the next note
// opens a new one (with a new ".t0"). So a renderer held up while nothing
// plays never moves the sound of later notes away from the clock.
//
// Threads: every operation may be called from any thread; one mutex guards
// the voices, notes and the capture queue. The capture renderer runs in a
// thread of its own.
class ZezererEngine
{
public:
    static constexpr double captureDelay = 0.05;
    static constexpr double captureHold = 1.0;
    // The largest sample (of 32767) of sound that counts as faded.
    static constexpr int quietLevel = 8;
    static constexpr int channelCount = 256;

    ZezererEngine();
    ~ZezererEngine();

    // The engine of the loaded library, null before start and after shutdown.
    static ZezererEngine* instance();
    static void start();
    static void shutdown();

    // A voice handle (0..32767) for the descriptor, -1 when no channel is free.
    int createVoice(const ScoreSoundAbi::SoundDescriptor& sound);
    void deleteVoice(int voice);
    // Loads the voice's soundfont and selects its sound: 0, or -1.
    int loadVoiceSounds(int voice);
    // Volume and panorama from the descriptor: 0, or -1 for an unknown voice.
    int setVolPan(int voice, const ScoreSoundAbi::SoundDescriptor& sound);
    // Fills the descriptor (and its extension when set): 0, or -1.
    int readVoice(int voice, ScoreSoundAbi::SoundDescriptor& sound);
    void startNotes(ScoreSoundAbi::NoteStartRecord* notes, int count);
    void stopNotes(const std::uint16_t* ids, int count);
    void allNotesOff();

    QStringList deviceNames() const;
    void setDefaultDevice(const QString& device);
    QString defaultDevice() const;
    // The device a sound uses: its own, else the default.
    QString deviceOf(const QString& device) const;
    void unloadSoundfonts();
    // Rescans the soundfont folders.
    void rescan();
    bool hasDriver() const { return m_driver != nullptr; }

private:
    struct Voice
    {
        int channel = 0;
        bool percussion = false;
        int program = 0;
        QString device;
        QString sample;
        QString genericSound;
        int soundfont = -1;
    };
    struct Note
    {
        int voice = -1;
        int channel = 0;
        int key = 0;
    };
    struct Event
    {
        double time = 0.0;   // steady clock, seconds
        bool on = false;
        int channel = 0;
        int key = 0;
        int velocity = 0;
        double cents = 0.0;
    };

    void openDriver();
    void noteOn(int channel, int key, int velocity, double cents);
    void noteOff(int channel, int key);
    // Loads the soundfont of a device once: its id, or -1.
    int soundfontOf(const QString& device);
    void renderLoop();
    // Whether a note is held or waits to be played.
    bool hasWork();
    void renderFrames(int frames, std::vector<std::int16_t>& pcm);
    static double now();

    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_audio_driver_t* m_driver = nullptr;
    bool m_driverTried = false;
    mutable QMutex m_mutex{QMutex::Recursive};
    // Guards the capture queue alone, so that the renderer never waits for
    // a soundfont being loaded.
    QMutex m_eventMutex;
    QMap<int, Voice> m_voices;
    QHash<int, Note> m_notes;
    std::vector<bool> m_channelUsed;
    int m_nextVoice = 0;
    int m_nextNote = 0;
    QString m_defaultDevice;
    QMap<QString, QString> m_soundfontFiles;   // device -> file
    QMap<QString, int> m_loadedSoundfonts;     // device -> synth id

    // Capture.
    std::unique_ptr<CCaptureSink> m_sink;
    std::deque<Event> m_events;
    std::thread m_renderer;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_heldNotes{0};   // m_notes.size()
    // A note was started since the renderer last opened the capture.
    std::atomic<bool> m_captureWanted{false};
    double m_t0 = -1.0;
    std::int64_t m_rendered = 0;
    int m_rate = 44100;
};
