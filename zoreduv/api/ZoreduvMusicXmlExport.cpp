// The MusicXML export (save kinds 80 and 81): the score, as a score file,
// goes through our MusicXML script py-ext/musicxml/export.py in the embedded
// interpreter.
#include "api/Zoreduv.h"
#include "api/ZoreduvDocSteps.h"
#include "api/ZoreduvImpl.h"
#include "python/ZoreduvPyRunner.h"
#include "scoredoc/ConfigFilePath.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "musicxml/MusicXmlLossKinds.h"
#include "scoredoc/Score.h"
#include "utility/SystemErrorText.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// The German description of count things of a kind that the import or the
// export script reports, from the declared kinds (musicxml/MusicXmlLossKinds.h);
// a kind this library does not declare keeps its key.
QString musicXmlLossDescription(const QString& kind, int count)
{
    QString detail;
    const MusicXmlLossKindEntry* entry = musicXmlLossKindOfKey(kind, &detail);
    if (!entry)
        return QStringLiteral("%1 %2").arg(count).arg(kind);
    const QString text = QCoreApplication::translate("ZoreduvImpl", count == 1 ? entry->one : entry->many);
    // A kind with a detail names it: a direction of the file that the score
    // has no mark for, by its MusicXML element ("direction:harp-pedals").
    if (entry->takesDetail)
        return QStringLiteral("%1 %2 <%3>").arg(count).arg(text, detail);
    return QStringLiteral("%1 %2").arg(count).arg(text);
}

// The program's language code for the script's texts.
int musicXmlLanguageCode()
{
    const QString language = QCoreApplication::translate("Zoreduv_misc", "de-DE");
    if (language.startsWith(QLatin1String("de")))
        return 1;
    if (language.startsWith(QLatin1String("fr")))
        return 11;
    if (language.startsWith(QLatin1String("fi")))
        return 3;
    if (language.startsWith(QLatin1String("nl")))
        return 7;
    if (language.startsWith(QLatin1String("cz")) || language.startsWith(QLatin1String("cs")))
        return 8;
    return 5;
}

// A variable in the environment of the export script's run, removed when
// the run is over (an empty value: not set).
class MusicXmlScriptVariable
{
public:
    MusicXmlScriptVariable(const char* name, const QByteArray& value)
        : m_name(name)
    {
        if (!value.isEmpty())
            qputenv(m_name, value);
        else
            qunsetenv(m_name);
    }
    ~MusicXmlScriptVariable() { qunsetenv(m_name); }
    MusicXmlScriptVariable(const MusicXmlScriptVariable&) = delete;
    MusicXmlScriptVariable& operator=(const MusicXmlScriptVariable&) = delete;

private:
    const char* m_name;
};

// The systems (from 0) that begin the score's pages after the first as the
// score is laid out, separated by blanks: the script writes a new page there.
QByteArray musicXmlPageStarts(const Score& score)
{
    QByteArrayList starts;
    for (int page = 1; page < score.pageLastSystem.size(); ++page)
        starts << QByteArray::number(score.pageLastSystem.at(page - 1) + 1);
    return starts.join(' ');
}

// Whether the voice's objects from..to (exclusive) hold a note or a rest: a
// bar line with none before it since the last (a repeat's start at a
// system's beginning, the second of two bar lines around a clef) closes no
// measure of its own.
bool musicXmlBarHoldsTime(const VozOvudo& voice, int from, int to)
{
    for (int i = qMax(0, from); i < to && i < voice.NNoteObjs(); ++i) {
        const int type = voice.GetNoteObj(i)->Type();
        if (type == NoteObj::TypeChord || type == NoteObj::TypeRest)
            return true;
    }
    return false;
}

// The width of every bar of the score as it is laid out, system by system,
// in 1/100 mm and separated by blanks: from the system's left edge (its
// clef, key and metre belong to its first bar) or the bar line before to
// the bar's own bar line, measured on the system's longest visible voice. A
// bar line that closes no time belongs to the bar after it, as the measures
// written have it.
QByteArray musicXmlBarWidths(const Score& score)
{
    QByteArrayList widths;
    for (const ::System* system : score.systems) {
        int stave = 0;
        int voiceIndex = 0;
        const VozOvudo* voice = system->LongestVisibleVoice(&stave, &voiceIndex, true, true);
        if (!voice)
            return QByteArray();
        QVector<int> starts;
        voice->BarStarts(starts);
        int left = system->Left();
        int from = 0;
        for (const int start : qAsConst(starts)) {
            if (!musicXmlBarHoldsTime(*voice, from, start))
                continue;
            const int right = voice->EdgeX(start, false);
            widths << QByteArray::number(qMax(0, right - left));
            left = right;
            from = start;
        }
    }
    return widths.join(' ');
}

} // namespace

