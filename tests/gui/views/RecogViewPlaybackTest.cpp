// The view with the program's sound manager: clicks move the sound
// manager's play position, the time axis follows the play position while
// playing, and the mouse mode (the moment under the mouse sounds) scrolls at
// the carpet's edges and lets the tone cursor follow. Sound goes into a
// capture folder (no sound card needed).

#include "HandClock.h"
#include "ViewSoundKernel.h"

#include "scrollzoom/ScrollZoomWidget.h"
#include "sound/SoundManager.h"
#include "tools/Tools.h"
#include "views/ToneWidget.h"

#include <QCursor>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace recogviewplaybacktest {

class ViewWithSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc = viewtest::makeDocWithRecording();
        soundKernel = std::make_unique<viewtest::SoundKernel>(doc.get());
        ASSERT_TRUE(soundKernel->attached());
        sound = soundKernel->sound;
        view = viewtest::makeView(doc.get(), QSize(760, 500));
        view->resize(view->width() + 500 - view->toneWidget()->width(), 500);
        QApplication::processEvents();
        carpet = view->toneWidget();
        time = view->scrollZoomWidget(RecogView::ZoomTime);
        view->setZoom(RecogView::ZoomTime, 1.0); // one pixel a column: 5 s in view
        time->setX1(0.0);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (soundKernel)
            soundKernel->stop();
        view.reset();
        soundKernel.reset();
        doc.reset();
    }
    void moveMouse(int x)
    {
        const QPoint pos(x, 100);
        QCursor::setPos(carpet->mapToGlobal(pos));
        QMouseEvent e(QEvent::MouseMove, pos, carpet->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(carpet, &e);
    }
    // Lets the events run and waits for a scroll animation of the time bar
    // to end.
    void settle()
    {
        EXPECT_TRUE(viewtest::settleScroll(time));
    }

    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<viewtest::SoundKernel> soundKernel;
    SoundManager* sound = nullptr;
    std::unique_ptr<RecogView> view;
    ToneWidget* carpet = nullptr;
    ScrollZoomWidget* time = nullptr;
};

} // namespace recogviewplaybacktest

using recogviewplaybacktest::ViewWithSound;

