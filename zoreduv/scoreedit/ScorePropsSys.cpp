/*
 * Builds the translated beam grouping names anew on each call, so they follow the translators
 * installed at that moment.
 */
#include "scoreedit/ScorePropsSys.h"

#include <QCoreApplication>

QStringList ScorePropsSysGeneral::beamModes()
{
    // The list position is the value kept in beamMode: 2 stands for "mittlere Balkengruppen".
    return QStringList {
        tr("nur Fähnchen"),
        tr("kleine Balkengruppen"),
        tr("mittlere Balkengruppen"),
        tr("große Balkengruppen"),
        tr("Ganztaktbalken")
    };
}

QString ScorePropsSysGeneral::tr(const char* sourceText, const char* disambiguation, int n)
{
    return QCoreApplication::translate("ScorePropsSysGeneral", sourceText, disambiguation, n);
}

QString ScorePropsSysGeneral::trUtf8(const char* sourceText, const char* disambiguation, int n)
{
    return tr(sourceText, disambiguation, n);
}