void MusicXmlLosses::add(const QString& kind, int count)
{
    if (count <= 0 || kind.isEmpty())
        return;
    for (auto& entry : kinds) {
        if (entry.first == kind) {
            entry.second += count;
            return;
        }
    }
    kinds.append({ kind, count });
}

int MusicXmlLosses::total() const
{
    int sum = 0;
    for (const auto& entry : kinds)
        sum += entry.second;
    return sum;
}

QStringList MusicXmlLosses::descriptions() const
{
    QStringList out;
    for (const auto& entry : kinds)
        out << musicXmlLossDescription(entry.first, entry.second);
    return out;
}

MusicXmlLosses MusicXmlLosses::fromReport(const QByteArray& report)
{
    MusicXmlLosses losses;
    for (const QByteArray& line : report.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 2)
            continue;
        bool ok = false;
        const int count = fields.at(1).toInt(&ok);
        // A count beyond any score's size is not the script's.
        if (ok && count > 0 && count < 100000000)
            losses.add(QString::fromUtf8(fields.at(0)), count);
    }
    return losses;
}

bool zoreduvExportMusicXml(ZoreduvImpl& impl, Score* score, const QString& path, MusicXmlLosses* losses)
{
    if (losses)
        *losses = MusicXmlLosses();
    if (!impl.rororizidera()) {
        impl.setLastError(QCoreApplication::translate(
            "ZoreduvImpl", "Fehler beim MusicXML-Export: Python-Installation nicht vorhanden. Bitte deinstallieren "
                           "Sie das Programm und installieren Sie es erneut, um das Problem zu beheben."));
        return false;
    }

    // The source: the score's own file when it is unchanged since it was read
    // or saved, else a temporary copy written now.
    QString source;
    QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/XXXXXX.zrdx"));
    if (!score->IsModified() && score->PathName().endsWith(QLatin1String(".zrdx"))
        && QFileInfo::exists(score->PathName())) {
        source = score->PathName();
    } else {
        if (!temporary.open()) {
            impl.setLastError(QCoreApplication::translate(
                                  "ZoreduvImpl", "Beim Speichern der temporären Datei %1 ist ein Fehler aufgetreten: %2")
                                  .arg(score->PathName(), VezEdaviv::systemErrorText(temporary)));
            return false;
        }
        temporary.close();
        const int oldType = score->fileType;
        score->fileType = Zoreduv::FileScoreXml;
        score->prepareDocChange(true, false);
        score->SaveScoreFile(temporary.fileName(), -1, -1);
        score->finishDocChange(0, -1, 0, false);
        score->fileType = oldType;
        source = temporary.fileName();
    }
    const int cut = source.lastIndexOf(QLatin1String(".zrdx"));
    const QString sourceBase = cut >= 0 ? source.left(cut) : source;

    // The script lists what it leaves out in a report file of its own.
    QTemporaryFile report(QDir::tempPath() + QStringLiteral("/musicxml-losses-XXXXXX.txt"));
    const bool withReport = report.open();
    if (withReport)
        report.close();
    else
        qWarning() << "zoreduvExportMusicXml(): no report file in" << QDir::tempPath() << report.errorString();

    // Three list items: a path may hold blanks and double quotes. The
    // report file is named in the environment, so that a script of the
    // user's own that knows only the three arguments still runs.
    const QStringList arguments { QStringLiteral("-l%1").arg(musicXmlLanguageCode()),
                                  QStringLiteral("-f") + sourceBase, QStringLiteral("-o") + path };
    MusicXmlScriptVariable variable("ONDIVO_MUSICXML_REPORT",
                                    withReport ? QFile::encodeName(report.fileName()) : QByteArray());
    MusicXmlScriptVariable pages("ONDIVO_MUSICXML_PAGE_STARTS", musicXmlPageStarts(*score));
    MusicXmlScriptVariable widths("ONDIVO_MUSICXML_BAR_WIDTHS", musicXmlBarWidths(*score));
    // A user's own copy of the script below the personal "config" folder takes precedence.
    const QString script = configFilePath(QStringLiteral("py-ext/musicxml/export.py"));
    const bool ran = runScriptFile(script, nullptr, arguments);
    QString errors;
    if (takeScriptErrors(errors)) {
        impl.setLastError(errors);
        return false;
    }
    const QFileInfo target(path);
    if (!ran || !target.exists() || target.size() == 0) {
        impl.setLastError(QCoreApplication::translate("ZoreduvImpl", "Beim Speichern von %1 ist ein Fehler aufgetreten")
                              .arg(path));
        return false;
    }
    if (withReport && losses) {
        QFile written(report.fileName());
        if (written.open(QIODevice::ReadOnly))
            *losses = MusicXmlLosses::fromReport(written.read(1 << 16));
        else
            qWarning() << "zoreduvExportMusicXml(): the report" << report.fileName() << "is missing";
    }
    return true;
}
