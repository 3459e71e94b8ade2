// Makes the example projects that come with the program from our own
// material: the arrangements of ExampleScores.cpp are rendered with
// FluidSynth and the General MIDI soundfont FluidR3_GM (MIT licence) into a
// mono recording, encoded as MP3 with lame, and turned into projects by the
// program's own recognition with the settings each example's description
// names (instrument set, key, metre, tempo range).
//
//   ondivo_make_examples FOLDER [--only STEM] [--render] [--soundfont FILE]
//                        [--models FOLDER] [--language de|en]
//
// Without --language the tool writes the recordings that are missing (all
// of them with --render) as FOLDER/<stem>.mp3, then starts itself once per
// language, which writes FOLDER/<stem>-de.ondprj and FOLDER/<stem>-en.ondprj
// (the arrangement's voice names in that language). Every file is written
// beside the old one and replaces it only when complete. At the end the
// tool prints each recording's MD5, which the document manager expects of
// an unchanged example.

#include "ExampleScores.h"

#include "app/Kernel.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "document/RecogDocCom.h"
#include "document/VoiceTable.h"
#include "document/VoiceTableLanguage.h"
#include "edit/RecogEdits.h"
#include "edit/RecogEditor.h"
#include "edit/RecogSel.h"
#include "settings/RecogViewGuiData.h"
#include "document/RecogAudioSource.h"
#include "music/CMusicKey.h"
#include "neural/TFModelLocation.h"
#include "neural/TFW_Onsets.h"
#include "tools/Tools.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int exampleRate = 44100;

int fail(const QString& message)
{
    std::fprintf(stderr, "ondivo_make_examples: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// The recognition settings an example's description names.
struct ExampleSettings
{
    const char* stem;
    RecogInstrSet set;
    bool keyGiven;
    CMusicKey key;
    int metre; // quarters per bar, 0: as recognised
    int minTempo;
    int maxTempo; // 0: the recognition's range
    int ensemble; // the arrangement's ensemble (VoiceTabTemplateIndex), -1: as recognised
};

const ExampleSettings exampleSettings[] = {
    { "marsch", RecogInstrSet(RecogInstrSet::PianoOnly, false, 1), true, CMusicKey(0, true), 2, 0, 0, -1 },
    { "ragtime", RecogInstrSet(RecogInstrSet::PianoOnly, false, 1), true, CMusicKey(0, false), 2, 0, 0, -1 },
    // Piano and four strings; a wind quintet; piano, four strings and four
    // winds.
    { "quintett", RecogInstrSet(RecogInstrSet::Classical, false, 1), false, CMusicKey(), 0, 60, 120, 16 },
    { "blaeser", RecogInstrSet(RecogInstrSet::Classical, false, 1), false, CMusicKey(), 0, 60, 120, 8 },
    { "konzert", RecogInstrSet(RecogInstrSet::Classical, false, 1), false, CMusicKey(), 0, 80, 160, 14 },
    { "schuld", RecogInstrSet(RecogInstrSet::Pop, true, 1), false, CMusicKey(), 4, 0, 0, -1 },
    { "traum", RecogInstrSet(RecogInstrSet::Pop, true, 1), false, CMusicKey(), 4, 0, 0, -1 },
};

const ExampleSettings* settingsOf(const QString& stem)
{
    for (const ExampleSettings& s : exampleSettings)
        if (stem == QLatin1String(s.stem))
            return &s;
    return nullptr;
}

// The mono 16-bit recording of an arrangement: every note through the
// synthesiser at its sample, the channels' programs set first, a second and
// a half of decay at the end.
bool renderScore(const ExampleScore& score, const QString& soundfont, std::vector<qint16>* samples, QString* error)
{
    QVector<ExampleNote> notes;
    double duration = 0.0;
    if (!exampleNotes(score, &notes, &duration, error))
        return false;
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", exampleRate);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.reverb.active", 1);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_synth_t* synth = new_fluid_synth(settings);
    const int font = fluid_synth_sfload(synth, soundfont.toLocal8Bit().constData(), 1);
    if (font == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        *error = QStringLiteral("cannot load the soundfont '%1'").arg(soundfont);
        return false;
    }
    for (const ExamplePart& part : score.parts)
        if (part.channel != 9)
            fluid_synth_program_change(synth, part.channel, part.program);

    struct Event {
        qint64 frame;
        bool on;
        ExampleNote note;
    };
    std::vector<Event> events;
    for (const ExampleNote& n : qAsConst(notes)) {
        events.push_back({ qint64(n.start * exampleRate + 0.5), true, n });
        events.push_back({ qint64(n.end * exampleRate + 0.5), false, n });
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });
    const qint64 total = qint64((duration + 1.5) * exampleRate);
    samples->assign(size_t(total), 0);
    const size_t frames = size_t(total);
    std::vector<float> left(frames), right(frames);
    qint64 done = 0;
    size_t next = 0;
    while (done < total) {
        while (next < events.size() && events[next].frame <= done) {
            const Event& e = events[next++];
            if (e.on)
                fluid_synth_noteon(synth, e.note.channel, e.note.pitch, e.note.velocity);
            else
                fluid_synth_noteoff(synth, e.note.channel, e.note.pitch);
        }
        qint64 until = next < events.size() ? std::min(total, events[next].frame) : total;
        until = std::min(until, done + 4096);
        if (until <= done)
            until = done + 1;
        const int count = int(until - done);
        fluid_synth_write_float(synth, count, left.data() + done, 0, 1, right.data() + done, 0, 1);
        done = until;
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);

    float peak = 0.0f;
    for (qint64 i = 0; i < total; ++i)
        peak = std::max(peak, std::abs(left[size_t(i)] + right[size_t(i)]) * 0.5f);
    const float scale = peak > 0.0f ? 0.8f / peak : 1.0f;
    for (qint64 i = 0; i < total; ++i) {
        const float v = (left[size_t(i)] + right[size_t(i)]) * 0.5f * scale;
        (*samples)[size_t(i)] = qint16(std::lround(std::max(-1.0f, std::min(1.0f, v)) * 32767.0f));
    }
    return true;
}

