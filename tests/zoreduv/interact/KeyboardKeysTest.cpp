// Keyboard editing in a score view: key scripts typed into an offscreen view
// and what they leave behind: the music in the compact text form, the
// selection, the undo steps and their names, the library's input state
// (duration, dot state, alteration, octave and keyboard shift, chord mode)
// and the signals. Note letters in two layouts and three keys, Shift left
// and right, durations and dot states with their resets, rests, alterations,
// chord mode, tinkle mode, letters over a range and over a head, the
// punctuation keys, the selection and clipboard keys, the octave keys, the
// enabling flags and AltGr with native key codes.
#include "../../kernel/export/QStringPrint.h"
#include "../model/ScoreText.h"
#include "../view/ViewTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "base/ZoreduvPropsGeneral.h"
#include "interact/KeyboardManager.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvInputState.h"
#include "scoreedit/ZoreduvQObjSite.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace keyboardkeystest {

// Every keyboard flag, and the interaction flags of an editing host: keyboard
// input, selection keys, lyrics, editing and fine corrections.
const int kAllKeyboardFlags = 0x3FFFFFFF;
const int kEditingInteraction = 8 | 32 | 128 | 512 | 2048;

struct KeyFixture : ViewTestFixture
{
    explicit KeyFixture(const QString& music = QStringLiteral("treble 4/4 c4 d e f |"),
                        int interaction = kEditingInteraction)
    {
        score = viewTestScore(QStringList{music});
        view->resize(800, 600);
        view->setDoc(score->zoreduvDoc);
        view->setInteractionFlags(interaction);
        view->setKeyboardFlags(kAllKeyboardFlags);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            ADD_FAILURE() << "the view was not shown";
        QCoreApplication::processEvents();
    }
    ~KeyFixture() { QCoreApplication::processEvents(); }

    ZoreduvInputState& input() const { return ZoreduvImpl::instance()->input(); }
    KeyboardManager* keyboard() const { return impl()->keyboardManager(); }
    VozOvudo* voice() const { return score->System(0)->GetStave(0)->GetVoice(0); }
    QString music() const { return scoretext::compactVoice(*voice()); }
    // The index of the n-th durational object of the voice (n from 0).
    int noteIndex(int n) const
    {
        for (int i = 0; i < voice()->NNoteObjs(); ++i) {
            if (voice()->GetNoteObj(i)->IsDurational() && n-- == 0)
                return i;
        }
        return voice()->NNoteObjs();
    }
    // The cursor on the object with that index (a plain cursor, no range).
    void cursorAt(int object)
    {
        TSelection sel = view->selection();
        sel.cursor = TPos(0, 0, 0, object, 0, 0, 0);
        sel.Reset();
        view->setSelection(sel, false, false);
    }
    void range(int from, int to)
    {
        TSelection sel = view->selection();
        sel.Reset();
        sel.anchor = TPos(0, 0, 0, from, 0, 0, 0);
        sel.cursor = TPos(0, 0, 0, to, 0, 0, 0);
        view->setSelection(sel, false, false);
    }
    NChord* chordAt(int object) const
    {
        NoteObj* obj = voice()->GetNoteObj(object);
        return obj && obj->Type() == NoteObj::TypeChord ? static_cast<NChord*>(obj) : nullptr;
    }
    QString undoName() const
    {
        QString name;
        return score->zoreduvDoc->undoState(&name) ? name : QString();
    }
    int steps() const { return score->undoList.current; }
    QStringList stepNames() const
    {
        QStringList names;
        for (int i = 0; i < score->undoList.current; ++i)
            names << score->undoList.steps.at(i)->name;
        return names;
    }

