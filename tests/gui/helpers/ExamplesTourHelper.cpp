// The program as it starts (application object, kernel, GUI) on the display
// of the environment, driven through its example projects with clicks and
// keys on its own widgets:
//   examples_tour_helper [count]
// Opens each example from the recent-file list of the start page, reports
// its description hint, whether it counts as an unchanged example and its
// tones, plays two seconds of it with Space (into the capture folder of
// ONDIVO_AUDIO_CAPTURE, whose "wave.wav", "notes.wav" and their ".t0" files
// are kept as "<stem>-wave.wav", "<stem>-notes.wav" and so on, their
// ".report" files too), exports the last one as PDF from
// the export page and quits with Ctrl+Q (a question to save the changed
// export settings answered "no"). For each play it also reports the
// document's time where the play starts, the tempo and the onsets of the
// transcription's tones in the part played with the frequency each sounds at
// ("tones ..."; where the document's
// times are heard the test finds from the recording's capture, not from the
// program), when the stop was pressed ("stop ..."), and what held the note
// player up: the captures' underruns and, from its pass log, the longest the
// machine held a pass up and the longest own work of a pass ("played ...",
// see PassTiming.h). Every message box or other dialog
// that shows is reported ("box ..." / "dialog ...") and answered; progress
// dialogs are left alone. One line
// per fact on standard output; the test judges them.
#include "app/App.h"
#include "app/Kernel.h"
#include "assistant/DocHintWidget.h"
#include "assistant/MainWidgetLight.h"
#include "audioout/CCaptureSink.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "document/RecogResult.h"
#include "edit/RecogEditor.h"
#include "filelist/FileListWidget.h"
#include "managers/GuiDocManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "PassTiming.h"
#include "sound/CAsyncSoundSamplePlayer.h"
#include "sound/SoundManager.h"
#include "tools/Tools.h"
#include "views/RecogView.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QTest::qWait(20);
    return done();
}

// Answers every modal window: a message box is reported with its icon
// ("information", "question", "warning", "critical") and accepted (a
// question answered "no"), any other dialog reported and rejected.
void answerModals()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const char* icon = box->icon() == QMessageBox::Information ? "information"
                           : box->icon() == QMessageBox::Question  ? "question"
                           : box->icon() == QMessageBox::Warning   ? "warning"
                           : box->icon() == QMessageBox::Critical  ? "critical"
                                                                    : "plain";
        say(QStringLiteral("box %1 %2: %3")
                .arg(QLatin1String(icon), box->windowTitle(), box->text().simplified()));
        // A question is answered "no": nothing of the examples is saved.
        for (QMessageBox::StandardButton no : { QMessageBox::No, QMessageBox::Discard }) {
            if (QAbstractButton* button = box->button(no)) {
                button->click();
                return;
            }
        }
        box->accept();
        return;
    }
    // The progress of reading or computing is left to run.
    const QString kind = QLatin1String(modal->metaObject()->className());
    if (qobject_cast<QProgressDialog*>(modal) || kind == QLatin1String("BackgrWorkGroupDlg"))
        return;
    say(QStringLiteral("dialog %1 %2").arg(kind, modal->windowTitle()));
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

// Frames written so far into a capture file that is still open (its header
// carries no length yet).
qint64 capturedFrames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(44);
    if (header.size() < 44)
        return 0;
    const int channels = int(quint8(header[22])) | int(quint8(header[23])) << 8;
    return channels > 0 ? (file.size() - 44) / (2 * channels) : 0;
}

int captureRate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray h = file.read(44);
    if (h.size() < 44)
        return 0;
    return int(quint8(h[24])) | int(quint8(h[25])) << 8 | int(quint8(h[26])) << 16 | int(quint8(h[27])) << 24;
}

void clickTab(QTabWidget* tabs, int index)
{
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    waitFor([&]() { return tabs->currentIndex() == index; }, 5000);
}

// A click on a button; check and radio boxes take it on their indicator
// (their widget may be wider than indicator and text).
void clickButton(QAbstractButton* button)
{
    QPoint at = button->rect().center();
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
        at.setX(std::min(8, button->width() / 2));
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

// Space on the main window, with the window active.
void pressSpace(MainWindow* window)
{
    window->activateWindow();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Space);
}

