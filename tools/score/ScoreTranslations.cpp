#include "ScoreTranslations.h"

#include <QCoreApplication>
#include <QTranslator>

int installScoreToolTranslators(QObject* owner, const QString& folder, const QString& language)
{
    // The program's texts are written in German; for English Qt's own texts
    // need no catalogue either.
    if (!owner || language == QLatin1String("en"))
        return 0;
    int installed = 0;
    for (const char* module : {"qtbase", "qtmultimedia", "qtscript"}) {
        auto* translator = new QTranslator(owner);
        if (translator->load(QString::fromLatin1(module) + QLatin1Char('_') + language, folder)
            && QCoreApplication::installTranslator(translator)) {
            ++installed;
        } else {
            delete translator;
        }
    }
    return installed;
}