TEST_F(ViewWithSound, ClicksMoveTheSoundManagersPlayPosition)
{
    QSignalSpy moved(sound, &SoundManager::si_playCursorChanged);
    const auto press = [this](QEvent::Type type, int x) {
        const QPoint pos(x, 100);
        QMouseEvent e(type, pos, carpet->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(carpet, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, pos, carpet->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(carpet, &r);
    };
    for (const auto& c : { std::make_pair(QEvent::MouseButtonPress, 120), std::make_pair(QEvent::MouseButtonDblClick, 333) }) {
        moved.clear();
        press(c.first, c.second);
        EXPECT_NEAR(sound->playCursor(), view->pixToTime(c.second, true), 1e-9) << c.second;
        EXPECT_NEAR(doc->playCursor(), sound->playCursor(), 1e-9);
        EXPECT_GE(moved.count(), 1);
    }
    // The tone cursor, moved by keys, takes the play position along through
    // the sound manager.
    view->setFocus();
    RecogSel sel = view->selection();
    sel.position = CFraction(1, 1);
    view->setSelection(sel, false);
    view->syncPlayCursorToToneCursor();
    EXPECT_NEAR(sound->playCursor(), doc->beatTable().rhythmTToTime(1.0), 1e-9);
}

TEST_F(ViewWithSound, TimeAxisFollowsThePlayPositionWhilePlaying)
{
    // The bar's last interaction is kept on the program's clock, which the
    // test moves.
    testsupport::HandClock clock;
    ASSERT_TRUE(sound->setSoundState(SoundManager::SoundPlay)) << sound->lastError().toStdString();
    // Where a scroll of the bar ends: 10 pixels before the cursor, within
    // the total.
    const auto followTarget = [this](double cursor) {
        return std::min(cursor * 100.0 - 10.0, time->totalX1() - (time->x2() - time->x1()));
    };
    struct Case {
        double start; // seconds at the bar's left end
        double cursor; // seconds
        bool scrolls;
    };
    // 5 s are in view; beyond 70 % of them, or before the start, the bar
    // moves to start 10 pixels before the cursor.
    const Case cases[] = { { 0.0, 3.0, false }, { 0.0, 3.4, false }, { 0.0, 3.6, true }, { 0.0, 4.0, true },
                           { 3.9, 2.0, true }, { 1.9, 3.5, false }, { 1.9, 2.0, false } };
    // The play position runs on while the test runs, and each new position
    // may move the bar: each case puts the bar in place and looks at what the
    // position it sets decided, before the events bring the next one.
    for (const Case& c : cases) {
        time->stopAnimation();
        time->setX1(c.start * 100.0);
        const double before = time->x1();
        sound->setPlayCursor(c.cursor);
        EXPECT_EQ(time->isAnimating(), c.scrolls) << c.start << " " << c.cursor;
        if (c.scrolls) {
            EXPECT_NEAR(time->animationTarget(), followTarget(c.cursor), 1e-6) << c.cursor;
        } else {
            EXPECT_DOUBLE_EQ(time->x1(), before) << c.cursor;
        }
    }
    // A bar the user has just moved stays put for 2 s.
    time->stopAnimation();
    time->setX1(0.0);
    time->recordInteraction();
    sound->setPlayCursor(9.0);
    EXPECT_FALSE(time->isAnimating());
    EXPECT_DOUBLE_EQ(time->x1(), 0.0);
    clock.advanceMs(2000);
    sound->setPlayCursor(9.1);
    EXPECT_FALSE(time->isAnimating());
    EXPECT_DOUBLE_EQ(time->x1(), 0.0);
    clock.advanceMs(1);
    sound->setPlayCursor(9.2);
    EXPECT_TRUE(time->isAnimating());
    EXPECT_NEAR(time->animationTarget(), followTarget(sound->playCursor()), 1e-6);
    time->stopAnimation();
    // Stopped in a recognition mode, editing input is on: the view does not
    // follow the play position.
    sound->setSoundState(SoundManager::SoundStop);
    const double stopped = time->x1();
    sound->setPlayCursor(1.0);
    settle();
    EXPECT_DOUBLE_EQ(time->x1(), stopped);
}

TEST_F(ViewWithSound, MouseModeScrollsAtTheEdgesAndTheToneCursorFollows)
{
    struct Case {
        SoundManager::SoundState state;
        double shift; // pixels of one timer step with the mouse at x = 10
        bool followsMouse;
    };
    const Case cases[] = { { SoundManager::SoundStop, 0.0, false }, { SoundManager::SoundMouse, -6.0, true } };
    for (const Case& c : cases) {
        ASSERT_TRUE(sound->setSoundState(c.state)) << sound->lastError().toStdString();
        time->setX1(300.0);
        QApplication::processEvents();
        // A mouse move over the carpet sounds the moment under it in mouse mode.
        sound->setPlayCursor(0.5);
        moveMouse(200);
        EXPECT_EQ(std::fabs(sound->playCursor() - view->pixToTime(200, true)) < 1e-9, c.followsMouse) << c.state;
        // Near the left edge each timer step scrolls.
        moveMouse(10);
        const double x1 = time->x1();
        view->on_timer();
        EXPECT_NEAR((time->x1() - x1) * time->zoomF(), c.shift, 1e-9) << c.state;
    }
    // In mouse mode the play position leaving the view does not scroll it
    // (the mouse leads), and editing input is off: the tone cursor follows
    // the play position to the cursor voice's chord at or before it.
    EXPECT_FALSE(view->isEditInputActive());
    QApplication::processEvents(); // the timer step's synthetic mouse move
    const double x1 = time->x1();
    sound->setPlayCursor(1.6); // 0.8 of a whole note, before the view
    EXPECT_DOUBLE_EQ(time->x1(), x1);
    EXPECT_EQ(view->selection().position, CFraction(1, 2));
}
