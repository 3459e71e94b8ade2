// The chord editor on its own: chord, keys and boxes in step, the key
// colours, the play button and the arpeggio on a recording sound output.
#include "claviature/Claviature.h"
#include "panels/ChordSoundOutput.h"
#include "panels/ChordWidget.h"
#include "tools/Tools.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace chordwidgettest {

// Records what the chord editor plays, with the time of each call.
class RecordingOutput : public ChordSoundOutput
{
public:
    // One record per note request. The shift comes from the call as a whole, and the time is taken
    // when the note is recorded, so the gaps between records show the pace of the arpeggio.
    struct Played
    {
        int voice;
        int pitch;
        int velocity;
        int shift;
        double time;
    };

    int createVoice(const ScoreSoundSound& sound) override
    {
        ++voicesCreated;
        lastSound = sound;
        // The fixed handle 7 lets the tests follow the voice from its creation through each note
        // to deleteVoice(). A result of -1 stands for a voice that could not be made.
        return failVoice ? -1 : 7;
    }
    QString errorText() const override { return QStringLiteral("keine Stimme"); }
    QList<int> playNotes(const QList<VezEdaviv::NoteRequest>& notes, int shift) override
    {
        QList<int> ids;
        for (const VezEdaviv::NoteRequest& n : notes) {
            played.append({ n.voice, n.pitch, n.velocity, shift, getTime() });
            // The note is appended first, so the size already counts it: the first note gets 101
            // and the fourth 104. The numbering goes on over later calls because played is never
            // cleared here.
            ids.append(100 + played.size());
        }
        return ids;
    }
    void stopNotes(const QList<int>& ids) override
    {
        // The ids are collected over all calls, so a note stopped twice would appear twice.
        // stopTime keeps only the latest call.
        stopped += ids;
        stopTime = getTime();
    }
    void deleteVoice(int voice) override { deleted.append(voice); }

    bool failVoice = false;
    int voicesCreated = 0;
    ScoreSoundSound lastSound;
    QVector<Played> played;
    QList<int> stopped;
    double stopTime = -1;
    QList<int> deleted;
};

// The chords the editor announces.
struct ChordSpy
{
    // The receiver is the context object of the connection. When the spy goes out of scope the
    // connection goes with it, so a widget that lives longer no longer calls into the captured
    // this.
    explicit ChordSpy(ChordWidget* widget)
    {
        QObject::connect(widget, &ChordWidget::si_chordChanged, &receiver,
                         [this](const CChord& chord) { chords.append(chord); });
    }
    int count() const { return chords.size(); }
    QObject receiver;
    QVector<CChord> chords;
};

