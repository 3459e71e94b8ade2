// The score tool's editing window and the file it was opened from: Ctrl+S
// on a MusicXML file writes a score file beside it and leaves the MusicXML
// file as it was, an existing score file of that name is never replaced,
// later saves go to the score file written, and MusicXML is written only by
// the export entry. Ctrl+Y redoes like the platform's redo key.
#include "ScoreText.h"
#include "ScoreWindow.h"
#include "ScoreWindowTestSupport.h"
#include "ScoreTranslations.h"
#include "TestSupport.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "base/ZoreduvStyleRegistry.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace scorewindowsavetest {

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

struct OpenedFile
{
    // The fixture file copied into a folder of the test's own and opened as
    // "ondivo_score open --edit" opens it.
    explicit OpenedFile(const QString& fixture, const QString& name)
        : library(QStringLiteral("de"), QStringLiteral(ONDIVO_BIN_DIR "/plugins"))
    {
        path = folder.filePath(name);
        if (!QFile::copy(fixture, path))
            ADD_FAILURE() << "the fixture was not copied";
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        original = digestOf(path);
        doc = library.openDoc(path);
        if (!doc)
            ADD_FAILURE() << library.lastError().toStdString();
    }
    ~OpenedFile()
    {
        window.reset();
        if (doc)
            library.closeDoc(doc);
    }
    // A window with editing on, shown and active, its keys going to the view.
    ::testing::AssertionResult openWindow()
    {
        window.reset(new ScoreWindow(doc, true));
        window->setSaveTarget(&library, path);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return ::testing::AssertionFailure() << "the window was not shown";
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return ::testing::AssertionFailure() << "the window did not become active";
        return ::testing::AssertionSuccess();
    }
    // A rest typed at the first note (after clef, key and metre): a change to save.
    void typeRest()
    {
        ZoreduvView* view = window->view();
        TSelection sel = view->selection();
        sel.cursor = sel.anchor = TPos(0, 0, 0, 3, 0, 0, 0);
        view->setSelection(sel, false, false);
        QTest::keyClick(view, Qt::Key_Space);
    }
    QString music() const { return scoretext::compactSystems(*ZoreduvDoc::score(doc)).join(QStringLiteral(" / ")); }
    QString musicOf(const QString& file)
    {
        ZoreduvDoc* other = library.openDoc(file);
        if (!other)
            return QStringLiteral("(not opened: %1)").arg(library.lastError());
        const QString text = scoretext::compactSystems(*ZoreduvDoc::score(other)).join(QStringLiteral(" / "));
        library.closeDoc(other);
        return text;
    }

    QTemporaryDir folder;
    Zoreduv library;
    QString path;
    QByteArray original;
    ZoreduvDoc* doc = nullptr;
    std::unique_ptr<ScoreWindow> window;
};

const QString melody = QStringLiteral(ONDIVO_TEST_DATA_DIR "/musicxml/melody.musicxml");

// A score file with what MusicXML has no place for: a line drawn at the
// first note, a page text shown only on the pages after the first and a
// frame on the page.
bool writeScoreWithoutMusicXmlPlace(const QString& path)
{
    std::unique_ptr<Score> score(scoretext::score(QStringList { QStringLiteral("treble 4/4 c4 d e f |") }));
    if (ZoreduvImpl* impl = ZoreduvImpl::instance())
        score->layout.style = impl->styles().currentStyle();
    score->layout.UpdateGlyphBoxes();
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    NoteObj* first = nullptr;
    for (int i = 0; i < voice->NNoteObjs() && !first; ++i)
        if (voice->GetNoteObj(i)->IsChord())
            first = voice->GetNoteObj(i);
    if (!first)
        return false;
    first->InsertDrawObj(new CLineObj(first));
    NoteObj* page = score->PageBackground();
    auto* later = new CSimpleTextObj(page, L"Fortsetzung");
    later->SetPageFilter(false, true, true);
    page->InsertDrawObj(later);
    page->InsertDrawObj(new CRectEllipseObj(page, 0));
    score->UpdateScoreNode(6);
    return score->SaveScoreFile(path, -1, -1);
}

} // namespace scorewindowsavetest

