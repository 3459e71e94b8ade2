// The playback tempo and volume popups bound to a transcription view: the
// percent scales, the slider's snap to 100 %, each control writing exactly
// its field, the rows per display mode and the disabled state without a
// transcription view. As the sound bar does, the tests bind the popup again
// whenever the view's sound settings change.

#include "../views/ViewTestDoc.h"

#include "menus/TempoMenu.h"
#include "menus/VolumeMenu.h"
#include "document/SoundDoc.h"
#include "slider/QSliderX.h"
#include "slider/VolumeSlider.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace playbackmenustest {

struct Bound
{
    std::unique_ptr<RecogDoc> doc = viewtest::makeDoc();
    std::unique_ptr<RecogView> view = viewtest::makeView(doc.get(), QSize(700, 500), false);
};

template <typename Menu>
void rebindOnChange(RecogView* view, Menu* menu)
{
    QObject::connect(view, &RecogView::si_soundSettingsChanged, menu, [view, menu] { menu->setView(view); });
}

// Types a value into a spin box and finishes with Return.
void typeInto(QSpinBox* spin, int value)
{
    spin->setFocus();
    spin->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(spin, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Return);
}

// The settings with one field changed by fn, to compare with the view's.
SoundSettings changed(SoundSettings s, const std::function<void(SoundSettings&)>& fn)
{
    fn(s);
    return s;
}

} // namespace playbackmenustest

TEST(TempoMenu, ShowsTheTempoAndWritesOnlyIt)
{
    playbackmenustest::Bound b;
    TempoMenu menu;
    EXPECT_FALSE(menu.isEnabled());
    playbackmenustest::rebindOnChange(b.view.get(), &menu);
    menu.setView(b.view.get());
    ASSERT_TRUE(menu.isEnabled());
    EXPECT_EQ(menu.spinBox()->value(), 100);
    EXPECT_EQ(menu.slider()->value(), 500); // 1.0 in the middle of 1/8 .. 8
    EXPECT_FALSE(menu.resetButton()->isEnabled());
    EXPECT_EQ(menu.slider()->ticks().size(), 15);
    EXPECT_EQ(menu.slider()->ticks().at(7).nWidth, 2);
    EXPECT_EQ(menu.slider()->ticks().at(7).nValue, 500);

    const SoundSettings start = b.view->soundSettings();
    int changes = 0;
    QObject::connect(b.view.get(), &RecogView::si_soundSettingsChanged, [&changes] { ++changes; });
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

    // 1 % lies below the slider's range: the slider sits at its left end.
    playbackmenustest::typeInto(menu.spinBox(), 1);
    EXPECT_EQ(b.view->soundSettings(), playbackmenustest::changed(start, [](SoundSettings& s) { s.tempo = 0.01; }));
    EXPECT_EQ(menu.slider()->value(), 0);
    EXPECT_TRUE(menu.resetButton()->isEnabled());

    // The reset button brings back exactly 1.0 and turns itself off.
    QTest::mouseClick(menu.resetButton(), Qt::LeftButton);
    EXPECT_EQ(b.view->soundSettings(), start);
    EXPECT_FALSE(menu.resetButton()->isEnabled());

    // The slider keeps its unrounded factor ...
    menu.slider()->setFocus();
    QTest::keyClick(menu.slider(), Qt::Key_End);
    EXPECT_DOUBLE_EQ(b.view->soundSettings().tempo, 8.0);
    EXPECT_EQ(menu.spinBox()->value(), 800);
    menu.slider()->setValue(600);
    const double unrounded = menu.slider()->posToLogValue(600);
    EXPECT_DOUBLE_EQ(b.view->soundSettings().tempo, unrounded);
    EXPECT_NE(unrounded * 100.0, std::round(unrounded * 100.0));
    // ... except near the middle, where it snaps to exactly 1.0 as soon as
    // it reads 100 %.
    const int justAbove = 501;
    ASSERT_EQ(std::lround(menu.slider()->posToLogValue(justAbove) * 100.0), 100);
    ASSERT_NE(menu.slider()->posToLogValue(justAbove), 1.0);
    menu.slider()->setValue(justAbove);
    EXPECT_EQ(b.view->soundSettings().tempo, 1.0);
    EXPECT_FALSE(menu.resetButton()->isEnabled());
    EXPECT_GE(changes, 5);

    // No undo step: the document's history is untouched by any of it.
    EXPECT_FALSE(b.doc->isModified());
}

