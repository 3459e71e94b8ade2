#pragma once

#include "base/Clef.h"
#include "base/Key.h"
#include "base/Meter.h"
#include "base/TTime.h"
#include "layout/FontRef.h"
#include "model/NoteObj.h"
#include "zoreduv_global.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QVector>

#include <functional>

class DrawObj;
class DurationalObj;
class Interval;
class ItemBuildContext;
class LyricsVerseItem;
class NChord;
class NoteObj;
class QColor;
class QGraphicsItem;
class QObject;
class Score;
class ScoreChord;
class Stave;
class StreamArchive;
class TPos;
class TSelection;
class XmlNode;
class ZipIndex;

// One voice of a stave: the ordered list of note objects that make up one melodic line in one system.
class ZOREDUV_EXPORT VozOvudo
{
public:
    explicit VozOvudo(Stave* owner);
    // Copies the settings of another voice; the object list starts empty.
    VozOvudo(Stave* owner, const VozOvudo& other)
        : fonts(other.fonts), placement(other.placement), yPlacement(other.yPlacement), centerY(other.centerY),
          firstLine(other.firstLine), lineDist(other.lineDist), stemDir(other.stemDir), stave(owner),
          firstVerse(other.firstVerse), lastVerse(other.lastVerse)
    {}
    VozOvudo(const VozOvudo&) = delete;
    VozOvudo& operator=(const VozOvudo&) = delete;
    // Deletes every note object; the scene items belong to their scenes.
    ~VozOvudo() { qDeleteAll(objects); }

    VozOvudo* Clone(Stave* owner) const;
    // Takes the lyric settings of another voice: fonts, placement, yPlacement, centerY, firstLine and lineDist.
    void CopyLyricSettings(const VozOvudo& other);

    // Lookups.
    int NNoteObjs() const { return objects.size(); }
    NoteObj* GetNoteObj(int i) const { return (i >= 0 && i < objects.size()) ? objects.at(i) : nullptr; }
    int FindIndex() const;
    int INoteObj(const NoteObj* obj) const { return objects.indexOf(const_cast<NoteObj*>(obj)); }
    bool IsFiller(int i) const;
    bool OnlySingleRests() const;
    bool OnlyFillerRests(bool* signatureAfterStart = nullptr) const;
    DurationalObj* FirstDurationalObj() const;
    DurationalObj* LastDurationalObj() const;
    DurationalObj* LastDurationalInPreviousSystem() const;
    int skipSigns(int i) const;
    NoteObj* GetNextNoteObj(NoteObj* obj, int n, int* left) const;
    int MusicalDistance(const NoteObj* a, const NoteObj* b) const;
    DurationalObj* firstInNextSystem() const;
    int nextBarBoundary(int i, bool forward) const;
    bool GetGroupBounds(int i, int* first, int* last) const;
    NoteObj* BarEndObj(int bar) const;
    NoteObj* BarStartObj(int bar) const;

    // Signatures in effect.
    Clef CurrentClef(int i) const;
    Key CurrentKey(int i) const;
    Meter MeterAtIndex(int i) const;
    void GetClefKeyMeter(int i, Clef* clef, Key* key, Meter* meter) const;
    void GetSignsBefore(int i, Clef* clef, Key* key, Meter* meter) const;
    void GetSigns(int i, Clef* clef, int* clefIndex, Key* key, int* keyIndex, Meter* meter, int* meterIndex) const;
    int NextClefChangeIndex(int i) const;
    int NextKeyChangeIndex(int i) const;

    // Times and bars.
    TTime TimeAt(int i, int* order = nullptr) const;
    TTime TimeAtEx(int i, int positionIndex) const;
    int INoteObjAt(const TTime& t, int order) const;
    void CalcTimes();
    void ResetLayout();
    void ComputeLayout();
    bool Prepare(bool editFillers, bool adjustNextSystem);
    // The voice's formatting pass: signature flags, implicit barlines, filler merging and cutting at bar
    // lines, beam groups, the next system's bar phase and the shown accidentals. True when the object
    // list changed.
    bool CreateImplicitObjects(bool editFillers, bool adjustNextSystem);
    void MakeBeamGroups(int first, int last);
    // Beam layout: stem directions of the groups, and with directionsOnly false slopes and stem ends.
    void LayoutBeams(bool directionsOnly);
    void LayoutBeamGroup(int first, int count, int h, bool directionsOnly, int level);
    int BeamExtremeIndex(int i, int& value) const;
    int NBars(QVector<int>* barStarts, bool noMarks) const;
    void BarStarts(QVector<int>& list) const;

