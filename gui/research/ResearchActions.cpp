/*
 * Runs the savers and batch jobs behind the research menu. The batch loops take one recording at a
 * time: open it as a transcription, let the savers write its feature files, turn the MIDI notes
 * beside it into a tones file and close the document. All files of a song share one base path,
 * which differs only in the suffix, so finding the recording, skipping finished songs and writing
 * results depend on that base. A failed step is shown through reportSaver and ends the loop, and
 * the count of finished songs is returned.
 */
#include "research/ResearchActions.h"

#include "app/Kernel.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "document/research/COnsetAlignment.h"
#include "document/research/MusicDataset.h"
#include "document/research/ResearchCurves.h"
#include "document/research/ResearchNotes.h"
#include "document/research/ResearchSavers.h"
#include "managers/GuiDocManager.h"
#include "shell/Gui.h"
#include "tools/Tools.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>

namespace {

// Switches the GUI silent for a batch run and restores the flag after it.
class ResearchSilentRun
{
public:
    ResearchSilentRun()
        : m_gui(Gui::instance())
    {
        // Without a GUI instance there is no flag to switch, and the destructor skips the restore
        // in the same way.
        if (m_gui) {
            m_old = m_gui->isSilent();
            m_gui->setSilent(true);
        }
    }
    ~ResearchSilentRun()
    {
        // Puts back the value found at the start rather than false, so a GUI that was already
        // silent stays silent. As a destructor it also covers the loops' early exits.
        if (m_gui)
            m_gui->setSilent(m_old);
    }
    ResearchSilentRun(const ResearchSilentRun&) = delete;
    ResearchSilentRun& operator=(const ResearchSilentRun&) = delete;

private:
    Gui* m_gui;
    bool m_old = false;
};

bool researchAsk(const QString& text)
{
    // Closing the box without choosing OK counts as a refusal, since only the OK button yields
    // true.
    return QMessageBox::question(nullptr, QStringLiteral("Forschung"), text, QMessageBox::Ok | QMessageBox::Cancel)
           == QMessageBox::Ok;
}

void researchSay(const QString& text)
{
    QMessageBox::information(nullptr, QStringLiteral("Forschung"), text);
}

// The recording of a song base: the MP3 file when it exists, else the WAV
// file; empty when there is neither.
QString researchRecordingOf(const QString& base)
{
    // The order of the list is the preference: for a base with both files, ".mp3" is found first
    // and returned. isFile also rules out a directory of that name.
    for (const char* suffix : {".mp3", ".wav"}) {
        const QString path = base + QLatin1String(suffix);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// Opens the recording as a new transcription; null when that fails.
RecogDoc* researchOpen(GuiDocManager* docs, const QString& path)
{
    qDebug() << "Bearbeite Datei" << path;
    // The cast gives null for a document of another type too, so callers need just one null test.
    return qobject_cast<RecogDoc*>(docs->openFile(path));
}

// Closes a document the batch opened; its transcription is not kept as a
// project, so no question about saving it.
void researchClose(GuiDocManager* docs, RecogDoc* doc)
{
    // The flag has to be cleared before closeDoc, as it is what marks the document as having
    // something to save.
    doc->setModified(false);
    docs->closeDoc(doc);
}

GuiDocManager* researchGuiDocs()
{
    Gui* gui = Gui::instance();
    // Null without a GUI; the run functions then return 0 without doing anything.
    return gui ? gui->guiDocManager() : nullptr;
}

ResearchConfig researchConfigOfProgram()
{
    const Kernel* kernel = Kernel::instance();
    const DocManager* docs = kernel ? kernel->docManager() : nullptr;
    // Falls back to a default-constructed configuration when the kernel or its document manager
    // does not exist, which the user actions then test for empty entries.
    return docs ? docs->researchConfig() : ResearchConfig();
}

} // namespace

namespace ResearchActions {

bool reportSaver(bool ok, const QString& error)
{
    // The message box is opened directly, without asking the silent flag, so a failure also shows
    // up and waits for an answer in the middle of a batch. Returning ok unchanged lets callers
    // report and branch in one condition.
    if (!ok)
        QMessageBox::critical(nullptr, QStringLiteral("Error"), error, QMessageBox::Ok);
    return ok;
}

bool saveSpec(const RecogDoc& doc)
{
    QString error;
    // The saver fills error while the arguments are evaluated; reportSaver takes it by reference
    // and therefore sees the final text. The other savers here rely on the same.
    return reportSaver(forsch_saveSpec(doc, error), error);
}

bool saveCarpet(const RecogDoc& doc)
{
    QString error;
    return reportSaver(forsch_saveCarpet(doc, error), error);
}

bool saveStdPitchFrq(const RecogDoc& doc)
{
    QString error;
    return reportSaver(forsch_saveStdPitchFrq(doc, error), error);
}

bool saveNotes(const RecogDoc& doc)
{
    QString error;
    return reportSaver(forsch_saveNotes(doc, error), error);
}

bool saveSemitoneSampleColl(RecogDoc& doc, const QString& selection)
{
    QString error;
    return reportSaver(forsch_saveSemitoneSampleColl(doc, selection, error), error);
}

int runPop909(GuiDocManager* docs, const QString& folder, int first, int last)
{
    if (!docs)
        return 0;
    ResearchSilentRun silent;
    int done = 0;
    for (int n = first; n <= last; ++n) {
        // Pads to three digits: 7 gives "007" and 101 gives "101", while a longer number is kept
        // whole.
        const QString base = folder + QLatin1Char('/') + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        const QString recording = researchRecordingOf(base);
        // An existing ".d-ampl" file marks the song as handled, so a batch that was stopped can be
        // started again and passes over those songs. Delete that file to have a song processed
        // anew.
        if (recording.isEmpty() || QFileInfo::exists(base + QStringLiteral(".d-ampl")))
            continue;
        RecogDoc* doc = researchOpen(docs, recording);
        if (!doc)
            break;
        // The second saver does not run once the first has failed.
        if (!saveStdPitchFrq(*doc) || !saveSemitoneSampleColl(*doc, QStringLiteral("apcq")))
            break;

        // The position in the list is the track number, so track 1 is read as instrument 53, track
        // 2 as 40 and track 3 as 1.
        const QVector<int> trackInstruments = {-1, 53, 40, 1};
        QVector<MusicDatasetNote> notes =
            MusicDataset::readNotesFromMidiFile(base + QStringLiteral(".mid"), false, &trackInstruments);
        int best = 0;
        QVector<double> values;
        {
            const COnsetAlignment alignment(doc, true, &notes);
            // The values start at shift -1500, so the value of a shift s lies at index s + 1500;
            // the best shift comes back in best.
            values = alignment.correlate(-1500, 1500, &best);
            ResearchCurves::instance().setAlignment(alignment);
        }
        // Scales the sums to 10000 samples so that songs of different length can be compared: with
        // 20000 samples the factor is 0.5 and a value of 300 is written as 150.000. An empty
        // document gives 0 instead of a division by zero.
        const double factor = doc->sampleCount() > 0 ? 10000.0 / doc->sampleCount() : 0.0;
        // For best = -20 this reads index 1480. value() yields 0 for an index outside the vector.
        const double x = values.value(best + 1500);
        QStringList texts;
        for (double v : values)
            texts.append(QStringLiteral("%1").arg(v * factor, 0, 'f', 3));
        QString error;
        const bool written = researchEditIni(
            base + QStringLiteral(".ini"),
            [&](QSettings& ini) {
                ini.beginGroup(QStringLiteral("alignment"));
                ini.setValue(QStringLiteral("shiftOpt"), best);
                ini.setValue(QStringLiteral("valueOpt"), QStringLiteral("%1").arg(x * factor, 0, 'f', 3));
                ini.setValue(QStringLiteral("values"), texts.join(QLatin1Char(';')));
                ini.endGroup();
            },
            error);
        if (!reportSaver(written, error))
            break;
        // The shift was found in samples but the notes are moved in time, so the document is
        // needed for the conversion and may be closed only afterwards.
        shiftNotes(notes, doc->sampleToTime(best), 0.001);
        if (!reportSaver(MusicDataset::saveNoteFile(base + QStringLiteral(".tones"), notes, &error), error))
            break;
        researchClose(docs, doc);
        ++done;
    }
    return done;
}

int runSynthSet(GuiDocManager* docs, const QString& folder)
{
    if (!docs)
        return 0;
    // One recording per base, the MP3 file before the WAV file.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.mp3"), QStringLiteral("*.wav")}, QDir::Files,
                                                     QDir::Name | QDir::IgnoreCase);
    QStringList paths;
    QStringList bases;
    for (const QString& name : names) {
        // "a.mp3" and "a.wav" both lead to the base "a"; the second one is dropped here, and
        // researchRecordingOf picks the file to use.
        const QString base = fileWithoutSuffix(folder + QLatin1Char('/') + name);
        if (bases.contains(base))
            continue;
        bases.append(base);
        paths.append(researchRecordingOf(base));
    }
    // Runs backwards because removeAt moves the later entries down; those have been checked
    // already, so none is skipped.
    for (int i = paths.size() - 1; i >= 0; --i)
        if (QFileInfo::exists(fileWithoutSuffix(paths.at(i)) + QStringLiteral(".d-ampl")))
            paths.removeAt(i);

    ResearchSilentRun silent;
    int done = 0;
    for (const QString& path : paths) {
        RecogDoc* doc = researchOpen(docs, path);
        if (!doc)
            break;
        if (!saveStdPitchFrq(*doc) || !saveSemitoneSampleColl(*doc, QStringLiteral("apcq")))
            break;
        // The notes come from the MIDI file alone and are stored unshifted, so the document can be
        // closed before they are read.
        researchClose(docs, doc);
        const QString base = fileWithoutSuffix(path);
        const QVector<MusicDatasetNote> notes =
            MusicDataset::readNotesFromMidiFile(base + QStringLiteral(".mid"), false, nullptr);
        QString error;
        if (!reportSaver(MusicDataset::saveNoteFile(base + QStringLiteral(".tones"), notes, &error), error))
            break;
        ++done;
    }
    return done;
}

} // namespace ResearchActions

void forsch_createPop909(const QString& folder, int first, int last)
{
    qDebug() << "forsch_createPop909" << folder << first << last;
    if (!researchAsk(QStringLiteral("Hilfs-Dateien für Pop909 erstellen?")))
        return;
    ResearchActions::runPop909(researchGuiDocs(), folder, first, last);
}

void forsch_userAction1()
{
    qDebug() << "User-Aktion 1";
    const ResearchConfig config = researchConfigOfProgram();
    // Both entries are checked before the question, so the user is not asked to confirm a run that
    // has no folder.
    if (config.datasetRoot.isEmpty() || config.synthSet.isEmpty()) {
        researchSay(QObject::tr("Für die User-Aktion 1 sind in forschung.ini 'datasetRoot' und 'synthSet' "
                                "einzutragen."));
        return;
    }
    if (!researchAsk(QStringLiteral("Hilfs-Dateien erstellen?")))
        return;
    ResearchActions::runSynthSet(researchGuiDocs(),
                                 MusicDataset(config.datasetRoot + QStringLiteral("/Synth")).dirForID(config.synthSet));
}

void forsch_userAction3()
{
    qDebug() << "User-Aktion 3";
    const ResearchConfig config = researchConfigOfProgram();
    if (config.datasetRoot.isEmpty()) {
        researchSay(QObject::tr("Für die User-Aktion 3 ist in forschung.ini 'datasetRoot' einzutragen."));
        return;
    }
    // Covers the song bases "101" to "200", both included; the question is asked in the called
    // function.
    forsch_createPop909(config.datasetRoot + QStringLiteral("/Div/Pop909-2"), 101, 200);
}
