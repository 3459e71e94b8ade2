#pragma once

#include "zoreduv_global.h"

#include <QVector>

class XmlNode;

// Writes the attribute "tempo" of a system or note element: every entry
// rounded to hundredths and written without trailing zeros, the entries
// separated by single blanks. Nothing is written for an empty list.
ZOREDUV_EXPORT void writeTempoAttribute(XmlNode node, const QVector<float>& tempo);
