// The score XML editor of the view, driven through its tree view and its
// context menu: read-only and editable modes, the menu entries the schema
// allows and what they insert, the row opened at the selection, cancelling
// and accepting, an unreadable accepted tree, and the copy button.
#include "ViewTestSupport.h"
#include "Wait.h"

#include "../scoreedit/ScoreCommandTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "drawobj/CLineObj.h"
#include "interact/KeyboardManager.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ZrdXMLModel.h"
#include "view/XMLEdit.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace xmledittest {

// The order matters as well as the names: the menu test compares this list, less "line", with the
// submenu entry by entry. "basic" is not in it, being the second part of a drawing object and not
// a kind.
const char* const kDrawObjectKinds[] = {"group", "transposable", "metafile", "text", "richText", "rectangle",
                                        "ellipse", "line", "polygon", "wavyLine", "slur", "notelines", "wedge",
                                        "volta", "bracket", "guitar", "trill", "octaveClef", "pixmap", "svg"};

// A view of one bar whose second chord carries a line (drawn behind the notes) and the verses
// "la" and "lu".
struct XmlEditFixture : ViewTestFixture {
    // The changes below are made on the score's own objects and not through the editor, so no test
    // starts with an edited tree.
    XmlEditFixture()
    {
        score = viewTestScore({QStringLiteral("treble 4/4 c4 d e f |")});
        VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
        int chords = 0;
        // chordIndex is both the result and the stop condition: it leaves -1 at the second chord.
        // It counts note objects of whatever sort, so it can be larger than 1, and it serves later
        // as the row number under "noteObjects". The bar must hold at least two chords, because
        // the index is used right after the loop.
        for (int i = 0; i < voice->NNoteObjs() && chordIndex < 0; ++i) {
            if (voice->GetNoteObj(i)->IsChord() && ++chords == 2)
                chordIndex = i;
        }
        auto* chord = static_cast<NChord*>(voice->GetNoteObj(chordIndex));
        auto* line = new CLineObj(chord);
        line->SetOwner(chord);
        // This flag is what the "basic" row of the drawing object shows as behindNotes=true, which
        // the menu test looks for.
        line->flags |= DrawObj::BehindNotesFlag;
        chord->InsertDrawObj(line);
        // Verses count from 0: verse 0 is "la" and verse 1 is "lu", so the path step "verse" finds
        // "la" and "verse#1" finds "lu".
        for (int verse = 0; verse < 2; ++verse) {
            LyricSyllable syllable;
            syllable.text = verse == 0 ? QStringLiteral("la") : QStringLiteral("lu");
            chord->SetVerse(verse, syllable);
        }
        // Comes after the last direct change to the chord and before the view gets the document,
        // so that the line and the verses have their rows when the editor opens.
        score->UpdateScoreNode(6);
        view->resize(600, 400);
        view->setDoc(score->zoreduvDoc);
    }

    // Runs the editor; act gets the open dialog and closes it.
    bool runEditor(const std::function<void(XMLEdit*)>& act)
    {
        // runXMLEdit returns only after the dialog has closed, so the test has to act from inside
        // the dialog's own event loop. A timer started beforehand fires there, finds the dialog
        // and hands it to act. The result tells whether a dialog came up at all; without that
        // check, expectations inside act could be skipped unnoticed.
        bool seen = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&]() {
            // Until the dialog is up there is no active modal widget, the cast yields null and the
            // timer simply tries again 5 ms later.
            auto* dialog = qobject_cast<XMLEdit*>(QApplication::activeModalWidget());
            if (!dialog || seen)
                return;
            // Set before act runs, because act may spin the event loop itself, for a menu or an
            // in-place editor, and must not be entered a second time.
            seen = true;
            poll.stop();
            act(dialog);
            // A failed ASSERT in act returns from act alone. The dialog would then stay open and
            // runXMLEdit would never return, so it is rejected here if act has left it visible.
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start();
        view->runXMLEdit(view.get());
        return seen;
    }

