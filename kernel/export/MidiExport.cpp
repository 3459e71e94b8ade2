/*
 * Turns the recognised tones of a document into a MIDI file. exportMidi works from the values last
 * stored by setSettings: it collects tone and tempo events in ticks, sorts them, and shifts them
 * so that the bar of the earliest tone begins at tick 0. Each voice gets its channel from
 * calcMidiChannels before its setup events and notes go to a track. The writer receives the
 * finished tracks last.
 */
#include "export/MidiExport.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/PitchHelpers.h"
#include "document/RecogDoc.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiTrack.h"
#include "music/CTempoMap.h"
#include "tools/Err.h"

namespace {

// The values are the sort order at equal ticks: a tempo applies before the notes there, and a tone
// ends before the next begins, so a repeated pitch is not cut off by its predecessor's end.
enum MidiExportEventKind { MidiExportTempo = 0, MidiExportNoteOff = 1, MidiExportNoteOn = 2 };

// One event of an export before it is written: a tempo change (seconds per
// whole note) or the beginning or end of tone `tone` of voice `voice`.
struct MidiExportEvent {
    int tick;
    int kind;
    double tempo;
    int voice;
    int tone;
};

// Rhythm time x (whole notes) in ticks of q per quarter, halves away from
// zero. Positions far outside any piece are bounded first, so that ticks and
// their differences stay integers.
int midiExportTicks(int q, double x)
{
    // The bound corresponds to 2^29 ticks on either side of zero, so the difference of two results
    // is at most 2^30 and fits an int.
    const double bound = double(1 << 29) / (4.0 * q);
    return rhythmTToTicks(q, qBound(-bound, x, bound));
}

// Seconds per whole note as microseconds per quarter note, halves upward
// (the writer clamps the result to what a file can hold).
int midiExportMicrosPerQuarter(double secsPerWhole)
{
    // Example: 2 seconds per whole note give 500000. NaN is caught separately because converting
    // it to int is undefined.
    const double micros = std::floor(secsPerWholeToMidiTempo(secsPerWhole) + 0.5);
    return std::isnan(micros) ? 0 : int(qBound(0.0, micros, double(1 << 24)));
}

} // namespace

MidiExport::MidiExport()
{
    setSettings(MidiExportSettings());
}

MidiExport::~MidiExport() = default;

void MidiExport::setSettings(const MidiExportSettings& settings)
{
    m_fileName = settings.fileName;
    m_format = settings.format;
    m_ticksPerQuarter = settings.ticksPerQuarter;
    m_tuning = settings.tuning;
    m_tempoDynamic = settings.tempoDynamic;
    m_quant = settings.quant;
    m_velDynamic = settings.velDynamic;
}

