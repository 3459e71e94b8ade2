#pragma once

#include "base/Clef.h"

#include <QByteArray>
#include <QList>

class Score;

#include <QStringList>

// A template text of one stave layout per clef, described by descrs or else
// "S0", "S1", ..., each with top and bottom distances of 4.
QByteArray layoutTestTemplate(const QList<Clef>& clefs, const QStringList& descrs = QStringList());
