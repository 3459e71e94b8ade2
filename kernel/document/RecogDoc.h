#pragma once

#include "analysis/ToneAreaData.h"
#include "document/AbstractDoc.h"
#include "document/RecogHarmonies.h"
#include "document/RecogMethodInfo.h"
#include "document/RecogResult.h"
#include "document/VoiceTabTemplateIndex.h"
#include "document/VoiceTable.h"
#include "edit/RecogSelTone.h"
#include "export/MidiExportSettings.h"
#include "document/RecogAudioSource.h"
#include "export/RecogExportSettings.h"
#include "export/VoiceChordModel.h"
#include "neural/NeuroResearchRecord.h"
#include "recog/BeatTable.h"
#include "recog/OnsetValues2.h"

#include <QMutex>
#include <memory>
#include <QVector>
#include <vector>

// The transcription document (kind 0): everything known about one recording,
// its recognised beats, voices, tones and harmonies, and the conversions
// between spectrum samples, seconds and rhythm time that the views use.
//
// A new document holds a placeholder of ten empty spectrum samples at 100
// samples per second (0.1 s) in two channels, pitches 21..108, one default
// voice layout and no tones; its tone recogniser is bound to the placeholder.
//
// Locks: a thread that needs both takes the sound lock before the result
// lock. The finishing run's results are filed holding the result lock.
class CBackgrWorkProt;
class CChordRecog;
class CSerializer;
class CToneCarpet;
class CWavePool;
class CWaveSpectrum;
class MelodyRecog;
class NeuroRecog;
class NeuroRecog2;
class RecogEditor;
class RecogSel;
class RecogEdits;
class TFW_Onsets;
class ToneRecog;
class TPos;
class ZoreduvDoc;

class RecogDoc : public AbstractDoc
{
    Q_OBJECT
public:
    RecogDoc();
    ~RecogDoc() override;

    int docKind() const override { return 0; }
    // By the lower-cased suffix: "ondprj"/"ondpr" a project, "fspec" a
    // research spectrum file, anything else an audio file.
    bool load(const QString& path, QString& error) override;
    bool save(const QString& path, QString& error) override;
    // With a file path and a valid content info, the audio file taken as
    // lying in the project file's folder; otherwise empty.
    QString contentFilePath() const override;

    // Display name of a recognition method; empty for an unknown one.
    static QString methodName(int method);

    // Change mask bits announced through si_changed.
    enum ChangeFlag {
        ChangedVoiceTable = 0x001,
        ChangedStdPitch = 0x002,
        ChangedOnsetSegments = 0x004,
        ChangedBeats = 0x008,
        ChangedVoiceSettings = 0x010,
        ChangedTones = 0x020,
        ChangedVoiceChords = 0x040,
        ChangedHarmonies = 0x080,
        ChangedExportSettings = 0x100,
        ChangedMidiExportSettings = 0x200
    };

    // Conversions; all answer 0 while the sample count or duration is 0.
    double sampleToTime(double sample) const;
    double timeToSampleF(double time) const;
    int timeToSample(double time) const;
    // Semitones between the current standard pitch and the one the analysis
    // was made at.
    int stdPitchTranspose() const;

    // Clamped to 0 .. duration (NaN and negative give 0); emit on change.
    void setPlayCursor(double time);
    void setPlayStart(double time);
    double playCursor() const { return m_playCursor; }
    double playStart() const { return m_playStart; }

    QMutex* soundLock() { return &m_soundLock; }
    QMutex* resultLock() { return &m_resultLock; }

    RecogAudioSource& contentInfo() { return m_contentInfo; }
    const RecogAudioSource& contentInfo() const { return m_contentInfo; }
    int recogMethod() const { return m_method; }
    int channelCount() const { return m_channelCount; }
    int sampleCount() const { return m_sampleCount; }
    double duration() const { return m_duration; }
    int minPitch() const { return m_minPitch; }
    int maxPitch() const { return m_maxPitch; }
    int pitchCount() const { return m_pitchCount; }
    double stdPitch() const { return m_stdPitch; }
    void setStdPitch(double hz) { m_stdPitch = hz; }

