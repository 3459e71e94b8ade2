#pragma once

#include <QString>

class GuiDocManager;
class RecogDoc;

// The research actions as the research menu starts them. The savers of the
// kernel write their files; here a refusal or failure becomes the saver's
// critical message (title "Error", no parent) and the action ends.
namespace ResearchActions {

// Shows error as the critical message unless ok; returns ok.
bool reportSaver(bool ok, const QString& error);

bool saveSpec(const RecogDoc& doc);
bool saveCarpet(const RecogDoc& doc);
bool saveStdPitchFrq(const RecogDoc& doc);
bool saveNotes(const RecogDoc& doc);
bool saveSemitoneSampleColl(RecogDoc& doc, const QString& selection);

// The work of the Pop909 preparation without its question: for n = first
// to last the song base = folder + "/" + n with at least three digits. A
// song is skipped when neither base + ".mp3" nor base + ".wav" exists (the
// MP3 file is taken when both do) or when base + ".d-ampl" exists. Each song
// is opened through the GUI document manager with the GUI silent, its
// tuning and network input features saved, its reference notes read from
// base + ".mid" (four tracks; tracks 1 to 3 as instruments 53, 40, 1),
// aligned with the recognised onsets (shifts -1500 .. 1500), the alignment
// written to base + ".ini" (group "alignment"), the shifted notes to
// base + ".tones", and the document closed again. The loop stops at a file
// that cannot be opened or saved. Returns the number of songs done.
int runPop909(GuiDocManager* docs, const QString& folder, int first, int last);

// The work of user action 1 without its question: every "*.mp3" or "*.wav"
// recording of the folder (sorted by name, ignoring case; an MP3 file hides
// the WAV file of the same base) whose ".d-ampl" file is missing: tuning and
// network input features saved, the document closed, the reference notes of
// its ".mid" file saved as its ".tones". Returns the number done.
int runSynthSet(GuiDocManager* docs, const QString& folder);

} // namespace ResearchActions

// The batch actions of the research menu; each asks first ("Forschung").
// Without a research root (or, for action 1, without a Synth set) they do
// nothing but say so.
void forsch_createPop909(const QString& folder, int first, int last);
void forsch_userAction1();
void forsch_userAction3();
