#pragma once

class DrawObj;
class NoteObj;

// Chord sequences: a tuplet bracket over noteRange following objects, made on
// owner and attached to it, with the orientation and number flags of the
// insertion; null when no bracket was made. Lives apart from the insertion so
// that the bracket kind can fill it in.
DrawObj* voiceMakeTupletBracket(NoteObj* owner, int noteRange, bool orientationFlag, bool numberFlag);