// The visible tool button of the sound bar's start action, or null.
QToolButton* playButton(MainWindow* window)
{
    auto* play = window->findChild<QAction*>(QStringLiteral("actPlay"));
    if (!play)
        return nullptr;
    for (QToolButton* button : window->findChildren<QToolButton*>()) {
        if (button->defaultAction() == play && button->isVisible())
            return button;
    }
    return nullptr;
}

// Opens one example from the start page and plays two seconds of it; false
// when the tour cannot go on.
bool visitExample(Gui& gui, MainWindow* window, const ExampleProject& example, const QString& capture)
{
    const QString stem = QFileInfo(example.path).completeBaseName().section(QLatin1Char('-'), 0, 0);
    MainWidgetLight* light = window->mainWidgetLight();
    auto* tabs = light ? light->findChild<QTabWidget*>(QStringLiteral("tabMain")) : nullptr;
    auto* list = light ? light->findChild<VezEdaviv::FileListWidget*>(QStringLiteral("liRecentFiles")) : nullptr;
    if (!tabs || !list) {
        say(QStringLiteral("no start page"));
        return false;
    }
    if (!gui.isWizardMode()) {
        say(QStringLiteral("not in the assistant"));
        gui.setWizardMode(true);
    }
    clickTab(tabs, MainWidgetLight::PageStart);
    if (!waitFor([&]() { return list->isVisible() && list->files().contains(example.path); }, 10000)) {
        say(QStringLiteral("not listed %1").arg(stem));
        return false;
    }
    QListWidgetItem* item = list->item(list->files().indexOf(example.path));
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());

    DocManager* docs = Kernel::instance()->docManager();
    RecogDoc* doc = nullptr;
    waitFor(
        [&]() {
            doc = qobject_cast<RecogDoc*>(docs->currDoc());
            return doc && doc->filePath() == example.path && !QApplication::activeModalWidget();
        },
        60000);
    if (!doc || doc->filePath() != example.path) {
        say(QStringLiteral("not opened %1: %2").arg(stem, docs->lastError()));
        return false;
    }
    auto* hint = light->findChild<DocHintWidget*>();
    const bool hinted = waitFor(
        [&]() { return hint && hint->isVisible() && hint->textLabel()->text() == example.description; }, 10000);
    int tones = 0;
    for (const QVector<RecogTone>& voice : doc->result().tones)
        tones += voice.size();
    say(QStringLiteral("opened %1 hint=%2 example=%3 tones=%4 voices=%5")
            .arg(stem)
            .arg(hinted ? 1 : 0)
            .arg(doc->isExample() ? 1 : 0)
            .arg(tones)
            .arg(doc->result().tones.size()));

    // Two seconds of the recording and the tones.
    waitFor([&]() { return !(doc->editor() && doc->editor()->isFinishing()); }, 30000);
    SoundManager* sound = Kernel::instance()->soundManager();
    const QString part = capture + QStringLiteral("/wave.wav.part");
    const QString done = capture + QStringLiteral("/wave.wav");
    QFile::remove(done);
    // No beat clicks: they sound with the tones only, and the comparison of
    // the two captures would match them instead of the music.
    if (Gui::instance() && Gui::instance()->guiDocManager()) {
        if (auto* view = qobject_cast<RecogView*>(Gui::instance()->guiDocManager()->docView(doc))) {
            SoundSettings settings = view->soundSettings();
            settings.beatClicks = false;
            // The tones as recognised, not moved onto the rhythm's grid: then
            // each should sound where its onset lies in the recording.
            settings.quantised = false;
            view->setSoundSettings(settings);
            Kernel::instance()->soundManager()->setSoundSettings(settings);
        }
    }
    const double startAt = sound->playCursor();
    const double playCalled = getTime();
    // Space, else the sound bar's start button.
    pressSpace(window);
    const bool bySpace = waitFor([&]() { return sound->soundState() == SoundManager::SoundPlay; }, 3000);
    QToolButton* startButton = playButton(window);
    if (!bySpace && startButton)
        clickButton(startButton);
    if (!waitFor([&]() { return sound->soundState() == SoundManager::SoundPlay; }, 10000)) {
        auto* play = window->findChild<QAction*>(QStringLiteral("actPlay"));
        QWidget* focus = QApplication::focusWidget();
        say(QStringLiteral("not playing %1: %2 (play action %3, active window %4, focus %5)")
                .arg(stem, sound->lastError())
                .arg(play ? (play->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                          : QStringLiteral("missing"))
                .arg(QApplication::activeWindow() == window ? 1 : 0)
                .arg(focus ? QLatin1String(focus->metaObject()->className()) + QLatin1Char(' ') + focus->objectName()
                           : QStringLiteral("none")));
        return false;
    }
    // The tones of the document in the part played, by their document
    // times; where those are heard is for the test to find.
    {
        const double tempo = sound->soundSettings().tempo;
        QStringList onsets;
        QStringList pitches;
        for (const QVector<RecogTone>& voice : doc->result().tones) {
            for (const RecogTone& tone : voice) {
                const double begin = doc->sampleToTime(tone.beginSample);
                if (begin >= startAt && begin < startAt + 3.0) {
                    onsets << QString::number(begin, 'f', 4);
                    // The tone's fundamental as it sounds, tuned to the
                    // document's standard pitch.
                    pitches << QString::number(doc->stdPitch() * std::pow(2.0, (tone.pitch - 69) / 12.0), 'f', 1);
                }
            }
        }
        say(QStringLiteral("tones %1 start=%2 tempo=%3 at=%4 hz=%5")
                .arg(stem)
                .arg(startAt, 0, 'f', 4)
                .arg(tempo)
                .arg(onsets.join(QLatin1Char(',')), pitches.join(QLatin1Char(','))));
    }
    const bool twoSeconds = waitFor(
        [&]() {
            const int rate = captureRate(part);
            return rate > 0 && capturedFrames(part) >= 2 * qint64(rate);
        },
        30000);
    // The tones heard before the stop are certainly played.
    const double stopCalled = getTime();
    say(QStringLiteral("stop %1 at=%2")
            .arg(stem)
            .arg(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(), 0, 'f',
                 6));
    if (bySpace || !startButton)
        pressSpace(window);
    else
        clickButton(startButton);
    const bool stopped = waitFor(
        [&]() { return sound->soundState() == SoundManager::SoundStop && QFile::exists(done); }, 30000);
    QFile::remove(capture + QLatin1Char('/') + stem + QStringLiteral("-wave.wav"));
    QFile::remove(capture + QLatin1Char('/') + stem + QStringLiteral("-wave.t0"));
    QFile::copy(done, capture + QLatin1Char('/') + stem + QStringLiteral("-wave.wav"));
    QFile::copy(capture + QStringLiteral("/wave.t0"), capture + QLatin1Char('/') + stem + QStringLiteral("-wave.t0"));
    // The tones' capture of this play is complete once the tones have faded
    // (a second of silence); the next play starts a new one.
    const QString notes = capture + QStringLiteral("/notes.wav");
    waitFor([&]() { return QFile::exists(notes); }, 15000);
    QFile::remove(capture + QLatin1Char('/') + stem + QStringLiteral("-notes.wav"));
    QFile::remove(capture + QLatin1Char('/') + stem + QStringLiteral("-notes.t0"));
    QFile::copy(notes, capture + QLatin1Char('/') + stem + QStringLiteral("-notes.wav"));
    QFile::copy(capture + QStringLiteral("/notes.t0"), capture + QLatin1Char('/') + stem + QStringLiteral("-notes.t0"));
    // Both captures' reports too, so that a failed play can be read
    // afterwards with everything the capture knew.
    for (const QString& name : { QStringLiteral("wave"), QStringLiteral("notes") }) {
        const QString kept = capture + QLatin1Char('/') + stem + QLatin1Char('-') + name + QStringLiteral(".report");
        QFile::remove(kept);
        QFile::copy(capture + QLatin1Char('/') + name + QStringLiteral(".report"), kept);
    }
    // What held the note player's passes of this play (up to the stop) up.
    const testsupport::PassTiming timing =
        testsupport::passTiming(sound->samplePlayer()->passLog(), playCalled, stopCalled);
    say(QStringLiteral("played %1 two-seconds=%2 stopped=%3 underruns=%4 pass-machine-ms=%5 pass-own-ms=%6 "
                       "passes=%7 notes-underruns=%8 by=%9 pass-busy=%10")
            .arg(stem)
            .arg(twoSeconds ? 1 : 0)
            .arg(stopped ? 1 : 0)
            .arg(CCaptureSink::readReport(capture, QStringLiteral("wave")).underruns)
            .arg(timing.machine * 1000, 0, 'f', 1)
            .arg(timing.own * 1000, 0, 'f', 1)
            .arg(timing.passes)
            .arg(CCaptureSink::readReport(capture, QStringLiteral("notes")).underruns)
            .arg(bySpace ? QStringLiteral("space") : QStringLiteral("button"))
            .arg(timing.busy));
    return stopped;
}

