// The signature strip left of the live score preview in a real transcription
// view: its score of clefs, keys and time signatures, its width under the
// score axis's zoom, its scrolling, its rebuilds and its popups.
#include "../panels/QuantAndInputScene.h"

#include "music/CMusicKey.h"
#include "menus/ClefMenu.h"
#include "menus/MusicKeyMenu.h"
#include "menus/MusicTimeMenu.h"
#include "score/ScoreSignatureWidget.h"
#include "score/ScoreWidget.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scrollzoom/ScrollZoomWidget.h"

#include "Wait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

namespace scoresignaturetest {

using quantandinputscene::PanelScene;

ScoreSignatureWidget* stripOf(RecogView* view)
{
    return view ? view->findChild<ScoreSignatureWidget*>(QStringLiteral("scoreSignatureWidget")) : nullptr;
}

// Waits until the editor has finished its work on the document.
::testing::AssertionResult idle(RecogDoc* doc)
{
    return testsupport::waitTrue(
        "the editor has finished", [doc] { return !doc->editor()->isFinishing(); }, 20000);
}

// The width the strip must have: signatures plus one staff-line distance at
// the zoom of its score view, and the separator.
int expectedWidth(ScoreSignatureWidget* strip)
{
    const double d = strip->scoreDoc()->staffLineDist(TPos(0, 0, 0, 0, 0, 0, 0));
    return int(std::floor(strip->scoreView()->zoom() * 0.03779527559055119 * (d + strip->signatureEnd()) + 0.5)) + 1;
}

// Right-clicks the note object of the strip's score at (stave, object) as a
// user would (a context menu event on the score view's viewport over the
// object) and returns the menu that opened (closed again at once).
QMenu* rightClickObject(ScoreSignatureWidget* strip, int stave, int object)
{
    ZoreduvView* view = strip->scoreView();
    // The page's items exist once it was drawn.
    view->forcePageDraw(0);
    QCoreApplication::processEvents();
    TSelection before;
    before.anchor = TPos(0, stave, 0, object, 0, 0, 0);
    before.cursor = before.anchor;
    TSelection after = before;
    after.anchor.object = object + 1;
    after.cursor.object = object + 1;
    const QRect left = view->cursorRect(before);
    const QRect right = view->cursorRect(after);
    // Half way between the cursor before and after the object, on the middle
    // staff line.
    const QPointF scene((left.left() + right.left()) / 2.0, left.center().y());
    const QPoint pix = view->mapFromScene(scene);

    QMenu* opened = nullptr;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            opened = menu;
            menu->close();
        }
    });
    poll.start();
    QTimer::singleShot(3000, &poll, [&]() {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, pix, view->viewport()->mapToGlobal(pix));
    QApplication::sendEvent(view->viewport(), &event);
    QCoreApplication::processEvents();
    return opened;
}

TEST(ScoreSignatureStrip, ShowsTheSignaturesOfEveryStaffInTheView)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(QStringLiteral("key -2\n") + quantandinputscene::threeVoicesText()));
    RecogDoc* doc = scene.opened;
    ScoreSignatureWidget* strip = stripOf(scene.view());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->scrollZoomWidget(), scene.view()->scrollZoomWidget(RecogView::ZoomScore));
    EXPECT_EQ(strip->xScrollZoomWidget(), nullptr);
    ZoreduvDoc* score = strip->scoreDoc();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(strip->scoreView()->doc(), score);
    // Clef, key and time signature on both staves.
    for (int stave = 0; stave < 2; ++stave)
        EXPECT_EQ(score->numNoteObjs(TPos(0, stave, 0, 0, 0, 0, 0)), 3) << stave;
    EXPECT_GT(strip->signatureEnd(), 0.0);
    EXPECT_EQ(strip->stripWidth(), expectedWidth(strip));
    EXPECT_EQ(strip->sizeHint().width(), strip->stripWidth());
    EXPECT_EQ(strip->rebuildCount(), 1);
    EXPECT_TRUE(doc->voiceTable().staffCount() == 2);
}