    // The view is handed just the document of this score, so the fixture keeps the score itself
    // for the length of the test.
    std::unique_ptr<Score> score;
    // -1 means "not found yet" and has to be in place before the constructor body runs, since the
    // search loop tests it.
    int chordIndex = -1;
};

// The row reached from the top row along names; "name#k" takes the k-th child of that name, "@k" the
// row k.
QModelIndex rowAt(const QAbstractItemModel* model, const QStringList& path)
{
    // An invalid index stands for the top of the model, so the first step is looked up among the
    // top rows and each later one among the children of the row found before. A step that finds
    // nothing ends the search with an invalid index, which callers check with isValid().
    QModelIndex row;
    for (const QString& step : path) {
        if (step.startsWith(QLatin1Char('@'))) {
            row = model->index(step.mid(1).toInt(), 0, row);
            // Going on with an invalid row would restart the search at the top of the model and
            // could return an unrelated row.
            if (!row.isValid())
                return QModelIndex();
            continue;
        }
        const QString name = step.section(QLatin1Char('#'), 0, 0);
        // k counts from 0 and is 0 when there is no "#". "verse#1" gives the name "verse" and
        // wanted 1.
        int wanted = step.contains(QLatin1Char('#')) ? step.section(QLatin1Char('#'), 1).toInt() : 0;
        QModelIndex found;
        for (int r = 0; r < model->rowCount(row) && !found.isValid(); ++r) {
            const QModelIndex child = model->index(r, 0, row);
            // wanted is lowered only when the name matches, since && stops before it otherwise.
            // For "verse#1" the first "verse" finds wanted at 1 and lowers it to 0, the second
            // finds 0 and is taken; rows of other names in between do not count.
            if (child.data().toString() == name && wanted-- == 0)
                found = child;
        }
        if (!found.isValid())
            return QModelIndex();
        row = found;
    }
    return row;
}

// Without "#k" each name takes its first match, which is the same first system, staff and voice
// the fixture put its chord in. The last step goes by row number, so it relies on "noteObjects"
// having one row per note object, in the order of the voice.
QStringList chordPath(int chordIndex)
{
    return {QStringLiteral("score"), QStringLiteral("systems"), QStringLiteral("system"), QStringLiteral("staves"),
            QStringLiteral("staff"), QStringLiteral("voices"), QStringLiteral("voice"),
            QStringLiteral("noteObjects"), QStringLiteral("@%1").arg(chordIndex)};
}

// Looks the tree up by its object name; the callers use the result unchecked, so renaming the
// widget breaks them.
QTreeView* treeOf(XMLEdit* dialog)
{
    return dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
}

// Clicks a row of the dialog's tree, which makes it current.
void clickRow(XMLEdit* dialog, const QModelIndex& row)
{
    // Scrolling has to come first: visualRect gives a usable place only for a row that is laid out
    // in the viewport, and scrollTo also expands collapsed parents. The rectangle is in viewport
    // coordinates, hence the click goes to the viewport and not to the tree.
    QTreeView* tree = treeOf(dialog);
    tree->scrollTo(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(row).center());
}

// What a context menu shows: its entries, and the entries of each submenu by title.
struct MenuContent {
    // The titles of submenus are listed here too, next to the plain entries.
    QStringList entries;
    QMap<QString, QStringList> submenus;
};

// Reads the actions and not the drawn menu, so submenus need not be opened. Order is kept within
// each list, and the tests compare it.
MenuContent contentOf(QMenu* menu)
{
    MenuContent content;
    for (QAction* action : menu->actions()) {
        content.entries << action->text();
        if (QMenu* sub = action->menu()) {
            QStringList names;
            for (QAction* entry : sub->actions())
                names << entry->text();
            content.submenus.insert(action->text(), names);
        }
    }
    return content;
}

