// Lyrics mode and the in-place editors of the score view's keyboard: text
// typed into the real syllable and stave-name editors, the keys that move on
// from syllable to syllable and from verse to verse, the undo steps the
// editors leave, and typed text kept out of the debug log.
#include "KeyboardEditFixture.h"

#include "fileformat/XmlNode.h"
#include "interact/KeyboardManager.h"
#include "interact/LineEditStyle.h"
#include "interact/MyLineEdit.h"
#include "interact/SyllableProxyWidget.h"
#include "items/ChordItem.h"
#include "items/StaveNameItem.h"
#include "layout/CStaveLayout.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace keyboardlyricstest {

// Only the text and the hyphen are set here; the other fields keep what a default LyricSyllable
// has.
LyricSyllable syllable(const QString& text, bool hyphen = false)
{
    LyricSyllable s;
    s.text = text;
    s.hyphen = hyphen;
    return s;
}

// Tests drive this fixture with keys from the base class and read the outcome from three places:
// the open editor's own text, the syllable stored on the chord, and the view's selection. The
// first two differ while an editor is open, since typed text reaches the chord only on a commit.
struct LyricsFixture : KeyboardEditFixture
{
    explicit LyricsFixture(const QStringList& systems = {QStringLiteral("treble 4/4 c4 d e f |")})
        : KeyboardEditFixture(systems)
    {
        // Switches on the thirty low keyboard flag bits, 0 to 29, so that no key is ignored
        // because of its flag.
        widget()->setKeyboardFlags(0x3FFFFFFF);
    }
    // Sets syllables of verse 0 on the chords of a system (an empty text leaves the chord without one)
    // and builds the pages again.
    void lyrics(const QStringList& texts, int system = 0)
    {
        // Writes straight to the model and leaves no undo step;
        // LeftAndRightAtTheEndsMoveToTheNeighbours relies on that when it expects an empty undo
        // name after calling this. The position in the list is the chord number: {"a", "", "b"}
        // fills chords 0 and 2. An empty text skips its chord and does not clear a syllable
        // already there.
        for (int i = 0; i < texts.size(); ++i) {
            if (!texts.at(i).isEmpty())
                chord(i, system)->SetVerse(0, syllable(texts.at(i)));
        }
        // The system is laid out before the pages are drawn, so that the drawn items already take
        // account of the new syllables.
        score->RelayoutSystem(system);
        for (int p = 0; p < impl()->pageCount(); ++p)
            widget()->forcePageDraw(p);
    }
    // Ctrl+L at the n-th chord.
    void enterLyrics(int n = 0, int system = 0)
    {
        // The cursor has to be placed first, because Ctrl+L opens the editor on the chord at the
        // cursor.
        cursorAt(n, system);
        click(Qt::Key_L, Qt::ControlModifier);
    }
    // Null both when no editor is open and when the open one is not a syllable editor, so a null
    // result alone does not prove that everything is closed; keys()->editor() tells that.
    MyLineEdit* lineEdit() const
    {
        SyllableProxyWidget* proxy = keys()->editor();
        return proxy ? dynamic_cast<MyLineEdit*>(proxy->widget()) : nullptr;
    }
    // The counterpart of lineEdit() for stave names, which are edited in a QTextEdit because they
    // may have several lines.
    QTextEdit* nameEdit() const
    {
        SyllableProxyWidget* proxy = keys()->editor();
        return proxy ? qobject_cast<QTextEdit*>(proxy->widget()) : nullptr;
    }
    // The chord whose item holds the open editor; null without one.
    NChord* editedChord() const
    {
        // The editor's proxy is a child item of the chord it edits, so the parent item leads back
        // to the model. A stave name's editor has another kind of parent and gives null.
        SyllableProxyWidget* proxy = keys()->editor();
        auto* item = proxy ? dynamic_cast<ChordItem*>(proxy->parentItem()) : nullptr;
        return item ? dynamic_cast<NChord*>(item->noteObj()) : nullptr;
    }
    QString text(int n, int verse = 0, int system = 0) const
    {
        // The result of GetVerse is ignored on purpose: without a syllable, s stays as constructed
        // and gives an empty text. ToEditText returns what the editor would show, so a stored
        // hyphen comes back as a character: text "Qxz" with the hyphen flag reads "Qxz-".
        LyricSyllable s;
        chord(n, system)->GetVerse(verse, s);
        return s.ToEditText(nullptr, nullptr);
    }
    // A copy of the state at the time of the call; fetch it again after every key.
    TSelection selection() const { return widget()->selection(); }
};

