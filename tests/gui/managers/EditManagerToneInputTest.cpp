// Keyboard tone entry on the real GUI: letters typed into a focused
// transcription view (documents from the transcription text helper) enter,
// stack and remove tones in the key layout, with the octave, note value and
// alteration of the note-input state; keys the entry does not take reach the
// view and the shortcuts.
#include "../../kernel/export/TranscriptionText.h"

#include "app/Kernel.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "managers/ShiftKeyTracker.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace toneinputtest {

// Serves events until done() holds or the time is up; whether it holds.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QTest::qWait(10);
    return done();
}

// Kernel and GUI as the program makes them, in the main program, with fresh
// GUI settings; the layout "CDEFGAH" with the left/right Shift rule.
struct ToneInputScene
{
    ToneInputScene()
    {
        QSettings().remove(QStringLiteral("gui"));
        RecogView::setIntroTimeScale(0.0);
        kernel = std::make_unique<Kernel>();
        gui = std::make_unique<Gui>();
        EditManagConfig config = edit()->config();
        config.inputScale = QStringLiteral("CDEFGAH");
        config.leftRightShift = true;
        edit()->setConfig(config);
    }
    ~ToneInputScene()
    {
        ObjManagerInst::setKeyTracking(false);
        gui.reset();
        kernel.reset();
    }
    EditManager* edit() const { return gui->editManager(); }
    RecogView* view() const { return edit()->currRecogView(); }

    // Opens the text as the current document with the view focused, the
    // input state at its defaults and the tone cursor at 0 in voice 0. A
    // harmony over four bars makes the piece four bars long however few
    // tones it has.
    RecogDoc* open(const QString& text)
    {
        std::unique_ptr<RecogDoc> made = transcriptiontext::doc(text + QStringLiteral("\nharm C@0-4"));
        made->setAnalysisFormat(3, 1, 1000, 10.0);
        RecogDoc* doc = made.release();
        kernel->docManager()->addDoc(doc);
        gui->setWizardMode(false);
        EXPECT_TRUE(waitUntil([&]() { return view() && view()->recogDoc() == doc; }));
        edit()->setInputState(EditInputState());
        RecogSel cursor;
        view()->setSelection(cursor, false);
        focusView();
        return doc;
    }
    void focusView()
    {
        QWidget* window = view()->window();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        view()->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(waitUntil([&]() { return view()->hasFocus(); }));
    }
    // Types one letter with Shift held on the given side (0: none).
    void typeWithShift(int key, quint32 shiftSide)
    {
        if (shiftSide) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 50, shiftSide, 0);
            QApplication::sendEvent(view(), &down);
        }
        const Qt::KeyboardModifiers mods = shiftSide ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, key, mods, 0, 0, 0, QString(QChar(key)));
        QApplication::sendEvent(view(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, 0, 0, 0, QString(QChar(key)));
        QApplication::sendEvent(view(), &release);
        if (shiftSide) {
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, 50, shiftSide, 0);
            QApplication::sendEvent(view(), &up);
        }
    }
    // Whether the manager takes a press of the key, asked directly.
    bool takes(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods, QString(QChar(key)));
        return edit()->handleKeyPress(&e);
    }
    QString undoText(RecogDoc* doc) const
    {
        QString text;
        doc->editor()->undoText(&text);
        return text;
    }

    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<Gui> gui;
};

QString fractionText(CFraction f)
{
    return f.den() == 1 ? QString::number(f.num()) : QStringLiteral("%1/%2").arg(f.num()).arg(f.den());
}

// The tones of a voice in the text form: "pitch@begin-end", list order.
QString voiceText(const RecogDoc& doc, int voice)
{
    QStringList out;
    for (const RecogTone& t : doc.result().tones.value(voice))
        out << QStringLiteral("%1@%2-%3").arg(t.pitch).arg(fractionText(t.rhythmBegin), fractionText(t.rhythmEnd));
    return out.join(QLatin1Char(' '));
}

} // namespace toneinputtest

using toneinputtest::ToneInputScene;