// Right-clicks the current row of the tree (at row's place); when a menu shows, its content is
// recorded and the entry `entry` of submenu `submenu` (or of the menu itself for an empty
// submenu name) is chosen. False when no menu showed.
bool contextMenu(XMLEdit* dialog, const QModelIndex& row, MenuContent* content, const QString& submenu = QString(),
                 const QString& entry = QString())
{
    // The event is sent synchronously: a menu that opens runs its own event loop inside sendEvent,
    // where the timer finds it, records it, triggers the entry and closes it. When sendEvent
    // returns, shown is final and the chosen action has been carried out.
    QTreeView* tree = treeOf(dialog);
    bool shown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped first, so that the timer cannot fire again while the triggered action is at
        // work.
        poll.stop();
        shown = true;
        // Recorded before anything is triggered, so content shows what was offered before the
        // insertion. Callers that want just the action pass null.
        if (content)
            *content = contentOf(menu);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (submenu.isEmpty() && action->text() == entry)
                chosen = action;
            // An entry inside a submenu is found through the action that carries the submenu; both
            // texts must match exactly. If nothing matches, the menu is closed without a choice
            // and the result is still true, so callers check the effect on the model.
            if (!submenu.isEmpty() && action->text() == submenu && action->menu()) {
                for (QAction* inner : action->menu()->actions())
                    if (inner->text() == entry)
                        chosen = inner;
            }
        }
        // Triggering an action from code does not close its menu, so close() must follow or
        // sendEvent would not return.
        if (chosen)
            chosen->trigger();
        menu->close();
    });
    poll.start();
    // Sending this event does not move the current row by itself. Callers click the row first, so
    // that the place and the current row agree.
    const QPoint at = tree->visualRect(row).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    // A dialog without menu never shows one: nothing to wait for.
    poll.stop();
    return shown;
}

// Writes the children of row as "name=value" joined by blanks, attributes with a leading "@", for
// instance "@behindNotes=true @tag=newValue". One string comparison thus covers names, values,
// order and kind of the rows.
QString attributeRows(const QAbstractItemModel* model, const QModelIndex& row)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(row); ++r) {
        const QModelIndex child = model->index(r, 0, row);
        rows << (child.data(XMLModel::AttributeRole).toBool() ? QStringLiteral("@") : QString())
                    + child.data().toString() + QLatin1Char('=') + model->index(r, 1, row).data().toString();
    }
    return rows.join(QLatin1Char(' '));
}


TEST(XmlEditTest, InteractionFlagsDecideBetweenEditingAndShowing)
{
    // Editing needs both bits 0x200 and 0x800: 0xA00 is the two together and 0xFFF contains them,
    // while either one alone, or 0, leaves the editor read-only.
    const struct {
        int flags;
        bool readOnly;
    } cases[] = {{0xA00, false}, {0xFFF, false}, {0x200, true}, {0x800, true}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        XmlEditFixture f;
        f.view->setInteractionFlags(c.flags);
        // Set in each case, yet expected on the buttons only when they are disabled; in editing
        // mode their tool tips stay empty.
        f.view->setRestrictionTip(QStringLiteral("Nur ansehen"));
        const QStringList stepsBefore = f.score->UndoRedoSteps();
        EXPECT_TRUE(f.runEditor([&](XMLEdit* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("XMLEdit"));
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Strukturbaum (ZrdXML): score"));
            EXPECT_TRUE(dialog->isSchemaValid());
            // True while the dialog runs and false again after it has closed, which is checked
            // below.
            EXPECT_TRUE(f.impl()->isXMLEditOpen());
            QPushButton* ok = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                                  ->button(QDialogButtonBox::Ok);
            auto* copy = dialog->findChild<QPushButton*>(QStringLiteral("btnCopyToClipboard"));
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(ok->isEnabled(), !c.readOnly);
            EXPECT_EQ(copy->isEnabled(), !c.readOnly);
            EXPECT_EQ(ok->toolTip(), c.readOnly ? QStringLiteral("Nur ansehen") : QString());
            EXPECT_EQ(copy->toolTip(), c.readOnly ? QStringLiteral("Nur ansehen") : QString());
            EXPECT_EQ(treeOf(dialog)->editTriggers() == QAbstractItemView::NoEditTriggers, c.readOnly);
            const QModelIndex row = rowAt(treeOf(dialog)->model(), {QStringLiteral("score"), QStringLiteral("systems")});
            clickRow(dialog, row);
            // The row is made current in both modes, so the mode alone decides whether a menu
            // appears.
            EXPECT_EQ(contextMenu(dialog, row, nullptr), !c.readOnly);
            dialog->reject();
        }));
        EXPECT_FALSE(f.impl()->isXMLEditOpen());
        // Opening and rejecting the editor must leave no undo step, whatever the flags.
        EXPECT_EQ(f.score->UndoRedoSteps(), stepsBefore);
    }
}