TEST(KeyboardLyrics, CtrlLOpensTheSyllableEditorAndEnterLeaves)
{
    LyricsFixture f;
    f.lyrics({QStringLiteral("Wol"), QStringLiteral("ke")});
    f.enterLyrics(0);
    ASSERT_TRUE(f.selection().lyricsMode);
    ASSERT_NE(f.lineEdit(), nullptr);
    EXPECT_EQ(f.editedChord(), f.chord(0));
    EXPECT_EQ(f.lineEdit()->text(), QStringLiteral("Wol"));
    // The text cursor starts in front of the text, so a single Left right after opening already
    // goes to the previous syllable.
    EXPECT_EQ(f.lineEdit()->cursorPosition(), 0);
    EXPECT_TRUE(f.keys()->isEditorOpen());
    // The editor's own parts: the wide text cursor and no context menu.
    EXPECT_EQ(f.lineEdit()->style()->pixelMetric(QStyle::PM_TextCursorWidth), 40);
    EXPECT_EQ(f.lineEdit()->contextMenuPolicy(), Qt::NoContextMenu);
    // The z value is checked on the chord's item, not on the proxy. Items have z 0 by default, so
    // 0.5 stacks this chord with its editor above such siblings.
    EXPECT_EQ(f.keys()->editor()->parentItem()->zValue(), 0.5);

    f.click(Qt::Key_Return);
    EXPECT_FALSE(f.selection().lyricsMode);
    EXPECT_EQ(f.keys()->editor(), nullptr);
    EXPECT_FALSE(f.keys()->isEditorOpen());
}

TEST(KeyboardLyrics, TypedSyllableIsOneUndoStep)
{
    LyricsFixture f;
    f.enterLyrics(1);
    ASSERT_NE(f.lineEdit(), nullptr);
    EXPECT_EQ(f.lineEdit()->text(), QString());
    // Counted with the editor already open, so the one step expected below is the commit made by
    // Return and nothing from opening.
    const int steps = f.undoIndex();
    f.type(QStringLiteral("Sonne"));
    EXPECT_EQ(f.lineEdit()->text(), QStringLiteral("Sonne"));
    EXPECT_EQ(f.text(1), QString());   // nothing stored while the editor is open
    f.click(Qt::Key_Return);
    EXPECT_EQ(f.text(1), QStringLiteral("Sonne"));
    EXPECT_EQ(f.undoIndex(), steps + 1);
    EXPECT_EQ(f.undoName(), QStringLiteral("Liedtext bearbeiten"));
    ASSERT_TRUE(f.undo());
    EXPECT_EQ(f.text(1), QString());
}

