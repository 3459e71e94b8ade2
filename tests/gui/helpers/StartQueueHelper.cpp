// The program as it starts (application object, kernel, GUI), for the tests
// of the files that wait to be opened: a first start with a file, and later
// starts of this helper that hand their file over to it. It says on standard
// output, one line each:
//   HANDED                 this start handed its file to the running first instance
//   FIRST                  this start is the first instance
//   MODAL <class> <title>  a modal dialog came up (the topmost one)
//   GONE <class> <title>   that dialog went
//   OPENED <path>          a document was opened
//   TOOK <what>            the main window took a click sent to it
// and does what its standard input asks, one command a line:
//   escape-send   an Escape key press and release given to the modal
//                 dialog's focus widget at once (QCoreApplication::sendEvent)
//   escape-post   the same posted (QCoreApplication::postEvent)
//   escape-key    an Escape key press and release through the window system
//                 to the window that has the keyboard, as the window system
//                 hands a key sent to any of the program's windows to the
//                 window with the input focus
//   reject        the modal dialog's reject()
//   piano         the new-project dialog answered "Nur Klavier", method 3, OK
//   click menu    a click on the menu bar's "Datei" through the window
//                 system, as a user's comes; "TOOK menu" when the menu opens
//   click open    the same on the start page's open button; "TOOK open"
//                 when the button is pressed (its file dialog then comes up)
// It ends when its standard input closes.
#include "app/App.h"
#include "app/Kernel.h"
#include "document/AbstractDoc.h"
#include "document/DocManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString describe(QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle();
}

// Gives an Escape key press and release to the modal dialog's focus widget,
// at once or through the event queue.
void escapeTo(QWidget* modal, bool post)
{
    QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        if (post) {
            QCoreApplication::postEvent(target, new QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier));
        } else {
            QKeyEvent event(type, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        }
    }
}

// An Escape key press and release as the window system delivers them: to
// the window with the keyboard focus, whichever window they were meant for.
void escapeThroughWindowSystem()
{
    QWindow* focus = QGuiApplication::focusWindow();
    if (!focus) {
        say(QStringLiteral("ERROR no window has the keyboard"));
        return;
    }
    QTest::keyClick(focus, Qt::Key_Escape);
}

// The new-project dialog answered: a piano recording, the fast method.
void answerPiano(QWidget* modal)
{
    auto* piano = modal->findChild<QRadioButton*>(QStringLiteral("rbInstrOnlyPiano"));
    auto* method = modal->findChild<QComboBox*>(QStringLiteral("cbDocVers"));
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!piano || !method || !dialog) {
        say(QStringLiteral("ERROR no new-project dialog"));
        return;
    }
    piano->click();
    method->setCurrentIndex(method->findData(3));
    dialog->accept();
}

// Clicks sent to the main window's window as the window system delivers a
// user's: a window that a modal dialog blocks, or whose input something
// else holds, does not take them. "menu" clicks the menu bar's first menu
// ("Datei"), which is closed again at once; "open" clicks the start page's
// open button, whose file dialog then comes up.
void sendClick(MainWindow* window, const QString& what)
{
    QWindow* handle = window->windowHandle();
    QWidget* target = nullptr;
    QPoint at;
    if (what == QLatin1String("menu")) {
        QAction* first = window->menuBar()->actions().value(0);
        QMenu* menu = first ? first->menu() : nullptr;
        if (menu) {
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
                say(QStringLiteral("TOOK menu"));
                QTimer::singleShot(0, menu, &QMenu::close);
            }, Qt::UniqueConnection);
            target = window->menuBar();
            at = window->menuBar()->actionGeometry(first).center();
        }
    } else {
        auto* open = window->findChild<QAbstractButton*>(QStringLiteral("buFileOpen"));
        if (open) {
            // The file dialog runs its own loop: the press is said before it.
            QObject::connect(open, &QAbstractButton::pressed, open, [] { say(QStringLiteral("TOOK open")); },
                             Qt::UniqueConnection);
            target = open;
            at = open->rect().center();
        }
    }
    if (!handle || !target || !target->isVisible()) {
        say(QStringLiteral("ERROR nothing to click for ") + what);
        return;
    }
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, target->mapTo(window, at));
}

void runCommand(const QString& command, MainWindow* window)
{
    if (command.startsWith(QLatin1String("click "))) {
        sendClick(window, command.mid(6));
        return;
    }
    QWidget* up = QApplication::activeModalWidget();
    if (!up) {
        say(QStringLiteral("ERROR no modal dialog for ") + command);
        return;
    }
    if (command == QLatin1String("escape-key"))
        escapeThroughWindowSystem();
    else if (command == QLatin1String("escape-send") || command == QLatin1String("escape-post"))
        escapeTo(up, command == QLatin1String("escape-post"));
    else if (command == QLatin1String("reject") && qobject_cast<QDialog*>(up))
        static_cast<QDialog*>(up)->reject();
    else if (command == QLatin1String("piano"))
        answerPiano(up);
    else
        say(QStringLiteral("ERROR unknown command ") + command);
}

} // namespace

int main(int argc, char** argv)
{
    App app(argc, argv);
    QCoreApplication::processEvents();
    if (app.handOverToFirstInstance()) {
        say(QStringLiteral("HANDED"));
        return 0;
    }
    say(QStringLiteral("FIRST"));
    Kernel kernel;
    QObject::connect(kernel.docManager(), &DocManager::si_docCreated, [](AbstractDoc* doc) {
        say(QStringLiteral("OPENED ") + (doc ? doc->filePath() : QString()));
    });
    Gui gui;
    MainWindow* window = gui.mainWindow();

    // The topmost modal dialog, watched: each that comes and goes is said.
    QPointer<QWidget> modal;
    QString modalText;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&modal, &modalText] {
        QWidget* now = QApplication::activeModalWidget();
        if (now == modal && (now || modalText.isEmpty()))
            return;
        if (!modalText.isEmpty())
            say(QStringLiteral("GONE ") + modalText);
        modal = now;
        modalText = now ? describe(now) : QString();
        if (now)
            say(QStringLiteral("MODAL ") + modalText);
    });
    watch.start(10);

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&app, &input, window] {
        char buffer[256];
        const ssize_t got = ::read(0, buffer, sizeof(buffer) - 1);
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        // Each command runs from the event loop, so that a dialog it opens
        // does not hold up the reading of the next one.
        const QStringList commands = QString::fromUtf8(buffer, int(got)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& command : commands)
            QTimer::singleShot(0, window, [command, window] { runCommand(command.trimmed(), window); });
    });
    return QApplication::exec();
}
