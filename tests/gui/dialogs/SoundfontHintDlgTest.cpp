// The soundfont hint: the dialog alone (its answers by button, key and
// window close; its texts) and the sound bar's start-up check, which shows
// it only while the tones do not come from the default soundfont and the
// user has not switched it off, and acts on the answer.

#include "../bars/SoundBarScene.h"

#include "bars/HelpField.h"
#include "dialogs/SoundfontHintDlg.h"
#include "managers/DisplayManager.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace soundfonthintdlgtest {

// The ways to answer the hint: its three buttons, two keys and closing the window.
enum class Answer { Yes, No, Later, Return, Escape, Close };

// Names the answer in failure messages, so a failing case of a loop can be found.
const char* answerName(Answer a)
{
    switch (a) {
    case Answer::Yes:
        return "yes";
    case Answer::No:
        return "no";
    case Answer::Later:
        return "later";
    case Answer::Return:
        return "Return";
    case Answer::Escape:
        return "Escape";
    case Answer::Close:
        return "close";
    }
    // Reached only by a value outside the enumeration. Without a default label, the compiler can
    // warn when a new answer is missing above.
    return "";
}

// Answers the next hint dialog as the user would, from a timer that the
// caller owns; *shown tells whether one came (and with which parent).
std::unique_ptr<QTimer> answerHint(Answer answer, bool* shown, QWidget** parent = nullptr)
{
    // Polls every 10 ms, because the dialog appears only after the caller has entered the blocking
    // call; the ticks then arrive through the dialog's own event loop. The caller has to keep the
    // returned timer until that call is over, and *shown and *parent must outlive it.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    // The lambda needs a plain pointer, since the unique_ptr is moved out to the caller. It stays
    // valid because the connection ends with the timer.
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, [raw, answer, shown, parent]() {
        auto* dialog = qobject_cast<SoundfontHintDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before answering, so that no later tick answers a second time.
        raw->stop();
        *shown = true;
        // Read before the answer, while the dialog is certain to exist.
        if (parent)
            *parent = dialog->parentWidget();
        switch (answer) {
        case Answer::Yes:
            dialog->findChild<QPushButton*>(QStringLiteral("buYes"))->click();
            break;
        case Answer::No:
            dialog->findChild<QPushButton*>(QStringLiteral("buNo"))->click();
            break;
        case Answer::Later:
            dialog->findChild<QPushButton*>(QStringLiteral("buCancel"))->click();
            break;
        case Answer::Return:
            QTest::keyClick(dialog, Qt::Key_Return);
            break;
        case Answer::Escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case Answer::Close:
            dialog->close();
            break;
        }
    });
    timer->start();
    return timer;
}

} // namespace soundfonthintdlgtest

using soundfonthintdlgtest::Answer;

// Checks the code that exec() returns for each kind of answer, then the texts and properties of a
// dialog that is never shown.
TEST(SoundfontHintDlg, AnswersAndTexts)
{
    struct Case {
        Answer answer;
        int code;
    };
    // Return must give the same code as the yes button, and both Escape and closing the window the
    // same as the later button.
    const Case cases[] = { { Answer::Yes, 0x4000 },      { Answer::Return, 0x4000 }, { Answer::No, 0x10000 },
                           { Answer::Later, 0x400000 }, { Answer::Escape, 0x400000 }, { Answer::Close, 0x400000 } };
    for (const Case& c : cases) {
        SoundfontHintDlg dialog;
        bool shown = false;
        // Has to run before exec(), which blocks until the dialog is answered.
        const auto answering = soundfonthintdlgtest::answerHint(c.answer, &shown);
        EXPECT_EQ(dialog.exec(), c.code) << soundfonthintdlgtest::answerName(c.answer);
        EXPECT_TRUE(shown);
    }

    SoundfontHintDlg dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("SoundfontHintDlg"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Willkommen"));
    const QString info = dialog.infoLabel()->text();
    EXPECT_TRUE(info.contains(QStringLiteral("<b>FluidR3_GM</b>"))) << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("XXX")));
    EXPECT_TRUE(info.contains(QStringLiteral("empfehlen wir")));
    EXPECT_TRUE(dialog.infoLabel()->wordWrap());
    EXPECT_GE(dialog.infoLabel()->minimumWidth(), 200);
    const QString help = dialog.helpField()->helpText();
    EXPECT_TRUE(help.contains(QStringLiteral("Extras -- Einstellungen -- Sound -- Vorspiel"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("help:///configPlayback")));
    // This is what makes Return count as yes in the cases above.
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("buYes"))->isDefault());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
}

