// The MusicXML export (save kinds 80 and 81): the score, as a score file,
// goes through our MusicXML script py-ext/musicxml/export.py in the embedded
// interpreter.
#include "api/Zoreduv.h"
#include "api/ZoreduvDocSteps.h"
#include "api/ZoreduvImpl.h"
#include "python/ZoreduvPyRunner.h"
#include "scoredoc/ConfigFilePath.h"
#include "scoredoc/Score.h"
#include "tools/SystemErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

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

} // namespace

bool zoreduvExportMusicXml(ZoreduvImpl& impl, Score* score, const QString& path)
{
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

    // Three list items: a path may hold blanks and double quotes.
    const QStringList arguments { QStringLiteral("-l%1").arg(musicXmlLanguageCode()),
                                  QStringLiteral("-f") + sourceBase, QStringLiteral("-o") + path };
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
    return true;
}
