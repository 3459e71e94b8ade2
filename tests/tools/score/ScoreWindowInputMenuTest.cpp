// The input menu of the score tool's editing window, driven offscreen: the
// mouse note input switch, the stave-distance bars and the key chooser with
// the line it writes for the chosen key.
#include "../../support/TestSupport.h"

#include "ScoreWindow.h"

#include "api/Zoreduv.h"
#include "items/FifthsGraphicsScene.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvQObjSite.h"
#include "view/ZoreduvView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGraphicsView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace scorewindowinputmenutest {

// The editing window of an empty score, with its output caught.
class ScoreWindowInputMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<QGraphicsScene*>();
        doc = library.createEmptyDoc(QStringLiteral("Eingabe"));
        ASSERT_NE(doc, nullptr);
        window = std::make_unique<ScoreWindow>(doc, true);
        window->setOutput(&out);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        library.setMouseMode(false);
        window.reset();
        library.closeDoc(doc);
    }

    QAction* action(const char* name) const { return window->findChild<QAction*>(QString::fromLatin1(name)); }

    QDialog* keyDialog() const
    {
        return window->findChild<QDialog*>(QStringLiteral("keyChooserDialog"));
    }

    // Waits until the closed chooser is gone (it deletes itself on closing;
    // deletions asked for outside an event loop are carried out here).
    bool waitForDialogGone()
    {
        return testsupport::waitUntil([this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return keyDialog() == nullptr;
        });
    }

    // Opens the key chooser through the menu; its view and scene.
    void openKeyChooser(QGraphicsView** view, FifthsGraphicsScene** scene)
    {
        QAction* choose = action("actionChooseKey");
        ASSERT_NE(choose, nullptr);
        choose->trigger();
        ASSERT_TRUE(testsupport::waitUntil([this] { return keyDialog() && keyDialog()->isVisible(); }));
        *view = keyDialog()->findChild<QGraphicsView*>(QStringLiteral("keyChooserView"));
        ASSERT_NE(*view, nullptr);
        *scene = qobject_cast<FifthsGraphicsScene*>((*view)->scene());
        ASSERT_NE(*scene, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(keyDialog()));
    }

    // Where the label of a key of at most four accidentals sits in the view.
    static QPoint keyPoint(QGraphicsView* view, int fifths)
    {
        const double t = (6 + 2 * fifths) * M_PI / 12.0;
        return view->mapFromScene(QPointF(-105.0 * std::cos(t), -105.0 * std::sin(t)));
    }

    Zoreduv library;
    ZoreduvDoc* doc = nullptr;
    std::unique_ptr<ScoreWindow> window;
    QString output;
    QTextStream out{&output};
};

} // namespace scorewindowinputmenutest

using scorewindowinputmenutest::ScoreWindowInputMenu;

TEST_F(ScoreWindowInputMenu, TheMenuAndItsEntries)
{
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    for (QAction* a : bar->actions())
        menus << a->text();
    EXPECT_TRUE(menus.contains(QStringLiteral("Eingabe"))) << menus.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(action("actionMouseInput"), nullptr);
    EXPECT_EQ(action("actionMouseInput")->text(), QStringLiteral("Mauseingabe"));
    EXPECT_EQ(action("actionChooseKey")->text(), QStringLiteral("Tonart wählen…"));
    for (const char* name : {"actionDistBarsNever", "actionDistBarsColorMode", "actionDistBarsAlways"})
        EXPECT_NE(action(name), nullptr) << name;

    // A window without editing has no input menu.
    ZoreduvDoc* other = library.createEmptyDoc(QStringLiteral("Ansicht"));
    ASSERT_NE(other, nullptr);
    {
        ScoreWindow plain(other, false);
        EXPECT_EQ(plain.findChild<QAction*>(QStringLiteral("actionMouseInput")), nullptr);
        EXPECT_EQ(plain.findChild<QMenuBar*>(), nullptr);
    }
    library.closeDoc(other);
}