// The first syllable of a voice without lyrics gives the voice the lyrics
// placement of the score's edit option (automatic or manual) in the same undo
// step; a voice that has lyrics keeps its placement.
TEST(KeyboardLyrics, FirstSyllableOfAVoiceTakesTheScoresPlacementOption)
{
    // Placement 0 is automatic and 1 is manual, as the comparison with the "auto" attribute
    // further down shows.
    struct Case
    {
        bool autoPlacement;
        bool hadLyrics;
        int placementBefore;
        int placementAfter;
    };
    // Each row starts from the value that would expose a mistake. In the first two the voice
    // begins with the opposite of the option, so the change is visible; in the last two the option
    // asks for the other value, so overwriting a voice that has lyrics would show. For example
    // {true, true, 1, 1} would end with 0.
    const Case cases[] = {
        {true, false, 1, 0},
        {false, false, 0, 1},
        {true, true, 1, 1},
        {false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "auto placement " << c.autoPlacement << ", lyrics before " << c.hadLyrics);
        LyricsFixture f;
        f.score->useAutoPlacement = c.autoPlacement;
        // The earlier lyrics go on chord 0 while the test types on chord 1, so the voice has
        // lyrics but the edited chord still has none.
        if (c.hadLyrics)
            f.lyrics({QStringLiteral("Wol")});
        VozOvudo* voice = f.chord(1)->voice;
        // A voice without lyrics has an empty verse range, with firstVerse greater than lastVerse.
        ASSERT_EQ(voice->firstVerse <= voice->lastVerse, c.hadLyrics);
        voice->placement = c.placementBefore;
        // The placement was set directly on the voice, so the score's kept tree is brought into
        // line by hand before the edit starts from it.
        f.score->UpdateVoiceNode(0, 0, 0);
        f.enterLyrics(1);
        ASSERT_NE(f.lineEdit(), nullptr);
        const int steps = f.undoIndex();
        f.type(QStringLiteral("ke"));
        f.click(Qt::Key_Return);
        EXPECT_EQ(f.text(1), QStringLiteral("ke"));
        EXPECT_EQ(voice->placement, c.placementAfter);
        // The score's kept tree holds the voice's new settings.
        const XmlNode settings = f.score->VoiceNode(0, 0, 0).child("lyricsSettings");
        const char* kept = settings.isEmpty() ? nullptr : settings.getAttribute("placement");
        // A missing attribute counts as manual: kept is then null, the left side is false, and
        // that matches only a placement other than 0.
        EXPECT_EQ(kept && QByteArray(kept) == "auto", c.placementAfter == 0);
        EXPECT_EQ(f.undoIndex(), steps + 1);
        EXPECT_EQ(f.undoName(), QStringLiteral("Liedtext bearbeiten"));
        ASSERT_TRUE(f.undo());
        // Looked up again instead of reusing the pointer, so the check does not depend on the undo
        // keeping the same voice object.
        voice = f.chord(1)->voice;
        EXPECT_EQ(f.text(1), QString());
        EXPECT_EQ(voice->placement, c.placementBefore);
    }
}

// Pages built again without a change of the music (another page mode, the
// system bar, a host's refresh) take the editor's item with them: the typed
// syllable is stored first, as one step, instead of being lost (or of being
// stored while the items are half deleted). Lyrics mode goes on, so the
// editor may open again on the rebuilt page, with the stored text.
TEST(KeyboardLyrics, RebuiltPagesKeepTheTypedSyllable)
{
    const std::vector<std::pair<const char*, std::function<void(ZoreduvView*)>>> rebuilds = {
        {"page mode", [](ZoreduvView* v) { v->setPageMode(0); }},
        {"system bar", [](ZoreduvView* v) { v->setSystemBarVisible(false); }},
        {"host refresh", [](ZoreduvView* v) { v->invalidatePages(); }},
    };
    for (const auto& rebuild : rebuilds) {
        SCOPED_TRACE(rebuild.first);
        LyricsFixture f;
        f.enterLyrics(1);
        ASSERT_NE(f.lineEdit(), nullptr);
        const int steps = f.undoIndex();
        f.type(QStringLiteral("Mond"));
        rebuild.second(f.widget());
        f.settle();
        if (f.lineEdit())
            EXPECT_EQ(f.lineEdit()->text(), QStringLiteral("Mond"));
        EXPECT_EQ(f.text(1), QStringLiteral("Mond"));
        // Exactly one step also rules out a second commit of the same text by an editor that
        // opened again.
        EXPECT_EQ(f.undoIndex(), steps + 1);
        EXPECT_EQ(f.undoName(), QStringLiteral("Liedtext bearbeiten"));
    }
}

TEST(KeyboardLyrics, HyphenAtTheEndCommitsAndMovesOn)
{
    LyricsFixture f;
    f.enterLyrics(0);
    // The hyphen itself commits, without Return. It ends up as the hyphen flag and not in the
    // text, so "ly-" is stored as "ly".
    f.type(QStringLiteral("ly-"));
    LyricSyllable stored;
    ASSERT_TRUE(f.chord(0)->GetVerse(0, stored));
    EXPECT_EQ(stored.text, QStringLiteral("ly"));
    EXPECT_TRUE(stored.hyphen);
    // The cursor holds an object index of the voice, not a chord number, so noteIndex has to
    // convert chord 1.
    EXPECT_EQ(f.selection().cursor.object, f.noteIndex(1));
    EXPECT_TRUE(f.selection().lyricsMode);
    EXPECT_EQ(f.editedChord(), f.chord(1));
    EXPECT_EQ(f.undoName(), QStringLiteral("Liedtext bearbeiten"));
    // An underscore does the same with an extender (which also aligns the syllable left).
    f.type(QStringLiteral("ing_"));
    ASSERT_TRUE(f.chord(1)->GetVerse(0, stored));
    EXPECT_EQ(stored.text, QStringLiteral("ing"));
    EXPECT_TRUE(stored.extender);
    EXPECT_TRUE(stored.leftAligned);
    EXPECT_EQ(f.editedChord(), f.chord(2));
}

