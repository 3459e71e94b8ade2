/*
 * Turns the message of a broken invariant into one filled report and hands it to the shared
 * fatal-report helper, which ends the process.
 */
#include "utility/ToolsErr.h"

#include "fatal/FatalReport.h"

#include <QCoreApplication>

namespace VezEdaviv {

void Tools_ERR(const QString& message)
{
    FatalReport report;
    report.message = message;
    report.title = QCoreApplication::translate("VezEdaviv::Tools_ERR", "Schwerer Fehler");
    // The message replaces %1 only after the lookup, so every translation has to keep that marker.
    report.text = QCoreApplication::translate(
                      "VezEdaviv::Tools_ERR",
                      "Bei der Ausführung des Programms ist ein Fehler aufgetreten.\n\n%1\n\nDas Programm wird beendet.")
                      .arg(message);
    report.icon = QMessageBox::Critical;
    report.log = FatalLogForm::None;
    reportFatal(report);
}

} // namespace VezEdaviv
