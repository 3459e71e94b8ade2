/*
 * Waits turn the event loop by hand and test a condition between turns. The modal helpers only
 * start a timer and return, so they must be called before the code that blocks in a dialog, whose
 * own event loop then fires the timer. They need a QApplication to exist.
 */
#include "TestSupport.h"
#include "Wait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace testsupport {

bool waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    // How long one sleep lasts at most when no event wakes the wait earlier.
    constexpr int pollMs = 5;
    // A negative time would make a deadline that never expires; clamped to 0 it still gives one
    // check.
    QDeadlineTimer deadline(qMax(timeoutMs, 0));
    QTimer wake;
    wake.setSingleShot(true);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // processEvents can leave deleteLater() objects alive when no event loop runs around it,
        // and a condition may wait for their end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (cond())
            return true;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        // Sleeps in the event dispatcher until an event arrives or the timer
        // wakes it.
        wake.start(int(qMin<qint64>(left, pollMs)));
        // With 200 ms left the timer wakes this after 5 ms, with 3 ms left after 3.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

::testing::AssertionResult waitTrue(const char* text, const std::function<bool()>& cond, int timeoutMs)
{
    if (waitFor(cond, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << timeoutMs << " ms for " << text << ", which stayed false";
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    return waitFor(pred, timeoutMs);
}

void autoCloseModalDialogs(int intervalMs)
{
    // Owned by the application and not stopped here, so it goes on closing dialogs in later tests
    // of the process.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (auto* dlg = qobject_cast<QDialog*>(w))
                dlg->done(0);
            else
                w->close();
        }
    });
    timer->start(intervalMs);
}

void reportAndCloseMessageBoxes(int intervalMs)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        // Null also for a modal of another kind, which stays open.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        std::fprintf(stderr, "BOX[%s|%d|%s|%s]\n", qPrintable(box->windowTitle()), int(box->icon()),
                     qPrintable(box->text().replace(QLatin1Char('\n'), QLatin1Char(' '))),
                     qPrintable(box->objectName()));
        std::fflush(stderr);
        box->done(0);
    });
    timer->start(intervalMs);
}

void answerNextModal(std::function<void(QWidget*)> fn)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fn]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped first so that fn answers one modal only; deleted later because the timer's own
        // signal is still being delivered.
        timer->stop();
        timer->deleteLater();
        fn(modal);
    });
    timer->start();
}

void chooseFile(QFileDialog& dialog, const QString& file)
{
    if (QWidget* focused = dialog.focusWidget())
        focused->clearFocus();
    dialog.selectFile(file);
}

} // namespace testsupport
