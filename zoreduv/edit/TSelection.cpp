/*
 * Keeps a selection as two positions, anchor and cursor, together with chosen objects, notes, a
 * head and a lyrics or context state. Anchor and cursor may stand in either order, so StartPos and
 * EndPos sort them on each call instead of relying on stored order.
 */
#include "edit/TSelection.h"

#include <utility>

TSelection::TSelection()
{
    SetNull();
}

void TSelection::SetNull()
{
    allStaves = false;
    head = -1;
    anchor.SetNull();
    cursor.SetNull();
    drawObjs.clear();
    notes.clear();
    lyricsMode = false;
    contextKind = ContextNone;
    verse = -1;
    textPos = -1;
}

void TSelection::Reset()
{
    // Collapses onto the cursor; unlike SetNull it keeps lyrics mode, verse, text position and
    // context.
    anchor = cursor;
    allStaves = false;
    head = -1;
    drawObjs.clear();
    notes.clear();
}

void TSelection::Reverse()
{
    std::swap(anchor, cursor);
}

void TSelection::RemoveContext()
{
    // A note object context takes its selection with it; other kinds leave the selection alone.
    if (contextKind == ContextNoteObj)
        Reset();
    contextKind = ContextNone;
}

const TPos& TSelection::StartPos() const
{
    return anchor < cursor ? anchor : cursor;
}

const TPos& TSelection::EndPos() const
{
    return anchor < cursor ? cursor : anchor;
}

bool TSelection::IsEmpty() const
{
    return anchor == cursor && !allStaves && head < 0 && drawObjs.isEmpty() && notes.isEmpty();
}

bool TSelection::IsEmptyWeak() const
{
    return anchor.isEqualWeak(cursor) && !allStaves && head < 0 && drawObjs.isEmpty() && notes.isEmpty();
}

bool TSelection::IsNormalCursor() const
{
    return IsEmpty() && !anchor.IsBackgr() && !cursor.IsBackgr() && !lyricsMode;
}

bool operator==(const TSelection& a, const TSelection& b)
{
    if (a.lyricsMode != b.lyricsMode)
        return false;
    // Verse and text position are compared only in lyrics mode.
    if (a.lyricsMode && (a.verse != b.verse || a.textPos != b.textPos))
        return false;
    return a.anchor == b.anchor && a.cursor == b.cursor && a.allStaves == b.allStaves && a.head == b.head
           && a.drawObjs == b.drawObjs && a.notes == b.notes && a.contextKind == b.contextKind;
}

bool operator!=(const TSelection& a, const TSelection& b)
{
    return !(a == b);
}
