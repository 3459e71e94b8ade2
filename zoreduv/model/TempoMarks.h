#pragma once

#include "zoreduv_global.h"

#include <QVector>

class XmlNode;

// Stores value at entry i of a tempo list, growing the list with entries of 0
// as needed: values are clamped to 10 to 720 beats per minute (with keepZero
// a value of 0 is stored as is, meaning no tempo), then entries of at most
// 0.001 are dropped from the end. Returns whether the value was clamped;
// a negative i changes nothing.
ZOREDUV_EXPORT bool setTempoEntry(QVector<float>& tempo, int i, float value, bool keepZero);

// Writes the attribute "tempo" of a system or note element: every entry
// rounded to hundredths and written without trailing zeros, the entries
// separated by single blanks. Nothing is written for an empty list.
ZOREDUV_EXPORT void writeTempoAttribute(XmlNode node, const QVector<float>& tempo);
