// Typing into the score tool's editing window ("ondivo_score open --edit
// FILE") on a virtual screen, as a user does: the keys go to the window, not
// to a widget picked by the test, so the focus has to be on the score view
// and the menu's shortcuts take the keys they own. Notes typed by letter, a
// lyric through Ctrl+L, held-letter corrections (O with Up moves a note a
// step, N with Up lengthens its stem), Ctrl+Z through the editing menu and
// Ctrl+S writing the file back; the score is checked in the compact text
// form before and after it is read again. The screen is grabbed once to see
// that the window draws the music it shows.
#include "../../support/TestSupport.h"
#include "../../support/VirtualScreen.h"

#include "ScoreText.h"
#include "ScoreWindow.h"
#include "ScoreWindowTestSupport.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "interact/KeyboardManager.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>


namespace scoretoolkeyboardonscreentest {

constexpr const char* kChildMarker = "ONDIVO_SCORE_TOOL_KEYBOARD_ON_SCREEN";

// The score the window opens: one system of four quarters in C major.
const char* const kMusic = "treble 4/4 c4 d e f |";

// The keys reach the window as the window system hands them over: through
// the application's shortcut map to the widget with the focus.
void key(QWindow* window, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(window, k, mods);
    QCoreApplication::processEvents();
}

void typeText(QWindow* window, const QString& text)
{
    for (const QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
        QCoreApplication::processEvents();
    }
}

// A letter held while other keys are clicked, then released.
void hold(QWindow* window, Qt::Key letter, const QList<Qt::Key>& keys)
{
    QTest::keyPress(window, letter);
    QCoreApplication::processEvents();
    for (Qt::Key k : keys)
        key(window, k);
    QTest::keyRelease(window, letter);
    QCoreApplication::processEvents();
}

const Score* scoreOf(const ZoreduvDoc* doc)
{
    return ZoreduvDoc::score(doc);
}

QString music(const ZoreduvDoc* doc)
{
    return scoretext::compactSystems(*scoreOf(doc)).join(QStringLiteral(" / "));
}

// The n-th chord or rest of the first voice.
NChord* chordAt(const ZoreduvDoc* doc, int n)
{
    VozOvudo* voice = scoreOf(doc)->System(0)->GetStave(0)->GetVoice(0);
    for (int i = 0; i < voice->NNoteObjs(); ++i) {
        NoteObj* obj = voice->GetNoteObj(i);
        if ((obj->Type() == NoteObj::TypeChord || obj->Type() == NoteObj::TypeRest) && n-- == 0)
            return obj->Type() == NoteObj::TypeChord ? static_cast<NChord*>(obj) : nullptr;
    }
    return nullptr;
}

QString syllableOf(const ZoreduvDoc* doc, int n)
{
    NChord* chord = chordAt(doc, n);
    LyricSyllable s;
    if (!chord || !chord->GetVerse(0, s))
        return QString();
    return s.ToEditText(nullptr, nullptr);
}

QString undoName(const ZoreduvDoc* doc)
{
    QString name;
    return doc->undoState(&name) ? name : QString();
}

// Ctrl+Home, then Right until the cursor stands on the n-th chord (past the
// leading signatures); false when it does not get there.
bool toNote(QWindow* window, ZoreduvView* view, int n)
{
    key(window, Qt::Key_Home, Qt::ControlModifier);
    const ZoreduvDoc* doc = ZoreduvView::impl(view)->doc();
    for (int presses = 0; presses < 8; ++presses) {
        const TSelection sel = view->selection();
        const VozOvudo* voice = scoreOf(doc)->VoiceAt(sel.cursor);
        if (voice && voice->GetNoteObj(sel.cursor.object) == chordAt(doc, n))
            return true;
        key(window, Qt::Key_Right);
    }
    ADD_FAILURE() << "the cursor did not reach note " << n;
    return false;
}

// The view's viewport in the screen's pixels.
QRect viewportOnScreen(ZoreduvView* view)
{
    const double ratio = view->window()->windowHandle()->devicePixelRatio();
    const QPoint topLeft = view->viewport()->mapToGlobal(QPoint(0, 0));
    const QSize size = view->viewport()->size();
    return QRect(QPoint(qRound(topLeft.x() * ratio), qRound(topLeft.y() * ratio)),
                 QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)));
}

bool grabViewport(ZoreduvView* view, QImage* image)
{
    QImage screen;
    QString error;
    if (!testsupport::grabScreen(qEnvironmentVariable("DISPLAY"), &screen, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    *image = screen.copy(viewportOnScreen(view));
    return !image->isNull();
}

// Whether two pictures of one size differ anywhere.
bool differs(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return true;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if ((a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu))
                return true;
        }
    }
    return false;
}

} // namespace scoretoolkeyboardonscreentest

TEST(ScoreToolKeyboardOnScreen, NotesLyricsAndCorrectionsAreTypedAndSaved)
{
    using namespace scoretoolkeyboardonscreentest;
    ONDIVO_REQUIRE_PRESENT(testsupport::VirtualScreen::missingTools());
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start(1000, 1009, QStringLiteral("1280x1024x24"))) << qPrintable(screen.errorText());
    EXPECT_TRUE(screen.runTestsOnScreen(QStringLiteral("ScoreToolKeyboardOnScreenChild.*"), kChildMarker, 1, {},
                                        180000));
}

