// User scripts on the document of a score view: the run through the
// library's entry point and its refusals, the change a run announces before
// the script and ends after it (as one undo step when the script opened one),
// and the boxes and script dialogs that open on the active view.
#include "PythonTestSupport.h"

#include "../view/ViewTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "python/DlgPyUser.h"
#include "python/ZoreduvPyRunner.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using pytest::PythonLibrary;
using pytest::script;

namespace {

// Compared as a whole with the last error in the refusal test, so spaces at the joins of the
// literals count.
const char* const noPlugInText =
    "Plugin kann nicht gestartet werden: Python-Installation nicht vorhanden. Bitte deinstallieren Sie das "
    "Programm und installieren Sie es erneut, um das Problem zu beheben.";

// Makes a view that is never shown; the caller owns it and keeps the score alive as long as the
// view. A null score gives a view without a document, which the refusal test needs.
std::unique_ptr<ZoreduvView> boundView(Score* score)
{
    std::unique_ptr<ZoreduvView> view(new ZoreduvView);
    view->resize(400, 300);
    if (score)
        view->setDoc(score->zoreduvDoc);
    return view;
}

} // namespace

// A one-page score shown in a view that is the library's active view.
class PythonViewRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_python.py(), nullptr) << "the bridge plug-in must be built (bin/plugins)";
        m_score = viewTestScore({ QStringLiteral("treble 4/4 c4 d e f | g a b c |") });
        m_view = boundView(m_score.get());
        ASSERT_EQ(m_view->doc(), m_score->zoreduvDoc);
        m_python.lib().setActiveView(m_view.get());
        ASSERT_EQ(ZoreduvImpl::instance()->activeView(), m_view.get());
        // The spies start after the view is bound, so their counts begin at zero and hold only
        // what the runs cause.
        m_changing.reset(new QSignalSpy(m_score->zoreduvDoc, &ZoreduvDoc::si_docChanging));
        m_changed.reset(new QSignalSpy(m_score->zoreduvDoc, &ZoreduvDoc::si_docChanged));
    }

    // The library's last error after a failed runPyScript; empty after success.
    QString lastError() { return m_python.lib().lastError(); }

    // Destroyed from the bottom up: first the spies on the document, then the view showing it,
    // then the score, and the library last.
    PythonLibrary m_python;
    std::unique_ptr<Score> m_score;
    std::unique_ptr<ZoreduvView> m_view;
    std::unique_ptr<QSignalSpy> m_changing;
    std::unique_ptr<QSignalSpy> m_changed;
};

TEST_F(PythonViewRunTest, RunPyScriptRunsOnTheViewsDocumentAndEndsTheChange)
{
    struct Case {
        const char* file;
        bool result;
        const char* resultText;   // what the script wrote, or null for none
        const char* errorPart;    // in the last error, or null for an empty one
    };
    const Case cases[] = {
        { "coding_utf8.py", true, "Grüße", nullptr },
        { "coding_iso2.py", true, "Łódź", nullptr },
        { "raises.py", false, nullptr, "ValueError: Fehler mit Umlauten: äöü ß" },
    };
    // All cases share one score and one pair of spies. Counts and the modified flag are therefore
    // reset each time, so that the checks below speak for this run alone.
    for (const Case& c : cases) {
        m_changing->clear();
        m_changed->clear();
        m_score->modified = false;
        const bool ran = m_python.lib().runPyScript(script(QString::fromLatin1(c.file)), m_view.get());
        EXPECT_EQ(ran, c.result) << c.file;
        if (c.resultText) {
            // Taking the result also removes the file, so a later case cannot pass with the text
            // of an earlier one.
            EXPECT_EQ(m_python.takeResult(), QString::fromUtf8(c.resultText)) << c.file;
        }
        if (c.errorPart) {
            // The umlauts in the expected part check that the exception's text reaches the last
            // error with its non-ASCII characters intact.
            EXPECT_TRUE(lastError().contains(QString::fromUtf8(c.errorPart))) << lastError().toStdString();
            EXPECT_TRUE(lastError().contains(QStringLiteral("Traceback"))) << lastError().toStdString();
        } else {
            EXPECT_TRUE(lastError().isEmpty()) << c.file << ": " << lastError().toStdString();
        }
        // One change announced before the script and ended after it, also
        // when the script raised; without an undo step the score is not
        // marked as modified and the history stays empty.
        EXPECT_EQ(m_changing->count(), 1) << c.file;
        EXPECT_EQ(m_changed->count(), 1) << c.file;
        EXPECT_FALSE(m_score->changeOpen) << c.file;
        EXPECT_FALSE(m_score->modified) << c.file;
        QString step;
        EXPECT_FALSE(m_score->UndoName(step)) << c.file << ": " << step.toStdString();
        // No interpreter stays initialised between runs, also after a script that raised.
        EXPECT_FALSE(m_python.py()->pyIsInitialized());
    }
    EXPECT_EQ(m_view->doc(), m_score->zoreduvDoc) << "the view still shows its score";
}