    // Editing primitives.
    void InsertElem(NoteObj* obj, int i);
    NoteObj* ReplaceNoteObj(int i, NoteObj* obj);
    NoteObj* RemoveNoteObjs(int i, int n);
    bool RemoveTrailingFillers();
    void ClearOnlySingle();
    void FillersToRests();
    bool EditFillers(int index, const TTime& duration, const TTime& start);
    // Rests of kind 0 (plain), 1 (filler) or 2 (onlySingle) for duration from index on, longest values first.
    bool InsertFillers(int index, const TTime& duration, const TTime& start, int kind, int* nextIndex = nullptr);
    bool InsertFillersFiller(int index, const TTime& duration, const TTime& start, int* nextIndex = nullptr)
    {
        return InsertFillers(index, duration, start, 1, nextIndex);
    }
    void FillRests(Stave* source, int sourceIndex, int kind, bool copyMeters, bool copyClefs, bool copyKeys,
                   const TTime& until);
    void InsertFillersInOtherVoices(const TTime& time, const TTime& duration);
    // Pastes clones of source's objects from sourceStart at index; returns whether pasted time was
    // pushed in beyond the fillers it could overwrite (always in insert mode).
    bool PasteObjects(int* index, int positionIndex, VozOvudo* source, int sourceStart, int insertMode);
    void Join(VozOvudo* next);
    void Split(const TTime& time, int order, VozOvudo* other);
    // Builds one rest or chord per record at start + i. bracketOptions: bit 0 the
    // orientation flag, bit 1 the number flag of the tuplet brackets (none made
    // while both are clear); colour is applied when valid.
    enum { ChordSequenceBracketOrientation = 0x1, ChordSequenceBracketNumber = 0x2 };
    void InsertChordSequence(const QVector<ScoreChord>& chords, int start, int bracketOptions,
                             QVector<DrawObj*>* brackets, const QColor& colour);
    bool Transpose(int first, int end, const Interval& interval, bool checkOnly);
    bool TransposeSteps(int first, int end, int amount, int stepCode, bool checkOnly);
    // Check-only entries of the score's transposition: whether every chord of the range can be shifted.
    bool TransposeByInterval(int first, int end, const Interval& interval);
    bool TransposeStepsWrapper(int first, int end, int amount, int stepCode);

    // Stem direction.
    int StemDir(bool ask) const;
    bool StemDirSuppressed() const;

    // Drawing objects along the voice.
    // The walks start at startObject (there at draw index startDrawIndex, in the other objects at their
    // first, or backwards their last, drawing object) and search the musical objects only; every object
    // passed that is not an explicit barline counts, and the walk ends after maxMusical of them (a
    // negative count walks to the voice's end). The first drawing object the predicate accepts (an
    // empty predicate accepts every one) and, with requireVisible, that is drawn in the current display
    // (DrawObj::IsVisible) is the answer; null when there is none or startObject is not in this voice.
    using DrawObjPredicate = std::function<bool(const DrawObj*)>;
    DrawObj* FindDrawObjForward(NoteObj* startObject, int startDrawIndex, DrawObjPredicate predicate,
                                int maxMusical, bool requireVisible) const;
    DrawObj* FindDrawObjBackward(NoteObj* startObject, int startDrawIndex, DrawObjPredicate predicate,
                                 int maxMusical, bool requireVisible) const;
    NoteObj* NextObjWithDrawObjs(NoteObj* obj, bool backwards) const;
    // Puts a copy of drawObj onto the musical object of otherVoice that stands at the time of drawObj's
    // owner (see the definition); false when there is none. endObject, when given, is the object at the
    // end of drawObj's range: the copy's range then spans otherVoice up to the same end time. With
    // noUndo the copy carries the single-part copy mark (AnchorMode::onlySingle); otherwise it is shown
    // in the other display (single-part or multi-part) than the original and the change of its new
    // owner is recorded as one edit of the score.
    bool MoveDrawObjToVoice(DrawObj* drawObj, VozOvudo* otherVoice, NoteObj* endObject, bool noUndo);
    // Copies, without undo, every drawing object of this voice whose scope (staff, brace, bracket,
    // system) takes in otherVoice onto otherVoice; the number of copies made.
    int MoveCrossVoiceDrawObjs(VozOvudo* otherVoice);
    // Note ranges in the voice count musical objects, explicit barlines included. For the older file
    // forms, which count durational objects only and hang nothing on barlines, MoveBarlineDrawObjs moves
    // the drawing objects of explicit barlines onto the next durational object (the previous one at the
    // voice's end) and recounts every range in durational objects; RecountDrawObjRanges turns ranges
    // read from those forms back into counts of musical objects.
    void MoveBarlineDrawObjs();
    void RecountDrawObjRanges();
    // Removes and deletes the drawing objects that carry the single-part copy mark; true when there was one.
    bool RemoveForeignDrawObjs();

