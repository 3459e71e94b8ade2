#pragma once

// Walking a selection for the document's edits and property reads.

#include "scoreedit/TSelection.h"

#include <QVector>

class NoteObj;
class ZoreduvDoc;

// The selection with its anchor before its cursor.
TSelection zdOrderedSelection(const ZoreduvDoc* doc, const TSelection& sel);

// The ordered selection in which a selected head stands for the chord that
// carries it (the chord is taken in, the head forgotten).
TSelection zdChordOrderedSelection(const ZoreduvDoc* doc, const TSelection& sel);

// The note objects the notes iterator of sel visits, in its order.
QVector<NoteObj*> zdSelectedNoteObjs(const ZoreduvDoc* doc, const TSelection& sel);