TEST(XmlEditTest, ContextMenuFollowsTheSchema)
{
    XmlEditFixture f;
    f.view->setInteractionFlags(0xA00);
    QStringList kinds;
    for (const char* kind : kDrawObjectKinds)
        kinds << QString::fromLatin1(kind);
    EXPECT_TRUE(f.runEditor([&](XMLEdit* dialog) {
        const QAbstractItemModel* model = treeOf(dialog)->model();
        const QStringList drawObjPath = chordPath(f.chordIndex) << QStringLiteral("drawObjects") << QStringLiteral("drawObj");
        const QModelIndex drawObj = rowAt(model, drawObjPath);
        // Path steps are added to a copy, so drawObjPath itself stays usable for the "basic" row
        // further down.
        const QModelIndex line = rowAt(model, QStringList(drawObjPath) << QStringLiteral("line"));
        ASSERT_TRUE(line.isValid());

        // The content of "drawObj" is a sequence of two parts: no siblings for its kind element.
        MenuContent menu;
        clickRow(dialog, line);
        ASSERT_TRUE(contextMenu(dialog, line, &menu));
        EXPECT_EQ(menu.entries.first(), QStringLiteral("Löschen"));
        EXPECT_TRUE(menu.submenus.contains(QStringLiteral("Element einsetzen")));
        EXPECT_FALSE(menu.submenus.contains(QStringLiteral("Geschwister-Element oberhalb einsetzen")));
        EXPECT_FALSE(menu.submenus.contains(QStringLiteral("Geschwister-Element unterhalb einsetzen")));
        EXPECT_FALSE(menu.entries.contains(QStringLiteral("Text einsetzen")));

        // Every kind and "basic", less what the drawing object holds already.
        clickRow(dialog, drawObj);
        // A shown menu replaces the whole of menu, so nothing of the previous row's content is
        // left. The ASSERT matters here: with no menu shown, the old content would be tested
        // again.
        ASSERT_TRUE(contextMenu(dialog, drawObj, &menu));
        QStringList expected = kinds;
        // Of the 20 kinds "line" goes and 19 stay. "basic" is not among the kinds, so the second
        // removal changes nothing, and "basic" must not be offered because the object has one
        // already.
        expected.removeAll(QStringLiteral("line"));
        expected.removeAll(QStringLiteral("basic"));
        EXPECT_EQ(menu.submenus.value(QStringLiteral("Element einsetzen")), expected);
        // Any number of drawing objects stand side by side.
        EXPECT_EQ(menu.submenus.value(QStringLiteral("Geschwister-Element oberhalb einsetzen")),
                  QStringList{QStringLiteral("drawObj")});
        EXPECT_EQ(menu.submenus.value(QStringLiteral("Geschwister-Element unterhalb einsetzen")),
                  QStringList{QStringLiteral("drawObj")});

        // "basic" holds behindNotes: every other attribute is offered; the chosen one follows it.
        const QModelIndex basic = rowAt(model, QStringList(drawObjPath) << QStringLiteral("basic"));
        ASSERT_TRUE(basic.isValid());
        // Kept as the starting point: the later checks append to this string, which proves that
        // the old attributes stay unchanged and that new ones go to the end.
        const QString present = attributeRows(model, basic);
        EXPECT_TRUE(present.contains(QStringLiteral("@behindNotes=true"))) << present.toStdString();
        clickRow(dialog, basic);
        // One call does both: menu holds the offer from before the insertion, so "tag" is still in
        // it although the attribute has been added by the time the call returns.
        ASSERT_TRUE(contextMenu(dialog, basic, &menu, QStringLiteral("Attribut einsetzen"), QStringLiteral("tag")));
        const QStringList offered = menu.submenus.value(QStringLiteral("Attribut einsetzen"));
        EXPECT_FALSE(offered.contains(QStringLiteral("behindNotes")));
        EXPECT_TRUE(offered.contains(QStringLiteral("tag")));
        EXPECT_TRUE(offered.contains(QStringLiteral("firstPage")));
        // value() gives an empty list for a title that is not there, so this holds both for an
        // empty submenu and for none.
        EXPECT_EQ(menu.submenus.value(QStringLiteral("Element einsetzen")), QStringList());
        // "newValue" is the placeholder for an attribute without a default, in contrast to
        // evenPages below, which starts as "true".
        EXPECT_EQ(attributeRows(model, basic), present + QStringLiteral(" @tag=newValue"));
        // An attribute with a default gets it.
        ASSERT_TRUE(contextMenu(dialog, basic, &menu, QStringLiteral("Attribut einsetzen"), QStringLiteral("evenPages")));
        EXPECT_EQ(attributeRows(model, basic), present + QStringLiteral(" @tag=newValue @evenPages=true"));

        // A verse: simple text content with the attributes of its extension.
        const QModelIndex verse = rowAt(model, chordPath(f.chordIndex) << QStringLiteral("lyric") << QStringLiteral("verse#1"));
        ASSERT_TRUE(verse.isValid());
        clickRow(dialog, verse);
        // The empty submenu name makes the helper look among the direct entries of the menu.
        ASSERT_TRUE(contextMenu(dialog, verse, &menu, QString(), QStringLiteral("Text einsetzen")));
        EXPECT_TRUE(menu.entries.contains(QStringLiteral("Text einsetzen")));
        EXPECT_EQ(menu.submenus.value(QStringLiteral("Attribut einsetzen")),
                  QStringList({QStringLiteral("align"), QStringLiteral("extender"), QStringLiteral("hyphen"),
                               QStringLiteral("extentControl"), QStringLiteral("melisms"),
                               QStringLiteral("verseNumber")}));
        // The text of an element stands in column 1 of its own row, so the inserted text replaces
        // the "lu" of the second verse there.
        EXPECT_EQ(model->index(verse.row(), 1, verse.parent()).data().toString(), QStringLiteral("newText"));

        // An attribute row offers only "Löschen".
        const QModelIndex attribute = model->index(0, 0, basic);
        clickRow(dialog, attribute);
        // The whole list is compared, so a submenu title or a separator would fail the check too.
        ASSERT_TRUE(contextMenu(dialog, attribute, &menu));
        EXPECT_EQ(menu.entries, QStringList{QStringLiteral("Löschen")});
        dialog->reject();
    }));
}