// A null document goes to ERR; the other failures checked here fill errorText and return false.
bool MidiExport::exportMidi(RecogDoc* doc, QString& errorText)
{
    if (!doc)
        ERR(QStringLiteral("MidiExport::exportMidi - Invalid document"));
    if (m_fileName.isEmpty()) {
        errorText = tr("Fehler: Keine Datei angegeben.");
        return false;
    }
    const QString path = midiFilePath(m_fileName);
    if (QFileInfo(path).isRelative()) {
        errorText = tr("Fehler: Der Dateiname muss eine Pfadangabe enthalten.");
        return false;
    }

    const VoiceTable& voices = doc->voiceTable();
    const BeatTable& beats = doc->beatTable();
    const CTempoMap& tempoMap = beats.tempoMap;
    const RecogResult& result = doc->result();
    const int voiceCount = voices.voiceCount();
    // The file holds the resolution clamped as the writer stores it.
    const int T = qBound(1, m_ticksPerQuarter, 32767);

    // The tones with a length of at least one tick.
    std::vector<MidiExportEvent> events;
    int lastTick = 0;
    double first = 0.0;
    double last = 0.0;
    // The voice table may list more voices than there are tone lists; such voices still get their
    // setup events, but no notes.
    for (int v = 0; v < voiceCount && v < result.tones.size(); ++v) {
        const QVector<RecogTone>& tones = result.tones.at(v);
        for (int j = 0; j < tones.size(); ++j) {
            const RecogTone& tone = tones.at(j);
            double b;
            double e;
            // Quantised export takes the tones' rhythm positions directly; otherwise sample
            // positions, counted from the beat table's start, are converted to time and then
            // through the tempo map.
            if (m_quant) {
                b = tone.rhythmBegin.toDouble();
                e = tone.rhythmEnd.toDouble();
            } else {
                b = tempoMap.timeToRhythmTExt(doc->sampleToTime(double(tone.beginSample) - beats.startTick));
                e = tempoMap.timeToRhythmTExt(doc->sampleToTime(double(tone.endSample) - beats.startTick));
            }
            const int tb = midiExportTicks(T, b);
            const int te = midiExportTicks(T, e);
            // Compared after rounding: at 480 ticks per quarter, 0.0001 to 0.0002 whole notes
            // rounds to 0 and 0 and is dropped, while 0.0002 to 0.0003 becomes 0 and 1 and stays.
            if (tb >= te)
                continue;
            if (events.empty()) {
                lastTick = te;
                // Kept unrounded, since the bar start and the mean tempo are computed from them.
                first = b;
                last = e;
            } else {
                lastTick = std::max(lastTick, te);
                first = std::min(first, b);
                last = std::max(last, e);
            }
            events.push_back({ tb, MidiExportNoteOn, 0.0, v, j });
            events.push_back({ te, MidiExportNoteOff, 0.0, v, j });
        }
    }
    if (events.empty()) {
        errorText = tr("Fehler: Der MIDI-Export kann nicht durchgeführt werden, weil kein einziger Ton "
                       "vorhanden ist.");
        return false;
    }

    // Channels only now: a document without voices has no tones either.
    QVector<int> instruments(voiceCount);
    QVector<int> preferred(voiceCount);
    QVector<int> channels;
    const QVector<ScoreSoundSound>& sounds = voices.voiceSounds();
    for (int v = 0; v < voiceCount; ++v) {
        instruments[v] = sounds.at(v).instr;
        // Channels count from 0 here, so a setting of 0 becomes -1, which calcMidiChannels treats
        // as no preference.
        preferred[v] = sounds.at(v).preferredChannel - 1;
    }
    calcMidiChannels(instruments, preferred, channels);

    // The file starts with the bar that holds the earliest tone.
    const double barLength = beats.musicTime.toFraction().toDouble();
    const double offset = beats.upbeat.toDouble();
    // The upbeat shifts the bar grid, so the start can be negative: with bar length 1, upbeat 1/4
    // and a first tone at 0 it is -1/4.
    const double start = std::floor((offset + first) / barLength) * barLength - offset;
    const int startTick = midiExportTicks(T, start);

    // Without tempo changes, one mean tempo keeps the total playing time: 4 whole notes lasting 8
    // seconds give 2 seconds each. The divisor is positive because every kept tone ends after it
    // begins.
    double startTempo;
    if (m_tempoDynamic)
        startTempo = tempoMap.tempoAt(start);
    else
        startTempo = (tempoMap.rhythmTToTimeExt(last) - tempoMap.rhythmTToTimeExt(start)) / (last - start);
    events.push_back({ startTick, MidiExportTempo, startTempo, -1, -1 });
    if (m_tempoDynamic) {
        const std::vector<double>& breakpoints = tempoMap.rhythmBreakpoints();
        const std::vector<double>& tempi = tempoMap.tempi();
        for (size_t k = 0; k < breakpoints.size(); ++k) {
            const int w = midiExportTicks(T, breakpoints[k]);
            // A breakpoint at or before the start is already covered by the start tempo, and one
            // after the last tone would affect nothing.
            if (startTick < w && w <= lastTick)
                events.push_back({ w, MidiExportTempo, tempi[k], -1, -1 });
        }
    }
    // Stable, so events equal in tick and kind keep their voice and tone order.
    std::stable_sort(events.begin(), events.end(), [](const MidiExportEvent& a, const MidiExportEvent& b) {
        return a.tick < b.tick || (a.tick == b.tick && a.kind < b.kind);
    });

    // Format 0 puts everything into one track; otherwise track 0 holds key, time signature and
    // tempi, and voice v uses track v + 1.
    const bool trackPerVoice = m_format != 0;
    std::vector<CMidiTrack> tracks(trackPerVoice ? size_t(voiceCount) + 1 : 1);
    const CMusicKey& key = result.key;
    tracks[0].addKeySignature(0, key.fifths, key.minor ? 1 : 0);
    tracks[0].addTimeSignature(0, beats.musicTime.num, beats.musicTime.den);
    // Deviation from 440 Hz in semitones; 442 Hz gives about 0.08.
    const double tuning = semitonesFromRatio(doc->stdPitch() / 440.0);
    for (int v = 0; v < voiceCount; ++v) {
        CMidiTrack& track = tracks[trackPerVoice ? size_t(v) + 1 : 0];
        const ScoreSoundSound& sound = sounds.at(v);
        const int channel = channels.at(v);
        if (trackPerVoice)
            track.addTrackName(0, voices.voiceName(v));
        track.addVolume(0, channel, sound.volume);
        track.addExpression(0, channel, 127);
        // Bounded first so that the sum stays an integer; the writer clamps.
        track.addPan(0, channel, qBound(-128, sound.panorama, 127) + 64);
        if (m_tuning)
            track.addTuning(0, channel, tuning);
        track.addProgram(0, channel, sound.instr);
    }

    for (const MidiExportEvent& event : events) {
        const int tick = event.tick - startTick;
        if (event.kind == MidiExportTempo) {
            tracks[0].addTempo(tick, midiExportMicrosPerQuarter(event.tempo));
            continue;
        }
        const RecogTone& tone = result.tones.at(event.voice).at(event.tone);
        CMidiTrack& track = tracks[trackPerVoice ? size_t(event.voice) + 1 : 0];
        const int channel = channels.at(event.voice);
        // A note-on with velocity 0 is MIDI's form of a note end, which the other branch uses.
        if (event.kind == MidiExportNoteOn)
            track.addNote(tick, channel, tone.pitch, m_velDynamic ? tone.velocity : 100);
        else
            track.addNote(tick, channel, tone.pitch, 0);
    }

    CMidiFile file;
    file.setFormat(m_format);
    // Must be the same T that produced the ticks, or the whole piece would be stretched or
    // compressed.
    file.setTicksPerQuarter(T);
    for (const CMidiTrack& track : tracks)
        file.addTrack(&track);
    if (!file.write(path)) {
        errorText = file.errorText();
        return false;
    }
    return true;
}

