#pragma once

// Installs the score library's glyph resolver in the program's copy of the
// toolkit, so that the program's music labels (the chord symbols of the
// transcription) draw their sharps, flats and deltas with the library's
// music font. Called once at start-up; GUI thread.
void installMusicLabelGlyphs();
