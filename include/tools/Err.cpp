/*
 * Packs the message, translated texts, icon and log form into one report and hands it to the
 * shared fatal reporter as its last step.
 */
#include "tools/Err.h"

#include "fatal/FatalReport.h"

#include <QCoreApplication>

void ERR(const QString& message)
{
    VezEdaviv::FatalReport report;
    report.message = message;
    report.title = QCoreApplication::translate("Tools_ERR", "Schwerer Fehler");
    // The message is inserted after translation and stays untranslated.
    report.text = QCoreApplication::translate(
        "Tools_ERR",
        "Bei der Ausführung des Programms ist ein Fehler aufgetreten.\n\n%1\n\nDas Programm wird beendet.")
        .arg(message);
    report.icon = QMessageBox::Critical;
    report.log = VezEdaviv::FatalLogForm::DebugQuoted;
    VezEdaviv::reportFatal(report);
}