bool writeWave(const QString& path, const std::vector<qint16>& samples, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write '%1'").arg(path);
        return false;
    }
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray header;
    const auto u32 = [&header](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        header.append(reinterpret_cast<const char*>(&le), 4);
    };
    const auto u16 = [&header](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        header.append(reinterpret_cast<const char*>(&le), 2);
    };
    header.append("RIFF");
    u32(36 + dataBytes);
    header.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(exampleRate);
    u32(exampleRate * 2);
    u16(2);
    u16(16);
    header.append("data");
    u32(dataBytes);
    std::vector<qint16> le(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        le[i] = qToLittleEndian(samples[i]);
    if (file.write(header) != header.size()
        || file.write(reinterpret_cast<const char*>(le.data()), qint64(dataBytes)) != qint64(dataBytes)) {
        *error = QStringLiteral("cannot write '%1'").arg(path);
        return false;
    }
    return true;
}

// Copies a finished file to its place, replacing the old one only when the
// copy is complete.
bool placeFile(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != in.size()
        || !out.commit()) {
        *error = QStringLiteral("cannot write '%1'").arg(to);
        return false;
    }
    return true;
}

// Renders the arrangement and encodes it as MP3 (mono, 64 kbit/s).
bool makeRecording(const ExampleScore& score, const QString& soundfont, const QString& target, QString* error)
{
    std::vector<qint16> samples;
    if (!renderScore(score, soundfont, &samples, error))
        return false;
    QTemporaryDir work;
    if (!work.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString wave = work.filePath(QStringLiteral("render.wav"));
    const QString mp3 = work.filePath(QStringLiteral("render.mp3"));
    if (!writeWave(wave, samples, error))
        return false;
    QProcess lame;
    lame.start(QStringLiteral("lame"), { QStringLiteral("--quiet"), QStringLiteral("-m"), QStringLiteral("m"),
                                         QStringLiteral("-b"), QStringLiteral("64"), QStringLiteral("--cbr"),
                                         wave, mp3 });
    if (!lame.waitForFinished(120000) || lame.exitStatus() != QProcess::NormalExit || lame.exitCode() != 0) {
        *error = QStringLiteral("lame failed on '%1': %2").arg(wave, QString::fromLocal8Bit(lame.readAllStandardError()));
        return false;
    }
    return placeFile(mp3, target, error);
}

// The score title the program gives the example of the stem: its document
// title without suffix ("Beispiel 1 - ..."), as a project opened as that
// example gets it; empty for a stem that is no example.
QString exampleScoreTitle(const char* stem)
{
    const Kernel* kernel = Kernel::instance();
    const DocManager* docs = kernel ? kernel->docManager() : nullptr;
    if (!docs)
        return QString();
    for (const ExampleProject& example : docs->examples()) {
        if (QFileInfo(example.path).completeBaseName().section(QLatin1Char('-'), 0, 0) == QLatin1String(stem))
            return fileWithoutSuffix(docs->docTitle(example.path, true));
    }
    return QString();
}

// The project of one recording for the language: the recognition with the
// example's settings, then its key, metre and tempo range, saved beside the
// recording.
bool makeProject(const ExampleSettings& s, const QString& folder, const QString& language, TFW_Onsets& runner,
                 QString* error)
{
    const QString audio = folder + QLatin1Char('/') + QLatin1String(s.stem) + QStringLiteral(".mp3");
    const QString project = folder + QLatin1Char('/') + QLatin1String(s.stem) + QLatin1Char('-') + language +
                            QStringLiteral(".ondprj");
    Kernel* kernel = Kernel::instance();
    const QMetaObject::Connection settingsHook = QObject::connect(
        kernel->recogDocCom(), &RecogDocCom::si_createFromAudioFile, [&s](RecogAudioSource& info) {
            info.spec.method = 5;
            info.file.instrSet = s.set;
        });
    RecogDoc doc;
    doc.setOnsetRecog(&runner);
    QString loadError;
    const bool loaded = doc.load(audio, loadError);
    QObject::disconnect(settingsHook);
    if (!loaded) {
        *error = QStringLiteral("%1: %2").arg(audio, loadError);
        return false;
    }
    // The recording's file name is no title: the score gets the example's.
    const QString title = exampleScoreTitle(s.stem);
    if (title.isEmpty()) {
        *error = QStringLiteral("%1: no example title for '%2'").arg(audio, QLatin1String(s.stem));
        return false;
    }
    doc.exportSettings().title = title;
    BeatTable& beats = doc.beatTable();
    bool beatsChanged = false;
    if (s.metre > 0) {
        beats.musicTime = CMusicTime(s.metre, 4);
        beatsChanged = true;
    }
    if (s.maxTempo > 0) {
        beats.minTempo = s.minTempo;
        beats.maxTempo = s.maxTempo;
        beatsChanged = true;
    }
    const RecogInstrSet set = doc.contentInfo().instrSet();
    if (beatsChanged)
        beats.recogBeats(&doc.toneAreaData(), &doc.onsetValues(), 5, set);
    if (s.keyGiven)
        doc.result().key = s.key;
    doc.editor()->finishNow();
    if (s.ensemble >= 0) {
        // The arrangement as the template pop-up would choose it.
        VoiceTabTemplateIndex index = doc.voiceTable().templateIndexOf(doc.methodInfo(), set);
        if (index.isNone())
            index.setDefault(doc.methodInfo(), set);
        index.setField(1, s.ensemble);
        index.normalize(doc.methodInfo(), set);
        if (index.ensemble != s.ensemble) {
            *error = QStringLiteral("%1: the ensemble %2 is not offered").arg(audio).arg(s.ensemble);
            return false;
        }
        RecogSel sel;
        doc.edits()->setVoiceTable(sel, VoiceTable::templateTable(index), VoiceTabTemplateIndex::ensembleText(index.ensemble),
                                   index.voiceRange - 1);
        doc.editor()->finishNow();
    }
    // Opened in the assistant, where the description shows beside the
    // score, playing the recording and the recognised tones half and half.
    // The view's presentation is a new transcription's: the colours of the
    // project's instrument pool, and the layers revealed (background and
    // tone-box intensities, raw tones and onsets) by the view itself when
    // the main program is first shown.
    RecogViewGuiData state;
    state.valid = true;
    state.wizardKnown = true;
    state.wizardMode = true;
    state.displayMode = 1; // the recognition display
    state.viewSettings = RecogViewSettings(doc.instrPool());
    state.introPlayed = false;
    state.soundSettings.waveMidi = 50;
    RecogViewGuiData::registerMetaType();
    doc.setGuiData(QVariant::fromValue(state));
    QString writeError;
    if (!doc.writeProject(project, writeError)) {
        *error = QStringLiteral("%1: %2").arg(project, writeError);
        return false;
    }
    int tones = 0;
    for (const QVector<RecogTone>& voice : doc.result().tones)
        tones += voice.size();
    std::printf("%s: %d tones, %d voices, %d/%d, tempo %d-%d\n", qPrintable(project), tones,
                int(doc.result().tones.size()), int(beats.musicTime.num), int(beats.musicTime.den),
                int(beats.minTempo), int(beats.maxTempo));
    std::fflush(stdout);
    return true;
}

QString md5Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

int main(int argc, char** argv)
{
    // The document code needs a GUI application object, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes the example projects and their recordings."));
    parser.addHelpOption();
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("Only the example of this stem."),
                                        QStringLiteral("stem"));
    const QCommandLineOption renderOption(QStringLiteral("render"),
                                          QStringLiteral("Render every recording again, also one that exists."));
    const QCommandLineOption soundfontOption(
        QStringLiteral("soundfont"), QStringLiteral("The General MIDI soundfont."), QStringLiteral("file"),
        QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2"));
    const QString modelsDefault = QCoreApplication::applicationDirPath() + QStringLiteral("/models");
    const QCommandLineOption modelsOption(QStringLiteral("models"), QStringLiteral("Folder of the onset networks."),
                                          QStringLiteral("folder"), modelsDefault);
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("Make only the projects of this language (de or en)."),
                                            QStringLiteral("language"));
    parser.addOptions({ onlyOption, renderOption, soundfontOption, modelsOption, languageOption });
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where the examples are written."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);
    const QString folder = QFileInfo(parser.positionalArguments().front()).absoluteFilePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(QStringLiteral("cannot make the folder '%1'").arg(folder));
    const QString only = parser.value(onlyOption);
    QVector<ExampleScore> chosen;
    for (const ExampleScore& score : exampleScores())
        if (only.isEmpty() || only == QLatin1String(score.stem))
            chosen.append(score);
    if (chosen.isEmpty())
        return fail(QStringLiteral("no example '%1'").arg(only));
    QString error;

    if (parser.isSet(languageOption)) {
        const QString language = parser.value(languageOption);
        if (language != QLatin1String("de") && language != QLatin1String("en"))
            return fail(QStringLiteral("the language must be de or en"));
        setVoiceTableTemplateLanguage(language);
        QTemporaryDir decipher;
        if (!decipher.isValid())
            return fail(QStringLiteral("no temporary folder for the networks"));
        Kernel kernel;
        TFW_Onsets runner(TFModelLocation{ decipher.path(), parser.value(modelsOption) });
        for (const ExampleScore& score : qAsConst(chosen)) {
            const ExampleSettings* s = settingsOf(QLatin1String(score.stem));
            if (!s)
                return fail(QStringLiteral("no settings for '%1'").arg(QLatin1String(score.stem)));
            if (!makeProject(*s, folder, language, runner, &error))
                return fail(error);
        }
        return 0;
    }

    for (const ExampleScore& score : qAsConst(chosen)) {
        const QString target = folder + QLatin1Char('/') + QLatin1String(score.stem) + QStringLiteral(".mp3");
        if (QFileInfo::exists(target) && !parser.isSet(renderOption))
            continue;
        if (!makeRecording(score, parser.value(soundfontOption), target, &error))
            return fail(error);
        std::printf("%s\n", qPrintable(target));
        std::fflush(stdout);
    }
    for (const char* language : { "de", "en" }) {
        QStringList arguments = { folder, QStringLiteral("--language"), QLatin1String(language),
                                  QStringLiteral("--models"), parser.value(modelsOption) };
        if (!only.isEmpty())
            arguments << QStringLiteral("--only") << only;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return fail(QStringLiteral("the projects in '%1' could not be made").arg(QLatin1String(language)));
    }
    for (const ExampleScore& score : qAsConst(chosen)) {
        const QString audio = folder + QLatin1Char('/') + QLatin1String(score.stem) + QStringLiteral(".mp3");
        std::printf("%s\t%s\n", score.stem, qPrintable(md5Of(audio)));
    }
    return 0;
}
