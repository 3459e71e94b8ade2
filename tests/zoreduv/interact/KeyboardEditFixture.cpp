/*
 * Builds a score from compact text, shows it in a view and drives that view with simulated keys,
 * so that a test can compare the score before and after. A test places the cursor by counting
 * chords and rests, which is translated into an object index and handed to the view as a
 * selection. Keys then go through the widget's normal event handling. Clicks, typed text and undo
 * finish by settling the view, while a bare press or release does not, so a test that holds a key
 * settles by itself or through the next click.
 */
#include "KeyboardEditFixture.h"

#include "../model/ScoreText.h"

#include "api/ZoreduvImpl.h"
#include "base/ZoreduvStyleRegistry.h"
#include "interact/KeyboardManager.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

KeyboardEditFixture::KeyboardEditFixture(const QStringList& systems)
    : score(viewTestScore(systems))
{
    // The style has to be in place before the glyph boxes are computed, and the boxes are updated
    // even when there is no library instance to take a style from.
    if (score->layout.style.FontName.isEmpty()) {
        if (ZoreduvImpl* lib = ZoreduvImpl::instance())
            score->layout.style = lib->styles().currentStyle();
        score->layout.UpdateGlyphBoxes();
    }
    widget()->setInteractionFlags(0xFF | 0x200 | 0x800);
    widget()->setPageMode(1);
    widget()->resize(800, 600);
    widget()->setDoc(score->zoreduvDoc);
    for (int p = 0; p < impl()->pageCount(); ++p)
        widget()->forcePageDraw(p);
    widget()->show();
    // ADD_FAILURE is used because the fatal ASSERT macros return from the function and cannot be
    // used in a constructor; construction carries on after the failure.
    if (!QTest::qWaitForWindowExposed(widget()))
        ADD_FAILURE() << "the view was not shown";
    widget()->setFocus(Qt::OtherFocusReason);
    cursorAt(0);
}

KeyboardEditFixture::~KeyboardEditFixture()
{
    // Pending events are delivered while the document is still attached. The score is declared
    // after the view and so is destroyed first, which is why the view must let go of the document
    // here.
    QCoreApplication::processEvents();
    widget()->setDoc(nullptr);
}

KeyboardManager* KeyboardEditFixture::keys() const
{
    return impl()->keyboardManager();
}

VozOvudo* KeyboardEditFixture::voice(int system, int stave, int v) const
{
    return score->System(system)->GetStave(stave)->GetVoice(v);
}

int KeyboardEditFixture::noteIndex(int n, int system) const
{
    const VozOvudo* v = voice(system);
    for (int i = 0; i < v->NNoteObjs(); ++i) {
        const NoteObj* obj = v->GetNoteObj(i);
        // The type test comes first, so n counts down on chords and rests alone. With n = 1 the
        // first match lowers n to 0 and the second match is returned; too large an n ends in -1.
        if ((obj->Type() == NoteObj::TypeChord || obj->Type() == NoteObj::TypeRest) && n-- == 0)
            return i;
    }
    return -1;
}

NoteObj* KeyboardEditFixture::note(int n, int system) const
{
    return voice(system)->GetNoteObj(noteIndex(n, system));
}

NChord* KeyboardEditFixture::chord(int n, int system) const
{
    NoteObj* obj = note(n, system);
    return obj && obj->Type() == NoteObj::TypeChord ? static_cast<NChord*>(obj) : nullptr;
}

void KeyboardEditFixture::cursorAt(int n, int system)
{
    TSelection sel;
    // Equal anchor and cursor make a bare cursor position instead of a range.
    sel.anchor = sel.cursor = TPos(system, 0, 0, noteIndex(n, system), 0, 0, 0);
    select(sel);
}

void KeyboardEditFixture::select(const TSelection& sel)
{
    impl()->setSelection(sel, false, false);
}

void KeyboardEditFixture::press(int key, Qt::KeyboardModifiers mods)
{
    QTest::keyPress(widget(), Qt::Key(key), mods);
}

void KeyboardEditFixture::release(int key, Qt::KeyboardModifiers mods)
{
    QTest::keyRelease(widget(), Qt::Key(key), mods);
}

void KeyboardEditFixture::click(int key, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(widget(), Qt::Key(key), mods);
    settle();
}

void KeyboardEditFixture::type(const QString& text)
{
    for (const QChar c : text) {
        // Settling after each character lets the next key meet rebuilt pages.
        QTest::keyClicks(widget(), QString(c));
        settle();
    }
}

void KeyboardEditFixture::settle()
{
    QCoreApplication::processEvents();
    for (int p = 0; p < impl()->pageCount(); ++p) {
        if (!impl()->isPageBuilt(p))
            widget()->forcePageDraw(p);
    }
}

QString KeyboardEditFixture::undoName() const
{
    QString name;
    return score->zoreduvDoc->undoState(&name) ? name : QString();
}

int KeyboardEditFixture::undoIndex() const
{
    return score->UndoRedoIndex();
}

bool KeyboardEditFixture::undo()
{
    // doUndo works on a local copy of the selection, which is not written back to the view here.
    TSelection sel = widget()->selection();
    const bool done = score->zoreduvDoc->doUndo(sel);
    settle();
    return done;
}

QString KeyboardEditFixture::music(int system) const
{
    return scoretext::compactSystem(*score->System(system));
}