    // The instrument pool of the content info's set: 1 pop, else 0.
    int instrPool() const;
    // The number of instrument classes of that pool.
    int instrCount() const;
    // The recognition method as the arrangement templates take it.
    RecogMethodInfo methodInfo() const { return RecogMethodInfo(m_method); }

    // Spectrum of channel 0 or 1 (the second is used only with two channels).
    CWaveSpectrum* spectrum(int channel) const;
    // Replaces the spectrum of a channel (0 or 1); the document takes it.
    // The tone recogniser still names the old one until reinitToneRecog.
    void setSpectrum(int channel, CWaveSpectrum* spectrum);
    CToneCarpet* toneCarpet() const { return m_toneCarpet.get(); }

    ToneAreaData& toneAreaData() { return m_toneAreaData; }
    const ToneAreaData& toneAreaData() const { return m_toneAreaData; }
    OnsetValues2& onsetValues() { return m_onsetValues; }
    const OnsetValues2& onsetValues() const { return m_onsetValues; }
    BeatTable& beatTable() { return m_beatTable; }
    const BeatTable& beatTable() const { return m_beatTable; }
    VoiceTable& voiceTable() { return m_voiceTable; }
    const VoiceTable& voiceTable() const { return m_voiceTable; }
    RecogResult& result() { return m_result; }
    const RecogResult& result() const { return m_result; }
    VoiceChordModel& voiceChords() { return m_voiceChords; }
    const VoiceChordModel& voiceChords() const { return m_voiceChords; }
    RecogHarmonies& harmonies() { return m_harmonies; }
    const RecogHarmonies& harmonies() const { return m_harmonies; }
    RecogExportSettings& exportSettings() { return m_exportSettings; }
    const RecogExportSettings& exportSettings() const { return m_exportSettings; }
    MidiExportSettings& midiExportSettings() { return m_midiExportSettings; }
    const MidiExportSettings& midiExportSettings() const { return m_midiExportSettings; }

    ToneRecog* toneRecog() const { return m_toneRecog.get(); }
    NeuroRecog* neuroRecog() const { return m_neuroRecog.get(); }
    NeuroRecog2* neuroRecog2() const { return m_neuroRecog2.get(); }
    MelodyRecog* melodyRecog() const { return m_melodyRecog.get(); }
    CChordRecog* chordRecog() const { return m_chordRecog.get(); }

    // Binds the tone recogniser to the spectra (the second only with two
    // channels), the tone carpet, the pitch range and the standard pitch,
    // then the two voice recognisers to it. Returns ToneRecog::init's answer:
    // false when nothing changed (the voice recognisers are bound anyway).
    bool reinitToneRecog();

    // The research records of the last finishing run: null unless the
    // program runs in research mode.
    std::vector<NeuroResearchRecord>* researchData() const { return m_researchData.get(); }
    // Whether the document keeps those records (set at construction from the
    // program's research mode). Switching off drops them; switching on starts
    // an empty, not yet valid list. Not while a finishing run is busy.
    void setKeepResearchData(bool keep);
    bool isResearchDataValid() const { return m_researchDataValid; }
    void setResearchDataValid(bool valid) { m_researchDataValid = valid; }

    // Harmonies over the whole piece, in time order; false when prot
    // reported cancellation. The second form takes the harmony parameters
    // from params in place of the track's own, so that a finishing run reads
    // only the copy it made when it started.
    bool recogHarmoniesTrack(QVector<RecogHarmony>& harmonies, CBackgrWorkProt* prot);
    bool recogHarmoniesTrack(const RecogHarmoniesParams& params, QVector<RecogHarmony>& harmonies,
                             CBackgrWorkProt* prot);
    // The chord of the stretch begin .. end in rhythm time; an invalid chord
    // means no harmony.
    void recogHarmonies(CFraction begin, CFraction end, CChord& chord);