    // Events as the platforms make them: the modifiers are the state before
    // the key, so that a Shift press comes without and its release with the
    // Shift modifier (QKeyEvent reports them the other way round).
    void send(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text, quint32 scan = 0,
              quint32 virtualKey = 0)
    {
        QKeyEvent event(type, key, mods, scan, virtualKey, 0, text);
        QApplication::sendEvent(view.get(), &event);
    }
    void click(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString(),
               quint32 scan = 0, quint32 virtualKey = 0)
    {
        send(QEvent::KeyPress, key, mods, text, scan, virtualKey);
        send(QEvent::KeyRelease, key, mods, text, scan, virtualKey);
    }
    // A script of blank-separated keys: a single character is typed as that
    // character (its text), anything else is a key sequence such as
    // "Ctrl+Shift+A", "Shift+Space", "Insert" or "Esc" (no text but a blank
    // for Space).
    void type(const QString& script)
    {
        for (const QString& token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token.size() == 1) {
                const QChar c = token.at(0);
                const int key = c.isLetter() ? c.toUpper().unicode() : QTest::asciiToKey(c.toLatin1());
                click(key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, token);
                continue;
            }
            const int combined = QKeySequence::fromString(token, QKeySequence::PortableText)[0];
            const int key = combined & ~Qt::KeyboardModifierMask;
            const Qt::KeyboardModifiers mods(combined & Qt::KeyboardModifierMask);
            // Alt alone types the key's character, Ctrl and Meta type none.
            const bool typing = !(mods & (Qt::ControlModifier | Qt::MetaModifier));
            QString text;
            if (typing && key == Qt::Key_Space)
                text = QStringLiteral(" ");
            else if (typing && key > Qt::Key_Space && key < 0x7f && !QChar(key).isLetter())
                text = QString(QChar(key));
            click(key, mods, text);
        }
    }

    std::unique_ptr<Score> score;
};

} // namespace keyboardkeystest

using namespace keyboardkeystest;

// A letter inserts a note of its scale degree in the key at the cursor: with
// octave shift 0 the tonic's letter gives degree -7 in every key but seven
// flats, where C gives -14; layout 3 has the same degrees on other letters.
// The left Shift with leftRightShift gives the octave below, the right one
// the octave above.
TEST(KeyboardKeysTest, LettersInsertTheDegreesOfTheKeyAtTheCursor)
{
    enum ShiftKey { NoShift, LeftShift, RightShift };
    const struct
    {
        int layout;
        const char* key;
        char letter;
        ShiftKey shift;
        int degree;
    } cases[] = {
        {0, "", 'c', NoShift, -7},          {0, "", 'h', NoShift, -1},        {0, "", 'g', NoShift, -3},
        {0, "key:8", 'g', NoShift, -7},     {0, "key:8", 'c', NoShift, -11},  {0, "key:8", 'f', NoShift, -8},
        {0, "key:0", 'c', NoShift, -14},    {0, "key:0", 'h', NoShift, -8},   {3, "", 'q', NoShift, -7},
        {3, "", 'u', NoShift, -1},          {3, "key:8", 't', NoShift, -7},   {3, "key:0", 'q', NoShift, -14},
        {0, "", 'c', LeftShift, -14},       {0, "", 'c', RightShift, 0},      {0, "key:8", 'g', LeftShift, -14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " " << c.key << " letter " << c.letter
                                        << " shift " << c.shift);
        KeyFixture f(QStringLiteral("treble %1 4/4 c4 d e f |").arg(QLatin1String(c.key)));
        f.input().setNoteScale(c.layout);
        const int at = f.noteIndex(0);
        f.cursorAt(at);
        if (c.shift == NoShift) {
            f.type(QString(QLatin1Char(c.letter)));
        } else {
            KeyboardManager* k = f.keyboard();
            const quint32 scan = c.shift == LeftShift ? k->leftShiftScanCode() : k->rightShiftScanCode();
            f.send(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, QString(), scan);
            EXPECT_EQ(f.input().keyboardShift(), c.shift == LeftShift ? -1 : 1);
            EXPECT_EQ(k->lastShiftWasLeft(), c.shift == LeftShift);
            const QChar upper = QChar(QLatin1Char(c.letter)).toUpper();
            f.click(upper.unicode(), Qt::ShiftModifier, QString(upper));
            f.send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, QString(), scan);
            EXPECT_EQ(f.input().keyboardShift(), 0);
        }
        NChord* chord = f.chordAt(at);
        ASSERT_NE(chord, nullptr);
        ASSERT_EQ(chord->NHeads(), 1);
        EXPECT_EQ(chord->heads[0].Pitch(), c.degree);
        EXPECT_EQ(f.undoName(), QStringLiteral("Note einfügen"));
        EXPECT_EQ(f.steps(), 1);
        // The cursor stands behind the new note.
        EXPECT_EQ(f.view->selection().cursor.object, at + 1);
        EXPECT_TRUE(f.view->selection().IsEmpty());
    }
}

