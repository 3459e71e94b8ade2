#pragma once

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogEdits.h"
#include "edit/RecogSel.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

// Shared helpers of the transcription edit tests: a document from the
// transcription text form and short text forms of its tones, harmonies and
// selection, so that a table row shows the state after an edit at a glance.
namespace editstest {

// The document of the text, its score positions computed as the program
// computes them (so that an edit changes only what it edits).
std::unique_ptr<RecogDoc> doc(const QString& text);

// A rhythm time as "0", "3/4" or "5/4".
QString fraction(CFraction f);
// The tones of a voice in list order: "pitch@begin-end" in rhythm times,
// with ":velocity" when it is not 100 and "+"/"-" for the alter when asked.
std::string tones(const RecogDoc& doc, int voice, bool withAlter = false);
// The harmonies by begin: "root/type@begin-end", e.g. "0/2@0-1".
std::string harmonies(const RecogDoc& doc);
// The selection: "none", "tones 0:1 0:2", "harmonies 1 2" or "beats 0";
// then " @cursor" and " a<anchor voice>".
std::string selection(const RecogSel& sel);
// A selection of the given tones (voice, index), anchor and cursor as given.
RecogSel selTones(const QVector<RecogSelTone>& tones, int anchor = 0, CFraction cursor = CFraction(0, 1));

} // namespace editstest