TEST(ToneInput, LettersEnterStackAndRemoveTones)
{
    ToneInputScene s;
    EditManager* em = s.edit();
    struct Case {
        const char* what;
        const char* text;
        std::function<void(ToneInputScene&, RecogDoc*)> before;
        QVector<int> keys;
        const char* tones; // voice 0 afterwards
        CFraction cursor;
        int steps;
        const char* stepText;
        int lastAlter;
    };
    const auto none = [](ToneInputScene&, RecogDoc*) {};
    const Case cases[] = {
        { "C then E", "voice 0: 72@2-3", none, { Qt::Key_C, Qt::Key_E }, "72@2-3 60@0-1/4 64@1/4-1/2",
          CFraction(1, 2), 2, "Ton eingeben", 1 },
        { "D major: F sharp", "key 2\nvoice 0:", none, { Qt::Key_F }, "66@0-1/4", CFraction(1, 4), 1,
          "Ton eingeben", 1 },
        { "D major, '-' first: F natural", "key 2\nvoice 0:", none, { Qt::Key_Minus, Qt::Key_F }, "65@0-1/4",
          CFraction(1, 4), 1, "Ton eingeben", -1 },
        { "'+' and '0' by key", "voice 0:", none, { Qt::Key_Plus, Qt::Key_0, Qt::Key_G }, "67@0-1/4",
          CFraction(1, 4), 1, "Ton eingeben", 1 },
        { "the same tone at the cursor goes", "voice 0: 60@0-1/4 67@1/4-1/2", none, { Qt::Key_C }, "67@1/4-1/2",
          CFraction(0, 1), 1, "Ton löschen", 1 },
        { "a tone at the cursor lends its length", "voice 0: 60@0-1/2", none, { Qt::Key_E }, "60@0-1/2 64@0-1/2",
          CFraction(0, 1), 1, "Ton eingeben", 1 },
        { "selected tones are replaced", "voice 0: 60@1/4-1/2 64@1/2-3/4 67@3/4-1 72@1-2",
          [](ToneInputScene& sc, RecogDoc*) {
              RecogSel sel;
              sel.setTones({ RecogSelTone(0, 0), RecogSelTone(0, 1), RecogSelTone(0, 2) });
              sc.view()->setSelection(sel, false);
          },
          { Qt::Key_G }, "72@1-2 67@1/4-1/2", CFraction(1, 2), 1, "Ton eingeben", 1 },
        { "dotted eighth by keys", "voice 0:", none, { Qt::Key_8, Qt::Key_Period, Qt::Key_A }, "69@0-3/16",
          CFraction(3, 16), 1, "Ton eingeben", 1 },
        { "H is B in the layout", "voice 0:", none, { Qt::Key_H }, "71@0-1/4", CFraction(1, 4), 1, "Ton eingeben",
          1 },
        { "octave by F4", "voice 0:", none, { Qt::Key_F4, Qt::Key_C }, "72@0-1/4", CFraction(1, 4), 1,
          "Ton eingeben", 1 },
        { "bass staff", "staves bass\nvoice 0:", none, { Qt::Key_C }, "36@0-1/4", CFraction(1, 4), 1,
          "Ton eingeben", 1 },
        { "second voice of the staff", "staves treble:2\nvoice 0: 60@0-1\nvoice 1:",
          [](ToneInputScene& sc, RecogDoc*) {
              RecogSel sel;
              sel.anchorVoice = 1;
              sc.view()->setSelection(sel, false);
          },
          { Qt::Key_D }, "60@0-1", CFraction(1, 4), 1, "Ton eingeben", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecogDoc* doc = s.open(QString::fromUtf8(c.text));
        c.before(s, doc);
        for (int key : c.keys) {
            QTest::keyClick(s.view(), Qt::Key(key));
            // Every entry files its step at once; the view stays editable.
            ASSERT_TRUE(s.view()->canEdit());
        }
        EXPECT_EQ(toneinputtest::voiceText(*doc, 0), QString::fromUtf8(c.tones));
        EXPECT_EQ(doc->editor()->stepCount(), c.steps);
        EXPECT_EQ(s.undoText(doc), QString::fromUtf8(c.stepText));
        const RecogSel sel = s.view()->selection();
        EXPECT_TRUE(sel.isEmpty());
        EXPECT_EQ(sel.position, c.cursor);
        // The one-shot parts of the state are spent.
        EXPECT_FALSE(em->inputState().dotted);
        EXPECT_EQ(em->inputState().alteration, 0);
        const int v = sel.anchorVoice;
        if (!doc->result().tones.value(v).isEmpty() && c.stepText == QStringLiteral("Ton eingeben")) {
            EXPECT_EQ(doc->result().tones[v].last().alter, c.lastAlter);
        }
    }
    // The second voice got its D; a tone entry is undone as one step.
    RecogDoc* doc = s.view()->recogDoc();
    EXPECT_EQ(toneinputtest::voiceText(*doc, 1), QStringLiteral("62@0-1/4"));
    s.edit()->action(EditManager::ActUndo)->trigger();
    EXPECT_EQ(toneinputtest::voiceText(*doc, 1), QString());
}

TEST(ToneInput, ShiftKeysChooseTheOctave)
{
    ToneInputScene s;
    EditManager* em = s.edit();
    using Tracker = ShiftKeyTracker;
    struct Case {
        const char* what;
        const char* staves;
        int octave;
        bool leftRight;
        quint32 shift;
        int pitch; // 0: nothing entered
    };
    const Case cases[] = {
        { "right Shift raises", "treble", 0, true, Tracker::nativeShiftRight, 72 },
        { "left Shift lowers", "treble", 0, true, Tracker::nativeShiftLeft, 48 },
        { "either raises: left", "treble", 0, false, Tracker::nativeShiftLeft, 72 },
        { "either raises: right", "treble", 0, false, Tracker::nativeShiftRight, 72 },
        { "three octaves down", "treble", -2, true, Tracker::nativeShiftLeft, 24 },
        { "below the range in the bass", "bass", -2, true, Tracker::nativeShiftLeft, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditManagConfig config = em->config();
        config.leftRightShift = c.leftRight;
        em->setConfig(config);
        RecogDoc* doc = s.open(QStringLiteral("staves %1\nvoice 0:").arg(QLatin1String(c.staves)));
        EditInputState state;
        state.octave = c.octave;
        em->setInputState(state);
        s.typeWithShift(Qt::Key_C, c.shift);
        EXPECT_EQ(em->inputState().shiftOctave, 0);
        if (c.pitch) {
            ASSERT_EQ(doc->result().tones[0].size(), 1);
            EXPECT_EQ(doc->result().tones[0][0].pitch, c.pitch);
        } else {
            EXPECT_TRUE(doc->result().tones[0].isEmpty());
            EXPECT_EQ(doc->editor()->stepCount(), 0);
        }
        EXPECT_EQ(em->inputState().octave, c.octave);
    }
}

TEST(ToneInput, KeysTheEntryLeavesAlone)
{
    ToneInputScene s;
    EditManager* em = s.edit();
    RecogDoc* doc = s.open(QStringLiteral("staves treble bass\nvoice 0: 60@0-1/4\nvoice 1: 48@0-1/4"));
    const QVector<QVector<RecogTone>> before = doc->result().tones;

    // Past the end of the piece or outside the pitch range: taken, nothing
    // changes, the one-shot state stays.
    EditInputState state;
    state.dotted = true;
    state.alteration = 1;
    em->setInputState(state);
    RecogSel end;
    end.position = doc->voiceChords().scoreEnd;
    s.view()->setSelection(end, false);
    EXPECT_TRUE(s.takes(Qt::Key_C));
    state.octave = -2;
    em->setInputState(state);
    RecogSel bass;
    bass.anchorVoice = 1;
    s.view()->setSelection(bass, false);
    EXPECT_TRUE(s.takes(Qt::Key_C)); // two octaves below the bass clef's C: 12
    EXPECT_EQ(doc->result().tones, before);
    EXPECT_EQ(doc->editor()->stepCount(), 0);
    EXPECT_TRUE(em->inputState().dotted);
    EXPECT_EQ(em->inputState().alteration, 1);
    em->setInputState(EditInputState());

    // Not taken: letters outside the layout, commands, harmonies or beat
    // markers selected, a drag, the wizard.
    EXPECT_FALSE(s.takes(Qt::Key_X));
    EXPECT_FALSE(s.takes(Qt::Key_B));
    EXPECT_FALSE(s.takes(Qt::Key_C, Qt::ControlModifier));
    EXPECT_FALSE(s.takes(Qt::Key_C, Qt::AltModifier));
    EXPECT_FALSE(s.takes(Qt::Key_1));
    RecogSel harmonies;
    harmonies.setHarmonies({ 0 });
    s.view()->setSelection(harmonies, false);
    ASSERT_TRUE(s.view()->selection().isHarmonies());
    EXPECT_FALSE(s.takes(Qt::Key_C));
    // Beat markers are selected in the beat display, where nothing is typed.
    doc->beatTable().markers.append(BeatMarker{ 100, 0 });
    s.view()->setDisplayMode(RecogView::DisplayBeats);
    RecogSel beats;
    beats.setBeats({ 0 });
    s.view()->setSelection(beats, false);
    ASSERT_TRUE(s.view()->selection().isBeats());
    EXPECT_FALSE(s.takes(Qt::Key_C));
    s.view()->setDisplayMode(RecogView::DisplayRecog);
    s.view()->setSelection(RecogSel(), false);
    ObjManagerInst::setKeyTracking(true);
    EXPECT_FALSE(s.takes(Qt::Key_C));
    ObjManagerInst::setKeyTracking(false);
    s.gui->setWizardMode(true);
    EXPECT_FALSE(s.takes(Qt::Key_C));
    s.gui->setWizardMode(false);
    EXPECT_EQ(doc->result().tones, before);

    // Typed into the view, a letter outside the layout reaches the view.
    s.focusView();
    QTest::keyClick(s.view(), Qt::Key_X);
    EXPECT_EQ(doc->result().tones, before);
    EXPECT_TRUE(s.takes(Qt::Key_G));
    EXPECT_EQ(doc->result().tones[0].size(), 2);
}

TEST(ToneInput, FeedbackHoldsTheNewChord)
{
    ToneInputScene s;
    EditManager* em = s.edit();
    RecogDoc* doc = s.open(QStringLiteral("voice 0: 60@0-1/2 55@1/2-1"));
    QTest::keyClick(s.view(), Qt::Key_E);
    QTest::keyClick(s.view(), Qt::Key_G);
    QVector<int> pitches;
    for (const FeedbackTone& t : em->toneInputFeedback())
        pitches.append(t.pitch);
    EXPECT_EQ(pitches, QVector<int>({ 60, 64, 67 }));
    const ScoreSoundSound sound = doc->voiceTable().voiceSounds().value(0);
    ASSERT_FALSE(em->toneInputFeedback().isEmpty());
    EXPECT_TRUE(em->toneInputFeedback().first().sound == sound);
    // Removing a chord note sounds what stays.
    QTest::keyClick(s.view(), Qt::Key_E);
    pitches.clear();
    for (const FeedbackTone& t : em->toneInputFeedback())
        pitches.append(t.pitch);
    EXPECT_EQ(pitches, QVector<int>({ 60, 67 }));
    EXPECT_EQ(s.undoText(doc), QStringLiteral("Ton löschen"));
}

TEST(ToneInput, ShortcutLettersEnterTonesWithoutTheirSelection)
{
    ToneInputScene s;
    EditManager* em = s.edit();
    struct Case {
        const char* layout;
        int key;
        int pitch;
    };
    const Case cases[] = {
        { "QWERTZU", Qt::Key_R, 65 },
        { "QWERTZU", Qt::Key_T, 67 },
        { "CDEFGAB", Qt::Key_B, 71 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        EditManagConfig config = em->config();
        config.inputScale = QLatin1String(c.layout);
        em->setConfig(config);
        RecogDoc* doc = s.open(QStringLiteral("voice 0: 60@1-2"));
        for (int a : { 4, 5, 24, 25 })
            EXPECT_FALSE(em->action(a)->isEnabled()) << a;
        QTest::keyClick(s.view(), Qt::Key(c.key));
        ASSERT_EQ(doc->result().tones[0].size(), 2);
        EXPECT_EQ(doc->result().tones[0][1].pitch, c.pitch);
        // With a tone selected as well.
        RecogSel sel;
        sel.setTones({ RecogSelTone(0, 0) });
        s.view()->setSelection(sel, false);
        QTest::keyClick(s.view(), Qt::Key(c.key));
        EXPECT_EQ(toneinputtest::voiceText(*doc, 0),
                  QStringLiteral("%1@0-1/4 %1@1-5/4").arg(c.pitch));
    }
}
