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

// The German description of count things of a kind the export script
// reports; a kind this library does not know keeps its key.
QString musicXmlLossDescription(const QString& kind, int count)
{
    struct Name {
        const char* kind;
        const char* one;
        const char* many;
    };
    static const Name names[] = {
        { "laterPageText", QT_TRANSLATE_NOOP("ZoreduvImpl", "Seitentext der Folgeseiten"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Seitentexte der Folgeseiten") },
        { "pageObject", QT_TRANSLATE_NOOP("ZoreduvImpl", "Seitenobjekt (Grafik oder formatierter Text)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Seitenobjekte (Grafik oder formatierter Text)") },
        { "drawing", QT_TRANSLATE_NOOP("ZoreduvImpl", "Zeichenobjekt an Noten"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Zeichenobjekte an Noten") },
        { "chordSymbol", QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordsymbol (nicht lesbar)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordsymbole (nicht lesbar)") },
        { "keyAtSystemEnd",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Tonart am Systemende (angekündigt, steht am nächsten Systemanfang)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Tonarten am Systemende (angekündigt, stehen am nächsten Systemanfang)") },
        { "creditLaterPage", QT_TRANSLATE_NOOP("ZoreduvImpl", "Titeltext einer Folgeseite"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Titeltexte der Folgeseiten") },
        { "rehearsal", QT_TRANSLATE_NOOP("ZoreduvImpl", "Probenziffer (als Text)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Probenziffern (als Text)") },
        { "multiRestOverNotes", QT_TRANSLATE_NOOP("ZoreduvImpl", "Mehrtaktpause über Takten mit Noten"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Mehrtaktpausen über Takten mit Noten") },
        { "backupBeforeBarStart", QT_TRANSLATE_NOOP("ZoreduvImpl", "Rücksprung vor den Taktanfang (ab Taktanfang gelesen)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Rücksprünge vor den Taktanfang (ab Taktanfang gelesen)") },
        { "keyBeyondSeven",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Tonart mit mehr als sieben Vorzeichen (auf sieben begrenzt)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Tonarten mit mehr als sieben Vorzeichen (auf sieben begrenzt)") },
        { "timeSymbol", QT_TRANSLATE_NOOP("ZoreduvImpl", "Taktartsymbol, das nicht zu seinen Zahlen passt"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Taktartsymbole, die nicht zu ihren Zahlen passen") },
        { "compositeMeter", QT_TRANSLATE_NOOP("ZoreduvImpl", "zusammengesetzte Taktart (als ihre Summe)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "zusammengesetzte Taktarten (als ihre Summe)") },
        { "noteBelow256th", QT_TRANSLATE_NOOP("ZoreduvImpl", "Note oder Pause kürzer als eine 256stel"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten oder Pausen kürzer als eine 256stel") },
        { "noteWithoutType",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Note ohne Notenwert (als kürzerer Wert, ihre Zeit bleibt)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten ohne Notenwert (als kürzere Werte, ihre Zeit bleibt)") },
        { "overfullBarRounded",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Takt, um eine Länge ohne Notenwert zu lang (so lang wie geschrieben)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Takte, um eine Länge ohne Notenwert zu lang (so lang wie geschrieben)") },
        { "tupletNotKept", QT_TRANSLATE_NOOP("ZoreduvImpl", "Note einer Tole mit mehr als 15 Noten (etwas kürzer)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten von Tolen mit mehr als 15 Noten (etwas kürzer)") },
        { "tupletRatio",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Note einer Tole in einem Verhältnis ohne Gegenstück (kürzerer Notenwert, gleiche Dauer)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten von Tolen in Verhältnissen ohne Gegenstück (kürzerer Notenwert, gleiche Dauer)") },
        { "nestedTuplet", QT_TRANSLATE_NOOP("ZoreduvImpl", "Tole in einer Tole (als eine Tole beider Verhältnisse)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Tolen in Tolen (als je eine Tole beider Verhältnisse)") },
        { "tupletDisplay",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Tole mit angezeigten Zahlen oder Notenwerten außer ihrem Verhältnis"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Tolen mit angezeigten Zahlen oder Notenwerten außer ihrem Verhältnis") },
        { "tupletWithoutStop",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Tole ohne Ende in ihrer Stimme (Klammer über die Noten ihres Verhältnisses)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Tolen ohne Ende in ihrer Stimme (Klammern über die Noten ihrer Verhältnisse)") },
        { "endingNumberList",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Volta über nicht aufeinanderfolgende Nummern (mit ihrer ersten)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Volten über nicht aufeinanderfolgende Nummern (mit ihrer ersten)") },
        { "endingWithoutNumber", QT_TRANSLATE_NOOP("ZoreduvImpl", "Volta ohne Nummer (weitergezählt)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Volten ohne Nummer (weitergezählt)") },
        { "endingWithoutStart", QT_TRANSLATE_NOOP("ZoreduvImpl", "Voltenende ohne Anfang"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Voltenenden ohne Anfang") },
        { "directionWithoutStaff",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Vortragsangabe ohne System in einer Stimme mehrerer Systeme (an einem System)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Vortragsangaben ohne System in Stimmen mehrerer Systeme (an einem System)") },
        { "hiddenLyric", QT_TRANSLATE_NOOP("ZoreduvImpl", "verborgene Liedtextsilbe"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "verborgene Liedtextsilben") },
        { "lyricOnRest", QT_TRANSLATE_NOOP("ZoreduvImpl", "Liedtextsilbe unter einer Pause"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Liedtextsilben unter Pausen") },
        { "emptyLyric", QT_TRANSLATE_NOOP("ZoreduvImpl", "Liedtextsilbe ohne Text"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Liedtextsilben ohne Text") },
        { "lyricElision", QT_TRANSLATE_NOOP("ZoreduvImpl", "Elision im Liedtext (als Zeichen in der Silbe)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Elisionen im Liedtext (als Zeichen in der Silbe)") },
        { "lyricOwnLine",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "zweite Silbe einer Liedtextzeile an einer Note (auf eigener Zeile)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "zweite Silben einer Liedtextzeile an einer Note (auf eigenen Zeilen)") },
        { "lyricLineBeyondNine", QT_TRANSLATE_NOOP("ZoreduvImpl", "Liedtextsilbe jenseits der neunten Zeile"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Liedtextsilben jenseits der neunten Zeile") },
        { "chordHeadBeyondFourteen", QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordnote über 14 Köpfe hinaus"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordnoten über 14 Köpfe hinaus") },
        { "octaveAboveEight", QT_TRANSLATE_NOOP("ZoreduvImpl", "Note über der Oktave 8 (eine Oktave tiefer)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten über der Oktave 8 (eine Oktave tiefer)") },
        { "alterRounded",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Alteration in Vierteltönen oder über zwei Halbtöne (gerundet)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Alterationen in Vierteltönen oder über zwei Halbtöne (gerundet)") },
        { "tremoloTimeModification",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "als Tole geschriebene Tremolonote (als Tremolo ohne Tole)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "als Tole geschriebene Tremolonoten (als Tremolo ohne Tole)") },
        { "pitchOnOneLineStaff",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Note mit Tonhöhe auf einem einlinigen System (als Schlagzeugnote)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten mit Tonhöhe auf einlinigen Systemen (als Schlagzeugnoten)") },
        { "staffLines", QT_TRANSLATE_NOOP("ZoreduvImpl", "Linienzahl eines Systems außer 1 und 5 (mit 5 Linien)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Linienzahlen von Systemen außer 1 und 5 (mit 5 Linien)") },
        { "chordSymbolWithoutRoot", QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordsymbol ohne Grundton (Stufenangabe)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordsymbole ohne Grundton (Stufenangaben)") },
        { "chordSymbolKind", QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordsymbol einer unbekannten Art (nur Grundton)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Akkordsymbole unbekannter Art (nur Grundton)") },
        { "chordSymbolDegree",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "hinzugefügter, veränderter oder ausgelassener Ton eines Akkordsymbols"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "hinzugefügte, veränderte oder ausgelassene Töne von Akkordsymbolen") },
        { "durationWithoutDivisions",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Dauer ohne Teilung der Viertel in der Datei (in Vierteln gelesen)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Dauern ohne Teilung der Viertel in der Datei (in Vierteln gelesen)") },
        { "restOnOtherStaff",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Pause auf dem anderen System ihrer Stimme (auf dem eigenen)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Pausen auf dem anderen System ihrer Stimme (auf dem eigenen)") },
        { "invisibleNoteWithoutType",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "unsichtbare Note ohne Notenwert (ihre Zeit bleibt)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "unsichtbare Noten ohne Notenwert (ihre Zeit bleibt)") },
        { "barlineStyle", QT_TRANSLATE_NOOP("ZoreduvImpl", "Taktstrichart ohne Gegenstück (als nächstliegende)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Taktstricharten ohne Gegenstück (als nächstliegende)") },
        { "barlineSign", QT_TRANSLATE_NOOP("ZoreduvImpl", "Zeichen über einem Taktstrich (Fermate, Segno, Coda)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Zeichen über Taktstrichen (Fermaten, Segni, Codas)") },
        { "chordSymbolFrame", QT_TRANSLATE_NOOP("ZoreduvImpl", "Griffbild eines Akkordsymbols"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Griffbilder von Akkordsymbolen") },
        { "hiddenPartName", QT_TRANSLATE_NOOP("ZoreduvImpl", "verborgener Instrumentname neben gezeigten"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "verborgene Instrumentnamen neben gezeigten") },
        { "systemTooWide",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "System mehr (ein System der Datei zu breit für die Seite)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Systeme mehr (Systeme der Datei zu breit für die Seite)") },
        { "pageTooFull", QT_TRANSLATE_NOOP("ZoreduvImpl", "Seite mehr (Systeme einer Seite der Datei zu hoch)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Seiten mehr (Systeme einer Seite der Datei zu hoch)") },
        { "midBarlineWithoutMetre",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Taktstrich in der Taktmitte ohne Taktart (teilt den Takt)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Taktstriche in der Taktmitte ohne Taktart (teilen den Takt)") },
        { "accidentalAgainstPitch",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Vorzeichen, das nicht zur Tonhöhe seiner Note passt (nach der Tonhöhe)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Vorzeichen, die nicht zur Tonhöhe ihrer Note passen (nach der Tonhöhe)") },
        { "clefNotHeld", QT_TRANSLATE_NOOP("ZoreduvImpl", "Schlüssel ohne Gegenstück (als nächstliegender)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Schlüssel ohne Gegenstück (als nächstliegende)") },
        { "slurEndNotInVoice",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Bogen ohne Ende in seiner Stimme"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Bögen ohne Ende in ihrer Stimme") },
        { "tieIntoOtherPitch", QT_TRANSLATE_NOOP("ZoreduvImpl", "Haltebogen zu einer anderen Tonhöhe"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Haltebögen zu einer anderen Tonhöhe") },
        { "headOnStaffNotHeld",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Notenkopf auf einem System, auf dem die Partitur ihn nicht zeichnet (auf dem nächstliegenden)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Notenköpfe auf Systemen, auf denen die Partitur sie nicht zeichnet (auf den nächstliegenden)") },
        { "unpitchedOnPitchedStaff",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Schlagzeugnote auf einem System mit Tonhöhen (als Note an ihrer Stelle)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Schlagzeugnoten auf Systemen mit Tonhöhen (als Noten an ihrer Stelle)") },
        { "longValueAsBreves", QT_TRANSLATE_NOOP("ZoreduvImpl", "Longa oder Maxima (als übergebundene Breven)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Longae oder Maximae (als übergebundene Breven)") },
        { "noteOnHiddenStaff",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Note oder Pause eines verborgenen Systems (nicht übernommen)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten oder Pausen verborgener Systeme (nicht übernommen)") },
        { "dotsBeyondThree",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Notenwert mit mehr als drei Punkten (mit drei, die Zeit bleibt)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Notenwerte mit mehr als drei Punkten (mit drei, die Zeit bleibt)") },
        { "durationRoundedByDivisions",
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Note, deren Dauer die Teilung zu einem anderen Wert rundet (als ihr Notenwert)"),
          QT_TRANSLATE_NOOP("ZoreduvImpl", "Noten, deren Dauer die Teilung zu anderen Werten rundet (als ihre Notenwerte)") },
    };
    // A direction of the file that the score has no mark for, by its
    // MusicXML element ("direction:harp-pedals").
    if (kind.startsWith(QLatin1String("direction:"))) {
        return QStringLiteral("%1 %2 <%3>").arg(count).arg(
            QCoreApplication::translate("ZoreduvImpl", count == 1 ? QT_TRANSLATE_NOOP("ZoreduvImpl", "Vortragsangabe")
                                                                  : QT_TRANSLATE_NOOP("ZoreduvImpl", "Vortragsangaben")),
            kind.mid(10));
    }
    for (const Name& name : names) {
        if (kind == QLatin1String(name.kind))
            return QStringLiteral("%1 %2").arg(count).arg(
                QCoreApplication::translate("ZoreduvImpl", count == 1 ? name.one : name.many));
    }
    return QStringLiteral("%1 %2").arg(count).arg(kind);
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
