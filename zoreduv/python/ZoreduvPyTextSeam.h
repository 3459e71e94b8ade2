#pragma once

#include <QRect>

class DrawObj;

// The text rectangle of a simple text graphic object, in the score's units,
// for the module's text size. The text kind of graphic objects is not built
// yet: until it is, no object has a text rectangle and the answer is false.
bool pyScriptTextExtent(const DrawObj* text, QRect& extent);