using namespace scorewindowsavetest;

// Ctrl+S on an opened MusicXML file: NAME.zrdx beside it holds the edit, the
// notice names it, the MusicXML file keeps its bytes; the next Ctrl+S goes to
// NAME.zrdx again.
TEST(ScoreWindowSave, SavingAMusicXmlFileWritesAScoreFileBesideIt)
{
    for (const char* name : { "lied.musicxml", "lied.xml" }) {
        SCOPED_TRACE(name);
        OpenedFile f(melody, QString::fromLatin1(name));
        ASSERT_NE(f.doc, nullptr);
        const QString besides = f.folder.filePath(QStringLiteral("lied.zrdx"));
        ASSERT_TRUE(f.openWindow());
        EXPECT_EQ(f.window->saveTarget(), besides);
        f.typeRest();
        const QString typed = f.music();

        QTest::keyClick(f.window->view(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(f.window->notice().toStdString(),
                  "lied.zrdx gespeichert (" + std::string(name) + " bleibt unverändert).");
        EXPECT_EQ(digestOf(f.path), f.original) << "the opened MusicXML file was written";
        ASSERT_TRUE(QFile::exists(besides));
        EXPECT_EQ(f.musicOf(besides).toStdString(), typed.toStdString());
        EXPECT_EQ(f.window->saveTarget(), besides);
        // The title as shown: the score file's name, not marked as edited.
        EXPECT_EQ(f.window->windowHandle()->title().toStdString(), "lied.zrdx");
        EXPECT_FALSE(ZoreduvDoc::score(f.doc)->IsModified());

        // A second edit and save: into lied.zrdx, nothing new beside it.
        f.typeRest();
        const QString again = f.music();
        ASSERT_NE(again, typed);
        QTest::keyClick(f.window->view(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(f.window->notice().toStdString(), "lied.zrdx gespeichert.");
        EXPECT_EQ(f.musicOf(besides).toStdString(), again.toStdString());
        EXPECT_EQ(digestOf(f.path), f.original);
        EXPECT_FALSE(QFile::exists(f.folder.filePath(QStringLiteral("lied-2.zrdx"))));
    }
}

// A score file of the wanted name is there already: it keeps its bytes and
// the save goes to the next free name, which the notice says.
TEST(ScoreWindowSave, AnExistingScoreFileIsNeverReplaced)
{
    OpenedFile f(melody, QStringLiteral("lied.musicxml"));
    ASSERT_NE(f.doc, nullptr);
    const QString taken = f.folder.filePath(QStringLiteral("lied.zrdx"));
    ASSERT_TRUE(scorewindowtestsupport::writeTextFormScore(taken, QStringLiteral("bass 4/4 c1 |")));
    const QByteArray takenBytes = digestOf(taken);
    ASSERT_TRUE(f.openWindow());
    f.typeRest();
    const QString typed = f.music();

    QTest::keyClick(f.window->view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(f.window->notice().toStdString(), "lied-2.zrdx gespeichert (lied.musicxml bleibt unverändert).");
    EXPECT_EQ(digestOf(taken), takenBytes);
    EXPECT_EQ(digestOf(f.path), f.original);
    const QString written = f.folder.filePath(QStringLiteral("lied-2.zrdx"));
    EXPECT_EQ(f.musicOf(written).toStdString(), typed.toStdString());
    EXPECT_EQ(f.window->saveTarget(), written);
}

// MusicXML is written only by the export, which leaves the save target, the
// opened file and the modified state alone.
TEST(ScoreWindowSave, MusicXmlIsAnExplicitExport)
{
    OpenedFile f(melody, QStringLiteral("lied.musicxml"));
    ASSERT_NE(f.doc, nullptr);
    ASSERT_TRUE(f.openWindow());
    QAction* exportAction = f.window->findChild<QAction*>(QStringLiteral("actionExportMusicXml"));
    ASSERT_NE(exportAction, nullptr);
    EXPECT_TRUE(exportAction->isEnabled());
    f.typeRest();
    const QString typed = f.music();

    const QString refused = f.folder.filePath(QStringLiteral("lied-export.zrdx"));
    EXPECT_FALSE(f.window->exportMusicXml(refused));
    EXPECT_FALSE(QFile::exists(refused));

    const QString target = f.folder.filePath(QStringLiteral("lied-export.musicxml"));
    // The export runs in the Python bridge plug-in, which the build puts
    // beside the program (ondivo_score depends on it): a bridge that cannot be
    // loaded is a failure like any other refused export.
    ASSERT_TRUE(f.window->exportMusicXml(target)) << f.window->notice().toStdString();
    EXPECT_EQ(f.window->notice().toStdString(), "lied-export.musicxml exportiert.");
    EXPECT_EQ(f.musicOf(target).toStdString(), typed.toStdString());
    EXPECT_EQ(digestOf(f.path), f.original);
    EXPECT_TRUE(ZoreduvDoc::score(f.doc)->IsModified());
    EXPECT_EQ(f.window->saveTarget(), f.folder.filePath(QStringLiteral("lied.zrdx")));
}

// "Als MusicXML exportieren…" on a score with what MusicXML has no place
// for: the file is written, and the notice says so and names, by kind, what
// was not kept; the document stays as it was.
TEST(ScoreWindowSave, TheExportSaysWhatMusicXmlDoesNotKeep)
{
    QTemporaryDir source;
    const QString made = source.filePath(QStringLiteral("made.zrdx"));
    ASSERT_TRUE(writeScoreWithoutMusicXmlPlace(made));
    OpenedFile f(made, QStringLiteral("lied.zrdx"));
    ASSERT_NE(f.doc, nullptr);
    ASSERT_TRUE(f.openWindow());
    const QString before = f.music();

    const QString target = f.folder.filePath(QStringLiteral("lied.musicxml"));
    testsupport::answerNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) {
            w->close();
            return;
        }
        testsupport::chooseFile(*dialog, target);
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    QAction* exportAction = f.window->findChild<QAction*>(QStringLiteral("actionExportMusicXml"));
    ASSERT_NE(exportAction, nullptr);
    exportAction->trigger();

    ASSERT_TRUE(QFile::exists(target)) << f.window->notice().toStdString();
    EXPECT_GT(QFileInfo(target).size(), 0);
    EXPECT_EQ(f.window->notice().toStdString(),
              "lied.musicxml exportiert. Die Datei wurde geschrieben; nicht übernommen: "
              "1 Seitentext der Folgeseiten, 1 Seitenobjekt (Grafik oder formatierter Text), "
              "1 Zeichenobjekt an Noten");
    EXPECT_EQ(f.music(), before);
    EXPECT_FALSE(ZoreduvDoc::score(f.doc)->IsModified());
    EXPECT_EQ(digestOf(f.path), f.original);

    // Saving the score file again keeps everything and says nothing of losses.
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    f.typeRest();
    QTest::keyClick(f.window->view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(f.window->notice().toStdString(), "lied.zrdx gespeichert.");
    EXPECT_TRUE(f.library.lastSaveLosses().isEmpty());
}

// Ctrl+Y and the platform's redo key both do the step again.
TEST(ScoreWindowSave, CtrlYRedoesLikeThePlatformsRedoKey)
{
    OpenedFile f(melody, QStringLiteral("lied.musicxml"));
    ASSERT_NE(f.doc, nullptr);
    ASSERT_TRUE(f.openWindow());
    const QString before = f.music();
    f.typeRest();
    const QString typed = f.music();
    ASSERT_NE(typed, before);
    ZoreduvView* view = f.window->view();

    const QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    ASSERT_FALSE(redoKeys.isEmpty());
    const struct
    {
        const char* name;
        QKeySequence key;
    } cases[] = { { "Ctrl+Y", QKeySequence(Qt::CTRL | Qt::Key_Y) }, { "platform redo", redoKeys.front() } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(f.music(), before);
        const int combined = c.key[0];
        QTest::keyClick(view, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        EXPECT_EQ(f.music(), typed);
    }
}

// "Als MusicXML exportieren…" proposes a new file beside the opened one, and
// the file dialog and its question before writing over a file speak German
// once the tool's catalogues are loaded; "Nein" keeps the opened file.
TEST(ScoreWindowSave, TheExportProposesANewNameAndAsksInGerman)
{
    QObject catalogues;
    ASSERT_GE(installScoreToolTranslators(&catalogues, QStringLiteral(ONDIVO_BIN_DIR "/translations")), 1);
    OpenedFile f(melody, QStringLiteral("lied.musicxml"));
    ASSERT_NE(f.doc, nullptr);
    ASSERT_TRUE(f.openWindow());
    EXPECT_EQ(f.window->exportProposal(), f.folder.filePath(QStringLiteral("lied-2.musicxml")));
    ASSERT_TRUE(QFile::copy(melody, f.folder.filePath(QStringLiteral("lied-2.musicxml"))));
    EXPECT_EQ(f.window->exportProposal(), f.folder.filePath(QStringLiteral("lied-3.musicxml")));

    QString dialogTitle;
    QString proposedName;
    QString saveButton;
    QString question;
    testsupport::answerNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) {
            w->close();
            return;
        }
        dialogTitle = dialog->windowTitle();
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            proposedName = name->text();
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
            saveButton = buttons->button(QDialogButtonBox::Save) ? buttons->button(QDialogButtonBox::Save)->text()
                                                                  : buttons->buttons().value(0)->text();
        // The opened file itself: the dialog asks before writing over it.
        testsupport::answerNextModal([&](QWidget* box) {
            if (auto* message = qobject_cast<QMessageBox*>(box)) {
                question = message->text();
                message->button(QMessageBox::No)->click();
            } else {
                box->close();
            }
        });
        testsupport::chooseFile(*dialog, f.path);
        // As the dialog's save button does; returns once the question is answered.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        dialog->reject();
    });
    QAction* exportAction = f.window->findChild<QAction*>(QStringLiteral("actionExportMusicXml"));
    ASSERT_NE(exportAction, nullptr);
    exportAction->trigger();
    EXPECT_EQ(dialogTitle.toStdString(), "Als MusicXML exportieren");
    EXPECT_EQ(proposedName.toStdString(), "lied-3.musicxml");
    EXPECT_EQ(saveButton.remove(QLatin1Char('&')).toStdString(), "Speichern");
    EXPECT_EQ(question.toStdString(), "Die Datei lied.musicxml existiert bereits.\nSoll sie überschrieben werden?");
    EXPECT_EQ(digestOf(f.path), f.original);
}

namespace scorewindowsavetest {

// Answers the question before closing with the given button and notes its
// text and buttons; any other modal window is closed. It watches for modal
// windows while it lives.
struct CloseQuestion
{
    explicit CloseQuestion(QMessageBox::StandardButton answer)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this, answer]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                modal->close();
                return;
            }
            timer.stop();
            asked = true;
            text = box->text() + QLatin1Char(' ') + box->informativeText();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text().remove(QLatin1Char('&'));
            buttons.sort();
            box->button(answer)->click();
        });
        timer.start();
    }

    QTimer timer;
    QStringList buttons;
    QString text;
    bool asked = false;
};

} // namespace scorewindowsavetest

