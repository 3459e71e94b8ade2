#include "fatal/FatalReport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace VezEdaviv {

namespace {

// First report of this binary. The program and the score library each carry
// their own copy of this code; fatalBoxOnScreen() covers reports across them.
std::atomic<bool> g_fatalReportStarted{ false };

void fatalReportLog(const FatalReport& report)
{
    switch (report.log) {
    case FatalLogForm::None:
        break;
    case FatalLogForm::DebugQuoted:
        qDebug() << "ERR:" << report.message;
        break;
    case FatalLogForm::Critical:
        qCritical().noquote() << "ERR:" << report.message;
        break;
    }
}

[[noreturn]] void fatalReportExit()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(1);
}

// GUI thread only: whether a fatal box of any binary is open.
bool fatalBoxOnScreen()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (const QWidget* w : widgets) {
        if (w->objectName() == QLatin1String(fatalBoxObjectName()))
            return true;
    }
    return false;
}

// GUI thread only: shows the box unless one is already open, in which case
// this report ends the process at once (blocking would freeze the box's own
// event loop, which is the one running this code).
void fatalReportShowBox(const FatalReport& report)
{
    if (fatalBoxOnScreen())
        fatalReportExit();
    QMessageBox box(report.icon, report.title, report.text, QMessageBox::Ok);
    box.setObjectName(QLatin1String(fatalBoxObjectName()));
    box.exec();
}

} // namespace

void reportFatal(const FatalReport& report)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const bool onGuiThread = !app || QThread::currentThread() == app->thread();

    fatalReportLog(report);

    if (g_fatalReportStarted.exchange(true)) {
        // Only the first report shows a box. On the GUI thread this call
        // comes from the event loop of that box: end at once. A worker waits
        // here until the first report ends the process.
        if (onGuiThread)
            fatalReportExit();
        for (;;)
            QThread::sleep(1);
    }

    if (app) {
        if (onGuiThread) {
            fatalReportShowBox(report);
        } else {
            // Widgets live on the GUI thread only: hand the box over and wait
            // until it is closed, unless the GUI thread never takes it up.
            // The semaphores are shared so that a late call finds them alive.
            auto started = std::make_shared<QSemaphore>();
            auto done = std::make_shared<QSemaphore>();
            QMetaObject::invokeMethod(app, [started, done, report] {
                started->release();
                fatalReportShowBox(report);
                done->release();
            }, Qt::QueuedConnection);
            if (started->tryAcquire(1, fatalGuiStartTimeoutMs()))
                done->acquire();
        }
    }
    fatalReportExit();
}

} // namespace VezEdaviv
