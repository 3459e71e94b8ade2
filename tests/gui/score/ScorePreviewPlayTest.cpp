// A double click on the live score preview starts and stops playback through
// the main window's sound bar; with Alt held it does not.

#include "../bars/SoundBarScene.h"

#include "score/ScoreWidget.h"
#include "view/ZoreduvView.h"

#include <QMouseEvent>

namespace {

// Replays the event order Qt delivers for a real double click: press, release, double click,
// release. sendEvent is synchronous, so each event is handled before the next one is sent.
void ScorePreviewPlayTest_doubleClick(QWidget* viewport, Qt::KeyboardModifiers modifiers)
{
    const QPoint at(viewport->width() / 2, viewport->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(viewport, &press);
    // A release names the left button as its cause but no longer lists it among the held buttons,
    // hence NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(viewport, &release);
    // The second press arrives as MouseButtonDblClick, in place of another MouseButtonPress.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    modifiers);
    QApplication::sendEvent(viewport, &dbl);
    QMouseEvent release2(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                         modifiers);
    QApplication::sendEvent(viewport, &release2);
    // Lets events posted by the handlers run before the caller looks at the sound state.
    QApplication::processEvents();
}

} // namespace

TEST(ScorePreviewPlay, DoubleClickTogglesPlaybackUnlessAltIsHeld)
{
    soundbartest::SoundBarScene scene;
    RecogView* view = scene.view();
    ASSERT_NE(view, nullptr);
    auto* preview = view->findChild<ScoreWidget*>(QStringLiteral("scoreWidget"));
    ASSERT_NE(preview, nullptr);
    QWidget* viewport = preview->scoreView()->viewport();
    // The later checks are about changes of state, so they need a stopped start.
    ASSERT_EQ(scene.sound()->soundState(), SoundManager::SoundStop);

    // Alt comes first, while stopped, so the expected state is still SoundStop.
    ScorePreviewPlayTest_doubleClick(viewport, Qt::AltModifier);
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop);

    ScorePreviewPlayTest_doubleClick(viewport, Qt::NoModifier);
    // The state is waited for, not read once; on failure the sound manager's last error is
    // printed.
    EXPECT_TRUE(soundbartest::waitFor([&] { return scene.sound()->soundState() == SoundManager::SoundPlay; }))
        << scene.sound()->lastError().toStdString();
    // The same gesture now has to stop playback, which relies on the step before having reached
    // SoundPlay.
    ScorePreviewPlayTest_doubleClick(viewport, Qt::NoModifier);
    EXPECT_TRUE(soundbartest::waitFor([&] { return scene.sound()->soundState() == SoundManager::SoundStop; }));
}
