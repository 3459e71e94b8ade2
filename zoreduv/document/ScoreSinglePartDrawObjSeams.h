#pragma once

class VozOvudo;

// The drawing-object step of removing the auxiliary staves of the single-part
// view: the voice drops the drawing objects whose anchor check marks them for
// removal (foreign objects). True when one was dropped.
bool scoreSinglePartDropForeignDrawObjs(VozOvudo* voice);
