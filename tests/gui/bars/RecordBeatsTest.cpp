// Beat recording from the sound bar: the recording plays, the user taps
// the beats on the space bar (key presses sent while the capture plays) and
// the dialog keeps the time of the first tap and of every tap that starts a
// bar; "Fertig" hands them to the transcription's edits as one step, Cancel
// leaves the transcription and the playback settings as they were. The
// beats of a bar show as numbered circles.

#include "SoundBarScene.h"

#include "analysis/ToneAreaData.h"
#include "bars/RecordBeatsDisplay.h"
#include "dialogs/RecordBeatsDlg.h"
#include "edit/RecogEditor.h"
#include "edit/RecogEdits.h"
#include "recog/OnsetValues2.h"
#include "recog/RecogInstrSet.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace recordbeatstest {

using soundbartest::SoundBarScene;

// Starts beat recording by its key (the bar-line mode must be shown) and
// runs during() on the dialog once it is up; during() ends the dialog.
void recordBeats(SoundBarScene& scene, const std::function<void(RecordBeatsDlg*)>& during)
{
    bool ran = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&ran, &timer, during]() {
        auto* dialog = qobject_cast<RecordBeatsDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer.stop();
        ran = true;
        during(dialog);
        // A failed check left it open: close it, the test goes on.
        if (dialog->isVisible())
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    timer.start();
    QTest::keyClick(scene.window(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ran) << "the dialog did not open";
}

// One tap on the space bar (to whatever has the focus); returns the sound
// manager's play time just before it.
double tap(SoundManager* sound, bool autoRepeat = false)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeModalWidget();
    const double before = sound->playTime();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
    QApplication::sendEvent(target, &release);
    return before;
}

void clickButton(RecordBeatsDlg* dialog, QDialogButtonBox::StandardButton which)
{
    QPushButton* button = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buBox"))->button(which);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A transcription whose onsets click every half second from 0.23 s on, its
// beats tracked in 4/4: bars start at 0.23, 2.23, 4.23 ... seconds.
std::unique_ptr<RecogDoc> clickDoc()
{
    std::unique_ptr<RecogDoc> doc = soundbartest::soundDoc();
    const int n = doc->sampleCount();
    doc->setAnalysisFormat(5, 1, n, n * 0.01);
    OnsetValues2& onsets = doc->onsetValues();
    onsets.init(RecogInstrSet(), 21, 108, 440.0, n);
    std::fill(onsets.intensity.begin(), onsets.intensity.end(), 0.0f);
    for (int t = 23; t < n; t += 50)
        onsets.intensity[size_t(t)] = 1.0f;
    ToneAreaData& areas = doc->toneAreaData();
    areas.init(21, 108, 440.0, n);
    std::fill(areas.m_amplBase.begin(), areas.m_amplBase.end(), 0.01f);
    BeatTable& beats = doc->beatTable();
    beats.init(n, 0.01, doc->recogMethod(), RecogInstrSet());
    beats.recogBeats(&areas, &onsets, doc->recogMethod(), RecogInstrSet());
    return doc;
}

} // namespace recordbeatstest

using soundbartest::SoundBarScene;