// Sets up both managers for each case, runs the start-up check and compares the dialog's
// appearance, the hint flag and the configured device with the table.
TEST(SoundfontHint, StartUpCheckAsksOnlyWhenNeededAndActsOnTheAnswer)
{
    soundbartest::SoundBarScene scene(false, false);
    SoundManager* sound = scene.sound();
    DisplayManager* display = scene.gui->displayManager();
    const QString defaultDevice = ScoreSoundAbi::defaultSoundfontDevice();
    const QString otherDevice = QStringLiteral("SF2: TimGM6mb");
    // Depends on the machine: without the default soundfont, answering yes can't switch to it, and
    // the last case then expects the old device to stay.
    const bool offered = sound->hasDefaultSoundfont();

    struct Case {
        bool hidden;        // "dontShowSF2Hint" set before
        QString device;     // the configured device before
        Answer answer;
        bool shown;         // the dialog comes
        bool hiddenAfter;   // "dontShowSF2Hint" afterwards
        bool usesDefault;   // the default device is configured afterwards
    };
    // In the first two cases no dialog may come, so their answer is never given. The second
    // expects the default device afterwards only because it was configured before.
    const Case cases[] = {
        { true, otherDevice, Answer::Yes, false, true, false },
        { false, defaultDevice, Answer::Yes, false, false, true },
        { false, otherDevice, Answer::Later, true, false, false },
        { false, otherDevice, Answer::Escape, true, false, false },
        { false, otherDevice, Answer::Close, true, false, false },
        { false, otherDevice, Answer::No, true, true, false },
        { false, otherDevice, Answer::Yes, true, false, offered },
    };
    for (const Case& c : cases) {
        const std::string at = std::string(soundfonthintdlgtest::answerName(c.answer)) + " hidden "
            + std::to_string(c.hidden) + " " + c.device.toStdString();
        DisplayManagConfig displayConfig = display->config();
        displayConfig.dontShowSF2Hint = c.hidden;
        display->setConfig(displayConfig);
        // Removed after setConfig, so that a stored flag found below was written by the check and
        // not by this preparation.
        QSettings().remove(QStringLiteral("gui/displayManager"));
        SoundManagConfig soundConfig = sound->config();
        soundConfig.midiOutDev = c.device;
        sound->setConfig(soundConfig);

        bool shown = false;
        QWidget* parent = nullptr;
        // Lives for one pass of the loop. If no dialog comes, it ends with the pass and can't
        // answer the hint of the next case.
        const auto answering = soundfonthintdlgtest::answerHint(c.answer, &shown, &parent);
        // The GUI's last start-up stage runs the check.
        scene.gui->on_afterInit3();
        EXPECT_EQ(shown, c.shown) << at;
        if (c.shown) {
            // The hint must belong to the main window, so that it is modal to it.
            EXPECT_EQ(parent, scene.window()) << at;
        }
        EXPECT_EQ(display->config().dontShowSF2Hint, c.hiddenAfter) << at;
        if (c.answer == Answer::No && c.shown) {
            // Kept in the settings at once.
            EXPECT_TRUE(QSettings().value(QStringLiteral("gui/displayManager/config/dontShowSF2Hint")).toBool()) << at;
        }
        // A case that doesn't end with the default device must keep the one it started with, so a
        // no or a later changes nothing here.
        EXPECT_EQ(sound->config().midiOutDev, c.usesDefault ? defaultDevice : c.device) << at;
    }
}