    // --- Creation from an audio file -------------------------------------
    // The whole creation: audio, spectrum, tone carpet, tuning, key, tone
    // areas, onsets (methods 4 and 5), beats, voice range detection, voice
    // layout and the first finishing runs. On false the error holds a
    // message or "CANCEL".
    bool createFromAudio(const QString& path, QString& error);
    // Reads the audio file into one pool (mono) or two (stereo) and fills
    // the file identity of info (file reference without project, MD5,
    // channels, length, rate); the caller owns the pools.
    bool readAudioFile(const QString& path, CWavePool*& pool0, CWavePool*& pool1, RecogAudioSource& info,
                       QString& error);
    // The document's first spectrum from the pools with the spectrum
    // settings of spec. With storeCounts the spectrum's counts go into spec;
    // without it counts that differ from the stored ones are fatal.
    bool calcSpec(CWavePool* pool0, CWavePool* pool1, RecogSpecSettings& spec, bool storeCounts, QString& error,
                  CBackgrWorkProt* prot);
    // The tone carpet over all samples; false when cancelled.
    bool calcCarpet(CBackgrWorkProt* prot);
    // The runner of the onset networks for methods 4 and 5; the kernel's
    // unless one was set (tools, tests). Null when there is neither.
    TFW_Onsets* onsetRecog() const;
    void setOnsetRecog(TFW_Onsets* runner) { m_onsetRecogOverride = runner; }

    // --- Research documents ----------------------------------------------
    // The research item of name below the research root: spectrum and tone
    // carpet read from the item's ".spec" and ".carpet" files or computed
    // from its recording (".mp3", else ".wav"), the tuning of its ".ini",
    // key, tone areas, onsets and beats recognised, and the item's reference
    // notes as voices and tones (no voice active, harmonies off). The data
    // path becomes the item's base path. False on a cancel ("CANCEL" in
    // error); with an error text a refused name, missing or unusable data or
    // a failed onset-network run end the load with the message there,
    // without one they are fatal.
    bool loadForschungDoc(const QString& name, const QString& root, QString* error = nullptr);
    // A research spectrum file: its spectra (one per channel), tone carpet
    // and tuning; tone areas, onsets and beats recognised at the tuning
    // reduced to within half a semitone of 440 Hz; the default voice layout
    // without tones. False with a message or "CANCEL" in error.
    bool loadFspec(const QString& path, QString& error);

    // --- Project file -------------------------------------------------------
    bool writeProject(const QString& path, QString& error);
    bool readProject(const QString& path, QString& error);
    // The two-way body of a project file, from the body version on.
    void serializeBody(CSerializer& ser);
    // Finds the project's audio file (beside the project, by the relative
    // folder, by the absolute folder, else by asking the user) and reads it
    // into the pools, which the caller then owns.
    bool findAudioFile(const QString& projectPath, CWavePool*& pool0, CWavePool*& pool1);

    // The undo stack of this document.
    RecogEditor* editor() const { return m_editor.get(); }
    // The named edit operations on this document.
    RecogEdits* edits() const { return m_edits.get(); }

    // Rebuilds the voice chords from the beats, voices, tones and harmonies.
    void recalcVoiceChords();
    // Rebuilds the voice chords of the listed voices only (see the free
    // recalcVoiceChords for the voices).
    void recalcVoiceChords(const QVector<int>& voices);

