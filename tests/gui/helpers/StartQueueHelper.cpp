// The program as it starts (application object, kernel, GUI), for the tests
// of the files that wait to be opened: a first start with a file, and later
// starts of this helper that hand their file over to it. It says on standard
// output, one line each:
//   HANDED                 this start handed its file to the running first instance
//   FIRST                  this start is the first instance
//   MODAL <class> <title>  a modal dialog came up (the topmost one)
//   TEXT <text>            the text of that dialog when it is a message box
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
//                 window with the input focus (the main window when a dialog
//                 has just closed and no window has it)
//   escape-down   an Escape key press alone through the window system to the
//                 window that has the keyboard (the key is then held)
//   escape-repeat three repeats of the held Escape there, each a release
//                 and a press marked as repeats, as a held key sends them
//   escape-up     the Escape key's release there
//   where         says "UP <class> <title>" for the topmost modal dialog
//                 and "POPUP <class>" for the open popup ("none" for none)
//   reject        the modal dialog's reject()
//   piano         the new-project dialog answered "Nur Klavier", method 3, OK
//   accept        the modal dialog's accept()
//   facts         says of the current project "DURATION <seconds>" (one
//                 decimal), "SCORE-EXPORT <path>" and "MIDI-EXPORT <path>"
//                 (the files its exports propose), then "RECENT <path>" for
//                 each of the recent files and "START-PAGE <path>" for each
//                 file the start page lists, and "FACTS END"
//   export-score  the score export as the menu starts it (in the assistant
//                 its export page), and once the preview is built its
//                 "Exportieren" button clicked
//   export-midi   the MIDI export as the menu starts it (its dialog comes up)
//   click menu    a click on the menu bar's "Datei" through the window
//                 system, as a user's comes; "TOOK menu" when the menu opens,
//                 which is closed again at once ("click menu-stays" leaves it
//                 open)
//   click open    the same on the start page's open button; "TOOK open"
//                 when the button is pressed (its file dialog then comes up)
// It ends when its standard input closes.
#include "app/App.h"
#include "app/Kernel.h"
#include "document/AbstractDoc.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "export/MidiExportSettings.h"
#include "export/RecogExport.h"
#include "assistant/MainWidgetLight.h"
#include "dialogs/ScoreMiniPreview.h"
#include "filelist/FileListWidget.h"
#include "managers/GuiDocManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
// What each of the Escape commands through the window system does.
enum class EscapeStep { Click, Down, Repeat, Up };

// The window that takes a key from the window system: the one with the
// keyboard focus; when a dialog has just closed and none has it, the main
// window, as under a pointer that rests on it.
QWindow* keyboardWindow(MainWindow* window)
{
    QWindow* focus = QGuiApplication::focusWindow();
    return focus ? focus : window->windowHandle();
}