// The current project's score as PDF from the export page, into the
// documents folder under the example's title.
void exportPdf(MainWindow* window)
{
    MainWidgetLight* light = window->mainWidgetLight();
    auto* tabs = light->findChild<QTabWidget*>(QStringLiteral("tabMain"));
    clickTab(tabs, MainWidgetLight::PageExport);
    auto* pdf = light->findChild<QRadioButton*>(QStringLiteral("rbFormatPDF"));
    auto* openAfter = light->findChild<QCheckBox*>(QStringLiteral("chkOpenAfterExport"));
    auto* button = light->findChild<QAbstractButton*>(QStringLiteral("buExport"));
    if (!pdf || !openAfter || !button) {
        say(QStringLiteral("no export page"));
        return;
    }
    clickButton(pdf);
    // The exported file is never handed to another program here.
    if (openAfter->isChecked())
        clickButton(openAfter);
    if (!waitFor([&]() { return button->isEnabled() && pdf->isChecked(); }, 60000)) {
        say(QStringLiteral("export not ready (button %1, PDF %2, page %3 of %4, export page enabled %5, PDF "
                           "shown %6)")
                .arg(button->isEnabled() ? 1 : 0)
                .arg(pdf->isChecked() ? 1 : 0)
                .arg(tabs->currentIndex())
                .arg(tabs->count())
                .arg(tabs->isTabEnabled(MainWidgetLight::PageExport) ? 1 : 0)
                .arg(pdf->isVisible() ? 1 : 0));
        return;
    }
    clickButton(button);
    QStringList found;
    waitFor(
        [&]() {
            found.clear();
            QDirIterator it(App::instance()->documentsDir(), { QStringLiteral("*.pdf") }, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            return !found.isEmpty();
        },
        60000);
    for (const QString& path : found)
        say(QStringLiteral("pdf %1").arg(path));
}

} // namespace