    // Positions in a score built from this transcription (1536 ticks per
    // whole note, the first system starting at rhythm time 0). A time in
    // seconds or a rhythm time (negative values give 0) becomes a position
    // in the system holding it, in the given stave layout and voice.
    void timeToScorePos(TPos& out, const ZoreduvDoc* doc, double time, int stave, int voice) const;
    static void rhythmTToScorePos(TPos& out, const ZoreduvDoc* doc, CFraction rhythmT, int stave, int voice);
    // Back from a score position: a negative system gives 0; the result lies
    // between 0 and the end of the voice chords (scoreEnd), in seconds
    // between 0 and the duration. With columnTime the position's column
    // gives the time.
    CFraction scorePosToRhythmT(const ZoreduvDoc* doc, const TPos& pos, bool columnTime) const;
    double scorePosToTime(const ZoreduvDoc* doc, const TPos& pos, bool columnTime) const;

    // No finishing run is busy, so the finished result may be edited.
    bool isNotFinishing() const;
    // Switching a recognition on is always possible (it starts a run),
    // switching it off only while no run is busy; the voice must exist.
    bool canSetHarmoniesActive(const RecogSel& sel, bool on) const;
    bool canSetVoiceActive(const RecogSel& sel, int voice, bool on) const;

    // The recognition method, channel count, spectrum sample count and
    // duration of analysis data filled in from outside (tests, benchmarks);
    // the caller installs matching spectra, carpet and analysis data.
    void setAnalysisFormat(int method, int channelCount, int sampleCount, double duration);

signals:
    void si_playCursorChanged(double dTimeNew, double dTimeOld);
    void si_playStartChanged(double dTimeNew, double dTimeOld);

private:
    // The time clamped to 0 .. duration into stored; false when unchanged.
    bool storePlayTime(double& stored, double time, double& old) const;
    // Steps 18 and 19 of the creation: the voice range of the sung melody
    // tried through the templates, then the final layout with its run.
    void detectVoiceRangeAndLayout();
    // Installs the template of the index for the method and set, clamps the
    // pitch ranges and resets the tones, key and voice chords.
    void applyTemplateLayout(const VoiceTabTemplateIndex& index, const CMusicKey& key);
    // The export base paths and title of a new transcription of path.
    void setNewExportSettings(const QString& path);
    // The body of the project reader after the magic; false with error set.
    bool readProjectBody(const QString& path, QDataStream& stream, QString& error);

    QMutex m_soundLock{QMutex::Recursive};
    QMutex m_resultLock{QMutex::Recursive};
    RecogAudioSource m_contentInfo;
    int m_method = 5;
    int m_channelCount = 2;
    int m_sampleCount = 10;
    double m_duration = 0.1;
    int m_minPitch = 21;
    int m_maxPitch = 108;
    int m_pitchCount = 88;
    double m_stdPitch = 440.0;
    std::unique_ptr<CWaveSpectrum> m_spectra[2];
    std::unique_ptr<CToneCarpet> m_toneCarpet;
    ToneAreaData m_toneAreaData;
    OnsetValues2 m_onsetValues;
    BeatTable m_beatTable;
    VoiceTable m_voiceTable;
    RecogResult m_result;
    VoiceChordModel m_voiceChords;
    RecogHarmonies m_harmonies;
    RecogExportSettings m_exportSettings;
    MidiExportSettings m_midiExportSettings;
    double m_playCursor = 0.0;
    double m_playStart = 0.0;
    std::unique_ptr<ToneRecog> m_toneRecog;
    std::unique_ptr<NeuroRecog> m_neuroRecog;
    std::unique_ptr<NeuroRecog2> m_neuroRecog2;
    std::unique_ptr<MelodyRecog> m_melodyRecog;
    std::unique_ptr<CChordRecog> m_chordRecog;
    std::unique_ptr<std::vector<NeuroResearchRecord>> m_researchData;
    bool m_researchDataValid = false;
    std::unique_ptr<RecogEditor> m_editor;
    std::unique_ptr<RecogEdits> m_edits;
    TFW_Onsets* m_onsetRecogOverride = nullptr;
};

// Inserts tone into the sorted list at the first element not less than it
// (lowerBound) or the first greater than it; returns the index.
int insertSortedTone(QVector<RecogSelTone>& tones, const RecogSelTone& tone, bool lowerBound);