// Gives each voice a channel from 0 to 15. Returns false when some voice had to fall back to
// channel 15 with no free channel and no voice of the same instrument to join.
bool calcMidiChannels(const QVector<int>& instruments, const QVector<int>& preferred, QVector<int>& channels)
{
    const int n = instruments.size();
    if (n == 0)
        ERR(QStringLiteral("calcMidiChannels - Invalid midi-instr size"));
    if (preferred.size() != n)
        ERR(QStringLiteral("calcMidiChannels - Invalid midi-ch-in size"));

    channels = QVector<int>(n, -1);
    bool used[16] = {};
    used[9] = true; // percussion: never handed out automatically
    // Preferences are entered first so that automatic choices avoid them. They may name channel 9,
    // and several voices may ask for the same one.
    for (int v = 0; v < n; ++v) {
        const int p = preferred.at(v);
        if (p >= 0 && p <= 15) {
            channels[v] = p;
            used[p] = true;
        }
    }

    bool ok = true;
    for (int v = 0; v < n; ++v) {
        if (channels.at(v) != -1)
            continue;
        // The count includes v itself, so free >= unassigned guarantees a free channel below.
        const int unassigned = int(std::count(channels.cbegin(), channels.cend(), -1));
        const int free = int(std::count(std::begin(used), std::end(used), false));
        int shared = -1;
        for (int o = 0; o < n; ++o) {
            if (o != v && instruments.at(o) == instruments.at(v) && channels.at(o) != -1) {
                shared = channels.at(o);
                break;
            }
        }
        const int lowestFree = int(std::find(std::begin(used), std::end(used), false) - std::begin(used));
        // Sharing begins only when channels run short. With 17 voices of one instrument and no
        // preferences, voice 0 takes channel 0, voices 1 and 2 share it, and the remaining 14
        // voices get the 14 channels left.
        if (free >= unassigned || (shared == -1 && lowestFree < 16)) {
            channels[v] = lowestFree;
            used[lowestFree] = true;
        } else if (shared == -1) {
            channels[v] = 15;
            ok = false;
        } else {
            channels[v] = shared;
        }
    }
    return ok;
}
