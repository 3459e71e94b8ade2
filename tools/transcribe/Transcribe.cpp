// Transcribes an audio file on the command line: the recognition pipeline
// with method 3 (classic) or 5 (onset networks) and the default arrangement,
// the tones written unquantised as a MIDI file, and one line per tone on
// standard output: voice, onset and offset in seconds, MIDI pitch.
//
//   ondivo_transcribe [--method 3|5] [--set piano|classical|pop]
//                     [--midi out.mid] [--models folder] recording.wav
//
// The MIDI file defaults to the recording's path with the suffix ".mid"; the
// onset networks to the "models" folder beside the tool (where the build puts
// them). Exit code 0 on success, 1 with a message on standard error.

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "document/RecogDocCom.h"
#include "export/MidiExport.h"
#include "export/MidiExportSettings.h"
#include "export/RecogAudioSource.h"
#include "neural/TFModelLocation.h"
#include "neural/TFW_Onsets.h"
#include "tools/Tools.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int transcribeFail(const QString& message)
{
    std::fprintf(stderr, "ondivo_transcribe: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The document code needs a GUI application object, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Transcribes an audio file into a MIDI file and a tone list."));
    parser.addHelpOption();
    const QCommandLineOption methodOption(QStringLiteral("method"), QStringLiteral("Recognition method, 3 or 5."),
                                          QStringLiteral("method"), QStringLiteral("5"));
    const QCommandLineOption setOption(QStringLiteral("set"), QStringLiteral("Instruments: piano, classical or pop."),
                                       QStringLiteral("set"), QStringLiteral("classical"));
    const QCommandLineOption midiOption(QStringLiteral("midi"), QStringLiteral("The MIDI file to write."),
                                        QStringLiteral("file"));
    const QCommandLineOption modelsOption(QStringLiteral("models"), QStringLiteral("Folder of the onset networks."),
                                          QStringLiteral("folder"),
                                          QCoreApplication::applicationDirPath() + QStringLiteral("/models"));
    parser.addOptions({methodOption, setOption, midiOption, modelsOption});
    parser.addPositionalArgument(QStringLiteral("recording"), QStringLiteral("The audio file."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    const QString audio = QFileInfo(parser.positionalArguments().front()).absoluteFilePath();
    bool numeric = false;
    const int method = parser.value(methodOption).toInt(&numeric);
    if (!numeric || (method != 3 && method != 5))
        return transcribeFail(QStringLiteral("the method must be 3 or 5"));
    const QString setName = parser.value(setOption);
    RecogInstrSet set;
    if (setName == QLatin1String("piano"))
        set = RecogInstrSet(RecogInstrSet::PianoOnly, false, 1);
    else if (setName == QLatin1String("pop"))
        set = RecogInstrSet(RecogInstrSet::Pop, false, 1);
    else if (setName != QLatin1String("classical"))
        return transcribeFail(QStringLiteral("unknown instrument set '%1'").arg(setName));
    QString midi = parser.isSet(midiOption) ? QFileInfo(parser.value(midiOption)).absoluteFilePath()
                                            : fileWithoutSuffix(audio);
    stripMidiSuffix(midi);

    Kernel kernel;
    QObject::connect(kernel.recogDocCom(), &RecogDocCom::si_createFromAudioFile, [method, set](RecogAudioSource& info) {
        info.spec.method = method;
        info.file.instrSet = set;
    });
    QTemporaryDir decipher;
    if (!decipher.isValid())
        return transcribeFail(QStringLiteral("no temporary folder for the networks"));
    TFW_Onsets runner(TFModelLocation{decipher.path(), parser.value(modelsOption)});
    RecogDoc doc;
    doc.setOnsetRecog(&runner);
    QString error;
    if (!doc.load(audio, error))
        return transcribeFail(error);

    MidiExportSettings settings = doc.midiExportSettings();
    settings.fileName = midi;
    settings.quant = false;
    MidiExport exporter;
    exporter.setSettings(settings);
    if (!exporter.exportMidi(&doc, error))
        return transcribeFail(error);

    const QVector<QVector<RecogTone>>& voices = doc.result().tones;
    for (int v = 0; v < voices.size(); ++v) {
        for (const RecogTone& tone : voices.at(v))
            std::printf("%d\t%.3f\t%.3f\t%d\n", v, doc.sampleToTime(tone.beginSample), doc.sampleToTime(tone.endSample),
                        tone.pitch);
    }
    return 0;
}