TEST(XmlEditTest, InsertedRowsTakeTheirPlaceBySchemaOrder)
{
    XmlEditFixture f;
    f.view->setInteractionFlags(0xA00);
    EXPECT_TRUE(f.runEditor([&](XMLEdit* dialog) {
        const QAbstractItemModel* model = treeOf(dialog)->model();
        const QStringList drawObjPath = chordPath(f.chordIndex) << QStringLiteral("drawObjects") << QStringLiteral("drawObj");
        QModelIndex drawObj = rowAt(model, drawObjPath);
        // Reads the names anew from the model at each call, through the captured drawObj, so it
        // shows the state after each insertion.
        const auto children = [&]() {
            QStringList names;
            for (int r = 0; r < model->rowCount(drawObj); ++r)
                names << model->index(r, 0, drawObj).data().toString();
            return names;
        };
        EXPECT_EQ(children(), QStringList({QStringLiteral("line"), QStringLiteral("basic")}));
        clickRow(dialog, drawObj);
        // "group" comes first in the schema: before every element child.
        ASSERT_TRUE(contextMenu(dialog, drawObj, nullptr, QStringLiteral("Element einsetzen"), QStringLiteral("group")));
        EXPECT_EQ(children(), QStringList({QStringLiteral("group"), QStringLiteral("line"), QStringLiteral("basic")}));
        // "svg" comes after every kind, before "basic".
        ASSERT_TRUE(contextMenu(dialog, drawObj, nullptr, QStringLiteral("Element einsetzen"), QStringLiteral("svg")));
        EXPECT_EQ(children(), QStringList({QStringLiteral("group"), QStringLiteral("line"), QStringLiteral("svg"),
                                           QStringLiteral("basic")}));

        // Siblings above and below the current row.
        ASSERT_TRUE(contextMenu(dialog, drawObj, nullptr, QStringLiteral("Geschwister-Element unterhalb einsetzen"),
                                QStringLiteral("drawObj")));
        ASSERT_TRUE(contextMenu(dialog, drawObj, nullptr, QStringLiteral("Geschwister-Element oberhalb einsetzen"),
                                QStringLiteral("drawObj")));
        const QModelIndex list = drawObj.parent();
        // The old object lies between its two new siblings: rows 0 and 2 are empty, row 1 has its
        // four children group, line, svg and basic.
        EXPECT_EQ(model->rowCount(list), 3);
        EXPECT_EQ(model->rowCount(model->index(0, 0, list)), 0);
        EXPECT_EQ(model->rowCount(model->index(1, 0, list)), 4);
        EXPECT_EQ(model->rowCount(model->index(2, 0, list)), 0);

        // "Löschen" takes the row away.
        drawObj = model->index(1, 0, list);
        clickRow(dialog, drawObj);
        ASSERT_TRUE(contextMenu(dialog, drawObj, nullptr, QString(), QStringLiteral("Löschen")));
        EXPECT_EQ(model->rowCount(list), 2);
        dialog->reject();
    }));
}