int main(int argc, char** argv)
{
    App app(argc, argv);
    const QString capture = qEnvironmentVariable("ONDIVO_AUDIO_CAPTURE");
    if (capture.isEmpty()) {
        std::fprintf(stderr, "ONDIVO_AUDIO_CAPTURE is not set\n");
        return 2;
    }
    Kernel kernel;
    Gui gui;
    MainWindow* window = gui.mainWindow();
    QTimer modals;
    QObject::connect(&modals, &QTimer::timeout, &answerModals);
    modals.start(50);

    QTimer::singleShot(0, [&]() {
        if (!waitFor([&]() { return window->windowHandle() && window->windowHandle()->isExposed(); }, 60000)) {
            say(QStringLiteral("no window"));
            QCoreApplication::exit(4);
            return;
        }
        say(QStringLiteral("examples %1 in %2").arg(kernel.docManager()->examples().size()).arg(app.examplesDir()));
        // A first argument limits the tour to that many examples (by hand).
        const int limit = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
        int visited = 0;
        for (const ExampleProject& example : kernel.docManager()->examples()) {
            if ((limit > 0 && visited++ >= limit) || !visitExample(gui, window, example, capture))
                break;
        }
        exportPdf(window);
        // The steady clock now, against which the test can tell how far the
        // tones' capture clock fell behind a held-up renderer.
        say(QStringLiteral("quitting %1")
                .arg(std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count()));
        window->activateWindow();
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    });
    const int code = QApplication::exec();
    say(QStringLiteral("ended %1").arg(code));
    return code;
}