TEST(ScoreToolKeyboardOnScreenChild, TypeCorrectUndoAndSave)
{
    using namespace scoretoolkeyboardonscreentest;
    if (!qEnvironmentVariableIsSet(kChildMarker))
        GTEST_SKIP() << "runs only on the virtual screen of ScoreToolKeyboardOnScreen";
    ASSERT_EQ(QStringLiteral("xcb"), QGuiApplication::platformName());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("lied.zrdx"));
    Zoreduv library(QStringLiteral("de"), QStringLiteral(ONDIVO_BIN_DIR "/plugins"));
    ASSERT_TRUE(scorewindowtestsupport::writeTextFormScore(path, QString::fromLatin1(kMusic)));

    // As "ondivo_score open --edit lied.zrdx" opens it.
    ZoreduvDoc* doc = library.openDoc(path);
    ASSERT_NE(doc, nullptr) << library.lastError().toStdString();
    const QString opened = music(doc);
    EXPECT_EQ(opened, QStringLiteral("treble 4/4 c4 d4 e4 f4 |"));
    QString typed;
    QString corrected;
    {
        ScoreWindow window(doc, true);
        window.setWindowTitle(QFileInfo(path).fileName());
        window.setSaveTarget(&library, path);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWindow* handle = window.windowHandle();
        ZoreduvView* view = window.view();
        // The keys of the window go to the score view.
        ASSERT_TRUE(testsupport::waitUntil([view]() { return QApplication::focusWidget() == view; }))
            << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                 : "nothing");
        // The cursor blinks (every half second, while the view has the focus)
        // and would make any two pictures differ: the screen is grabbed by a
        // program of its own that, on a busy machine, takes longer than a
        // blink, so the cursor stays shown while pictures are compared.
        KeyboardManager* keys = ZoreduvView::impl(view)->keyboardManager();
        keys->setCursorForcedVisible(true);
        // The page as drawn before typing: two grabs in a row that agree and show more than one colour.
        QImage before;
        ASSERT_TRUE(testsupport::waitUntil(
            [&]() {
                QImage first;
                if (!grabViewport(view, &first) || testsupport::sampledColourCount(first) <= 1)
                    return false;
                QTest::qWait(150);
                return grabViewport(view, &before) && !differs(first, before);
            },
            120000))
            << "the window did not draw its page";

        // Ctrl+End to the end of the score, then three notes by their letters;
        // Ctrl+Z through the editing menu takes the last one back.
        key(handle, Qt::Key_End, Qt::ControlModifier);
        typeText(handle, QStringLiteral("gah"));
        EXPECT_EQ(music(doc), QStringLiteral("treble 4/4 c4 d4 e4 f4 | g,4 a,4 b,4"));
        EXPECT_EQ(undoName(doc), QStringLiteral("Note einfügen"));
        key(handle, Qt::Key_Z, Qt::ControlModifier);
        typed = music(doc);
        EXPECT_EQ(typed, QStringLiteral("treble 4/4 c4 d4 e4 f4 | g,4 a,4"));

        // The screen shows what was typed: the view's picture changes where
        // the notes went (the pixels themselves are not compared).
        QImage after;
        EXPECT_TRUE(testsupport::waitUntil([&]() { return grabViewport(view, &after) && differs(before, after); },
                                           120000))
            << "the typed notes were not drawn";
        EXPECT_GT(testsupport::sampledColourCount(after), 1);
        // The cursor blinks again as the tool has it.
        keys->setCursorForcedVisible(false);

        // A lyric on the first note: Ctrl+L opens the syllable editor at the
        // cursor, the letters go into it, Return stores it as one step.
        ASSERT_TRUE(toNote(handle, view, 0));
        key(handle, Qt::Key_L, Qt::ControlModifier);
        ASSERT_TRUE(view->selection().lyricsMode);
        ASSERT_TRUE(keys->isEditorOpen());
        typeText(handle, QStringLiteral("Lied"));
        key(handle, Qt::Key_Return);
        EXPECT_FALSE(view->selection().lyricsMode);
        EXPECT_FALSE(keys->isEditorOpen());
        EXPECT_EQ(syllableOf(doc, 0), QStringLiteral("Lied"));
        EXPECT_EQ(undoName(doc), QStringLiteral("Liedtext bearbeiten"));

        // O held with Up moves the note at the cursor a step up, N held with
        // Up lengthens the stem of the second note: one named step each.
        ASSERT_TRUE(toNote(handle, view, 0));
        hold(handle, Qt::Key_O, {Qt::Key_Up});
        EXPECT_EQ(music(doc), QStringLiteral("treble 4/4 d4 d4 e4 f4 | g,4 a,4"));
        ASSERT_TRUE(toNote(handle, view, 1));
        NChord* second = chordAt(doc, 1);
        ASSERT_NE(second, nullptr);
        const int stem = second->DeltaStemLength();
        hold(handle, Qt::Key_N, {Qt::Key_Up, Qt::Key_Up});
        EXPECT_EQ(undoName(doc), QStringLiteral("Korrektur Balken/Hals/Pausenposition"));
        EXPECT_NE(chordAt(doc, 1)->DeltaStemLength(), stem);
        corrected = music(doc);
        EXPECT_EQ(corrected, QStringLiteral("treble 4/4 d4 d4 e4 f4 | g,4 a,4"));
        EXPECT_EQ(syllableOf(doc, 0), QStringLiteral("Lied"));

        // Ctrl+S writes the file back.
        key(handle, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(window.notice().contains(QStringLiteral("gespeichert"))) << window.notice().toStdString();
    }
    library.closeDoc(doc);

    // What the file holds now.
    ZoreduvDoc* saved = library.openDoc(path);
    ASSERT_NE(saved, nullptr) << library.lastError().toStdString();
    EXPECT_EQ(music(saved), corrected);
    EXPECT_EQ(syllableOf(saved, 0), QStringLiteral("Lied"));
    library.closeDoc(saved);
}