TEST(KeyboardLyrics, SpaceAtTheEndMovesOnAndInTheMiddleIsTyped)
{
    LyricsFixture f;
    f.enterLyrics(0);
    f.type(QStringLiteral("ab"));
    // Moves the text cursor from 2 to 1, so the blank lands between the letters and is kept as
    // text. Only a blank typed at the end moves on.
    f.click(Qt::Key_Left);
    f.type(QStringLiteral(" "));
    EXPECT_EQ(f.lineEdit()->text(), QStringLiteral("a b"));
    EXPECT_EQ(f.editedChord(), f.chord(0));
    f.click(Qt::Key_End);   // End is a navigation key: it commits and goes to the verse's last syllable
    EXPECT_EQ(f.text(0), QStringLiteral("a b"));
    f.enterLyrics(2);
    // The closing blank commits "x" without itself. Chord 3 has no syllable, which shows that the
    // move goes to the next chord and not to the next existing syllable.
    f.type(QStringLiteral("x "));
    EXPECT_EQ(f.text(2), QStringLiteral("x"));
    EXPECT_EQ(f.editedChord(), f.chord(3));
}

TEST(KeyboardLyrics, LeftAndRightAtTheEndsMoveToTheNeighbours)
{
    LyricsFixture f;
    f.lyrics({QStringLiteral("a"), QStringLiteral("bc"), QStringLiteral("d")});
    f.enterLyrics(1);
    ASSERT_EQ(f.editedChord(), f.chord(1));
    ASSERT_EQ(f.lineEdit()->cursorPosition(), 0);
    // Left at position 0: the previous syllable, with the text cursor at its end.
    f.click(Qt::Key_Left);
    EXPECT_EQ(f.selection().cursor.object, f.noteIndex(0));
    EXPECT_EQ(f.editedChord(), f.chord(0));
    EXPECT_EQ(f.lineEdit()->cursorPosition(), 1);
    // Inside the text the arrows move the text cursor; Right at its end goes to the next syllable.
    f.click(Qt::Key_Left);
    EXPECT_EQ(f.editedChord(), f.chord(0));
    EXPECT_EQ(f.lineEdit()->cursorPosition(), 0);
    // The first Right only takes the text cursor from 0 to 1 in "a"; the second finds it at the
    // end and changes the syllable. Arriving by Right puts the text cursor at 0, arriving by Left
    // puts it at the end.
    f.click(Qt::Key_Right);
    EXPECT_EQ(f.editedChord(), f.chord(0));
    EXPECT_EQ(f.lineEdit()->cursorPosition(), 1);
    f.click(Qt::Key_Right);
    EXPECT_EQ(f.editedChord(), f.chord(1));
    EXPECT_EQ(f.lineEdit()->cursorPosition(), 0);
    // Nothing was changed: no undo step.
    EXPECT_EQ(f.undoName(), QString());
}

TEST(KeyboardLyrics, EmptyVerseOpensAnEmptyEditorOnItsLine)
{
    LyricsFixture f;
    f.lyrics({QStringLiteral("a"), QStringLiteral("b")});
    f.enterLyrics(0);
    const double y0 = f.keys()->editor()->pos().y();
    f.click(Qt::Key_Down);
    EXPECT_EQ(f.selection().verse, 1);
    ASSERT_NE(f.lineEdit(), nullptr);
    EXPECT_EQ(f.lineEdit()->text(), QString());
    EXPECT_EQ(f.editedChord(), f.chord(0));
    // Scene coordinates grow downwards, so a larger y means that the second verse's editor sits
    // below the first one's.
    EXPECT_GT(f.keys()->editor()->pos().y(), y0);
    f.type(QStringLiteral("zwei"));
    // Moving to another verse commits like Return does: "zwei" is stored in verse 1 before the
    // editor opens on verse 0.
    f.click(Qt::Key_Up);
    EXPECT_EQ(f.text(0, 1), QStringLiteral("zwei"));
    EXPECT_EQ(f.selection().verse, 0);
    EXPECT_EQ(f.lineEdit()->text(), QStringLiteral("a"));
}