TEST(XmlEditTest, OpensAtTheSelectedObjectAndVerse)
{
    for (const bool lyrics : {false, true}) {
        SCOPED_TRACE(lyrics);
        XmlEditFixture f;
        f.view->setInteractionFlags(0xA00);
        // The selection is set before the editor opens, as the row to open at is taken from it. In
        // lyrics mode verse 1 is the second verse, matching "verse#1" in the expected path;
        // outside it, verse is -1 and the chord's own row is expected.
        TSelection sel;
        sel.cursor = sel.anchor = TPos(0, 0, 0, f.chordIndex, 0, 0, 0);
        sel.lyricsMode = lyrics;
        sel.verse = lyrics ? 1 : -1;
        f.impl()->keyboardManager()->setSelection(sel);
        // Makes sure the view has taken the selection over, so that a wrong row below points to
        // the editor and not to the setup.
        ASSERT_EQ(f.view->selection().lyricsMode, lyrics);
        EXPECT_TRUE(f.runEditor([&](XMLEdit* dialog) {
            const QModelIndex current = treeOf(dialog)->currentIndex();
            QStringList path = chordPath(f.chordIndex);
            if (lyrics)
                path << QStringLiteral("lyric") << QStringLiteral("verse#1");
            EXPECT_EQ(current, rowAt(treeOf(dialog)->model(), path));
            dialog->reject();
        }));
    }
}

