// From a recording to a saved project and back through the window: the real
// kernel transcribes a synthesised two-voice recording after the new-project
// dialog was answered (piano, method 3); the project is saved beside the
// recording, closed, and opened again from the recent-file list.
#include "../../kernel/document/PipelineTestScene.h"
#include "GuiTestKit.h"

#include "document/RecogDoc.h"
#include "document/RecogResult.h"
#include "dialogs/CreateRecogDocDlg.h"
#include "managers/GuiDocManager.h"
#include "mdi/SplitMdiArea.h"
#include "views/RecogView.h"

#include "TestSupport.h"
#include "Wait.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Answers the windows of kind T that appear, each with fn, until the timer
// is deleted.
template <typename T>
QTimer* endToEndAnswerEvery(std::function<void(T*)> fn)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [fn]() {
        // Progress dialogs may stand above it: look at every window.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* w = qobject_cast<T*>(top); w && w->isVisible()) {
                fn(w);
                return;
            }
        }
    });
    timer->start();
    return timer;
}

QVector<QPair<int, int>> endToEndTones(const RecogDoc* doc)
{
    QVector<QPair<int, int>> tones;
    const auto& voices = doc->result().tones;
    for (int v = 0; v < voices.size(); ++v) {
        for (const RecogTone& tone : voices.at(v))
            tones.append({v, tone.pitch});
    }
    return tones;
}

// Answers the new-project dialog: piano only, method 3.
void endToEndPianoMethod3(CreateRecogDocDlg* dlg)
{
    dlg->rbInstrOnlyPiano->click();
    dlg->cbDocVers->setCurrentIndex(dlg->cbDocVers->findData(3));
    dlg->buBox->button(QDialogButtonBox::Ok)->click();
}
} // namespace

TEST(GuiEndToEnd, RecordingToProjectAndBackThroughTheRecentList)
{
    guitest::clearGuiSettings();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wav = dir.filePath(QStringLiteral("duett.wav"));
    ASSERT_TRUE(pipetest::writeRecording(wav, pipetest::melodyOverBass(), 13.0, 22050));

    Kernel kernel;
    Gui gui;
    GuiDocManager* docs = gui.guiDocManager();

    int dialogs = 0;
    std::unique_ptr<QTimer> create(endToEndAnswerEvery<CreateRecogDocDlg>([&dialogs](CreateRecogDocDlg* dlg) {
        ++dialogs;
        endToEndPianoMethod3(dlg);
    }));
    auto* doc = qobject_cast<RecogDoc*>(docs->openFile(wav));
    create.reset();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(doc->recogMethod(), 3);
    EXPECT_EQ(doc->contentInfo().file.instrSet.kind, 0);
    EXPECT_EQ(kernel.docManager()->currDoc(), doc);
    EXPECT_EQ(docs->mdiArea()->subWindowList().size(), 1);
    const QVector<QPair<int, int>> tones = endToEndTones(doc);
    EXPECT_GT(tones.size(), 10);
    EXPECT_EQ(docs->recentFiles().first(), wav);

    // The transcription view's state travels with the project.
    auto* view = qobject_cast<RecogView*>(docs->docView(doc));
    ASSERT_NE(view, nullptr);
    view->setDisplayMode(RecogView::DisplayPost);
    view->setZoom(RecogView::ZoomPitch, 2.0);
    view->setIntensity(RecogView::IntensBeat, 0.3, false);

    // Saving a project made from a recording asks for a name beside it and
    // then reminds of the audio file.
    const QString project = dir.filePath(QStringLiteral("duett.ondprj"));
    QString proposed;
    std::unique_ptr<QTimer> files(endToEndAnswerEvery<QFileDialog>([&proposed, &project](QFileDialog* fd) {
        proposed = fd->selectedFiles().value(0);
        testsupport::chooseFile(*fd, project);
        QMetaObject::invokeMethod(fd, "accept");
    }));
    QString hint;
    std::unique_ptr<QTimer> boxes(endToEndAnswerEvery<QMessageBox>([&hint](QMessageBox* box) {
        hint = box->windowTitle();
        box->accept();
    }));
    ASSERT_TRUE(docs->saveDoc(doc, false));
    EXPECT_EQ(proposed, project);
    EXPECT_EQ(hint, QStringLiteral("Wichtiger Hinweis zum Projekt"));
    EXPECT_EQ(docs->recentFiles().first(), project);
    EXPECT_FALSE(docs->recentFiles().contains(wav));

    // A project that has its file saves without asking.
    hint.clear();
    proposed.clear();
    ASSERT_TRUE(docs->saveDoc(doc, false));
    EXPECT_TRUE(proposed.isEmpty());
    EXPECT_TRUE(hint.isEmpty());

    ASSERT_TRUE(docs->closeDoc(doc));
    EXPECT_TRUE(kernel.docManager()->docs().isEmpty());
    EXPECT_TRUE(gui.isWizardMode());

    QAction* recent = docs->actions().first();
    EXPECT_EQ(recent->data().toString(), project);
    recent->trigger();
    auto* reopened = qobject_cast<RecogDoc*>(kernel.docManager()->currDoc());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->filePath(), project);
    EXPECT_EQ(endToEndTones(reopened), tones);
    EXPECT_EQ(docs->mdiArea()->subWindowList().size(), 1);
    auto* reopenedView = qobject_cast<RecogView*>(docs->docView(reopened));
    ASSERT_NE(reopenedView, nullptr);
    EXPECT_EQ(reopenedView->displayMode(), RecogView::DisplayPost);
    EXPECT_DOUBLE_EQ(reopenedView->zoomFactorOf(RecogView::ZoomPitch), 2.0);
    EXPECT_DOUBLE_EQ(reopenedView->intensity(RecogView::IntensBeat), 0.3);
    files.reset();
    boxes.reset();
    guitest::clearGuiSettings();
}