TEST(KeyboardLyrics, CtrlDownInTheLastSystemLeavesLyricsMode)
{
    // Two systems allow one move: the first Ctrl+Down goes from system 0 to the first chord of
    // system 1, and the second finds no further system.
    LyricsFixture f({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("treble 4/4 g4 a b c' |")});
    f.lyrics({QStringLiteral("a")}, 0);
    f.lyrics({QStringLiteral("b")}, 1);
    f.enterLyrics(0, 0);
    f.click(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(f.selection().lyricsMode);
    EXPECT_EQ(f.selection().cursor.system, 1);
    EXPECT_EQ(f.editedChord(), f.chord(0, 1));
    f.click(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_FALSE(f.selection().lyricsMode);
    EXPECT_EQ(f.keys()->editor(), nullptr);
}

TEST(KeyboardLyrics, EscapeDropsTheTypedSyllable)
{
    LyricsFixture f;
    f.lyrics({QStringLiteral("alt")});
    f.enterLyrics(0);
    f.type(QStringLiteral("neu"));
    // Taken after typing, which is enough because typed letters stay in the editor until a commit.
    const int steps = f.undoIndex();
    f.click(Qt::Key_Escape);
    EXPECT_FALSE(f.selection().lyricsMode);
    EXPECT_EQ(f.text(0), QStringLiteral("alt"));
    EXPECT_EQ(f.undoIndex(), steps);
}

TEST(KeyboardLyrics, WithoutLyricsFlagTheKeysDoNothing)
{
    LyricsFixture f;
    f.enterLyrics(0);
    ASSERT_NE(f.lineEdit(), nullptr);
    // Keeps keyboard input (8) and editing (512) and drops the lyrics bit. This has to follow
    // enterLyrics, since the test needs an editor that is already open; afterwards even Return is
    // ignored and lyrics mode stays on.
    f.widget()->setInteractionFlags(0x200 | 0x8);
    f.type(QStringLiteral("ab"));
    f.click(Qt::Key_Return);
    EXPECT_TRUE(f.selection().lyricsMode);
    EXPECT_EQ(f.lineEdit()->text(), QString());
}

TEST(KeyboardLyrics, TypedLyricsNeverReachTheDebugLog)
{
    // Static because a Qt message handler is a plain function pointer, so the lambda cannot
    // capture a local. It is cleared because a static list would keep its lines if the test ran
    // again in the same process.
    static QStringList captured;
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        captured << m;
    });
    {
        // The fixture lives in an inner block so that messages from its destruction are captured
        // too. The block uses EXPECT only: an ASSERT would return early and leave the handler
        // installed.
        LyricsFixture f;
        f.enterLyrics(0);
        f.type(QStringLiteral("Qxz-Jvq "));
        f.click(Qt::Key_Return);
        EXPECT_EQ(f.text(0), QStringLiteral("Qxz-"));
        EXPECT_EQ(f.text(1), QStringLiteral("Jvq"));
        // A key without text is written.
        f.click(Qt::Key_F9);
    }
    qInstallMessageHandler(previous);
    const QString log = captured.join(QLatin1Char('\n'));
    // Shows that key lines really reach the log, here "nChar 0x1000038"; without it the checks for
    // absent text would also pass on an empty log.
    EXPECT_TRUE(log.contains(QStringLiteral("nChar 0x%1").arg(int(Qt::Key_F9), 0, 16))) << qPrintable(log);
    // Pairs of letters are searched instead of whole words, so a fragment of a syllable is found
    // as well.
    for (const QString& word : {QStringLiteral("Qx"), QStringLiteral("xz"), QStringLiteral("Jv"), QStringLiteral("vq")})
        EXPECT_FALSE(log.contains(word, Qt::CaseInsensitive)) << qPrintable(word);
    // A letter's key code would give the text away just as well; Q would appear as "nChar 0x51".
    // The match must end at a line end, otherwise a longer code starting with the same digits
    // would count.
    for (const QChar c : QStringLiteral("QXZJV")) {
        const QString line = QStringLiteral("nChar 0x%1").arg(c.unicode(), 0, 16);
        EXPECT_FALSE(log.contains(line + QLatin1Char('\n')) || log.endsWith(line)) << qPrintable(line);
    }
    EXPECT_FALSE(log.contains(QStringLiteral("SetKeyDown")));
}

