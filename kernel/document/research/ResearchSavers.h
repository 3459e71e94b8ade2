#pragma once

#include <QString>

#include <functional>

class QSettings;

class RecogDoc;

// The research savers: analysis data of a transcription written beside its
// file, in the formats the research loader reads. The base path is the
// document's file path without its last suffix. Each file is written beside
// the old one and replaces it only when complete.
//
// On refusal or failure the result is false and error holds the text the
// research menu shows as its critical message; nothing is written then.

// base + ".spec": the first spectrum with its frequency-offset codes. Only
// mono documents with a file path.
bool forsch_saveSpec(const RecogDoc& doc, QString& error);
// base + ".carpet": the tone carpet. Only mono documents with a file path.
bool forsch_saveCarpet(const RecogDoc& doc, QString& error);
// base + ".ini", group "info": "stdPitchFrq" as fixed-point text with three
// decimals ("440.000"); the file's other groups stay.
bool forsch_saveStdPitchFrq(const RecogDoc& doc, QString& error);
// base + ".d-ampl" and the other network input features of the selection
// letters (one file per computed matrix). Only documents with a file path.
bool forsch_saveSemitoneSampleColl(const RecogDoc& doc, const QString& selection, QString& error);
// User action 2: the network input features "aAp" of the document, kept in
// the research curves' holder (its semitone series).
void forsch_userAction2(const RecogDoc& doc);
// Edits the INI file at path in a copy that replaces it when complete; the
// file's other groups and keys stay.
bool researchEditIni(const QString& path, const std::function<void(QSettings&)>& edit, QString& error);

// The document's tones as a note file: base + ".tones" with a file path,
// else the data path (a research document's item) + ".tones".
bool forsch_saveNotes(const RecogDoc& doc, QString& error);
// The file forsch_saveNotes writes; empty when the document has neither a
// file path nor a data path.
QString forsch_notesPath(const RecogDoc& doc);