// Holds a shown chord editor for one test and finds its parts by object name. A name that no
// longer matches gives a null pointer from findChild(), so renaming a child of the widget has to
// be followed here.
struct Editor
{
    Editor()
    {
        widget = std::make_unique<ChordWidget>();
        widget->show();
        // A fatal ASSERT cannot be used in a constructor, so a window that does not appear is only
        // reported and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }
    VezEdaviv::Claviature* bassKeys() const { return widget->findChild<VezEdaviv::Claviature*>("wiClav0"); }
    VezEdaviv::Claviature* chordKeys() const { return widget->findChild<VezEdaviv::Claviature*>("wiClav1"); }
    QComboBox* box(const char* name) const { return widget->findChild<QComboBox*>(QLatin1String(name)); }
    QToolButton* playButton() const { return widget->findChild<QToolButton*>("buPlay"); }

    // A mouse click on the key of the pitch (the keyboard reports the key
    // under the mouse, so the mouse moves there first).
    static void clickKey(VezEdaviv::Claviature* clav, int pitch, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at = clav->keyRectInWidget(pitch).center().toPoint();
        QMouseEvent move(QEvent::MouseMove, at, clav->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent() delivers the move before it returns, so the keyboard has handled it by the
        // time the click follows.
        QApplication::sendEvent(clav, &move);
        QTest::mouseClick(clav, button, Qt::NoModifier, at);
    }
    // Types text into an editable box, replacing what it shows.
    static void type(QComboBox* box, const QString& text)
    {
        // With all text selected, the first typed character replaces the old content. Empty text
        // would send no key at all and leave the old content standing, hence the Delete key for
        // that case.
        box->lineEdit()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        else
            QTest::keyClicks(box->lineEdit(), text);
    }
    // Lists the indices of the marked keys in ascending order. Index 0 is the key of pitch 60, so
    // clicks on 60, 64 and 67 give 0, 4, 7.
    QVector<int> markedChordKeys() const
    {
        QVector<int> marked;
        const QVector<bool> keys = widget->chordKeys();
        for (int i = 0; i < keys.size(); ++i)
            if (keys.at(i))
                marked.append(i);
        return marked;
    }

    std::unique_ptr<ChordWidget> widget;
};

TEST(ChordWidget, ChordsMarkTheirKeysAsACloseVoicingFromTheRoot)
{
    struct Case
    {
        const char* name;
        // The arguments are type, root and bass, the last two counted in semitones from C. The
        // expected keys rise from the root past 12 without wrapping: the seventh chord on 11 gives
        // 11, 11+4, 11+7 and 11+10.
        CChord chord;
        QVector<int> keys;
        const char* type;
    };
    const Case cases[] = {
        { "C major", CChord(2, 0, 0), { 0, 4, 7 }, "" },
        { "A minor", CChord(3, 9, 9), { 9, 12, 16 }, "m" },
        { "B dominant seventh", CChord(8, 11, 11), { 11, 15, 18, 21 }, "7" },
    };
    Editor e;
    // One editor serves all cases, so setChord() must also remove the marks of the chord before.
    for (const Case& c : cases) {
        e.widget->setChord(c.chord);
        EXPECT_EQ(e.markedChordKeys(), c.keys) << c.name;
        EXPECT_EQ(e.widget->bassKey(), c.chord.bass) << c.name;
        EXPECT_EQ(e.box("cbType")->currentText(), QLatin1String(c.type)) << c.name;
    }
}

TEST(ChordWidget, TypedRootAndBassMakeTheChord)
{
    Editor e;
    e.widget->setChord(CChord(2, 0, 0));
    ChordSpy changed(e.widget.get());
    Editor::type(e.box("cbTone0"), QStringLiteral("c#"));
    Editor::type(e.box("cbToneBass"), QStringLiteral("e"));
    EXPECT_EQ(e.widget->chord(), CChord(2, 1, 4));
    // The boxes keep the typed text.
    EXPECT_EQ(e.box("cbTone0")->currentText(), QStringLiteral("c#"));

    Editor::type(e.box("cbToneBass"), QString());
    // An empty bass box makes the root the bass, so the bass goes from 4 to 1.
    EXPECT_EQ(e.widget->chord(), CChord(2, 1, 1));
    // The text arrives key by key, and "c#" passes through "c" on its way. The number of
    // announcements is therefore left open and only the last chord is compared.
    ASSERT_GT(changed.count(), 0);
    EXPECT_EQ(changed.chords.last(), CChord(2, 1, 1));

    // A root that is no tone name gives no chord and no keys.
    Editor::type(e.box("cbTone0"), QStringLiteral("x"));
    EXPECT_TRUE(e.widget->chord().isInvalid());
    EXPECT_TRUE(e.markedChordKeys().isEmpty());
}

TEST(ChordWidget, KeyboardClicksEditTheChord)
{
    Editor e;
    // Bass key alone: no chord, the key stays marked; clicked again it goes.
    Editor::clickKey(e.bassKeys(), 40);
    // bassKey() counts from the C at pitch 36, so pitch 40 gives 4. Without a marked bass key it
    // is -1.
    EXPECT_EQ(e.widget->bassKey(), 4);
    EXPECT_TRUE(e.widget->chord().isInvalid());
    Editor::clickKey(e.bassKeys(), 40);
    EXPECT_EQ(e.widget->bassKey(), -1);

    // Chord keys C E G make C major; clicking its bass key again clears it,
    // but the keys form a chord, so its bass comes back.
    for (int pitch : { 60, 64, 67 })
        Editor::clickKey(e.chordKeys(), pitch);
    EXPECT_EQ(e.widget->chord(), CChord(2, 0, 0));
    EXPECT_EQ(e.widget->bassKey(), 0);
    Editor::clickKey(e.bassKeys(), 36);
    EXPECT_EQ(e.widget->bassKey(), 0);
    EXPECT_EQ(e.widget->chord(), CChord(2, 0, 0));
    Editor::clickKey(e.bassKeys(), 40);
    EXPECT_EQ(e.widget->chord(), CChord(2, 0, 4));
    // A bass chosen on the keyboard is written into the box as a capital letter, whereas typed
    // text stays as it was typed.
    EXPECT_EQ(e.box("cbToneBass")->currentText(), QStringLiteral("E"));

    // A key outside the recognised chord makes no chord; the keys stay.
    Editor::clickKey(e.chordKeys(), 61);
    EXPECT_TRUE(e.widget->chord().isInvalid());
    EXPECT_EQ(e.markedChordKeys(), QVector<int>({ 0, 1, 4, 7 }));

    // A right click on either keyboard resets everything.
    for (VezEdaviv::Claviature* clav : { e.chordKeys(), e.bassKeys() }) {
        e.widget->setChord(CChord(3, 9, 9));
        // The spy is made after setChord(), so the single announcement counted below belongs to
        // the right click alone.
        ChordSpy changed(e.widget.get());
        // Both pitches are a D, which is not part of A minor. The reset thus has to work from an
        // unmarked key too.
        Editor::clickKey(clav, clav == e.bassKeys() ? 38 : 62, Qt::RightButton);
        EXPECT_TRUE(e.widget->chord().isInvalid());
        EXPECT_TRUE(e.markedChordKeys().isEmpty());
        EXPECT_EQ(e.widget->bassKey(), -1);
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST(ChordWidget, ChordSetWithSignalsBlockedStillCountsAsAnnounced)
{
    Editor e;
    {
        const QSignalBlocker block(e.widget.get());
        e.widget->setChord(CChord(2, 7, 7));
    }
    // The blocked signal reached nobody, yet the chord is stored as the last one. If it were not,
    // typing the same root below would be taken for a change and announced.
    EXPECT_EQ(e.widget->lastChord(), CChord(2, 7, 7));
    ChordSpy changed(e.widget.get());
    // Typing the same root again makes the same chord: nothing to announce.
    Editor::type(e.box("cbTone0"), QStringLiteral("g"));
    EXPECT_EQ(e.widget->chord(), CChord(2, 7, 7));
    EXPECT_EQ(changed.count(), 0);
}

TEST(ChordWidget, OnlyTheLowerOfTwoRootKeysGetsTheRootColour)
{
    Editor e;
    const QColor root(255, 128, 0, 128);
    const QColor tone(0, 200, 0, 128);
    // Pitches 60 and 72 are both C. The doubled root leaves the recognised chord at C major, and
    // only the colours tell the two keys apart.
    for (int pitch : { 60, 64, 67, 72 })
        Editor::clickKey(e.chordKeys(), pitch);
    ASSERT_EQ(e.widget->chord(), CChord(2, 0, 0));
    EXPECT_EQ(e.chordKeys()->keyColor(60), root);
    EXPECT_EQ(e.chordKeys()->keyColor(72), tone);
    EXPECT_EQ(e.chordKeys()->keyColor(64), tone);
    EXPECT_EQ(e.chordKeys()->keyColor(62).alpha(), 0);
}

TEST(ChordWidget, ChordOfTypeRootOnlyKeepsTheTypeBox)
{
    Editor e;
    e.widget->setChord(CChord(3, 9, 9));
    e.widget->setChord(CChord(0, 2, 2));
    // Type 0 has no entry of its own to show, so the box keeps the "m" of the chord before. Box
    // text and chord type can therefore differ, and chord() is what counts.
    EXPECT_EQ(e.box("cbType")->currentText(), QStringLiteral("m"));
    EXPECT_EQ(e.widget->chord(), CChord(0, 2, 2));
}

TEST(ChordWidget, PlayButtonFollowsSoundAndKeys)
{
    Editor e;
    EXPECT_FALSE(e.playButton()->isVisibleTo(e.widget.get()));
    e.widget->setSoundOutput(std::make_shared<RecordingOutput>());
    EXPECT_TRUE(e.playButton()->isVisibleTo(e.widget.get()));
    EXPECT_FALSE(e.playButton()->isEnabled());
    Editor::clickKey(e.bassKeys(), 43);
    // A bass key alone is enough to play, although it makes no valid chord.
    EXPECT_TRUE(e.playButton()->isEnabled());
    e.widget->on_buDel();
    EXPECT_FALSE(e.playButton()->isEnabled());
    e.widget->setSoundOutput(nullptr);
    EXPECT_FALSE(e.playButton()->isVisibleTo(e.widget.get()));
}

TEST(ChordWidget, ArpeggioPlaysBassThenChordKeysWithTheTuningShift)
{
    Editor e;
    auto output = std::make_shared<RecordingOutput>();
    e.widget->setSoundOutput(output);
    e.widget->setPlayTimeScale(0.2);
    // 446 Hz lies 12000 * log2(446 / 440) = 234.5 tenths of a cent above 440 Hz, which reaches the
    // output as the whole number 234.
    e.widget->setStdPitch(446.0);
    ScoreSoundSound sound;
    sound.instr = 24;
    e.widget->setSound(sound);
    e.widget->setChord(CChord(2, 0, 4));
    const double start = getTime();
    // The click returns only when the arpeggio is over, so the checks can follow without waiting.
    QTest::mouseClick(e.playButton(), Qt::LeftButton);

    EXPECT_EQ(output->voicesCreated, 1);
    EXPECT_EQ(output->lastSound.instr, 24);
    ASSERT_EQ(output->played.size(), 4);
    // The bass 4 sounds as 36 + 4 = 40, and the chord keys 0, 4, 7 sound from 60 upwards.
    const int pitches[] = { 40, 60, 64, 67 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(output->played.at(i).pitch, pitches[i]) << i;
        EXPECT_EQ(output->played.at(i).voice, 7);
        EXPECT_EQ(output->played.at(i).velocity, 100);
        EXPECT_EQ(output->played.at(i).shift, 234);
    }
    // 0.5 s after the bass, 0.1 s after each chord key, 0.5 s before the
    // notes stop, all scaled by 0.2 (the timers may run late, not early).
    EXPECT_GE(output->played.at(1).time - output->played.at(0).time, 0.095);
    // 0.1 s scaled by 0.2 is 0.02 s, and the limit leaves 2 ms for timer precision. The longer
    // waits are 0.1 s after scaling, with 5 ms left.
    EXPECT_GE(output->played.at(2).time - output->played.at(1).time, 0.018);
    EXPECT_GE(output->played.at(3).time - output->played.at(2).time, 0.018);
    EXPECT_GE(output->stopTime - output->played.at(3).time, 0.095);
    // The scaled waits add up to about 0.26 s. The wide limit tolerates a slow machine and only
    // catches an arpeggio that hangs.
    EXPECT_LT(output->stopTime - start, 5.0);
    EXPECT_EQ(output->stopped, QList<int>({ 101, 102, 103, 104 }));
    EXPECT_EQ(output->deleted, QList<int>({ 7 }));
    EXPECT_FALSE(e.widget->isPlaying());
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST(ChordWidget, PlayRequestDuringAnArpeggioIsIgnoredAndAClosedEditorReleasesItsNotes)
{
    auto output = std::make_shared<RecordingOutput>();
    // A plain pointer, because the timer below deletes the widget while play() is still running.
    // An owning pointer would delete it a second time.
    auto* widget = new ChordWidget;
    widget->setSoundOutput(output);
    widget->setChord(CChord(2, 0, 0));
    QPointer<ChordWidget> guard(widget);
    // While the arpeggio waits after its bass: a second request, then the
    // editor goes.
    QTimer::singleShot(100, [&]() {
        if (guard)
            guard->play();
    });
    QTimer::singleShot(200, [&]() { delete guard.data(); });
    // From here on the widget is gone and only the guard and the output may be used. The test's
    // own share in the output keeps the recording alive.
    widget->play();

    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(output->voicesCreated, 1);
    ASSERT_EQ(output->played.size(), 1);
    EXPECT_EQ(output->played.at(0).pitch, 36);
    // Only the bass had started, so its id 101 is the one note to stop, and the voice is still
    // deleted.
    EXPECT_EQ(output->stopped, QList<int>({ 101 }));
    EXPECT_EQ(output->deleted, QList<int>({ 7 }));
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST(ChordWidget, VoiceThatCannotBeMadeShowsTheErrorAndPlaysNothing)
{
    Editor e;
    auto output = std::make_shared<RecordingOutput>();
    output->failVoice = true;
    e.widget->setSoundOutput(output);
    e.widget->setChord(CChord(2, 0, 0));
    QString title;
    QString text;
    // The message box blocks play() until it is closed, so the timer must be started before the
    // call. It reads the texts and accepts the box; if no message box is open by then, both
    // strings stay empty.
    QTimer::singleShot(50, [&]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    e.widget->play();
    EXPECT_EQ(title, QStringLiteral("Akkord vorspielen"));
    EXPECT_EQ(text, QStringLiteral("keine Stimme"));
    EXPECT_TRUE(output->played.isEmpty());
    EXPECT_EQ(e.widget->chord(), CChord(2, 0, 0));
}

} // namespace chordwidgettest