// ---- stave names

struct NameFixture : LyricsFixture
{
    // The system shows names (bits: 0x20 full names, 0x10 abbreviations).
    explicit NameFixture(int bits, const QString& name, const QString& pair = QString())
    {
        ::System* system = score->System(0);
        // Clears both name kinds before setting the wanted ones and leaves the system's other
        // flags alone. With 0x00 no names are shown, with 0x30 both kinds.
        system->flags = (system->flags & ~quint32(::System::InstrNotationMask)) | quint32(bits);
        score->layout.multiPartByName = true;
        score->layout.multiPartByAbbrev = true;
        // Only bits equal to 0x10 fill the abbreviations; 0x20, 0x00 and 0x30 all put the texts
        // into the full names.
        CStaveLayout* layout = system->GetStave(0)->Layout();
        (bits == 0x10 ? layout->abbrev : layout->name) = name.toStdWString();
        (bits == 0x10 ? layout->pairAbbrev : layout->pairName) = pair.toStdWString();
        // Drawn only now, after flags and names are set, so that the name items are built from
        // them.
        for (int p = 0; p < impl()->pageCount(); ++p)
            widget()->forcePageDraw(p);
        cursorAt(0);
    }
    std::wstring& stored(bool abbrev = false, bool pair = false) const
    {
        // The layout is fetched on each call, so the reference is current after an undo; do not
        // keep it across edits.
        CStaveLayout* layout = score->System(0)->GetStave(0)->Layout();
        return pair ? (abbrev ? layout->pairAbbrev : layout->pairName) : (abbrev ? layout->abbrev : layout->name);
    }
};

TEST(KeyboardStaveNames, EnterStoresTheChangedNameAsOneStep)
{
    NameFixture f(0x20, QStringLiteral("Flöte"));
    QSignalSpy finished(f.widget(), &ZoreduvView::si_staveNameEditFinished);
    ASSERT_TRUE(f.widget()->startStavenameEdit());
    ASSERT_NE(f.nameEdit(), nullptr);
    EXPECT_EQ(f.nameEdit()->toPlainText(), QStringLiteral("Flöte"));
    EXPECT_TRUE(f.impl()->editHint().startsWith(QStringLiteral("Instrumentenbezeichnung bearbeiten")));
    const int steps = f.undoIndex();
    // The text is appended, giving "Flöte 1": unlike a syllable editor, the name editor starts
    // with the text cursor at the end.
    f.type(QStringLiteral(" 1"));
    f.click(Qt::Key_Return);
    EXPECT_EQ(f.keys()->editor(), nullptr);
    EXPECT_EQ(QString::fromStdWString(f.stored()), QStringLiteral("Flöte 1"));
    EXPECT_EQ(f.undoIndex(), steps + 1);
    EXPECT_EQ(f.undoName(), QStringLiteral("Instrumentenbezeichnung bearbeiten"));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(f.impl()->editHint(), QString());
    ASSERT_TRUE(f.undo());
    EXPECT_EQ(QString::fromStdWString(f.stored()), QStringLiteral("Flöte"));
}

TEST(KeyboardStaveNames, CtrlEnterMakesATwoLineCentredName)
{
    NameFixture f(0x10, QStringLiteral("Fl."));
    ASSERT_TRUE(f.widget()->startStavenameEdit());
    EXPECT_TRUE(f.impl()->editHint().startsWith(QStringLiteral("Abgekürzte Instrumentenbezeichnung")));
    f.click(Qt::Key_Return, Qt::ControlModifier);
    f.type(QStringLiteral("1"));
    QTextEdit* edit = f.nameEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Fl.\n1"));
    // Alignment belongs to each text block, so the line made by Ctrl+Enter has to be centred as
    // well as the first.
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        EXPECT_TRUE(b.blockFormat().alignment() & Qt::AlignHCenter);
    // The keypad's Enter, which has a key code of its own, must finish the edit just like Return.
    f.click(Qt::Key_Enter);
    EXPECT_EQ(QString::fromStdWString(f.stored(true)), QStringLiteral("Fl.\n1"));
}