TEST(ScoreSignatureStrip, ZoomKeepsSignaturesAndOneLineDistanceVisible)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(quantandinputscene::threeVoicesText()));
    ScoreSignatureWidget* strip = stripOf(scene.view());
    ASSERT_NE(strip, nullptr);
    ScrollZoomWidget* axis = scene.view()->scrollZoomWidget(RecogView::ZoomScore);
    const int w1 = strip->stripWidth();
    struct Case
    {
        double zoom;
    };
    for (const Case c : {Case{2.0}, Case{0.5}, Case{1.0}}) {
        SCOPED_TRACE(c.zoom);
        scene.view()->setZoom(RecogView::ZoomScore, c.zoom);
        QCoreApplication::processEvents();
        EXPECT_NEAR(strip->scoreView()->zoom(), axis->zoomF(), 1e-9);
        EXPECT_EQ(strip->stripWidth(), expectedWidth(strip));
        EXPECT_EQ(strip->sizeHint().width(), strip->stripWidth());
        // The width scales with the zoom (the separator apart).
        EXPECT_NEAR(strip->stripWidth() - 1, (w1 - 1) * axis->zoomF(), 1.5);
    }
    EXPECT_EQ(strip->rebuildCount(), 1);
}

TEST(ScoreSignatureStrip, ScrollsWithTheScoreAxis)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(quantandinputscene::threeVoicesText()));
    RecogView* view = scene.view();
    ScoreSignatureWidget* strip = stripOf(view);
    ASSERT_NE(strip, nullptr);
    view->setZoom(RecogView::ZoomScore, 4.0);
    QCoreApplication::processEvents();
    ScrollZoomWidget* axis = view->scrollZoomWidget(RecogView::ZoomScore);
    const int y0 = strip->scoreView()->geometry().y();
    EXPECT_EQ(y0, -strip->yStart());
    EXPECT_EQ(strip->scoreView()->height(), std::max(1, strip->yTotal()));
    const double span = axis->x2() - axis->x1();
    axis->setX1(axis->x1() + span / 2.0);
    QCoreApplication::processEvents();
    EXPECT_GT(strip->yStart(), 0);
    EXPECT_EQ(strip->scoreView()->geometry().y(), -strip->yStart());
    EXPECT_LT(strip->scoreView()->geometry().y(), y0);
    EXPECT_EQ(strip->scoreView()->geometry().right(), strip->width() - 2);
}

TEST(ScoreSignatureStrip, RebuildsOnlyWhenSignaturesOrLayoutChange)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(QStringLiteral("meter 4/4\n") + quantandinputscene::threeVoicesText()));
    RecogDoc* doc = scene.opened;
    ScoreSignatureWidget* strip = stripOf(scene.view());
    ASSERT_NE(strip, nullptr);
    const int builds = strip->rebuildCount();

    // A tone edit announces tones and voice chords; the key stays.
    doc->emitChanged(RecogDoc::ChangedTones | RecogDoc::ChangedVoiceChords);
    EXPECT_EQ(strip->rebuildCount(), builds);
    doc->emitChanged(RecogDoc::ChangedVoiceChords);
    EXPECT_EQ(strip->rebuildCount(), builds);

    // The metre through the strip's own popup.
    strip->timeMenu()->setView(scene.view());
    strip->timeMenu()->numeratorBox()->setValue(3);
    EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Takt"));
    EXPECT_EQ(strip->rebuildCount(), builds + 1);
    ASSERT_TRUE(idle(doc));
    const int afterMetre = strip->rebuildCount();

    // The key: a key signature object appears on every staff.
    const int widthC = strip->stripWidth();
    strip->keyMenu()->setView(scene.view());
    strip->keyMenu()->on_keyChanged(CMusicKey(3, false));
    EXPECT_EQ(PanelScene::undoText(doc), QStringLiteral("Tonart"));
    ASSERT_TRUE(idle(doc));
    EXPECT_GT(strip->rebuildCount(), afterMetre);
    EXPECT_EQ(strip->scoreDoc()->numNoteObjs(TPos(0, 0, 0, 0, 0, 0, 0)), 3);
    EXPECT_GT(strip->stripWidth(), widthC);
}