TEST(XmlEditTest, CancelLeavesScoreAndTreeAndAcceptRecordsOneStep)
{
    XmlEditFixture f;
    f.view->setInteractionFlags(0xA00);
    // Two things are compared after each run: the dump for the content of the score, and the list
    // of steps for its undo history.
    const ScoreCommandTestDump before = scoreCommandTestDump(*f.score);
    const QStringList steps = f.score->UndoRedoSteps();

    EXPECT_TRUE(f.runEditor([&](XMLEdit* dialog) {
        QTreeView* tree = treeOf(dialog);
        const QAbstractItemModel* model = tree->model();
        // A value edited in place, a row inserted and named, a row deleted.
        const QModelIndex verse = rowAt(model, chordPath(f.chordIndex) << QStringLiteral("lyric") << QStringLiteral("verse"));
        ASSERT_TRUE(verse.isValid());
        // The same row as the verse, one column on: column 0 holds the name, column 1 the text.
        const QModelIndex verseText = model->index(verse.row(), 1, verse.parent());
        clickRow(dialog, verseText);
        ASSERT_EQ(tree->currentIndex(), verseText);
        // F2 opens the in-place editor on the current index, which is why the click on the value
        // cell is checked first. indexWidget then returns that editor.
        QTest::keyClick(tree, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(verseText));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QStringLiteral("la"));
        // Typing replaces the selected "la"; without the selection the new letters would be added
        // to it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("lo"));
        EXPECT_EQ(editor->text(), QStringLiteral("lo"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate hands the value over from the event loop.
        QElapsedTimer waited;
        waited.start();
        // The loop gives up after 10 seconds, and the check after it then fails with the value
        // found.
        while (verseText.data().toString() != QLatin1String("lo") && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(verseText.data().toString(), QStringLiteral("lo"));
        const QModelIndex systems = rowAt(model, {QStringLiteral("score"), QStringLiteral("systems")});
        clickRow(dialog, systems);
        ASSERT_TRUE(contextMenu(dialog, systems, nullptr, QStringLiteral("Element einsetzen"), QStringLiteral("system")));
        // Deleting "lyric" takes both verses along, the edited one included, so this comes after
        // the last use of the verse index.
        const QModelIndex lyric = verse.parent();
        clickRow(dialog, lyric);
        ASSERT_TRUE(contextMenu(dialog, lyric, nullptr, QString(), QStringLiteral("Löschen")));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    }));
    EXPECT_TRUE(scoreCommandTestDump(*f.score) == before);
    EXPECT_EQ(f.score->UndoRedoSteps(), steps);
    // Cancelling must also leave no change open and no lock on the XML model, or the second run
    // below could not work on the same score.
    EXPECT_FALSE(f.score->changeOpen);
    EXPECT_FALSE(f.score->isXMLModelLocked());

    // Accepted: the drawing object is gone, in one step that undo takes back.
    EXPECT_TRUE(f.runEditor([&](XMLEdit* dialog) {
        // Works on the same score after the cancelled run, so finding the row also shows that the
        // tree is still complete.
        const QModelIndex drawObjects = rowAt(treeOf(dialog)->model(), chordPath(f.chordIndex) << QStringLiteral("drawObjects"));
        clickRow(dialog, drawObjects);
        ASSERT_TRUE(contextMenu(dialog, drawObjects, nullptr, QString(), QStringLiteral("Löschen")));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }));
    // Exactly one step is added to the old list, even though a whole subtree went.
    EXPECT_EQ(f.score->UndoRedoSteps(), QStringList(steps) << QStringLiteral("ZrdXML-Baum ändern"));
    EXPECT_FALSE(f.score->changeOpen);
    // Fetched from the score after the editor has closed and not kept from before. chordIndex
    // still fits, because nothing but the chord's drawing objects was removed. No list and an
    // empty list both count as gone.
    const NoteObj* chord = f.score->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(f.chordIndex);
    EXPECT_TRUE(!chord->DrawObjs() || chord->DrawObjs()->size() == 0);
    TSelection sel;
    ASSERT_TRUE(f.score->Undo(sel));
    EXPECT_TRUE(scoreCommandTestDump(*f.score) == before);
}

TEST(XmlEditTest, AnUnreadableAcceptedTreeRecordsNoStepAndKeepsTheScore)
{
    XmlEditFixture f;
    f.view->setInteractionFlags(0xA00);
    const ScoreCommandTestDump before = scoreCommandTestDump(*f.score);
    const QStringList steps = f.score->UndoRedoSteps();
    EXPECT_TRUE(f.runEditor([&](XMLEdit* dialog) {
        QAbstractItemModel* model = treeOf(dialog)->model();
        const QModelIndex head = rowAt(model, chordPath(f.chordIndex) << QStringLiteral("heads") << QStringLiteral("head"));
        ASSERT_TRUE(head.isValid());
        QModelIndex pitch;
        // Column 0 is searched for the name and the index of column 1, the value, is kept. If no
        // row is called "pitch" the index stays invalid and the next check stops the test.
        for (int r = 0; r < model->rowCount(head); ++r)
            if (model->index(r, 0, head).data().toString() == QLatin1String("pitch"))
                pitch = model->index(r, 1, head);
        ASSERT_TRUE(pitch.isValid());
        // Written straight into the model, with no in-place editor involved. The model takes the
        // text as it is; it is the reading back on acceptance that fails.
        ASSERT_TRUE(model->setData(pitch, QStringLiteral("??")));
        dialog->accept();
    }));
    EXPECT_EQ(f.score->UndoRedoSteps(), steps);
    EXPECT_TRUE(scoreCommandTestDump(*f.score) == before);
    EXPECT_FALSE(f.score->changeOpen);
    // The failure is reported through lastError() and not by the dialog. The message must also
    // name the element that could not be read.
    const QString error = ZoreduvImpl::instance()->lastError();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Der bearbeitete XML-Baum kann nicht gelesen werden: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("pitch"))) << error.toStdString();
}