TEST(KeyboardStaveNames, EscapeAndUnchangedEnterLeaveNoStep)
{
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
        SCOPED_TRACE(key);
        NameFixture f(0x20, QStringLiteral("Oboe"));
        QSignalSpy finished(f.widget(), &ZoreduvView::si_staveNameEditFinished);
        // Counted before the editor opens, so a step made by opening it would be noticed too.
        const int steps = f.undoIndex();
        ASSERT_TRUE(f.widget()->startStavenameEdit());
        // Only the Escape case changes the text: Escape has to discard a change, while Return has
        // to notice that there is none. Both still report the end of the edit once.
        if (key == Qt::Key_Escape)
            f.type(QStringLiteral("x"));
        f.click(key);
        EXPECT_EQ(f.keys()->editor(), nullptr);
        EXPECT_EQ(QString::fromStdWString(f.stored()), QStringLiteral("Oboe"));
        EXPECT_EQ(f.undoIndex(), steps);
        EXPECT_EQ(finished.count(), 1);
    }
}

TEST(KeyboardStaveNames, AnEmptyNameEditsThePairName)
{
    NameFixture f(0x20, QString(), QStringLiteral("Klavier"));
    ASSERT_TRUE(f.widget()->startStavenameEdit());
    EXPECT_TRUE(f.keys()->editor()->editsAlternative());
    EXPECT_EQ(f.nameEdit()->toPlainText(), QStringLiteral("Klavier"));
    const int steps = f.undoIndex();
    f.click(Qt::Key_Return);
    EXPECT_EQ(f.undoIndex(), steps);   // unchanged pair name: compared with itself, nothing stored
    ASSERT_TRUE(f.widget()->startStavenameEdit());
    // The stave's own name is still empty, so the second edit opens on the pair name again and
    // must write back there, leaving the own name empty.
    f.type(QStringLiteral("e"));
    f.click(Qt::Key_Return);
    EXPECT_EQ(QString::fromStdWString(f.stored(false, true)), QStringLiteral("Klaviere"));
    EXPECT_TRUE(f.stored().empty());
}

TEST(KeyboardStaveNames, NoEditorWithoutANameKind)
{
    NameFixture none(0x00, QStringLiteral("Viola"));   // no stave name item at all
    EXPECT_FALSE(none.widget()->startStavenameEdit());
    NameFixture both(0x30, QStringLiteral("Viola"));   // an item, but the system shows both kinds
    EXPECT_FALSE(both.widget()->startStavenameEdit());
    EXPECT_EQ(both.keys()->editor(), nullptr);
    const int steps = both.undoIndex();
    // With no editor open, Return must not be taken for the end of a name edit.
    both.click(Qt::Key_Return);
    EXPECT_EQ(both.undoIndex(), steps);
}

TEST(KeyboardStaveNames, ARefreshCommitsTheTypedName)
{
    NameFixture f(0x20, QStringLiteral("Horn"));
    ASSERT_TRUE(f.widget()->startStavenameEdit());
    f.type(QStringLiteral(" in F"));
    // The refresh closes the editor as Return would, not as Escape would: the typed text is kept.
    f.keys()->refreshSelectionItems();
    f.settle();
    EXPECT_EQ(f.keys()->editor(), nullptr);
    EXPECT_EQ(QString::fromStdWString(f.stored()), QStringLiteral("Horn in F"));
}

TEST(KeyboardEditors, ProxyDrawsTheEditorWithAFrame)
{
    LyricsFixture f;
    f.lyrics({QStringLiteral("Licht")});
    f.enterLyrics(0);
    SyllableProxyWidget* proxy = f.keys()->editor();
    ASSERT_NE(proxy, nullptr);
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    // Starting fully transparent lets any pixel with alpha above 0 count as painted.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        const QRectF r = proxy->boundingRect();
        // Maps the proxy's bounding rectangle onto the whole image. The later translate acts first
        // on the coordinates, moving the top left corner to 0,0 before scaling; a width of 50
        // would be scaled by 4.
        p.scale(image.width() / r.width(), image.height() / r.height());
        p.translate(-r.topLeft());
        proxy->paint(&p, nullptr, nullptr);
    }
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    // The limit is 400 pixels, what a top and a bottom line of one pixel each would cover. The
    // next check looks at the middle of the left edge, so the frame must reach the side too.
    EXPECT_GT(drawn, image.width() * 2);   // at least the frame
    EXPECT_GT(qAlpha(image.pixel(0, image.height() / 2)), 0);
}

} // namespace keyboardlyricstest