void escapeThroughWindowSystem(EscapeStep step, MainWindow* window)
{
    QWindow* focus = keyboardWindow(window);
    if (!focus) {
        say(QStringLiteral("ERROR no window takes the keyboard"));
        return;
    }
    switch (step) {
    case EscapeStep::Click:
        QTest::keyClick(focus, Qt::Key_Escape);
        break;
    case EscapeStep::Down:
        QTest::simulateEvent(focus, true, Qt::Key_Escape, Qt::NoModifier, QString(), false);
        break;
    case EscapeStep::Repeat:
        for (int i = 0; i < 3; ++i) {
            // A dialog that closes takes the keyboard with it.
            focus = keyboardWindow(window);
            QTest::simulateEvent(focus, false, Qt::Key_Escape, Qt::NoModifier, QString(), true);
            QTest::simulateEvent(focus, true, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        }
        break;
    case EscapeStep::Up:
        QTest::simulateEvent(focus, false, Qt::Key_Escape, Qt::NoModifier, QString(), false);
        break;
    }
}

// Says which modal dialog and which popup are up.
void sayWhere()
{
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* popup = QApplication::activePopupWidget();
    say(QStringLiteral("UP ") + (modal ? describe(modal) : QStringLiteral("none")));
    say(QStringLiteral("POPUP ")
        + (popup ? QString::fromLatin1(popup->metaObject()->className()) : QStringLiteral("none")));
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
    if (what == QLatin1String("menu") || what == QLatin1String("menu-stays")) {
        QAction* first = window->menuBar()->actions().value(0);
        QMenu* menu = first ? first->menu() : nullptr;
        if (menu) {
            const bool stays = what == QLatin1String("menu-stays");
            auto* took = new QObject(menu);
            QObject::connect(menu, &QMenu::aboutToShow, took, [menu, took, stays] {
                say(QStringLiteral("TOOK menu"));
                if (!stays)
                    QTimer::singleShot(0, menu, &QMenu::close);
                took->deleteLater();
            });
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

// What the current project proposes for its exports and which files the
// recent list and the start page hold.
void sayFacts(MainWindow* window)
{
    Kernel* kernel = Kernel::instance();
    DocManager* dm = kernel ? kernel->docManager() : nullptr;
    if (auto* doc = qobject_cast<RecogDoc*>(dm ? dm->currDoc() : nullptr)) {
        say(QStringLiteral("DURATION ") + QString::number(doc->duration(), 'f', 1));
        say(QStringLiteral("SCORE-EXPORT ") + doc->exportSettings().filePath());
        say(QStringLiteral("MIDI-EXPORT ") + midiFilePath(doc->midiExportSettings().fileName));
    }
    if (GuiDocManager* docs = Gui::instance() ? Gui::instance()->guiDocManager() : nullptr) {
        for (const QString& path : docs->recentFiles())
            say(QStringLiteral("RECENT ") + path);
    }
    if (auto* list = window->findChild<VezEdaviv::FileListWidget*>(QStringLiteral("liRecentFiles"))) {
        for (const QString& path : list->files())
            say(QStringLiteral("START-PAGE ") + path);
    }
    say(QStringLiteral("FACTS END"));
}

// Runs the export action of the file menu.
void triggerExport(int action)
{
    GuiDocManager* docs = Gui::instance() ? Gui::instance()->guiDocManager() : nullptr;
    QAction* act = docs ? docs->action(action) : nullptr;
    if (!act) {
        say(QStringLiteral("ERROR no export action"));
        return;
    }
    act->trigger();
}

// Clicks the assistant's "Exportieren" once its preview is built (looked at
// again every 20 ms, for at most a minute).
void exportFromAssistant(MainWindow* window, int roundsLeft)
{
    MainWidgetLight* assistant = window->mainWidgetLight();
    auto* button = assistant ? assistant->findChild<QToolButton*>(QStringLiteral("buExport")) : nullptr;
    if (!button) {
        say(QStringLiteral("ERROR no export page"));
        return;
    }
    const bool built = assistant->exporter() && !assistant->exporter()->needsUpdate() && assistant->preview()
        && assistant->preview()->doc();
    if (built && button->isEnabled()) {
        button->click();
        return;
    }
    if (roundsLeft <= 0) {
        say(QStringLiteral("ERROR the export page's preview was not built"));
        return;
    }
    QTimer::singleShot(20, window, [window, roundsLeft] { exportFromAssistant(window, roundsLeft - 1); });
}

void runCommand(const QString& command, MainWindow* window)
{
    if (command == QLatin1String("facts")) {
        sayFacts(window);
        return;
    }
    if (command == QLatin1String("export-score")) {
        triggerExport(GuiDocManager::ActExportScore);
        exportFromAssistant(window, 3000);
        return;
    }
    if (command == QLatin1String("export-midi")) {
        triggerExport(GuiDocManager::ActExportMidi);
        return;
    }
    if (command.startsWith(QLatin1String("click "))) {
        sendClick(window, command.mid(6));
        return;
    }
    if (command == QLatin1String("where")) {
        sayWhere();
        return;
    }
    if (command == QLatin1String("escape-key") || command == QLatin1String("escape-down")
        || command == QLatin1String("escape-repeat") || command == QLatin1String("escape-up")) {
        escapeThroughWindowSystem(command == QLatin1String("escape-key")          ? EscapeStep::Click
                                      : command == QLatin1String("escape-down")   ? EscapeStep::Down
                                      : command == QLatin1String("escape-repeat") ? EscapeStep::Repeat
                                                                                  : EscapeStep::Up,
                                  window);
        return;
    }
    QWidget* up = QApplication::activeModalWidget();
    if (!up) {
        say(QStringLiteral("ERROR no modal dialog for ") + command);
        return;
    }
    if (command == QLatin1String("escape-send") || command == QLatin1String("escape-post"))
        escapeTo(up, command == QLatin1String("escape-post"));
    else if (command == QLatin1String("reject") && qobject_cast<QDialog*>(up))
        static_cast<QDialog*>(up)->reject();
    else if (command == QLatin1String("accept") && qobject_cast<QDialog*>(up))
        static_cast<QDialog*>(up)->accept();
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
        if (auto* box = qobject_cast<QMessageBox*>(now))
            say(QStringLiteral("TEXT ") + box->text());
    });
    watch.start(10);

    // Standard input is read without blocking. The notifier can fire with
    // nothing left to read: when a command opens a dialog from inside the
    // event loop's round of socket notifications (a file handed over opens
    // its dialog there), the dialog's own loop reads the next commands, and
    // once the dialog has closed the outer round still reports the input as
    // readable. A blocking read would then wait for good, and every command
    // after it would be lost.
    ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
    QByteArray pending;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&app, &input, &pending, window] {
        for (;;) {
            char buffer[256];
            const ssize_t got = ::read(0, buffer, sizeof(buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (got <= 0) {
                input.setEnabled(false);
                app.quit();
                return;
            }
            pending.append(buffer, int(got));
        }
        // Each whole line is a command, run from the event loop, so that a
        // dialog it opens does not hold up the reading of the next one.
        const int end = pending.lastIndexOf('\n');
        if (end < 0)
            return;
        const QStringList commands = QString::fromUtf8(pending.left(end)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        pending.remove(0, end + 1);
        for (const QString& command : commands)
            QTimer::singleShot(0, window, [command, window] { runCommand(command.trimmed(), window); });
    });
    return QApplication::exec();
}
