#pragma once

#include <QIcon>

// Icons of music symbols for panels and menus, loaded by name through
// loadIncludeIcon.

// "musicAlterFlat" (a < 0), "musicAlterSharp" (a > 0) or "musicAlterNatural",
// with "White" appended for the white form.
QIcon musicAlterIcon(int a, bool white);
// "musicDot".
QIcon musicDotIcon();
// "musicKey0", "musicKeySh<n>" for n sharps, "musicKeyFl<n>" for n flats.
QIcon musicKeyIcon(int fifths);
// "musicNote<d>" for the note value 1/d.
QIcon musicNoteIcon(int d);
// "musicRest<d>" for the rest value 1/d.
QIcon musicRestIcon(int d);
// "musicTriplet".
QIcon musicTripletIcon();

// The icon names the functions above load.
QString musicAlterIconName(int a, bool white);
QString musicKeyIconName(int fifths);
