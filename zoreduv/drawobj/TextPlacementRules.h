#pragma once

class DrawObj;

// Rules the two text kinds share when they are placed automatically.

// The horizontal move (drawing units, 0 for none) that keeps obj clear of
// the nearest visible object with the placement hint wantedHint on the same
// side of the same brace pair: its left edge comes gap drawing units after
// that object's right edge. The search runs through the owner's objects,
// from the one before obj (fromSelf) or from the last one, then through the
// objects of the note objects before the owner, last first, passing
// explicit barlines only. A neighbour that already lies clear gives 0.
int textNeighbourShift(const DrawObj* obj, int wantedHint, int gap, bool fromSelf);

// The left and right edge of the content rectangle of the page the owner's
// system stands on, in the coordinates of the anchor points; false for an
// object without owner, system or score.
bool textPageContentSpan(const DrawObj* obj, int& left, int& right);
