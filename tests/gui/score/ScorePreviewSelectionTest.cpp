// Selections between the transcription and the live score preview, the
// preview's clicks, hovering and tone drags.

#include "ScorePreviewFixture.h"

#include "document/VoiceTable.h"
#include "edit/RecogEditor.h"
#include "edit/RecogSel.h"
#include "export/VoiceChordModel.h"

#include "Wait.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

using scorepreviewtest::PreviewFixture;

namespace {

// Voice 0: a three-note chord, a tone tied over the bar line, quarters;
// voice 1 (second staff): a half note and quarters.
QString ScorePreviewSelectionTest_piece()
{
    return QStringLiteral("staves treble bass\n"
                          "voice 0: 60@0-1/4 64@0-1/4 67@0-1/4 69@1/4-1/2 71@1/2-5/4 72@5/4-3/2 74@3/2-2\n"
                          "voice 1: 48@0-1/2 43@1/2-3/4 45@3/4-1 48@1-2\n");
}

class SelectionFixture : public PreviewFixture
{
protected:
    void openPiece()
    {
        open(ScorePreviewSelectionTest_piece());
        view->setDisplayMode(RecogView::DisplayRecog);
        for (int page = 0; page < scoreDoc()->numPages(); ++page)
            drawPage(page);
        QApplication::processEvents();
    }

    TPos posOf(CFraction t, int stave, int voice) const
    {
        TPos p;
        RecogDoc::rhythmTToScorePos(p, scoreDoc(), t, stave, voice);
        return p;
    }

    void selectTones(const QVector<RecogSelTone>& tones, int anchorVoice, CFraction position)
    {
        RecogSel sel;
        sel.setTones(tones);
        sel.anchorVoice = anchorVoice;
        sel.position = position;
        view->setSelection(sel, false);
        QApplication::processEvents();
    }

    // The score selection's chord entries as (time, stave, mask) for comparison.
    QVector<QVector<int>> scoreNotes() const
    {
        QVector<QVector<int>> out;
        for (const TPos& p : scoreView()->selection().notes) {
            const CFraction t = doc->scorePosToRhythmT(scoreDoc(), p, false);
            out.append({ int(std::lround(t.toDouble() * 16)), p.stave, p.headMask });
        }
        return out;
    }

    // Holds the left button in an empty part of the score view, as a user
    // selecting with the mouse does.
    QPoint holdLeftButton()
    {
        QWidget* viewport = scoreView()->viewport();
        const QPoint at(2, viewport->height() - 2);
        QCursor::setPos(viewport->mapToGlobal(at));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(viewport, &enter);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        return at;
    }