TEST(RecordBeats, EveryNthTapStartsABar)
{
    struct Case {
        QString meter;     // line of the transcription text
        int numerator;     // set afterwards when not -1
        int n;             // beats per bar counted
        QVector<int> kept; // times kept after each tap
        const char* atLeast;
        const char* every;
    };
    const Case cases[] = {
        { QStringLiteral("meter 4/4\n"), -1, 4, { 1, 1, 1, 1, 2, 2, 2, 2 }, "mindestens 5 Schläge", "jedem 4. Klopfer" },
        { QStringLiteral("meter 3/4\n"), -1, 3, { 1, 1, 1, 2, 2 }, "mindestens 4 Schläge", "jedem 3. Klopfer" },
        { QStringLiteral("meter 1/4\n"), -1, 1, { 1, 2, 3 }, "mindestens 2 Schläge", "jedem 1. Klopfer" },
        // A time signature without beats counts one beat per bar.
        { QString(), 0, 1, { 1, 2, 3 }, "mindestens 2 Schläge", "jedem 1. Klopfer" },
    };
    for (const Case& c : cases) {
        SoundBarScene scene(false, false);
        std::unique_ptr<RecogDoc> doc = soundbartest::soundDoc(c.meter + soundbartest::heldVoices());
        if (c.numerator >= 0)
            doc->beatTable().musicTime.num = c.numerator;
        scene.openDoc(std::move(doc));
        scene.view()->setDisplayMode(RecogView::DisplayBeats);
        SoundManager* sound = scene.sound();
        QVector<double> tapTimes;
        QVector<double> kept;
        recordbeatstest::recordBeats(scene, [&](RecordBeatsDlg* dialog) {
            const QString at = c.meter.isEmpty() ? QStringLiteral("0 beats") : c.meter.trimmed();
            EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("lbHint1"))->text().contains(QString::fromUtf8(c.atLeast)))
                << at.toStdString();
            EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("lbHint4"))->text().contains(QString::fromUtf8(c.every)))
                << at.toStdString();
            const int n = c.n;
            EXPECT_EQ(dialog->beatsPerBar(), n);
            EXPECT_EQ(dialog->display()->count(), n);
            EXPECT_EQ(dialog->display()->current(), -1);
            QPushButton* ok = dialog->okButton();
            EXPECT_EQ(ok->text(), QStringLiteral("Fertig"));
            for (int i = 0; i < c.kept.size(); ++i) {
                ASSERT_EQ(sound->soundState(), SoundManager::SoundPlay);
                tapTimes.append(recordbeatstest::tap(sound));
                EXPECT_EQ(dialog->taps().size(), c.kept.at(i)) << at.toStdString() << " tap " << i + 1;
                EXPECT_EQ(dialog->display()->current(), i % n) << at.toStdString() << " tap " << i + 1;
                EXPECT_EQ(ok->isEnabled(), c.kept.at(i) >= 2) << at.toStdString() << " tap " << i + 1;
                // A held key repeats: that counts once.
                recordbeatstest::tap(sound, true);
                EXPECT_EQ(dialog->taps().size(), c.kept.at(i));
                EXPECT_EQ(dialog->display()->current(), i % n);
                QTest::qWait(20);
            }
            kept = dialog->taps();
            recordbeatstest::clickButton(dialog, QDialogButtonBox::Cancel);
        });
        // The kept times: the first tap and every n-th after it, each the
        // play time at its tap.
        ASSERT_EQ(kept.size(), c.kept.last());
        for (int k = 0; k < kept.size(); ++k)
            EXPECT_NEAR(kept.at(k), tapTimes.at(k * c.n), 0.02) << "kept " << k;
        EXPECT_EQ(sound->soundState(), SoundManager::SoundStop);
    }
}

