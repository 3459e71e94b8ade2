// The score tool's editing window without a screen: the "Speichern" entry
// and its refusals, and the undo and redo entries that follow the document's
// steps and give the restored selection to the view.
#include "ScoreText.h"
#include "ScoreWindow.h"
#include "ScoreWindowTestSupport.h"

#include "api/Zoreduv.h"
#include "items/ChordItem.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace scorewindowmenutest {

struct WindowFixture
{
    WindowFixture()
        : library(QStringLiteral("de"), QStringLiteral(ONDIVO_BIN_DIR "/plugins"))
    {
        path = folder.filePath(QStringLiteral("lied.zrdx"));
        if (!scorewindowtestsupport::writeTextFormScore(path, QStringLiteral("treble 4/4 c4 d e f |")))
            ADD_FAILURE() << "the score file was not written";
        doc = library.openDoc(path);
        if (!doc)
            ADD_FAILURE() << library.lastError().toStdString();
    }
    ~WindowFixture()
    {
        window.reset();
        if (doc)
            library.closeDoc(doc);
    }
    QAction* action(const char* name) const { return window->findChild<QAction*>(QLatin1String(name)); }
    QString music() const { return scoretext::compactSystems(*ZoreduvDoc::score(doc)).join(QStringLiteral(" / ")); }

    QTemporaryDir folder;
    Zoreduv library;
    QString path;
    ZoreduvDoc* doc = nullptr;
    std::unique_ptr<ScoreWindow> window;
};

} // namespace scorewindowmenutest

using namespace scorewindowmenutest;

// "Speichern" is off until the window knows where to save; an extension of
// no kind is refused with the reason in the notice line, the file left alone.
TEST(ScoreWindowMenu, SavingNeedsATargetOfAKnownKind)
{
    WindowFixture f;
    ASSERT_NE(f.doc, nullptr);
    f.window.reset(new ScoreWindow(f.doc, true));
    QAction* save = f.action("actionSave");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(f.window->save());

    const QString unknown = f.folder.filePath(QStringLiteral("lied.txt"));
    f.window->setSaveTarget(&f.library, unknown);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(f.window->save());
    EXPECT_TRUE(f.window->notice().contains(QStringLiteral("lied.txt"))) << f.window->notice().toStdString();
    EXPECT_FALSE(QFile::exists(unknown));

    const QString missingFolder = f.folder.filePath(QStringLiteral("fehlt/lied.zrdx"));
    f.window->setSaveTarget(&f.library, missingFolder);
    EXPECT_FALSE(f.window->save());
    EXPECT_FALSE(f.window->notice().isEmpty());
    EXPECT_FALSE(f.window->notice().contains(QStringLiteral("gespeichert."))) << f.window->notice().toStdString();

    f.window->setSaveTarget(&f.library, f.path);
    EXPECT_TRUE(f.window->save()) << f.window->notice().toStdString();
    EXPECT_EQ(f.window->notice().toStdString(), "lied.zrdx gespeichert.");
}

// Without editing there is no menu and nothing to save.
TEST(ScoreWindowMenu, AViewingWindowHasNoSaving)
{
    WindowFixture f;
    ASSERT_NE(f.doc, nullptr);
    f.window.reset(new ScoreWindow(f.doc, false));
    EXPECT_EQ(f.action("actionSave"), nullptr);
    f.window->setSaveTarget(&f.library, f.path);
    EXPECT_FALSE(f.window->save());
    EXPECT_TRUE(f.window->notice().isEmpty());
}

// The undo and redo entries name the step they would take back or do again
// and are off while there is none.
TEST(ScoreWindowMenu, UndoAndRedoFollowTheSteps)
{
    WindowFixture f;
    ASSERT_NE(f.doc, nullptr);
    f.window.reset(new ScoreWindow(f.doc, true));
    QAction* undo = f.action("actionUndo");
    QAction* redo = f.action("actionRedo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    const QString before = f.music();

    // A rest typed into the view at the first note.
    ZoreduvView* view = f.window->view();
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    TSelection sel = view->selection();
    sel.cursor = sel.anchor = TPos(0, 0, 0, 2, 0, 0, 0);
    view->setSelection(sel, false, false);
    QTest::keyClick(view, Qt::Key_Space);
    const QString typed = f.music();
    ASSERT_NE(typed, before);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text().toStdString(), "Rückgängig: Pause einfügen");

    undo->trigger();
    EXPECT_EQ(f.music(), before);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(redo->text().toStdString(), "Wiederherstellen: Pause einfügen");
    EXPECT_EQ(view->selection().cursor.object, 2);

    redo->trigger();
    EXPECT_EQ(f.music(), typed);
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(redo->text().toStdString(), "Wiederherstellen");
}

// A note clicked in the editing window (the click selects its head) and
// Delete: the note goes, one step "Note löschen" that undo takes back. The
// cursor keys on the clicked note move the cursor: Right to the next note,
// Left back; Up and Down step through the heads of the chord and stay on
// the only one. None of them is a step.
TEST(ScoreWindowMenu, DeleteAndCursorKeysOnAClickedNote)
{
    WindowFixture f;
    ASSERT_NE(f.doc, nullptr);
    f.window.reset(new ScoreWindow(f.doc, true));
    f.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    ZoreduvView* view = f.window->view();
    QAction* undo = f.action("actionUndo");
    ASSERT_NE(undo, nullptr);
    const QString before = f.music();

    // Clicks the head of the note at the object index, as the user does.
    const auto clickNote = [&](int object) {
        NoteObj* obj = ZoreduvDoc::score(f.doc)->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(object);
        auto* item = obj ? dynamic_cast<ChordItem*>(obj->findItem(ZoreduvView::impl(view))) : nullptr;
        if (!item)
            return ::testing::AssertionFailure() << "no chord item at object " << object;
        view->ensureVisible(item, 10, 10);
        const QPointF head = QRectF(item->chord()->HeadRect(0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->mapFromScene(item->mapToScene(head)));
        if (view->selection().head != 0 || view->selection().cursor.object != object)
            return ::testing::AssertionFailure() << "the click selected head " << int(view->selection().head)
                                                 << " of object " << view->selection().cursor.object;
        return ::testing::AssertionSuccess();
    };

    const int d = 3; // clef, metre, c, d
    ASSERT_TRUE(clickNote(d));
    EXPECT_FALSE(undo->isEnabled());
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->selection().cursor.object, d + 1);
    EXPECT_EQ(view->selection().head, -1);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->selection().cursor.object, d);
    ASSERT_TRUE(clickNote(d));
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->selection().cursor.object, d);
    EXPECT_EQ(view->selection().head, 0);
    EXPECT_EQ(f.music(), before);
    EXPECT_FALSE(undo->isEnabled());

    QTest::keyClick(view, Qt::Key_Delete);
    const QString deleted = f.music();
    EXPECT_NE(deleted, before);
    EXPECT_FALSE(deleted.contains(QStringLiteral(" d"))) << deleted.toStdString();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text().toStdString(), "Rückgängig: Note löschen");
    undo->trigger();
    EXPECT_EQ(f.music(), before);
    EXPECT_FALSE(undo->isEnabled());
}