// An edited score marks the window's title; closing it asks as Qt programs
// do, and the answer decides: "Abbrechen" keeps the window and the edit,
// "Verwerfen" closes without writing, "Speichern" writes the score file
// beside the MusicXML file (never over it) and closes. An export in between
// leaves the score edited, so the question still comes. A "Speichern" that
// cannot write (the folder has become a plain file, which no user may write
// into) keeps the window and the edit, and the notice says why; once the
// folder is back, the next close saves the edit.
TEST(ScoreWindowSave, ClosingAnEditedScoreAsksFirst)
{
    using namespace scorewindowsavetest;
    QObject catalogues;
    ASSERT_GE(installScoreToolTranslators(&catalogues, QStringLiteral(ONDIVO_BIN_DIR "/translations")), 1);
    const struct
    {
        const char* name;
        QMessageBox::StandardButton answer;
        bool exportFirst;
        bool closes;
        bool scoreFileWritten;
        bool unwritable;
    } cases[] = {
        {"Abbrechen", QMessageBox::Cancel, false, false, false, false},
        {"Verwerfen", QMessageBox::Discard, false, true, false, false},
        {"Speichern", QMessageBox::Save, false, true, true, false},
        {"Verwerfen nach einem Export", QMessageBox::Discard, true, true, false, false},
        {"Speichern, das nicht schreiben kann", QMessageBox::Save, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedFile f(melody, QStringLiteral("lied.musicxml"));
        ASSERT_NE(f.doc, nullptr);
        ASSERT_TRUE(f.openWindow());
        QWindow* shown = f.window->windowHandle();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->title().toStdString(), "lied.musicxml");
        f.typeRest();
        const QString typed = f.music();
        EXPECT_EQ(shown->title().toStdString(), "lied.musicxml*");
        if (c.exportFirst) {
            ASSERT_TRUE(f.window->exportMusicXml(f.folder.filePath(QStringLiteral("lied-export.musicxml"))));
            EXPECT_EQ(shown->title().toStdString(), "lied.musicxml*");
        }

        // The folder moved away and a plain file in its place.
        const QString folder = f.folder.path();
        const QString away = folder + QStringLiteral("-away");
        if (c.unwritable) {
            ASSERT_TRUE(QDir().rename(folder, away));
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        CloseQuestion question(c.answer);
        const bool closed = f.window->close();
        if (c.unwritable) {
            ASSERT_TRUE(QFile::remove(folder));
            ASSERT_TRUE(QDir().rename(away, folder));
        }
        EXPECT_TRUE(question.asked);
        EXPECT_EQ(question.text.toStdString(), "Die Partitur wurde geändert. Möchten Sie die Änderungen speichern?");
        EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Speichern"),
                                                 QStringLiteral("Verwerfen")}));
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(f.window->isVisible(), !c.closes);
        EXPECT_EQ(digestOf(f.path), f.original);
        const QString scoreFile = f.folder.filePath(QStringLiteral("lied.zrdx"));
        EXPECT_EQ(QFile::exists(scoreFile), c.scoreFileWritten);
        if (c.scoreFileWritten) {
            EXPECT_EQ(f.musicOf(scoreFile).toStdString(), typed.toStdString());
        }
        if (!c.closes) {
            EXPECT_EQ(f.music(), typed);
            EXPECT_EQ(shown->title().toStdString(), "lied.musicxml*");
            EXPECT_TRUE(ZoreduvDoc::score(f.doc)->IsModified());
        }
        if (c.unwritable) {
            // The library's message: the file and the system's reason.
            EXPECT_EQ(f.window->notice().toStdString(),
                      QStringLiteral("Beim Speichern von %1 ist ein Fehler aufgetreten\n%2")
                          .arg(scoreFile, QString::fromLocal8Bit(std::strerror(ENOTDIR)))
                          .toStdString());
            CloseQuestion again(QMessageBox::Save);
            EXPECT_TRUE(f.window->close());
            EXPECT_TRUE(again.asked);
            EXPECT_EQ(f.musicOf(scoreFile).toStdString(), typed.toStdString());
            EXPECT_EQ(digestOf(f.path), f.original);
        }
    }
}

// A score saved, or edited and undone, closes without a question, and its
// title carries no mark.
TEST(ScoreWindowSave, AnUneditedScoreClosesWithoutAQuestion)
{
    using namespace scorewindowsavetest;
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved" : "undone");
        OpenedFile f(melody, QStringLiteral("lied.musicxml"));
        ASSERT_NE(f.doc, nullptr);
        ASSERT_TRUE(f.openWindow());
        f.typeRest();
        if (save)
            QTest::keyClick(f.window->view(), Qt::Key_S, Qt::ControlModifier);
        else
            QTest::keyClick(f.window->view(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(f.window->windowHandle()->title().toStdString(), save ? "lied.zrdx" : "lied.musicxml");
        // A question, should one come, is cancelled and noted.
        CloseQuestion question(QMessageBox::Cancel);
        EXPECT_TRUE(f.window->close());
        EXPECT_FALSE(question.asked);
    }
}