TEST_F(PythonViewRunTest, AnUndoStepOpenedDuringTheRunBecomesOneClosedStep)
{
    // While the script waits in its box, the change is open and the score
    // gets a pending whole-score step, as the script's own registration does.
    bool openWhileRunning = false;
    // Starts at -1 so that a callback that never ran cannot be mistaken for a count of zero.
    int changedWhileRunning = -1;
    // The callback is run by a timer inside the box's own event loop, while runScriptFile below is
    // still blocked. That is why it may capture the locals by reference and see the score in the
    // middle of the run.
    pytest::onNextModal([&](QWidget* modal) {
        openWhileRunning = m_score->changeOpen;
        changedWhileRunning = m_changed->count();
        m_score->RegisterUndo(QStringLiteral("Skriptänderung"));
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Yes)->click();
    });
    ASSERT_TRUE(runScriptFile(script(QStringLiteral("env_cases.py")), m_view.get(),
                              QStringList{ "display", "1", "2", "1" }));
    EXPECT_EQ(m_python.takeResult(), QStringLiteral("[2]"));
    EXPECT_TRUE(openWhileRunning) << "the change is announced before the script runs";
    EXPECT_EQ(changedWhileRunning, 0);

    // The end of the run moves the pending command into the undo list and closes the step, so
    // later edits cannot join it.
    EXPECT_EQ(m_score->pendingScoreCommand, nullptr) << "the step was taken over";
    EXPECT_TRUE(m_score->pendingScoreCommandName.isEmpty());
    EXPECT_TRUE(m_score->undoList.closed);
    QString step;
    ASSERT_TRUE(m_score->UndoName(step));
    EXPECT_EQ(step, QStringLiteral("Skriptänderung"));
    // In contrast to the runs without an undo step, which leave the score unmodified.
    EXPECT_TRUE(m_score->modified);
    EXPECT_FALSE(m_score->changeOpen);
    // Registering the step inside the open change announces no second one: still one signal at the
    // start and one at the end.
    EXPECT_EQ(m_changing->count(), 1);
    EXPECT_EQ(m_changed->count(), 1);

    // The step undoes as a whole and leaves the history empty.
    TSelection sel = m_view->selection();
    EXPECT_TRUE(m_score->Undo(sel));
    EXPECT_FALSE(m_score->UndoName(step));
}

TEST_F(PythonViewRunTest, AMissingOrEmptyScriptShowsItsBoxOnTheActiveView)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.py"));
    // Opening for writing creates the file with zero bytes; the temporary QFile closes it at once.
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const QString missing = dir.filePath(QStringLiteral("missing.py"));
    struct Case {
        QString path;
        QString text;
    };
    const Case cases[] = {
        { empty, QStringLiteral("Ungültiges Dateiformat! ") + empty },
        { missing, QStringLiteral("Datei nicht gefunden! ") + missing },
    };
    for (const Case& c : cases) {
        m_changed->clear();
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QWidget* parent = nullptr;
        // Everything is copied out of the box before the click, since the click ends the box and
        // lets runPyScript return. If no box appears, the variables keep their start values and
        // the title check below fails.
        pytest::onNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            parent = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_FALSE(m_python.lib().runPyScript(c.path, m_view.get()));
        EXPECT_EQ(title, QStringLiteral("Fehler bei Skriptausführung"));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(icon, QMessageBox::Critical);
        EXPECT_EQ(parent, m_view.get());
        EXPECT_FALSE(m_python.py()->pyIsInitialized());
        // The announced change is ended although no script ran.
        EXPECT_FALSE(m_score->changeOpen);
        // Unlike the refusals in the last test, a bad script file is noticed after the change was
        // announced, so the run must still end that change.
        EXPECT_EQ(m_changed->count(), 1);
    }
}

