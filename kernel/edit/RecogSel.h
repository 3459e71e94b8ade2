#pragma once

#include "edit/RecogSelTone.h"
#include "music/CFraction.h"

#include <QMap>
#include <QSet>
#include <QVariant>
#include <QVector>

class CSerializer;
class RecogDoc;
class RecogTone;

// The selection of a transcription as a plain value: nothing, beat markers,
// tones or harmonies, with the anchor voice and the rhythm position that
// range extensions and note input start from. It holds no pointer into the
// document; whatever needs tone or harmony data takes the document.
//
// Only the list of the current kind is meaningful. The setters leave the
// other lists alone, comparison looks only at the current kind's list, and a
// list that would become empty turns the selection into kind 0.
class RecogSel
{
public:
    enum Kind { KindNone = 0, KindBeats = 1, KindTones = 2, KindHarmonies = 3 };

    RecogSel() = default;

    bool isEmpty() const { return kind == KindNone; }
    bool isBeats() const { return kind == KindBeats; }
    bool isTones() const { return kind == KindTones; }
    bool isHarmonies() const { return kind == KindHarmonies; }

    // Kind 0; lists, anchor and position stay.
    void clear() { kind = KindNone; }
    // The lists are expected ascending; an empty list gives kind 0.
    void setBeats(const QVector<int>& list);
    void setHarmonies(const QVector<int>& list);
    void setTones(const QVector<RecogSelTone>& list);
    void setTone(const RecogDoc& doc, int voice, int index);
    void setHarmony(const RecogDoc& doc, int index);

    bool operator==(const RecogSel& other) const;
    bool operator!=(const RecogSel& other) const { return !(*this == other); }

    // Version 2. Reading starts from the default selection; counts are
    // bounded by the bytes left, and a short or damaged form leaves the
    // default selection (stream status not Ok). A newer version throws
    // WrongVersionException.
    void serialize(CSerializer& ser);

    bool containsSelTone(const RecogDoc& doc, const RecogSelTone& tone) const;
    bool containsTone(const RecogDoc& doc, int voice, int index) const;
    bool containsHarmony(const RecogDoc& doc, int index) const;

    // Aggregates over the selected tones; other kinds answer -1 (-1/1 for
    // the rhythm positions, -2 for commonAlter).
    int minToneVoice(const RecogDoc& doc) const;
    int maxToneVoice(const RecogDoc& doc) const;
    int minTonePitch(const RecogDoc& doc) const;
    int maxTonePitch(const RecogDoc& doc) const;
    int minToneVelocity(const RecogDoc& doc) const;
    int maxToneVelocity(const RecogDoc& doc) const;
    int minToneBegin(const RecogDoc& doc) const;
    int maxToneBegin(const RecogDoc& doc) const;
    int minToneEnd(const RecogDoc& doc) const;
    int maxToneEnd(const RecogDoc& doc) const;
    int minToneSampleLength(const RecogDoc& doc) const;
    int maxToneSampleLength(const RecogDoc& doc) const;
    CFraction minToneBeginR(const RecogDoc& doc) const;
    CFraction maxToneBeginR(const RecogDoc& doc) const;
    CFraction minToneEndR(const RecogDoc& doc) const;
    CFraction maxToneEndR(const RecogDoc& doc) const;
    CFraction minToneLength(const RecogDoc& doc) const;
    CFraction maxToneLength(const RecogDoc& doc) const;
    // The same over a working copy of the tone lists.
    CFraction minToneBeginR(const QVector<QVector<RecogTone>>& tones) const;
    CFraction maxToneEndR(const QVector<QVector<RecogTone>>& tones) const;
    CFraction minToneBeginQ(const RecogDoc& doc) const;
    CFraction maxToneEndQ(const RecogDoc& doc) const;
    // The alter shared by the selected tones that need an accidental; 0 when
    // they differ, -2 when none needs one.
    int commonAlter(const RecogDoc& doc) const;
    // For one voice: pitch -> indices of its selected tones of that pitch.
    QMap<int, QSet<int>> tonesByPitch(const RecogDoc& doc, int voice) const;
    QSet<int> toneVoices(const RecogDoc& doc) const;

    // Aggregates over the selected harmonies; -1/1 for other kinds.
    CFraction minHarmonyBegin(const RecogDoc& doc) const;
    CFraction maxHarmonyEnd(const RecogDoc& doc) const;

    // Range building and extension.
    void selectTonesInRange(const RecogDoc& doc, int voiceA, int voiceB, CFraction p, CFraction q);
    void selectHarmoniesInRange(const RecogDoc& doc, CFraction p, CFraction q);
    void extendTonesTo(const RecogDoc& doc, int voice, CFraction pos);
    void extendTonesToTone(const RecogDoc& doc, int voice, int index);
    void extendHarmoniesTo(const RecogDoc& doc, int index);
    void stepHarmonies(const RecogDoc& doc, int direction);
    void toggleTone(const RecogDoc& doc, int voice, int index);
    void toggleHarmony(const RecogDoc& doc, int index);
    void snapAnchor(const RecogDoc& doc);

    // Clean-up after document changes. removeInvalid drops every entry that
    // no longer names an existing beat marker, tone or harmony (not only
    // trailing ones), then clamps the anchor voice and the position.
    void removeInvalid(const RecogDoc& doc);
    void removeActiveVoiceTones(const RecogDoc& doc);
    void removeHarmoniesIfActive(const RecogDoc& doc);

    int kind = KindNone;
    QVector<int> beats;
    QVector<RecogSelTone> selTones;
    QVector<int> harmonies;
    int anchorVoice = 0;
    CFraction position = CFraction(0, 1);
    QVariant userData; // the caller's; compared, not stored

private:
    int fixedVoice(const RecogDoc& doc) const;
    CFraction fixedPosition(const RecogDoc& doc) const;
};

// Position of tone in the sorted list, or -1.
int indexOfSelTone(const QVector<RecogSelTone>& tones, const RecogSelTone& tone);
// Position of value in the ascending list, or -1.
int indexOfSorted(const QVector<int>& list, int value);
// Inserts value before the first element not less than it (lowerBound) or
// after the last element not greater than it; returns the position.
int insertSorted(QVector<int>& list, int value, bool lowerBound);