// The introduction of a transcription view processes events while it
// reveals the layers. A warning shown meanwhile runs a loop of its own; a
// document closed from inside it (the user discards it) takes its view along,
// and the introduction, the warning and the recognition switch that started
// the introduction end without touching either again.
TEST(GuiEndToEnd, DocumentClosedFromAWarningDuringTheIntroduction)
{
    // Animated, and at once (a silent window reveals without animation).
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "animated");
        guitest::clearGuiSettings();
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString wav = dir.filePath(QStringLiteral("duett.wav"));
        ASSERT_TRUE(pipetest::writeRecording(wav, pipetest::melodyOverBass(), 13.0, 22050));
        Kernel kernel;
        Gui gui;
        GuiDocManager* docs = gui.guiDocManager();
        std::unique_ptr<QTimer> create(endToEndAnswerEvery<CreateRecogDocDlg>(endToEndPianoMethod3));
        auto* doc = qobject_cast<RecogDoc*>(docs->openFile(wav));
        create.reset();
        ASSERT_NE(doc, nullptr);
        auto* view = qobject_cast<RecogView*>(docs->docView(doc));
        ASSERT_NE(view, nullptr);
        view->setAnimSettings(RecogViewAnimSettings());
        ASSERT_TRUE(gui.isWizardMode());
        gui.setSilent(silent);

        QPointer<RecogView> guard(view);
        bool warned = false;
        bool closed = false;
        bool warningReturned = false;
        // The first step of the introduction opens the warning; the document is
        // closed from inside it, answering the question about its changes.
        QObject::connect(view, &RecogView::si_intensityChanged, view, [&] {
            if (warned)
                return;
            warned = true;
            QMessageBox warning(QMessageBox::Warning, QStringLiteral("Hinweis"), QStringLiteral("Hinweis"));
            QTimer::singleShot(0, &warning, [&] {
                std::unique_ptr<QTimer> discard(endToEndAnswerEvery<QMessageBox>([](QMessageBox* box) {
                    if (box->windowTitle() != QStringLiteral("Hinweis"))
                        box->done(QMessageBox::Discard);
                }));
                closed = docs->closeDoc(doc);
                warning.done(QMessageBox::Ok);
            });
            warning.exec();
            warningReturned = true;
        });
        gui.setWizardMode(false);
        ONDIVO_ASSERT_WAIT_TRUE(warningReturned, 20000);
        EXPECT_TRUE(warned);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(guard.isNull());
        EXPECT_TRUE(kernel.docManager()->docs().isEmpty());
        // Events still pending for the closed view do nothing; the window goes on.
        QTest::qWait(300);
        EXPECT_TRUE(gui.isWizardMode());
        gui.setSilent(false);
        std::unique_ptr<QTimer> again(endToEndAnswerEvery<CreateRecogDocDlg>(endToEndPianoMethod3));
        EXPECT_NE(docs->openFile(wav), nullptr);
    }
}
