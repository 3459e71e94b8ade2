#pragma once

#include "document/RecogHarmonies.h"
#include "document/RecogTone.h"
#include "music/CChord.h"
#include "music/CFraction.h"
#include "recog/BeatTable.h"

#include <QObject>
#include <QString>
#include <QVector>

class RecogDoc;
class RecogOp;
class RecogSel;
class RhythmRaster;
class VoiceTable;

// The named edit operations on one transcription: each builds one undoable
// operation from a selection and runs it as one step through the document's
// undo stack. Its class name is the translation context of their step texts.
//
// Every method takes the caller's selection and leaves in it the selection
// that belongs to the new state; a refused call leaves document, undo history
// and selection untouched. A call whose result equals the document files no
// step. The methods never show a message: the callers report what the
// answers mean. The tone and harmony methods are refused while a finishing
// run is busy (they edit its result); the beat-marker and voice-table methods
// change its inputs, so the undo stack stops a busy run and starts a new one.
class RecogEdits : public QObject
{
    Q_OBJECT
public:
    explicit RecogEdits(RecogDoc* doc);
    ~RecogEdits() override;

    RecogDoc* doc() const { return m_doc; }

    // --- Availability (all false while a finishing run is busy) ---
    bool canEditTones(const RecogSel& sel) const;
    bool canEditHarmonies(const RecogSel& sel) const;
    // An empty selection and a tone of the anchor voice that ends
    // (backwards) or begins (forwards) in the score at the cursor.
    bool canDeleteToneAtCursor(const RecogSel& sel, bool backwards) const;
    // Some voice has two or more selected tones of one pitch.
    bool canJoinTones(const RecogSel& sel) const;
    // Every selected pitch moved by semitones stays in the document's range.
    bool canTransposeTones(const RecogSel& sel, int semitones) const;
    // Some selected tone needs an accidental in the key.
    bool canSetToneAlter(const RecogSel& sel) const;
    // Some tone's rhythm times differ from its score times.
    bool canAlignToneBoxes() const;
    bool canPasteTones() const;
    bool canPasteHarmonies() const;

    // --- Tones ---
    void deleteTones(RecogSel& sel, const QString& text = QString());
    void deleteToneAtCursor(RecogSel& sel, bool backwards);
    void joinTones(RecogSel& sel);
    // A voice outside the voice table is refused.
    void moveTonesToVoice(RecogSel& sel, int voice);
    void transposeTones(RecogSel& sel, int semitones, const QString& text = QString());
    void setToneAlter(RecogSel& sel, int alter);

    // --- Tone timing and velocity ---
    void quantTones(RecogSel& sel);
    void alignToneBoxes(RecogSel& sel, bool moveSamples);
    void scaleToneDurations(RecogSel& sel, CFraction factor, bool fromRunStart, bool moveSamples,
                            const QString& text = QString());
    // The expressions are arithmetic in x (ToneExpression); false when one
    // is no number (nothing changed, no step).
    bool setToneDurationExpr(RecogSel& sel, const QString& expression, bool moveSamples);
    bool setToneTimesExpr(RecogSel& sel, const QString& beginExpression, const QString& durationExpression,
                          bool updateRhythm, const RhythmRaster& raster);
    bool setToneVelocityExpr(RecogSel& sel, const QString& expression);

    // --- Harmonies ---
    void deleteHarmonies(RecogSel& sel, const QString& text = QString());
    void setHarmonyChord(RecogSel& sel, const CChord& chord);
    // The chord of every selected harmony recognised from the tone carpet.
    void recogSelHarmonies(RecogSel& sel);

    // --- Beat markers ---
    void deleteBeatMarkers(RecogSel& sel);
    void setBeatMarkerType(RecogSel& sel, int type);
    // Bar lines tapped during playback (seconds, ascending, at least one)
    // become bar-line markers where the beat tracking finds a bar's first
    // beat near a tap; windowScale widens or narrows the windows around the
    // taps. False when the tracked beats do not fit the taps; the step is
    // filed in both cases.
    bool setRecordedBeats(RecogSel& sel, const QVector<double>& barTimes, double windowScale);

    // --- Voice table ---
    // Replaces the voice table (the ranges limited to the document's, the
    // user data of the voices kept by index), drops all tones and starts the
    // recognition of the new voices. instrValue -1 keeps the document's.
    void setVoiceTable(RecogSel& sel, const VoiceTable& table, const QString& text, int instrValue);

    // --- Clipboard ---
    // False with message set when the clipboard's tones do not fit this
    // document; then nothing changes.
    bool pasteTones(RecogSel& sel, QString& message);
    void pasteHarmonies(RecogSel& sel);

private:
    bool isFinishing() const;
    // Files a tone step: the changed copy of all tone lists and the
    // selection after.
    void runTones(RecogSel& sel, const QVector<QVector<RecogTone>>& tones, const RecogSel& after,
                  const QString& text);
    void runHarmonies(RecogSel& sel, const QVector<RecogHarmony>& harmonies, const RecogSel& after,
                      const QString& text);
    void runMarkers(RecogSel& sel, const QVector<BeatMarker>& markers, const RecogSel* after, const QString& text);
    // The cursor after a timing edit: the earliest rhythm begin or the latest
    // rhythm end of the selected tones in the new lists, whichever lies
    // nearer the old cursor (the begin on a tie).
    static void moveCursorToTones(RecogSel& after, const QVector<QVector<RecogTone>>& tones);
    // Maps every clipboard voice to a voice of this document; false with the
    // message when one does not fit.
    bool mapClipboardVoices(const RecogSel& sel, QVector<int>& targets, QString& message) const;

    RecogDoc* m_doc;
};