    void releaseLeftButton(const QPoint& at)
    {
        QTest::mouseRelease(scoreView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }

    // The score view's selection as the user's mouse would have made it.
    void userSelectsInScore(const TSelection& sel)
    {
        scoreView()->setSelection(sel, false, true);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(SelectionFixture, TranscriptionSelectionShowsAsNotesInTheScore)
{
    openPiece();
    struct Case {
        const char* name;
        QVector<RecogSelTone> tones;
        QVector<QVector<int>> notes; // time in sixteenths, stave, head mask
    };
    const int headOf64 = doc->voiceChords().voiceChords.at(0).at(0).noteIndexOfTone(1);
    ASSERT_GE(headOf64, 0);
    const Case cases[] = {
        { "one note of the chord", { { 0, 1 } }, { { 0, 0, 1 << headOf64 } } },
        { "the whole chord", { { 0, 0 }, { 0, 1 }, { 0, 2 } }, { { 0, 0, -1 } } },
        // 71 from 1/2 to 5/4: a half in bar 1 tied to a quarter in bar 2.
        { "a tied tone", { { 0, 4 } }, { { 8, 0, -1 }, { 16, 0, -1 } } },
        { "two voices", { { 0, 3 }, { 1, 0 } }, { { 0, 1, -1 }, { 4, 0, -1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor stands elsewhere, so no block is shown.
        selectTones(c.tones, 0, CFraction(7, 4));
        QVector<QVector<int>> notes = scoreNotes();
        std::sort(notes.begin(), notes.end());
        QVector<QVector<int>> expected = c.notes;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(notes, expected);
    }
}

TEST_F(SelectionFixture, ABlockFromTheCursorCornerShowsAsARange)
{
    openPiece();
    ASSERT_TRUE(view->isEditInputActive());
    // Every note of both voices in [0, 1/2): voice 0 the chord and 69, voice 1 the half note.
    const QVector<RecogSelTone> block{ { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 0 } };
    selectTones(block, 0, CFraction(0, 1));
    const TSelection sel = scoreView()->selection();
    EXPECT_TRUE(sel.notes.isEmpty());
    EXPECT_EQ(doc->scorePosToRhythmT(scoreDoc(), sel.cursor, false), CFraction(0, 1));
    EXPECT_EQ(sel.cursor.stave, 0);
    EXPECT_EQ(sel.anchor.stave, 1);
    EXPECT_EQ(doc->scorePosToRhythmT(scoreDoc(), sel.anchor, false), CFraction(1, 2));

    // One note of the block left out: single notes instead.
    selectTones({ { 0, 0 }, { 0, 2 }, { 0, 3 }, { 1, 0 } }, 0, CFraction(0, 1));
    const TSelection notes = scoreView()->selection();
    // Two heads of the chord, 69 and voice 1's half note.
    EXPECT_EQ(notes.notes.size(), 3);
}

TEST_F(SelectionFixture, ScoreSelectionTakesATiedToneOnlyWithAllItsChords)
{
    openPiece();
    struct Case {
        const char* name;
        CFraction from;
        CFraction to;
        QVector<RecogSelTone> tones;
    };
    // The tied tone 71 covers the chords at 1/2 and 1.
    const Case cases[] = {
        { "first half of the tie", CFraction(1, 2), CFraction(1, 1), {} },
        { "both chords of the tie", CFraction(1, 2), CFraction(5, 4), { { 0, 4 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectTones({}, 0, CFraction(0, 1));
        const QPoint at = holdLeftButton();
        TSelection sel;
        sel.anchor = posOf(c.from, 0, 0);
        sel.cursor = posOf(c.to, 0, 0);
        userSelectsInScore(sel);
        const RecogSel q = view->selection();
        EXPECT_EQ(q.isTones() ? q.selTones : QVector<RecogSelTone>(), c.tones);
        EXPECT_EQ(q.anchorVoice, 0);
        releaseLeftButton(at);
    }
}

TEST_F(SelectionFixture, AltClicksToggleAndRightClicksPreselect)
{
    openPiece();
    ASSERT_TRUE(view->canEdit());
    const TPos chord = posOf(CFraction(0, 1), 0, 0);
    const QVector<RecogSelTone> all{ { 0, 0 }, { 0, 1 }, { 0, 2 } };

    // Alt-click on a fully selected chord deselects it.
    selectTones(all, 0, CFraction(0, 1));
    widget->on_chordClicked(chord, -1, Qt::LeftButton, Qt::AltModifier);
    EXPECT_FALSE(view->selection().isTones());
    // On a partly selected chord it selects the rest.
    selectTones({ { 0, 1 } }, 0, CFraction(0, 1));
    widget->on_chordClicked(chord, -1, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(view->selection().selTones, all);
    // Without Alt a left click changes nothing.
    selectTones({ { 0, 1 } }, 0, CFraction(0, 1));
    widget->on_chordClicked(chord, -1, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(view->selection().selTones, QVector<RecogSelTone>{ RecogSelTone(0, 1) });

    // A right click on an unselected chord selects it first ...
    selectTones({ { 0, 3 } }, 0, CFraction(0, 1));
    widget->on_chordClicked(chord, -1, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(view->selection().selTones, all);
    EXPECT_EQ(view->selection().position, CFraction(0, 1));
    // ... on a (partly) selected one it keeps the selection.
    selectTones({ { 0, 1 }, { 0, 3 } }, 0, CFraction(1, 4));
    widget->on_chordClicked(chord, -1, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(view->selection().selTones, (QVector<RecogSelTone>{ { 0, 1 }, { 0, 3 } }));
    // A right click on one unselected head selects exactly that tone.
    const int headOf67 = doc->voiceChords().voiceChords.at(0).at(0).noteIndexOfTone(2);
    widget->on_chordClicked(chord, headOf67, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(view->selection().selTones, QVector<RecogSelTone>{ RecogSelTone(0, 2) });
}

TEST_F(SelectionFixture, HoveringAChordLightsItsTones)
{
    openPiece();
    const TPos chord = posOf(CFraction(0, 1), 0, 0);
    widget->on_chordHoverEnter(chord, -1);
    EXPECT_EQ(view->lightingTones(), (QVector<RecogSelTone>{ { 0, 0 }, { 0, 1 }, { 0, 2 } }));
    EXPECT_EQ(view->lightingColor(), QColor(QStringLiteral("#20000000")));
    EXPECT_TRUE(view->rhythmTScaleState().onTones);
    EXPECT_EQ(view->rhythmTScaleState().pitchLow, 60);
    EXPECT_EQ(view->rhythmTScaleState().pitchHigh, 67);
    widget->on_chordHoverLeave();
    EXPECT_TRUE(view->lightingTones().isEmpty());
    EXPECT_EQ(view->rhythmTScaleState(), RhythmTScaleState());
}

TEST_F(SelectionFixture, DraggingANoteHeadFilesOneToneMove)
{
    openPiece();
    RecogEditor* editor = doc->editor();
    ASSERT_NE(editor, nullptr);
    const int steps = editor->stepCount();
    const int pitch = doc->result().tones.at(0).at(3).pitch;

    // The press lands on the head of 69 (the score view hands its selection over).
    const QPoint at = holdLeftButton();
    TSelection sel;
    sel.cursor = posOf(CFraction(1, 4), 0, 0);
    sel.Reset();
    sel.head = 0;
    userSelectsInScore(sel);
    ASSERT_TRUE(widget->isToneDragging());
    EXPECT_EQ(view->selection().selTones, QVector<RecogSelTone>{ RecogSelTone(0, 3) });
    // Upwards by two staff spaces and back down to one; released.
    QWidget* viewport = scoreView()->viewport();
    for (const int dy : { 40, 30 }) {
        const QPoint p = at - QPoint(0, dy);
        QCursor::setPos(viewport->mapToGlobal(p));
        QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at - QPoint(0, 30));
    QApplication::processEvents();
    EXPECT_FALSE(widget->isToneDragging());
    EXPECT_EQ(editor->stepCount(), steps + 1);
    EXPECT_GT(doc->result().tones.at(0).at(3).pitch, pitch);
}

TEST_F(SelectionFixture, ToneInsertPositionsComeFromTheStaffUnderThePoint)
{
    openPiece();
    // The middle of the treble staff in the second bar.
    TSelection sel;
    sel.cursor = posOf(CFraction(5, 4), 0, 0);
    sel.Reset();
    const QRect cursor = scoreView()->viewportTransform().mapRect(QRectF(scoreView()->cursorRect(sel))).toRect();
    ASSERT_TRUE(cursor.isValid());
    int voice = -1;
    CFraction t(0, 1);
    int pitch = 0;
    ASSERT_TRUE(widget->toneInsertPosAt(cursor.center(), -1, voice, t, pitch));
    EXPECT_EQ(voice, 0);
    EXPECT_GE(t, CFraction(1, 1));
    EXPECT_LT(t, CFraction(2, 1));
    EXPECT_GE(pitch, 60);
    EXPECT_LE(pitch, 84);
    // Outside every page nothing.
    EXPECT_FALSE(widget->toneInsertPosAt(QPoint(-50, -50), -1, voice, t, pitch));
}

TEST_F(SelectionFixture, HoldingIAndClickingOverThePreviewFilesAToneAndDragsItsEnd)
{
    openPiece();
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    view->setFocus(Qt::OtherFocusReason);
    ONDIVO_ASSERT_WAIT_TRUE(view->hasFocus(), 20000);
    RecogEditor* editor = doc->editor();
    const int steps = editor->stepCount();
    const int tones = doc->result().tones.at(0).size();

    // The mouse over the treble staff at the start of bar 2.
    TSelection sel;
    sel.cursor = posOf(CFraction(1, 1), 0, 0);
    sel.Reset();
    QWidget* viewport = scoreView()->viewport();
    const QPoint at = scoreView()->viewportTransform().mapRect(QRectF(scoreView()->cursorRect(sel))).center().toPoint();
    QCursor::setPos(viewport->mapToGlobal(at));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_I, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    ASSERT_TRUE(view->isToneInserting());

    // The click files the tone and starts dragging its end.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    EXPECT_FALSE(view->isToneInserting());
    ASSERT_EQ(editor->stepCount(), steps + 1);
    EXPECT_EQ(editor->stepTexts().value(steps), QStringLiteral("Ton eingeben"));
    EXPECT_EQ(doc->result().tones.at(0).size(), tones + 1);
    ASSERT_TRUE(widget->isToneDragging());
    const RecogSel inserted = view->selection();
    ASSERT_TRUE(inserted.isTones());
    const RecogSelTone tone = inserted.selTones.first();
    const CFraction end = tone.tone(*doc).rhythmEnd;

    // Its end dragged a quarter to the left: a shorter tone, one more step.
    const int dx = int(std::lround(view->timeToPix(0.5, false) - view->timeToPix(0.0, false)));
    const QPoint to = at - QPoint(dx, 0);
    QCursor::setPos(viewport->mapToGlobal(to));
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    QApplication::processEvents();
    EXPECT_FALSE(widget->isToneDragging());
    EXPECT_EQ(editor->stepCount(), steps + 2);
    EXPECT_LT(view->selection().selTones.first().tone(*doc).rhythmEnd, end);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_I, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &release);
}

TEST_F(SelectionFixture, AStaffContextClickMovesTheCursorBeforeTheMenu)
{
    openPiece();
    selectTones({ { 0, 3 } }, 0, CFraction(1, 4));
    // The view's context menu (without the program's GUI it has no entries)
    // would close itself once shown.
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    closer.start();
    TSelection context;
    context.anchor = posOf(CFraction(1, 1), 1, 0);
    context.cursor = context.anchor;
    widget->on_contextClicked(ZoreduvView::ClickContext(2), context);
    closer.stop();
    const RecogSel q = view->selection();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.anchorVoice, 1);
    EXPECT_EQ(q.position, CFraction(1, 1));
}