TEST(VolumeMenu, RootScaleRowsPerModeAndSingleFields)
{
    EXPECT_EQ(VolumeMenu::rootPercent(0.7), 84);
    EXPECT_DOUBLE_EQ(VolumeMenu::rootFactor(84), 0.7056);
    EXPECT_EQ(VolumeMenu::rootPercent(1.0), 100);
    EXPECT_EQ(VolumeMenu::rootPercent(0.0), 0);
    EXPECT_DOUBLE_EQ(VolumeMenu::rootFactor(200), 4.0);

    playbackmenustest::Bound b;
    VolumeMenu menu;
    EXPECT_FALSE(menu.isEnabled());
    playbackmenustest::rebindOnChange(b.view.get(), &menu);
    menu.setView(b.view.get());
    ASSERT_TRUE(menu.isEnabled());
    auto* spWave = menu.findChild<QSpinBox*>(QStringLiteral("spWave"));
    auto* spMidi = menu.findChild<QSpinBox*>(QStringLiteral("spMidi"));
    auto* spMetronome = menu.findChild<QSpinBox*>(QStringLiteral("spMetronome"));
    auto* slWave = menu.findChild<VezEdaviv::VolumeSlider*>(QStringLiteral("slWave"));
    auto* slMidi = menu.findChild<VezEdaviv::VolumeSlider*>(QStringLiteral("slMidi"));
    auto* slMetronome = menu.findChild<VezEdaviv::VolumeSlider*>(QStringLiteral("slMetronome"));
    ASSERT_TRUE(spWave && spMidi && spMetronome && slWave && slMidi && slMetronome);
    EXPECT_EQ(spWave->value(), 84); // the default 0.7
    EXPECT_EQ(slWave->value(), 84);
    EXPECT_EQ(spMidi->value(), 100);
    EXPECT_EQ(spMetronome->value(), 100);

    // Rows per display mode: recording always, tones in the recognition
    // modes, the metronome in the bar-line mode.
    struct Rows
    {
        int mode;
        bool midi;
        bool metronome;
    };
    const Rows rows[] = { { 0, false, true }, { 1, true, false }, { 2, true, false }, { 3, false, false },
                          { 4, false, false } };
    for (const Rows& r : rows) {
        b.view->setDisplayMode(r.mode);
        menu.setView(b.view.get());
        SCOPED_TRACE(r.mode);
        EXPECT_FALSE(menu.findChild<QLabel*>(QStringLiteral("label"))->isHidden());
        EXPECT_FALSE(slWave->isHidden());
        for (const char* name : { "lbMidi", "slMidi", "spMidi" })
            EXPECT_EQ(!menu.findChild<QWidget*>(QLatin1String(name))->isHidden(), r.midi) << name;
        for (const char* name : { "lbMetronome", "slMetronome", "spMetronome" })
            EXPECT_EQ(!menu.findChild<QWidget*>(QLatin1String(name))->isHidden(), r.metronome) << name;
    }

    // Each control writes exactly its field.
    b.view->setDisplayMode(1);
    menu.setView(b.view.get());
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    SoundSettings expect = b.view->soundSettings();
    playbackmenustest::typeInto(spWave, 50);
    expect.waveVolume = 0.25;
    EXPECT_EQ(b.view->soundSettings(), expect);
    EXPECT_EQ(slWave->value(), 50); // back in step through the new binding
    playbackmenustest::typeInto(spMidi, 30);
    expect.midiVolume = 0.3;
    EXPECT_EQ(b.view->soundSettings(), expect);
    // A click on the wedge sets the value directly.
    QTest::mouseClick(slMidi, Qt::LeftButton, Qt::NoModifier, QPoint(1, slMidi->height() / 2));
    expect.midiVolume = slMidi->value() / 100.0;
    EXPECT_LT(slMidi->value(), 30);
    EXPECT_EQ(b.view->soundSettings(), expect);
    b.view->setDisplayMode(0);
    menu.setView(b.view.get());
    slMetronome->setValue(84);
    expect.metronomeVolume = VolumeMenu::rootFactor(84);
    EXPECT_EQ(b.view->soundSettings(), expect);
    EXPECT_NEAR(b.view->soundSettings().metronomeVolume, 0.7056, 1e-12);
    EXPECT_EQ(spMetronome->value(), 84);
}

TEST(PlaybackMenus, DisabledWithoutATranscriptionView)
{
    playbackmenustest::Bound b;
    SoundDoc soundDoc;
    SoundView soundView(&soundDoc);
    TempoMenu tempo;
    VolumeMenu volume;
    tempo.setView(b.view.get());
    volume.setView(b.view.get());
    ASSERT_TRUE(tempo.isEnabled());
    ASSERT_TRUE(volume.isEnabled());
    tempo.setView(&soundView);
    volume.setView(&soundView);
    EXPECT_FALSE(tempo.isEnabled());
    EXPECT_FALSE(volume.isEnabled());
    tempo.setView(b.view.get());
    tempo.setView(nullptr);
    EXPECT_FALSE(tempo.isEnabled());
    // The view going away leaves the popups harmless.
    volume.setView(b.view.get());
    b.view.reset();
    volume.findChild<QSpinBox*>(QStringLiteral("spWave"))->setValue(10);
    tempo.slider()->setValue(10);
}
