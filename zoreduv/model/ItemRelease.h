#pragma once

class NChord;
class Stave;
class System;

// What a model object does with the scene items that views keep for it when
// it goes. The item passes fill the per-view maps of the model (a stave's rows,
// names and size handles, a voice's rows and verse lines, a system's groups, a
// chord's syllables); these hooks, defined beside the passes
// (items/passes/ModelItemRelease.cpp), let every such item forget the object,
// free what the object owns and empty the maps.

// The stave's and its voices' items forget them (the scenes keep the items).
void staveReleaseItems(Stave& stave);
// The system's groups forget it and are deleted (the system owns them).
void systemReleaseItems(System& system);
// The chord's syllable items forget it (the scenes keep the items).
void chordReleaseItems(NChord& chord);