TEST_F(PythonViewRunTest, ModalDialogOpensOnTheActiveViewAndAnswersItsButton)
{
    struct Case {
        bool accept;
        QVariantList result;   // the answer and the edit field's value after the dialog
    };
    // The callback types Moll in both cases. OK must hand it to the script, while Cancel must drop
    // it and leave Dur.
    const Case cases[] = {
        { true, { 1, QStringLiteral("Moll") } },
        { false, { 0, QStringLiteral("Dur") } },
    };
    for (const Case& c : cases) {
        QWidget* parent = nullptr;
        QString caption;
        bool isScriptDialog = false;
        pytest::onNextModal([&](QWidget* modal) {
            isScriptDialog = qobject_cast<DlgPyUser*>(modal) != nullptr;
            parent = modal->parentWidget();
            caption = modal->windowTitle();
            auto* edit = modal->findChild<QLineEdit*>();
            auto* buttons = modal->findChild<QDialogButtonBox*>();
            if (!edit || !buttons) {
                // The dialog is closed even on this failure; otherwise its event loop would go on
                // and the script would never return.
                ADD_FAILURE() << "no edit field or buttons";
                static_cast<QDialog*>(modal)->reject();
                return;
            }
            edit->setText(QStringLiteral("Moll"));
            const auto role = c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel;
            QTest::mouseClick(buttons->button(role), Qt::LeftButton);
        });
        // The run gets no view, so the parent checked below can come only from the library's
        // active view.
        ASSERT_TRUE(runScriptFile(script(QStringLiteral("env_cases.py")), nullptr,
                                  QStringList{ "modalDialogEdit" }));
        QString errors;
        EXPECT_FALSE(takeScriptErrors(errors)) << errors.toStdString();
        // The explicit QVariant keeps the answer nested as a single element, as in [[1, "Moll"]];
        // plain braces around a list could copy the list itself.
        EXPECT_EQ(m_python.takeJson().toList(), QVariantList{ QVariant(c.result) });
        EXPECT_TRUE(isScriptDialog);
        EXPECT_EQ(parent, m_view.get());
        EXPECT_EQ(caption, QStringLiteral("Tonart"));
    }
}

TEST_F(PythonViewRunTest, AnActiveViewThatIsGoneCountsAsNone)
{
    // The view is destroyed without telling the library through setActiveView, so the library has
    // to notice by itself that the view is gone.
    m_view.reset();
    EXPECT_EQ(ZoreduvImpl::instance()->activeView(), nullptr);
    pytest::ShownDialogs shown;
    ASSERT_TRUE(runScriptFile(script(QStringLiteral("env_cases.py")), nullptr, QStringList{ "modalDialog" }));
    EXPECT_EQ(m_python.takeJson().toList(), QVariantList{ 0 });
    // Shows that the 0 was answered without opening a dialog, not by one that was shown and
    // cancelled.
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(m_changing->count(), 0) << "a run without a view leaves the score alone";
}

TEST(PythonViewRefusals, RunPyScriptRefusesWithoutViewDocumentOrPlugIn)
{
    const QString path = script(QStringLiteral("coding_utf8.py"));
    auto score = viewTestScore(1);
    // Lives across both blocks, and the score outlives every view bound to it there.
    QSignalSpy changing(score->zoreduvDoc, &ZoreduvDoc::si_docChanging);
    {
        // The block ends this library before the second one, without the plug-in, is created
        // below.
        PythonLibrary python;
        ASSERT_NE(python.py(), nullptr);
        auto unbound = boundView(nullptr);
        python.lib().setActiveView(unbound.get());
        struct Case {
            ZoreduvView* view;
            QString error;
        };
        // An active view is set in both cases, yet the null view is refused: runPyScript goes by
        // its argument and does not fall back on the active view.
        const Case cases[] = {
            { nullptr, QStringLiteral("Fehler runPyScript: Kein Dokumentfenster geöffnet") },
            { unbound.get(), QStringLiteral("Fehler runPyScript: Kein Dokument geöffnet") },
        };
        for (const Case& c : cases) {
            EXPECT_FALSE(python.lib().runPyScript(path, c.view));
            EXPECT_EQ(python.lib().lastError(), c.error);
            EXPECT_FALSE(QFile::exists(python.resultPath())) << "the script did not run";
        }
        // The next run clears the old error.
        auto view = boundView(score.get());
        // This view was never made the active one; being passed and having a document is enough
        // for the run.
        EXPECT_TRUE(python.lib().runPyScript(path, view.get()));
        EXPECT_TRUE(python.lib().lastError().isEmpty());
        EXPECT_EQ(python.takeResult(), QStringLiteral("Grüße"));
        // The count covers the two refusals above as well, so the single change belongs to the run
        // that succeeded.
        EXPECT_EQ(changing.count(), 1);
    }
    {
        changing.clear();
        QTemporaryDir noPlugIns;
        // An empty plug-in folder gives a library without the Python bridge. View and document are
        // in order this time, so the missing plug-in is the only reason left to refuse.
        Zoreduv lib(QStringLiteral("de"), noPlugIns.path());
        auto view = boundView(score.get());
        EXPECT_FALSE(lib.runPyScript(path, view.get()));
        EXPECT_EQ(lib.lastError(), QString::fromUtf8(noPlugInText));
        EXPECT_EQ(changing.count(), 0) << "a refused run announces no change";
        EXPECT_FALSE(score->changeOpen);
    }
}
