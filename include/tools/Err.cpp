#include "tools/Err.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QMetaObject>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> g_errReporting{false};

// How long a reporting worker thread waits for the GUI thread to take up the
// box before it ends the process without one (the GUI thread may itself be
// blocked waiting for that worker).
constexpr int kErrGuiStartTimeoutMs = 5000;

void showErrBox(const QString& message)
{
    const QString title = QCoreApplication::translate("Tools_ERR", "Schwerer Fehler");
    const QString text = QCoreApplication::translate(
        "Tools_ERR",
        "Bei der Ausführung des Programms ist ein Fehler aufgetreten.\n\n%1\n\nDas Programm wird beendet.")
        .arg(message);
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.exec();
}

} // namespace

void ERR(const QString& message)
{
    // Only the first report counts; a second thread that fails while the box is
    // up waits here until the process ends.
    if (g_errReporting.exchange(true)) {
        for (;;)
            QThread::sleep(1);
    }

    qDebug() << "ERR:" << message;

    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app) {
        if (QThread::currentThread() == app->thread()) {
            showErrBox(message);
        } else {
            // Widgets live on the GUI thread only: hand the box over and wait.
            QSemaphore started;
            QSemaphore done;
            QMetaObject::invokeMethod(app, [&] {
                started.release();
                showErrBox(message);
                done.release();
            }, Qt::QueuedConnection);
            if (started.tryAcquire(1, kErrGuiStartTimeoutMs))
                done.acquire();
        }
    }
    std::exit(1);
}