TEST(XmlEditTest, CopyButtonPutsTheFormattedScoreOnTheClipboard)
{
    XmlEditFixture f;
    f.view->setInteractionFlags(0xA00);
    // Emptied first, so that text found later can only come from the button.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(f.runEditor([&](XMLEdit* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnCopyToClipboard")), Qt::LeftButton);
        dialog->reject();
    }));
    // Read after the dialog has been rejected: the copy does not depend on accepting it.
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<score"))) << text.left(80).toStdString();
    // Nothing was edited, so the copy must equal the score's own tree written with the same
    // argument, true. The next check shows that this form has line breaks and tabs.
    EXPECT_EQ(text, QString::fromUtf8(f.score->xmlTree.toByteArray(true)));
    EXPECT_TRUE(text.contains(QStringLiteral("\n\t<systems>")));
}

TEST(XmlEditTest, NamesAreEditedInPlace)
{
    XmlEditFixture f;
    f.view->setInteractionFlags(0xA00);
    const ScoreCommandTestDump before = scoreCommandTestDump(*f.score);
    EXPECT_TRUE(f.runEditor([&](XMLEdit* dialog) {
        QTreeView* tree = treeOf(dialog);
        const QAbstractItemModel* model = tree->model();
        const QModelIndex verse = rowAt(model, chordPath(f.chordIndex) << QStringLiteral("lyric") << QStringLiteral("verse"));
        ASSERT_TRUE(verse.isValid());
        ASSERT_EQ(verse.column(), 0);
        // Checked apart from the editor itself, so that a failure tells whether the model forbids
        // editing or the view does not open an editor.
        EXPECT_TRUE(model->flags(verse) & Qt::ItemIsEditable);
        clickRow(dialog, verse);
        ASSERT_EQ(tree->currentIndex(), verse);
        QTest::keyClick(tree, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(verse));
        ASSERT_NE(editor, nullptr) << "the name opens an editor";
        EXPECT_EQ(editor->text(), QStringLiteral("verse"));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("verse2"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The new name arrives through the event loop after Return, so it is waited for, up to 10
        // seconds, before Cancel closes the dialog.
        ONDIVO_EXPECT_WAIT_EQ(verse.data().toString(), QStringLiteral("verse2"), 10000);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    }));
    // Cancelled: the score is as it was.
    EXPECT_TRUE(scoreCommandTestDump(*f.score) == before);
}

} // namespace xmledittest
