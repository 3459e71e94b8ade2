#pragma once

#include "scoreedit/SelDrawObjEntry.h"

#include <QVector>

class DrawObj;
class NoteObj;
class Score;
class System;
class TSelection;
class VozOvudo;

// One selected graphic object as the editing operations need it: its entry,
// the voice and note object that carry it, the object and the system of the
// carrier (the page-objects system for page objects).
struct SelectedDrawObj
{
    SelDrawObjEntry entry;
    VozOvudo* voice = nullptr;
    NoteObj* anchor = nullptr;
    DrawObj* obj = nullptr;
    System* system = nullptr;
};

// The selected graphic objects in entry order; entries that address nothing are left out.
QVector<SelectedDrawObj> selectedDrawObjs(const Score* score, const TSelection& sel);

// The pages of the systems of the first and the last object; 0 to the largest int value when
// either of them hangs on the page-object layer (or nothing is selected).
void selectedDrawObjsPageRange(const QVector<SelectedDrawObj>& objs, int& firstPage, int& lastPage);