TEST_F(ScoreWindowInputMenu, MouseInputSwitchesTheLibrary)
{
    QAction* mouse = action("actionMouseInput");
    ASSERT_NE(mouse, nullptr);
    ASSERT_FALSE(library.mouseMode());
    EXPECT_FALSE(mouse->isChecked());
    mouse->trigger();
    EXPECT_TRUE(library.mouseMode());
    EXPECT_TRUE(mouse->isChecked());
    mouse->trigger();
    EXPECT_FALSE(library.mouseMode());
    // Switched elsewhere, the entry follows.
    library.setMouseMode(true);
    EXPECT_TRUE(mouse->isChecked());
    library.setMouseMode(false);
    EXPECT_FALSE(mouse->isChecked());
}

TEST_F(ScoreWindowInputMenu, DistanceBarsShowMode)
{
    ZoreduvView* view = window->view();
    EXPECT_TRUE(action("actionDistBarsColorMode")->isChecked());
    const struct {
        const char* name;
        ZoreduvView::ShowMode mode;
    } cases[] = {{"actionDistBarsAlways", ZoreduvView::SHOW_ALWAYS},
                 {"actionDistBarsNever", ZoreduvView::SHOW_NEVER},
                 {"actionDistBarsColorMode", ZoreduvView::SHOW_COLORMODE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        action(c.name)->trigger();
        EXPECT_EQ(view->distBarsShowMode(), c.mode);
        EXPECT_TRUE(action(c.name)->isChecked());
    }
    EXPECT_FALSE(action("actionDistBarsAlways")->isChecked());
}

TEST_F(ScoreWindowInputMenu, KeyChosenByClickAndOk)
{
    QGraphicsView* view = nullptr;
    FifthsGraphicsScene* scene = nullptr;
    openKeyChooser(&view, &scene);
    QSignalSpy selected(library.qobj(), SIGNAL(si_keySceneFifthsSelected(int, QGraphicsScene*)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, keyPoint(view, 2));
    ASSERT_TRUE(testsupport::waitUntil([&selected] { return selected.count() >= 1; }));
    EXPECT_EQ(selected.last().at(0).toInt(), 2);
    EXPECT_TRUE(output.isEmpty());

    auto* buttons = keyDialog()->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(output, QStringLiteral("Tonart: 2\n"));
    EXPECT_EQ(window->chosenKey(), 2);
    ASSERT_TRUE(waitForDialogGone());

    // The chooser opens again on the key chosen last.
    openKeyChooser(&view, &scene);
    ASSERT_EQ(scene->selectedItems().size(), 1);
    EXPECT_EQ(scene->selectedItems().first()->data(0).toInt(), 2);
}

TEST_F(ScoreWindowInputMenu, KeyChosenByDoubleClick)
{
    QGraphicsView* view = nullptr;
    FifthsGraphicsScene* scene = nullptr;
    openKeyChooser(&view, &scene);
    const QPoint p = keyPoint(view, -3);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    ASSERT_TRUE(testsupport::waitUntil([this] { return !output.isEmpty(); }));
    EXPECT_EQ(output, QStringLiteral("Tonart: -3\n"));
    EXPECT_EQ(window->chosenKey(), -3);
    ASSERT_TRUE(waitForDialogGone());
}

TEST_F(ScoreWindowInputMenu, CancelChoosesNothing)
{
    QGraphicsView* view = nullptr;
    FifthsGraphicsScene* scene = nullptr;
    openKeyChooser(&view, &scene);
    QSignalSpy selected(library.qobj(), SIGNAL(si_keySceneFifthsSelected(int, QGraphicsScene*)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, keyPoint(view, 4));
    ASSERT_TRUE(testsupport::waitUntil([&selected] { return selected.count() >= 1; }));
    auto* buttons = keyDialog()->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    ASSERT_TRUE(waitForDialogGone());
    EXPECT_TRUE(output.isEmpty());
    EXPECT_EQ(window->chosenKey(), 0);
}