TEST(RecordBeats, CancelLeavesTranscriptionAndSettingsAlone)
{
    SoundBarScene scene;
    RecogView* view = scene.view();
    view->setDisplayMode(RecogView::DisplayBeats);
    scene.changeSettings([](SoundSettings& s) {
        s.beatClicks = true;
        s.tappingBeats = false;
    });
    const SoundSettings before = view->soundSettings();
    const QVector<BeatMarker> markers = view->recogDoc()->beatTable().markers;
    const int steps = view->recogDoc()->editor()->stepCount();
    recordbeatstest::recordBeats(scene, [&](RecordBeatsDlg* dialog) {
        // While recording: no clicks, the beats are tapped, the recording
        // plays; the bar shows the recording, not the playback.
        EXPECT_FALSE(view->soundSettings().beatClicks);
        EXPECT_TRUE(view->soundSettings().tappingBeats);
        EXPECT_TRUE(scene.sound()->soundSettings().tappingBeats);
        EXPECT_FALSE(scene.sound()->soundSettings().beatClicks);
        EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundPlay);
        EXPECT_TRUE(scene.action("actRecordBeats")->isChecked());
        EXPECT_FALSE(scene.action("actPlay")->isChecked());
        for (int i = 0; i < 10; ++i) {
            recordbeatstest::tap(scene.sound());
            QTest::qWait(10);
        }
        EXPECT_EQ(dialog->taps().size(), 3);
        recordbeatstest::clickButton(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop);
    EXPECT_EQ(view->soundSettings(), before);
    EXPECT_TRUE(scene.sound()->soundSettings().beatClicks);
    EXPECT_FALSE(scene.sound()->soundSettings().tappingBeats);
    EXPECT_EQ(view->recogDoc()->beatTable().markers, markers);
    EXPECT_EQ(view->recogDoc()->editor()->stepCount(), steps);
    EXPECT_FALSE(scene.action("actRecordBeats")->isChecked());
}

TEST(RecordBeats, FertigFilesTheTappedBarsAsOneStep)
{
    struct Case {
        QVector<double> beats; // the play times of the five taps
        bool warned;
    };
    // Taps on the clicks, and five taps in a rush: bars a tenth of a second
    // long do not fit the clicks.
    const Case cases[] = { { { 0.23, 0.73, 1.23, 1.73, 2.23 }, false }, { { 0.23, 0.25, 0.27, 0.29, 0.33 }, true } };
    for (const Case& c : cases) {
        SoundBarScene scene(false, false);
        scene.openDoc(recordbeatstest::clickDoc());
        RecogView* view = scene.view();
        view->setDisplayMode(RecogView::DisplayBeats);
        RecogDoc* doc = view->recogDoc();
        const int steps = doc->editor()->stepCount();
        QString warningTitle;
        QString warningText;
        // A busy machine may hold a tap back past its beat: such a take is
        // cancelled (no edit) and tapped again.
        bool onTime = false;
        for (int take = 0; take < 3 && !onTime; ++take) {
            scene.sound()->setPlayCursor(0.0);
            recordbeatstest::recordBeats(scene, [&](RecordBeatsDlg* dialog) {
                SoundManager* sound = scene.sound();
                for (double beat : c.beats) {
                    ASSERT_TRUE(soundbartest::waitFor([sound, beat] {
                        return sound->playTime() >= beat || sound->soundState() != SoundManager::SoundPlay;
                    }));
                    recordbeatstest::tap(sound);
                }
                const QVector<double> kept = dialog->taps();
                ASSERT_EQ(kept.size(), 2);
                ASSERT_TRUE(dialog->okButton()->isEnabled());
                onTime = std::fabs(kept.at(0) - c.beats.first()) < 0.05 && std::fabs(kept.at(1) - c.beats.last()) < 0.05;
                if (!onTime) {
                    recordbeatstest::clickButton(dialog, QDialogButtonBox::Cancel);
                    return;
                }
                if (c.warned)
                    soundbartest::closeNextMessageBox(&warningTitle, &warningText);
                recordbeatstest::clickButton(dialog, QDialogButtonBox::Ok);
            });
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
        }
        ASSERT_TRUE(onTime) << "three takes came late";
        EXPECT_EQ(scene.sound()->soundState(), SoundManager::SoundStop);
        // The edit is filed also when the taps do not fit.
        ASSERT_EQ(doc->editor()->stepCount(), steps + 1) << c.warned;
        EXPECT_EQ(doc->editor()->stepTexts().last(), QStringLiteral("Taktschläge klopfen"));
        if (c.warned) {
            EXPECT_EQ(warningTitle, QStringLiteral("Inkonsistente Schlagstruktur"));
            EXPECT_TRUE(warningText.contains(QStringLiteral("Klopfen zu wiederholen")));
        } else {
            EXPECT_TRUE(warningTitle.isEmpty());
            // The new bar lines are selected.
            ASSERT_TRUE(view->selection().isBeats());
            for (int index : view->selection().beats)
                EXPECT_EQ(doc->beatTable().markers.value(index).type, 0);
        }
    }
}

TEST(RecordBeatsDisplay, TwelveCirclesTheLastThreeWithoutNumbers)
{
    RecordBeatsDisplay display;
    display.setCount(12);
    display.setCurrent(3);
    EXPECT_EQ(display.sizeHint(), QSize(2 * 2 + 2 * 10 * 12 + 11 * 5, 2 * (10 + 2)));
    display.resize(display.sizeHint());
    const QImage image = display.grab().toImage();
    for (int i = 0; i < 12; ++i) {
        const QRect inner = display.circleRect(i).adjusted(5, 5, -5, -5);
        const QColor fill = i == 3 ? QColor(0x00, 0x4d, 0x33) : QColor(Qt::white);
        int marks = 0; // pixels of the number: not the fill
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            for (int x = inner.left(); x <= inner.right(); ++x) {
                if (image.pixelColor(x, y) != fill)
                    ++marks;
            }
        }
        if (i < 9) {
            EXPECT_GT(marks, 0) << "circle " << i + 1;
        } else {
            EXPECT_EQ(marks, 0) << "circle " << i + 1;
        }
        EXPECT_EQ(image.pixelColor(display.circleRect(i).left() + 3, display.circleRect(i).center().y()), fill)
            << "circle " << i + 1;
    }
    // A shorter bar drops a current beat beyond it.
    display.setCount(3);
    EXPECT_EQ(display.current(), -1);
    EXPECT_EQ(display.sizeHint().width(), 2 * 2 + 2 * 10 * 3 + 2 * 5);
}