// Without leftRightShift both Shift keys give +1.
TEST(KeyboardKeysTest, WithoutLeftRightShiftTheLeftShiftAlsoRaises)
{
    KeyFixture f;
    ZoreduvPropsGeneral props = ZoreduvImpl::instance()->propsGeneral();
    props.leftRightShift = false;
    ZoreduvImpl::instance()->setPropsGeneral(props);
    f.send(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, QString(), f.keyboard()->leftShiftScanCode());
    EXPECT_EQ(f.input().keyboardShift(), 1);
    EXPECT_TRUE(f.keyboard()->lastShiftWasLeft());
    f.send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, QString(), f.keyboard()->leftShiftScanCode());
    EXPECT_EQ(f.input().keyboardShift(), 0);
}

// Typed notes read the input state: duration, dots by dot state, the dot
// state after the note (one-shot state 3 gives 1 for the next note, which
// then is one step shorter), the alteration reset after every note, the
// octave keys; the music shows what was typed.
TEST(KeyboardKeysTest, ScriptsOfNotesFollowTheInputState)
{
    const struct
    {
        const char* script;
        const char* music;   // the compact form of the voice after the script
        int duration;
        int dotState;
        int octave;
    } cases[] = {
        {"c d", "treble 4/4 c,4 d,4 c4 d4 | e4 f4", 2, 0, 0},
        {"8 c d", "treble 4/4 c,8 d,8 c4 d4 e4 | f4", 3, 0, 0},
        {"2 c", "treble 4/4 c,2 c4 d4 | e4 f4", 1, 0, 0},
        {"q c d", "treble 4/4 c,4. d,8 c4 d4 | e4 f4", 2, 0, 0},
        {"+ c c", "treble 4/4 cis,4 c,4 c4 d4 | e4 f4", 2, 0, 0},
        {"- _ c", "treble 4/4 ceses,4 c4 d4 e4 | f4", 2, 0, 0},
        {"F4 c F3 c", "treble 4/4 c4 c,4 c4 d4 | e4 f4", 2, 0, 0},
        {"F2 c", "treble 4/4 c,,4 c4 d4 e4 | f4", 2, 0, -1},
        {"Shift+F4 c", "treble 4/4 c'4 c4 d4 e4 | f4", 2, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        KeyFixture f;
        f.cursorAt(f.noteIndex(0));
        f.type(QLatin1String(c.script));
        EXPECT_EQ(f.music(), QString::fromUtf8(c.music));
        EXPECT_EQ(f.input().curDuration(), c.duration);
        EXPECT_EQ(f.input().dotState(), c.dotState);
        EXPECT_EQ(f.input().octaveShift(), c.octave);
        EXPECT_EQ(f.input().curAlteration(), 0);
    }
}

// Duration keys, dot-state keys and their resets, and the alteration keys,
// as the library's input state shows them; the signal of the input state
// comes once per change.
TEST(KeyboardKeysTest, DurationDotAndAlterationKeysSetTheInputState)
{
    const struct
    {
        const char* script;
        int duration;
        int dotState;
        int alteration;
    } cases[] = {
        // Layout 0 of the duration keys: "512486397" gives steps -1 to 7.
        {"5", -1, 0, 0}, {"1", 0, 0, 0}, {"8", 3, 0, 0}, {"6", 4, 0, 0}, {"3", 5, 0, 0}, {"9", 6, 0, 0},
        {"7", 7, 0, 0},
        // The extra letters Q W R T and the punctuation keys.
        {"q", 2, 3, 0}, {"w", 2, 5, 0}, {"r", 2, 4, 0}, {"t", 2, 6, 0}, {",", 2, 3, 0}, {".", 2, 4, 0},
        {";", 2, 5, 0}, {":", 2, 6, 0}, {"Alt+.", 2, 7, 0}, {"Alt+,", 2, 8, 0}, {"Ctrl+Alt+,", 2, 3, 0},
        // A state the duration does not allow is refused.
        {"9 w", 6, 0, 0}, {"3 Alt+.", 5, 0, 0}, {"7 q", 7, 0, 0},
        // The sixty-fourth resets state 5, the sixteenth keeps it; the
        // thirty-second resets 7 and 8.
        {"w 9", 6, 0, 0}, {"w 6", 4, 5, 0}, {"Alt+. 3", 5, 0, 0}, {"Alt+, 3", 5, 0, 0}, {"Alt+, 6", 4, 8, 0},
        // "0" resets alteration and dot state.
        {"q 0", 2, 0, 0}, {"* 0", 2, 0, 0},
        {"*", 2, 0, 2}, {"+", 2, 0, 1}, {"-", 2, 0, -1}, {"_", 2, 0, -2}, {"* -", 2, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        KeyFixture f;
        f.cursorAt(f.noteIndex(0));
        const QString before = f.music();
        f.type(QLatin1String(c.script));
        EXPECT_EQ(f.input().curDuration(), c.duration);
        EXPECT_EQ(f.input().dotState(), c.dotState);
        EXPECT_EQ(f.input().curAlteration(), c.alteration);
        EXPECT_EQ(f.music(), before);
        EXPECT_EQ(f.steps(), 0);
    }
}

// Space inserts a rest of the current duration; Shift+Space the same, except
// that a whole becomes a rest of one bar without Shift. Tinkle mode takes no rest.
TEST(KeyboardKeysTest, SpaceInsertsRests)
{
    const struct
    {
        const char* script;
        bool tinkle;
        const char* music;
    } cases[] = {
        {"Space", false, "treble 4/4 r4 c4 d4 e4 | f4"},
        {"8 Space Space", false, "treble 4/4 r8 r8 c4 d4 e4 | f4"},
        {"q Space 8 Space", false, "treble 4/4 r4. r8 c4 d4 | e4 f4"},
        {"Shift+Space", false, "treble 4/4 r4 c4 d4 e4 | f4"},
        {"Space", true, "treble 4/4 c4 d4 e4 f4 |"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        KeyFixture f;
        f.input().setTinkleMode(c.tinkle);
        f.cursorAt(f.noteIndex(0));
        f.type(QLatin1String(c.script));
        EXPECT_EQ(f.music(), QString::fromUtf8(c.music));
        for (const QString& name : f.stepNames())
            EXPECT_EQ(name, QStringLiteral("Pause einfügen"));
    }
}

// Insert switches chord mode: the first letter inserts a chord and the cursor
// stays on it, the next letters add heads, each its own step; Escape ends it.
TEST(KeyboardKeysTest, ChordModeAddsHeadsUntilEscape)
{
    KeyFixture f;
    const int at = f.voice()->NNoteObjs();
    f.cursorAt(at);
    f.type(QStringLiteral("Insert"));
    EXPECT_TRUE(f.input().chordMode());
    f.type(QStringLiteral("c e g"));
    NChord* chord = f.chordAt(at);
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(scoretext::pitchesOf(*chord), (QVector<int>{-7, -5, -3}));
    EXPECT_EQ(f.stepNames(), (QStringList{QStringLiteral("Note einfügen"), QStringLiteral("Notenkopf einfügen"),
                                         QStringLiteral("Notenkopf einfügen")}));
    EXPECT_EQ(f.view->selection().cursor.object, at);
    // A letter of a head the chord has takes that head out again.
    f.type(QStringLiteral("e"));
    EXPECT_EQ(scoretext::pitchesOf(*f.chordAt(at)), (QVector<int>{-7, -3}));
    EXPECT_EQ(f.undoName(), QStringLiteral("Notenkopf entfernen"));
    f.type(QStringLiteral("Esc"));
    EXPECT_FALSE(f.input().chordMode());
    f.type(QStringLiteral("Insert Insert"));
    EXPECT_FALSE(f.input().chordMode());
}

// Tinkle mode: a letter sounds its note and changes neither the score nor
// the undo list; chord mode cannot be switched on.
TEST(KeyboardKeysTest, TinkleModePlaysAndLeavesTheScoreAlone)
{
    KeyFixture f;
    f.input().setTinkleMode(true);
    f.cursorAt(f.noteIndex(1));
    const QString before = f.music();
    QSignalSpy played(f.library.qobj(), SIGNAL(si_playChord(ScoreSoundChord, int, Zoreduv::PlayChordReason)));
    QSignalSpy changing(f.score->zoreduvDoc, &ZoreduvDoc::si_docChanging);
    f.type(QStringLiteral("c q g Insert"));
    EXPECT_EQ(played.count(), 2);
    EXPECT_EQ(f.music(), before);
    EXPECT_EQ(f.steps(), 0);
    EXPECT_EQ(changing.count(), 0);
    EXPECT_FALSE(f.input().chordMode());
    EXPECT_EQ(f.input().dotState(), 3);   // the extra letters still set dot states
}

// A letter over a range inside one voice replaces the range by the note, as
// one step; over a single selected head it moves that head, also on a chord
// of one head, as one step "Notenkopf verschieben".
TEST(KeyboardKeysTest, ALetterReplacesARangeOrMovesASelectedHead)
{
    {
        SCOPED_TRACE("range");
        KeyFixture f;
        f.range(f.noteIndex(1), f.noteIndex(3));
        f.type(QStringLiteral("g"));
        EXPECT_EQ(f.music(), QStringLiteral("treble 4/4 c4 g,4 f4"));
        EXPECT_EQ(f.stepNames(), QStringList{QStringLiteral("Note einfügen")});
        EXPECT_TRUE(f.view->selection().IsEmpty());
        TSelection sel = f.view->selection();
        ASSERT_TRUE(f.score->zoreduvDoc->doUndo(sel));
        EXPECT_EQ(f.music(), QStringLiteral("treble 4/4 c4 d4 e4 f4 |"));
    }
    const struct
    {
        const char* music;
        const char* script;
        QVector<int> pitches;
        int head;
    } heads[] = {
        {"treble 4/4 c4 d e f |", "# a", {-2}, 0},
        {"treble 4/4 <c e>4 d e f |", "# a", {-2, 2}, 0},
        {"treble 4/4 <c e>4 d e f |", "# + g", {-3, 2}, 0},
    };
    for (const auto& c : heads) {
        SCOPED_TRACE(c.music);
        KeyFixture f(QLatin1String(c.music));
        const int at = f.noteIndex(0);
        f.cursorAt(at);
        const QString before = f.music();
        f.type(QLatin1String(c.script));
        NChord* chord = f.chordAt(at);
        ASSERT_NE(chord, nullptr);
        EXPECT_EQ(scoretext::pitchesOf(*chord), c.pitches);
        EXPECT_EQ(f.stepNames(), QStringList{QStringLiteral("Notenkopf verschieben")});
        EXPECT_EQ(f.view->selection().head, c.head);
        EXPECT_EQ(f.input().curAlteration(), 0);
        TSelection sel = f.view->selection();
        ASSERT_TRUE(f.score->zoreduvDoc->doUndo(sel));
        EXPECT_EQ(f.music(), before);
    }
}

// The punctuation keys of the character table: "#" selects the first head
// of the chord at the cursor, "<" and ">" make the note at the cursor one
// step shorter and longer, "/" and "="
// repeat the chord before the cursor, "!" adds a breath sign.
TEST(KeyboardKeysTest, PunctuationKeysEditAtTheCursor)
{
    const struct
    {
        const char* script;
        int cursorNote;   // the cursor's durational object before the script
        const char* music;
        const char* step;   // empty: no step
    } cases[] = {
        {"<", 1, "treble 4/4 c4 d8. e4 f4", "*"},
        {">", 1, "treble 4/4 c4 d4. e4 f4 |", "*"},
        {"/", 1, "treble 4/4 c4 c4 d4 e4 | f4", "*"},
        {"=", 1, "treble 4/4 c4~ c4 d4 e4 | f4", "*"},
        {"#", 1, "treble 4/4 c4 d4 e4 f4 |", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        KeyFixture f;
        f.cursorAt(f.noteIndex(c.cursorNote));
        const int before = f.steps();
        f.type(QLatin1String(c.script));
        EXPECT_EQ(f.music(), QString::fromUtf8(c.music));
        EXPECT_EQ(f.steps(), before + (*c.step ? 1 : 0));
    }
    {
        SCOPED_TRACE("#");
        KeyFixture f;
        const int at = f.noteIndex(2);
        f.cursorAt(at);
        QSignalSpy changed(f.view.get(), &ZoreduvView::si_selectionChanged);
        f.type(QStringLiteral("#"));
        EXPECT_EQ(f.view->selection().head, 0);
        EXPECT_EQ(f.view->selection().cursor.object, at);
        EXPECT_EQ(changed.count(), 1);
        // On a head "#" does nothing more.
        f.type(QStringLiteral("#"));
        EXPECT_EQ(changed.count(), 1);
    }
    {
        SCOPED_TRACE("!");
        KeyFixture f;
        f.cursorAt(f.noteIndex(1));
        f.type(QStringLiteral("!"));
        EXPECT_EQ(f.undoName(), QStringLiteral("Atemzeichen"));
    }
}

// Selection keys: Ctrl+A the whole score, Ctrl+Shift+A the cursor's stave,
// Escape back to the cursor; clipboard keys: Ctrl+C and Ctrl+Insert copy,
// Ctrl+X and Shift+Delete cut, Ctrl+V and Shift+Insert paste; Ctrl+D pastes
// over the cursor's system; Tab without graphic objects keeps the selection.
TEST(KeyboardKeysTest, SelectionAndClipboardKeys)
{
    {
        KeyFixture f;
        f.cursorAt(f.noteIndex(1));
        QSignalSpy changed(f.view.get(), &ZoreduvView::si_selectionChanged);
        f.type(QStringLiteral("Ctrl+A"));
        EXPECT_FALSE(f.view->selection().IsEmpty());
        EXPECT_EQ(changed.count(), 1);
        f.type(QStringLiteral("Esc"));
        EXPECT_TRUE(f.view->selection().IsEmpty());
        EXPECT_EQ(changed.count(), 2);
        f.type(QStringLiteral("Ctrl+Shift+A"));
        EXPECT_FALSE(f.view->selection().IsEmpty());
        f.type(QStringLiteral("Esc Tab"));
        EXPECT_TRUE(f.view->selection().IsEmpty());
    }
    const struct
    {
        const char* copy;
        const char* cut;
        const char* paste;
    } keys[] = {
        {"Ctrl+C", "Ctrl+X", "Ctrl+V"},
        {"Ctrl+Insert", "Shift+Delete", "Shift+Insert"},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.copy);
        KeyFixture f;
        f.range(f.noteIndex(0), f.noteIndex(2));
        f.type(QLatin1String(k.copy));
        EXPECT_EQ(f.steps(), 0);
        EXPECT_TRUE(f.library.clipboardHasNotes());
        f.type(QLatin1String(k.cut));
        EXPECT_EQ(f.steps(), 1);
        const QString cut = f.music();
        EXPECT_NE(cut, QStringLiteral("treble 4/4 c4 d4 e4 f4 |"));
        f.cursorAt(f.noteIndex(0));
        f.type(QLatin1String(k.paste));
        EXPECT_EQ(f.steps(), 2);
        EXPECT_NE(f.music(), cut);
    }
    {
        SCOPED_TRACE("Ctrl+D");
        KeyFixture f;
        f.range(f.noteIndex(0), f.noteIndex(2));
        f.type(QStringLiteral("Ctrl+C"));
        f.cursorAt(f.noteIndex(3));
        f.type(QStringLiteral("Ctrl+D"));
        EXPECT_EQ(f.steps(), 1);
        // The system's notes are replaced by the two copied ones.
        EXPECT_TRUE(f.music().contains(QStringLiteral("c4 d4"))) << f.music().toStdString();
        EXPECT_FALSE(f.music().contains(QStringLiteral("e4"))) << f.music().toStdString();
    }
}

// The octave keys: F2 -1 (Shift -2), F3 0, F4 +1 (Shift +2), with both Ctrl
// and Alt or neither; with only one of them they are no octave keys.
TEST(KeyboardKeysTest, OctaveKeysNeedBothOrNeitherOfCtrlAndAlt)
{
    const struct
    {
        const char* script;
        int octave;
    } cases[] = {
        {"F2", -1}, {"Shift+F2", -2}, {"F4", 1}, {"Shift+F4", 2}, {"F4 F3", 0}, {"Ctrl+Alt+F4", 1},
        {"Ctrl+F4", 0}, {"Alt+F2", 0}, {"F4 Ctrl+F3", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        KeyFixture f;
        f.type(QLatin1String(c.script));
        EXPECT_EQ(f.input().octaveShift(), c.octave);
    }
}

// The enabling flags: without interaction flag 8 no key acts; without 512
// nothing is edited but the selection keys still move; each keyboard flag
// switches its keys off.
TEST(KeyboardKeysTest, FlagsSwitchKeysOff)
{
    const struct
    {
        const char* name;
        int interaction;
        int clearedKeyboardBit;   // -1 none
        const char* script;
        bool changesMusic;
        int duration;
        int dotState;
        int alteration;
        int octave;
        bool chordMode;
    } cases[] = {
        {"no keyboard", kEditingInteraction & ~8, -1, "8 q + F4 Insert c Space", false, 2, 0, 0, 0, false},
        {"no editing", kEditingInteraction & ~512, -1, "8 q + F4 Insert c Space", false, 2, 0, 0, 0, false},
        {"alteration", kEditingInteraction, 0, "+ *", false, 2, 0, 0, 0, false},
        {"duration", kEditingInteraction, 1, "8", false, 2, 0, 0, 0, false},
        {"dot state", kEditingInteraction, 2, "q . ;", false, 2, 0, 0, 0, false},
        {"octave", kEditingInteraction, 3, "F4", false, 2, 0, 0, 0, false},
        {"chord mode", kEditingInteraction, 4, "Insert", false, 2, 0, 0, 0, false},
        {"letters", kEditingInteraction, 6, "c d", false, 2, 0, 0, 0, false},
        {"rest", kEditingInteraction, 7, "Space", false, 2, 0, 0, 0, false},
        {"repeat", kEditingInteraction, 14, "/", false, 2, 0, 0, 0, false},
        {"tied repeat", kEditingInteraction, 15, "=", false, 2, 0, 0, 0, false},
        {"double", kEditingInteraction, 16, "< >", false, 2, 0, 0, 0, false},
        {"breath", kEditingInteraction, 13, "!", false, 2, 0, 0, 0, false},
        {"letters on, alteration off", kEditingInteraction, 0, "+ c", true, 2, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyFixture f(QStringLiteral("treble 4/4 c4 d e f |"), c.interaction);
        if (c.clearedKeyboardBit >= 0)
            f.view->setKeyboardFlags(kAllKeyboardFlags & ~(1 << c.clearedKeyboardBit));
        f.cursorAt(f.noteIndex(1));
        const QString before = f.music();
        f.type(QLatin1String(c.script));
        EXPECT_EQ(f.music() != before, c.changesMusic) << f.music().toStdString();
        EXPECT_EQ(f.input().curDuration(), c.duration);
        EXPECT_EQ(f.input().dotState(), c.dotState);
        EXPECT_EQ(f.input().curAlteration(), c.alteration);
        EXPECT_EQ(f.input().octaveShift(), c.octave);
        EXPECT_EQ(f.input().chordMode(), c.chordMode);
    }
    {
        SCOPED_TRACE("no editing keeps the selection keys");
        KeyFixture f(QStringLiteral("treble 4/4 c4 d e f |"), kEditingInteraction & ~512);
        f.range(f.noteIndex(0), f.noteIndex(2));
        f.type(QStringLiteral("Esc"));
        EXPECT_TRUE(f.view->selection().IsEmpty());
        f.type(QStringLiteral("Ctrl+A"));
        EXPECT_TRUE(f.view->selection().IsEmpty());
    }
}

// AltGr (Ctrl and Alt) types the third level of a key: the character step
// takes the key code for "+-*_.:,;" and digits, else the native virtual key:
// the main keyboard's plus and minus keys, letters and digits.
TEST(KeyboardKeysTest, AltGrFindsTheKeyByItsNativeCode)
{
    quint32 plus = 0;
    quint32 minus = 0;
    {
        KeyFixture probe;
        plus = probe.keyboard()->plusVirtualKey();
        minus = probe.keyboard()->minusVirtualKey();
    }
    const struct
    {
        const char* name;
        int key;
        quint32 virtualKey;
        const char* text;
        int alteration;
        int duration;
    } cases[] = {
        {"plus key", Qt::Key_AsciiTilde, plus, "~", 1, 2},
        {"minus key", Qt::Key_Backslash, minus, "\\", -1, 2},
        {"asterisk by code", Qt::Key_Asterisk, 0, "", 2, 2},
        {"digit by code", Qt::Key_8, 0, "", 0, 3},
        {"digit by native key", Qt::Key_BraceLeft, '8', "{", 0, 3},
        {"no native key", Qt::Key_BraceLeft, 0, "{", 0, 2},
        {"other native key", Qt::Key_At, 0xfe03, "@", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyFixture f;
        f.click(c.key, Qt::ControlModifier | Qt::AltModifier, QString::fromLatin1(c.text), 0, c.virtualKey);
        EXPECT_EQ(f.input().curAlteration(), c.alteration);
        EXPECT_EQ(f.input().curDuration(), c.duration);
    }
}

// Losing the focus or the window's activation ends a held Shift: the
// keyboard shift returns to 0 and a following letter is not shifted.
TEST(KeyboardKeysTest, FocusOutAndDeactivationEndTheKeyboardShift)
{
    for (QEvent::Type type : {QEvent::FocusOut, QEvent::WindowDeactivate}) {
        SCOPED_TRACE(type);
        KeyFixture f;
        f.send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, QString(), f.keyboard()->rightShiftScanCode());
        ASSERT_EQ(f.input().keyboardShift(), 1);
        if (type == QEvent::FocusOut) {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(f.view.get(), &out);
        } else {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(f.view.get(), &deactivate);
        }
        EXPECT_EQ(f.input().keyboardShift(), 0);
    }
}
