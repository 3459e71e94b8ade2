#pragma once

#include <QMessageBox>
#include <QString>

namespace VezEdaviv {

// How a fatal report is written to the debug log before the box is shown.
enum class FatalLogForm {
    None,        // nothing is logged
    DebugQuoted, // qDebug() << "ERR:" << message (the message in double quotes)
    Critical     // qCritical() with "ERR: " and the plain message
};

// One fatal report: what is logged and what the box shows. The callers
// translate the texts in their own context, so every reporter keeps its
// translation context, box icon and log form.
struct FatalReport {
    QString message;                              // "Class::method - text"
    QString title;                                // box title, translated
    QString text;                                 // box text, translated, message filled in
    QMessageBox::Icon icon = QMessageBox::Critical;
    FatalLogForm log = FatalLogForm::Critical;
};

// The one way every fatal reporter of the program, the score library and the
// toolkit ends the process. Never returns; exit code 1 in every case.
//
// - The first report logs, shows a modal box without parent (on the GUI
//   thread, whichever thread reported) and ends the process once it closes.
// - A worker thread hands the box to the GUI thread and waits; if the GUI
//   thread does not take it up within guiStartTimeoutMs() (it may itself wait
//   for that worker) the process ends without a box.
// - A later report on the GUI thread (from the event loop of the first box,
//   also a report of another binary while its box is up) logs and ends the
//   process at once; a later report on a worker thread logs and waits until
//   the first report ends the process.
// - Without a QApplication no box is shown.
[[noreturn]] void reportFatal(const FatalReport& report);

// The time a reporting worker waits for the GUI thread to take up the box.
constexpr int fatalGuiStartTimeoutMs() { return 5000; }

// The object name of the fatal box; a box of this name on screen marks a
// report in progress for every binary of the process.
inline const char* fatalBoxObjectName() { return "VezEdaviv_fatalReportBox"; }

} // namespace VezEdaviv
