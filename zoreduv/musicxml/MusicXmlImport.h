#pragma once

#include "zoreduv_global.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// The MusicXML import: converts the MusicXML file at inPath (plain .xml or
// .musicxml, or a compressed .mxl package) into a score file in outFolder,
// named after the input without its extension, with ".zrdx"
// (M2M::outputName). pageWidth and pageHeight: the default paper in tenths of
// a millimetre (product not positive: the converter's own page size).
// Answers 0 on success and 1 on failure; error then receives
// "Could not read file %1: %2" with the reason, and is left alone on success.
// Hostile input (entity declarations, oversized files, deep nesting, absurd
// divisions, durations, metres or counts) is refused before conversion.
// warnings, when given, receives the converter's warnings; losses what the
// file holds and the score has no place for, by kind, with counts
// (M2M::losses).
ZOREDUV_EXPORT int MusicXMLImport_(const QString& inPath, const QString& outFolder, int pageWidth, int pageHeight, QString& error,
                    QStringList* warnings = nullptr, QVector<QPair<QString, int>>* losses = nullptr);