    // Cursor positions and hit testing.
    int EdgeX(int i, bool withShift) const;
    int GetPosColumn(int i) const;
    int CursorIndexAtX(int x, int* positionIndex = nullptr) const;
    int NearestIndexAtX(int x) const;
    bool GetHitObj(const QPoint& point, bool strict, bool missOutside, bool skipRests, bool* between, int* index,
                   int* positionIndex, int* cursorX) const;

    // Lyrics.
    int NVerses() const;
    int LyricsFontIndex(int verse) const;
    int VerseY(int verse) const;
    void VerseRange(int verse, int* top, int* bottom) const;
    void VersesRange(int a, int b, int* top, int* bottom) const;
    void ClearVerseFlags();
    void SetVerseFlag(int verse, quint8 value);
    void LayoutLyrics(QObject* viewKey);
    // The voice with this voice's index in the stave of the same layout in the previous system.
    const VozOvudo* PreviousSystemVoice() const;
    bool LastChordHasExtender(int verse) const;
    // Melisma hyphens of the verse run to the end of the system (from the chords alone).
    bool MelismaReachesEnd(int verse) const;
    // The previous system's melisma hyphens of the verse run on into this system.
    bool MelismaFromPrevious(int verse) const;
    // The verse text of this voice (verse -1: all verses in use, one line each); the caret offsets of
    // the selection's syllable, -1 when the selection is not in the text.
    void LyricsText(QString& text, const TSelection& sel, int* caretStart, int* caretEnd, int verse) const;
    // Distributes a verse text over the chords; true when a syllable went to a chord. With dryRun only
    // the selection and the consumed counts (characters taken per line) change.
    bool SyllablesFromText(const QString& text, int caretStart, int caretEnd, TSelection* sel, QList<int>* consumed,
                           bool dryRun, int verse);
    bool UpdateVoiceCollisions();

    // Scene items.
    void CreateItems(ItemBuildContext& context);
    void CreateVerseItems(ItemBuildContext& context);
    QGraphicsItem* findItem(QObject* viewKey) const;
    LyricsVerseItem* itemFor(QObject* viewKey, int verse) const;

    // File forms.
    // The voice's header record of the legacy stream, in the archive's direction.
    void Serialize(StreamArchive& ar);
    int ReadZRDX(XmlNode element, ZipIndex* source, bool noAutoPlacement);
    int WriteZRDX(XmlNode parent, ZipIndex* archive, int position);
    static bool ReadNoteObjects(VozOvudo* voice, XmlNode noteObjects, ZipIndex* source, int index,
                                bool noAutoPlacement);
    static int ReadLegacyObjects(VozOvudo* voice, StreamArchive& ar, int start);
    static int EnsureSignatures(VozOvudo* voice, int index, const Clef& clef, const Key& key, const Meter& meter);
    static void RemoveRedundantSignatures(VozOvudo* voice, Score* score, const TPos& pos, bool* changed);

    // Fields, in this order.
    QVector<FontRef> fonts;                                   // lyric font per verse; never empty
    QVector<quint8> verseFlags;
    QMap<QObject*, QGraphicsItem*> voiceItems;                // not owned
    QMap<QObject*, QMap<int, LyricsVerseItem*>> verseItems;   // not owned
    int placement = 1;
    int yPlacement = 0;
    bool centerY = false;
    qint8 firstLine = 10;       // half line distances; signed so that lines above the stave fit
    qint8 lineDist = 3;         // half line distances
    qint8 stemDir = 0;          // > 0 up, < 0 down, 0 automatic
    QVector<NoteObj*> objects;  // owned
    Stave* stave = nullptr;     // not owned
    TTime endTime;
    TTime musicEnd;
    TTime filledTime;
    int firstVerse = 9;
    int lastVerse = -1;
    bool hasAutoDrawObjs = false;
    int itemTop = 0;
    int itemBottom = 0;
    // The voice's one further flag: cleared by both constructors, copied by Clone; set while pasted
    // sections arrive and cleared when the other voices are padded.
    quint8 receivedMark = 0;
};