TEST(ScoreSignatureStrip, RightClickOpensTheMatchingPopup)
{
    struct Case
    {
        const char* what;
        const char* key;
        int stave;
        int object;
        int menu; // 0 clef, 1 key, 2 time
    };
    const Case cases[] = {
        {"C major, second object is the metre", "key 0", 0, 1, 2},
        {"C major, clef of the lower staff", "key 0", 1, 0, 0},
        {"clef of the upper staff", "key 2", 0, 0, 0},
        {"D major, second object is the key", "key 2", 1, 1, 1},
        {"D major, third object is the metre", "key 2", 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelScene scene;
        ASSERT_TRUE(scene.open(QString::fromLatin1(c.key) + QLatin1Char('\n') + quantandinputscene::threeVoicesText()));
        RecogView* view = scene.view();
        view->window()->show();
        ScoreSignatureWidget* strip = stripOf(view);
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(strip->isVisible());
        QMenu* opened = rightClickObject(strip, c.stave, c.object);
        QMenu* const hosts[] = {strip->clefMenuHost(), strip->keyMenuHost(), strip->timeMenuHost()};
        EXPECT_EQ(opened, hosts[c.menu]);
        if (c.menu == 0)
            EXPECT_EQ(strip->clefMenu()->staff(), c.stave);
        // The click context is gone from the strip's selection afterwards.
        EXPECT_EQ(strip->scoreView()->selection().contextKind, int(TSelection::ContextNone));
        EXPECT_FALSE(opened && opened->isVisible());
    }
}

// The screen y of the top of the cursor at the start of (system, stave) in a
// score view: where that stave's lines are drawn.
int staveTopOnScreen(ZoreduvView* view, int system, int stave)
{
    view->forcePageDraw(system);
    TSelection at;
    at.anchor = TPos(system, stave, 0, 0, 0, 0, 0);
    at.cursor = at.anchor;
    const QRect r = view->cursorRect(at);
    return view->viewport()->mapToGlobal(view->mapFromScene(QPointF(r.left(), r.top()))).y();
}

TEST(ScoreSignatureStrip, StavesStandAtTheHeightOfThePreviewsStaves)
{
    PanelScene scene;
    ASSERT_TRUE(scene.open(quantandinputscene::threeVoicesText()));
    RecogView* view = scene.view();
    ScoreSignatureWidget* strip = stripOf(view);
    ASSERT_NE(strip, nullptr);
    auto* preview = view->findChild<ScoreWidget*>(QStringLiteral("scoreWidget"));
    ASSERT_NE(preview, nullptr);
    ASSERT_GE(preview->scoreDoc()->numSystems(), 2);
    const int staves = scene.opened->voiceTable().staffCount();
    ASSERT_EQ(staves, 2);
    ScrollZoomWidget* axis = view->scrollZoomWidget(RecogView::ZoomScore);
    struct Case
    {
        double zoom;
        double scrolledPart; // of the visible span, downwards
    };
    for (const Case c : {Case{1.0, 0.0}, Case{2.0, 0.0}, Case{4.0, 0.5}, Case{0.5, 0.0}}) {
        SCOPED_TRACE(c.zoom);
        view->setZoom(RecogView::ZoomScore, c.zoom);
        QCoreApplication::processEvents();
        if (c.scrolledPart > 0.0) {
            axis->setX1(axis->x1() + (axis->x2() - axis->x1()) * c.scrolledPart);
            QCoreApplication::processEvents();
            EXPECT_GT(strip->yStart(), 0);
        }
        const double lineDistPix = strip->scoreView()->zoom() * 0.03779527559055119
            * strip->scoreDoc()->staffLineDist(TPos(0, 0, 0, 0, 0, 0, 0));
        ASSERT_GT(lineDistPix, 2.0);
        for (int stave = 0; stave < staves; ++stave) {
            SCOPED_TRACE(stave);
            const int header = staveTopOnScreen(strip->scoreView(), 0, stave);
            for (int system = 1; system <= 2; ++system)
                EXPECT_NEAR(staveTopOnScreen(preview->scoreView(), system, stave), header, 1.0) << system;
        }
    }
}

} // namespace scoresignaturetest
